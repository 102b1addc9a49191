// The trade window end to end, with the test shard playing the server's side step by step: the
// trade opens with both offers (0x25 into the trade containers, 0x6F open); the player's tick asks
// the server (action 2 with 1) and stays off; a right click asks to cancel (action 1) and leaves the
// window; the server's update ticks both boxes; a second click on the tick asks for 0; the server's
// close ends the window and the trade containers with their items are gone.
#include "window_fixture.h"

#include "gfx/gump_art.h"
#include "gump/controls/toggle_control.h"
#include "ingame/container_gump.h"
#include "ingame/stack_gump.h"
#include "ingame/trade_gump.h"
#include "shard/world_messages.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;

constexpr uint32_t kOwnBox = 0x40000701, kTheirBox = 0x40000702, kOffered = 0x40000703, kTheirLamp = 0x40000704;
constexpr uint16_t kBoxGraphic = 0x0E40;

class TradeWindow : public ShardWindowTest {};

CTradeGump* tradeWindow()
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsTradeGump()) return static_cast<CTradeGump*>(g);
    return nullptr;
}

TEST_F(TradeWindow, TicksChangeOnlyWithTheServersWordAndTheServerClosesIt)
{
    std::string steps = sendLine(shard::containerItem({kOwnBox, kBoxGraphic, 0, 1, 0, 0, kPlayer, 0})) +
                        sendLine(shard::containerItem({kTheirBox, kBoxGraphic, 0, 1, 0, 0, kPlayer, 0})) +
                        sendLine(shard::tradeOpen(f::kGuard, kOwnBox, kTheirBox, "Guard")) +
                        sendLine(shard::containerItem({kOffered, w::kCoins, 0, 5, 20, 20, kOwnBox, 0})) +
                        sendLine(shard::containerItem({kTheirLamp, w::kLamp, 0, 1, 30, 15, kTheirBox, 0})) +
                        // The tick's request, then the cancel request; only then the update.
                        "expect 0x6F\nexpect 0x6F\n" + sendLine(shard::tradeUpdate(kOwnBox, 1, 1)) +
                        "expect 0x6F\n" + sendLine(shard::tradeClose(kOwnBox)) + "wait-close\n";
    start(steps);
    if (HasFatalFailure()) return;
    CTradeGump* trade = tradeWindow();
    ASSERT_NE(trade, nullptr) << "the server's open made the window";
    EXPECT_EQ(trade->partnerName(), "Guard");
    ASSERT_NE(trade->ownOffer(), nullptr);
    ASSERT_NE(trade->partnerOffer(), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kOffered)->container, trade->ownOffer()->container());
    int tx = 0, ty = 0, wx = 0, wy = 0;
    gumpPoint(trade, CTradeGump::kOwnTickX + 4, CTradeGump::kOwnTickY + 4, tx, ty);
    gumpPoint(trade, 150, 20, wx, wy);  // the window's parchment

    std::string script = moveTo(500, 630, 470) + screenshotAt(800, dir.file("open.png")) + clickAt(1000, tx, ty) +
                         moveTo(1400, 630, 470) + screenshotAt(1800, dir.file("asked.png")) +
                         rightClickAt(2000, wx, wy) + moveTo(2400, 630, 470) +
                         screenshotAt(2800, dir.file("trade.png")) + clickAt(3000, tx, ty) + moveTo(3400, 630, 470) +
                         screenshotAt(3800, dir.file("closed.png")) + "4000 quit\n";
    dues = {{2300, 0x6F, 2}, {3300, 0x6F, 3}};
    runScript(script);
    if (HasFatalFailure()) return;
    EXPECT_EQ(tradeWindow(), nullptr) << "the server's close ended it";
    EXPECT_EQ(CObjectManager::FindObject(kOwnBox), nullptr) << "the trade containers are released";
    EXPECT_EQ(CObjectManager::FindObject(kTheirBox), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kOffered), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kTheirLamp), nullptr);
    CDynamicObj* guard = CObjectManager::FindObject(f::kGuard);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(static_cast<CMobile*>(guard)->tradeGump, nullptr);

    // The own tick: off while asked, on once the server said so; the partner's likewise.
    // A pixel where the two arts differ.
    int aw = 0, ah = 0, dxp = -1, dyp = -1;
    GumpArtGetSize(CTradeGump::kTickOn, &aw, &ah);
    for (int y = 0; y < ah && dxp < 0; ++y)
        for (int x = 0; x < aw && dxp < 0; ++x)
            if (GumpArtHitTest(CTradeGump::kTickOff, x, y) != GumpArtHitTest(CTradeGump::kTickOn, x, y)) dxp = x, dyp = y;
    EXPECT_GE(dxp, 0) << "the tick's two arts differ";
    const uint16_t off = GumpArtHitTest(CTradeGump::kTickOff, dxp, dyp), on = GumpArtHitTest(CTradeGump::kTickOn, dxp, dyp);
    testkit::RgbImage open = frame("open.png"), asked = frame("asked.png"), both = frame("trade.png");
    const int ownX = tx - 4 + dxp, ownY = ty - 4 + dyp;
    const int theirX = ownX - CTradeGump::kOwnTickX + CTradeGump::kPartnerTickX;
    const int theirY = ownY - CTradeGump::kOwnTickY + CTradeGump::kPartnerTickY;
    EXPECT_TRUE(pixelIs(open, ownX, ownY, off));
    EXPECT_TRUE(pixelIs(asked, ownX, ownY, off)) << "the tick waits for the server";
    EXPECT_TRUE(pixelIs(asked, theirX, theirY, off));
    EXPECT_TRUE(pixelIs(both, ownX, ownY, on));
    EXPECT_TRUE(pixelIs(both, theirX, theirY, on));

    std::vector<shard::Bytes> sent = received({0x6F});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0][3], 2) << "accept";
    EXPECT_EQ(be32(sent[0], 4), kOwnBox);
    EXPECT_EQ(be32(sent[0], 8), 1u);
    EXPECT_EQ(sent[1][3], 1) << "cancel";
    EXPECT_EQ(be32(sent[1], 4), kOwnBox);
    EXPECT_EQ(sent[2][3], 2);
    EXPECT_EQ(be32(sent[2], 8), 0u) << "the tick was on: the second click asks for off";
    finish();
}

// A second open for a partner who has a trade window already (other trade containers) makes no
// second window: the partner keeps one trade window, which its own containers still drive, and the
// second trade's updates find no window. (Two windows for one partner would share the partner's
// single back-pointer: closing either would clear the other's.)
TEST_F(TradeWindow, ASecondOpenForAPartnerWithATradeWindowIsIgnored)
{
    constexpr uint32_t kOtherOwn = 0x40000711, kOtherTheirs = 0x40000712;
    std::string steps = sendLine(shard::containerItem({kOwnBox, kBoxGraphic, 0, 1, 0, 0, kPlayer, 0})) +
                        sendLine(shard::containerItem({kTheirBox, kBoxGraphic, 0, 1, 0, 0, kPlayer, 0})) +
                        sendLine(shard::tradeOpen(f::kGuard, kOwnBox, kTheirBox, "Guard")) +
                        sendLine(shard::containerItem({kOtherOwn, kBoxGraphic, 0, 1, 0, 0, kPlayer, 0})) +
                        sendLine(shard::containerItem({kOtherTheirs, kBoxGraphic, 0, 1, 0, 0, kPlayer, 0})) +
                        sendLine(shard::tradeOpen(f::kGuard, kOtherOwn, kOtherTheirs, "Guard again")) +
                        sendLine(shard::tradeUpdate(kOtherOwn, 1, 0)) + sendLine(shard::tradeUpdate(kOwnBox, 0, 1)) +
                        "wait-close\n";
    start(steps);
    if (HasFatalFailure()) return;
    int windows = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next) windows += g->IsTradeGump();
    EXPECT_EQ(windows, 1) << "one window for the partner";
    CTradeGump* trade = tradeWindow();
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->ownContainerSerial(), kOwnBox) << "the first trade's";
    EXPECT_EQ(trade->partnerName(), "Guard");
    CDynamicObj* guard = CObjectManager::FindObject(f::kGuard);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(static_cast<CMobile*>(guard)->tradeGump, trade);
    EXPECT_EQ(CTradeGump::OfContainer(kOtherOwn), nullptr);
    ASSERT_NE(trade->ownTick(), nullptr);
    ASSERT_NE(trade->partnerTick(), nullptr);
    EXPECT_EQ(trade->ownTick()->state, 0) << "the second trade's update reached no window";
    EXPECT_EQ(trade->partnerTick()->state, 1) << "the first trade's own update did";
    finish();
}

}  // namespace
