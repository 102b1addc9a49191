// The world object messages through the receive path: items in the world and in containers,
// deletion, worn items, mobiles moving and coming into view with their equipment, corpse equipment;
// and the damaged forms of each, which change nothing.
#include "message_fixture.h"

#include <algorithm>
#include <cstring>
#include <sys/resource.h>

namespace {

using namespace msgtest;

// Bit 0x40000000 marks an item serial; the guard, at 0x00000055, and the dog lack it. The handlers
// decide by this bit, so a test that sends a mobile's serial where an item belongs expects a
// refusal and no new object.
constexpr uint32_t kChest = 0x40000010, kBag = 0x40000011, kCoins = 0x40000012, kShirt = 0x40000020;
constexpr uint32_t kGuard = 0x00000055, kDog = 0x00000056;

// The tests count on an empty world at the start: one ground item makes objectCount() 1, and the
// player exists only where placePlayer() is called. Each test feeds built messages to receive()
// and then reads the result from the object manager, the hooks or the log.
class WorldObjects : public MessageTest {};

// ---- 0x1A

TEST_F(WorldObjects, AWorldItemWithEveryOptionalFieldAndWithNoneStandsAtTheSamePlace)
{
    // Each optional field gets a value other than its default, so a field that is dropped or read
    // from the wrong offset shows. The increment sits between the graphic and the amount, and the
    // hue and flags come last, after the height.
    shard::WorldItem full;
    full.serial = kCoins;
    full.graphic = kCoinsGraphic;
    full.x = 1001;
    full.y = 1002;
    full.z = -5;
    full.increment = 2;
    full.amount = 9;
    full.direction = 3;
    full.hue = 0x0021;
    full.flags = StatusFlag::Movable;
    receive(shard::worldItem(full));
    // The second item has the bag's serial but the coins' graphic, place and height, so the two
    // messages differ only in serial and optional fields. That lets one loop check both objects
    // for the shared values.
    receive(item(kBag, kCoinsGraphic, 1001, 1002, -5));

    CDynamicObj* a = find(kCoins);
    CDynamicObj* b = find(kBag);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (CDynamicObj* o : {a, b}) {
        EXPECT_EQ(o->locX, 1001);
        EXPECT_EQ(o->locY, 1002);
        EXPECT_EQ(o->locZ, -5);
        EXPECT_EQ(o->graphic, kCoinsGraphic) << "the flag bit is not part of the graphic";
        EXPECT_TRUE(CObjectManager::worldList.contains(o));
    }
    EXPECT_EQ(a->serial, kCoins) << "the amount flag is not part of the serial";
    EXPECT_EQ(a->amount, 9);
    EXPECT_EQ(a->graphicIncrement, 2);
    EXPECT_EQ(a->lightByte, 3) << "the direction";
    EXPECT_EQ(a->hue, 0x0021);
    EXPECT_EQ(a->statusFlags, StatusFlag::Movable);
    EXPECT_EQ(b->amount, 1) << "no amount: one";
    EXPECT_EQ(b->hue, 0);
    EXPECT_EQ(b->statusFlags, 0);
    EXPECT_EQ(b->graphicIncrement, 0);
}

TEST_F(WorldObjects, AWorldItemIsMovedByTheNextAndTheHighYBitsAreFlagsNotPlace)
{
    receive(item(kCoins, kCoinsGraphic, 1001, 1001));
    CDynamicObj* coins = find(kCoins);
    shard::WorldItem moved;
    moved.serial = kCoins;
    moved.graphic = kCoinsGraphic;
    moved.x = 1003;
    moved.y = 1004;
    // A non-zero flags value is announced by bit 0x4000 of the y field. If that bit were left in
    // the coordinate, 1004 would be read as 17388, which the check on locY would catch.
    moved.flags = 0x80;
    receive(shard::worldItem(moved));
    EXPECT_EQ(find(kCoins), coins) << "the same object";
    EXPECT_EQ(coins->locX, 1003);
    EXPECT_EQ(coins->locY, 1004);
    EXPECT_EQ(coins->statusFlags, 0x80);
    EXPECT_EQ(objectCount(), 1);
}

TEST_F(WorldObjects, TheWorldItemMessageLeavesThePlayerAndNonItemsAlone)
{
    CPlayerMobile* p = placePlayer();
    // This names the player's own serial with another graphic and place. Neither may be taken
    // over, so the checks look for the values placePlayer() gave.
    receive(item(kPlayer, kCoinsGraphic, 1005, 1005));
    EXPECT_EQ(p->locX, kX);
    EXPECT_EQ(p->graphic, 400);
    receive(item(kGuard, kCoinsGraphic, 1001, 1001));
    EXPECT_EQ(find(kGuard), nullptr) << "a serial without the item bit is no item";
    EXPECT_NE(log().find("HandleWorldItem: 0x00000055 is no item serial"), std::string::npos);
}

TEST_F(WorldObjects, AWorldItemWhoseFlaggedFieldsRunPastItsLengthIsSkipped)
{
    // Each flag announces a field the message does not hold: the amount, the increment, the
    // direction, the hue, the flags. The length field is cut to end right before the field.
    struct Case {
        // The bits are merged into the serial, graphic, x and y written below, and each set bit
        // promises one more field. Keep counts from after the three header bytes, that is the id
        // and the two-byte length.
        uint32_t serialBits;
        uint16_t graphicBits;
        uint16_t xBits;
        uint16_t yBits;
        size_t keep;  // body bytes kept
    } cases[] = {
        {0x80000000u, 0, 0, 0, 6},        // amount missing
        {0, 0x8000, 0, 0, 6},             // increment missing
        {0, 0, 0x8000, 0, 10},            // direction missing
        {0, 0, 0, 0x8000, 11},            // hue missing
        {0, 0, 0, 0x4000, 11},            // flags missing
        {0x80000000u, 0x8000, 0x8000, 0xC000, 14},  // the last flags byte missing
    };
    for (const Case& c : cases) {
        // The body is written by hand in wire order: serial 4 bytes and graphic 2, then the
        // optional increment and amount, then x and y. A cut at 6 therefore ends right after the
        // graphic, one at 10 right after y, and one at 11 after the height byte when no direction
        // is sent.
        shard::MessageWriter w(0x1A);
        w.u32(kCoins | c.serialBits).u16(static_cast<uint16_t>(kCoinsGraphic | c.graphicBits));
        size_t before = 6;
        if (c.graphicBits) w.u8(1), ++before;
        if (c.serialBits) w.u16(5), before += 2;
        w.u16(static_cast<uint16_t>(1001 | c.xBits)).u16(static_cast<uint16_t>(1001 | c.yBits));
        if (c.xBits) w.u8(2);
        w.u8(0);
        if (c.yBits & 0x8000) w.u16(7);
        if (c.yBits & 0x4000) w.u8(0x20);
        Bytes m = w.finish();
        // The length field is rewritten to match the bytes kept, so the receive path sees a
        // complete short message and the handler itself must notice the missing field. The high
        // length byte can be 0 because these messages stay far below 256 bytes.
        m.resize(3 + c.keep);
        m[1] = 0;
        m[2] = static_cast<uint8_t>(m.size());
        receive(m);
        // The cases share one serial, so coins made by an earlier case would fail the later ones
        // too. The first failure reported is the one to look at.
        EXPECT_EQ(find(kCoins), nullptr) << "kept " << c.keep;
    }
    EXPECT_NE(log().find("HandleWorldItem: the fields its flags announce run past the message"), std::string::npos);
}

// ---- 0x1D

TEST_F(WorldObjects, DeletingAContainerTakesItsContentsAndNeverThePlayer)
{
    CPlayerMobile* p = placePlayer();
    // The messages of a list are handled in order, and the order matters here: an item put into a
    // container that does not exist is refused, so the chest must come before the bag and the bag
    // before the coins.
    receive({item(kChest, kChestGraphic, 1001, 1001), contained(kBag, kBagGraphic, kChest),
             contained(kCoins, kCoinsGraphic, kBag)});
    ASSERT_NE(find(kCoins), nullptr);
    int gone = 0;
    // The watcher counts released objects, which shows more than looking up serials does. The
    // chest, the bag and the coins make 3; a higher count would mean that a nested object was
    // released both with its holder and on its own.
    watch([&](CObj&) { ++gone; });
    receive(shard::deleteObject(kChest));
    EXPECT_EQ(find(kChest), nullptr);
    EXPECT_EQ(find(kBag), nullptr);
    EXPECT_EQ(find(kCoins), nullptr);
    EXPECT_EQ(gone, 3) << "each released once";
    receive(shard::deleteObject(kPlayer));
    EXPECT_EQ(CObjectManager::player, p);
    EXPECT_FALSE(p->detached);
    receive(shard::deleteObject(0x40000999));  // nothing there: nothing
}

TEST_F(WorldObjects, DeletingTheObjectOfAPendingPickUpEndsThePickUp)
{
    receive(item(kCoins, kCoinsGraphic, 1001, 1001));
    // The pick-up state is set directly instead of going through a drag. The deletion is matched
    // by the lifted serial, so deleting the bag, which does not exist here, must leave the flag
    // set, and deleting the coins must clear it.
    CObjectManager::itemHeld = true;
    CObjectManager::liftedItem.serial = kCoins;
    receive(shard::deleteObject(kBag));
    EXPECT_TRUE(CObjectManager::itemHeld) << "another serial";
    receive(shard::deleteObject(kCoins));
    EXPECT_FALSE(CObjectManager::itemHeld);
    EXPECT_EQ(find(kCoins), nullptr);
}

// ---- 0x25 and 0x3C

TEST_F(WorldObjects, AnItemAddedToAContainerJoinsItsContents)
{
    receive(item(kChest, kChestGraphic, 1001, 1001));
    // The flag is raised by hand, as if a contents message had left it on. A single added item
    // must clear it, or its redraw would be held back as part of a batch.
    CObjectManager::containerContentsBatch = true;
    receive(contained(kCoins, kCoinsGraphic, kChest, 44, 55, 12, 0x0022));
    EXPECT_FALSE(CObjectManager::containerContentsBatch) << "a single item ends a batch";
    CDynamicObj* coins = find(kCoins);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->ContainerObj(), find(kChest));
    EXPECT_EQ(coins->locX, 44);
    EXPECT_EQ(coins->locY, 55);
    EXPECT_EQ(coins->amount, 12);
    EXPECT_EQ(coins->hue, 0x0022);
    // An item is either on the ground list or inside a holder. For a contained item locX and locY
    // are its place in the container window, here 44 and 55, and not map tiles.
    EXPECT_FALSE(CObjectManager::worldList.contains(coins));
}

TEST_F(WorldObjects, ContainerItemsThatAreNoItemsOrWouldHoldTheirContainerAreRefused)
{
    CPlayerMobile* p = placePlayer();
    receive({item(kChest, kChestGraphic, 1001, 1001), contained(kBag, kBagGraphic, kChest)});
    receive(contained(kGuard, 400, kChest));
    EXPECT_EQ(find(kGuard), nullptr) << "a mobile never goes into a container";
    // The bag is already in the chest, so this put would close a loop in which each holds the
    // other, and a walk up the holders would never end. Both links are checked afterwards, since
    // the refusal must leave the existing one as it was.
    receive(contained(kChest, kChestGraphic, kBag));
    EXPECT_EQ(find(kChest)->ContainerObj(), nullptr) << "the chest cannot go into the bag it holds";
    EXPECT_EQ(find(kBag)->ContainerObj(), find(kChest));
    receive(contained(kPlayer, kChestGraphic, kChest));
    EXPECT_EQ(CObjectManager::player, p);
    EXPECT_EQ(p->container, nullptr);
    receive(contained(kCoins, kCoinsGraphic, 0x40000777));
    EXPECT_EQ(find(kCoins), nullptr) << "no such container";
}

// A chain of containers each inside the one before: the server can send any depth. Puts deeper than
// kMaxNesting are refused, and deleting the outermost releases the whole chain. The child process
// runs with a 1 MB stack, which a release recursing once per level would overflow.
TEST_F(WorldObjects, AChainOfContainersIsCappedInDepthAndReleasedWithoutRecursion)
{
    constexpr int kSent = 20000;
    constexpr uint32_t kFirst = 0x40100000;
    // The body runs in the child process that EXPECT_EXIT starts. It has to, because an ordinary
    // process cannot raise the hard stack limit again once it is lowered, and the body ends its
    // own process.
    auto chainAndDelete = [&] {
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 1u << 20;
        ::setrlimit(RLIMIT_STACK, &limit);
        receive(item(kFirst, kChestGraphic, 1001, 1001));
        // The first container stands on the ground at depth 0, so container i would sit at depth
        // i. Once the one at kMaxNesting + 1 is refused, those after it are refused as well,
        // because the holder each one names was never made.
        for (uint32_t i = 1; i < kSent; ++i) receive(contained(kFirst + i, kChestGraphic, kFirst + i - 1));
        // Both sides of the limit are checked: the item at exactly kMaxNesting exists with that
        // depth, while the next one and the last one sent do not.
        bool capped = find(kFirst + kMaxNesting) && find(kFirst + kMaxNesting)->NestingDepth() == kMaxNesting &&
                      !find(kFirst + kMaxNesting + 1) && !find(kFirst + kSent - 1);
        receive(shard::deleteObject(kFirst));
        // A failed EXPECT in the child would not reach the parent, so the verdict travels as the
        // exit code: 0 only if the cap held and the deletion left no object. A stack overflow ends
        // the child by a signal and so fails the test too.
        std::_Exit(capped && objectCount() == 0 ? 0 : 1);
    };
    EXPECT_EXIT(chainAndDelete(), testing::ExitedWithCode(0), "");
}

// The depth counts what a put item holds: a chest holding a chain of kMaxNesting bags is refused on a
// wearer (it would take the last bag one level past the cap); what is worn goes with its wearer.
TEST_F(WorldObjects, AnItemIsPutOnlyWhereWhatItHoldsStaysWithinTheCapAndGoesWithItsHolder)
{
    receive(item(kChest, kChestGraphic, 1001, 1001));
    // Bag 0 goes into the chest and each later bag into the one before, so bag i sits at depth i +
    // 1. The last, at index kMaxNesting - 1, is exactly at the cap while the chest is on the
    // ground.
    for (uint32_t i = 0; i < kMaxNesting; ++i) receive(contained(0x40000100 + i, kBagGraphic, i ? 0x40000100 + i - 1 : kChest));
    ASSERT_EQ(find(0x40000100 + kMaxNesting - 1)->NestingDepth(), kMaxNesting);
    EXPECT_EQ(find(kChest)->HeldLevels(), kMaxNesting);
    receive(shard::mobileIncoming(state(kGuard, 400, 1002, 1001), {}));
    CMobile& guard = *mobile(kGuard);
    // EquipItem is called directly so that its return value can be checked. The chest alone would
    // be fine at depth 1; what it holds must be counted before it leaves the ground list, or a
    // refusal would leave it in no list at all.
    EXPECT_EQ(CObjectManager::EquipItem(kChest, kChestGraphic, 0, guard, 21, 0, true), nullptr);
    EXPECT_TRUE(CObjectManager::worldList.contains(find(kChest))) << "the refused chest stays where it was";
    receive(shard::equipItem(kBag, kBagGraphic, 0, 21, kGuard, 0));
    receive(contained(kCoins, kCoinsGraphic, kBag));
    // The wearer counts as depth 0, so the worn bag is at 1 and the coins in it at 2. Wearing an
    // item uses up a level just as a container does.
    EXPECT_EQ(find(kCoins)->NestingDepth(), 2);
    receive(shard::deleteObject(kGuard));
    EXPECT_EQ(find(kBag), nullptr);
    EXPECT_EQ(find(kCoins), nullptr);
    receive(shard::deleteObject(kChest));
    EXPECT_EQ(objectCount(), 0);
}

TEST_F(WorldObjects, ContainerContentsReplaceWhatTheContainerHeldAndRedrawItsWindowOnce)
{
    receive({item(kChest, kChestGraphic, 1001, 1001), contained(0x40000030, kCoinsGraphic, kChest)});
    std::vector<bool> batchPerItem;
    // The hook samples the batch flag at the moment each item is added. Looking at the flag only
    // after the message would show it cleared and say nothing about the time in between.
    worldHooks().contentAdded = [&](CContainerObj&, CDynamicObj&) {
        batchPerItem.push_back(CObjectManager::containerContentsBatch);
    };
    std::vector<CContainerObj*> redrawn;
    messageLinks().redrawContainerWindow = [&](CContainerObj& c) { redrawn.push_back(&c); };
    auto* chest = static_cast<CContainerObj*>(find(kChest));
    int windowStandIn = 0;
    chest->contentsGump = reinterpret_cast<CGump*>(&windowStandIn);  // only compared with null

    receive(shard::containerContents({
        shard::ContainedItem{kBag, kBagGraphic, 0, 1, 5, 6, kChest, 0},
        shard::ContainedItem{kCoins, kCoinsGraphic, 1, 30, 7, 8, kChest, 0x0040},
    }));
    // The pointer goes back to null before the local it points at leaves scope, so that nothing
    // later can follow it as a window.
    chest->contentsGump = nullptr;
    EXPECT_EQ(find(0x40000030), nullptr) << "the old contents went";
    std::vector<uint32_t> held = contents(*chest);
    // Sorting keeps the check independent of the order in which the container links its contents,
    // which this test does not fix.
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<uint32_t>{kBag, kCoins}));
    EXPECT_EQ(find(kCoins)->amount, 30);
    EXPECT_EQ(find(kCoins)->graphicIncrement, 1);
    EXPECT_EQ(find(kCoins)->hue, 0x0040);
    EXPECT_EQ(batchPerItem, (std::vector<bool>{true, true})) << "item redraws are held back";
    EXPECT_FALSE(CObjectManager::containerContentsBatch);
    EXPECT_EQ(redrawn, (std::vector<CContainerObj*>{chest}));
}

TEST_F(WorldObjects, AVendorsContainerClosesTheVendorsShopBeforeItsContentsAreReplaced)
{
    // The chest is worn by the guard at layer 26, so the contents message names only the
    // container. The handler has to find the vendor through the chest's holder, and the hook must
    // receive that mobile exactly once.
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {shard::WornItem{kChest, kChestGraphic, 26, {}}}));
    std::vector<CMobile*> closed;
    messageLinks().closeShopOf = [&](CMobile& vendor) { closed.push_back(&vendor); };
    receive(shard::containerContents({shard::ContainedItem{kCoins, kCoinsGraphic, 0, 5, 1, 1, kChest, 0}}));
    EXPECT_EQ(closed, (std::vector<CMobile*>{mobile(kGuard)}));
    EXPECT_EQ(find(kCoins)->ContainerObj(), find(kChest));
}

TEST_F(WorldObjects, ContainerContentsWithoutEntriesOrWithMoreThanTheMessageHoldsAreSkipped)
{
    receive({item(kChest, kChestGraphic, 1001, 1001), contained(kBag, kBagGraphic, kChest)});
    // The container is named only inside the entries, so a message without entries does not tell
    // which container to empty.
    receive(shard::containerContents({}));
    EXPECT_NE(find(kBag), nullptr) << "count 0: the contents stay";
    Bytes m = shard::containerContents({shard::ContainedItem{kCoins, kCoinsGraphic, 0, 5, 1, 1, kChest, 0}});
    // Byte 4 is the low byte of the entry count, after the id and the two length bytes. The count
    // must be checked against the message size before the old contents are dropped, which is why
    // the bag must still be there.
    m[4] = 3;  // three entries announced, one there
    receive(m);
    EXPECT_NE(find(kBag), nullptr);
    EXPECT_EQ(find(kCoins), nullptr);
    EXPECT_FALSE(CObjectManager::containerContentsBatch);
    EXPECT_NE(log().find("HandleContainerContents: a contents message without entries"), std::string::npos);
    EXPECT_NE(log().find("HandleContainerContents: 3 entries do not fit"), std::string::npos);
}

// ---- 0x2E

TEST_F(WorldObjects, AnItemEquippedOnAnotherMobileLeavesItsPlaceAndKeepsItsGraphic)
{
    receive({shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {}), item(kChest, kChestGraphic, 1002, 1002),
             contained(kShirt, kShirtGraphic, kChest)});
    // The message names a graphic other than the shirt's own, so the test can tell whether it was
    // taken over. The shirt also starts inside the chest and must be unlinked there, or two
    // holders would claim it.
    receive(shard::equipItem(kShirt, 0x1518, 3, 5, kGuard, 0x0033));
    CMobile* guard = mobile(kGuard);
    CDynamicObj* shirt = find(kShirt);
    ASSERT_NE(shirt, nullptr);
    EXPECT_EQ(guard->layers[5], shirt);
    EXPECT_EQ(shirt->ContainerObj(), guard);
    EXPECT_TRUE(contents(*static_cast<CContainerObj*>(find(kChest))).empty()) << "out of the chest";
    EXPECT_EQ(shirt->graphic, kShirtGraphic) << "another mobile's item keeps its graphic";
    EXPECT_EQ(shirt->hue, 0x0033);
    EXPECT_EQ(guard->inList, 1) << "back on the draw list";
}

TEST_F(WorldObjects, AnItemEquippedOnThePlayerTakesTheGraphicAndANewContainerTileIsAContainer)
{
    CPlayerMobile* p = placePlayer();
    receive(item(kShirt, kShirtGraphic, 1001, 1001));
    // 0xC518 has both top bits set, and masking with 0x3FFF leaves 0x0518. The increment 3 is kept
    // in its own field and not added to the graphic.
    receive(shard::equipItem(kShirt, 0xC518, 3, 5, kPlayer, 0));
    CDynamicObj* shirt = find(kShirt);
    EXPECT_EQ(p->layers[5], shirt);
    EXPECT_EQ(shirt->graphic, 0x0518) << "the low 14 bits";
    EXPECT_EQ(shirt->graphicIncrement, 3);
    EXPECT_FALSE(CObjectManager::worldList.contains(shirt));
    // No bag exists yet, so this message creates it. It must be made as a container object because
    // of its tile, otherwise the coins sent next would have nowhere to go.
    receive(shard::equipItem(kBag, kBagGraphic, 0, 21, kPlayer, 0));
    ASSERT_NE(find(kBag), nullptr);
    EXPECT_TRUE(find(kBag)->IsContainer());
    EXPECT_EQ(p->layers[21], find(kBag));
    receive(contained(kCoins, kCoinsGraphic, kBag));
    EXPECT_EQ(find(kCoins)->ContainerObj(), find(kBag)) << "the worn bag holds things";
    EXPECT_EQ(p->inList, 1);
}

TEST_F(WorldObjects, EquipmentOutsideTheLayerTableOrNamingAMobileIsRefused)
{
    receive({shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {}),
             shard::mobileIncoming(state(kDog, 0xD9, 1002, 1002), {})});
    // The layer is an index into the wearer's table, so it is checked before use, with 0, 30 and
    // the largest byte value as probes. The shirt does not exist beforehand, so the refusal must
    // also come before the item is created.
    for (uint8_t layer : {0, 30, 255}) receive(shard::equipItem(kShirt, kShirtGraphic, 0, layer, kGuard, 0));
    EXPECT_EQ(find(kShirt), nullptr);
    EXPECT_NE(log().find("HandleEquipItem: layer 30 is outside the equipment table"), std::string::npos);
    receive(shard::equipItem(kDog, kShirtGraphic, 0, 5, kGuard, 0));
    EXPECT_EQ(mobile(kDog)->ContainerObj(), nullptr) << "a mobile is never worn";
    EXPECT_EQ(mobile(kGuard)->layers[5], nullptr);
    receive(shard::equipItem(kShirt, kShirtGraphic, 0, 5, 0x00000777, 0));
    EXPECT_EQ(find(kShirt), nullptr) << "no such mobile: nothing";
    // The chest is a known object but not a mobile. The kind must be checked as well as the
    // serial, because a chest has no layer table to write to.
    receive({item(kChest, kChestGraphic, 1001, 1001), shard::equipItem(kShirt, kShirtGraphic, 0, 5, kChest, 0)});
    EXPECT_EQ(find(kShirt), nullptr) << "a chest wears nothing";
    for (CMobile* m : {mobile(kGuard), mobile(kDog)}) {
        for (CDynamicObj* slot : m->layers) EXPECT_EQ(slot, nullptr);
    }
}

// ---- 0x77

TEST_F(WorldObjects, AMobileMovedTakesItsNotorietyAndQueuesItsStep)
{
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {}));
    // The guard stands at x 1001 and the message says 1002 with direction 2, so it is one step
    // east. The step goes into the move queue as a single entry with that place and direction.
    shard::MobileState s = state(kGuard, 400, 1002, 1001, 5);
    s.direction = 2;
    s.hue = 0x0044;
    receive(shard::mobileMoved(s));
    CMobile* guard = mobile(kGuard);
    EXPECT_EQ(guard->notoriety, 5);
    ASSERT_EQ(guard->moveQueueCount, 1);
    EXPECT_EQ(guard->moveQueue[0].x, 1002);
    EXPECT_EQ(guard->moveQueue[0].direction, 2);
    receive(shard::mobileMoved(state(kDog, 0xD9, 1003, 1003)));
    EXPECT_EQ(find(kDog), nullptr) << "an unknown mobile is not made by a move";
}

TEST_F(WorldObjects, ThePlayerTakesOnlyTheStatusFlagsOfAMoveAndRedrawsItsStatusWhenTheyChange)
{
    CPlayerMobile* p = placePlayer();
    int redraws = 0;
    appHooks().redrawPlayerStatus = [&] { ++redraws; };
    // Graphic, place and flags all differ from the player's, so a field wrongly taken over would
    // show. Sending the same state again later proves that the redraw depends on a change of flags
    // and not on the message arriving.
    shard::MobileState s = state(kPlayer, 401, 1009, 1009, 2);
    s.flags = StatusFlag::WarMode;
    receive(shard::mobileMoved(s));
    EXPECT_EQ(p->locX, kX) << "the player is moved by walking, not here";
    EXPECT_EQ(p->graphic, 400);
    EXPECT_EQ(p->moveQueueCount, 0);
    EXPECT_EQ(p->statusFlags, StatusFlag::WarMode);
    EXPECT_EQ(p->warMode, 1);
    EXPECT_EQ(p->notoriety, 2);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(p->inList, 1);
    receive(shard::mobileMoved(s));
    EXPECT_EQ(redraws, 1) << "unchanged flags";
}

// ---- 0x78

TEST_F(WorldObjects, AnIncomingMobileWearsItsEquipmentAndAnItemElsewhereMovesOntoIt)
{
    // The coins already lie in the chest, and the message below gives them layer 2 and the graphic
    // 0x1000. An existing item is moved and keeps its own graphic, while the shirt and the bag are
    // created from the message.
    receive({item(kChest, kChestGraphic, 1002, 1002), contained(kCoins, kCoinsGraphic, kChest)});
    shard::MobileState s = state(kGuard, 400, 1001, 1001, 3);
    s.hue = 0x0050;
    receive(shard::mobileIncoming(s, {
                                         shard::WornItem{kShirt, kShirtGraphic, 5, 0x0021},
                                         shard::WornItem{kCoins, 0x1000, 2, {}},
                                         shard::WornItem{kBag, kBagGraphic, 21, {}},
                                     }));
    CMobile* guard = mobile(kGuard);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->graphic, 400);
    EXPECT_EQ(guard->locX, 1001);
    EXPECT_EQ(guard->hue, 0x0050);
    EXPECT_EQ(guard->notoriety, 3);
    EXPECT_EQ(guard->layers[5], find(kShirt));
    EXPECT_EQ(find(kShirt)->hue, 0x0021);
    EXPECT_EQ(find(kShirt)->graphic, kShirtGraphic) << "bit 15 announced the hue";
    EXPECT_EQ(guard->layers[2], find(kCoins)) << "the item left the chest";
    EXPECT_EQ(find(kCoins)->graphic, kCoinsGraphic) << "an existing item keeps its graphic";
    EXPECT_TRUE(contents(*static_cast<CContainerObj*>(find(kChest))).empty());
    EXPECT_TRUE(find(kBag)->IsContainer());
    EXPECT_EQ(find(kBag)->hue, 0) << "no hue sent";
    EXPECT_EQ(guard->handsFull, 1);
    EXPECT_EQ(guard->inList, 1);
    receive(shard::deleteObject(kGuard));
    EXPECT_EQ(find(kShirt), nullptr) << "the worn items go with their mobile";
    EXPECT_EQ(find(kCoins), nullptr);
}

TEST_F(WorldObjects, AnIncomingMobileWithADamagedListIsSkippedWhole)
{
    // A layer past the table, an entry cut short: nothing of the message is applied.
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1001),
                                  {shard::WornItem{kShirt, kShirtGraphic, 5, {}}, shard::WornItem{kBag, kBagGraphic, 30, {}}}));
    // The shirt's entry is valid and comes before the one with layer 30, yet the shirt must not
    // exist either. This holds only if the whole list is checked before the first object is made.
    EXPECT_EQ(find(kGuard), nullptr);
    EXPECT_EQ(find(kShirt), nullptr);
    // The closing zero is left off so that the cut falls inside the entry: the whole message is 28
    // bytes, and dropping the last leaves 27 with half a hue. With the zero present, the cut would
    // only shorten the terminator.
    Bytes cut = shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {shard::WornItem{kShirt, kShirtGraphic, 5, 0x21}}, false);
    cut.resize(cut.size() - 1);
    cut[2] = static_cast<uint8_t>(cut.size());
    receive(cut);
    EXPECT_EQ(find(kGuard), nullptr);
    EXPECT_NE(log().find("HandleMobileIncoming: equipment 0x40000011 names layer 30"), std::string::npos);
    EXPECT_NE(log().find("HandleMobileIncoming: an equipment entry runs past"), std::string::npos);
    // A list that ends with the message, without its closing zero, is taken.
    receive(shard::mobileIncoming(state(kGuard, 400, 1001, 1001), {shard::WornItem{kShirt, kShirtGraphic, 5, {}}}, false));
    ASSERT_NE(mobile(kGuard), nullptr);
    EXPECT_EQ(mobile(kGuard)->layers[5], find(kShirt));
}

TEST_F(WorldObjects, AnIncomingPlayerTakesItsFlagsAndItsEquipment)
{
    CPlayerMobile* p = placePlayer();
    // The graphic 402 and the place 1005 are there to be ignored. The player's own graphic and
    // position stay, while the flags and the worn shirt are taken.
    shard::MobileState s = state(kPlayer, 402, 1005, 1005, 1);
    s.flags = 0x02;
    receive(shard::mobileIncoming(s, {shard::WornItem{kShirt, kShirtGraphic, 5, {}}}));
    EXPECT_EQ(p->locX, kX);
    EXPECT_EQ(p->graphic, 400);
    EXPECT_EQ(p->statusFlags, 0x02);
    EXPECT_EQ(p->layers[5], find(kShirt));
}

// ---- 0x89

TEST_F(WorldObjects, CorpseEquipmentStoresEachSerialAtItsLayer)
{
    shard::WorldItem corpse;
    corpse.serial = kChest;
    corpse.graphic = 8198;
    corpse.x = 1001;
    corpse.y = 1001;
    corpse.amount = 400;
    receive(shard::worldItem(corpse));
    // This must stop the test on failure, because the object is cast to CCorpse below without
    // another check.
    ASSERT_TRUE(find(kChest)->IsCorpse());
    // The entry at layer 26 must end in no slot, and the one after it, at layer 21, must still be
    // stored. An unusable layer is thus passed over and does not end the reading.
    receive(shard::corpseEquipment(kChest, {{5, kShirt}, {26, 0x40000031}, {21, kBag}}));
    auto* c = static_cast<CCorpse*>(find(kChest));
    EXPECT_EQ(c->equipment[5], kShirt);
    EXPECT_EQ(c->equipment[21], kBag);
    for (int l = 0; l < kCorpseLayers; ++l) {
        if (l == 5 || l == 21) continue;
        EXPECT_EQ(c->equipment[l], 0u) << l;
    }
    // Reading stops at layer 0, and after 40 entries.
    std::vector<std::pair<uint8_t, uint32_t>> many;
    // Entry i goes to layer 1 + i % 25. Index 39, the 40th entry, gives 1 + 14 = 15. Index 40
    // would give layer 16 and overwrite what index 15 stored there, so layer 16 still holding
    // 0x40000100 + 15 shows that reading stopped after 40.
    for (int i = 0; i < 45; ++i) many.push_back({static_cast<uint8_t>(1 + i % 25), 0x40000100u + static_cast<uint32_t>(i)});
    receive(shard::corpseEquipment(kChest, many, false));
    EXPECT_EQ(c->equipment[15], 0x40000100u + 39) << "entry 40 sets layer 15 last";
    EXPECT_EQ(c->equipment[16], 0x40000100u + 15) << "entry 41 is not read";
    receive(shard::corpseEquipment(kChest, {{3, 0x40000200}}));
    Bytes afterEnd = shard::corpseEquipment(kChest, {{4, 0x40000201}, {0, 0}, {6, 0x40000202}}, false);
    receive(afterEnd);
    EXPECT_EQ(c->equipment[4], 0x40000201u);
    EXPECT_NE(c->equipment[6], 0x40000202u) << "after layer 0";
    // A cut entry skips the message; another object than a corpse takes nothing.
    const uint32_t seven = c->equipment[7];
    Bytes cut = shard::corpseEquipment(kChest, {{8, 0x40000204}, {7, 0x40000203}}, false);
    // Two bytes less cuts the serial of the second entry, for layer 7, in half. The entry for
    // layer 8 is whole, but it must not be stored either, so the list is checked to its end before
    // the first write.
    cut.resize(cut.size() - 2);
    cut[2] = static_cast<uint8_t>(cut.size());
    receive(cut);
    EXPECT_EQ(c->equipment[7], seven);
    EXPECT_NE(c->equipment[8], 0x40000204u) << "nothing of a damaged message";
    // The bag is an ordinary item without an equipment table. The handler must find out the
    // object's kind before it stores anything, as writing through a wrong cast would damage
    // memory.
    receive({item(kBag, kBagGraphic, 1002, 1002), shard::corpseEquipment(kBag, {{5, kShirt}})});
}

// ---- any variable-length message of these handlers cut short

TEST_F(WorldObjects, EveryVariableLengthMessageCutShortChangesNothing)
{
    placePlayer();
    receive({item(kChest, kChestGraphic, 1001, 1001), contained(kBag, kBagGraphic, kChest),
             shard::mobileIncoming(state(kGuard, 400, 1002, 1002), {shard::WornItem{kShirt, kShirtGraphic, 5, {}}})});
    // The count is taken once the setup is complete, so an object made or lost by one of the cut
    // messages shows as a difference at the end.
    const int before = objectCount();
    std::vector<Bytes> full = {
        item(kCoins, kCoinsGraphic, 1001, 1000),
        shard::containerContents({shard::ContainedItem{kCoins, kCoinsGraphic, 0, 1, 1, 1, kChest, 0}}),
        shard::mobileIncoming(state(kDog, 0xD9, 1003, 1003), {shard::WornItem{0x40000050, kShirtGraphic, 5, 1}}),
        shard::corpseEquipment(kChest, {{5, kShirt}}),
        shard::mobileStatus(shard::MobileStatus{kGuard, "Guard", 1, 2, 0, true}),
        shard::mobileName(kGuard, "Guard"),
    };
    for (const Bytes& m : full) {
        // Every length from the bare header to one byte short of the whole, each a message of its own;
        // a mobile's list that ends with the message after a whole entry (or none) is whole.
        for (size_t n = 3; n + 1 < m.size(); ++n) {
            // The mobile's own fields end at byte 19, 3 for the header and 16 for the body. One
            // entry with a hue adds 9 (serial 4, graphic 2, layer 1, hue 2), which gives 28. At
            // these two lengths the message is valid and would create the dog.
            if (m[0] == 0x78 && (n == 19 || n == 28)) continue;
            Bytes cut(m.begin(), m.begin() + static_cast<long>(n));
            cut[1] = 0;
            cut[2] = static_cast<uint8_t>(n);
            receive(cut);
        }
    }
    EXPECT_EQ(objectCount(), before);
    EXPECT_EQ(find(kCoins), nullptr);
    EXPECT_EQ(find(kDog), nullptr);
    // The full contents message would have replaced the bag with the coins. The bag still being
    // the only content shows that no cut form got as far as emptying the chest.
    EXPECT_EQ(contents(*static_cast<CContainerObj*>(find(kChest))), (std::vector<uint32_t>{kBag}));
    EXPECT_EQ(stagedStatusRecord().maximumHits, 0) << "no status was staged";
}

}  // namespace
