// The shop and bill windows end to end, the test shard playing the vendor step by step: the vendor
// wears its two shop containers, their goods come with their prices and names, and the open makes
// the buy window with its bill. Double clicks put goods on the bill (a single piece never more than
// one), the accept signs and sends the purchase once (a second and a third accept send nothing),
// and the server's answer closes both windows. A sell list opens the sell window, whose bill sends
// the sale. Then a single click that answers a target cursor, the art placed by the taller of art
// and text, the bill's row buttons and top line as lines come and go, and the answers that unlock a
// sent bill.
#include "window_fixture.h"

#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"
#include "ingame/radar_gump.h"
#include "ingame/shop_gump.h"
#include "shard/shop_messages.h"
#include "shard/speech_messages.h"
#include "shard/world_messages.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace windowtest;

constexpr uint32_t kStock = 0x40000801, kPieces = 0x40000802;
constexpr uint32_t kLamps = 0x40000803, kCoinPile = 0x40000804, kOldChest = 0x40000805, kSpareLamps = 0x40000806;
constexpr uint16_t kShopContainer = 11000;

class ShopWindow : public ShardWindowTest {
protected:
    // The vendor's shop containers, their goods and prices, and the open of the buy window.
    static std::string vendorSteps(const std::string& pieceName = "old chest")
    {
        return sendLine(shard::equipItem(kStock, kShopContainer, 0, 26, f::kGuard, 0)) +
               sendLine(shard::equipItem(kPieces, kShopContainer, 0, 27, f::kGuard, 0)) +
               sendLine(shard::containerContents({{kLamps, w::kLamp, 0, 5, 1, 0, kStock, 0},
                                                  {kCoinPile, w::kCoins, 0, 20, 2, 0, kStock, 0},
                                                  {kOldChest, w::kChest, 0, 1, 1, 0, kPieces, 0}})) +
               sendLine(shard::shopContents(kStock, {{12, "oil lamp"}, {3, "gold coin"}})) +
               sendLine(shard::shopContents(kPieces, {{40, pieceName}})) +
               sendLine(shard::openContainer(f::kGuard, 48));
    }
    // The same with a fourth good, a second pile of lamps in stock (more lines than the bill shows).
    static std::string fourGoodsSteps()
    {
        return sendLine(shard::equipItem(kStock, kShopContainer, 0, 26, f::kGuard, 0)) +
               sendLine(shard::equipItem(kPieces, kShopContainer, 0, 27, f::kGuard, 0)) +
               sendLine(shard::containerContents({{kLamps, w::kLamp, 0, 5, 1, 0, kStock, 0},
                                                  {kCoinPile, w::kCoins, 0, 20, 2, 0, kStock, 0},
                                                  {kSpareLamps, w::kLamp, 0, 7, 3, 0, kStock, 0},
                                                  {kOldChest, w::kChest, 0, 1, 1, 0, kPieces, 0}})) +
               sendLine(shard::shopContents(kStock, {{12, "oil lamp"}, {3, "gold coin"}, {9, "spare lamp"}})) +
               sendLine(shard::shopContents(kPieces, {{40, "old chest"}})) + sendLine(shard::openContainer(f::kGuard, 48));
    }
    // The bill's row buttons: the serial each stands for, its y and height, top to bottom.
    struct RowButton {
        uint32_t serial;
        int y, height;
    };
    static std::vector<RowButton> rowButtons(const CBillGump* b)
    {
        std::vector<RowButton> out;
        for (CGump* c = b->firstChild; c; c = c->next)
            if (c->IsButtonGump() && CBillGump::RowSerial(c) != 0) out.push_back({CBillGump::RowSerial(c), c->y, c->height});
        std::sort(out.begin(), out.end(), [](const RowButton& a, const RowButton& z) { return a.y < z.y || (a.y == z.y && a.serial < z.serial); });
        return out;
    }
    static CShopGump* shop()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsShopGump()) return static_cast<CShopGump*>(g);
        return nullptr;
    }
    // The screen point of an entry's text.
    static void entryPoint(const CShopGump* s, int index, int& sx, int& sy)
    {
        gumpPoint(s, 120, s->entryY(index) + 8, sx, sy);
    }
    static void acceptPoint(const CBillGump* b, int& sx, int& sy) { gumpPoint(b, 44, 207, sx, sy); }
};

TEST_F(ShopWindow, APurchaseIsSignedSentOnceAndTheAnswerClosesTheWindows)
{
    start(vendorSteps() + "expect 0x3B\n" + sendLine(shard::buyReply(f::kGuard, 0)) + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr) << "the open made the buy window";
    ASSERT_NE(s->bill(), nullptr);
    ASSERT_EQ(s->entryCount(), 3);
    EXPECT_EQ(s->buyEntries()[0]->name, "oil lamp");
    EXPECT_EQ(s->buyEntries()[0]->price, 12);
    EXPECT_EQ(s->buyEntries()[2]->name, "old chest");
    int lx = 0, ly = 0, cx = 0, cy = 0, ax = 0, ay = 0;
    entryPoint(s, 0, lx, ly);
    entryPoint(s, 2, cx, cy);
    acceptPoint(s->bill(), ax, ay);
    // Two double clicks on the lamps, two on the single piece, then accept three times: before the
    // signature is done and after the bill went out.
    std::string script = moveTo(300, 630, 470) + doubleClickAt(500, lx, ly) + doubleClickAt(1200, lx, ly) +
                         doubleClickAt(1900, cx, cy) + doubleClickAt(2600, cx, cy) +
                         screenshotAt(3100, dir.file("shop-and-bill.png")) + clickAt(3300, ax, ay) + clickAt(3450, ax, ay) +
                         clickAt(5000, ax, ay) + moveTo(5400, 630, 470) + screenshotAt(5800, dir.file("after.png")) +
                         "6000 quit\n";
    dues = {{4800, 0x3B, 1}};
    runScript(script);
    if (HasFatalFailure()) return;
    EXPECT_EQ(shop(), nullptr) << "the answer closed the shop";
    // The bill before the accept: the lamps' line shows 2 and the total 2 x 12 + 40.
    testkit::RgbImage bill = frame("shop-and-bill.png");
    EXPECT_GT(bill.width, 0);
    for (CGump* g = CGumpManager::head(); g; g = g->next) EXPECT_FALSE(g->IsBillGump()) << "and its bill";
    std::vector<shard::Bytes> sent = received({0x3B});
    ASSERT_EQ(sent.size(), 1u) << "one purchase, whatever the accepts";
    const shard::Bytes expected = {0x3B, 0x00, 0x16, 0x00, 0x00, 0x03, 0x01, 0x02,
                                   26,   0x40, 0x00, 0x08, 0x03, 0x00, 0x02,  // two lamps
                                   27,   0x40, 0x00, 0x08, 0x05, 0x00, 0x01};  // the chest, once
    EXPECT_EQ(sent[0], expected);
    finish();
}

TEST_F(ShopWindow, TheBuyListIsBuiltOncePerChangeOfTheGoods)
{
    // Sixty goods in stock: a redraw and every query of the rows use the list as built.
    std::vector<shard::ContainedItem> goods;
    std::vector<shard::ShopPrice> prices;
    for (uint32_t i = 0; i < 60; ++i) {
        goods.push_back({0x40000900 + i, w::kLamp, 0, 1, static_cast<uint16_t>(1 + i % 8), 0, kStock, 0});
        prices.push_back({static_cast<uint32_t>(10 + i), "lamp"});
    }
    start(sendLine(shard::equipItem(kStock, kShopContainer, 0, 26, f::kGuard, 0)) +
          sendLine(shard::equipItem(kPieces, kShopContainer, 0, 27, f::kGuard, 0)) + sendLine(shard::containerContents(goods)) +
          sendLine(shard::shopContents(kStock, prices)) + sendLine(shard::openContainer(f::kGuard, 48)) + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    s->RedrawList();
    const int built = s->entryBuilds();
    ASSERT_EQ(s->entryCount(), 60);
    int shown = 0;
    for (int i = 0; i < s->entryCount(); ++i) {
        EXPECT_GE(s->entryHeight(i), 1);
        shown += s->entryY(i) >= 0;
        EXPECT_EQ(s->available(i), 1);
    }
    EXPECT_GT(shown, 0);
    s->ScrollBy(5);
    s->RedrawList();
    EXPECT_EQ(s->entryBuilds(), built) << "no change of the goods, no new list";
    // A good leaves the stock: the next use builds the list once more, without it.
    CDynamicObj* gone = CObjectManager::FindObject(0x40000907);
    ASSERT_NE(gone, nullptr);
    gone->Release();
    EXPECT_EQ(s->entryCount(), 59);
    for (const CDynamicObj* d : s->buyEntries()) EXPECT_NE(d->serial, 0x40000907u);
    s->RedrawList();
    EXPECT_EQ(s->entryBuilds(), built + 1);
    runScript(moveTo(300, 630, 470) + "400 quit\n");
    if (HasFatalFailure()) return;
    finish();
}

TEST_F(ShopWindow, ASellListOpensTheSellWindowAndItsBillSendsTheSale)
{
    const std::vector<shard::SellOffer> offers = {{f::kPlayerPackCoins, w::kCoins, 0, 25, 1, "gold coin"},
                                                  {f::kPlayerPackLamp, w::kLamp, 0, 1, 5, "oil lamp"}};
    start(sendLine(shard::sellList(f::kGuard, offers)) + "expect 0x9F\n" + sendLine(shard::buyReply(f::kGuard, 0)) +
          "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->sellMode());
    ASSERT_EQ(s->rows().size(), 2u);
    EXPECT_EQ(s->rows()[1].name, "oil lamp");
    int px = 0, py = 0, lx = 0, ly = 0, ax = 0, ay = 0;
    entryPoint(s, 0, px, py);
    entryPoint(s, 1, lx, ly);
    acceptPoint(s->bill(), ax, ay);
    std::string script = moveTo(300, 630, 470) + doubleClickAt(500, px, py) + doubleClickAt(1200, px, py) +
                         doubleClickAt(1900, lx, ly) + doubleClickAt(2600, lx, ly) +
                         screenshotAt(3100, dir.file("sell.png")) + clickAt(3300, ax, ay) + moveTo(6400, 630, 470) +
                         "7000 quit\n";
    dues = {{6000, 0x3B, 1}};  // the server's answer
    runScript(script);
    if (HasFatalFailure()) return;
    EXPECT_EQ(shop(), nullptr);
    std::vector<shard::Bytes> sent = received({0x9F});
    ASSERT_EQ(sent.size(), 1u);
    const shard::Bytes expected = {0x9F, 0x00, 0x15, 0x00, 0x00, 0x03, 0x01, 0x00, 0x02,
                                   0x40, 0x00, 0x04, 0x02, 0x00, 0x02,   // two coins
                                   0x40, 0x00, 0x04, 0x03, 0x00, 0x01};  // the one lamp, though asked twice
    EXPECT_EQ(sent[0], expected);
    finish();
}

// The shop with goods on its bill and the radar (the demo's F6) open together: each window shows
// its own art where it stands, and the radar its centre (docs/screenshots/shop-and-radar.png).
TEST_F(ShopWindow, TheShopItsBillAndTheRadarStandTogether)
{
    start(vendorSteps() + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    int lx = 0, ly = 0;
    entryPoint(s, 0, lx, ly);
    runScript(moveTo(300, 630, 470) + doubleClickAt(500, lx, ly) + "1200 key F6\n" + moveTo(1300, 630, 470) +
              screenshotAt(2000, dir.file("shop-and-radar.png")) + "2100 quit\n");
    if (HasFatalFailure()) return;
    CGump* g = CGumpManager::radarGump();
    ASSERT_TRUE(g && g->IsRadarGump()) << "F6 opened the radar";
    auto* radar = static_cast<CRadarGump*>(g);
    ASSERT_NE(shop(), nullptr);
    CBillGump* bill = shop()->bill();
    ASSERT_NE(bill, nullptr);
    testkit::RgbImage shot = frame("shop-and-radar.png");
    EXPECT_TRUE(pixelIs(shot, radar->x + radar->width / 2, radar->y + 1, GumpArtHitTest(radar->artId, radar->width / 2, 1)))
        << "the radar's rim";
    EXPECT_TRUE(pixelIs(shot, s->x + 6, s->y + 6, GumpArtHitTest(s->artId, 6, 6))) << "the shop's parchment";
    EXPECT_TRUE(pixelIs(shot, bill->x + 44, bill->y + 207, GumpArtHitTest(bill->artId, 44, 207))) << "the bill's seal";
    finish();
}

// A sell row whose graphic lies past the art table opens with the others and is drawn without its
// art (under the sanitizers: no read past the table), the lamp's row with its own.
TEST_F(ShopWindow, ASellRowPastTheArtTableIsDrawnWithoutArt)
{
    const std::vector<shard::SellOffer> offers = {{f::kPlayerPackCoins, 0xC123, 0, 25, 1, "odd thing"},
                                                  {f::kPlayerPackLamp, w::kLamp, 0, 1, 5, "oil lamp"}};
    start(sendLine(shard::sellList(f::kGuard, offers)) + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->rows().size(), 2u);
    EXPECT_EQ(s->rows()[0].graphic, 0xC123);
    runScript(moveTo(300, 630, 470) + screenshotAt(800, dir.file("sell.png")) + "900 quit\n");
    if (HasFatalFailure()) return;
    testkit::RgbImage shot = frame("sell.png");
    // Left of the names, where the art stands: the lamp's row holds its art's pixels, the odd row
    // only the list's field.
    auto opaqueIn = [&](int index) {
        int n = 0;
        const uint16_t field = GumpArtHitTest(s->artId, 40, s->entryY(index) + 10);
        for (int y = s->entryY(index); y < s->entryY(index) + 20; ++y)
            for (int x = 32; x < 60; ++x) n += !pixelIs(shot, s->x + x, s->y + y, field);
        return n;
    };
    EXPECT_EQ(opaqueIn(0), 0) << "no art for the row past the table";
    EXPECT_GT(opaqueIn(1), 0) << "the lamp's art";
    finish();
}

// The player's status came before the shop opened (and a villager's after it, with gold of its own):
// the bill shows the player's gold from the start, with no status sent while it is open.
TEST_F(ShopWindow, ABillOpenedAfterTheStatusShowsThePlayersGold)
{
    shard::MobileStatus player;
    player.serial = kPlayer;
    player.name = "Wanderer";
    player.extended = true;
    player.gold = 1234;
    shard::MobileStatus guard = player;
    guard.serial = f::kGuard;
    guard.name = "guard";
    guard.gold = 99;
    start(sendLine(shard::mobileStatus(player)) + sendLine(shard::mobileStatus(guard)) + vendorSteps() + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    CBillGump* bill = s->bill();
    ASSERT_NE(bill, nullptr);
    runScript(moveTo(300, 630, 470) + screenshotAt(800, dir.file("bill.png")) + "900 quit\n");
    if (HasFatalFailure()) return;
    // The columns of the gold's field where the frame is not the bill's art: as wide as "1234".
    testkit::RgbImage shot = frame("bill.png");
    int lineHeight = 0, baseline = 0, width = 0, height = 0;
    FontManager::LineMetrics(CShopGump::kFont, lineHeight, baseline);
    FontManager::GetStringExtent(CShopGump::kFont, "1234", &width, &height, &baseline);
    int first = -1, last = -1;
    for (int x = 188; x < bill->width; ++x)
        for (int y = 171; y < 171 + lineHeight; ++y)
            if (!pixelIs(shot, bill->x + x, bill->y + y, GumpArtHitTest(bill->artId, x, y))) {
                if (first < 0) first = x;
                last = x;
            }
    ASSERT_GE(first, 188) << "the gold is drawn";
    EXPECT_GE(last - first + 1, width - 2) << "the player's 1234, not 0 or the villager's 99";
    EXPECT_LE(last - first + 1, width);
    finish();
}

// The single piece's name wraps ("wooden chest at" over "40gp"): its two lines stand a line of the
// font apart, with rows of the field between them. Its amount, at the list's bottom right where
// the bill stands below the list, shows whole in the frame.
TEST_F(ShopWindow, AWrappedEntrysLinesStandALineApartAndTheLastAmountShows)
{
    start(vendorSteps("wooden chest") + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->entryCount(), 3);
    const int top = s->entryY(2), h = s->entryHeight(2);
    ASSERT_GT(top, 0) << "the chest is shown";
    runScript(moveTo(300, 630, 470) + screenshotAt(800, dir.file("shop.png")) + "900 quit\n");
    if (HasFatalFailure()) return;
    testkit::RgbImage shot = frame("shop.png");
    int lineHeight = 0, baseline = 0;
    FontManager::LineMetrics(CShopGump::kFont, lineHeight, baseline);
    ASSERT_GT(lineHeight, 0);
    // The rows of the entry's text column (left of the bill's reach) that hold ink, as runs.
    auto inked = [&](int y) {
        for (int x = 82; x < CShopGump::kBillOffsetX; ++x)
            if (!pixelIs(shot, s->x + x, s->y + y, GumpArtHitTest(s->artId, x, y))) return true;
        return false;
    };
    std::vector<std::pair<int, int>> runs;  // first and last row of each
    for (int y = top; y < top + h; ++y) {
        if (!inked(y)) continue;
        if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
        else runs.emplace_back(y, y);
    }
    ASSERT_EQ(runs.size(), 2u) << "two lines with field between them";
    EXPECT_EQ(runs[1].first - runs[0].first, lineHeight) << "a line of the font apart";
    // The amount's rows right of the text: the frame shows the shop's own picture there.
    const GumpBitmap* own = s->framePicture(0);
    ASSERT_NE(own, nullptr);
    int differing = 0, drawn = 0;
    const int amountTop = top + h - 29;
    for (int y = amountTop; y < amountTop + lineHeight && y < 234; ++y)
        for (int x = 190; x < 226; ++x) {
            const uint16_t mine = own->pixels()[y * own->width + x];
            drawn += mine != GumpArtHitTest(s->artId, x, y);
            differing += !pixelIs(shot, s->x + x, s->y + y, mine);
        }
    EXPECT_GT(drawn, 0) << "the amount is drawn";
    EXPECT_EQ(differing, 0) << "nothing covers it";
    finish();
}

// A target cursor is up (the server asked for one) and the player clicks the lamps' entry once: the
// target takes that item, as a click on it in the world would. A double click on an entry with no
// target puts it on the bill as before.
TEST_F(ShopWindow, ASingleClickOnAnEntryHandsItsItemToAWaitingTarget)
{
    start(vendorSteps() + sendLine(shard::targetRequest(0, 0x1234, 0)) + "expect 0x6C\n" + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    int lx = 0, ly = 0;
    entryPoint(s, 1, lx, ly);
    dues = {{1500, 0x6C, 1}};
    runScript(moveTo(300, 630, 470) + clickAt(500, lx, ly) + moveTo(1300, 630, 470) + "2000 quit\n");
    if (HasFatalFailure()) return;
    std::vector<shard::Bytes> sent = received({0x6C});
    ASSERT_EQ(sent.size(), 1u) << "the click answered the target";
    ASSERT_GE(sent[0].size(), 11u);
    EXPECT_EQ(sent[0][1], 0) << "an object";
    EXPECT_EQ(be32(sent[0], 2), 0x1234u) << "the server's cursor";
    EXPECT_EQ(be32(sent[0], 7), kCoinPile) << "the clicked entry's item";
    ASSERT_NE(shop(), nullptr);
    EXPECT_TRUE(shop()->lines().empty()) << "a single click puts nothing on the bill";
    finish();
}

// An entry's art stands by the taller of itself and its text: the piece's long name wraps to more
// lines than its art is high, and its art is placed by that height (at the entry's top once it
// reaches a full entry), not by the art's own.
TEST_F(ShopWindow, AnEntrysArtStandsByTheTallerOfItsArtAndItsText)
{
    start(vendorSteps("old iron bound chest of the northern hill folk") + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->entryCount(), 3);
    const ArtItem* art = SkipDrawHandler::GetArt(w::kChest + 0x4000);
    ASSERT_NE(art, nullptr);
    const int index = 2, top = s->entryY(index), c = s->entryContentHeight(index);
    ASSERT_GT(top, 0) << "the chest is shown";
    ASSERT_GT(c, art->height()) << "the text is the taller";
    int firstArtRow = -1;
    for (int y = 0; y < art->height() && firstArtRow < 0; ++y)
        for (int x = 0; x < art->width(); ++x)
            if (SkipDrawHandler::GetPixel(art, x, y) != 0) {
                firstArtRow = y;
                break;
            }
    ASSERT_GE(firstArtRow, 0);
    // The first row of the art's column (left of the text) that differs from the shop's own art.
    const GumpBitmap* own = s->framePicture(0);
    ASSERT_NE(own, nullptr);
    int firstDrawn = -1;
    for (int y = top; y < top + s->entryHeight(index) && y < 234 && firstDrawn < 0; ++y)
        for (int x = 32; x < 82; ++x)
            if (own->pixels()[y * own->width + x] != GumpArtHitTest(s->artId, x, y)) {
                firstDrawn = y;
                break;
            }
    const int expectedTop = c > 43 ? top : top + (44 - c) / 2;
    EXPECT_EQ(firstDrawn, expectedTop + firstArtRow);
    finish();
}

// Four lines on a bill that shows three: each line from the top has its plus and minus at
// y = 76 + 28 k, no higher than 17 and never past the list's bottom, and the line below has none;
// scrolled by one, the line above the top has none either. Removing lines keeps the top line where
// it can: one above the top leaves it on top, the top itself gives way to the next, the last to the
// one before.
TEST_F(ShopWindow, TheBillsRowButtonsAndTopLineFollowItsLines)
{
    start(fourGoodsSteps() + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->entryCount(), 4);
    CBillGump* b = s->bill();
    ASSERT_NE(b, nullptr);
    const uint32_t order[4] = {kLamps, kCoinPile, kSpareLamps, kOldChest};
    s->AddToBill(26, kLamps, 1);
    s->AddToBill(26, kCoinPile, 1);
    s->AddToBill(26, kSpareLamps, 1);
    s->AddToBill(27, kOldChest, 1);
    ASSERT_EQ(s->lines().size(), 4u);
    auto expectButtons = [&](int topLine, const char* when) {
        std::vector<RowButton> got = rowButtons(b);
        ASSERT_EQ(got.size(), 6u) << when << ": a pair for each of three lines";
        for (size_t i = 0; i < got.size(); ++i) {
            const int k = static_cast<int>(i / 2);
            const int y = 76 + 28 * k;
            EXPECT_EQ(got[i].serial, order[topLine + k]) << when << " row " << k;
            EXPECT_EQ(got[i].y, y) << when << " row " << k;
            EXPECT_EQ(got[i].height, std::min(17, 154 - y)) << when << " row " << k;
        }
    };
    expectButtons(0, "from the first line");
    int dx = 0, dy = 0;
    gumpPoint(b, 240, 163, dx, dy);  // the bill's scroll-down button
    runScript(moveTo(300, 630, 470) + clickAt(500, dx, dy) + moveTo(700, 630, 470) + "900 quit\n");
    if (HasFatalFailure()) return;
    ASSERT_EQ(b->topLine(), 1);
    expectButtons(1, "scrolled by one");

    // Removals, each from the four lines with the bill's top on a given line.
    struct Case {
        int top, removed, topAfter;  // line indexes: the top after names the same line where it can
        uint32_t topSerial;
    };
    const Case cases[] = {
        {1, 0, 0, kCoinPile},    // above the top: the top line stays on top
        {1, 2, 1, kCoinPile},    // below it: nothing moves
        {1, 1, 1, kSpareLamps},  // the top itself: the next line
        {3, 3, 2, kSpareLamps},  // the last line on top: the one before
    };
    for (const Case& c : cases) {
        s->lines().clear();
        s->AddToBill(26, kLamps, 1);
        s->AddToBill(26, kCoinPile, 1);
        s->AddToBill(26, kSpareLamps, 1);
        s->AddToBill(27, kOldChest, 1);
        b->ScrollBy(-10);
        b->ScrollBy(c.top);
        ASSERT_EQ(b->topLine(), c.top);
        const uint32_t gone = order[c.removed];
        s->AddToBill(gone == kOldChest ? 27 : 26, gone, -1);
        ASSERT_EQ(s->lines().size(), 3u);
        EXPECT_EQ(b->topLine(), c.topAfter) << "top " << c.top << ", removed " << c.removed;
        EXPECT_EQ(s->lines()[static_cast<size_t>(b->topLine())].serial, c.topSerial) << "top " << c.top << ", removed " << c.removed;
    }
    finish();
}

// An empty bill is not signed (it would send a purchase of nothing and wait for an answer). A sent
// bill that gets an answer other than 1 (done, the windows stay) or 0 (closed) takes edits again:
// a second accept signs and sends once more.
TEST_F(ShopWindow, AnEmptyBillIsNotSignedAndAnyAnswerUnlocksASentBill)
{
    start(vendorSteps() + "expect 0x3B\n" + sendLine(shard::buyReply(f::kGuard, 7)) + "expect 0x3B\n" +
          sendLine(shard::buyReply(f::kGuard, 0)) + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    CBillGump* b = s->bill();
    ASSERT_NE(b, nullptr);
    int lx = 0, ly = 0, ax = 0, ay = 0;
    entryPoint(s, 0, lx, ly);
    acceptPoint(b, ax, ay);
    runScript(moveTo(300, 630, 470) + clickAt(500, ax, ay) + moveTo(600, 630, 470) + "700 quit\n");
    if (HasFatalFailure()) return;
    EXPECT_FALSE(b->signing()) << "nothing to sign";
    EXPECT_TRUE(b->editable());
    // One lamp, accepted: sent, answered 7, still open and editable; accepted again: sent again.
    dues = {{3000, 0x3B, 1}, {6500, 0x3B, 2}};
    runScript(moveTo(300, 630, 470) + doubleClickAt(500, lx, ly) + clickAt(1300, ax, ay) + moveTo(1400, 630, 470) +
              "4000 quit\n");
    if (HasFatalFailure()) return;
    ASSERT_NE(shop(), nullptr) << "answer 7 closes nothing";
    ASSERT_EQ(received({0x3B}).size(), 1u);
    EXPECT_TRUE(shop()->bill()->editable()) << "the answer unlocked the bill";
    runScript(moveTo(300, 630, 470) + clickAt(500, ax, ay) + moveTo(600, 630, 470) + "4000 quit\n");
    if (HasFatalFailure()) return;
    EXPECT_EQ(received({0x3B}).size(), 2u) << "the unlocked bill sends again";
    EXPECT_EQ(shop(), nullptr) << "the second answer, 0, closed it";
    finish();
}

// How often the journal holds the text.
int journalCount(const std::string& text)
{
    int n = 0;
    for (JournalEntry* e = TextManager::newest(); e; e = e->older) n += e->text == text;
    return n;
}
constexpr const char* kLineRemoved = "Item removed from shopping list.";

// The ways a shop with lines on its bill closes: the server's answer to the purchase, a right click
// on the list, a right click on the bill. The goods the closing window lets go are no news to the
// player: no line of the bill is told as removed.
enum class ShopClose { Answer, RightClickOnList, RightClickOnBill };
void PrintTo(ShopClose c, std::ostream* os)
{
    *os << (c == ShopClose::Answer ? "Answer" : c == ShopClose::RightClickOnList ? "RightClickOnList" : "RightClickOnBill");
}

class ShopClosing : public ShopWindow, public testing::WithParamInterface<ShopClose> {};

TEST_P(ShopClosing, TellsNothingOfTheBillLinesItLetsGo)
{
    const ShopClose how = GetParam();
    const std::string answer = how == ShopClose::Answer ? "expect 0x3B\n" + sendLine(shard::buyReply(f::kGuard, 0)) : "";
    start(vendorSteps() + answer + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    int lx = 0, ly = 0, cx = 0, cy = 0, ax = 0, ay = 0, sx = 0, sy = 0, bx = 0, by = 0;
    entryPoint(s, 0, lx, ly);
    entryPoint(s, 2, cx, cy);
    acceptPoint(s->bill(), ax, ay);
    gumpPoint(s, 120, 30, sx, sy);            // the list's heading
    gumpPoint(s->bill(), 120, 45, bx, by);    // the bill's heading
    // The lamps and the single piece on the bill, then the window closed.
    std::string script = moveTo(300, 630, 470) + doubleClickAt(500, lx, ly) + doubleClickAt(1200, cx, cy);
    if (how == ShopClose::Answer) {
        script += clickAt(1900, ax, ay) + moveTo(2000, 630, 470);
        dues = {{3800, 0x3B, 1}};
    } else if (how == ShopClose::RightClickOnList) {
        script += rightClickAt(1900, sx, sy);
    } else {
        script += rightClickAt(1900, bx, by);
    }
    runScript(script + moveTo(4000, 630, 470) + "4200 quit\n");
    if (HasFatalFailure()) return;
    const bool closed = shop() == nullptr;
    const int told = journalCount(kLineRemoved);
    finish();
    EXPECT_TRUE(closed) << "the window closed";
    if (how == ShopClose::Answer) EXPECT_EQ(received({0x3B}).size(), 1u) << "the purchase went out";
    EXPECT_EQ(told, 0) << "no bill line is told as removed by the window's own close";
}

INSTANTIATE_TEST_SUITE_P(EachWay, ShopClosing,
                         testing::Values(ShopClose::Answer, ShopClose::RightClickOnList, ShopClose::RightClickOnBill),
                         [](const testing::TestParamInfo<ShopClose>& i) {
                             std::ostringstream name;
                             PrintTo(i.param, &name);
                             return name.str();
                         });

// Goods that leave the open shop take their bill line with them, told once; the line left on the
// bill is not told when the window then closes.
TEST_F(ShopWindow, GoodsLeavingTheOpenShopTakeTheirLineToldOnce)
{
    start(vendorSteps() + "expect 0x03\n" + sendLine(shard::deleteObject(kCoinPile)) + "wait-close\n");
    if (HasFatalFailure()) return;
    CShopGump* s = shop();
    ASSERT_NE(s, nullptr);
    int lx = 0, ly = 0, px = 0, py = 0, sx = 0, sy = 0;
    entryPoint(s, 0, lx, ly);
    entryPoint(s, 1, px, py);
    gumpPoint(s, 120, 30, sx, sy);
    // The lamps and the coin pile on the bill; a word said, on which the server takes the coins away.
    dues = {{1900, 0x1D, 1}};
    runScript(moveTo(300, 630, 470) + doubleClickAt(500, lx, ly) + doubleClickAt(1200, px, py) +
              "1800 text hi\n1850 key Return\n" + moveTo(2400, 630, 470) + "2500 quit\n");
    if (HasFatalFailure()) return;
    const bool open = shop() == s;
    const std::vector<CShopGump::BillLine> lines = open ? s->lines() : std::vector<CShopGump::BillLine>{};
    const int toldOpen = journalCount(kLineRemoved);
    runScript(rightClickAt(300, sx, sy) + moveTo(500, 630, 470) + "700 quit\n");
    if (HasFatalFailure()) return;
    const bool closed = shop() == nullptr;
    const int toldClosed = journalCount(kLineRemoved);
    finish();
    ASSERT_TRUE(open);
    ASSERT_EQ(lines.size(), 1u) << "the coins' line went with the coins";
    EXPECT_EQ(lines[0].serial, kLamps);
    EXPECT_EQ(toldOpen, 1) << "told as it went";
    EXPECT_TRUE(closed);
    EXPECT_EQ(toldClosed, 1) << "the lamps' line is not told when the window closes";
}

}  // namespace
