// The data files end to end: the generator's demo install read by the client at start-up, and
// zq-inspect showing items and records as the data cache serves them.
#include "datagen/datafiles.h"
#include "datagen/demo.h"
#include "datagen/demo_world.h"

#include "support/files.h"
#include "support/process.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

namespace fs = std::filesystem;

std::string sha256(const std::vector<uint8_t>& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    char hex[3];
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    return out;
}

std::vector<uint8_t> skillItem(const std::string& name, bool usable)
{
    std::vector<uint8_t> out(name.begin(), name.end());
    out.insert(out.begin(), static_cast<uint8_t>(usable ? 1 : 0));
    return out;
}

// The generator's command writes the demo install once per test process; each test gets a copy of
// its own under HOME, which it may change.
std::string makeDemo(const std::string& name)
{
    static std::string generated;
    if (generated.empty()) {
        std::string out = testkit::processDir() + "/datagen-demo";
        testkit::ProcessResult r = testkit::runProcess({ZQ_DATAGEN_BINARY, "demo", out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (r.exitCode != 0) return out;
        generated = out;
    }
    std::string dir = testkit::envDir("HOME") + "/" + name;
    std::error_code error;
    fs::copy(generated, dir, fs::copy_options::recursive, error);
    EXPECT_FALSE(error) << "cannot copy the demo install: " << error.message();
    return dir;
}

testkit::ProcessResult inspect(std::vector<std::string> args)
{
    args.insert(args.begin(), ZQ_INSPECT_BINARY);
    return testkit::runProcess(args);
}

TEST(DataFiles, ClientStartsOnTheGeneratedDemoWithoutAnErrorLine)
{
    std::string demo = makeDemo("demo");
    // With the debug level on, the log follows the routines' own steps.
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_BINARY, "--data", demo, "--headless", "--exit-after-ms", "200"}, {{"ZQ_DEBUG", "1"}});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string log = testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log");
    EXPECT_EQ(log.find("ZQReport::error"), std::string::npos) << log;
    EXPECT_EQ(log.find("ZQReport::fatal"), std::string::npos) << log;
    std::vector<std::string> inOrder = {
        "FileManager::startup: starting...\n",
        "FileManager::setHDPath: set HDPath to '" + demo + "/'\n",
        "CDHDCache::startup(): begin.\n",
        "CDHDCache::Init(): CApp::hdConfig == MaxHD.\n",
        "CMMF::CMMF: begin. file '" + demo + "/skills.mul'\n",
        "LoadVersionFile(): mapping file '" + demo + "/verdata.mul'.\n",
        "WinMain: just before main program loop.\n",
        "CDHDCache::shutdown: shut down\n",
        "FileManager::reportOpenFiles:\n",
        "MemoryManager::shutdown: stopping...\n",
    };
    EXPECT_EQ(testkit::firstMissingInOrder(log, inOrder), "") << "missing or out of order\n--- log ---\n" << log;
}

TEST(DataFiles, ClientWithoutADataFileEndsNamingIt)
{
    std::string demo = makeDemo("demo");
    fs::remove(demo + "/art.mul");
    testkit::ProcessResult r = testkit::runProcess({ZQ_BINARY, "--data", demo, "--headless", "--exit-after-ms", "200"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Failed to open 'art.mul' from HD using a maximum install."), std::string::npos) << r.err;
}

TEST(DataFiles, InspectShowsItemsAndRecordsAsTheCacheServesThem)
{
    std::string demo = makeDemo("demo");
    const datagen::DemoContents& c = datagen::demoContents();
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        // Skill 0 is patched by verdata.mul; skill 1 comes from skills.mul.
        {{"item", "--data", demo, "16", "0"},
         "length=10 extra=0 sha256=" + sha256(skillItem(c.patchedSkill0, true)) + "\n"},
        {{"item", "--data", demo, "16", "1"},
         "length=9 extra=0 sha256=" + sha256(skillItem(c.skillNames[1], true)) + "\n"},
        {{"item", "--data", demo, "16", "48"}, "no item\n"},
        {{"item", "--data", demo, "16", "49"}, "no item\n"},  // past the index: logged, still an answer
        {{"item", "--data", demo, "4", "2"}, "no item\n"},  // the demo has no land art 2
        {{"record", "--data", demo, "15", "1"},
         "length=12 sha256=" + sha256(datagen::encodeIndex({{10, 9, 0}})) + "\n"},
        {{"record", "--data", demo, "0", std::to_string(datagen::mapBlockNumber(c.mapBlockX, c.mapBlockY))},
         "length=196 sha256=" +
             sha256(datagen::encodeMapBlock(
                 datagen::demoMapBlocks().at(datagen::mapBlockNumber(c.mapBlockX, c.mapBlockY)))) +
             "\n"},
        {{"record", "--data", demo, "0", "393216"}, "no record\n"},
    };
    for (const Case& k : cases) {
        testkit::ProcessResult r = inspect(k.args);
        EXPECT_EQ(r.exitCode, 0) << k.args[0] << " " << k.args[3] << " " << k.args[4] << r.err;
        EXPECT_EQ(r.out, k.out) << k.args[0] << " " << k.args[3] << " " << k.args[4];
    }
}

TEST(DataFiles, InspectReadsTheSecondFolderThroughTheCache)
{
    std::string demo = makeDemo("cd");
    std::string install = testkit::envDir("HOME") + "/install";
    fs::create_directories(install);
    for (const char* name : {"skills.idx", "map0.mul"}) fs::copy_file(demo + "/" + name, install + "/" + name);
    const datagen::DemoContents& c = datagen::demoContents();
    testkit::ProcessResult r = inspect({"item", "--data", install, "--cd", demo, "16", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "length=8 extra=0 sha256=" + sha256(skillItem(c.skillNames[2], false)) + "\n");
    r = inspect({"item", "--data", install, "--cd", demo, "16", "0"});
    EXPECT_EQ(r.out, "length=10 extra=0 sha256=" + sha256(skillItem(c.patchedSkill0, true)) + "\n");
    r = inspect({"record", "--data", install, "--cd", demo, "1", "0"});
    EXPECT_EQ(r.out, "length=12 sha256=" + sha256(std::vector<uint8_t>(12, 0)) + "\n");
    // The cache file lived in the cache folder for the run only.
    EXPECT_FALSE(testkit::fileExists(testkit::cacheDir() + "/cache0.zq"));
}

TEST(DataFiles, InspectRefusesBadArguments)
{
    std::string demo = makeDemo("demo");
    std::vector<std::vector<std::string>> bad = {
        {"item", "16", "0"},                                // no --data
        {"item", "--data", demo, "3", "0"},                 // an index file is not a data file
        {"item", "--data", demo, "18", "0"},
        {"item", "--data", demo, "16"},
        {"item", "--data", demo, "16", "one"},
        {"item", "--data", demo, "16", "99999999999"},
        {"record", "--data", demo, "2", "0"},               // variable-size items have no records
        {"record", "--data", demo, "-1", "0"},
    };
    for (const auto& args : bad) {
        testkit::ProcessResult r = inspect(args);
        EXPECT_NE(r.exitCode, 0) << args[0] << " " << args.size();
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace

namespace {

// The numbers that two items share, each once; and the demo's sliders' thumb (gump art 2088, which
// the skills, shop, bill and board windows all use) is drawn by one part only.
TEST(DemoArt, TheSlidersThumbIsDrawnOnce)
{
    auto item = [](int32_t n) { return datagen::Item{n, {1}, 0}; };
    EXPECT_TRUE(datagen::repeatedItemNumbers({item(1), item(2), item(3)}).empty());
    EXPECT_EQ(datagen::repeatedItemNumbers({item(5), item(1), item(5), item(1), item(5)}), (std::vector<int32_t>{5, 1}));
    std::vector<datagen::Item> art, gumps;
    datagen::demoArtItems(art, gumps);
    int thumbs = 0;
    for (const datagen::Item& g : gumps) thumbs += g.number == 2088;
    EXPECT_EQ(thumbs, 1);
}

// Every gump art number of the demo install has one writer: a second would silently replace the
// first's picture in the file, and the windows that drew against the first would show the second.
TEST(DemoArt, NoGumpArtNumberIsWrittenTwice)
{
    std::vector<datagen::Item> art, gumps;
    datagen::demoArtItems(art, gumps);
    std::string repeated;
    for (int32_t n : datagen::repeatedItemNumbers(gumps)) repeated.append(" ").append(std::to_string(n));
    EXPECT_EQ(repeated, "") << "gump art written twice";
    repeated.clear();
    for (int32_t n : datagen::repeatedItemNumbers(art)) repeated.append(" ").append(std::to_string(n));
    EXPECT_EQ(repeated, "") << "art written twice";
}

}  // namespace
