/*
 * Checks the world's objects by building them directly, calling their methods and reading back
 * their fields and the manager's global lists. Effects that leave the model, such as texts, gumps,
 * redraws and sounds, are followed through return values or through hooks that record each call in
 * a local variable. Objects from the pools go back through Release, while many made with new are
 * deleted; either way an owner takes its worn items and contents with it, so pointers to those are
 * dead afterwards. The player and the light level are globals, and some tests depend on when they
 * are set or put back.
 */
#include "world_fixture.h"

#include "world/model/light.h"
#include "world/model/player.h"

#include "appstate/app_hooks.h"
#include "data/filemanager.h"
#include "gfx/graphic_manager.h"

#include "datagen/art_writer.h"
#include "support/temp_dir.h"

#include <cstring>
#include <map>
#include <set>

namespace {

using worldtest::WorldTest;

class ObjectsTest : public WorldTest {};

// The low 14 bits are the colour and the top two are flags. A colour of 3000 or more becomes 1
// with its flags kept: 0xCBB8 is 0xC000 + 3000 and gives 0xC001. With colour 0 only the flag
// 0x8000 is kept, so 0x4000 gives 0.
TEST(NormalizeHue, KeepsPartialHueMapsTheOutOfRangeToOneAndLeavesTheRest)
{
    struct Case {
        uint16_t in, out;
    } cases[] = {{0x8000, 0x8000}, {0, 0}, {3000, 1}, {0xCBB8, 0xC001}, {2999, 2999}, {0x4000, 0},
                 {0x7FFF, 0x4001}, {0x8001, 0x8001}, {1, 1}};
    for (const Case& c : cases) EXPECT_EQ(NormalizeHue(c.in), c.out) << std::hex << c.in;
}

TEST(ArtIds, TheNamedRangesAreInclusive)
{
    // Takes ids at the edges of the ranges. The ranges have gaps, so an id between two accepted
    // ones can still be refused: 7596 lies between 7408 and 7602 and is not flesh.
    EXPECT_TRUE(IsFleshArtId(6941) && IsFleshArtId(7408) && IsFleshArtId(7602));
    EXPECT_FALSE(IsFleshArtId(7409) || IsFleshArtId(7596));
    // 3617 lies between two accepted ids and is refused, so the ids cannot be merged into one
    // range.
    EXPECT_TRUE(IsBloodArtId(3616) && IsBloodArtId(3619) && IsBloodArtId(7442));
    EXPECT_FALSE(IsBloodArtId(3617) || IsBloodArtId(7443));
    EXPECT_TRUE(IsScrollArtId(3827) && IsScrollArtId(8044));
    EXPECT_FALSE(IsScrollArtId(3834));
    EXPECT_TRUE(IsGoldArtId(654) && IsGoldArtId(3821));
    EXPECT_TRUE(IsFixedLightGraphic(14612) && IsFixedLightGraphic(15883));
    EXPECT_FALSE(IsFixedLightGraphic(14634));
}

TEST_F(ObjectsTest, GoldShowsItsPileArtByAmountAndOtherItemsTheirDisplayedGraphic)
{
    CDynamicObj* gold = NewDynamicObj(0x40000001, 654, 0);
    // Amounts 0 and 1 show the base art, 2 to 5 the next one and 6 or more the one after. An
    // amount of 5 gives 0x4000 + 654 + 1.
    const std::pair<int, int> piles[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 1}, {6, 2}, {60000, 2}};
    for (auto [amount, step] : piles) {
        gold->amount = static_cast<uint16_t>(amount);
        EXPECT_EQ(gold->GetArt(), 0x4000 + 654 + step) << amount;
    }
    // 0x3FFF + 2 is 0x4001, which wraps at 0x4000 to graphic 1. GetArt then adds 0x4000 for the
    // item art.
    CDynamicObj* item = NewDynamicObj(0x40000002, 0x3FFF, 2);  // graphic + increment wraps in the table
    EXPECT_EQ(item->DisplayedGraphic(), 1);
    EXPECT_EQ(item->GetArt(), 0x4001);
    auto* mob = new CMobile(5, 225, 0);
    EXPECT_EQ(mob->GetArt(), 24866);
    mob->graphic = 400;
    // A body without such an art id answers -1, so callers have to check before they use the
    // result as an index.
    EXPECT_EQ(mob->GetArt(), -1);
    delete mob;
}

TEST_F(ObjectsTest, StaticAndDynamicObjectsStartAsTheirConstructorsSay)
{
    tile(70).hue = 3005;  // a default hue out of range is normalised
    // The amount sits in the low 16 bits: 0x00070009 gives 9, and the 7 above it must not leak
    // into the object.
    tile(70).amountAndKept = 0x00070009;
    // The 0x4000 offset of item art is taken off, so the object stores the plain graphic 70.
    CObj* s = NewStaticObj(70 | 0x4000);
    EXPECT_EQ(s->graphic, 70);
    EXPECT_EQ(s->amount, 9);
    EXPECT_EQ(s->hue, 1);
    // -1 in both coordinates together with detached marks an object that is not placed yet.
    EXPECT_EQ(s->locX, -1);
    EXPECT_EQ(s->locY, -1);
    EXPECT_TRUE(s->detached);
    EXPECT_FALSE(s->IsDynamic());
    // Same graphic as above, but amount and hue start at 0. A dynamic object does not take over
    // the tile's defaults.
    CDynamicObj* d = NewDynamicObj(0x40000003, 70, -1);
    EXPECT_EQ(d->amount, 0);
    EXPECT_EQ(d->hue, 0);
    EXPECT_EQ(d->graphicIncrement, -1);
    // New objects go to the head of the list. That decides which one is found when two share a
    // serial.
    EXPECT_EQ(CObjectManager::dynamicList.head, d);
    EXPECT_EQ(CObjectManager::FindObject(0x40000003), d);
    auto* hidden = new CContainerObj(0x40000004, 70, 0, false);  // not listed: not found by serial
    EXPECT_EQ(CObjectManager::FindObject(0x40000004), nullptr);
    delete hidden;
}

// The lookup by serial answers what a walk of the dynamic list from its head answers, through
// objects made, released, re-listed, renamed (a death) and made again under a serial in use.
TEST_F(ObjectsTest, TheLookupBySerialFindsWhatAWalkOfTheDynamicListFinds)
{
    // The reference answer: the first match from the head wins, so with equal serials the object
    // put in front last is the one expected.
    auto walk = [](uint32_t serial) -> CDynamicObj* {
        for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next)
            if (o->serial == serial) return o;
        return nullptr;
    };
    std::vector<CDynamicObj*> live;
    // A fixed seed keeps the sequence of operations the same from run to run, so a failing step
    // can be reached again.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits, because the low bits of this kind of generator repeat after few
        // steps. The argument n must not be zero.
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 3000; ++step) {
        // Six numbers with or without the item bit give 12 serials in all, so several live objects
        // soon share one. Those are the cases a lookup can get wrong.
        uint32_t serial = (next(2) ? kItemSerialBit : 0) | (1 + next(6));
        // With nothing alive only creation is possible. Otherwise two of the five choices create
        // and one releases, so the list tends to grow.
        switch (live.empty() ? 0 : next(5)) {
        case 0:
        case 1:
            live.push_back(serial & kItemSerialBit ? NewDynamicObj(serial, 70, 0) : new CMobile(serial, 400, 0));
            break;
        case 2: {
            size_t i = next(static_cast<uint32_t>(live.size()));
            live[i]->Release();
            live.erase(live.begin() + static_cast<long>(i));
            break;
        }
        case 3: {
            CDynamicObj* o = live[next(static_cast<uint32_t>(live.size()))];
            // Dying sets the dead bit in a mobile's serial and an item is given another serial.
            // Both rename an object while it is listed, and the lookup has to follow.
            if (o->IsMobile()) static_cast<CMobile*>(o)->Die(0, 0);
            else o->SetSerial(serial | kItemSerialBit);
            break;
        }
        default:
            // Moves an object that is already listed to the head, which can change the answer
            // among objects with the same serial.
            CObjectManager::dynamicList.pushFront(live[next(static_cast<uint32_t>(live.size()))]);
            break;
        }
        // Compares 18 serials after every step, including those nobody holds, so a stale entry
        // shows at the step that caused it.
        for (uint32_t s = 1; s <= 6; ++s)
            for (uint32_t bits : {0u, kItemSerialBit, kDeadSerialBit})
                ASSERT_EQ(CObjectManager::FindObject(s | bits), walk(s | bits)) << step << " " << (s | bits);
    }
    for (CDynamicObj* o : live) o->Release();
    EXPECT_EQ(CObjectManager::FindObject(kItemSerialBit | 1), nullptr);
}

TEST_F(ObjectsTest, PoolsBuildBlocksAndRecycleReleasedObjects)
{
    // Counts are compared with a snapshot, since objects from elsewhere may already be in use.
    ObjPoolCounts before = staticPoolCounts();
    std::vector<CObj*> taken;
    // One more than a block of 512, so at least two blocks must exist, 1024 objects.
    for (int i = 0; i < 513; ++i) taken.push_back(NewStaticObj(1));
    ObjPoolCounts after = staticPoolCounts();
    EXPECT_EQ(after.inUse, before.inUse + 513);
    EXPECT_GE(after.everAllocated, 1024);
    EXPECT_EQ(after.everAllocated % 512, 0);
    CObj* back = taken.back();
    back->Release();
    EXPECT_EQ(staticPoolCounts().inUse, after.inUse - 1);
    // The object released last comes back first. It is still listed once in taken, so the loop
    // below releases it exactly once.
    EXPECT_EQ(NewStaticObj(2), back) << "the free list hands the released object out again";
    EXPECT_EQ(back->graphic, 2);
    for (CObj* o : taken) o->Release();
    EXPECT_EQ(staticPoolCounts().inUse, before.inUse);

    ObjPoolCounts dyn = dynamicPoolCounts();
    CDynamicObj* d = NewDynamicObj(0x40000005, 1, 0);
    EXPECT_EQ(dynamicPoolCounts().inUse, dyn.inUse + 1);
    // Dynamic objects come from a pool of their own, which grows in blocks of 64.
    EXPECT_EQ(dynamicPoolCounts().everAllocated % 64, 0);
    d->Release();
    EXPECT_EQ(dynamicPoolCounts().inUse, dyn.inUse);
    EXPECT_EQ(CObjectManager::FindObject(0x40000005), nullptr);
}

TEST_F(ObjectsTest, OverheadTextsKeepAtMostThreeOfSpeechTypeZero)
{
    std::vector<std::string> made, deleted;
    std::map<void*, std::string> barks;
    bool flagWhileDeleting = false;
    int next = 1;
    worldHooks().createBark = [&](CObj&, const char* text, uint16_t, int, CGump*, int) {
        // The handles are just counter values, used as keys and never dereferenced. Counting
        // starts at 1 because 0 would be a null bark.
        void* b = reinterpret_cast<void*>(static_cast<uintptr_t>(next++));
        barks[b] = text;
        made.push_back(text);
        return b;
    };
    worldHooks().deleteBark = [&](void* b) {
        deleted.push_back(barks[b]);
        // Keeps the flag's value from the latest deletion, so after the Release at the end it
        // tells about that release.
        flagWhileDeleting = CObj::deletingTexts;
    };
    CObj* o = NewStaticObj(1);
    o->AddText("one", 0, 3, nullptr, 0);
    // Speech type 6 does not make room for speech of type 0: this text survives all the trimming
    // below, although it is older than most of what is dropped.
    o->AddText("system", 0, 3, nullptr, 6);
    o->AddText("two", 0, 3, nullptr, 0);
    o->AddText("three", 0, 3, nullptr, 0);
    // Adding "three" pushed out "one", the oldest text of type 0. Two of that type and the system
    // text remain.
    EXPECT_EQ(deleted, (std::vector<std::string>{"one"}));
    EXPECT_EQ(o->TextCount(), 3);
    EXPECT_EQ(o->TextCount(0), 2);
    o->AddText("four", 0, 3, nullptr, 0);
    EXPECT_EQ(deleted, (std::vector<std::string>{"one", "two"}));
    // Drops the oldest text of type 0 without adding one: "three" goes, "four" and the system text
    // stay.
    o->TrimTexts();
    EXPECT_EQ(deleted, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(o->TextCount(), 2);
    // Replaces the speech of type 0, so "four" is deleted and "five" takes its place. The text of
    // type 6 is left alone.
    o->SetText("five", 0, 3, nullptr);
    EXPECT_EQ(deleted.back(), "four");
    EXPECT_EQ(o->TextCount(), 2);  // "system" and "five"
    o->ClearTexts();
    EXPECT_EQ(o->TextCount(), 1);
    EXPECT_EQ(o->texts->speechType, 6);
    // A bark that goes away by itself only leaves the chain.
    void* systemBark = o->texts->bark;
    // The bark is already going away, so ForgetText takes it out of the chain without calling
    // deleteBark. The count of 5 deletions stays as it was.
    o->ForgetText(systemBark);
    EXPECT_EQ(o->TextCount(), 0);
    EXPECT_EQ(deleted.size(), 5u);
    o->AddText("last", 0, 3, nullptr, 2);
    // Unlike ClearTexts, a release also deletes texts of other types, here one of type 2.
    o->Release();
    EXPECT_EQ(deleted.back(), "last");
    EXPECT_TRUE(flagWhileDeleting) << "a release deletes its texts with the flag raised";
    EXPECT_FALSE(CObj::deletingTexts);
}

TEST_F(ObjectsTest, AMobileTurningHiddenLosesItsBoundGumpsOnce)
{
    std::vector<CObj*> cleared;
    // Records one entry per call, so the test can tell the change to hidden from merely being
    // hidden.
    worldHooks().deleteGumpsBoundTo = [&](CObj& o) { cleared.push_back(&o); };
    auto* m = new CMobile(7, 400, 0);
    m->SetStatusFlags(StatusFlag::Hidden);
    m->SetStatusFlags(StatusFlag::Hidden);  // stays hidden: nothing more
    m->SetStatusFlags(0);                   // visible again: nothing reopened or closed
    // The mobile was visible in between, so this is a second change to hidden. It gives the second
    // entry in the list.
    m->SetStatusFlags(StatusFlag::Hidden | StatusFlag::WarMode);
    EXPECT_EQ(cleared, (std::vector<CObj*>{m, m}));
    EXPECT_EQ(m->warMode, 1);
    m->graphic = 402;  // a ghost is never in war mode
    m->SetStatusFlags(StatusFlag::WarMode);
    EXPECT_EQ(m->warMode, 0);
    // The player turns hidden in the same way, but the count stays at 2.
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    CObjectManager::player->SetStatusFlags(StatusFlag::Hidden);
    EXPECT_EQ(cleared.size(), 2u) << "the player's own gumps stay";
    EXPECT_EQ(CObjectManager::player->statusFlags, StatusFlag::Hidden);
    delete m;
}

TEST_F(ObjectsTest, MovableByStatusFlagOrByWeight)
{
    // 90 is the heaviest weight that can still be moved and 91 the lightest that cannot.
    tile(80).weight = 90;
    tile(81).weight = 91;
    tile(82).weight = 255;
    EXPECT_TRUE(NewDynamicObj(0x40000010, 80, 0)->IsMovable());
    EXPECT_FALSE(NewDynamicObj(0x40000011, 81, 0)->IsMovable());
    CDynamicObj* heavy = NewDynamicObj(0x40000012, 82, 0);
    EXPECT_FALSE(heavy->IsMovable());
    // The status flag alone is enough, even with weight 255.
    heavy->statusFlags = StatusFlag::Movable;
    EXPECT_TRUE(heavy->IsMovable());
    auto* m = new CMobile(8, 400, 0);
    EXPECT_FALSE(m->IsMovable());
    delete m;
}

TEST_F(ObjectsTest, NamesArePluralForStackablePilesOfMoreThanOne)
{
    tile(90).flags = TileFlag::Stackable | TileFlag::ArticleA;
    // Between the percent signs the plural ending stands before the slash and the singular one
    // after it: "loa" + "f" for one, "loa" + "ves" for several.
    std::strcpy(tile(90).name, "loa%ves/f%");
    CDynamicObj* bread = NewDynamicObj(0x40000020, 90, 0);
    bread->amount = 1;
    EXPECT_STREQ(bread->GetName(), "a loaf");
    bread->amount = 4;
    // A pile gets no article, and GetName does not put the amount in front.
    EXPECT_STREQ(bread->GetName(), "loaves");
    EXPECT_TRUE(bread->IsPile());
}

TEST_F(ObjectsTest, DyingSetsTheDeadBitRecordsTheCorpseAndPlaysTheDeathAction)
{
    // The action depends on the body and on the kind of fall: body 100 plays 131 for kind 0 and
    // 130 for kind 1. The frame count is mostly 5, but 15 for body 160.
    struct Case {
        int body, fall, action, frames;
    } cases[] = {{100, 0, 131, 5}, {100, 1, 130, 5}, {160, 0, 136, 15}, {300, 0, 140, 5},
                 {300, 1, 136, 5}, {400, 0, 150, 5}, {401, 2, 149, 5}};
    // Each case gets a serial of its own, so its entry in the death table cannot be mistaken for
    // that of another case.
    uint32_t serial = 0x1234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto* m = new CMobile(serial, c.body, 0);
        m->lightByte = 3;
        m->Die(0x40009000 + serial, c.fall);
        // The number stays and only the top bit is added: 0x1234 becomes 0x80001234. From then on
        // the mobile is found under the new serial.
        EXPECT_EQ(m->serial, 0x80000000u | serial);
        EXPECT_EQ(m->animAction, c.action);
        EXPECT_EQ(m->animFrameCount, c.frames);
        EXPECT_EQ(m->animRepeatCount, 1);
        EXPECT_TRUE(m->animating);
        ASSERT_FALSE(CObjectManager::deathTable().empty());
        // The reference points into the table, so it may only be used until the mobile is deleted
        // below, which removes the entry.
        const DeathEntry& e = CObjectManager::deathTable().back();
        EXPECT_EQ(e.corpseSerial, 0x40009000 + serial);
        EXPECT_EQ(e.deadSerial, 0x80000000u | serial);
        EXPECT_EQ(e.direction, 3);
        EXPECT_EQ(e.fallKind, c.fall);
        delete m;  // its death entries go with it, and nothing else is released
        EXPECT_FALSE(CObjectManager::IsInDeathTable(0, 0x80000000u | serial));
        ++serial;
    }
}

TEST_F(ObjectsTest, RemovingADeathEntryTurnsTheCorpseAndReleasesTheDeadUnlessKept)
{
    auto* corpse = new CCorpse(0x40000100, 8198);
    corpse->AddToWorld(50, 50, 0);
    auto* m = new CMobile(0x55, 400, 0);
    m->lightByte = 5;
    // Dying names the corpse by serial, which ties the mobile to the corpse made above. The
    // direction 5 is recorded with it.
    m->Die(0x40000100, 0);
    // Asked with the new serial, the one with the dead bit, not with 0x55.
    EXPECT_EQ(CObjectManager::GetDeathCorpse(0x80000055), corpse);
    std::set<CObj*> gone;
    // Stores addresses for comparison only, because the mobile is gone once the entry has been
    // removed.
    watch([&](CObj& o) { gone.insert(&o); });
    CObjectManager::RemoveDeathEntry(0x40000100, 0, false);
    // The corpse takes over the direction recorded at death, 5, with 0x80 added.
    EXPECT_EQ(corpse->lightByte, 0x80 | 5);
    EXPECT_TRUE(gone.count(m));
    EXPECT_FALSE(CObjectManager::IsInDeathTable(0x40000100, 0));
}

TEST_F(ObjectsTest, AnimateStoresTheStateUnlessASequenceRecordsIt)
{
    std::vector<CMobile*> animated;
    worldHooks().addToAnimationList = [&](CMobile& m) { animated.push_back(&m); };
    auto* m = new CMobile(9, 400, 0);
    m->AddToWorld(10, 10, 0);
    m->Animate(12, 7, 2, 3, true, true);
    EXPECT_TRUE(m->animating);
    // Started with both flags set, the animation begins at the last of its 7 frames, which is 6.
    EXPECT_EQ(m->animFrame, 6);
    EXPECT_EQ(m->animRepeatCounter, 2);
    EXPECT_EQ(m->animDelayCounter, 0);
    EXPECT_EQ(m->GetAnimFrame(), 6);
    EXPECT_TRUE(m->inList);
    EXPECT_EQ(animated, (std::vector<CMobile*>{m}));
    m->StopAnimation();
    // -1 says that no animation is running, so it must not be taken for a frame number.
    EXPECT_EQ(m->GetAnimFrame(), -1);
    // A hook that answers true has taken the call over, and Animate then leaves the mobile's own
    // state untouched.
    worldHooks().recordAnimate = [](CMobile&, int, int, int, int, bool, bool) { return true; };
    m->Animate(3, 5, 0, 1, false, false);
    EXPECT_FALSE(m->animating) << "recorded only";
    // A mobile that is not shown is not put into the draw list by an animation.
    worldHooks().recordAnimate = nullptr;
    // Never added to the world, unlike the first mobile, so there is no place where it could be
    // drawn.
    auto* held = new CMobile(10, 400, 0);
    held->Animate(3, 5, 0, 1, false, false);
    EXPECT_FALSE(held->inList);
    delete held;
}

TEST_F(ObjectsTest, MovesPerTileTakesWalkRunOrTheLongerFall)
{
    // Body 400 walks 8 and runs 4 frames per tile in this "animinfo.mul".
    testkit::TempDir install{"zqanim"};
    // Two values per body, walk then run. Bodies 0 to 999 get 4 and 2, and body 400 is then given
    // values that differ from both.
    std::vector<std::array<uint8_t, 2>> speeds(1000, std::array<uint8_t, 2>{4, 2});
    speeds[400] = {8, 4};
    ASSERT_TRUE(testkit::writeBinaryFile(install.file("animinfo.mul"), datagen::encodeAnimInfo(speeds)));
    // The folder has to be set before startup, and the speeds are loaded between startup and
    // shutdown. They stay available after the files are closed.
    FileManager::useInstallFolder(install.path());
    FileManager::startup();
    GraphicManager::LoadAnimInfo();
    FileManager::shutdown();
    auto* m = new CMobile(11, 400, 0);
    EXPECT_EQ(m->MovesPerTile(), 8);
    m->running = 1;
    EXPECT_EQ(m->MovesPerTile(), 4);
    m->falling = 1;
    m->fallHeight = 30;  // 30 / 11 * 2 = 4
    // 8 + 4 = 12: a fall counts from the walk value, although the mobile is still marked as
    // running with 4 per tile.
    EXPECT_EQ(m->MovesPerTile(), 12);
    m->falling = 0;
    // 2000 is beyond the 1000 bodies in the file, so the answer must not be read from the table.
    m->graphic = 2000;  // no speeds for such a body: the defaults
    EXPECT_EQ(m->MovesPerTile(), 2);
    m->running = 0;
    EXPECT_EQ(m->MovesPerTile(), 4);
    delete m;
}

TEST_F(ObjectsTest, FootstepsFallOnTheFramesOfTheWalkAndRideActions)
{
    auto* m = new CMobile(12, 400, 0);
    struct Case {
        int frame;
        bool run, mounted;
        // 0 means no sound. On foot, frames 1 and 10 give 299 and frames 6 and 15 give 300. Riding
        // at a run uses 297 and 298 on frames 1, 3 and 5, and riding at a walk sounds on frame 1
        // but not on frame 6.
        int sound;
    } cases[] = {{1, false, false, 299}, {6, false, false, 300}, {10, false, false, 299}, {15, true, false, 300},
                 {2, false, false, 0},   {1, true, true, 297},   {3, true, true, 298},    {5, true, true, 297},
                 {1, false, true, 299},  {6, false, true, 0}};
    CDynamicObj* mount = NewDynamicObj(0x40000200, 0x3EA0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        m->walkFrame = c.frame;
        m->running = c.run;
        // The mount is put on or taken off only when a case differs from the one before.
        // RemoveFromWorld detaches it without releasing it, so the same object serves again.
        if (c.mounted && !m->layers[kMountLayer]) mount->SetEquipLayer(m, kMountLayer);
        if (!c.mounted && m->layers[kMountLayer]) mount->RemoveFromWorld();
        EXPECT_EQ(m->StepSoundId(), c.sound);
    }
    // Frame 1 would sound. Each check below adds one reason for silence and takes it back before
    // the next, so every reason is tested by itself.
    m->walkFrame = 1;
    m->standing = 1;
    EXPECT_EQ(m->StepSoundId(), 0);
    m->standing = 0;
    m->statusFlags = StatusFlag::Hidden;
    EXPECT_EQ(m->StepSoundId(), 0);
    m->statusFlags = 0;
    m->graphic = 300;
    EXPECT_EQ(m->StepSoundId(), 0);
    m->graphic = 400;
    m->Animate(30, 5, 0, 1, false, false);  // action 30 has no footsteps
    m->animFrame = 1;
    EXPECT_EQ(m->StepSoundId(), 0);
    delete m;
}

TEST_F(ObjectsTest, NotorietyIsReadModuloOneHundredAndTheFirstHighValueIsRemembered)
{
    auto* m = new CMobile(13, 400, 0);
    m->notoriety = 1;
    EXPECT_FALSE(m->IsNotInnocent());
    EXPECT_TRUE(m->IsNotHostile());
    m->notoriety = 5;
    EXPECT_TRUE(m->IsNotInnocent());
    EXPECT_FALSE(m->IsNotHostile());
    // The flag is a global and must still be down here, or the check after the value 106 would
    // prove nothing.
    EXPECT_FALSE(g_notorietyAbove100Seen);
    m->notoriety = 106;
    // 106 is read as 6. Reading a value above 100 also raises the flag, so the flag is checked
    // after this call.
    EXPECT_EQ(m->GetNotoriety(), 6);
    EXPECT_TRUE(g_notorietyAbove100Seen);
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    CObjectManager::player->notoriety = 1;
    // For the player notoriety 1 counts as not innocent, whereas the other mobile with the same
    // value did not.
    EXPECT_TRUE(CObjectManager::player->IsNotInnocent());
    EXPECT_TRUE(CObjectManager::player->IsNotHostile());
    // The player's notoriety redraws every mobile; another's only itself.
    auto* other = new CMobile(14, 400, 0);
    m->AddToWorld(10, 10, 0);
    other->AddToWorld(12, 10, 0);
    // Placing the mobiles already marked them for redrawing, so the record is emptied before the
    // change under test.
    dirty.clear();
    m->SetNotoriety(3);
    EXPECT_EQ(dirty.size(), 1u);
    dirty.clear();
    // Two redraws for the two mobiles in the world. The player was never placed and adds none.
    CObjectManager::player->SetNotoriety(2);
    EXPECT_EQ(dirty.size(), 2u);
    delete m;
    delete other;
}

// The player's personal light lightens the server's darkness once: the global level stays the
// server's, and a change while in the world redraws the view and the radar.
TEST_F(ObjectsTest, ThePlayersPersonalLightLightensTheDarknessAndLeavesTheGlobalLevel)
{
    int radar = 0;
    worldHooks().refreshRadar = [&] { ++radar; };
    // Larger values are darker. The player's light is subtracted from this level when
    // DarknessLevel is asked: 20 - 5 = 15.
    thelightthingie::globalLightLevel = 20;
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    CPlayerMobile* p = CObjectManager::player;
    p->SetPersonalLight(5);  // not in the world: stored only
    EXPECT_EQ(radar, 0);
    EXPECT_EQ(thelightthingie::DarknessLevel(), 15);
    p->AddToWorld(10, 10, 0);
    // Entering the world refreshes the radar once by itself, because the light stored before now
    // takes effect.
    EXPECT_EQ(radar, 1);
    p->SetPersonalLight(8);
    EXPECT_EQ(radar, 2);
    EXPECT_EQ(thelightthingie::globalLightLevel, 20) << "the server's level is not moved";
    EXPECT_EQ(thelightthingie::DarknessLevel(), 12);
    p->SetPersonalLight(30);
    // 20 - 30 would be -10, so the result is held at 0.
    EXPECT_EQ(thelightthingie::DarknessLevel(), 0) << "never below no darkness";
    p->RemoveFromWorld();
    EXPECT_EQ(thelightthingie::globalLightLevel, 20);
    auto* m = new CMobile(20, 400, 0);
    m->AddToWorld(10, 10, 0);
    m->SetPersonalLight(9);
    EXPECT_EQ(m->personalLight, 0) << "only the player's counts";
    delete m;
    // The level is a global, and later tests would otherwise start in the dark.
    thelightthingie::globalLightLevel = 0;
}

TEST_F(ObjectsTest, WalkKeysFillTheFirstFreeSlotAndAreTakenInSlotOrder)
{
    CPlayerMobile p(1, 400, 0);
    // 0 stands for no key, which is also what an empty store gives.
    EXPECT_EQ(p.TakeWalkKey(), 0u);
    EXPECT_EQ(p.AddWalkKey(11), 0);
    EXPECT_EQ(p.AddWalkKey(22), 1);
    EXPECT_EQ(p.AddWalkKey(33), 2);
    EXPECT_EQ(p.TakeWalkKey(), 11u);
    EXPECT_EQ(p.TakeWalkKey(), 22u);
    // The first two keys have been taken, so slots 0 and 1 are free again while 33 still sits in
    // slot 2. The new key goes into the lowest free slot.
    EXPECT_EQ(p.AddWalkKey(44), 0);
    EXPECT_EQ(p.AddWalkKey(55), 1);
    // Slot 2 is still occupied by 33, so this key moves on to slot 3.
    EXPECT_EQ(p.AddWalkKey(66), 3);
    EXPECT_EQ(p.AddWalkKey(77), 4);
    EXPECT_EQ(p.AddWalkKey(88), 5) << "all five full: dropped";
    // Writes straight into a slot whether or not it is free, so 77 is replaced by 99.
    EXPECT_EQ(p.SetWalkKey(99, 4), 4);
    // An index outside 0 to 4 is returned unchanged and nothing is stored, as the keys taken below
    // show.
    EXPECT_EQ(p.SetWalkKey(1, 7), 7);
    EXPECT_EQ(p.SetWalkKey(1, -1), -1);
    // Keys come out by slot and not by age: 33 was added before 44 and 55 but follows them. 88 was
    // dropped and 77 overwritten, so neither appears.
    uint32_t expected[] = {44, 55, 33, 66, 99};
    for (uint32_t k : expected) EXPECT_EQ(p.TakeWalkKey(), k);
    EXPECT_EQ(p.TakeWalkKey(), 0u);
    EXPECT_EQ(p.lastStrength, -1);
    EXPECT_EQ(p.lastDexterity, -1);
    EXPECT_EQ(p.lastIntelligence, -1);
}

TEST_F(ObjectsTest, MapPinsAreEditedByPosition)
{
    auto* map = new CMapObj(0x40000300, 0x14EB, 0, true);
    // Reads the chain from the head, so the index in the result is the position EditPins works
    // with.
    auto pins = [&] {
        std::vector<std::pair<int, int>> out;
        for (CMapObj::Pin* p = map->pins; p; p = p->next) out.push_back({p->x, p->y});
        return out;
    };
    // The first argument chooses the edit: 1 appends, 2 inserts before a position, 3 changes a
    // pin, 4 removes one and 5 clears them all. Adding answers with the new number of pins.
    EXPECT_EQ(map->EditPins(1, 0, 10, 20), 1);
    EXPECT_EQ(map->EditPins(1, 0, 30, 40), 2);
    EXPECT_EQ(map->EditPins(2, 0, 1, 2), 3);    // at the head
    EXPECT_EQ(map->EditPins(2, 2, 5, 6), 4);    // before the third
    EXPECT_EQ(map->EditPins(2, 200, 7, 8), 5);  // past the end: appended
    EXPECT_EQ(pins(), (std::vector<std::pair<int, int>>{{1, 2}, {10, 20}, {5, 6}, {30, 40}, {7, 8}}));
    // The coordinates are cut to 16 bits with sign: 70000 - 65536 = 4464. The pin at position 1,
    // which was {10, 20}, is changed in place.
    EXPECT_NE(map->EditPins(3, 1, -3, 70000), 0);  // y as a signed 16-bit value
    EXPECT_EQ(pins()[1], (std::pair<int, int>{-3, static_cast<int16_t>(70000)}));
    EXPECT_EQ(map->EditPins(3, 9, 0, 0), 0);   // no such pin: nothing
    // Only the low 8 bits of the position count. This removes the head pin {1, 2} and answers with
    // the 4 that remain, so the changed pin comes first.
    EXPECT_EQ(map->EditPins(4, 256, 0, 0), 4);  // position 256 is position 0
    EXPECT_EQ(pins().front(), (std::pair<int, int>{-3, static_cast<int16_t>(70000)}));
    // Nothing is removed, and the answer is again the number of pins, still 4.
    EXPECT_EQ(map->EditPins(4, 50, 0, 0), 4);  // no such pin
    // An edit number outside 1 to 5 leaves the pins alone and answers 8, which here is not a
    // count.
    EXPECT_EQ(map->EditPins(9, 0, 0, 0), 8);
    EXPECT_EQ(map->EditPins(5, 0, 0, 0), 0);
    EXPECT_TRUE(pins().empty());
    // Leaves one pin in place, so the destructor has something to free.
    map->EditPins(1, 0, 1, 1);
    delete map;  // frees its pins
}

TEST_F(ObjectsTest, ACorpseKeepsTheSerialsOfItsTwentySixLayersAndRefusesOthers)
{
    auto* corpse = new CCorpse(0x40000800, 8198);
    // 25 is the last valid layer. 26 and -1 are the nearest indices outside the table and are
    // refused before anything is written.
    EXPECT_TRUE(corpse->SetEquipmentSerial(25, 0x40000801));
    EXPECT_TRUE(corpse->SetEquipmentSerial(0, 0x40000802));
    EXPECT_FALSE(corpse->SetEquipmentSerial(26, 0x40000803));
    EXPECT_FALSE(corpse->SetEquipmentSerial(-1, 0x40000804));
    EXPECT_EQ(corpse->equipment[25], 0x40000801u);
    EXPECT_EQ(corpse->equipment[0], 0x40000802u);
    // The layers in between are still 0, so the two refused calls did not write into the table.
    for (int l = 1; l < 25; ++l) EXPECT_EQ(corpse->equipment[l], 0u);
    EXPECT_EQ(corpse->GetHeight(), 6);
    EXPECT_EQ(corpse->GetTileFlags(), 0u);
    delete corpse;
}

TEST_F(ObjectsTest, ContainersKeepTheirContentsInTheOrderTheirKindWants)
{
    auto order = [](CContainerObj* c) {
        std::vector<uint32_t> out;
        // Contents are chained through worldLinks. The cast holds because the test puts nothing
        // but dynamic objects into these containers.
        for (CObj* o = c->contents; o; o = o->worldLinks.next) out.push_back(static_cast<CDynamicObj*>(o)->serial);
        return out;
    };
    auto* vendor = new CMobile(0x70, 400, 0);
    auto* buyList = new CContainerObj(0x40000400, 11000, 0, true);
    // The buy list must be worn before it is filled, because the shop hook is told which vendor
    // the entry belongs to.
    buyList->SetEquipLayer(vendor, 26);
    std::vector<std::pair<CObj*, uint32_t>> shopCalls;
    worldHooks().shopEntryChanged = [&](CObj& v, uint32_t serial) { shopCalls.push_back({&v, serial}); };
    auto* board = new CContainerObj(0x40000401, 4006, 0, true);
    auto* book = new CContainerObj(0x40000402, 3834, 0, true);
    auto* bag = new CContainerObj(0x40000403, 3701, 0, true);
    int serial = 0x40000500;
    // Each round makes one object per container, so serials within a container are 4 apart. The
    // value 10 comes twice to show how equal keys are ordered.
    for (int v : {30, 10, 20, 10}) {
        NewDynamicObj(static_cast<uint32_t>(serial++), 1, 0)->AddToContainer(buyList, v, 0, 0);
        NewDynamicObj(static_cast<uint32_t>(serial++), 1, 0)->AddToContainer(board, 0, v, 0);
        CDynamicObj* spell = NewDynamicObj(static_cast<uint32_t>(serial++), 1, 0);
        // The amount is what the book sorts by, so it has to be set before the object is added.
        spell->amount = static_cast<uint16_t>(v);
        spell->AddToContainer(book, 0, 0, 0);
        NewDynamicObj(static_cast<uint32_t>(serial++), 1, 0)->AddToContainer(bag, v, v, 0);
    }
    // Serials by insertion: buy list 500, 504, 508, 50C; board 501...; book 502...; bag 503...
    EXPECT_EQ(order(buyList), (std::vector<uint32_t>{0x4000050C, 0x40000504, 0x40000508, 0x40000500}));
    // The board falls by y: 30, 20, 10, 10, again with the later of two equals in front.
    EXPECT_EQ(order(board), (std::vector<uint32_t>{0x40000501, 0x40000509, 0x4000050D, 0x40000505}));
    // The book rises by amount. The bag below does not sort at all and simply puts the newest in
    // front.
    EXPECT_EQ(order(book), (std::vector<uint32_t>{0x4000050E, 0x40000506, 0x4000050A, 0x40000502}));
    EXPECT_EQ(order(bag), (std::vector<uint32_t>{0x4000050F, 0x4000050B, 0x40000507, 0x40000503}));
    // One call for each item put into the buy list. The other three containers tell the shop
    // nothing.
    ASSERT_EQ(shopCalls.size(), 4u);
    EXPECT_EQ(shopCalls[0].first, vendor);
    // Leaving the buy list tells the vendor's shop window too.
    CDynamicObj* first = CObjectManager::FindObject(0x40000504);
    first->Release();
    EXPECT_EQ(shopCalls.back().second, 0x40000504u);
    EXPECT_EQ(order(buyList), (std::vector<uint32_t>{0x4000050C, 0x40000508, 0x40000500}));
    // Nothing goes into itself or into what it holds.
    bag->SetEquipLayer(vendor, 21);
    // The vendor wears the bag, so putting the vendor into it would close a circle that a walk up
    // the containers could not leave. The call changes nothing.
    vendor->AddToContainer(bag, 0, 0, 0);
    EXPECT_EQ(vendor->container, nullptr);
    EXPECT_TRUE(bag->IsInside(vendor));
    delete board;
    delete book;
    delete vendor;  // with its buy list and bag, and their contents
    EXPECT_EQ(CObjectManager::FindObject(0x40000500), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(0x40000503), nullptr);
}

TEST_F(ObjectsTest, EquipmentSetsAndClearsTheHandAndMountFlags)
{
    auto* m = new CMobile(0x71, 400, 0);
    CDynamicObj* sword = NewDynamicObj(0x40000600, 0x13B9, 0);
    CDynamicObj* horse = NewDynamicObj(0x40000601, 0x3EA2, 0);
    // Layer 1 is a hand and sets handsFull, just as the mount layer sets mounted. Both flags are
    // kept in step with the layer table.
    sword->SetEquipLayer(m, 1);
    horse->SetEquipLayer(m, kMountLayer);
    EXPECT_TRUE(m->handsFull);
    EXPECT_TRUE(m->mounted);
    EXPECT_TRUE(sword->IsEquippedOnContainerMobile());
    // Taken off but not released: the flag and the slot are cleared, and the horse stays findable
    // by its serial.
    horse->RemoveFromWorld();
    EXPECT_FALSE(m->mounted);
    EXPECT_EQ(m->layers[kMountLayer], nullptr);
    EXPECT_TRUE(horse->detached);
    // A second item on the same slot replaces the first one, which leaves the world.
    CDynamicObj* axe = NewDynamicObj(0x40000602, 0x0F49, 0);
    // The slot is occupied, so the sword is released and its pointer is dead from here on. The
    // hand flag must still be up afterwards, as the axe now fills the slot.
    axe->SetEquipLayer(m, 1);
    EXPECT_EQ(m->layers[1], axe);
    EXPECT_EQ(CObjectManager::FindObject(0x40000600), nullptr) << "the replaced sword is released";
    EXPECT_TRUE(m->handsFull);
    delete m;
    EXPECT_EQ(CObjectManager::FindObject(0x40000602), nullptr) << "released with the mobile";
    EXPECT_EQ(CObjectManager::FindObject(0x40000601), horse) << "it had left the mobile before";
}

// Replaced equipment, what was sent into the player's serial, its layers 26-29 and objects left
// outside the world are all gone once the world is left: only the player stays.
TEST_F(ObjectsTest, LeavingTheWorldReleasesEverythingButThePlayer)
{
    CObjectManager::player = new CPlayerMobile(0x11, 400, 0);
    CPlayerMobile* p = CObjectManager::player;
    auto* guard = new CMobile(0x71, 400, 0);
    // Each item replaces the one before on layer 1, so 999 are released along the way and one
    // remains.
    for (uint32_t i = 0; i < 1000; ++i) NewDynamicObj(0x40001000 + i, 0x13B9, 0)->SetEquipLayer(guard, 1);
    for (int layer = 26; layer < kMobileLayers; ++layer)
        NewDynamicObj(0x40002000 + static_cast<uint32_t>(layer), 0x0E75, 0)->SetEquipLayer(p, layer);
    // The pack is never placed in the world, so neither it nor its content can be reached through
    // the world list.
    auto* pack = new CContainerObj(0x40003000, 0x0E75, 0, true);
    NewDynamicObj(0x40003001, 0x0EED, 0)->AddToContainer(p, 1, 1, 0);
    NewDynamicObj(0x40003002, 0x0EED, 0)->AddToContainer(pack, 1, 1, 0);
    NewDynamicObj(0x40003003, 0x0EED, 0);  // never placed
    guard->AddToWorld(1000, 1000, 0);
    // Player, guard, the last of the 1000 items, four on layers 26 to 29, the pack, the item in
    // the player, the item in the pack and the one never placed: 11.
    EXPECT_EQ(CObjectManager::dynamicList.count(), 1 + 1 + 1 + 4 + 1 + 1 + 1 + 1);
    CObjectManager::DeleteAllButPlayer();
    // The player is the head and has no successor, so nothing else is listed. The player's own
    // contents and layers must be empty too, or they would point to released objects.
    EXPECT_EQ(CObjectManager::dynamicList.head, p);
    EXPECT_EQ(p->dynLinks.next, nullptr);
    EXPECT_EQ(p->contents, nullptr);
    for (CDynamicObj* item : p->layers) EXPECT_EQ(item, nullptr);
}

TEST_F(ObjectsTest, LightSourcesJoinTheLightListInTheWorldAndWhenWorn)
{
    tile(0x0A22).flags = TileFlag::LightSource;
    std::vector<const CObj*> invalidated;
    worldHooks().invalidateLightArea = [&](const CObj& o) { invalidated.push_back(&o); };
    CDynamicObj* lamp = NewDynamicObj(0x40000700, 0x0A22, 0);
    lamp->AddToWorld(5, 5, 0);
    EXPECT_TRUE(lamp->inLightList);
    EXPECT_TRUE(CObjectManager::lightList.contains(lamp));
    // No light flag is set for this graphic. It counts as a light by its number alone.
    CObj* brazier = NewStaticObj(14620);  // always a light source
    brazier->AddToWorld(6, 6, 0);
    EXPECT_TRUE(brazier->inLightList);
    auto* m = new CMobile(0x72, 400, 0);
    m->AddToWorld(7, 7, 0);
    // The lamp moves from the ground onto the mobile and has to stay a light source while worn.
    lamp->SetEquipLayer(m, 2);
    EXPECT_TRUE(lamp->inLightList);
    // Placing and wearing the lamp may have reported areas already, so only the next call is
    // counted.
    invalidated.clear();
    m->InvalidateLights();
    EXPECT_EQ(invalidated, (std::vector<const CObj*>{lamp}));
    // Releases the worn lamp as well, which must leave the light list with it. The brazier then
    // stands at the head.
    delete m;
    EXPECT_FALSE(CObjectManager::lightList.contains(lamp));
    EXPECT_EQ(CObjectManager::lightList.head, brazier);
}

TEST_F(ObjectsTest, HighlightedMobilesLoseTheirMarkWhenTheyLeaveTheList)
{
    HighlightedMobileList::Clear();  // empty: nothing
    EXPECT_EQ(HighlightedMobileList::head, nullptr);
    auto* a = new CMobile(0x81, 400, 0);
    auto* b = new CMobile(0x82, 400, 0);
    HighlightedMobileList::Add(a);
    EXPECT_TRUE(a->flagged);
    // Remove takes the list node, not the mobile, so the node is looked up first. Taking out the
    // last one must reset both head and tail.
    HighlightedMobileList::Remove(HighlightedMobileList::Find(a));
    EXPECT_FALSE(a->flagged);
    EXPECT_EQ(HighlightedMobileList::head, nullptr);
    EXPECT_EQ(HighlightedMobileList::tail, nullptr);
    HighlightedMobileList::Add(a);
    HighlightedMobileList::Add(b);
    // The mobile leaves the list as it is destroyed. Otherwise Clear below would lower the mark on
    // an object that no longer exists.
    delete a;  // a deleted mobile leaves no node behind
    EXPECT_EQ(HighlightedMobileList::Find(a), nullptr);
    // One node is left, so head and tail must be the same.
    EXPECT_EQ(HighlightedMobileList::head, HighlightedMobileList::tail);
    EXPECT_EQ(HighlightedMobileList::head->mobile, b);
    // Lowers the marks and frees the nodes but not the mobiles, so b is still deleted by the test.
    HighlightedMobileList::Clear();
    EXPECT_FALSE(b->flagged);
    EXPECT_EQ(HighlightedMobileList::head, nullptr);
    delete b;
}

TEST_F(ObjectsTest, ThePlayerObjectAndTheWarFlagThroughTheApplicationsHooks)
{
    // The hooks go into a local table and are called from there, so the application's own table is
    // not changed.
    AppHooks hooks;
    installWorldAppHooks(hooks);
    ASSERT_TRUE(hooks.createPlayer());
    CPlayerMobile* p = CObjectManager::player;
    ASSERT_NE(p, nullptr);
    // The player exists before the server has named it, and so starts with serial 0.
    EXPECT_EQ(p->serial, 0u);
    EXPECT_FALSE(hooks.playerWarFlag());
    p->AddToWorld(20, 20, 0);
    // Placing the player has already marked it for redrawing. Without this the check after the war
    // flag would pass in any case.
    dirty.clear();
    hooks.setPlayerWarFlag(true);
    EXPECT_TRUE(hooks.playerWarFlag());
    EXPECT_FALSE(dirty.empty()) << "re-filed while in the world";
    p->graphic = 403;
    EXPECT_TRUE(hooks.playerIsGhost());
    auto* m = new CMobile(0x90, 400, 0);
    HighlightedMobileList::Add(m);
    hooks.clearHighlightedMobiles();
    EXPECT_FALSE(m->flagged);
    delete m;
    hooks.deletePlayer();
    // The global has to be null again, since code elsewhere tells from it whether there is a
    // player.
    EXPECT_EQ(CObjectManager::player, nullptr);
}

}  // namespace
