// The bulletin-board message 0x71 through the receive path. A board opens once for a known board
// item; summaries make its lines (a second summary updates its line, a reply whose parent has no
// line stands at the top level, two replies fold under their parent and push the later lines down
// by 36 pixels when opened); lines past the list's bottom are not drawn and the scroll follows the
// shown lines; a body opens a message window (the first 80 lines) and ends the request, whatever
// its message; a request with no answer lapses; a message that leaves takes its line and its window;
// the board closed with windows open takes them along. Damaged forms change nothing and never read
// past the message.
#include "message_fixture.h"

#include "app/services.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump_manager.h"
#include "ingame/bulletin_board.h"
#include "ingame/bulletin_message.h"
#include "shard/board_messages.h"

#include <gtest/gtest.h>

namespace {

using namespace msgtest;

// kBoard and kNotBoard are placed as items in SetUp. kNobody is never placed, so it serves as an
// unknown board, message or parent.
constexpr uint32_t kBoard = 0x40000051, kNotBoard = 0x40000052, kNobody = 0x40000099;
constexpr uint32_t kMsg = 0x40000061;  // kMsg + n: the messages
constexpr uint16_t kBoardGraphic = 0x1E5E, kNoteGraphic = 0x0EB0;

// Each test starts with a player and two items on the ground, of which only kBoard can open as a
// board, and with no request for a body pending. The tests send whole messages through receive()
// and then look at the gumps.
class BoardMessages : public MessageTest {
public:
    void SetUp() override
    {
        MessageTest::SetUp();
        // Only the board's graphic is marked as a container in the tile data.
        tile(kBoardGraphic).flags = TileFlag::Container;
        wireBoardWindows();
        placePlayer();
        receive(item(kBoard, kBoardGraphic, kX + 1, kY));
        receive(item(kNotBoard, kNoteGraphic, kX + 2, kY));
        // The request is one object shared by the whole program, so it is cleared here and again
        // in TearDown, or a pending one would leak into the next test.
        boardBodyRequest().clear();
    }
    // The loop asks for the head again after each delete, because closing a board also closes
    // other windows and a saved next pointer could be gone. The gumps go before the base class
    // tears down its part.
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        boardBodyRequest().clear();
        MessageTest::TearDown();
    }
    // Shortens a message and writes the new size into bytes 1 and 2, high byte first, so a cut to
    // 13 gives 0 and 13. The length field then agrees with the bytes present, and it is the
    // reading of the fields that meets the gap.
    static Bytes cut(Bytes m, size_t n)
    {
        m.resize(n);
        m[1] = static_cast<uint8_t>(n >> 8);
        m[2] = static_cast<uint8_t>(n);
        return m;
    }
    // Messages 0 .. n-1 inside the board.
    static void notes(int n)
    {
        std::vector<shard::ContainedItem> items;
        for (int i = 0; i < n; ++i) items.push_back({kMsg + i, kNoteGraphic, 0, 1, 10, 10, kBoard, 0});
        receive(shard::containerContents(items));
    }
    // n is an offset from kMsg, but parent is a full serial, with 0 for a message that starts a
    // thread. An empty subject becomes "note n".
    static Bytes summary(int n, uint32_t parent, const std::string& subject = "")
    {
        return shard::boardSummary(kBoard, kMsg + n, parent, "Ann", subject.empty() ? "note " + std::to_string(n) : subject,
                                   "today");
    }
    static CBBGump* board() { return CBBGump::OfBoard(kBoard); }
    // Gives the lines from top to bottom as offsets from kMsg, so that the tests can compare plain
    // numbers.
    static std::vector<uint32_t> order(CBBGump* b)
    {
        std::vector<uint32_t> out;
        for (CBBLineGump* l : b->lines()) out.push_back(l->messageSerial() - kMsg);
        return out;
    }
    // The damaged forms below compute byte positions from the lengths of these texts, so changing
    // "Ann", "note", "today" or the "line n" pattern means changing those positions too.
    static shard::BoardBody body(int n, int lines)
    {
        shard::BoardBody b;
        b.board = kBoard;
        b.message = kMsg + n;
        b.poster = "Ann";
        b.subject = "note";
        b.time = "today";
        for (int i = 0; i < lines; ++i) b.lines.push_back("line " + std::to_string(i));
        return b;
    }
};

TEST_F(BoardMessages, AKnownBoardOpensOnceAndSummariesMakeItsLines)
{
    receive(shard::boardOpen(kNobody, "Nobody's"));
    // kNotBoard is a real item in the world, so its existence alone must not be enough to open a
    // board.
    receive(shard::boardOpen(kNotBoard, "Not one"));
    EXPECT_EQ(CGumpManager::head(), nullptr) << "no board item, no board";
    receive(shard::boardOpen(kBoard, "Notices"));
    CBBGump* b = board();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), "Notices");
    receive(shard::boardOpen(kBoard, "Again"));
    EXPECT_EQ(board(), b);
    int boards = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next) boards += g->IsBBGump() ? 1 : 0;
    EXPECT_EQ(boards, 1) << "a board shown is raised, not opened twice";

    // The messages must be in the board before their summaries arrive, since a summary for a
    // message the client does not know adds no line.
    notes(4);
    receive(summary(0, 0));
    receive(summary(1, 0));
    receive(summary(0, 0, "changed"));
    EXPECT_EQ(order(b), (std::vector<uint32_t>{0, 1})) << "a second summary updates the line";
    EXPECT_EQ(b->lineOf(kMsg)->subject(), "changed");
    EXPECT_EQ(b->lineOf(kMsg)->text(), "Ann - changed [today]");
    receive(summary(2, kNobody));
    // Message 9 was never put in the board. The line is stored with parent 0 and not with the
    // serial it came with, as the check on parentSerial() shows.
    receive(summary(3, kMsg + 9));
    EXPECT_EQ(order(b), (std::vector<uint32_t>{0, 1, 2, 3})) << "no parent line: the top level";
    EXPECT_EQ(b->lineOf(kMsg + 3)->parentSerial(), 0u);
    EXPECT_EQ(b->lineOf(kMsg + 3)->x, CBBGump::kListLeft);
    receive(shard::boardSummary(kBoard, kNobody, 0, "Ann", "ghost", "now"));
    receive(shard::boardSummary(kNotBoard, kMsg, 0, "Ann", "elsewhere", "now"));
    EXPECT_EQ(b->lines().size(), 4u) << "unknown messages and boards add nothing";
}

TEST_F(BoardMessages, RepliesFoldUnderTheirParentAndOpenPushingLaterLinesDown)
{
    receive(shard::boardOpen(kBoard, "Notices"));
    CBBGump* b = board();
    ASSERT_NE(b, nullptr);
    notes(4);
    receive(summary(0, 0));
    receive(summary(1, 0));
    receive(summary(2, kMsg));
    receive(summary(3, kMsg));
    // They arrived as 0, 1, 2, 3. The replies move up behind message 0 in their own order, and
    // message 1 goes after them.
    EXPECT_EQ(order(b), (std::vector<uint32_t>{0, 2, 3, 1}));
    CBBLineGump* parent = b->lineOf(kMsg);
    CBBLineGump* later = b->lineOf(kMsg + 1);
    EXPECT_EQ(parent->expand(), CBBLineGump::kFolded);
    EXPECT_FALSE(b->lineOf(kMsg + 2)->visible);
    // The folded replies take no room, so message 1 stands one row of 18 pixels below the first
    // line.
    EXPECT_EQ(later->y, CBBGump::kListTop + 18);
    EXPECT_EQ(b->lineOf(kMsg + 2)->x, CBBGump::kListLeft + 20) << "replies are indented";
    b->ToggleExpand(parent);
    // The result is dropped here: the checks that follow read visible, x and y from the line gumps
    // themselves.
    b->lines();
    EXPECT_EQ(parent->expand(), CBBLineGump::kOpen);
    EXPECT_TRUE(b->lineOf(kMsg + 2)->visible && b->lineOf(kMsg + 3)->visible);
    EXPECT_EQ(b->lineOf(kMsg + 2)->y, CBBGump::kListTop + 18);
    EXPECT_EQ(later->y, CBBGump::kListTop + 18 + 36) << "pushed down by the two replies";
    b->ToggleExpand(parent);
    b->lines();
    EXPECT_EQ(later->y, CBBGump::kListTop + 18);

    // The replies go: the parent loses its box.
    receive(shard::deleteObject(kMsg + 2));
    receive(shard::deleteObject(kMsg + 3));
    EXPECT_EQ(order(b), (std::vector<uint32_t>{0, 1}));
    // The parent was folded again before its replies went, so its state goes from folded straight
    // to having no box.
    EXPECT_EQ(parent->expand(), CBBLineGump::kNoReplies);
}

TEST_F(BoardMessages, ALongListScrollsByShownLinesAndTheThumbFollows)
{
    receive(shard::boardOpen(kBoard, "Notices"));
    CBBGump* b = board();
    ASSERT_NE(b, nullptr);
    // Must be more than the rows that fit between kListTop and kListBottom, or nothing would be
    // hidden and there would be nothing to scroll.
    const int n = 20;
    notes(n);
    for (int i = 0; i < n; ++i) receive(summary(i, 0));
    const int rows = (CBBGump::kListBottom - CBBGump::kListTop) / CBBGump::kLineHeight;
    int drawn = 0;
    for (CBBLineGump* l : b->lines()) drawn += l->visible ? 1 : 0;
    EXPECT_EQ(drawn, rows) << "lines past the bottom are not drawn";
    EXPECT_FALSE(b->lines().back()->visible);
    // Read before scrolling, because the thumb is moved in place.
    const int top = b->thumb()->y;
    b->ScrollDown();
    EXPECT_EQ(b->firstShownIndex(), 1);
    EXPECT_EQ(b->lines()[1]->y, CBBGump::kListTop);
    EXPECT_FALSE(b->lines()[0]->visible);
    EXPECT_GT(b->thumb()->y, top) << "the thumb tracks the first line";
    b->ScrollUp();
    // The second call is already at the top and has to leave the index at 0.
    b->ScrollUp();
    EXPECT_EQ(b->firstShownIndex(), 0) << "nothing above the first";
    // A drag to the full range gives index 19 for the 20 lines, so the last line can be the only
    // one shown.
    b->OnThumbDrag(b->thumb()->trackRange(), b->thumb()->trackRange(), b->thumb());
    EXPECT_EQ(b->firstShownIndex(), n - 1) << "the thumb's end is the last line, not one past it";
    b->OnThumbDrag(0, 0, b->thumb());
    EXPECT_EQ(b->firstShownIndex(), 0);
}

TEST_F(BoardMessages, ABodyOpensItsWindowAndEndsTheRequestAndAnUnansweredRequestLapses)
{
    receive(shard::boardOpen(kBoard, "Notices"));
    notes(2);
    receive(summary(0, 0));
    receive(summary(1, kMsg));
    BoardBodyRequest& r = boardBodyRequest();
    // The request is filled in by hand, as if the user had just asked for message 1 of the thread
    // begun by message 0. r refers to the shared object, so it shows what receive() does to it.
    r = BoardBodyRequest{true, kBoard, kMsg + 1, clock.ticks(), kMsg};
    EXPECT_TRUE(r.busy());
    // Only messages 0 and 1 were put in the board, so a body for message 5 is unknown. It opens no
    // window but still ends the request, which would otherwise hold up the next one until it
    // lapsed.
    receive(shard::boardBody(body(5, 3)));
    EXPECT_FALSE(r.pending) << "a body for a message the client does not know ends the request too";
    EXPECT_EQ(CBBMsgGump::OfMessage(kMsg + 5), nullptr);

    r = BoardBodyRequest{true, kBoard, kMsg + 1, clock.ticks(), kMsg};
    receive(shard::boardBody(body(1, 85)));
    EXPECT_FALSE(r.pending);
    CBBMsgGump* view = CBBMsgGump::OfMessage(kMsg + 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->bodyLines().size(), 80u) << "the first 80 lines";
    EXPECT_EQ(view->replyTo(), kMsg) << "the thread remembered with the request";
    EXPECT_EQ(view->removeButton(), nullptr) << "not the player's own";

    r = BoardBodyRequest{true, kBoard, kMsg, clock.ticks(), 0};
    // Half the time limit leaves the request busy. The next step brings the total to one and a
    // half times the limit, with no message received in between.
    clock.advance(BoardBodyRequest::kTimeoutMs / 2);
    EXPECT_TRUE(r.busy());
    clock.advance(BoardBodyRequest::kTimeoutMs);
    EXPECT_FALSE(r.busy()) << "no answer: the request lapses";
}

TEST_F(BoardMessages, TheBoardClosedWithWindowsOpenTakesThemAlong)
{
    receive(shard::boardOpen(kBoard, "Notices"));
    notes(2);
    receive(summary(0, 0));
    receive(summary(1, 0));
    // No request is pending here, and the bodies open their windows all the same.
    receive(shard::boardBody(body(0, 2)));
    receive(shard::boardBody(body(1, 2)));
    // The pointer is kept only to be compared with the gumps in the list later on. It is not
    // followed after the board is deleted, when it might no longer point to anything.
    CBBMsgGump* compose = OpenBoardCompose(kBoard, kMsg, "RE: note");
    ASSERT_NE(CBBMsgGump::OfMessage(kMsg), nullptr);
    ASSERT_NE(CBBMsgGump::OfMessage(kMsg + 1), nullptr);
    // A message that leaves takes its line and its window.
    receive(shard::deleteObject(kMsg + 1));
    EXPECT_EQ(CBBMsgGump::OfMessage(kMsg + 1), nullptr);
    EXPECT_EQ(board()->lines().size(), 1u);
    // Set just before the board goes, so that its closing has a pending request to end.
    boardBodyRequest() = BoardBodyRequest{true, kBoard, kMsg, clock.ticks(), 0};
    delete board();
    EXPECT_EQ(CBBMsgGump::OfMessage(kMsg), nullptr) << "the shown message's window closed with its message";
    EXPECT_EQ(find(kMsg), nullptr) << "the board let its messages go";
    EXPECT_FALSE(boardBodyRequest().pending) << "the request on the closed board is over";
    bool composeOpen = false;
    for (CGump* g = CGumpManager::head(); g; g = g->next) composeOpen = composeOpen || g == compose;
    EXPECT_TRUE(composeOpen) << "a message being written keeps its text";
    // The board item itself goes: a board reopened for it closes with it.
    receive(shard::boardOpen(kBoard, "Notices"));
    ASSERT_NE(board(), nullptr);
    receive(shard::deleteObject(kBoard));
    EXPECT_EQ(board(), nullptr);
}

TEST_F(BoardMessages, DamagedFormsAreSkipped)
{
    receive(shard::boardOpen(kBoard, "Notices"));
    notes(1);
    const Bytes good = summary(0, 0);
    const Bytes goodBody = shard::boardBody(body(0, 2));
    shard::BoardBody manyWorn = body(0, 1);
    // Three entries really follow the count, so a count of 200 is the only thing wrong with the
    // message.
    manyWorn.worn.assign(3, {0x1517, 0});
    // The index written below adds up to 34: 3 bytes of header, 1 of sub-command, two serials of
    // 4, the three texts, and 4 more bytes before the count. Each text takes a length byte and one
    // byte more than its letters, so "Ann" takes 1 + 4.
    Bytes wornPastEnd = shard::boardBody(manyWorn);
    // The worn count says 200 where 3 stand.
    wornPastEnd[3 + 1 + 4 + 4 + (1 + 4) + (1 + 5) + (1 + 6) + 4] = 200;
    Bytes countedPastEnd = good;
    // Index 16: after the header and the sub-command come three serials of 4 bytes (board, message
    // and parent), and then the length byte of the poster.
    countedPastEnd[3 + 1 + 12] = 250;  // the poster's length runs past the message
    Bytes linesPastEnd = goodBody;
    linesPastEnd[linesPastEnd.size() - 2 * 8 - 1] = 9;  // nine lines where two stand
    const struct {
        const char* what;
        Bytes message;
    } cases[] = {
        {"no sub-command", cut(good, 3)},
        {"a summary without its parent", cut(good, 13)},
        {"a summary without its time", cut(good, good.size() - 3)},
        {"a counted text past the end", countedPastEnd},
        {"a body without its lines", cut(goodBody, goodBody.size() - 5)},
        {"a body whose worn count runs past the end", wornPastEnd},
        {"a body whose line count runs past the end", linesPastEnd},
        {"an open without its board", cut(shard::boardOpen(kBoard, "x"), 6)},
        {"an unknown sub-command", shard::boardOpen(kBoard, "x")},
    };
    // The same board stays open through all the cases, so a line or window that one of them
    // wrongly made would also show in the later ones.
    for (const auto& c : cases) {
        Bytes m = c.message;
        // Byte 3 is the sub-command. The message is otherwise a well-formed open, so the number
        // alone makes it unknown.
        if (std::string(c.what) == "an unknown sub-command") m[3] = 9;
        // Set again in each round, so that every form meets the same pending request, whatever the
        // one before did to it.
        boardBodyRequest() = BoardBodyRequest{true, kBoard, kMsg, clock.ticks(), 0};
        receive(m);
        // ASSERT, because the next line goes through the pointer.
        ASSERT_NE(board(), nullptr) << c.what;
        EXPECT_TRUE(board()->lines().empty()) << c.what;
        EXPECT_EQ(CBBMsgGump::OfMessage(kMsg), nullptr) << c.what;
    }
    // The same summary uncut makes its line at once, which shows that the forms above failed for
    // their damage and not for a wrong set-up.
    receive(good);
    EXPECT_EQ(board()->lines().size(), 1u) << "the whole form still works";
}

}  // namespace
