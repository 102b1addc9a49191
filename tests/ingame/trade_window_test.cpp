// The trade window end to end, with the test shard playing the server's side step by step: the
// trade opens with both offers (0x25 into the trade containers, 0x6F open); the player's tick asks
// the server (action 2 with 1) and stays off; a right click asks to cancel (action 1) and leaves the
// window; the server's update ticks both boxes; a second click on the tick asks for 0; the server's
// close ends the window and the trade containers with their items are gone. And the demo world's
// guard, given ten of the backpack's coins split off with the amount picker, trades its lamp for them.
#include "window_fixture.h"

#include "gfx/gump_art.h"
#include "gump/toggle_control.h"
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
                         screenshotAt(2800, dir.file("both.png")) + clickAt(3000, tx, ty) + moveTo(3400, 630, 470) +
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
    const uint16_t off = GumpArtHitTest(CTradeGump::kTickOff, 4, 4), on = GumpArtHitTest(CTradeGump::kTickOn, 4, 4);
    ASSERT_NE(off, on);
    testkit::RgbImage open = frame("open.png"), asked = frame("asked.png"), both = frame("both.png");
    const int ownX = tx, ownY = ty;
    const int theirX = tx - CTradeGump::kOwnTickX + CTradeGump::kPartnerTickX;
    const int theirY = ty - CTradeGump::kOwnTickY + CTradeGump::kPartnerTickY;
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

class DemoTrade : public ShardWindowTest {};

TEST_F(DemoTrade, TenCoinsSplitOffTheBackpacksPileBuyTheGuardsLamp)
{
    start();
    if (HasFatalFailure()) return;
    int px = 0, py = 0, gx = 0, gy = 0;
    ASSERT_TRUE(pointOn(CObjectManager::player, px, py));
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(f::kGuard), gx, gy));
    const int packX = CGumpManager::cascadeX() + 16, packY = CGumpManager::cascadeY() + 16;
    // A coin of the backpack's pile (at 70, 90 of the window).
    const int coinX = packX + 70 + 8, coinY = packY + 90 + 6;
    const int tradeTickX = (640 - 320) / 2 + CTradeGump::kOwnTickX + 4, tradeTickY = 40 + CTradeGump::kOwnTickY + 4;
    std::string script = doubleClickAt(1000, px, py) +
                         // Pressed and moved: the amount picker opens on the mouse with the whole pile.
                         moveTo(2000, coinX, coinY) + "2010 ldown" + at(coinX, coinY) + moveTo(2060, coinX + 6, coinY) +
                         moveTo(2100, coinX + 8, coinY) + "2300 lup" + at(coinX + 8, coinY) +
                         screenshotAt(2500, dir.file("picker.png")) + "2600 text 10\n2800 key Enter\n" +
                         // The ten coins on the mouse go to the guard: a trade opens.
                         moveTo(3200, gx, gy) + clickAt(3400, gx, gy) + moveTo(3800, 630, 470) +
                         screenshotAt(4300, dir.file("trade.png")) + clickAt(4500, tradeTickX, tradeTickY) +
                         moveTo(4900, 630, 470) + "5300 quit\n";
    dues = {{1700, 0x24, 1}, {3000, 0x25, 2}, {3900, 0x6F, 1}, {4800, 0x6F, 3}};
    runScript(script);
    if (HasFatalFailure()) return;

    std::vector<shard::Bytes> lifts = received({0x07});
    ASSERT_EQ(lifts.size(), 1u);
    EXPECT_EQ(be32(lifts[0], 1), f::kPlayerPackCoins);
    EXPECT_EQ(be16(lifts[0], 5), 10) << "the amount typed into the picker";
    std::vector<shard::Bytes> drops = received({0x08});
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(be32(drops[0], 10), f::kGuard);
    EXPECT_EQ(tradeWindow(), nullptr) << "the trade is done";

    // The backpack holds the fifteen coins left and the guard's lamp.
    CContainerObj* pack = static_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack));
    ASSERT_NE(pack, nullptr);
    int coins = 0, lamps = 0;
    for (CDynamicObj* d = pack->contents; d; d = static_cast<CDynamicObj*>(d->worldLinks.next)) {
        if (d->graphic == w::kCoins) coins += d->amount;
        if (d->graphic == w::kLamp) ++lamps;
    }
    EXPECT_EQ(coins, 15);
    EXPECT_EQ(lamps, 1);
    EXPECT_EQ(CObjectManager::FindObject(f::kPlayerPackCoins), nullptr) << "the ten went to the guard";

    // The picker showed the whole pile; the trade window both offers.
    testkit::RgbImage picker = frame("picker.png"), trade = frame("trade.png");
    int stackX = coinX + 8 - 50, stackY = coinY - 37;
    EXPECT_TRUE(pixelIs(picker, stackX + 10, stackY + 5, GumpArtHitTest(CStackGump::kArt, 10, 5)));
    EXPECT_TRUE(pixelIs(trade, 160 + 10, 40 + 10, GumpArtHitTest(CTradeGump::kArt, 10, 10)));
    finish();
}

}  // namespace
