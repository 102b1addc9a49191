// The links between the gump framework and the world objects that the services wire: an owner
// object's kinds, the references cleared when a gump dies, the gumps that forget an
// object that is gone, the gumps the world lets go, a map item's open window brought to the front
// and the effect gumps closed when the player is placed, and the gumps of a mobile that turns hidden.
#include "app/services.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "world/model/drawitem.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/player.h"
#include "world/model/tiledata.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

#include <gtest/gtest.h>

namespace {

struct GumpsAndWorld : testing::Test {
    void SetUp() override { wireServices(services()); }
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        services() = Services{};
    }
    static CGump* window(CObj* owner, CGump* parent = nullptr)
    {
        auto* g = new CGump(0, 0, parent, owner, 1, 10, 10);
        CGumpManager::AddGump(g, parent);
        return g;
    }
};

TEST_F(GumpsAndWorld, ADyingGumpLeavesNoReferenceInItsObject)
{
    auto* box = new CContainerObj(0x40000010, 3701, 0, false);
    CGump* contents = window(box);
    CGump* watcher = window(box);
    box->contentsGump = contents;
    box->watchers[1] = watcher;
    box->stackGump = watcher;
    delete contents;
    EXPECT_EQ(box->contentsGump, nullptr);
    delete watcher;
    EXPECT_EQ(box->watchers[1], nullptr);
    EXPECT_EQ(box->stackGump, nullptr);
    box->Release();
}

TEST_F(GumpsAndWorld, AGoneObjectIsForgottenAndTheGumpsItHeldAreDeleted)
{
    auto* box = new CContainerObj(0x40000011, 3701, 0, false);
    CGump* paper = window(box);
    CGump* child = window(box, paper);
    CGump* contents = window(box);
    box->contentsGump = contents;
    box->Release();  // its contents window goes with it
    EXPECT_EQ(CGumpManager::head(), paper);
    EXPECT_EQ(paper->next, nullptr);
    EXPECT_EQ(paper->owner, nullptr);
    EXPECT_EQ(child->owner, nullptr);
}

TEST_F(GumpsAndWorld, AnItemsParentGumpIsTheWindowOfItsContainer)
{
    struct ContainerWindow : CGump {
        ContainerWindow(CObj* owner) : CGump(0, 0, nullptr, owner, 1, 10, 10) {}
        bool IsContainerGump() const override { return true; }
    };
    auto* box = new CContainerObj(0x40000013, 3701, 0, false);
    auto* coin = new CContainerObj(0x40000014, 3821, 0, false);
    auto* shown = new ContainerWindow(box);
    CGumpManager::AddGump(shown);
    window(box);  // a gump of the box that is no container window
    EXPECT_EQ(CGumpManager::FindParentGump(coin), nullptr) << "not in a container";
    coin->container = box;
    EXPECT_EQ(CGumpManager::FindParentGump(coin), shown);
    EXPECT_EQ(CGumpManager::FindGumpForObject(box, false, false, CGumpManager::head()), shown);
    coin->container = nullptr;
    coin->Release();
    box->Release();
}

TEST_F(GumpsAndWorld, UsingAMapItemWhoseWindowIsOpenBringsTheWindowToTheFront)
{
    struct CourseWindow : CGump {
        CourseWindow(CObj* owner) : CGump(0, 0, nullptr, owner, 1, 10, 10) {}
        bool IsCourseGump() const override { return true; }
    };
    auto* map = new CMapObj(0x40000020, 0x14EB, 0, false);
    auto* shown = new CourseWindow(map);
    CGumpManager::AddGump(shown);
    CGump* other = window(nullptr);
    ASSERT_EQ(CGumpManager::head(), other) << "the front";
    CObjectManager::UseObject(map);
    EXPECT_EQ(CGumpManager::head(), shown);
    EXPECT_EQ(CObjectManager::lastUsedSerial, 0x40000020u);
    map->Release();
}

TEST_F(GumpsAndWorld, AnAbsolutePlacementOfThePlayerClosesTheEffectGumps)
{
    struct Effect : CGump {
        Effect() : CGump(0, 0, nullptr, nullptr, 1, 10, 10) {}
        bool IsEffectGump() const override { return true; }
    };
    allocateTileData();
    DrawMapThingie::Clear();
    MapManager::startup();
    CreatePlayerObject();
    CGump* kept = window(nullptr);
    CGumpManager::AddGump(new Effect);
    CGumpManager::AddGump(new Effect);
    auto count = [] {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) ++n;
        return n;
    };
    MapManager::SetPosition(1000, 1000, 0, 0);
    EXPECT_EQ(count(), 3) << "the player is not in the world yet: nothing closes";
    CObjectManager::player->AddToWorld(1000, 1000, 0);
    MapManager::SetPosition(1000, 1001, 0, 0);
    EXPECT_EQ(CGumpManager::head(), kept);
    EXPECT_EQ(count(), 1);
    CObjectManager::DeleteAllButPlayer();
    MapManager::Reset();
}

// A mobile that turns hidden takes every top-level gump bound to it along (its paperdoll, its status
// window, whatever else shows it), also one that another's deletion would have left behind; a
// child of another window, the gumps of other mobiles and the player's own stay.
TEST_F(GumpsAndWorld, AMobileTurningHiddenClosesEveryTopLevelGumpBoundToIt)
{
    // A window that closes its companion with it, as a docked group does.
    struct Leader : CGump {
        Leader(CObj* owner) : CGump(0, 0, nullptr, owner, 1, 10, 10) {}
        ~Leader() override { delete companion; }
        CGump* companion = nullptr;
    };
    auto* stranger = new CMobile(0x00000021, 400, 0);
    auto* other = new CMobile(0x00000022, 400, 0);
    window(stranger);  // a paperdoll, say
    CGump* companion = window(stranger);
    // Above its companion in the list: found first, it takes the companion with it, and a search
    // that went on from where it stood would meet the deleted one.
    auto* leader = new Leader(stranger);
    leader->companion = companion;
    CGumpManager::AddGump(leader);
    CGump* others = window(other);
    CGump* parent = window(nullptr);
    CGump* child = window(stranger, parent);
    window(stranger);  // a status window, say

    stranger->SetStatusFlags(StatusFlag::Hidden);
    int left = 0, ofStranger = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next) {
        ++left;
        ofStranger += g->owner == stranger;
    }
    EXPECT_EQ(ofStranger, 0);
    EXPECT_EQ(left, 2) << "the other mobile's window and the parent stay";
    EXPECT_EQ(parent->firstChild, child) << "a child of another window is not top-level";
    EXPECT_NE(others->owner, nullptr);

    // The player's own windows stay when the player hides.
    const bool made = !CObjectManager::player;
    if (made) CObjectManager::player = new CPlayerMobile(0x00000001, 400, 0);
    CGump* own = window(CObjectManager::player);
    CObjectManager::player->SetStatusFlags(StatusFlag::Hidden);
    bool ownOpen = false;
    for (CGump* g = CGumpManager::head(); g; g = g->next) ownOpen = ownOpen || g == own;
    EXPECT_TRUE(ownOpen);
    while (CGump* g = CGumpManager::head()) delete g;
    if (made) {
        delete CObjectManager::player;
        CObjectManager::player = nullptr;
    }
    delete stranger;
    delete other;
}

}  // namespace

