// The spellbook through the receive path: 0x24 with gump 0xFFFF opens the window of a known
// container once (a second one redraws it), nothing for an unknown serial, an item that holds
// nothing or a container already shown as one; the contents count only spells numbered 1-64, in
// spell order; book headers and pages for the spellbook's serial leave it alone; the window goes
// with its book. The last spell starts as none, and the book opens at the odd index pair that lists
// the last spell's circle.
#include "message_fixture.h"

#include "app/services.h"
#include "gump/core/gump_manager.h"
#include "ingame/book_gump.h"
#include "ingame/spellbook_gump.h"
#include "shard/book_messages.h"

#include <gtest/gtest.h>

namespace {

using namespace msgtest;

constexpr uint32_t kSpellbook = 0x40000041, kSpellA = 0x40000042, kNobody = 0x40000099, kLoose = 0x40000043;
constexpr uint16_t kSpellbookGraphic = 0x0EFA, kScroll = 0x1F2D;

class SpellbookMessages : public MessageTest {
public:
    void SetUp() override
    {
        MessageTest::SetUp();
        tile(kSpellbookGraphic).flags = TileFlag::Container;
        wireContainerWindows();
        wireBookWindows();
        placePlayer();
        receive(item(kSpellbook, kSpellbookGraphic, kX + 1, kY));
        receive(item(kLoose, kCoinsGraphic, kX + 2, kY));
    }
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        MessageTest::TearDown();
    }
    static Bytes open(uint32_t serial) { return shard::openContainer(serial, 0xFFFF); }
    static int windows()
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) ++n;
        return n;
    }
    static CSpellbookGump* shown()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsSpellbookGump()) return static_cast<CSpellbookGump*>(g);
        return nullptr;
    }
    static Bytes spells(const std::vector<uint16_t>& amounts)
    {
        std::vector<shard::ContainedItem> items;
        uint32_t serial = kSpellA;
        for (uint16_t a : amounts) items.push_back({serial++, kScroll, 0, a, 0, 0, kSpellbook, 0});
        return shard::containerContents(items);
    }
};

TEST_F(SpellbookMessages, OnlyAKnownContainerOpensAndOnlyOnce)
{
    EXPECT_EQ(LastSpell(), -1) << "no spell was cast yet";
    receive(open(kNobody));
    receive(open(kLoose));
    EXPECT_EQ(windows(), 0);
    receive(open(kSpellbook));
    CSpellbookGump* b = shown();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pair(), 1);
    EXPECT_EQ(b->pageCount(), 8) << "the index pages alone";
    receive(open(kSpellbook));
    EXPECT_EQ(windows(), 1) << "the open book is redrawn, not opened again";
    EXPECT_EQ(shown(), b);
}

TEST_F(SpellbookMessages, TheSpellsAreTheContentsNumbered1To64InSpellOrder)
{
    receive(open(kSpellbook));
    CSpellbookGump* b = shown();
    ASSERT_NE(b, nullptr);
    struct Case {
        const char* what;
        std::vector<uint16_t> amounts;
        std::vector<int> spells;
    };
    const std::vector<Case> cases = {
        {"in any order", {9, 1, 3}, {0, 2, 8}},
        {"numbers 0, 65 and 65535 are no spells", {0, 64, 65, 1, 65535}, {0, 63}},
        {"none that counts", {0, 65}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receive(spells(c.amounts));
        EXPECT_EQ(b->spells(), c.spells);
        EXPECT_EQ(b->pageCount(), 8 + static_cast<int>(c.spells.size()));
    }
    // One spell more: the book counts it at once.
    receive(contained(kSpellA + 10, kScroll, kSpellbook, 0, 0, 12));
    EXPECT_EQ(b->spells(), std::vector<int>{11});
    // The book goes, and its window with it.
    receive(shard::deleteObject(kSpellbook));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(windows(), 0);
}

// The book opens at the index pair that lists the last spell's circle: pairs are odd (circles 1
// and 2 on pair 1, 3 and 4 on pair 3, ...), so a spell of an even circle opens the pair before its
// circle's number, and the turns from there go through the odd pairs, never to a page without a
// circle. A last spell the book does not hold, or none yet (-1, the start), opens the first pair.
TEST_F(SpellbookMessages, TheBookOpensAtTheOddPairThatListsTheLastSpellsCircle)
{
    receive(open(kSpellbook));
    receive(spells({2, 10, 17, 30, 57, 64}));
    struct Case {
        int lastSpell;
        int pair;
    } cases[] = {
        {1, 1},    // circle 1
        {9, 1},    // circle 2
        {16, 3},   // circle 3
        {29, 3},   // circle 4
        {56, 7},   // circle 8
        {63, 7},   // circle 8, its last spell
        {40, 1},   // a spell this book does not hold
        {-1, 1},   // none cast yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastSpell);
        delete shown();
        LastSpell() = c.lastSpell;
        receive(open(kSpellbook));
        CSpellbookGump* b = shown();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->pair(), c.pair);
        b->NextPage();
        EXPECT_EQ(b->pair(), c.pair + 2);
        b->PrevPage();
        b->PrevPage();
        EXPECT_EQ(b->pair(), std::max(c.pair - 2, 1)) << "never before the first circle";
    }
    LastSpell() = -1;
}

TEST_F(SpellbookMessages, BookMessagesForTheSpellbookLeaveItAlone)
{
    receive(open(kSpellbook));
    receive(spells({1, 2, 3}));
    CSpellbookGump* b = shown();
    ASSERT_NE(b, nullptr);
    receive(shard::bookHeader(kSpellbook, true, true, 4, "Not a book", ""));
    receive(shard::bookPages(kSpellbook, {{1, {"no"}}, {9, {"no"}}}));
    EXPECT_EQ(windows(), 1) << "no book window opened for the spellbook";
    EXPECT_EQ(CBookGump::OfBook(kSpellbook), nullptr);
    EXPECT_EQ(b->spells(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b->pair(), 1);
}

TEST_F(SpellbookMessages, ABookShownAsAContainerDoesNotBecomeASpellbook)
{
    receive(shard::openContainer(kSpellbook, 0x003C));
    ASSERT_EQ(windows(), 1);
    receive(open(kSpellbook));
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(windows(), 1);
}

}  // namespace
