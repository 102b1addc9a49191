// The container windows end to end: the whole client against the test shard playing the demo world.
// A double-click on the player opens its paperdoll (0x88), a double-click on the backpack it wears
// opens the backpack (0x24, 0x3C), and a right click closes the paperdoll; the backpack is dragged
// aside by its leather; a double-click on the chest opens it; the items stand at their places in the presented
// frames; the lamp is dragged out of the chest and dropped into the backpack, and the shard reads
// each message and answers with the lamp's new place. Then a window filled item by item, and ones
// whose items (and piles, drawn twice) leave, move or are lifted, compared pixel by pixel with the
// window opened afresh.
#include "window_fixture.h"

#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/skip_draw_handler.h"
#include "gump/core/drag_gump.h"
#include "gump/text/text_manager.h"
#include "datagen/demo_paperdoll_art.h"
#include "ingame/container_gump.h"
#include "shard/world_messages.h"
#include "ingame/tips_gump.h"
#include "window/surfaces.h"
#include "world/model/tiledata.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace windowtest;

class ContainerWindows : public ShardWindowTest {
protected:
    // The backpack's window, changed, against the window the server opens afresh on the backpack's
    // next use request (its second 0x24 and 0x3C) with what the backpack holds now: no pixel of the
    // changed window's picture differs.
    void expectAsOpenedAfresh(CContainerObj& pack, CContainerGump* window)
    {
        const std::vector<uint16_t> changed = picturePixels(window->picture());
        delete window;
        sendUse(f::kPlayerPack);
        dues = {{0, 0x24, 2}, {0, 0x3C, 2}};
        runScript(moveTo(300, 630, 470) + "400 quit\n");
        if (HasFatalFailure()) return;
        auto* fresh = static_cast<CContainerGump*>(pack.contentsGump);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(differingPixels(changed, picturePixels(fresh->picture())), 0u)
            << "pixels of the changed window that a fresh one does not show";
    }
};

TEST_F(ContainerWindows, BackpackAndChestOpenShowTheirItemsAndTakeADraggedLamp)
{
    // A step east of the village's centre: the chest stands within reach (two tiles).
    standX = w::kStandX + 1;
    start();
    if (HasFatalFailure()) return;
    EXPECT_EQ(CObjectManager::FindObject(f::kChestLamp), nullptr) << "what the chest holds comes when it opens";
    // The lamp's art, and the art of a pile of more than five coins (gold shows its amount).
    const ArtItem* lampArt = SkipDrawHandler::GetArt(w::kLamp + 0x4000);
    const ArtItem* coinArt = SkipDrawHandler::GetArt(w::kCoins + 0x4000 + 2);
    ASSERT_TRUE(lampArt && coinArt);
    int lx = 0, ly = 0, cx = 0, cy = 0;
    ASSERT_TRUE(opaquePixelNearMiddle(lampArt, lx, ly));
    ASSERT_TRUE(opaquePixelNearMiddle(coinArt, cx, cy));

    int px = 0, py = 0, chx = 0, chy = 0;
    ASSERT_TRUE(pointOn(CObjectManager::player, px, py));
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(f::kChest), chx, chy));
    // The windows cascade: the backpack first, the chest 16 pixels right of and below it.
    const int packX = CGumpManager::cascadeX() + 16, packY = CGumpManager::cascadeY() + 16;
    const int movedPackY = packY + 240;
    const int chestX = packX + 16, chestY = packY + 16;
    const int lampInChestX = chestX + 60 + lx, lampInChestY = chestY + 40 + ly;
    const int dropX = packX + 110, dropY = movedPackY + 120;

    // World entry brought the tip of the day over the scene; the player closes it with a right-click
    // on it before playing.
    CTipsGump* tip = tipWindow();
    ASSERT_NE(tip, nullptr) << "the tip the shard sent for the world entry's request";
    // The paperdoll stands at the screen's right edge; its backpack hangs at the figure's right hip.
    namespace dp = datagen::demopaperdoll;
    const int dollX = screenSurfaces().width - GumpArtWidth(10);
    const int bagX = dollX + 8 + dp::kBackpackLeft + dp::kBackpackWidth / 2, bagY = 19 + dp::kBackpackTop + dp::kBackpackHeight / 2;
    std::string script = rightClickAt(300, tip->x + tip->width / 2, tip->y + tip->height / 2) + doubleClickAt(1000, px, py) + doubleClickAt(1700, bagX, bagY) + rightClickAt(2500, dollX + 20, 8) +
                         // The backpack's leather, away from its items: the window follows the drag.
                         dragFromTo(3500, packX + 30, packY + 100, packX + 30, movedPackY + 100) +
                         doubleClickAt(4700, chx, chy) + moveTo(6000, 630, 470) + screenshotAt(6300, dir.file("backpack-and-chest.png")) +
                         // The lamp: pressed, moved five pixels (a lift), carried into the backpack.
                         dragFromTo(6500, lampInChestX, lampInChestY, dropX, dropY) + moveTo(8500, 630, 470) +
                         screenshotAt(8900, dir.file("after.png")) + "9100 quit\n";
    dues = {{1600, 0x88, 1}, {2400, 0x24, 1}, {2400, 0x3C, 1}, {5400, 0x24, 2}, {5400, 0x3C, 2}, {8300, 0x25, 1}};
    runScript(script);
    if (HasFatalFailure()) return;

    // Where the windows stand, as the frames show them.
    CContainerObj* pack = static_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack));
    ASSERT_NE(pack, nullptr);
    ASSERT_NE(pack->contentsGump, nullptr) << "the backpack is open";
    EXPECT_EQ(pack->contentsGump->x, packX);
    EXPECT_EQ(pack->contentsGump->y, movedPackY) << "dragged by its leather";
    EXPECT_EQ(CObjectManager::player->layers[21], pack) << "worn on the backpack layer";
    for (CGump* g = CGumpManager::head(); g; g = g->next) EXPECT_EQ(dynamic_cast<CTipsGump*>(g), nullptr) << "the tip closed";
    CDynamicObj* lamp = CObjectManager::FindObject(f::kChestLamp);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->container, pack) << "the lamp went into the backpack";

    testkit::RgbImage both = frame("backpack-and-chest.png"), after = frame("after.png");
    // The chest's art, the chest's coins (the pile's upper copy) and the backpack's coins.
    EXPECT_TRUE(pixelIs(both, chestX + 20, chestY + 150, GumpArtHitTest(73, 20, 150)));
    const int pile = 0;  // gold is drawn once, in the art of its amount
    EXPECT_TRUE(pixelIs(both, chestX + 30 + pile + cx, chestY + 30 + pile + cy, SkipDrawHandler::GetPixel(coinArt, cx, cy)));
    EXPECT_TRUE(pixelIs(both, packX + 70 + pile + cx, movedPackY + 90 + pile + cy, SkipDrawHandler::GetPixel(coinArt, cx, cy)));
    EXPECT_TRUE(pixelIs(both, lampInChestX, lampInChestY, SkipDrawHandler::GetPixel(lampArt, lx, ly)));
    // Afterwards the chest shows its own art where the lamp stood, and the backpack the lamp.
    EXPECT_TRUE(pixelIs(after, lampInChestX, lampInChestY, GumpArtHitTest(73, 60 + lx, 40 + ly)));
    EXPECT_TRUE(pixelIs(after, packX + lamp->locX + lx, movedPackY + lamp->locY + ly, SkipDrawHandler::GetPixel(lampArt, lx, ly)));

    std::vector<shard::Bytes> sent = received({0x06, 0x07, 0x08});
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0][0], 0x06);
    EXPECT_EQ(be32(sent[0], 1) & 0x7FFFFFFF, kPlayer);
    EXPECT_EQ(be32(sent[1], 1), f::kPlayerPack) << "the backpack, from the paperdoll";
    EXPECT_EQ(CGumpManager::FindGumpForObject(CObjectManager::player, true, false, CGumpManager::head()), nullptr)
        << "the paperdoll was closed";
    sent.erase(sent.begin() + 1);
    EXPECT_EQ(sent[1][0], 0x06);
    EXPECT_EQ(be32(sent[1], 1), f::kChest);
    EXPECT_EQ(sent[2][0], 0x07);
    EXPECT_EQ(be32(sent[2], 1), f::kChestLamp);
    ASSERT_EQ(sent[3][0], 0x08);
    EXPECT_EQ(be32(sent[3], 1), f::kChestLamp);
    EXPECT_EQ(be32(sent[3], 10), f::kPlayerPack);
    // Under the drop point (the picture on the mouse is centred there), inside the backpack's item
    // area {44, 65, 186, 159}.
    const int w = lampArt->width(), h = lampArt->height();
    const int dx = be16(sent[3], 5), dy = be16(sent[3], 7);
    EXPECT_TRUE(dx >= 44 && dx + w <= 186 + 5 && dy >= 65 && dy + h <= 159 + 5) << dx << "," << dy;
    EXPECT_TRUE(dx <= dropX - packX && dropX - packX <= dx + w) << dx;
    EXPECT_TRUE(dy <= dropY - movedPackY && dropY - movedPackY <= dy + h) << dy;
    EXPECT_EQ(lamp->locX, be16(sent[3], 5)) << "the shard's answer placed it";
    finish();
}

// The lamp carried out of the backpack and dropped on the guard, who stands beyond the reach: the
// drop is refused (sound 81) and the lamp goes back to its place in the backpack, by the drop the
// client sends there, with the line the client says for what is too far away. Nothing stays on the
// mouse.
TEST_F(ContainerWindows, ADropOnAMobileOutOfReachPutsTheItemBackWhereItWas)
{
    // Three steps south-east of the village's centre: the guard stands five tiles away.
    standX = w::kStandX + 3;
    standY = w::kStandY + 3;
    start();
    if (HasFatalFailure()) return;
    CTipsGump* tip = tipWindow();
    ASSERT_NE(tip, nullptr);
    sendUse(f::kPlayerPack);
    dues = {{1400, 0x24, 1}, {1400, 0x3C, 1}};
    runScript(rightClickAt(300, tip->x + tip->width / 2, tip->y + tip->height / 2) + "1500 quit\n");
    if (HasFatalFailure()) return;
    auto* pack = static_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack));
    CDynamicObj* lamp = CObjectManager::FindObject(f::kPlayerPackLamp);
    CObj* guard = CObjectManager::FindObject(f::kGuard);
    ASSERT_TRUE(pack && lamp && guard);
    ASSERT_NE(pack->contentsGump, nullptr) << "the backpack is open";
    ASSERT_EQ(lamp->container, pack);
    ASSERT_FALSE(guard->IsInReach());
    const int lampX = lamp->locX, lampY = lamp->locY;
    const ArtItem* lampArt = SkipDrawHandler::GetArt(lamp->graphic + 0x4000);
    int lx = 0, ly = 0, gx = 0, gy = 0;
    ASSERT_TRUE(opaquePixelNearMiddle(lampArt, lx, ly));
    ASSERT_TRUE(pointOn(guard, gx, gy));
    const int packX = pack->contentsGump->x, packY = pack->contentsGump->y;
    const int fromX = packX + lampX + lx, fromY = packY + lampY + ly;

    std::vector<int> sounds;
    dragLinks().playSound = [&sounds](int sound) { sounds.push_back(sound); };
    const int backInPack = shardclient::g_counts[0x25] + 1;
    dues = {{2500, 0x25, backInPack}};
    runScript(dragFromTo(300, fromX, fromY, gx, gy) + moveTo(2600, 630, 470) + screenshotAt(2900, dir.file("back.png")) +
              "3000 quit\n");
    if (HasFatalFailure()) return;

    EXPECT_EQ(sounds, std::vector<int>{kDropRefusedSound});
    EXPECT_EQ(CObjectManager::dragGump, nullptr) << "nothing stays on the mouse";
    EXPECT_FALSE(CObjectManager::itemHeld);
    for (CGump* g = CGumpManager::head(); g; g = g->next) EXPECT_FALSE(g->IsDragGump());
    std::vector<shard::Bytes> sent = received({0x07, 0x08, 0x13});
    ASSERT_EQ(sent.size(), 2u) << transcript();
    EXPECT_EQ(sent[0][0], 0x07);
    EXPECT_EQ(sent[1], (shard::Bytes{0x08, 0x40, 0x00, 0x04, 0x03, static_cast<uint8_t>(lampX >> 8),
                                     static_cast<uint8_t>(lampX), static_cast<uint8_t>(lampY >> 8),
                                     static_cast<uint8_t>(lampY), 0, 0x40, 0x00, 0x04, 0x01}))
        << "the drop back into the backpack, at the lamp's place";
    lamp = CObjectManager::FindObject(f::kPlayerPackLamp);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->container, pack);
    EXPECT_EQ(lamp->locX, lampX);
    EXPECT_EQ(lamp->locY, lampY);
    const JournalEntry* line = TextManager::newest();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, "That is too far away.");
    const testkit::RgbImage back = frame("back.png");
    EXPECT_TRUE(pixelIs(back, fromX, fromY, SkipDrawHandler::GetPixel(lampArt, lx, ly))) << "the lamp is in its place";
    finish();
}

TEST_F(ContainerWindows, AnOpenChestFilledItemByItemIsRenderedOncePerFrame)
{
    // The shard opens the chest's window (0x24) and then adds 400 coins to it one 0x25 at a time,
    // spread over it; the client handles them all before its first frame.
    std::string steps = sendLine(shard::openContainer(f::kChest, 0x49));
    for (uint32_t i = 0; i < 400; ++i)
        steps += sendLine(shard::containerItem({0x40007000 + i, w::kCoins, 0, 1, static_cast<uint16_t>(40 + i % 80),
                                                static_cast<uint16_t>(40 + i % 50), f::kChest, 0}));
    start(steps + "wait-close\n");
    if (HasFatalFailure()) return;
    CDynamicObj* chest = CObjectManager::FindObject(f::kChest);
    ASSERT_TRUE(chest && chest->IsContainer());
    auto* window = static_cast<CContainerGump*>(static_cast<CContainerObj*>(chest)->contentsGump);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->renderCount(), 0) << "the open and each item only mark their places";
    window->Update();
    EXPECT_EQ(window->renderCount(), 1) << "one render for the frame";
    window->Update();
    EXPECT_EQ(window->renderCount(), 1) << "none while nothing changed";
    // What the marks rendered is the whole window as it stands now, the new coins drawn.
    const GumpBitmap* p = window->picture();
    ASSERT_NE(p, nullptr);
    const std::vector<uint16_t> shown(p->pixels(), p->pixels() + size_t{p->width} * p->height);
    window->RedrawAll();
    p = window->picture();
    EXPECT_EQ(std::vector<uint16_t>(p->pixels(), p->pixels() + size_t{p->width} * p->height), shown);
    EXPECT_NE(window->GetItemAt(40 + 5, 40 + 5), nullptr) << "the coins are there to be picked";
    runScript(moveTo(300, 630, 470) + "400 quit\n");
    if (HasFatalFailure()) return;
    finish();
}

// The player's backpack holds a lamp near its right edge and coins near its top-left corner, both
// reaching past the bag's outline into what is transparent in its art. The server deletes the lamp
// (0x1D) and moves the coins (0x25) while the window shows them; the window then shows exactly what
// the same backpack opened afresh with its final contents shows, pixel for pixel: no trace of the
// old coins or the lamp is left where the world shows through.
TEST_F(ContainerWindows, ItemsThatLeaveOrMoveLeaveNoPixelsBehind)
{
    constexpr uint32_t kLamp = 0x40007101, kCoins = 0x40007102;
    const shard::ContainedItem lamp{kLamp, w::kLamp, 0, 1, 200, 140, f::kPlayerPack, 0};
    const shard::ContainedItem coins{kCoins, w::kCoins, 0, 1, 10, 20, f::kPlayerPack, 0};
    shard::ContainedItem moved = coins;
    moved.x = moved.y = 100;
    const std::string open = sendLine(shard::openContainer(f::kPlayerPack, CContainerGump::kBackpackArt));
    // Each use request of the backpack (0x06) lets the shard go on: first the changes, then the
    // window opened again with what the backpack holds now.
    std::string steps = sendLine(shard::equipItem(f::kPlayerPack, datagen::demopaperdoll::kBackpack, 0, f::kPackLayer,
                                                  kPlayer, 0)) +
                        open + sendLine(shard::containerContents({lamp, coins})) + "expect 0x06\n" +
                        sendLine(shard::deleteObject(kLamp)) + sendLine(shard::containerItem(moved)) +
                        "expect 0x06\n" + open + sendLine(shard::containerContents({moved})) + "wait-close\n";
    start(steps);
    if (HasFatalFailure()) return;
    auto* pack = static_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack));
    ASSERT_TRUE(pack && pack->IsContainer());
    auto* window = static_cast<CContainerGump*>(pack->contentsGump);
    ASSERT_NE(window, nullptr);
    // Both items reach past the bag: some of their pixels fall where the bag's art is transparent.
    auto outside = [&](const shard::ContainedItem& item) {
        const CDynamicObj* o = CObjectManager::FindObject(item.serial);
        const ArtItem* a = o ? SkipDrawHandler::GetArt(o->ShownArt()) : nullptr;
        int n = 0;
        for (int y = 0; a && y < a->height(); ++y)
            for (int x = 0; x < a->width(); ++x) {
                const int px = item.x + x, py = item.y + y;
                n += SkipDrawHandler::GetPixel(a, x, y) != 0 && px < window->width && py < window->height &&
                     GumpArtHitTest(CContainerGump::kBackpackArt, px, py) == 0;
            }
        return n;
    };
    EXPECT_GT(outside(lamp), 0);
    EXPECT_GT(outside(coins), 0);
    runScript(moveTo(300, 630, 470) + "400 quit\n");
    if (HasFatalFailure()) return;
    ASSERT_NE(window->renderCount(), 0) << "the window was shown with both items";

    sendUse(f::kPlayerPack);
    dues = {{0, 0x1D, 1}};
    runScript(moveTo(300, 630, 470) + "400 quit\n");
    if (HasFatalFailure()) return;
    ASSERT_EQ(CObjectManager::FindObject(kLamp), nullptr) << "the lamp is gone";
    ASSERT_EQ(CObjectManager::FindObject(kCoins)->locX, 100) << "the coins moved";
    ASSERT_EQ(pack->contentsGump, window);
    expectAsOpenedAfresh(*pack, window);
    if (HasFatalFailure()) return;
    ASSERT_NE(CObjectManager::FindObject(kCoins), nullptr);
    finish();
}

// Piles: a stackable item of an amount above 1 is drawn twice, the second copy 5 pixels right of and
// below the first. Three piles of five lamps (the lamp made stackable in the tile data) stand in the
// player's backpack; the player lifts one, then the server deletes another (0x1D) and then moves the
// third (0x25) down and to the left, each change shown in frames of its own and apart from the
// others' places. The window then shows
// exactly what the backpack opened afresh with what it holds now shows: nothing is left of either
// copy of a pile where it was.
TEST_F(ContainerWindows, PilesThatLeaveMoveOrAreLiftedLeaveNoPixelsBehind)
{
    constexpr uint32_t kGoes = 0x40007201, kMoves = 0x40007202, kLifted = 0x40007203;
    const shard::ContainedItem lifted{kLifted, w::kLamp, 0, 5, 50, 70, f::kPlayerPack, 0};
    const shard::ContainedItem moves{kMoves, w::kLamp, 0, 5, 100, 70, f::kPlayerPack, 0};
    const shard::ContainedItem goes{kGoes, w::kLamp, 0, 5, 150, 100, f::kPlayerPack, 0};
    shard::ContainedItem moved = moves;
    moved.x = 75;
    moved.y = 100;
    const std::string open = sendLine(shard::openContainer(f::kPlayerPack, CContainerGump::kBackpackArt));
    // The lift (0x07) and each use request of the backpack (0x06) let the shard go on: the deletion,
    // the move, then the window opened again with what the backpack holds now.
    std::string steps = sendLine(shard::equipItem(f::kPlayerPack, datagen::demopaperdoll::kBackpack, 0, f::kPackLayer,
                                                  kPlayer, 0)) +
                        open + sendLine(shard::containerContents({goes, moves, lifted})) + "expect 0x07\n" +
                        "expect 0x06\n" + sendLine(shard::deleteObject(kGoes)) + "expect 0x06\n" +
                        sendLine(shard::containerItem(moved)) + "expect 0x06\n" + open +
                        sendLine(shard::containerContents({moved})) + "wait-close\n";
    start(steps);
    if (HasFatalFailure()) return;
    itemTileForWrite(w::kLamp).flags |= TileFlag::Stackable;
    auto* pack = static_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack));
    ASSERT_TRUE(pack && pack->IsContainer());
    auto* window = static_cast<CContainerGump*>(pack->contentsGump);
    ASSERT_NE(window, nullptr);
    for (uint32_t serial : {kGoes, kMoves, kLifted}) {
        const CDynamicObj* pile = CObjectManager::FindObject(serial);
        ASSERT_NE(pile, nullptr);
        EXPECT_TRUE(pile->IsPile()) << "drawn twice";
    }
    const std::string frames = moveTo(300, 630, 470) + "400 quit\n";
    runScript(frames);
    if (HasFatalFailure()) return;
    ASSERT_NE(window->renderCount(), 0) << "the window was shown with the piles";
    // The second copy of each pile is in the picture, where the first copy does not reach.
    const ArtItem* lampArt = SkipDrawHandler::GetArt(w::kLamp + 0x4000);
    ASSERT_NE(lampArt, nullptr);
    int second = 0;
    const std::vector<uint16_t> shown = picturePixels(window->picture());
    for (int y = 0; y < lampArt->height(); ++y)
        for (int x = 0; x < lampArt->width(); ++x) {
            const uint16_t v = SkipDrawHandler::GetPixel(lampArt, x, y);
            if (v == 0 || (x + 5 < lampArt->width() && y + 5 < lampArt->height())) continue;
            const size_t at = static_cast<size_t>(lifted.y + 5 + y) * static_cast<size_t>(window->width) + lifted.x + 5 + x;
            second += at < shown.size() && shown[at] == (config().use565 ? Pixel555To565(v) : v);
        }
    EXPECT_GT(second, 0) << "pixels of the second copy beyond the first";

    // Lifted whole (the amount picker's OK for all five).
    CObjectManager::GetObject(CObjectManager::FindObject(kLifted), 5);
    ASSERT_EQ(CObjectManager::FindObject(kLifted), nullptr) << "the pile is on the mouse";
    runScript(frames);
    if (HasFatalFailure()) return;
    sendUse(f::kPlayerPack);
    dues = {{0, 0x1D, 1}};
    runScript(frames);
    if (HasFatalFailure()) return;
    ASSERT_EQ(CObjectManager::FindObject(kGoes), nullptr) << "the pile is gone";
    sendUse(f::kPlayerPack);
    dues = {{0, 0x25, shardclient::g_counts[0x25] + 1}};
    runScript(frames);
    if (HasFatalFailure()) return;
    ASSERT_EQ(CObjectManager::FindObject(kMoves)->locX, moved.x) << "the pile moved";
    ASSERT_EQ(pack->contentsGump, window);
    expectAsOpenedAfresh(*pack, window);
    if (HasFatalFailure()) return;
    ASSERT_NE(CObjectManager::FindObject(kMoves), nullptr);
    finish();
}

}  // namespace
