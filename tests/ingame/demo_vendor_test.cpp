// The demo world's vendor end to end, the serving shard playing its side: the player says "buy" and
// the vendor's buy window opens with its goods; a bill too dear for the player's gold is refused
// (the windows stay, the bill open to edits again), a smaller one is bought, and the goods come into
// the backpack while the gold leaves it and the status window follows. The player says "sell" and
// the sell window offers the backpack's lamp; its sale takes the lamp and pays its price.
#include "window_fixture.h"

#include "gfx/gump_art.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/shop_gump.h"
#include "ingame/status_gump.h"
#include "ingame/tips_gump.h"
#include "shard/world_session.h"
#include "window/surfaces.h"
#include "datagen/demo_paperdoll_art.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;
namespace v = shard::demovendor;

// Where the client puts the windows: the buy window at (150, 5), the sell window at (100, 0), each
// bill below and right of its list.
constexpr int kBuyX = 150, kBuyY = 5, kSellX = 100, kSellY = 0;
// The ink of the demo's shop and bill art, its words' colour.
constexpr uint16_t kArtInk = (6 << 10) | (4 << 5) | 2;

class DemoVendor : public ShardWindowTest {
protected:
    static CShopGump* shop()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsShopGump()) return static_cast<CShopGump*>(g);
        return nullptr;
    }
    static CTipsGump* tip()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (auto* t = dynamic_cast<CTipsGump*>(g)) return t;
        return nullptr;
    }
    static bool journalHolds(const std::string& text)
    {
        for (JournalEntry* e = TextManager::newest(); e; e = e->older)
            if (e->text.find(text) != std::string::npos) return true;
        return false;
    }
    // A line of the journal that is the text and nothing more: a system line (not "You see: ...").
    static bool journalLine(const std::string& text)
    {
        for (JournalEntry* e = TextManager::newest(); e; e = e->older)
            if (e->text == text) return true;
        return false;
    }
    // The things the client holds in the backpack, by graphic: how many, and their amounts added.
    static std::pair<int, int> packHolds(uint16_t graphic)
    {
        auto* pack = dynamic_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack));
        int n = 0, amount = 0;
        for (CObj* o = pack ? pack->contents : nullptr; o; o = o->worldLinks.next)
            if (o->graphic == graphic) {
                ++n;
                amount += static_cast<CDynamicObj*>(o)->amount;
            }
        return {n, amount};
    }
    // Script lines: the tip of the day closed; words said.
    std::string closeTip(int t)
    {
        CTipsGump* tp = tip();
        EXPECT_NE(tp, nullptr) << "the tip the shard sent for the world entry's request";
        return tp ? rightClickAt(t, tp->x + tp->width / 2, tp->y + tp->height / 2) : "";
    }
    static std::string say(int t, const std::string& words)
    {
        return std::to_string(t) + " text " + words + "\n" + std::to_string(t + 100) + " key Enter\n";
    }
    // The full status window opened with F4 at the screen's bottom left, away from the shop.
    static std::string openStatus(int t) { return moveTo(t, 40, 460) + std::to_string(t + 100) + " key F4\n"; }
    static shard::Bytes be(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
};

TEST_F(DemoVendor, ABillTooDearIsRefusedAndOneWithinTheGoldIsBought)
{
    start();
    if (HasFatalFailure()) return;
    const int lampX = kBuyX + 120, lampY = kBuyY + 66 + 8;  // the first entry's text: the lamps
    const int billX = kBuyX + CShopGump::kBillOffsetX, billY = kBuyY + CShopGump::kBillOffsetY;
    const int acceptX = billX + 44, acceptY = billY + 207, minusX = billX + 206 + 8, minusY = billY + 76 + 8;
    // Three lamps (36 gold of the 25), accepted and refused; one less, accepted and bought.
    std::string script = closeTip(300) + say(600, "buy") + openStatus(1100) + moveTo(1400, 630, 470) +
                         doubleClickAt(1500, lampX, lampY) + doubleClickAt(2200, lampX, lampY) +
                         doubleClickAt(2900, lampX, lampY) + moveTo(3400, 630, 470) + clickAt(3600, acceptX, acceptY) +
                         moveTo(5700, 630, 470) + screenshotAt(6000, dir.file("refused.png")) +
                         clickAt(6200, minusX, minusY) + clickAt(6600, acceptX, acceptY) + moveTo(8700, 630, 470) +
                         screenshotAt(9000, dir.file("bought.png")) + "9100 quit\n";
    // The signature takes its time before each bill goes out.
    dues = {{900, 0x24, 1}, {1400, 0x11, 1}, {5600, 0x3B, 1}, {8600, 0x3B, 2}};
    runScript(script);
    if (HasFatalFailure()) return;

    // What the shard read: the three lamps, then the two.
    const shard::Bytes vendor = be(v::kVendor), lamps = be(v::kLamps);
    auto bill = [&](uint8_t amount) {
        shard::Bytes m = {0x3B, 0x00, 0x0F};
        m.insert(m.end(), vendor.begin(), vendor.end());
        m.insert(m.end(), {0x02, 26});
        m.insert(m.end(), lamps.begin(), lamps.end());
        m.insert(m.end(), {0x00, amount});
        return m;
    };
    EXPECT_EQ(received({0x3B}), (std::vector<shard::Bytes>{bill(3), bill(2)}));
    EXPECT_TRUE(journalHolds("You cannot afford that, Wanderer: it costs 36 gold.")) << "the vendor's words";
    EXPECT_TRUE(journalHolds("That is 24 gold. Thank you, Wanderer!"));
    EXPECT_EQ(shop(), nullptr) << "the purchase closed the windows";
    EXPECT_FALSE(journalHolds("Item removed from shopping list.")) << "the bought lines are not told as removed";
    // The client's backpack: the two lamps and the one coin left; the status window says so.
    EXPECT_EQ(packHolds(w::kLamp), std::make_pair(2, 2));
    EXPECT_EQ(packHolds(w::kCoins), std::make_pair(1, 1));
    const CStatusGump* status = StatusGumpOf(*CObjectManager::player);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->record.gold, 1u);
    // After the refusal the bill still stood below its list.
    testkit::RgbImage refused = frame("refused.png");
    EXPECT_TRUE(pixelIs(refused, billX + 44, billY + 207, GumpArtHitTest(2161, 44, 207))) << "the bill's seal";
    // The windows' words: the list's heading, the bill's, the words before the total and the gold
    // fields, what the seal does and the clear mark's cross are the art's ink; the total and the
    // gold in their fields are the client's.
    auto ink = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pixelIs(refused, x, y, kArtInk);
        return n;
    };
    EXPECT_GT(ink(kBuyX + 30, kBuyY + 24, kBuyX + 200, kBuyY + 39), 40) << "the list's heading says what it is for";
    EXPECT_GT(ink(billX + 80, billY + 40, billX + 160, billY + 55), 20) << "the bill's heading";
    EXPECT_GT(ink(billX + 8, billY + 170, billX + 64, billY + 184), 20) << "a word before the total";
    EXPECT_GT(ink(billX + 120, billY + 170, billX + 182, billY + 184), 20) << "words before the gold";
    EXPECT_GT(ink(billX + 70, billY + 214, billX + 200, billY + 225), 30) << "the words that say the seal signs";
    EXPECT_TRUE(pixelIs(refused, billX + 215, billY + 208, kArtInk)) << "the clear mark's cross";
    auto written = [&](int x0, int x1) {
        const uint16_t field = GumpArtHitTest(2161, x0, 171);
        int n = 0;
        for (int y = billY + 171; y < billY + 183; ++y)
            for (int x = billX + x0; x < billX + x1; ++x) n += !pixelIs(refused, x, y, field);
        return n;
    };
    EXPECT_GT(written(67, 115), 10) << "the client's total, 36";
    EXPECT_GT(written(185, 233), 10) << "the client's gold, 25";
    EXPECT_FALSE(pixelIs(frame("bought.png"), billX + 44, billY + 207, GumpArtHitTest(2161, 44, 207)));

    // A lamp bought lights as the backpack's own does: opened from the paperdoll, the backpack shows
    // it, and a double click on it lights the player's way (its personal light, 0x4E).
    uint32_t bought = 0;
    if (auto* pack = dynamic_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack)))
        for (CObj* o = pack->contents; o; o = o->worldLinks.next)
            if (o->graphic == w::kLamp && static_cast<CDynamicObj*>(o)->serial != f::kPlayerPackLamp)
                bought = static_cast<CDynamicObj*>(o)->serial;
    ASSERT_NE(bought, 0u) << "a lamp bought, in the backpack";
    int packX = 0, packY = 0;
    const std::string openPack = openBackpackLines(300, packX, packY);
    ASSERT_FALSE(openPack.empty()) << "the player is on the screen";
    dues = {{900, 0x88, shardclient::g_counts[0x88] + 1}, {1800, 0x3C, shardclient::g_counts[0x3C] + 1}};
    runScript(openPack + "2000 quit\n");
    if (HasFatalFailure()) return;
    const auto [lx, ly] = pointInBackpack(packX, packY, bought);
    dues = {{500, 0x4E, shardclient::g_counts[0x4E] + 1}};
    runScript(doubleClickAt(200, lx, ly) + "800 quit\n");
    if (HasFatalFailure()) return;
    EXPECT_EQ(CObjectManager::player->personalLight, shard::demovillage::kLampLight) << "the lamp bought is lit";
    EXPECT_TRUE(journalLine("You light the lamp.")) << "a system line";
    finish();
}

// A walk by a right double click on the ground lets the mouse go: the double click on the shop's
// lamps that follows puts a lamp on the bill (the world does not take it and name what lies there).
TEST_F(DemoVendor, AWalkByARightDoubleClickLeavesTheNextDoubleClickToTheShop)
{
    start();
    if (HasFatalFailure()) return;
    int px = 0, py = 0;
    ASSERT_TRUE(pointOn(CObjectManager::player, px, py));
    const int lampX = kBuyX + 120, lampY = kBuyY + 66 + 8;
    // The ground a tile below the player, away from where the shop opens.
    const int groundX = px - 40, groundY = py + 50;
    std::string script = closeTip(300) + rightClickAt(700, groundX, groundY) + rightClickAt(800, groundX, groundY) +
                         say(1500, "buy") + moveTo(2000, 630, 470) + doubleClickAt(2300, lampX, lampY) +
                         moveTo(2700, 630, 470) + "3000 quit\n";
    dues = {{1800, 0x24, 1}};
    runScript(script);
    if (HasFatalFailure()) return;
    const CShopGump* s = shop();
    const std::vector<CShopGump::BillLine> lines = s ? s->lines() : std::vector<CShopGump::BillLine>{};
    finish();
    ASSERT_NE(s, nullptr) << "the vendor's buy window";
    ASSERT_EQ(lines.size(), 1u) << "the double click put the lamps on the bill";
    EXPECT_EQ(lines[0].serial, v::kLamps);
    EXPECT_EQ(lines[0].quantity, 1);
}

TEST_F(DemoVendor, TheSellListOffersTheBackpacksLampAndItsSalePaysItsPrice)
{
    start();
    if (HasFatalFailure()) return;
    // The backpack opened from the paperdoll first, so that the client sees what is in it.
    int px = 0, py = 0;
    ASSERT_TRUE(pointOn(CObjectManager::player, px, py));
    namespace dp = datagen::demopaperdoll;
    const int dollX = screenSurfaces().width - GumpArtWidth(10);
    const int bagX = dollX + 8 + dp::kBackpackLeft + dp::kBackpackWidth / 2, bagY = 19 + dp::kBackpackTop + dp::kBackpackHeight / 2;
    const int lampX = kSellX + 120, lampY = kSellY + 66 + 8;
    const int acceptX = kSellX + CShopGump::kBillOffsetX + 44, acceptY = kSellY + CShopGump::kBillOffsetY + 207;
    std::string script = closeTip(300) + doubleClickAt(1000, px, py) + doubleClickAt(1700, bagX, bagY) +
                         rightClickAt(2500, dollX + 20, 8) + openStatus(2800) + say(3100, "sell") +
                         moveTo(3300, 630, 470) + doubleClickAt(3500, lampX, lampY) + moveTo(4000, 630, 470) +
                         clickAt(4200, acceptX, acceptY) + moveTo(6000, 630, 470) + "6300 quit\n";
    dues = {{1600, 0x88, 1}, {2400, 0x24, 1}, {2400, 0x3C, 1}, {3100, 0x11, 1}, {3300, 0x9E, 1}, {5900, 0x3B, 1}};
    runScript(script);
    if (HasFatalFailure()) return;

    shard::Bytes expected = {0x9F, 0x00, 0x0F};
    for (uint32_t v32 : {v::kVendor}) for (uint8_t b : be(v32)) expected.push_back(b);
    expected.insert(expected.end(), {0x00, 0x01});
    for (uint8_t b : be(f::kPlayerPackLamp)) expected.push_back(b);
    expected.insert(expected.end(), {0x00, 0x01});
    EXPECT_EQ(received({0x9F}), std::vector<shard::Bytes>{expected});
    EXPECT_TRUE(journalHolds("Here are 5 gold for you, Wanderer."));
    EXPECT_EQ(shop(), nullptr) << "the answer closed the sell window";
    // The lamp left the backpack, the coins grew by its price.
    EXPECT_EQ(CObjectManager::FindObject(f::kPlayerPackLamp), nullptr);
    EXPECT_EQ(packHolds(w::kLamp).first, 0);
    EXPECT_EQ(packHolds(w::kCoins), std::make_pair(1, f::kPlayerPackCoinsAmount + v::kLampBuys));
    EXPECT_NE(CObjectManager::FindObject(f::kPlayerPackMap), nullptr) << "the rest stays";
    const CStatusGump* status = StatusGumpOf(*CObjectManager::player);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->record.gold, static_cast<uint32_t>(f::kPlayerPackCoinsAmount + v::kLampBuys));
    finish();
}

}  // namespace
