// Overhead texts joined to the world objects by the services: a text an object says becomes a bark
// over it, a bark that expires leaves the object's list of texts, an object's end takes its barks,
// and a text of an item inside a closed container shows nothing.
#include "app/services.h"
#include "gump/core/gump_manager.h"
#include "gump/text/bark_gump.h"
#include "gump/text/text_manager.h"
#include "platform/clock.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"
#include "world/move/walk.h"

#include <gtest/gtest.h>

namespace {

// Each test runs on a manual clock starting at 500,000, so a text's age changes only when the test
// advances it. The services are wired before any object speaks, because they join an object's text
// to its bark.
struct OverheadTexts : testing::Test {
    platform::ManualClock clock{500'000};
    void SetUp() override
    {
        platform::setClock(&clock);
        wireServices(services());
        TextManager::startup();
    }
    // Gumps go first, while the text manager and the services are still in place. The loop ends
    // only because deleting a gump takes it off the list's head. The clock is a member of the
    // fixture, so the platform must let go of its pointer before the fixture is destroyed.
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        TextManager::shutdown();
        services() = Services{};
        platform::setClock(nullptr);
    }
    // Collects in the gump list's own order, which lets a test check that the newer bark comes
    // first. The cast relies on the IsBarkGump test before it.
    static std::vector<CBarkGump*> barksOf(const CObj* o)
    {
        std::vector<CBarkGump*> out;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsBarkGump() && g->owner == o) out.push_back(static_cast<CBarkGump*>(g));
        return out;
    }
};

TEST_F(OverheadTexts, ATextOfAnObjectIsABarkUntilItExpires)
{
    auto* mobile = new CMobile(0x00000042, 400, 0);
    mobile->AddText("hello", 0, 3, nullptr, 0);
    mobile->AddText("again", 0, 3, nullptr, 0);
    ASSERT_EQ(mobile->TextCount(), 2);
    std::vector<CBarkGump*> barks = barksOf(mobile);
    ASSERT_EQ(barks.size(), 2u);
    EXPECT_EQ(barks[0]->older, barks[1]) << "the newer one first in the list, the older one above it";
    EXPECT_EQ(TextManager::count(), 2);

    // Both texts were said at the same clock reading, so one step past the lifetime expires the
    // pair. The advance alone removes nothing; Update does.
    clock.advance(barks[0]->lifetime + 1);
    CGumpManager::Update();
    EXPECT_TRUE(barksOf(mobile).empty());
    EXPECT_EQ(mobile->TextCount(), 0) << "the object forgot the texts that went by themselves";
    mobile->Release();
}

TEST_F(OverheadTexts, AnObjectsEndTakesItsBarks)
{
    auto* mobile = new CMobile(0x00000043, 400, 0);
    auto* other = new CMobile(0x00000044, 400, 0);
    mobile->AddText("one", 0, 3, nullptr, 0);
    mobile->AddText("two", 0, 3, nullptr, 0);
    other->AddText("stays", 0, 3, nullptr, 0);
    ASSERT_EQ(barksOf(mobile).size(), 2u);
    mobile->Release();
    // The head is the other mobile's bark and nothing follows it, so both barks of the released
    // mobile are gone.
    EXPECT_EQ(CGumpManager::head(), barksOf(other).at(0));
    EXPECT_EQ(CGumpManager::head()->next, nullptr);
    // Its three-text limit deletes through the same path without leaving a dangling bark.
    for (const char* t : {"a", "b", "c", "d"}) other->AddText(t, 0, 3, nullptr, 0);
    // "stays" and the four letters make five texts, of which the limit leaves three, with one bark
    // for each.
    EXPECT_EQ(other->TextCount(), 3);
    EXPECT_EQ(barksOf(other).size(), 3u);
    other->Release();
    EXPECT_EQ(CGumpManager::head(), nullptr);
}

TEST_F(OverheadTexts, AnItemInAClosedContainerKeepsOnlyItsJournalLine)
{
    auto* box = new CContainerObj(0x40000050, 3701, 0, false);
    auto* key = new CContainerObj(0x40000051, 4113, 0, false);
    key->container = box;
    key->AddText("a key", 0, 3, nullptr, 0);
    EXPECT_EQ(CGumpManager::head(), nullptr);
    EXPECT_EQ(TextManager::count(), 1);
    // The link was set by hand, so it is cleared by hand before either object is released.
    key->container = nullptr;
    key->Release();
    box->Release();
}

}  // namespace

namespace {

TEST_F(OverheadTexts, AnObjectThatComesBackGetsItsTextsAgainWithTheirTimeAndNoSecondJournalLine)
{
    auto* mobile = new CMobile(0x00000045, 400, 0);
    mobile->AddText("back soon", 0x0481, 3, nullptr, 0);
    const CBarkGump* before = barksOf(mobile).at(0);
    // Copied now, since the bark is deleted with its mobile below.
    const uint32_t start = before->startTime, lifetime = before->lifetime;
    // Makes a kept start time distinguishable from a new one: the text was said at 500,000 and is
    // restored at 500,700.
    clock.advance(700);
    CObjectManager::SaveTexts(*mobile);
    mobile->Release();
    ASSERT_EQ(CObjectManager::pendingTexts().size(), 1u);
    ASSERT_EQ(CGumpManager::head(), nullptr);

    // A new object with the same number as the released one, so its text can come only from the
    // pending list.
    auto* again = new CMobile(0x00000045, 400, 0);
    CObjectManager::RestoreTexts(*again);
    std::vector<CBarkGump*> barks = barksOf(again);
    ASSERT_EQ(barks.size(), 1u);
    EXPECT_EQ(barks[0]->KeptText(), "back soon");
    EXPECT_EQ(barks[0]->hue, 0x0481);
    EXPECT_EQ(barks[0]->startTime, start) << "the text keeps the time it was said";
    EXPECT_EQ(barks[0]->lifetime, lifetime);
    EXPECT_EQ(TextManager::count(), 1) << "the journal has the line once";
    EXPECT_TRUE(CObjectManager::pendingTexts().empty());
    again->Release();
}

TEST_F(OverheadTexts, TextsMoveWithTheViewWhenItScrolls)
{
    auto* mobile = new CMobile(0x00000046, 400, 0);
    mobile->AddText("steady", 0, 3, nullptr, 0);
    CBarkGump* bark = barksOf(mobile).at(0);
    const int x = bark->anchorX, y = bark->anchorY;
    DrawManager::scrollX += 44;
    DrawManager::scrollY += 22;
    ASSERT_TRUE(walkHooks().layoutBarks);
    walkHooks().layoutBarks();
    // The scroll is static and outlives the test, so it is put back before the checks. The anchors
    // still hold what layoutBarks worked out: scrolling by +44 and +22 moves them by -44 and -22.
    DrawManager::scrollX -= 44;
    DrawManager::scrollY -= 22;
    EXPECT_EQ(bark->anchorX, x - 44);
    EXPECT_EQ(bark->anchorY, y - 22);
    mobile->Release();
}

}  // namespace
