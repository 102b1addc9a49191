// The book messages through the receive path: 0x93 opens a book's window only for a known object and
// renames the one shown; 0x66 fills the pages the window keeps. Damaged and out-of-range forms (a line
// without its zero at the message's end, more blocks than the message holds, too many or too long
// lines, pages the window does not keep, unknown books, a spellbook's serial, a page count past the
// cap) change nothing they should not and never read past the message.
#include "message_fixture.h"

#include "app/services.h"
#include "gump/core/gump_manager.h"
#include "ingame/book_gump.h"
#include "shard/book_messages.h"

#include <gtest/gtest.h>

namespace {

using namespace msgtest;

// Builds server messages with the shard helpers, feeds them through receive() and reads the
// outcome off the live window that CBookGump::OfBook finds by serial. The fixture puts the player
// and two books in the world before each test, so a header has an object to attach to; kNobody is
// left without one. A header has to come before the page messages, because pages land in the
// window it opened. Windows sit in the gump manager's shared list, which the fixture empties after
// each test.
constexpr uint32_t kBook = 0x40000031, kOther = 0x40000032, kNobody = 0x40000099;
constexpr uint16_t kBookGraphic = 0x0FF0;

class BookMessages : public MessageTest {
public:
    void SetUp() override
    {
        MessageTest::SetUp();
        wireBookWindows();
        placePlayer();
        receive(item(kBook, kBookGraphic, kX + 1, kY));
        receive(item(kOther, kBookGraphic, kX + 2, kY));
    }
    // The loop ends because deleting a gump also takes it off the manager's list, so head() moves
    // on to the next one.
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        MessageTest::TearDown();
    }
    // The message cut to n bytes, its length field saying so.
    static Bytes cut(Bytes m, size_t n)
    {
        m.resize(n);
        // Both length bytes are rewritten, high byte first, so the shortened message is still
        // framed whole and the damage reaches the book handler: 20 becomes 0x00, 0x14. n must be
        // at least 3 to leave room for them.
        m[1] = static_cast<uint8_t>(n >> 8);
        m[2] = static_cast<uint8_t>(n);
        return m;
    }
    static std::vector<std::string> lines(const CBookGump& b, int page)
    {
        // A page the window does not keep reads as "(no page)", which cannot be mistaken for a
        // kept page with no lines.
        const CBookGump::Page* p = b.page(page);
        return p ? p->lines : std::vector<std::string>{"(no page)"};
    }
};

TEST_F(BookMessages, TheHeaderOpensAKnownBookOnceAndRenamesIt)
{
    receive(shard::bookHeader(kNobody, true, true, 4, "Lost", "Nobody"));
    EXPECT_EQ(CGumpManager::head(), nullptr) << "no object, no window";
    receive(shard::bookHeader(kBook, true, false, 4, "First", "Ann"));
    CBookGump* b = CBookGump::OfBook(kBook);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pageCount(), 4);
    EXPECT_TRUE(b->allPages());
    EXPECT_FALSE(b->editable());
    // This header claims 9 pages, but the count stays at the 4 the window was opened with; the 70
    // and 40 character names are cut to the window's limits.
    receive(shard::bookHeader(kBook, true, true, 9, std::string(70, 'T'), std::string(40, 'A')));
    EXPECT_EQ(CBookGump::OfBook(kBook), b) << "the shown book is renamed, not opened twice";
    EXPECT_EQ(b->title(), std::string(CBookGump::kTitleChars, 'T'));
    EXPECT_EQ(b->author(), std::string(CBookGump::kAuthorChars, 'A'));
    EXPECT_EQ(b->pageCount(), 4);

    receive(shard::bookHeader(kOther, true, true, 60000, "Huge", ""));
    ASSERT_NE(CBookGump::OfBook(kOther), nullptr);
    EXPECT_EQ(CBookGump::OfBook(kOther)->pageCount(), CBookGump::kMaxPages) << "the page count is capped";
}

TEST_F(BookMessages, PagesFillOnlyWhatTheWindowKeepsAndDamagedBlocksAreSkipped)
{
    receive(shard::bookHeader(kBook, true, false, 3, "Tale", "Ann"));
    CBookGump* b = CBookGump::OfBook(kBook);
    ASSERT_NE(b, nullptr);
    const std::vector<std::string> before{"kept"};
    std::vector<std::string> many;
    for (int i = 0; i < 25; ++i) many.push_back("line " + std::to_string(i));
    // The id, length, serial and block count take 9 bytes, block 1 fills bytes 9 to 16, and block
    // 2 starts at 17 and ends the message at 31. So a cut at 17 falls between the blocks, 20 keeps
    // one of the two bytes of block 2's line count, and 7 drops the block count.
    const Bytes good = shard::bookPages(kBook, {{1, {"one"}}, {2, {"two", "lines"}}});
    struct Case {
        const char* what;
        Bytes message;
        std::vector<std::string> page1, page2;
    };
    // Blocks apply one by one: a damaged block leaves its page at "kept", while a whole block
    // ahead of it still counts.
    const std::vector<Case> cases = {
        {"whole", good, {"one"}, {"two", "lines"}},
        {"the second block's last line without its zero", cut(good, good.size() - 1), {"one"}, before},
        {"more blocks than the message holds", cut(shard::bookPages(kBook, {{1, {"one"}}, {2, {"two"}}}), 17), {"one"}, before},
        {"a block cut inside its line count", cut(good, 20), {"one"}, before},
        {"25 lines", shard::bookPages(kBook, {{1, many}}), std::vector<std::string>(many.begin(), many.begin() + 20), before},
        {"a line of 100 characters", shard::bookPages(kBook, {{2, {std::string(100, 'x')}}}), before,
         {std::string(CBookGump::kLineChars, 'x')}},
        {"pages 0 and 4 of a book of 3", shard::bookPages(kBook, {{0, {"no"}}, {4, {"no"}}}), before, before},
        {"an unknown object", shard::bookPages(kNobody, {{1, {"no"}}}), before, before},
        {"a known object with no book shown", shard::bookPages(kOther, {{1, {"no"}}}), before, before},
        {"no body after the serial", cut(good, 7), before, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both pages go back to "kept" before each case, so a message that does nothing is told
        // apart from one that writes, and no case sees the lines of the one before.
        ASSERT_TRUE(b->TakePage(1, before));
        ASSERT_TRUE(b->TakePage(2, before));
        receive(c.message);
        EXPECT_EQ(lines(*b, 1), c.page1);
        EXPECT_EQ(lines(*b, 2), c.page2);
    }
}

TEST_F(BookMessages, ABookShownAPairAtATimeTakesOnlyThatPair)
{
    receive(shard::bookHeader(kBook, false, false, 5, "Tale", "Ann"));
    CBookGump* b = CBookGump::OfBook(kBook);
    ASSERT_NE(b, nullptr);
    receive(shard::bookPages(kBook, {{1, {"one"}}, {3, {"three"}}}));
    EXPECT_EQ(lines(*b, 1), std::vector<std::string>{"one"});
    EXPECT_EQ(lines(*b, 3), std::vector<std::string>{"(no page)"}) << "page 3 is not shown";
    // The first pair has page 1 on its right side.
    ASSERT_NE(b->rightPage(), nullptr);
    EXPECT_EQ(b->rightPage()->lines, std::vector<std::string>{"one"});
}

TEST_F(BookMessages, ABookThatLeavesTheWorldTakesItsWindow)
{
    receive(shard::bookHeader(kBook, true, true, 2, "Tale", "Ann"));
    ASSERT_NE(CBookGump::OfBook(kBook), nullptr);
    receive(shard::deleteObject(kBook));
    EXPECT_EQ(CBookGump::OfBook(kBook), nullptr);
    EXPECT_EQ(CGumpManager::head(), nullptr);
}

}  // namespace
