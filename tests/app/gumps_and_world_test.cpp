// The links between the gump framework and the world objects that the services wire: an owner
// object's kinds, the references cleared when a gump dies, the gumps that forget an
// object that is gone, and the gumps the world lets go.
#include "app/services.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "world/objects.h"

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

}  // namespace
