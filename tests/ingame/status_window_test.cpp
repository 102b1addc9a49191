// The status window and the health bars: the forms the status message of each length leaves (the
// numbers, the bars' fill by pixels), the bars of other mobiles (eight at most), docking and
// undocking by the mouse messages, a group closed by a right-click, the rename; and end to end, the
// demo's F4 opening the player's window with the serving shard's full status, a health bar dragged
// off the dog and docked under the player's bar.
#include "window_fixture.h"

#include "gfx/gump_art.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/text/input_control.h"
#include "ingame/status_gump.h"
#include "messages/message_links.h"
#include "net/message_catalogue.h"
#include "shard/world_messages.h"
#include "window/surfaces.h"
#include "world/scene/gameview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace windowtest;
using Bytes = shard::Bytes;

class StatusWindow : public ShardWindowTest {
public:
    // Straight to the handler (a test that runs the loop afterwards must not: the fixture counts
    // what the handlers took against what the shard sent).
    static void deliver(const Bytes& m) { dispatchToHandler(PacketView{m.data(), static_cast<uint32_t>(m.size())}); }
    static Bytes status(uint32_t serial, const std::string& name, uint16_t hits, uint16_t maxHits, bool extended)
    {
        shard::MobileStatus s;
        s.serial = serial;
        s.name = name;
        s.hits = hits;
        s.maxHits = maxHits;
        s.extended = extended;
        s.sex = 1;
        s.strength = 41;
        s.dexterity = 32;
        s.intelligence = 23;
        s.stamina = 30;
        s.maxStamina = 40;
        s.mana = 5;
        s.maxMana = 20;
        s.gold = 1234;
        s.armor = 7;
        s.weight = 88;
        return shard::mobileStatus(s);
    }
    // The bar picture's pixel, and the art's at the same place.
    static uint16_t barPixel(const CStatusGump* g, int x, int y)
    {
        const GumpBitmap* p = g->framePicture(1);
        return p && x < p->width && y < p->height ? p->pixels()[y * p->width + x] : 0;
    }
    // A mobile of the client's own (not in the demo world).
    static CMobile* mobile(uint32_t serial)
    {
        CDynamicObj* o = CObjectManager::HandleMove(serial, 0xD9, 0, 0, w::kStandX + 1, w::kStandY + 1, 0, 0, 0, 0);
        return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
    }
    static CStatusGump* bar(CMobile& m, int x, int y)
    {
        auto* g = new CStatusGump(m, true);
        CGumpManager::AddGump(g);
        g->x = x;
        g->y = y;
        return g;
    }
    // A press on the gump's point, a drag by (dx, dy) and the release, as the mouse manager hands them.
    static void dragBy(CStatusGump* g, int dx, int dy)
    {
        g->OnLButtonDown(10, 10);
        MouseManager::SetCapture(g);
        int sx = 10 + dx, sy = 10 + dy;
        g->OnMouseDrag(sx, sy);  // the anchor is (10, 10): the gump moves by (dx, dy)
        g->OnLButtonUp(10, 10);
    }
};

// The status message of each length: the full one fills every number, the short one only the name
// and hits (the rest 0), a damaged one changes nothing. The bars fill current x 109 / maximum.
TEST_F(StatusWindow, EachLengthOfTheStatusMessageLeavesItsForm)
{
    start();
    if (HasFatalFailure()) return;
    CMobile* player = CObjectManager::player;
    CStatusGump* s = OpenStatusGump(*player);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->minimized) << "the player's opens full";
    EXPECT_EQ(s->width % 8, 0);

    Bytes full = status(kPlayer, "Wanderer", 25, 50, true);
    Bytes shortForm = status(kPlayer, "Wanderer", 10, 40, false);
    ASSERT_EQ(full.size(), 66u);
    ASSERT_EQ(shortForm.size(), 43u);
    Bytes cut(full.begin(), full.begin() + 50);
    cut[1] = 0, cut[2] = 50;  // an extended status that ends early
    Bytes tiny(shortForm.begin(), shortForm.begin() + 20);
    tiny[1] = 0, tiny[2] = 20;
    Bytes longName = status(kPlayer, std::string(40, 'n'), 10, 40, false);

    deliver(full);
    EXPECT_STREQ(s->record.name, "Wanderer");
    EXPECT_EQ(s->record.strength, 41);
    EXPECT_EQ(s->record.gold, 1234u);
    EXPECT_EQ(s->record.weight, 88);
    EXPECT_EQ(s->record.mana, 5);
    EXPECT_EQ(s->record.maximumStamina, 40);
    EXPECT_EQ(s->record.hits, 25);
    // The hit points bar: 25 of 50 fills 54 of its 109 pixels.
    const uint16_t fill = GumpArtHitTest(CStatusGump::kBarArt, 53, 6), well = GumpArtHitTest(CStatusGump::kBarWellArt, 54, 6);
    ASSERT_NE(fill, well);
    EXPECT_EQ(barPixel(s, 34 + 53, 12 + 6), fill);
    EXPECT_EQ(barPixel(s, 34 + 54, 12 + 6), well);

    for (const Bytes& damaged : {cut, tiny}) {
        deliver(damaged);
        EXPECT_EQ(s->record.strength, 41) << "a damaged status is skipped";
        EXPECT_EQ(s->record.hits, 25);
    }
    deliver(shortForm);
    EXPECT_EQ(s->record.hits, 10);
    EXPECT_EQ(s->record.maximumHits, 40);
    EXPECT_EQ(s->record.strength, 0) << "the short form has no statistics";
    EXPECT_EQ(s->record.gold, 0u);
    deliver(longName);
    EXPECT_EQ(std::string(s->record.name), std::string(29, 'n'));

    // The fill by pairs, as the pictures show them: above the maximum, and for a maximum of 0, full.
    struct Fill {
        uint16_t hits, maximum;
        int width;
    };
    for (const Fill& f : {Fill{25, 50, 54}, Fill{0, 50, 0}, Fill{30, 0, 109}, Fill{0, 0, 109}, Fill{60, 50, 109}, Fill{50, 50, 109}, Fill{1, 109, 1}}) {
        deliver(status(kPlayer, "Wanderer", f.hits, f.maximum, true));
        EXPECT_EQ(CStatusGump::BarFill(f.hits, f.maximum), f.width) << f.hits << "/" << f.maximum;
        if (f.width > 0) {
            EXPECT_EQ(barPixel(s, 34 + f.width - 1, 12 + 6), GumpArtHitTest(CStatusGump::kBarArt, f.width - 1, 6));
        }
        if (f.width < CStatusGump::kBarWidth) {
            EXPECT_EQ(barPixel(s, 34 + f.width, 12 + 6), GumpArtHitTest(CStatusGump::kBarWellArt, f.width, 6));
        }
    }
    // The attribute pairs reach the window too.
    deliver(Bytes{0xA2, 0x00, 0x00, 0x00, 0x11, 0x00, 0x30, 0x00, 0x18});
    EXPECT_EQ(s->record.mana, 0x18);
    EXPECT_EQ(s->record.maximumMana, 0x30);
    finish();
}

// Other mobiles' bars: eight at most (a ninth closes the oldest); bars dropped beside each other
// dock flush and move as one; a diagonal drop docks below; a right-click closes the whole group.
TEST_F(StatusWindow, BarsDockMoveAsOneAndCloseTogether)
{
    start();
    if (HasFatalFailure()) return;
    std::vector<CMobile*> mobiles;
    for (uint32_t i = 0; i < 9; ++i) {
        CMobile* m = mobile(0x2001 + i);
        ASSERT_NE(m, nullptr);
        mobiles.push_back(m);
    }
    std::vector<CStatusGump*> bars;
    for (int i = 0; i < 8; ++i) bars.push_back(bar(*mobiles[static_cast<size_t>(i)], 20, 20));
    EXPECT_EQ(CStatusGump::otherBars().size(), 8u);
    CStatusGump* ninth = bar(*mobiles[8], 20, 20);
    EXPECT_EQ(CStatusGump::otherBars().size(), 8u);
    EXPECT_EQ(CStatusGump::otherBars().front(), bars[1]) << "the first one opened is gone";
    EXPECT_EQ(StatusGumpOf(*mobiles[0]), nullptr);
    EXPECT_EQ(mobiles[0]->watchers[0], nullptr);
    for (int i = 2; i < 8; ++i) delete bars[static_cast<size_t>(i)];

    CStatusGump* a = bars[1];
    CStatusGump* b = ninth;
    const int w = a->minimizedWidth, h = a->minimizedHeight;
    a->x = 100, a->y = 100;
    b->x = 400, b->y = 400;
    // b dropped a little right of a (more across than down): flush to its right.
    dragBy(b, (100 + w - 20) - 400, (100 + 5) - 400);
    EXPECT_EQ(b->x, 100 + w);
    EXPECT_EQ(b->y, 100);
    ASSERT_TRUE(a->docked() && b->docked());
    EXPECT_EQ(a->neighbour(CStatusGump::Right), b);
    EXPECT_EQ(b->neighbour(CStatusGump::Left), a);

    // A third, pulled off its mobile in the game view (held by its middle) and dropped diagonally
    // under b (as far across as down), docks below it.
    CGump* pulled = gameViewLinks().createStatusGump(*mobiles[2]);
    ASSERT_NE(pulled, nullptr);
    CGumpManager::AddGump(pulled);
    auto* c = static_cast<CStatusGump*>(pulled);
    c->x = 500, c->y = 500;
    gameViewLinks().beginStatusDrag(c);
    EXPECT_EQ(MouseManager::capture(), c);
    c->OnMouseDrag(c->dragAnchorX + (100 + w + 10) - 500, c->dragAnchorY + (100 + 10) - 500);
    c->OnLButtonUp(0, 0);
    EXPECT_EQ(MouseManager::capture(), nullptr);
    EXPECT_EQ(c->x, 100 + w);
    EXPECT_EQ(c->y, 100 + h);
    EXPECT_EQ(b->neighbour(CStatusGump::Below), c);
    EXPECT_EQ(c->groupHead(), a);
    int left = 0, right = 0, top = 0, bottom = 0;
    ASSERT_TRUE(a->groupBounds(left, right, top, bottom));
    EXPECT_EQ(left, 100);
    EXPECT_EQ(right, 100 + w);
    EXPECT_EQ(bottom, 100 + h);

    // Dragging one moves all.
    dragBy(c, 30, 20);
    EXPECT_EQ(a->x, 130);
    EXPECT_EQ(a->y, 120);
    EXPECT_EQ(b->x, 130 + w);
    EXPECT_EQ(c->y, 120 + h);

    // The head leaves by double-click... it acts on its mobile instead (another mobile's bar): it
    // stays docked. Undock leaves the others docked to each other.
    a->Undock();
    EXPECT_FALSE(a->docked());
    EXPECT_TRUE(b->docked() && c->docked());
    EXPECT_EQ(b->groupHead(), b);
    EXPECT_EQ(b->neighbour(CStatusGump::Left), nullptr);

    // A right-click on one closes its group (each member once, under AddressSanitizer).
    c->OnRButtonUp(5, 5);
    EXPECT_EQ(StatusGumpOf(*mobiles[8]), nullptr);
    EXPECT_EQ(StatusGumpOf(*mobiles[2]), nullptr);
    EXPECT_EQ(StatusGumpOf(*mobiles[1]), a) << "the one that left stays";
    EXPECT_EQ(CStatusGump::otherBars().size(), 1u);
    // A mobile that goes takes its bar with it.
    mobiles[1]->Release();
    EXPECT_TRUE(CStatusGump::otherBars().empty());
    finish();
}

// The player's bar docked with another: a double-click restores the full window and leaves the
// group; the rename field opened by the server's rename byte sends the new name on Enter.
TEST_F(StatusWindow, ThePlayersBarRestoresAndUndocksAndARenameSendsTheName)
{
    start();
    if (HasFatalFailure()) return;
    CMobile* player = CObjectManager::player;
    CStatusGump* own = OpenStatusGump(*player);
    ASSERT_NE(own, nullptr);
    own->Minimize();
    ASSERT_TRUE(own->minimized);
    own->x = 200, own->y = 200;
    CMobile* dog = CObjectManager::FindObject(f::kDog) ? static_cast<CMobile*>(CObjectManager::FindObject(f::kDog)) : nullptr;
    ASSERT_NE(dog, nullptr);
    CStatusGump* dogBar = bar(*dog, 450, 450);
    dragBy(dogBar, 200 - 450, 200 + own->minimizedHeight - 10 - 450);
    ASSERT_TRUE(own->docked());
    EXPECT_EQ(own->neighbour(CStatusGump::Below), dogBar);
    // Two clicks on the player's bar.
    own->OnLButtonDown(20, 20);
    own->OnLButtonUp(20, 20);
    own->OnLButtonDown(20, 20);
    own->OnLButtonUp(20, 20);
    EXPECT_FALSE(own->minimized) << "restored";
    EXPECT_FALSE(own->docked());
    EXPECT_FALSE(dogBar->docked()) << "alone, it is free again";

    // The rename: the server allows it (the status message's rename byte), the field holds the
    // name, Enter sends it.
    StatusRecord named;
    std::strcpy(named.name, "Rex");
    named.hits = 20;
    named.maximumHits = 25;
    messageLinks().statusRecord(*dog, named, true);
    ASSERT_TRUE(dogBar->renaming());
    EXPECT_STREQ(dogBar->record.name, "") << "the field holds the name while it lives";
    EXPECT_STREQ(dogBar->nameField()->GetText(), "Rex");
    dogBar->nameField()->SetText("Bolt");
    dogBar->OnEnter();
    EXPECT_FALSE(dogBar->renaming());
    EXPECT_STREQ(dogBar->record.name, "Bolt");
    runScript("400 quit\n");
    if (HasFatalFailure()) return;
    finish();
    std::vector<Bytes> renames = received({0x75});
    ASSERT_EQ(renames.size(), 1u);
    ASSERT_EQ(renames[0].size(), 35u);
    EXPECT_EQ(be32(renames[0], 1), f::kDog);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&renames[0][5])), "Bolt");
}

// End to end: F3 and F4 open the player's paperdoll and status window; the serving shard answers the
// status request with the full status; the window's corner makes it the bar.
TEST_F(StatusWindow, F4OpensTheStatusWindowWithTheServersStatusAndItsCornerMakesItTheBar)
{
    start();
    if (HasFatalFailure()) return;
    // The window opens around the mouse: its bar's half size from (150, 150).
    int barW = 0, barH = 0;
    GumpArtGetSize(CStatusGump::kOwnBarArt, &barW, &barH);
    const int sx = 150 - barW / 2, sy = 150 - barH / 2;
    const int cornerX = sx + 250, cornerY = sy + 124;
    std::string script = moveTo(900, 150, 150) + "1000 key F3\n" + "1100 key F4\n" + moveTo(1500, 630, 470) +
                         screenshotAt(1900, dir.file("full.png")) + clickAt(2000, cornerX, cornerY) +
                         moveTo(2500, 630, 470) + screenshotAt(2900, dir.file("bar.png")) + "3000 quit\n";
    dues = {{1200, 0x88, 1}, {1300, 0x11, 1}};
    runScript(script);
    if (HasFatalFailure()) return;

    CMobile* player = CObjectManager::player;
    CStatusGump* own = StatusGumpOf(*player);
    ASSERT_NE(own, nullptr) << "F4 opened it";
    EXPECT_STREQ(own->record.name, "Wanderer");
    EXPECT_EQ(own->record.gold, f::kPlayerPackCoinsAmount) << "the shard's full status";
    EXPECT_NE(own->record.strength, 0);
    EXPECT_NE(own->record.maximumMana, 0);
    EXPECT_TRUE(own->minimized) << "its corner made it the bar";

    // The frames: the full window at its place with the numbers written on it, then the bar.
    testkit::RgbImage full = frame("full.png"), bar = frame("bar.png");
    EXPECT_TRUE(pixelIs(full, sx + 1, sy + 1, GumpArtHitTest(CStatusGump::kFullArt, 1, 1)));
    int written = 0;
    for (int y = 62; y < 74; ++y)
        for (int x = 86; x < 110; ++x)
            if (!pixelIs(full, sx + x, sy + y, GumpArtHitTest(CStatusGump::kFullArt, x, y))) ++written;
    EXPECT_GT(written, 5) << "the strength is written";
    EXPECT_TRUE(pixelIs(bar, own->x + 1, own->y + 1, GumpArtHitTest(CStatusGump::kOwnBarArt, 1, 1)));
    EXPECT_FALSE(pixelIs(bar, sx + 1, sy + 1, GumpArtHitTest(CStatusGump::kFullArt, 1, 1)));
    finish();
    int asked = 0;
    for (const Bytes& m : received({0x34}))
        if (m.size() == 10 && m[5] == 4 && be32(m, 6) == kPlayer) ++asked;
    EXPECT_EQ(asked, 1) << "the status macro asked once";
}

}  // namespace
