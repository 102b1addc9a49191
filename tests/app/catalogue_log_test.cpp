// Every message id the client receives, its malformed bodies each handed to its real handler 1,000
// times in the demo world (the whole client in this process): boundary lengths and contents, bodies
// cut short and random bodies, made from a seed of the id so that each run sends the same. However
// often a server repeats them, the report log grows by a few KB per id: each place that reports a
// bad message is told a few times and then counted.
#include "demo_world_fixture.h"

#include "base/report.h"
#include "clientkit/repeat_rows.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "net/packet_lengths.h"

#include "support/files.h"

#include <algorithm>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kSends = 1000;
// What one id's bodies, each sent 1,000 times, may add to the log: a few lines in full for each
// place they reach and a count of each. One line a message is megabytes.
constexpr long kMostLogBytes = 6 << 10;

// The ids the client receives and hands to a handler. Two end the session (the log-in error 0x53
// and the log-in refusal 0x82: the client leaves for the main menu) and are left out, as is 0x33,
// which the receive path takes itself (it holds the messages after it).
std::vector<int> receivedIds()
{
    std::vector<int> ids;
    for (int i = 0; i < messageCatalogueSize(); ++i) {
        const MessageCatalogueRow& row = messageCatalogue()[i];
        if (row.role != MessageRole::Handled || !(row.direction & kMessageIn)) continue;
        if (row.id == 0x53 || row.id == 0x82) continue;
        ids.push_back(row.id);
    }
    return ids;
}

// A message of the id with its length: a variable one carries its total length in bytes 1-2.
shard::Bytes framed(uint8_t id, shard::Bytes body)
{
    body[0] = id;
    if (isVariablePacket(id) && body.size() >= 3) {
        body[1] = static_cast<uint8_t>(body.size() >> 8);
        body[2] = static_cast<uint8_t>(body.size());
    }
    // The game server a 0x8C names: none (a full shard) or this machine's closed port, never a
    // stranger's address.
    if (id == 0x8C) {
        body[1] = body[2] % 2 ? 127 : 0;
        body[2] = body[3] = 0;
        body[4] = body[1] ? 1 : 0;
        body[5] = body[6] = 0;
    }
    return body;
}

shard::Bytes filled(size_t length, uint8_t value) { return shard::Bytes(length, value); }

shard::Bytes randomBytes(std::mt19937& rng, size_t length)
{
    shard::Bytes b(length);
    for (uint8_t& v : b) v = static_cast<uint8_t>(rng());
    return b;
}

// The malformed bodies of an id, each once. A fixed-length message arrives at its length (the
// receive path frames it so): its fields at their bounds (every byte 0x00, 0xFF, 0x7F, 0x80, 0x01)
// and random. A variable one: every length from the bare header to 14 bytes and longer ones,
// random; one random body cut short at eight lengths (its counts and offsets then point past its
// end); and the bounds' contents at four lengths.
std::vector<shard::Bytes> malformedBodies(uint8_t id)
{
    std::mt19937 rng(0x5EED0000u + id);
    std::vector<shard::Bytes> bodies;
    auto add = [&](shard::Bytes body) {
        body = framed(id, std::move(body));
        if (std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(std::move(body));
    };
    const uint16_t length = packetLength(id);
    const uint8_t bounds[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
    if (length != kVariablePacketLength) {
        for (uint8_t v : bounds) add(filled(length, v));
        for (int i = 0; i < 15; ++i) add(randomBytes(rng, length));
        return bodies;
    }
    for (size_t n = 3; n <= 14; ++n) add(randomBytes(rng, n));
    for (size_t n : {24, 48, 128, 512, 2048}) add(randomBytes(rng, n));
    const shard::Bytes whole = randomBytes(rng, 96);
    for (size_t n : {4, 7, 11, 17, 26, 40, 60, 80}) add(shard::Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    for (uint8_t v : {uint8_t{0x00}, uint8_t{0xFF}})
        for (size_t n : {3, 4, 7, 64}) add(filled(n, v));
    return bodies;
}

// The size of the report log's file (0 when none is open).
long logBytes()
{
    const std::string path = ZQReport::log().currentPath();
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

class CatalogueLog : public shardclient::DemoWorldTest, public testing::WithParamInterface<int> {};
class CatalogueLogEnd : public shardclient::DemoWorldTest {};

TEST_P(CatalogueLog, MalformedBodiesSentAThousandTimesGrowTheLogByAFewKB)
{
    const uint8_t id = static_cast<uint8_t>(GetParam());
    startGame();
    if (HasFatalFailure()) return;
    EXPECT_NE(clientkit::realHandlers()[id], nullptr) << "the client hands the id to a handler";
    const std::vector<shard::Bytes> bodies = malformedBodies(id);
    clientkit::rowFault().clear();
    const long before = logBytes();
    for (const shard::Bytes& body : bodies) {
        for (int k = 0; k < kSends; ++k) clientkit::deliver(body);
        // What the handlers asked of the shard, and its answers, while the link stands.
        if (CClientSock* sock = currentConnection(); sock && sock->isConnected()) networkPass();
    }
    EXPECT_EQ(clientkit::rowFault(), "");
    // A second on: the counts of what is still repeated are written, as the main loop's poll writes
    // them.
    clock.advance(ReportLog::kRepeatIntervalMs);
    ZQReport::poll();
    const long growth = logBytes() - before;
    std::printf("0x%02X: %zu bodies, each sent %d times: %+ld log bytes\n", id, bodies.size(), kSends, growth);
    const std::string log = testkit::readTextFile(ZQReport::log().currentPath());
    EXPECT_LE(growth, kMostLogBytes) << "what the bodies wrote first:\n"
                                     << log.substr(std::min(log.size(), static_cast<size_t>(before)), 4000);
    stopClient();
    shard->wait(20000);  // the shard's own story is not this test's: some bodies leave it unanswered
}

// A server that fills the log: past its bound one line says so, and the session's end is still
// written (the count held back of every refusal from the one that met the bound on, as the end
// begins; the shutdowns' lines, here those of the debug level; and the log's own stop).
TEST_F(CatalogueLogEnd, AFloodThatFillsTheLogLeavesTheSessionsEndInIt)
{
    startGame();
    if (HasFatalFailure()) return;
    ZQReport::setDebugging(true);
    const std::string path = ZQReport::log().currentPath();
    ZQReport::log().setSizeBound(ZQReport::log().bytesWritten() + (16 << 10));
    // Each refusal a second after the last: each told in full.
    for (int i = 0; i < 2000 && !ZQReport::log().full(); ++i) {
        clientkit::deliver(shard::Bytes{0x27, 0x00});
        clock.advance(ReportLog::kRepeatIntervalMs);
    }
    EXPECT_TRUE(ZQReport::log().full());
    for (int i = 0; i < 2000; ++i) clientkit::deliver(shard::Bytes{0x27, 0x00});
    stopClient();
    shard->wait(20000);
    const std::string log = testkit::readTextFile(path);
    EXPECT_EQ(testkit::firstMissingInOrder(log, {"ZQReport: the log is full", "HandlePickUpRefused: ... 2,001 more like this.",
                                                 "FontManager::shutdown: stopped.", "MemoryManager::stopped.",
                                                 "ZQReport: stopping..."}),
              "")
        << log.substr(log.size() - std::min<size_t>(log.size(), 2000));
    const size_t full = log.find("ZQReport: the log is full");
    EXPECT_EQ(log.find("no pick-up is pending", full), std::string::npos) << "once full, the refusals are only counted";
}

std::string idName(const testing::TestParamInfo<int>& info)
{
    char name[8];
    std::snprintf(name, sizeof name, "Id%02X", info.param);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueLog, testing::ValuesIn(receivedIds()), idName);

}  // namespace
