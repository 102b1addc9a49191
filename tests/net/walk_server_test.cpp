// The test shard's walking scenario on its own: what it answers to step requests with good and bad
// sequence numbers and walk keys, to a resynchronisation request, and the orders it adds; the
// scenario line's words.
#include "shard/test_shard.h"
#include "shard/walk_server.h"

#include <gtest/gtest.h>

namespace {

using shard::Bytes;

Bytes request(uint8_t direction, uint8_t sequence, uint32_t key)
{
    return {0x02, direction, sequence, static_cast<uint8_t>(key >> 24), static_cast<uint8_t>(key >> 16),
            static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)};
}

shard::WalkPlan plan(const std::string& words)
{
    shard::WalkPlan p;
    std::string error;
    EXPECT_TRUE(shard::parseWalkPlan(words, p, error)) << error;
    return p;
}

TEST(WalkServer, StartsWithThePlayerAndFiveKeys)
{
    shard::WalkServer s(plan("at=100,200,-5,3 serial=0x1234 keys=0x50"));
    std::vector<Bytes> first = s.start();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], (Bytes{0x20, 0, 0, 0x12, 0x34, 0x01, 0x90, 0, 0, 0, 0, 0, 100, 0, 200, 0, 0, 3, 0xFB}));
    EXPECT_EQ(first[1], (Bytes{0xBF, 0, 25, 0, 1, 0, 0, 0, 0x50, 0, 0, 0, 0x51, 0, 0, 0, 0x52, 0, 0, 0, 0x53, 0, 0, 0, 0x54}));
    EXPECT_TRUE(shard::WalkServer(plan("no-place")).start().empty());
}

TEST(WalkServer, AcceptsGoodRequestsAndRejectsTheRest)
{
    shard::WalkServer s(plan("requests=6 reject=4 at=10,10,0,2 keys=1"));
    s.start();
    // A move east, then a turn south: the position follows only the move.
    EXPECT_EQ(s.onClientMessage(request(2, 0, 1)), (std::vector<Bytes>{{0x22, 0, 1}, {0xBF, 0, 9, 0, 2, 0, 0, 0, 6}}));
    EXPECT_EQ(s.onClientMessage(request(0x84, 1, 2))[0], (Bytes{0x22, 1, 1}));
    EXPECT_EQ(s.x(), 11);
    EXPECT_EQ(s.facing(), 4);
    // A key used twice: rejected with the server's position, and the numbering starts again.
    EXPECT_EQ(s.onClientMessage(request(4, 2, 1))[0], (Bytes{0x21, 2, 0, 11, 0, 10, 4, 0}));
    // The plan's fourth is refused however good it is.
    EXPECT_EQ(s.onClientMessage(request(4, 0, 3))[0][0], 0x21);
    // A wrong sequence number.
    EXPECT_EQ(s.onClientMessage(request(4, 5, 4))[0][0], 0x21);
    EXPECT_EQ(s.onClientMessage(request(4, 0, 5))[0], (Bytes{0x22, 0, 1}));
    EXPECT_EQ(s.y(), 11);
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(s.onClientMessage(request(4, 1, 6)).empty()) << "beyond its requests the walk answers nothing";
}

TEST(WalkServer, AnswersAResynchronisationWithThePlayerUpdate)
{
    shard::WalkServer s(plan("at=5,6,7,1 serial=9"));
    s.start();
    std::vector<Bytes> r = s.onClientMessage({0x22, 0, 0});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], 0x20);
    EXPECT_EQ(s.answered(), 0) << "not a step request";
    EXPECT_TRUE(s.onClientMessage({0x73, 0}).empty());
}

TEST(WalkServer, OrdersAStepAPathOrAnAcknowledgementNeverAskedFor)
{
    shard::WalkServer s(plan("requests=3 at=0,0,0,2 keys=1 step-after=1:2 path-after=2:7,8,9 bogus-ack-after=3"));
    s.start();
    std::vector<Bytes> r = s.onClientMessage(request(2, 0, 1));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2], (Bytes{0x97, 2}));
    EXPECT_EQ(s.x(), 2) << "the request's step and the ordered one";
    // The client counts the ordered step's sequence number on without sending it.
    r = s.onClientMessage(request(2, 2, 6));
    ASSERT_EQ(r.size(), 2u + shard::WalkServer::kPathMessagesPerOrder);
    EXPECT_EQ(r[0], (Bytes{0x22, 2, 1}));
    EXPECT_EQ(r.back(), (Bytes{0x38, 0, 7, 0, 8, 0, 9}));
    r = s.onClientMessage(request(2, 3, 7));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2], (Bytes{0x22, 104, 1}));
}

TEST(WalkServer, TheScenarioLineIsReadWordByWord)
{
    shard::Scenario sc;
    std::string error;
    ASSERT_TRUE(shard::parseScenario("walk requests=2 reject=1,2 timeout=500\n", sc, error)) << error;
    ASSERT_EQ(sc.steps.size(), 1u);
    EXPECT_EQ(sc.steps[0].kind, shard::Step::Walk);
    EXPECT_EQ(sc.steps[0].walk.requests, 2);
    EXPECT_EQ(sc.steps[0].walk.reject.size(), 2u);
    EXPECT_EQ(sc.steps[0].timeoutMs, 500u);
    for (const char* bad : {"walk requests=x\n", "walk at=1,2\n", "walk step-after=0:2\n", "walk bogus\n"})
        EXPECT_FALSE(shard::parseScenario(bad, sc, error)) << bad;
}

}  // namespace
