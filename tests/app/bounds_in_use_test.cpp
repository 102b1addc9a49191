// The bounds that end the oldest of a kind never end what the code on the stack still uses: the
// whole client in this process in the demo world, each bound brought to its limit with the thing in
// use as its oldest, then the message that crosses it. The client goes on (the frames run) and
// answers (a ping it sends comes back and is handled), and the thing in use is still there.
#include "demo_world_fixture.h"
#include "shard_client_fixture.h"

#include "app/mainloop.h"
#include "appstate/app.h"
#include "clientkit/repeat_rows.h"
#include "datagen/demo_world.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "ingame/container_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "shard/speech_messages.h"
#include "shard/world_messages.h"
#include "world/effects/effects.h"
#include "world/model/multi.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <optional>
#include <vector>

namespace {

using clientkit::deliver;
using clientkit::placeMobiles;

constexpr uint32_t kDeadBit = 0x80000000u;
constexpr uint16_t kContainerGump = 0x3C;

class BoundInUse : public shardclient::DemoWorldTest {
public:
    // The client in the demo world with its main loop, its first frame drawn.
    void enterWorld()
    {
        startGame();
        if (HasFatalFailure()) return;
        m_loop.emplace(theApp());
        m_loop->begin();
        frame();
    }
    // One pass of the main loop that runs the whole frame step.
    void frame()
    {
        m_loop->begin();
        clock.advance(80);
        EXPECT_TRUE(m_loop->pass());
    }
    // An item on the ground beside the player.
    static void groundItem(uint32_t serial, uint16_t graphic, int dx)
    {
        shard::WorldItem w;
        w.serial = serial;
        w.graphic = graphic;
        w.x = static_cast<uint16_t>(CObjectManager::player->locX + dx % 5);
        w.y = static_cast<uint16_t>(CObjectManager::player->locY + 1 + dx / 5);
        deliver(shard::worldItem(w));
    }
    static void containedItem(uint32_t serial, uint32_t container)
    {
        deliver(shard::containerItem({serial, datagen::demoworld::kChest, 0, 1, 20, 20, container, 0}));
    }
    static CGump* windowOf(uint32_t serial)
    {
        CDynamicObj* o = CObjectManager::FindObject(serial);
        return o && o->IsContainer() ? static_cast<CContainerObj*>(o)->contentsGump : nullptr;
    }

private:
    std::optional<MainLoop> m_loop;
};

// A chest on the ground holds a bag that holds a pouch (or the pouch itself). The chest's window
// opens first, then the bag's, then as many others as fill the bound on served container windows;
// then the pouch's. The windows of what holds the pouch are in use: the oldest other window goes,
// and the pouch opens in a window of its own.
TEST_F(BoundInUse, AContainerOpensWhileTheWindowsOfItsHoldersAreTheOldest)
{
    enterWorld();
    if (HasFatalFailure()) return;
    struct Case {
        const char* name;
        int holders;  // the chest, and the bag between it and the pouch
    } cases[] = {{"chest, bag and pouch", 2}, {"chest and pouch", 1}};
    uint32_t serial = 0x40100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> holders;
        groundItem(serial, datagen::demoworld::kChest, 0);
        holders.push_back(serial++);
        for (int i = 1; i < c.holders; ++i) {
            containedItem(serial, holders.back());
            holders.push_back(serial++);
        }
        const uint32_t pouch = serial++;
        containedItem(pouch, holders.back());
        std::vector<uint32_t> others;
        for (int i = 0; i + c.holders < CContainerGump::kMostOpen; ++i) {
            groundItem(serial, datagen::demoworld::kChest, 1 + i);
            others.push_back(serial++);
        }
        for (uint32_t h : holders) deliver(shard::openContainer(h, kContainerGump));
        for (uint32_t o : others) deliver(shard::openContainer(o, kContainerGump));
        auto opened = [&] {
            int n = windowOf(pouch) != nullptr;
            for (uint32_t h : holders) n += windowOf(h) != nullptr;
            for (uint32_t o : others) n += windowOf(o) != nullptr;
            return n;
        };
        ASSERT_EQ(opened(), CContainerGump::kMostOpen) << "the bound is reached";

        deliver(shard::openContainer(pouch, kContainerGump));
        for (uint32_t h : holders) EXPECT_NE(windowOf(h), nullptr) << "a holder's window stays";
        EXPECT_NE(windowOf(pouch), nullptr) << "the pouch opened";
        EXPECT_EQ(windowOf(others.front()), nullptr) << "the oldest other window went in their place";
        EXPECT_NE(windowOf(others.back()), nullptr);
        EXPECT_EQ(opened(), CContainerGump::kMostOpen);
        frame();
        EXPECT_TRUE(answers());
        for (uint32_t h : holders) delete windowOf(h);
        for (uint32_t o : others) delete windowOf(o);
    }
    endGame();
}

// Effects at their bound with an ending one as the oldest: a missile that explodes on arrival, and
// an effect whose sequence makes the next effect as it ends. What the ending effect makes never
// ends it a second time: the next oldest ends instead.
TEST_F(BoundInUse, AnEffectThatEndsAtTheBoundIsNotEndedAgainByWhatItMakes)
{
    enterWorld();
    if (HasFatalFailure()) return;
    const uint16_t x = static_cast<uint16_t>(CObjectManager::player->locX);
    const uint16_t y = static_cast<uint16_t>(CObjectManager::player->locY);
    auto fixedAt = [&](uint8_t duration) {
        shard::EffectFields e;
        e.type = 2;
        e.graphic = 0x36D4;
        e.sourceX = static_cast<uint16_t>(x + 2);
        e.sourceY = y;
        e.effectBytes[0] = 1;
        e.effectBytes[1] = duration;
        return shard::graphicEffect(e);
    };
    shard::EffectFields missile;
    missile.type = 0;
    missile.graphic = 0x36D4;
    missile.sourceX = x;
    missile.sourceY = y;
    missile.targetX = static_cast<uint16_t>(x + 1);
    missile.targetY = y;
    missile.effectBytes[0] = 10;  // fast: it arrives at its second update
    missile.effectBytes[5] = 1;   // it explodes
    struct Case {
        const char* name;
        std::vector<shard::Bytes> first;  // the effect that ends while it is the oldest
    } cases[] = {
        {"an exploding missile", {shard::graphicEffect(missile)}},
        {"a sequence's step", {shard::sequence(0), fixedAt(1), fixedAt(255), shard::sequence(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGumpManager::CloseEffects();
        for (const shard::Bytes& m : c.first) deliver(m);
        ASSERT_EQ(EffectManager::EffectCount(), 1);
        while (EffectManager::EffectCount() < EffectManager::kMostEffects) deliver(fixedAt(255));
        for (int i = 0; i < 4; ++i) EffectManager::UpdateAll();
        EXPECT_LE(EffectManager::EffectCount(), EffectManager::kMostEffects);
        EXPECT_GE(EffectManager::EffectCount(), EffectManager::kMostEffects - 2)
            << "the long effects but the one that made room live on, with what the ending one made";
        frame();
        EXPECT_TRUE(answers());
    }
    CGumpManager::CloseEffects();
    endGame();
}

// A mobile dies, 63 more die with their corpses not yet there, and then the first dies again: its
// own death is the oldest of the full table, but it is the one dying, so the next oldest ends (that
// mobile goes) and the first lives on to fall.
TEST_F(BoundInUse, AMobileThatDiesAgainAtTheDeathsBoundIsNotReleasedWhileItDies)
{
    enterWorld();
    if (HasFatalFailure()) return;
    constexpr uint32_t kFirst = 0x00060000, kCorpses = 0x40110000;
    placeMobiles(kFirst, CObjectManager::kMostDeaths);
    for (uint32_t i = 0; i < static_cast<uint32_t>(CObjectManager::kMostDeaths); ++i)
        deliver(shard::deathAnimation(kFirst + i, kCorpses + i, 0));
    ASSERT_EQ(CObjectManager::deathTable().size(), static_cast<size_t>(CObjectManager::kMostDeaths));
    ASSERT_EQ(CObjectManager::deathTable().front().deadSerial, kFirst | kDeadBit);

    deliver(shard::deathAnimation(kFirst | kDeadBit, kCorpses + 0x100, 0));
    EXPECT_NE(CObjectManager::FindObject(kFirst | kDeadBit), nullptr) << "the dying mobile lives on";
    EXPECT_EQ(CObjectManager::FindObject((kFirst + 1) | kDeadBit), nullptr) << "the next oldest death ended";
    EXPECT_EQ(CObjectManager::deathTable().size(), static_cast<size_t>(CObjectManager::kMostDeaths));
    EXPECT_EQ(CObjectManager::deathTable().back().corpseSerial, kCorpses + 0x100);
    EXPECT_EQ(CObjectManager::GetDeathCorpse(kFirst | kDeadBit), nullptr) << "neither corpse is there yet";
    frame();
    EXPECT_TRUE(answers());
    endGame();
}

// Every death in the full table is of one mobile, which dies once more: its oldest death ends with
// the mobile kept, so the table stays bounded and the mobile falls.
TEST_F(BoundInUse, AMobileWhoseDeathsFillTheTableDiesOnceMore)
{
    enterWorld();
    if (HasFatalFailure()) return;
    constexpr uint32_t kMobile = 0x00061000, kCorpses = 0x40120000;
    placeMobiles(kMobile, 1);
    deliver(shard::deathAnimation(kMobile, kCorpses, 0));
    for (uint32_t i = 1; i <= static_cast<uint32_t>(CObjectManager::kMostDeaths); ++i)
        deliver(shard::deathAnimation(kMobile | kDeadBit, kCorpses + i, 0));
    EXPECT_NE(CObjectManager::FindObject(kMobile | kDeadBit), nullptr);
    EXPECT_LE(CObjectManager::deathTable().size(), static_cast<size_t>(CObjectManager::kMostDeaths));
    ASSERT_FALSE(CObjectManager::deathTable().empty());
    EXPECT_EQ(CObjectManager::deathTable().back().corpseSerial, kCorpses + CObjectManager::kMostDeaths);
    frame();
    EXPECT_TRUE(answers());
    endGame();
}

// The world's multis at their bound, the oldest of them a chest's that holds an item; that item is
// placed with a multi of its own. The chest's multi is passed over (its release would release the
// item being placed): the next oldest goes.
TEST_F(BoundInUse, AMultiItemIsPlacedWhileTheMultiOfItsHolderIsTheOldest)
{
    enterWorld();
    if (HasFatalFailure()) return;
    constexpr uint32_t kChest = 0x40130000, kInside = 0x40130001, kMultis = 0x40131000;
    const auto multiGraphic = [](int multi) { return static_cast<uint16_t>(0x4000 + multi); };
    // The demo world's own multis go, as the server deletes them.
    while (MultiData* old = MultiData::oldest()) {
        ASSERT_NE(old->item, nullptr);
        const int before = MultiData::count();
        deliver(shard::deleteObject(old->item->serial));
        ASSERT_LT(MultiData::count(), before);
    }
    groundItem(kChest, datagen::demoworld::kChest, 0);
    containedItem(kInside, kChest);
    groundItem(kChest, multiGraphic(datagen::demoworld::kHut), 0);
    CDynamicObj* chest = CObjectManager::FindObject(kChest);
    CDynamicObj* inside = CObjectManager::FindObject(kInside);
    ASSERT_TRUE(chest && chest->multi && inside);
    ASSERT_TRUE(inside->IsInside(chest)) << "the chest holds the item";
    for (uint32_t i = 0; MultiData::count() < CObjectManager::kMostMultis; ++i)
        groundItem(kMultis + i, multiGraphic(datagen::demoworld::kHut), 2 + static_cast<int>(i % 20));
    ASSERT_EQ(MultiData::oldest(), chest->multi);

    PlaceMultiItem(inside, CObjectManager::player->locX + 4, CObjectManager::player->locY + 4, 0,
                   datagen::demoworld::kCottage);
    EXPECT_EQ(CObjectManager::FindObject(kChest), chest) << "the holder's multi was passed over";
    EXPECT_EQ(CObjectManager::FindObject(kInside), inside);
    EXPECT_NE(inside->multi, nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kMultis), nullptr) << "the next oldest multi went";
    EXPECT_EQ(MultiData::count(), CObjectManager::kMostMultis);
    frame();
    EXPECT_TRUE(answers());
    endGame();
}

}  // namespace
