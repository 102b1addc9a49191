// A scripted random world: a few hundred statics, items, containers with nested contents, corpses
// with bands, mobiles with equipment, map items, multi pieces, land, texts, highlights and death
// entries, placed, moved, purged, recentred and released at random. After every step nothing that
// is reachable from the ring, the lists, the contents, the layers or the highlight list has left,
// and every outside reference was dropped when its object left. Run under AddressSanitizer, a
// stale pointer anywhere is a use after free.
#include "world_fixture.h"

#include "world/model/landtile.h"

#include <map>
#include <random>
#include <set>

namespace {

using worldtest::WorldTest;

// The fixture keeps its own account of the world to judge the client's by. Creation goes through
// track, which enters an object in live; the watch callback strikes it out when it leaves. run
// alternates between createSomething and changeSomething and lets checkWorld compare every client
// structure with live after each step.
class CascadeTest : public WorldTest {
public:
    std::mt19937 rng;
    // Objects made by the test that have not left yet. Looking an address up here doesn't touch
    // the object, so it is the test to make before using a pointer out of made.
    std::set<const CObj*> live;
    // May hold pointers to objects already gone, since the watch callback erases from live alone;
    // pick weeds them out as it meets them. Check live before dereferencing an entry.
    std::vector<CObj*> made;
    std::array<CObj*, 8> heldElsewhere{};  // references kept by someone else (a game view, a gump)
    std::set<void*> barks;
    std::set<uintptr_t> deletedGumps;
    uintptr_t nextGump = 0x1000;
    // Items count up from here and mobiles from 0x100, while the player has serial 1, so no two
    // objects of a run share a serial.
    uint32_t nextSerial = 0x40000001;
    uint32_t nextMobileSerial = 0x100;
    int centreX = 1000, centreY = 1000;

    void SetUp() override
    {
        WorldTest::SetUp();
        installHooks();
        // Installed before the first object exists, because the callback expects to find each
        // leaving object in live. A failed ASSERT ends the callback only, before the erase.
        watch([this](CObj& o) {
            ASSERT_TRUE(live.count(&o)) << "an object left twice";
            live.erase(&o);
            // No break after a match: changeSomething picks slots at random, so the same object
            // can sit in several of them.
            for (CObj*& ref : heldElsewhere)
                if (ref == &o) ref = nullptr;
        });
        // Tile data: containers, a light source, an animated graphic, foliage, heights.
        tile(3701).flags = TileFlag::Container;
        tile(0x0A22).flags = TileFlag::LightSource;
        tile(0x0DE3).flags = TileFlag::Animated | TileFlag::LightSource;
        tile(0x0CCA).flags = TileFlag::Foliage;
        tile(0x0CCA).height = 20;
        tile(500).height = 5;
        tile(501).flags = TileFlag::Background;
        AnimDataRecord& fire = animDataRecordForWrite(0x0DE3);
        fire.frameCount = 3;
        fire.frames[1] = 1;
        fire.frames[2] = 2;
        fire.interval = 1;
        // The draw table has to be centred on the same point as nearX and nearY before anything is
        // placed.
        DrawMapThingie::Recentre(centreX, centreY);
    }

    void TearDown() override
    {
        // Objects taken off a mobile or out of the world and made unlisted are reachable from no
        // list of the client; the test gives them back itself.
        for (bool found = true; found;) {
            found = false;
            for (CObj* o : made) {
                // The live lookup must come first, as made can hold dead pointers and the other
                // conditions dereference o. The IsDynamic test is what makes the cast on the next
                // line valid.
                if (!live.count(o) || o->IsPlayer() || !o->IsDynamic() || !o->detached) continue;
                // An item with a container is left for that container or wearer to release;
                // releasing it here as well would compete with its owner.
                if (static_cast<CDynamicObj*>(o)->container) continue;
                o->Release();
                found = true;
                break;
            }
        }
        releaseWorld();
        EXPECT_TRUE(live.empty()) << live.size() << " objects never left";
        EXPECT_TRUE(barks.empty()) << barks.size() << " texts never deleted";
        EXPECT_EQ(CObjectManager::worldList.head, nullptr);
        EXPECT_EQ(CObjectManager::dynamicList.head, nullptr);
        EXPECT_EQ(CObjectManager::mobileList.head, nullptr);
        EXPECT_EQ(CObjectManager::lightList.head, nullptr);
        EXPECT_EQ(CObjectManager::animatedList.head, nullptr);
        EXPECT_EQ(CObjectManager::foliageList.head, nullptr);
        EXPECT_EQ(CObjectManager::multiList.head, nullptr);
        EXPECT_EQ(CObjectManager::mobileCount, 0);
        for (auto& row : DrawMapThingie::table)
            for (CDrawItem* p : row) EXPECT_EQ(p, nullptr);
        WorldTest::TearDown();
    }

    void installHooks()
    {
        WorldHooks& h = worldHooks();
        // Corpses and low bodies reach below their ground line (bands); others stand above it.
        h.spriteBounds = [](const CContainerObj& o, int32_t sx, int32_t gy, Rect& r) {
            bool tall = o.IsCorpse() || o.graphic < 400;
            // A mobile of graphic 400 spans sx - 30 to sx + 40 (400 % 3 is 1) and ends at gy. One
            // of graphic 200 reaches sx + 80 and gy + 95, so it is among those that extend below
            // the ground line.
            r = Rect{sx - 30, gy - 70, sx + (o.graphic % 3) * 40, gy + (tall ? 95 : 0)};
            return true;
        };
        h.createBark = [this](CObj&, const char*, uint16_t, int, CGump*, int) {
            // A small heap block serves as the text's handle: its address is unique while it
            // exists, and whatever remains in barks at teardown is a text nobody deleted.
            void* b = new int(0);
            barks.insert(b);
            return b;
        };
        h.deleteBark = [this](void* b) {
            EXPECT_TRUE(barks.erase(b)) << "a text deleted twice";
            delete static_cast<int*>(b);
        };
        h.deleteGump = [this](CGump* g) {
            // Gumps are recorded as integers because no object lies behind the pointer. fakeGump
            // doesn't repeat an address, so a failed insert means the same gump came twice.
            EXPECT_TRUE(deletedGumps.insert(reinterpret_cast<uintptr_t>(g)).second) << "a gump deleted twice";
        };
    }

    CGump* fakeGump() { return reinterpret_cast<CGump*>(nextGump += 16); }
    // Gives 0 to n - 1, and 0 for an empty range without drawing. A seed's meaning rests on the
    // sequence of draws: adding, dropping or reordering a call changes everything that follows in
    // that run.
    int rand(int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); }
    // From 20 below the centre to 19 above it: with the centre at 1000, 980 to 1019.
    int nearX() { return centreX - 20 + rand(40); }
    int nearY() { return centreY - 20 + rand(40); }

    template <class T>
    T* track(T* o)
    {
        // Must happen before the object can leave, or the watch callback reports it as leaving
        // twice.
        live.insert(o);
        made.push_back(o);
        return o;
    }

    // A random live object of the kind the test asks for, or null.
    template <class Pred>
    CObj* pick(Pred want)
    {
        // Gives up after 20 tries, so null doesn't prove that no match exists, and callers have to
        // allow for it. A stale entry uses up a try.
        for (int tries = 0; tries < 20 && !made.empty(); ++tries) {
            size_t i = static_cast<size_t>(rand(static_cast<int>(made.size())));
            CObj* o = made[i];
            if (!live.count(o)) {
                // Overwrites the dead entry with the last one and shortens the vector, which is
                // cheap but doesn't keep the order of made.
                made[i] = made.back();
                made.pop_back();
                continue;
            }
            if (want(o)) return o;
        }
        return nullptr;
    }

    // The item comes back unplaced. The caller has to put it in the world, a container or a layer,
    // or no client list will reach it.
    CDynamicObj* newItem()
    {
        static const int kGraphics[] = {500, 501, 0x0A22, 0x0DE3, 0x0CCA, 654, 3821, 0x1F00};
        CDynamicObj* d = track(NewDynamicObj(nextSerial++, kGraphics[rand(8)], 0));
        d->amount = static_cast<uint16_t>(rand(10));
        if (rand(4) == 0) d->watchers[0] = fakeGump();
        if (rand(6) == 0) d->watchers[1] = fakeGump();
        if (rand(8) == 0) d->stackGump = fakeGump();
        return d;
    }

    CContainerObj* newContainer(int depth)
    {
        auto* c = track(new CContainerObj(nextSerial++, 3701, 0, rand(5) != 0));
        if (rand(3) == 0) c->contentsGump = fakeGump();
        fill(c, depth);
        return c;
    }

    void fill(CContainerObj* c, int depth)
    {
        // Adds up to three children. newContainer and fill call each other, and the depth test
        // ends the recursion: starting from newContainer(0), containers occur at depths 0 to 3,
        // and those at depth 3 receive plain items only.
        for (int n = rand(4); n > 0; --n) {
            CDynamicObj* child = (depth < 3 && rand(3) == 0) ? static_cast<CDynamicObj*>(newContainer(depth + 1))
                                                              : newItem();
            child->AddToContainer(c, rand(100), rand(100), 0);
        }
    }

    CMobile* newMobile()
    {
        auto* m = track(new CMobile(nextMobileSerial++, rand(2) ? 200 : 400, 0));
        m->lightByte = static_cast<uint8_t>(rand(8));
        m->stepFramesLeft = rand(3) == 0 ? 2 : 0;
        if (rand(4) == 0) m->tradeGump = fakeGump();
        for (int n = rand(5); n > 0; --n) {
            int layer = 1 + rand(25);
            // A layer already taken is skipped but still uses up a turn, so a mobile may wear
            // fewer items than were drawn.
            if (m->layers[layer]) continue;
            CDynamicObj* item = layer == 21 ? static_cast<CDynamicObj*>(newContainer(1)) : newItem();
            item->SetEquipLayer(m, layer);
        }
        // Equipment goes on before the mobile enters the world; case 3 of changeSomething covers
        // dressing one that may already be there.
        m->AddToWorld(nearX(), nearY(), rand(10));
        return m;
    }

    void createSomething()
    {
        switch (rand(9)) {
        case 0: {
            static const int kStatics[] = {500, 501, 0x0CCA, 0x0A22, 0x0DE3};
            track(NewStaticObj(kStatics[rand(5)]))->AddToWorld(nearX(), nearY(), rand(20) - 5);
            break;
        }
        case 1: newItem()->AddToWorld(nearX(), nearY(), rand(10)); break;
        case 2: newContainer(0)->AddToWorld(nearX(), nearY(), 0); break;
        case 3: {
            auto* corpse = track(new CCorpse(nextSerial++, 8198));
            // The corpse is placed first and filled afterwards, the reverse of case 2, so contents
            // are added both to containers in the world and to ones outside it.
            corpse->AddToWorld(nearX(), nearY(), rand(5));
            fill(corpse, 1);
            break;
        }
        case 4: newMobile(); break;
        case 5: {
            auto* map = track(new CMapObj(nextSerial++, 0x14EB, 0, true));
            for (int n = rand(5); n > 0; --n) map->EditPins(1 + rand(2), rand(4), rand(300), rand(300));
            if (rand(2)) map->mapGump = fakeGump();
            map->AddToWorld(nearX(), nearY(), 0);
            break;
        }
        case 6: {
            CObj* piece = track(new CObj);
            piece->InitStatic(500);
            piece->SetMultiComponent(true);
            // The test links the piece into multiList itself, yet TearDown expects that list to be
            // empty, so releasing the piece has to unlink it.
            CObjectManager::multiList.pushFront(piece);
            piece->AddToWorld(nearX(), nearY(), rand(30));
            break;
        }
        case 7: {
            int x = nearX(), y = nearY();
            if (rand(2)) {
                // Land tiles are not tracked. What covers them is the ring check and the demand in
                // TearDown that every cell of the table ends up null.
                NewLandTile(3, x, y, rand(10))->AddToDrawList();
            } else {
                const int8_t corners[4] = {static_cast<int8_t>(rand(20)), static_cast<int8_t>(rand(20)),
                                           static_cast<int8_t>(rand(20)), static_cast<int8_t>(rand(20))};
                NewStretchedLandTile(3, x, y, 0, corners)->AddToDrawList();
            }
            break;
        }
        default:
            if (!CObjectManager::player) {
                CObjectManager::player = new CPlayerMobile(1, 400, 0);
                // Entered in live but not in made, so pick isn't meant to find the player. It
                // still can if the player's address was reused from a dead object whose entry
                // lingers, hence the IsPlayer tests in the predicates.
                live.insert(CObjectManager::player);
                CObjectManager::player->AddToWorld(centreX, centreY, 0);
            }
            break;
        }
    }

    void changeSomething()
    {
        auto notPlayer = [](CObj* o) { return !o->IsPlayer(); };
        // Two of the twelve cases release an object, which makes release twice as likely as any
        // other single change.
        switch (rand(12)) {
        case 0:
        case 1:
            if (CObj* o = pick(notPlayer)) o->Release();
            break;
        case 2:  // a mobile dies on a corpse of its own
            if (CObj* m = pick([](CObj* o) { return o->IsMobile() && !o->IsPlayer() && !o->detached; })) {
                auto* corpse = track(new CCorpse(nextSerial++, 8198));
                // The corpse must be in place before Die, which is told of it by serial only.
                corpse->AddToWorld(m->locX, m->locY, m->locZ);
                static_cast<CMobile*>(m)->Die(corpse->serial, rand(2));
            }
            break;
        case 3: {  // into a container, or onto a mobile
            // The item may be lying in the world, packed or worn, and is not taken out first, so
            // the calls below receive it straight from wherever it is.
            CObj* item = pick([](CObj* o) { return o->IsDynamic() && !o->IsMobile(); });
            if (!item) break;
            if (rand(2)) {
                // Prevents cycles: if bag A holds bag B, moving A into B would leave each inside
                // the other.
                CObj* c = pick([item](CObj* o) { return o->IsContainer() && o != item && !o->IsInside(item); });
                if (c) item->AddToContainer(static_cast<CContainerObj*>(c), rand(50), rand(50), 0);
            } else {
                CObj* m = pick([item](CObj* o) { return o->IsMobile() && !o->IsInside(item); });
                // Unlike newMobile, this doesn't ask whether the layer is free, so an item can be
                // put on a layer already in use.
                if (m) item->SetEquipLayer(static_cast<CMobile*>(m), 1 + rand(24));
            }
            break;
        }
        case 4:
            if (CObj* o = pick([](CObj*) { return true; }))
                o->AddText("text", 0, 3, nullptr, rand(3) ? 0 : 6);
            break;
        case 5:
            if (CObj* m = pick([](CObj* o) { return o->IsMobile(); }))
                HighlightedMobileList::Add(static_cast<CMobile*>(m));
            break;
        case 6: {
            CObj* m = pick([](CObj* o) { return o->IsMobile() && !o->IsPlayer(); });
            CObj* c = pick([](CObj* o) { return o->IsCorpse(); });
            // Here the corpse is any existing one, possibly far away, inside a container or
            // already used for another death, and the mobile may be detached. Neither pick
            // releases anything, so m is still valid after the second.
            if (m && c) static_cast<CMobile*>(m)->Die(static_cast<CDynamicObj*>(c)->serial, rand(2));
            break;
        }
        case 7:
            if (!CObjectManager::deathTable().empty()) {
                const DeathEntry& e = CObjectManager::deathTable()[static_cast<size_t>(
                    rand(static_cast<int>(CObjectManager::deathTable().size())))];
                CObjectManager::RemoveDeathEntry(e.corpseSerial, e.deadSerial, rand(2) == 0);
            }
            break;
        case 8:  // walk on, or jump
            if (rand(20) == 0) {
                // The jump exceeds the 40 tiles that placements span. From 1000 to 1070, new
                // objects land at 1050 to 1089, clear of the earlier 980 to 1019.
                centreX += 70;
            } else {
                centreX += rand(5) - 2;
                centreY += rand(5) - 2;
            }
            if (CObjectManager::player && !CObjectManager::player->detached)
                CObjectManager::player->AddToWorld(centreX, centreY, 0);
            DrawMapThingie::Recentre(centreX, centreY);
            break;
        case 9: DrawMapThingie::PurgeCell(nearX(), nearY()); break;
        case 10:  // something moves in the world
            if (CObj* o = pick([](CObj* o) { return o->IsDynamic() && !o->detached; })) {
                // Packed and worn items both have container set and belong to their holder, so
                // they are not moved as if they lay on the ground.
                if (o->IsDynamic() && static_cast<CDynamicObj*>(o)->container) break;
                o->RemoveFromWorld();
                o->AddToWorld(nearX(), nearY(), rand(10));
            }
            break;
        default: {
            animCrap::Update();
            CObj* o = pick([](CObj*) { return true; });
            if (o && rand(2)) heldElsewhere[static_cast<size_t>(rand(8))] = o;
            break;
        }
        }
    }

    // Everything reachable is alive and linked both ways.
    void checkWorld(int step)
    {
        // A failed ASSERT returns from checkWorld, so the walks below don't run over a broken
        // ring.
        ASSERT_TRUE(ringConsistent()) << step;
        for (auto& row : DrawMapThingie::table) {
            for (CDrawItem* head : row) {
                for (CDrawItem* p = head; p; p = p->nextDraw) {
                    if (p->IsBigMobComponent()) {
                        auto* band = static_cast<CBigMobComponent*>(p);
                        // The owner's address is looked up before the loop below reads its chain.
                        // A band must be found from both sides: in the ring, and in its owner's
                        // bigMobComponents.
                        ASSERT_TRUE(live.count(band->owner)) << step;
                        bool chained = false;
                        for (CBigMobComponent* b = band->owner->bigMobComponents; b; b = b->nextMobComp)
                            chained |= b == band;
                        ASSERT_TRUE(chained) << step;
                    } else if (p->IsObject()) {
                        ASSERT_TRUE(live.count(static_cast<CObj*>(p))) << step;
                    }
                }
            }
        }
        // The member pointer selects which pair of links to follow, as one object can be on
        // several lists at once. An ASSERT in here leaves the lambda only; run still sees the
        // failure through its wrapper around checkWorld.
        auto checkList = [&](auto& list, auto links) {
            for (auto* o = list.head; o; o = (o->*links).next) {
                ASSERT_TRUE(live.count(o)) << step;
                if ((o->*links).next) {
                    ASSERT_EQ(((o->*links).next->*links).prev, o) << step;
                }
            }
        };
        checkList(CObjectManager::worldList, &CObj::worldLinks);
        checkList(CObjectManager::dynamicList, &CDynamicObj::dynLinks);
        checkList(CObjectManager::mobileList, &CMobile::mobileLinks);
        checkList(CObjectManager::lightList, &CObj::lightLinks);
        checkList(CObjectManager::animatedList, &CObj::animLinks);
        checkList(CObjectManager::foliageList, &CObj::foliageLinks);
        checkList(CObjectManager::multiList, &CObj::multiLinks);
        for (const CObj* o : live) {
            if (o->IsContainer()) {
                auto* c = static_cast<const CContainerObj*>(o);
                // Contents are chained through worldLinks, the links worldList also uses, so an
                // object can be in the world list or in a container but not in both.
                for (CObj* child = c->contents; child; child = child->worldLinks.next) {
                    ASSERT_TRUE(live.count(child)) << step;
                    ASSERT_EQ(static_cast<CDynamicObj*>(child)->container, c) << step;
                }
            }
            if (o->IsMobile()) {
                for (CDynamicObj* item : static_cast<const CMobile*>(o)->layers) {
                    if (!item) continue;
                    ASSERT_TRUE(live.count(item)) << step;
                    ASSERT_EQ(item->container, o) << step;
                }
            }
            // Checks the upward pointer on its own, which also catches an item whose holder has
            // gone and which no contents chain or layer leads to.
            if (o->IsDynamic() && static_cast<const CDynamicObj*>(o)->container) {
                ASSERT_TRUE(live.count(static_cast<const CDynamicObj*>(o)->container)) << step;
            }
        }
        for (HighlightedMobileList::Node* n = HighlightedMobileList::head; n; n = n->next) {
            ASSERT_TRUE(live.count(n->mobile)) << step;
            ASSERT_TRUE(n->mobile->flagged) << step;
        }
        for (CObj* ref : heldElsewhere) {
            ASSERT_TRUE(!ref || live.count(ref)) << step;
        }
    }

    void run(uint32_t seed)
    {
        rng.seed(seed);
        for (int i = 0; i < 250; ++i) createSomething();
        // Guards against a run that passes because the world is nearly empty. Land adds nothing to
        // live and the player counts once, but contents and equipment add to the rest.
        ASSERT_GE(live.size(), 200u);
        // An ASSERT inside checkWorld returns from that method alone; this wrapper is what stops
        // the run, at the first step that broke something. Step -1 denotes the freshly built
        // world.
        ASSERT_NO_FATAL_FAILURE(checkWorld(-1));
        for (int step = 0; step < 1500; ++step) {
            if (rand(2) == 0) createSomething();
            else changeSomething();
            ASSERT_NO_FATAL_FAILURE(checkWorld(step));
        }
    }
};

// Each test gets a fresh fixture, so serials, centre and bookkeeping start over and the runs
// differ by seed alone.
TEST_F(CascadeTest, RandomWorldSeedOne) { run(1); }
TEST_F(CascadeTest, RandomWorldSeedTwo) { run(2); }
TEST_F(CascadeTest, RandomWorldSeedThree) { run(20240601); }

}  // namespace
