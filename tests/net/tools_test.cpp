// The maintainer's tools of the transport (zq-inspect frames and encipher) and the key file that
// zq-datagen writes and the client reads.
#include "net/key_material.h"
#include "net_test_util.h"
#include "shard/shard_protocol.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

using nettest::Bytes;
using nettest::hex;

namespace {

// Runs the tool on a capture file and returns its standard output. Exit code 0 is expected for
// broken streams too, since the tests of breaks come through here and look for the error line in
// that output. The state folder points into the temporary directory, so a run does not depend on
// the user's own.
std::string framesOf(const Bytes& stream, bool compressed)
{
    testkit::TempDir dir;
    EXPECT_TRUE(testkit::writeBinaryFile(dir.file("capture"), stream));
    std::vector<std::string> argv = {ZQ_INSPECT_BINARY, "frames"};
    if (compressed) argv.push_back("--compressed");
    argv.push_back(dir.file("capture"));
    testkit::ProcessResult r = testkit::runProcess(argv, {{"XDG_STATE_HOME", dir.path()}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// Joins the bytes of all lines; where the tool breaks its lines carries no meaning.
Bytes parseHexLines(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        Bytes b = hex(line);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

TEST(InspectFrames, PrintsEveryMessageWhereItIsDispatched)
{
    // The bytes split as 29, 33 01, 22 01 02, 1C 00 05 41 00, 33 00, 04 00, 55. 33 01 opens a
    // group and 33 00 closes it; the two messages between are held until the close, which is why
    // both 0x33 lines come before 0x22 and 0x1C.
    Bytes stream = hex("29 33 01 22 01 02 1C 00 05 41 00 33 00 04 00 55");
    EXPECT_EQ(framesOf(stream, false),
              "id=0x29 length=1\nid=0x33 length=2\nid=0x33 length=2\nid=0x22 length=3\nid=0x1C length=5\n"
              "id=0x04 length=2\nid=0x55 length=1\n");
    // Each message is compressed on its own before the pieces are joined, so the reader must find
    // every message's end and start decoding afresh after it.
    Bytes wire;
    for (const char* m : {"1C 00 05 41 00", "29", "55"}) {
        Bytes c = shard::huffmanEncode(hex(m));
        wire.insert(wire.end(), c.begin(), c.end());
    }
    EXPECT_EQ(framesOf(wire, true), "id=0x1C length=5\nid=0x29 length=1\nid=0x55 length=1\n");
}

TEST(InspectFrames, SaysWhereTheStreamBreaks)
{
    // A length of 2 cannot be right, as the id and the length field alone take three bytes.
    EXPECT_EQ(framesOf(hex("29 1C 00 02 55"), false),
              "id=0x29 length=1\nerror: message 0x1C declares a length of 2\n");
    // Here 9 bytes are declared and 4 are there. Only the start of the report is compared: the
    // first line is 17 characters with its newline, and the next 7 must be the error prefix.
    std::string cut = framesOf(hex("29 1C 00 09 41"), false);
    EXPECT_EQ(cut.substr(0, 17), "id=0x29 length=1\n");
    EXPECT_EQ(cut.substr(17, 7), "error: ");
    EXPECT_NE(framesOf(hex("33 01 29"), false).find("error: the stream ends inside an open group of 1"),
              std::string::npos);
}

TEST(InspectEncipher, PrintsWhatTheServerDeciphers)
{
    testkit::TempDir dir;
    // Seed 8 and 32 bytes per key; the short key span makes the game cipher change keys several
    // times within the 200 bytes.
    datagen::KeyFileValues keys = datagen::makeKeyFileValues(8, 32);
    ASSERT_TRUE(datagen::writeKeyFile(dir.file("zqkeys.dat"), keys));
    Bytes plain(200);
    // The values wrap at 256: byte 85 is 255 and byte 86 is 2.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 3);
    ASSERT_TRUE(testkit::writeBinaryFile(dir.file("stream"), plain));
    std::map<std::string, std::string> env = {{"XDG_STATE_HOME", dir.path()}};

    testkit::ProcessResult login = testkit::runProcess(
        {ZQ_INSPECT_BINARY, "encipher", "--data", dir.path(), "--login", "0x7F000001", dir.file("stream")}, env);
    ASSERT_EQ(login.exitCode, 0) << login.err;
    Bytes wire = parseHexLines(login.out);
    ASSERT_EQ(wire.size(), plain.size());
    // The decipher needs the same login value and the same keys as the tool was given. It works in
    // place, so wire itself is compared with the plain bytes.
    shard::LoginDecipher ld(0x7F000001, keys);
    ld.apply(wire.data(), wire.size());
    EXPECT_EQ(wire, plain);

    testkit::ProcessResult game =
        testkit::runProcess({ZQ_INSPECT_BINARY, "encipher", "--data", dir.path(), "--game", dir.file("stream")}, env);
    ASSERT_EQ(game.exitCode, 0) << game.err;
    wire = parseHexLines(game.out);
    shard::GameDecipher gd(keys);
    gd.apply(wire.data(), wire.size());
    EXPECT_EQ(wire, plain);
    // 200 bytes fill six spans of 32, 192 bytes in all, and end 8 bytes into the seventh: six
    // switches.
    EXPECT_EQ(gd.switches(), 6);

    // Without a data folder the tool has to stop with exit code 2.
    testkit::ProcessResult bad = testkit::runProcess({ZQ_INSPECT_BINARY, "encipher", "--game", dir.file("stream")}, env);
    EXPECT_EQ(bad.exitCode, 2);
}

TEST(KeyFile, WhatTheGeneratorWritesTheClientReads)
{
    testkit::TempDir dir;
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_DATAGEN_BINARY, "keyfile", dir.file("zqkeys.dat"), "--seed", "4", "--bytes-per-key", "99"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(NetKeys::loadFromInstallFolder(dir.path()), KeyFileStatus::Loaded);
    const NetKeyMaterial* k = NetKeys::current();
    ASSERT_TRUE(k);
    // The same seed and key span as on the command line give the same values, so the file can be
    // checked against them without being parsed here.
    datagen::KeyFileValues v = datagen::makeKeyFileValues(4, 99);
    EXPECT_EQ(std::memcmp(k->keys, v.keys, sizeof v.keys), 0);
    EXPECT_EQ(std::memcmp(k->firstIv, v.firstIv, sizeof v.firstIv), 0);
    EXPECT_EQ(std::memcmp(k->secondIv, v.secondIv, sizeof v.secondIv), 0);
    EXPECT_EQ(std::memcmp(k->masks, v.masks, sizeof v.masks), 0);
    EXPECT_EQ(std::memcmp(k->steps, v.steps, sizeof v.steps), 0);
    EXPECT_EQ(k->firstKey, v.firstKey);
    EXPECT_EQ(k->bytesPerKey, 99u);
    EXPECT_EQ(k->keyStep, v.keyStep);
    EXPECT_EQ(k->keyCount, v.keyCount);
    EXPECT_EQ(k->leadIn, v.leadIn);
}

TEST(KeyFile, DamagedOrMissingFilesAreRefused)
{
    testkit::TempDir dir;
    // An empty folder must report Missing, which stays distinct from Damaged below.
    EXPECT_EQ(NetKeys::loadFromInstallFolder(dir.path()), KeyFileStatus::Missing);
    datagen::KeyFileValues v = datagen::makeKeyFileValues(1);
    ASSERT_TRUE(datagen::writeKeyFile(dir.file("zqkeys.dat"), v));
    Bytes good = testkit::readBinaryFile(dir.file("zqkeys.dat"));
    ASSERT_EQ(good.size(), kKeyFileSize);
    struct Damage {
        const char* what;
        size_t offset;  // 0xFFFF: truncate by one byte
        uint8_t value;
    };
    // This comes to 982, which puts B at 986 and N at 994.
    const size_t fields = 8 + 4 + 950 + 8 + 12;  // where F begins
    const Damage damages[] = {
        {"magic", 0, 'X'},
        {"version", 8, 2},
        {"F of 25", fields, 25},
        {"N of 0", fields + 12, 0},
        {"N of 26", fields + 12, 26},
        {"B of 0", fields + 4, 0},
        {"truncated", 0xFFFF, 0},
    };
    // Every round starts from the good bytes, so one damage never adds to another.
    for (const Damage& d : damages) {
        Bytes bad = good;
        if (d.offset == 0xFFFF) {
            bad.pop_back();
        } else {
            bad[d.offset] = d.value;
            // These fields are four bytes with the lowest first. Clearing the upper three makes
            // the number exactly the row's value; bytes left over from the good file could turn a
            // B of 0 into a valid one.
            if (d.offset == fields + 4) bad[d.offset + 1] = bad[d.offset + 2] = bad[d.offset + 3] = 0;
            if (d.offset == fields + 12 || d.offset == fields)
                bad[d.offset + 1] = bad[d.offset + 2] = bad[d.offset + 3] = 0;
        }
        ASSERT_TRUE(testkit::writeBinaryFile(dir.file("zqkeys.dat"), bad));
        // Drops keys left by an earlier load, so the null check below shows that the damaged file
        // installed none.
        NetKeys::clear();
        EXPECT_EQ(NetKeys::loadFromInstallFolder(dir.path()), KeyFileStatus::Damaged) << d.what;
        EXPECT_EQ(NetKeys::current(), nullptr) << d.what;
    }
}

}  // namespace
