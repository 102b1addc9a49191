// The paperdoll end to end: the whole client against the test shard playing the demo world. A
// the player's paperdoll opens (0x06 from the demo's F3 macro, 0x88) at the screen's right edge with its
// clothes and sword drawn over the body; the sword is dragged off and dropped back on the figure,
// which asks the server to equip it (0x07, then 0x13 with its layer) and shows it again when the
// server says so; the backpack opens from the paperdoll and the tunic is dragged into it (0x08).
// Then the layer order and the covered layers for a few equipment sets (pixels of the rendered
// picture), a paperdoll that closes while a drag lights it, and an open paperdoll whose mobile takes
// a new body or hue, compared pixel by pixel with one opened after the change.
#include "window_fixture.h"

#include "appstate/server_feature.h"
#include "config/config_file.h"
#include "datagen/demo_mobiles.h"
#include "datagen/demo_paperdoll_art.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/core/drag_gump.h"
#include "gump/core/gump_links.h"
#include "gump/desktop/desktop.h"
#include "gump/text/bark_gump.h"
#include "ingame/container_gump.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/tips_gump.h"
#include "net/client_sock.h"
#include "window/surfaces.h"
#include "world/model/tiledata.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace windowtest;
namespace dm = datagen::demomobiles;
namespace dp = datagen::demopaperdoll;

class PaperdollWindow : public ShardWindowTest {
public:
    static CPaperdollGump* paperdoll()
    {
        return CObjectManager::player ? PaperdollOf(*CObjectManager::player) : nullptr;
    }
    // The colour the paperdoll's picture holds at a point of the figure (its coordinates).
    static uint16_t figurePixel(CPaperdollGump* doll, int fx, int fy)
    {
        const GumpBitmap* p = doll->framePicture(0);
        const int x = CPaperdollGump::kFigureX + fx, y = CPaperdollGump::kFigureY + fy;
        return p && x < p->width && y < p->height ? p->pixels()[y * p->width + x] : 0;
    }
    static uint16_t art(int32_t id, int fx, int fy) { return GumpArtHitTest(id, fx, fy); }
    // The colour of an art pixel under a hue number as the server sends it (the whole item hued).
    static uint16_t huedArt(int32_t id, int fx, int fy, int hueNumber)
    {
        uint16_t source = art(id, fx, fy), out = 0;
        SetSpanHue(HueManager::HueIndex(hueNumber));
        HueKeyedSpan(&out, &source, 1);
        return out;
    }
    // The paperdoll's button of an up art, pressed as a click does.
    static bool press(CPaperdollGump* doll, int32_t upArt)
    {
        for (CGump* c = doll->firstChild; c; c = c->next)
            if (c->IsButtonGump() && c->artId == upArt) {
                auto* b = static_cast<CButtonGump*>(c);
                if (b->disabled || !b->callback) return false;
                b->callback(doll);
                return true;
            }
        return false;
    }
};

// Points of the figure where one picture shows: the blade, the tunic's chest, the cloak beside the
// body, a boot, the trousers.
constexpr int kBladeX = 129, kBladeY = 80;
constexpr int kChestX = 70, kChestY = 90;
constexpr int kCloakX = 32, kCloakY = 170;
constexpr int kBootX = 70, kBootY = 210;
constexpr int kTrousersX = 70, kTrousersY = 150;

TEST_F(PaperdollWindow, OpensDressedAndTakesItsItemsOffAndOnByDrag)
{
    start();
    if (HasFatalFailure()) return;
    const int dollX = screenSurfaces().width - GumpArtWidth(CPaperdollGump::kOwnPlaceArt);
    auto screen = [&](int fx, int fy, int& sx, int& sy) {
        sx = dollX + CPaperdollGump::kFigureX + fx;
        sy = CPaperdollGump::kFigureY + fy;
    };
    int bladeX = 0, bladeY = 0, chestX = 0, chestY = 0, bagX = 0, bagY = 0;
    screen(kBladeX, kBladeY, bladeX, bladeY);
    screen(kChestX, kChestY, chestX, chestY);
    screen(dp::kBackpackLeft + dp::kBackpackWidth / 2, dp::kBackpackTop + dp::kBackpackHeight / 2, bagX, bagY);
    const int packX = CGumpManager::cascadeX() + 16, packY = CGumpManager::cascadeY() + 16;

    // The demo's F3 macro asks for the player's paperdoll (as a double-click on the player does).
    std::string script = std::string("1000 key F3\n") + moveTo(1700, 630, 470) + screenshotAt(1900, dir.file("dressed.png")) +
                         // The sword off and back onto the figure: the server is asked to equip it.
                         dragFromTo(2000, bladeX, bladeY, chestX, chestY) + moveTo(3500, 630, 470) +
                         // The backpack opens from the paperdoll; the tunic goes into it.
                         doubleClickAt(3800, bagX, bagY) +
                         dragFromTo(4800, chestX, chestY, packX + 110, packY + 110) + moveTo(6600, 630, 470) +
                         screenshotAt(7000, dir.file("undressed.png")) + "7200 quit\n";
    // The backpack's contents come when it opens (0x3C), the tunic into it (0x25).
    dues = {{1600, 0x88, 1}, {3400, 0x2E, 7}, {4500, 0x3C, 1}, {6500, 0x25, 1}};
    runScript(script);
    if (HasFatalFailure()) return;

    CPaperdollGump* doll = paperdoll();
    ASSERT_NE(doll, nullptr) << "the server's 0x88 opened it";
    EXPECT_EQ(doll->x, dollX);
    EXPECT_EQ(doll->y, 0);
    EXPECT_STREQ(doll->name(), "Wanderer");
    EXPECT_TRUE(doll->isOwn());
    ASSERT_NE(doll->warButton(), nullptr);
    EXPECT_EQ(doll->warButton()->artId, CPaperdollGump::kPeaceArt);

    CMobile* player = CObjectManager::player;
    EXPECT_EQ(player->layers[dp::kSwordLayer], CObjectManager::FindObject(f::kPlayerSword)) << "worn again";
    EXPECT_EQ(player->layers[dm::kTunicLayer], nullptr) << "the tunic came off";
    CDynamicObj* tunic = CObjectManager::FindObject(f::kPlayerTunic);
    ASSERT_NE(tunic, nullptr);
    EXPECT_EQ(tunic->container, CObjectManager::FindObject(f::kPlayerPack));

    // What the shard read: the sword lifted and equipped on its layer, the tunic lifted and dropped
    // into the backpack.
    std::vector<shard::Bytes> sent = received({0x07, 0x08, 0x13});
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0][0], 0x07);
    EXPECT_EQ(be32(sent[0], 1), f::kPlayerSword);
    EXPECT_EQ(sent[1], (shard::Bytes{0x13, 0x40, 0x00, 0x04, 0x08, 0x01, 0x00, 0x00, 0x00, 0x11}));
    EXPECT_EQ(sent[2][0], 0x07);
    EXPECT_EQ(be32(sent[2], 1), f::kPlayerTunic);
    EXPECT_EQ(sent[3][0], 0x08);
    EXPECT_EQ(be32(sent[3], 10), f::kPlayerPack);

    // The frames: dressed, the blade over the tunic and the tunic over the body; the boots in
    // their hue where the art is grey. Undressed, the body shows where the tunic was.
    testkit::RgbImage dressed = frame("dressed.png"), undressed = frame("undressed.png");
    const int32_t swordArt = CPaperdollGump::kItemArtBase + dp::kSwordAnim;
    const int32_t tunicArt = CPaperdollGump::kItemArtBase + dm::kTunicAnim;
    const int32_t bootsArt = CPaperdollGump::kItemArtBase + dm::kBootsAnim;
    EXPECT_TRUE(pixelIs(dressed, bladeX, bladeY, art(swordArt, kBladeX, kBladeY)));
    EXPECT_TRUE(pixelIs(dressed, chestX, chestY, huedArt(tunicArt, kChestX, kChestY, f::kPlayerTunicHue)))
        << "the grey tunic in Wanderer's green";
    int bootX = 0, bootY = 0;
    screen(kBootX, kBootY, bootX, bootY);
    EXPECT_FALSE(pixelIs(dressed, bootX, bootY, art(bootsArt, kBootX, kBootY))) << "the boots are hued";
    EXPECT_FALSE(pixelIs(dressed, bootX, bootY, 0));
    EXPECT_FALSE(pixelIs(undressed, chestX, chestY, huedArt(tunicArt, kChestX, kChestY, f::kPlayerTunicHue)))
        << "the body shows";
    EXPECT_FALSE(pixelIs(undressed, chestX, chestY, art(CPaperdollGump::kOwnArt, 8 + kChestX, 19 + kChestY)));
    EXPECT_TRUE(pixelIs(undressed, bladeX, bladeY, art(swordArt, kBladeX, kBladeY)));
    finish();
}

// The tunic lifted off the figure and carried straight away from the paperdoll (one move takes the
// mouse over the world, as a quick drag does), then dropped: into the backpack's window, or on the
// ground beside the player. Once it is down the figure is bare again in the frame, as a paperdoll
// rendered afresh shows it, and the paperdoll lights no layer.
struct GarmentDrop {
    const char* where;
    bool intoPack;
    uint8_t answer;  // the message that tells where the tunic went
};
void PrintTo(const GarmentDrop& d, std::ostream* out) { *out << d.where; }

class GarmentTakenOff : public PaperdollWindow, public testing::WithParamInterface<GarmentDrop> {};

TEST_P(GarmentTakenOff, IsNoLongerDrawnOnTheFigureOnceItIsDown)
{
    const GarmentDrop& d = GetParam();
    start();
    if (HasFatalFailure()) return;
    const int dollX = screenSurfaces().width - GumpArtWidth(CPaperdollGump::kOwnPlaceArt);
    const int chestX = dollX + CPaperdollGump::kFigureX + kChestX, chestY = CPaperdollGump::kFigureY + kChestY;
    const int bagX = dollX + CPaperdollGump::kFigureX + dp::kBackpackLeft + dp::kBackpackWidth / 2;
    const int bagY = CPaperdollGump::kFigureY + dp::kBackpackTop + dp::kBackpackHeight / 2;
    const int packX = CGumpManager::cascadeX() + 16, packY = CGumpManager::cascadeY() + 16;
    int dropX = packX + 110, dropY = packY + 110;
    if (!d.intoPack) {
        // Open ground below the player where the tunic's picture, centred on the mouse, may be put
        // down (as the drop itself asks the world).
        const ArtItem* a = SkipDrawHandler::GetArt(dm::kTunic + 0x4000);
        ASSERT_NE(a, nullptr);
        int px = 0, py = 0, ox = 0, oy = 0;
        ASSERT_TRUE(pointOn(CObjectManager::player, px, py));
        CGumpManager::GameViewOffset(ox, oy);
        bool found = false;
        for (int dy = 60; dy <= 120 && !found; dy += 4) {
            const int vx = px - ox, vy = py + dy - oy;
            int tx = 0, ty = 0, z = 0;
            if (dragLinks().objectAt(vx, vy).kind != DropObject::Land && dragLinks().objectAt(vx, vy).kind != DropObject::None) continue;
            if (dragLinks().groundDrop(vx + a->width() / 2 - 22, vy + a->height() / 2 - 22, tx, ty, z) != GroundDrop::Place)
                continue;
            dropX = px;
            dropY = py + dy;
            found = true;
        }
        ASSERT_TRUE(found) << "open ground below the player";
    }
    const int answers = shardclient::g_counts[d.answer];
    // The tip of the day that world entry brought closes first (a right-click on it).
    CGump* tip = tipWindow();
    ASSERT_NE(tip, nullptr);
    std::string script = rightClickAt(300, tip->x + tip->width / 2, tip->y + tip->height / 2) + "1000 key F3\n" +
                         doubleClickAt(1800, bagX, bagY) + moveTo(2800, chestX, chestY) +
                         "2810 ldown" + at(chestX, chestY) + moveTo(2850, 150, 440) + moveTo(2900, dropX, dropY) +
                         "3000 lup" + at(dropX, dropY) + moveTo(3500, 630, 470) +
                         screenshotAt(3800, dir.file("down.png")) + "4000 quit\n";
    dues = {{1600, 0x88, 1}, {2600, 0x3C, 1}, {3400, d.answer, answers + 1}};
    runScript(script);
    if (HasFatalFailure()) return;

    CPaperdollGump* doll = paperdoll();
    ASSERT_NE(doll, nullptr);
    CDynamicObj* tunic = CObjectManager::FindObject(f::kPlayerTunic);
    ASSERT_NE(tunic, nullptr) << transcript();
    EXPECT_EQ(CObjectManager::player->layers[dm::kTunicLayer], nullptr) << "the tunic is off";
    EXPECT_EQ(tunic->container, d.intoPack ? CObjectManager::FindObject(f::kPlayerPack) : nullptr);
    EXPECT_EQ(doll->pressedLayer, CPaperdollGump::kNoLayer) << "no layer is lit once the drag is over";
    const testkit::RgbImage down = frame("down.png");
    // The picture a paperdoll renders now, with nothing held: the bare chest.
    doll->pressedLayer = CPaperdollGump::kNoLayer;
    doll->Redraw();
    const uint16_t bare = figurePixel(doll, kChestX, kChestY);
    ASSERT_NE(bare, 0);
    EXPECT_TRUE(pixelIs(down, chestX, chestY, bare)) << "the frame shows the chest bare, as a paperdoll opened now";
    finish();
}

INSTANTIATE_TEST_SUITE_P(Drops, GarmentTakenOff,
                         testing::Values(GarmentDrop{"IntoTheBackpacksWindow", true, 0x25},
                                         GarmentDrop{"OnTheGround", false, 0x1A}),
                         [](const testing::TestParamInfo<GarmentDrop>& i) { return std::string(i.param.where); });

// The equipment sets: the garments on their layers drawn in the paperdoll's order, and a robe (layer
// 22) or a layer 24 item covering what lies under it. The items are made in the client and worn by
// the player; the demo's tile data gives two spare graphics the layers and pictures of the test.
TEST_F(PaperdollWindow, DrawsTheLayersInOrderAndLeavesCoveredLayersOut)
{
    start();
    if (HasFatalFailure()) return;
    CMobile* player = CObjectManager::player;
    auto* doll = new CPaperdollGump(0, 0, *player, "Wanderer", false);
    CGumpManager::AddGump(doll);

    // A "robe" and the hiding robe on 22, and a "skirt" on 24, each with the cloak's picture.
    constexpr uint16_t kRobe = 0x1F03, kSkirt = 0x1F04, kHidingRobe = 8270;
    auto tile = [](uint16_t graphic, int layer, int animation) {
        ItemTileData& t = itemTileForWrite(graphic);
        t.flags = 0x400000;
        t.quality = static_cast<uint8_t>(layer);
        t.animation = static_cast<uint16_t>(animation);
    };
    for (uint16_t g : {kRobe, kHidingRobe}) tile(g, 22, dm::kCloakAnim);
    tile(kSkirt, 24, dm::kCloakAnim);
    uint32_t serial = 0x40000901;
    auto wear = [&](uint16_t graphic, int layer) {
        CDynamicObj* item = NewDynamicObj(serial++, graphic, 0);
        ASSERT_NE(item, nullptr);
        item->SetEquipLayer(player, layer);
    };
    auto take = [&](int layer) {
        if (CDynamicObj* item = player->layers[layer]) item->Release();
    };
    player->hue = 0;
    wear(dm::kCloak, dm::kCloakLayer);
    const int32_t cloakArt = CPaperdollGump::kItemArtBase + dm::kCloakAnim;
    const int32_t tunicArt = CPaperdollGump::kItemArtBase + dm::kTunicAnim;
    const int32_t bootsArt = CPaperdollGump::kItemArtBase + dm::kBootsAnim;
    const int32_t hairArt = CPaperdollGump::kItemArtBase + dm::kHairAnim;
    const int32_t body = CPaperdollGump::kMaleBodyArt;
    constexpr int kHairX = 85, kHairY = 10;

    // Dressed: the cloak (20) first, under the tunic (5); the boots (3) over the trousers (4).
    doll->Redraw();
    EXPECT_EQ(figurePixel(doll, kCloakX, kCloakY), art(cloakArt, kCloakX, kCloakY)) << "the cloak beside the body";
    EXPECT_EQ(figurePixel(doll, kChestX, kChestY), huedArt(tunicArt, kChestX, kChestY, f::kPlayerTunicHue))
        << "the tunic over the cloak";
    EXPECT_EQ(figurePixel(doll, kBootX, kBootY) != 0, true);
    EXPECT_EQ(figurePixel(doll, kHairX, kHairY), art(hairArt, kHairX, kHairY));

    struct Case {
        const char* what;
        uint16_t graphic;
        int layer;
        int x, y;       // a point of the figure
        int32_t shows;  // the art whose pixel shows there
    };
    const Case cases[] = {
        {"a robe (22) over the tunic (5)", kRobe, 22, kChestX, kChestY, cloakArt},
        {"a robe leaves the hair", kRobe, 22, kHairX, kHairY, hairArt},
        {"the hiding robe covers the hair", kHidingRobe, 22, kHairX, kHairY, body},
        {"a layer 24 item over the trousers", kSkirt, 24, kTrousersX, kTrousersY, cloakArt},
        {"a layer 24 item covers the boots and trousers", kSkirt, 24, kBootX, kBootY, body},
    };
    for (const Case& c : cases) {
        wear(c.graphic, c.layer);
        doll->Redraw();
        EXPECT_EQ(figurePixel(doll, c.x, c.y), art(c.shows, c.x, c.y)) << c.what;
        EXPECT_NE(art(c.shows, c.x, c.y), 0) << c.what;
        take(c.layer);
    }
    EXPECT_NE(art(bootsArt, kBootX, kBootY), art(body, kBootX, kBootY));

    // A non-human body shows only its backpack.
    const int human = player->graphic;
    player->graphic = 0xD9;
    doll->Redraw();
    EXPECT_EQ(figurePixel(doll, kChestX, kChestY), GumpArtHitTest(CPaperdollGump::kOwnArt, 8 + kChestX, 19 + kChestY));
    EXPECT_NE(figurePixel(doll, dp::kBackpackLeft + 2, dp::kBackpackTop + 2), GumpArtHitTest(CPaperdollGump::kOwnArt, 8 + dp::kBackpackLeft + 2, 19 + dp::kBackpackTop + 2));
    player->graphic = static_cast<uint16_t>(human);
    delete doll;
    finish();
}

// Each button of the own paperdoll: what it sends to the server or which window it opens.
TEST_F(PaperdollWindow, EachButtonDoesItsOwnThing)
{
    start();
    if (HasFatalFailure()) return;
    CMobile* player = CObjectManager::player;
    CPaperdollGump* doll = OpenPaperdoll(*player, "Wanderer", false);
    ASSERT_NE(doll, nullptr);
    auto opened = [](bool (CGump::*kind)() const) {
        return [kind] {
            for (CGump* g = CGumpManager::head(); g; g = g->next)
                if ((g->*kind)()) return true;
            return false;
        };
    };
    auto none = [] { return true; };
    struct Case {
        const char* what;
        int32_t art;
        std::function<bool()> opens;  // the window the press leaves open
    };
    const Case cases[] = {
        {"help", 2031, none},
        {"journal", 2012, opened(&CGump::IsTextGump)},
        {"skills", 2015, none},
        {"war", CPaperdollGump::kPeaceArt, none},
        {"status", 2027, opened(&CGump::IsStatusGump)},
        {"options", 2006, [] { return CGumpManager::optionsGump() != nullptr; }},
        {"log out", 2009, [] { return CGumpManager::modalGump() != nullptr; }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(press(doll, c.art)) << c.what;
        EXPECT_TRUE(c.opens()) << c.what;
    }
    // The chat button is off while the server has not said it offers chat.
    EXPECT_EQ(press(doll, 2018), GetServerFeatureFlag() != 0);
    runScript("600 quit\n");
    if (HasFatalFailure()) return;
    finish();

    std::vector<shard::Bytes> sent = received({0x9B, 0x34, 0x72});
    // The world entry asked for the skills first; the buttons' messages follow in their order.
    ASSERT_GE(sent.size(), 4u);
    std::vector<shard::Bytes> last(sent.end() - 4, sent.end());
    EXPECT_EQ(last[0][0], 0x9B) << "help";
    EXPECT_EQ(shard::Bytes(last[1].begin(), last[1].begin() + 1), shard::Bytes{0x34});
    EXPECT_EQ(last[1][5], 0x05) << "skills";
    EXPECT_EQ(be32(last[1], 6), kPlayer);
    EXPECT_EQ(last[2][0], 0x72) << "war";
    EXPECT_EQ(last[2][1], 0x01) << "war mode on";
    EXPECT_EQ(last[3][0], 0x34);
    EXPECT_EQ(last[3][5], 0x04) << "status of the owner";
    EXPECT_EQ(be32(last[3], 6), kPlayer);
}

// A click on the profile scroll shows "Character Profile" as a text attached to the paperdoll: it is
// raised and moved with the window, and it goes when the window closes (long before its time ends).
TEST_F(PaperdollWindow, TheProfileScrollsNoteIsAttachedToThePaperdoll)
{
    start();
    if (HasFatalFailure()) return;
    CPaperdollGump* doll = OpenPaperdoll(*CObjectManager::player, "Wanderer", false);
    ASSERT_NE(doll, nullptr);
    int w = 0, h = 0;
    GumpArtGetSize(CPaperdollGump::kScrollArt, &w, &h);
    ASSERT_GT(w, 0);
    // A point of the scroll where no garment lies.
    int px = -1, py = -1;
    for (int y = CPaperdollGump::kScrollY + 1; y < CPaperdollGump::kScrollY + h && px < 0; ++y)
        for (int x = CPaperdollGump::kScrollX + 1; x < CPaperdollGump::kScrollX + w; ++x)
            if (doll->GetLayerAt(x, y, true) <= 0 && doll->IsPointInside(x, y)) {
                px = x;
                py = y;
                break;
            }
    ASSERT_GE(px, 0);
    int sx = 0, sy = 0;
    gumpPoint(doll, px, py, sx, sy);
    runScript(moveTo(300, sx, sy) + clickAt(400, sx, sy) + "1200 quit\n");
    if (HasFatalFailure()) return;
    auto note = [] {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->KeptText() == "Character Profile") return static_cast<CBarkGump*>(g);
        return static_cast<CBarkGump*>(nullptr);
    };
    CBarkGump* bark = note();
    ASSERT_NE(bark, nullptr) << "the scroll's note shows";
    EXPECT_EQ(bark->AttachedGump(), doll);
    EXPECT_EQ(gumpLinks().barkOwnerGump(bark), doll);
    const int bx = bark->x;
    doll->MoveBy(-20, 0, false);
    EXPECT_EQ(bark->x, bx - 20) << "it moves with the paperdoll";
    gumpPoint(doll, px, py, sx, sy);
    runScript(rightClickAt(300, sx, sy) + "600 quit\n");
    if (HasFatalFailure()) return;
    EXPECT_EQ(PaperdollOf(*CObjectManager::player), nullptr) << "the right click closed the paperdoll";
    EXPECT_EQ(note(), nullptr) << "and its note with it";
    finish();
}

// Log out asks first: "No" leaves the session as it was (no desktop written, the messenger's stores
// kept, still connected); "Yes" saves the desktop and logs out.
TEST_F(PaperdollWindow, LogOutAsksAndNoKeepsTheSession)
{
    start();
    if (HasFatalFailure()) return;
    CPaperdollGump* doll = OpenPaperdoll(*CObjectManager::player, "Wanderer", false);
    ASSERT_NE(doll, nullptr);
    int resets = 0, logOuts = 0;
    auto keepReset = desktopLinks().resetMessengerStores;
    auto keepLogOut = paperdollLinks().logOutConfirmed;
    desktopLinks().resetMessengerStores = [&] { ++resets; };
    paperdollLinks().logOutConfirmed = [&] { ++logOuts; };
    const std::string file = desktopFileName();
    ASSERT_FALSE(file.empty());
    std::filesystem::remove(clientFilePath(file));

    auto answer = [&](int32_t buttonArt) {
        CGump* box = CGumpManager::modalGump();
        if (!box) return false;
        for (CGump* c = box->firstChild; c; c = c->next)
            if (c->IsButtonGump() && c->artId == buttonArt) {
                static_cast<CButtonGump*>(c)->callback(box);
                return true;
            }
        return false;
    };
    CPaperdollGump::LogOutButton(doll);
    EXPECT_FALSE(std::filesystem::exists(clientFilePath(file))) << "nothing is saved before the answer";
    ASSERT_TRUE(answer(2071)) << "the No button";
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(clientFilePath(file)));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(logOuts, 0);
    EXPECT_NE(currentConnection(), nullptr);
    EXPECT_EQ(PaperdollOf(*CObjectManager::player), doll);

    CPaperdollGump::LogOutButton(doll);
    ASSERT_TRUE(answer(2074)) << "the Yes button";
    EXPECT_TRUE(std::filesystem::exists(clientFilePath(file)));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(logOuts, 1);
    desktopLinks().resetMessengerStores = keepReset;
    paperdollLinks().logOutConfirmed = keepLogOut;
    std::filesystem::remove(clientFilePath(file));
    finish();
}

// A paperdoll lit by a drag closes mid-drag: the drag forgets it, and its end touches nothing of it.
TEST_F(PaperdollWindow, ClosingWhileADragLightsItLeavesTheDragSafe)
{
    start();
    if (HasFatalFailure()) return;
    CMobile* player = CObjectManager::player;
    CDynamicObj* sword = player->layers[dp::kSwordLayer];
    ASSERT_NE(sword, nullptr) << "the shard dressed the player";
    sword->Release();  // the sword's layer is free
    auto* doll = new CPaperdollGump(100, 0, *player, "Wanderer", false);
    CGumpManager::AddGump(doll);
    DragItem item;
    item.graphic = dp::kSword;
    item.serial = 0x40000999;
    item.tileFlags = dragflag::Wearable;
    item.layer = dp::kSwordLayer;
    CObjectManager::itemHeld = true;
    auto* drag = new CDragGump(item);
    drag->OnMouseDrag(doll->x + 60 - drag->x, doll->y + 100 - drag->y);
    ASSERT_EQ(drag->highlightTarget, doll) << "the free slot lit";
    EXPECT_EQ(doll->pressedLayer, dp::kSwordLayer);
    delete doll;
    EXPECT_EQ(drag->highlightTarget, nullptr);
    delete drag;  // under AddressSanitizer: no use of the closed paperdoll
    CObjectManager::itemHeld = false;
    finish();
}

// A server that changes a mobile's body or hue while its paperdoll is open: the figure follows, so
// that the window shows what a paperdoll opened after the change shows, pixel for pixel. The player
// takes its body and hue from its full update (0x20: a ghost, then a hued human); another mobile from
// a move (0x77) or its whole description (0x78), the new look taken with the queued step.
struct LookChange {
    const char* what;
    uint32_t mobile;
    std::vector<shard::Bytes> changes;  // sent one at a time, a frame between
};

class PaperdollFollowsTheLook : public PaperdollWindow, public testing::WithParamInterface<LookChange> {};

void PrintTo(const LookChange& c, std::ostream* out) { *out << c.what; }

shard::MobileState playerState(uint16_t body, uint16_t hue)
{
    return shard::MobileState{kPlayer, body, static_cast<uint16_t>(w::kStandX), static_cast<uint16_t>(w::kStandY), 0, 2,
                              hue, 0, 1};
}
shard::MobileState guardState(uint16_t body, uint16_t hue)
{
    return shard::MobileState{f::kGuard, body, static_cast<uint16_t>(f::kGuardX), static_cast<uint16_t>(f::kGuardY), 0, 4,
                              hue, 0, 1};
}

const LookChange kLookChanges[] = {
    {"ThePlayersUpdateMakesAGhostThenAHuedHuman", kPlayer,
     {shard::playerUpdate(playerState(402, 0)), shard::playerUpdate(playerState(400, 0x0026))}},
    {"AnotherMobilesMoveChangesItsBodyAndHue", f::kGuard, {shard::mobileMoved(guardState(401, 0x0026))}},
    {"AnotherMobilesDescriptionChangesItsBodyAndHue", f::kGuard,
     {shard::mobileIncoming(guardState(401, 0x0026), {})}},
};

TEST_P(PaperdollFollowsTheLook, LikeAPaperdollOpenedAfterTheChange)
{
    const LookChange& c = GetParam();
    // Each use request (0x06) the test sends lets the shard go on: the next change, then the
    // paperdoll opened again.
    const std::string open = sendLine(shard::openPaperdoll(c.mobile, "Wanderer", 0));
    std::string steps = open;
    for (const shard::Bytes& m : c.changes) steps += "expect 0x06\n" + sendLine(m);
    steps += "expect 0x06\n" + open + "wait-close\n";
    start(steps);
    if (HasFatalFailure()) return;
    auto* mobile = static_cast<CMobile*>(CObjectManager::FindObject(c.mobile));
    ASSERT_TRUE(mobile && mobile->IsMobile());
    CPaperdollGump* doll = PaperdollOf(*mobile);
    ASSERT_NE(doll, nullptr);
    auto pixels = [](CPaperdollGump* d) {
        d->OpaqueArea();  // what the next draw shows: a pending redraw runs first
        return picturePixels(d->framePicture(0));
    };
    const std::vector<uint16_t> before = pixels(doll);
    auto next = [&](uint8_t id) {
        sendUse(c.mobile);
        dues = {{0, id, shardclient::g_counts[id] + 1}};
        runScript(moveTo(300, 630, 470) + "600 quit\n");
    };
    for (const shard::Bytes& m : c.changes) {
        next(m[0]);
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(PaperdollOf(*mobile), doll);
    EXPECT_EQ(mobile->hue, 0x0026) << "the world's figure took the change";
    const std::vector<uint16_t> changed = pixels(doll);
    EXPECT_NE(changed, before);

    delete doll;
    next(0x88);
    if (HasFatalFailure()) return;
    CPaperdollGump* fresh = PaperdollOf(*mobile);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(differingPixels(changed, pixels(fresh)), 0u)
        << "pixels of the open paperdoll that one opened after the change does not show";
    finish();
}

INSTANTIATE_TEST_SUITE_P(Paperdoll, PaperdollFollowsTheLook, testing::ValuesIn(kLookChanges),
                         [](const testing::TestParamInfo<LookChange>& i) { return std::string(i.param.what); });

}  // namespace
