// The bulletin board end to end against the test shard playing the demo world. A double-click on the
// board by the hall opens it with its messages; the client asks for each summary and the lines
// stand with the replies folded. A single click on a box unfolds a thread; a double-click on a
// reply opens its body; Reply answers in the thread's head (the view's own reply-to); the note posts
// a new message; the player's own message is taken down with Remove; the board closed with a
// message window open takes the window with it. The bytes the client sent are read back.
#include "window_fixture.h"

#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "ingame/bulletin_board.h"
#include "ingame/bulletin_message.h"
#include "ingame/tips_gump.h"
#include "gump/controls/control_links.h"
#include "gump/text/input_control.h"
#include "shard/board_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

namespace {

using namespace windowtest;
namespace db = shard::demoboard;

class BulletinBoard : public ShardWindowTest {
public:
    // Looks taken once each, the first network pass from `afterMs` into the loop on.
    mutable std::vector<std::pair<uint32_t, std::function<void()>>> looks;
    bool answerPending() const override
    {
        if (loopStart)
            for (auto& [at, look] : looks)
                if (look && clock.ticks() - loopStart >= at) std::exchange(look, nullptr)();
        return ShardWindowTest::answerPending();
    }

    // The client in the village as the player named by the shard, and where the board's parts
    // stand: the board is centred on the game view; the message windows stand at its right edge.
    int boardX = 0, boardY = 0, bx = 0, by = 0, mx = 0, my = 0, buttonsY = 0;
    CTipsGump* tip = nullptr;
    void startByTheBoard()
    {
        start();
        if (HasFatalFailure()) return;
        config().PlayerName = "Wanderer";
        ASSERT_TRUE(pointOn(CObjectManager::FindObject(db::kBoard), boardX, boardY)) << "the board stands by the hall";
        tip = tipWindow();
        ASSERT_NE(tip, nullptr);
        int vx = 0, vy = 0;
        CGumpManager::GameViewOffset(vx, vy);
        const int gw = GraphicManager::getGameplayWindowPixelWidth(), gh = GraphicManager::getGameplayWindowPixelHeight();
        bx = std::max(0, vx + (gw - GumpArtWidth(CBBGump::kArt)) / 2);
        by = std::max(0, vy + (gh - GumpArtHeight(CBBGump::kArt)) / 2);
        mx = vx + gw - GumpArtWidth(CBBMsgGump::kStripArt);
        my = by + 20;
        buttonsY = my + CBBMsgGump::kHeight - GumpArtHeight(CBBMsgGump::kResizeArt) - 24 + 10;
    }
    // The tip of the day closed and the board opened by a double click on it.
    std::string openTheBoard() const
    {
        return rightClickAt(300, tip->x + tip->width / 2, tip->y + tip->height / 2) + doubleClickAt(1000, boardX, boardY);
    }
};

TEST_F(BulletinBoard, ReadPostReplyRemoveAndCloseWithAWindowOpen)
{
    startByTheBoard();
    if (HasFatalFailure()) return;
    auto row = [&](int r) { return by + CBBGump::kListTop + r * CBBGump::kLineHeight + 9; };
    const int textX = bx + CBBGump::kListLeft + 60;
    const int boxX = bx + CBBGump::kListLeft + 6;

    // Rows, folded: Market day, Lost cat, Mind the water. Unfolded: Market day, its reply, ...
    std::string script =
        openTheBoard() + moveTo(2600, 5, 470) + screenshotAt(2900, dir.file("folded.png")) + clickAt(3100, boxX, row(0)) +
        doubleClickAt(3700, textX, row(1)) +                      // the reply's body
        clickAt(5000, mx + 37 + 20, buttonsY) +                    // Reply
        clickAt(5600, mx + 100, my + 150) + "5800 text See you at noon.\n" +
        clickAt(6200, mx + 37 + 20, buttonsY) +                    // Post
        clickAt(7500, bx + 55, by + 210) +                         // the note: a new message
        "8000 text Hello\n" + clickAt(8200, mx + 100, my + 150) + "8400 text Greetings from the road.\n" +
        screenshotAt(8600, dir.file("writing.png")) +
        clickAt(8800, mx + 37 + 20, buttonsY) + moveTo(9600, 5, 470) + screenshotAt(10000, dir.file("posted.png")) +
        doubleClickAt(10500, textX, row(5)) +                     // the player's own message
        moveTo(11300, 5, 470) + screenshotAt(11400, dir.file("own.png")) +
        clickAt(11500, mx + 235 + 20, buttonsY) +                  // Remove
        doubleClickAt(12500, textX, row(3)) +                     // the lost cat
        moveTo(13200, 5, 470) + screenshotAt(13500, dir.file("bulletin-board.png")) +
        rightClickAt(14000, bx + 40, by + 100) + "15000 quit\n";
    dues = {{2500, 0x71, 6}, {4900, 0x71, 7}, {7000, 0x71, 8}, {7000, 0x25, 1}, {10000, 0x71, 9},
            {11300, 0x71, 10}, {12400, 0x1D, 1}, {13300, 0x71, 11}};
    // The player's own message as its window shows it: the time the shard gave it (the writing
    // window's "Date/Time" is the client's own until the post is made).
    std::string ownTime = "(no window)";
    looks.push_back({11400, [&] {
                         for (CGump* g = CGumpManager::head(); g; g = g->next)
                             if (g->IsBBMsgGump()) {
                                 const auto* m = static_cast<CBBMsgGump*>(g);
                                 if (!m->compose() && m->poster() == "Wanderer" && m->subject() == "Hello") ownTime = m->time();
                             }
                     }});
    runScript(script);
    if (HasFatalFailure()) return;
    testkit::RgbImage folded = frame("folded.png"), posted = frame("posted.png"), read = frame("bulletin-board.png");
    frame("writing.png");
    testkit::RgbImage ownFrame = frame("own.png");

    // The client's board messages, in order.
    std::vector<shard::ReadBoardMessage> sent;
    for (const shard::Bytes& m : received({0x71})) {
        shard::ReadBoardMessage r;
        ASSERT_TRUE(shard::readBoardMessage(m, r));
        EXPECT_EQ(r.board, db::kBoard);
        sent.push_back(r);
    }
    std::vector<int> subs;
    for (const auto& r : sent) subs.push_back(r.sub);
    EXPECT_EQ(subs, (std::vector<int>{4, 4, 4, 4, 4, 3, 5, 4, 5, 4, 3, 6, 3}));
    if (subs.size() != 13u) return finish();
    const uint32_t market = db::kFirstPost, marketReply = db::kFirstPost + 1, lost = db::kFirstPost + 2;
    EXPECT_EQ(sent[5].message, marketReply) << "the body of the reply";
    EXPECT_EQ(sent[6].message, market) << "an answer to a reply goes to the thread's head";
    EXPECT_EQ(sent[6].subject, "RE: RE: Market day");
    EXPECT_EQ(sent[6].lines, std::vector<std::string>{"See you at noon."});
    EXPECT_EQ(sent[8].message, 0u) << "a new thread";
    EXPECT_EQ(sent[8].subject, "Hello");
    EXPECT_EQ(sent[8].lines, std::vector<std::string>{"Greetings from the road."});
    const uint32_t own = sent[9].message;
    EXPECT_EQ(sent[10].message, own);
    EXPECT_EQ(sent[11].message, own) << "the player's own message taken down";
    EXPECT_EQ(sent[12].message, lost);
    EXPECT_EQ(ownTime, "Day 4, morning") << "the world's day and time of day, as the board's other notices tell theirs";

    // The frames: folded threads show the plus box, the unfolded one the minus box; the lost cat
    // has no box.
    auto boxPixel = [&](const testkit::RgbImage& f, int r, int32_t art) {
        return pixelIs(f, bx + CBBGump::kListLeft + 7, by + CBBGump::kListTop + r * CBBGump::kLineHeight + 4,
                       GumpArtHitTest(art, 7, 4));
    };
    EXPECT_TRUE(boxPixel(folded, 0, CBBLineGump::kFoldedArt));
    EXPECT_FALSE(boxPixel(folded, 1, CBBLineGump::kFoldedArt));
    EXPECT_TRUE(boxPixel(folded, 2, CBBLineGump::kFoldedArt));
    EXPECT_TRUE(boxPixel(posted, 0, CBBLineGump::kOpenArt));
    EXPECT_TRUE(boxPixel(posted, 4, CBBLineGump::kFoldedArt)) << "Mind the water, pushed down by the two answers";
    (void)read;

    // The own message's Remove stands on the window's sheet with its whole word on its face: the
    // pixel right of the button is the sheet's, as left of it (not the scroll's rod, which the
    // button overhung), and the word's light ink stays off the button's rim (a word wider than its
    // face was stamped across the rim and past it).
    const int removeX = mx + 235, removeY = my + CBBMsgGump::kHeight - GumpArtHeight(CBBMsgGump::kResizeArt) - 24;
    const int removeW = GumpArtWidth(CBBMsgGump::kRemoveArt), removeH = GumpArtHeight(CBBMsgGump::kRemoveArt);
    ASSERT_GT(removeW, 0);
    const int middleY = removeY + removeH / 2;
    ASSERT_LT(removeX + removeW, ownFrame.width);
    EXPECT_EQ(std::memcmp(ownFrame.at(removeX + removeW, middleY), ownFrame.at(removeX - 2, middleY), 3), 0)
        << "the button ends on the sheet, short of the rod";
    auto light = [&](int x, int y) {
        const uint8_t* c = ownFrame.at(x, y);
        return c[0] > 200 && c[1] > 200 && c[2] > 180;
    };
    int inkInside = 0, inkOnRim = 0;
    for (int y = removeY; y < removeY + removeH; ++y)
        for (int x = removeX; x < removeX + removeW; ++x) {
            const bool rimPixel = x == removeX || y == removeY || x == removeX + removeW - 1 || y == removeY + removeH - 1;
            if (light(x, y)) ++(rimPixel ? inkOnRim : inkInside);
        }
    EXPECT_GT(inkInside, 30) << "the word Remove is on the face";
    EXPECT_EQ(inkOnRim, 0) << "no letter reaches the rim";

    // The board closed with the lost cat's window open: the window went with its message.
    EXPECT_EQ(CBBGump::OfBoard(db::kBoard), nullptr);
    for (CGump* g = CGumpManager::head(); g; g = g->next) EXPECT_FALSE(g->IsBBMsgGump()) << "no message window left";
    EXPECT_EQ(CObjectManager::FindObject(lost), nullptr) << "the board let its messages go";
    EXPECT_FALSE(boardBodyRequest().pending);
    finish();
}

// A new message from the keyboard: the note opens it with the keyboard (and the caret) in the
// subject, Tab moves to the body and back, and a subject longer than its field scrolls as it is
// typed (the field shows its end, with the caret), up to the field's 60 characters, which is what
// is posted.
TEST_F(BulletinBoard, TabMovesBetweenSubjectAndBodyAndALongSubjectScrolls)
{
    startByTheBoard();
    if (HasFatalFailure()) return;
    const std::string subject = "Lost hat near the well by the market square, brown with a red feather";
    ASSERT_GT(subject.size(), 60u);
    int shownFrom = -1;
    std::string bodyAfterTab, subjectAfterTab;
    CGump* focusAfterTab = nullptr;
    CGump* focusAfterSecondTab = nullptr;
    CBBMsgGump* window = nullptr;
    std::string script = openTheBoard() + clickAt(2600, bx + 55, by + 210) + "3000 text " +
                         subject + "\n3200 key Tab\n3400 text Has anyone seen my hat?\n3600 key Tab\n" +
                         "3800 key Backspace\n3900 text !\n" + clickAt(4200, mx + 37 + 20, buttonsY) + "6000 quit\n";
    dues = {{2500, 0x71, 6}, {5000, 0x25, 1}};
    auto composer = [&window] {
        for (CGump* g = CGumpManager::head(); g && !window; g = g->next)
            if (g->IsBBMsgGump() && static_cast<CBBMsgGump*>(g)->compose()) window = static_cast<CBBMsgGump*>(g);
        return window && GumpIsLinked(window) ? window : nullptr;
    };
    // The empty field as it opens: anything drawn in it is its caret.
    int drawnAtOpen = -1;
    looks.push_back({2800, [&] {
        if (CBBMsgGump* w = composer(); w && w->subjectField()->framePicture(0)) {
            const GumpBitmap* p = w->subjectField()->framePicture(0);
            drawnAtOpen = static_cast<int>(std::count_if(p->pixels(), p->pixels() + p->width * p->height,
                                                         [](uint16_t v) { return v != 0; }));
        }
    }});
    looks.push_back({3100, [&] {
        if (CBBMsgGump* w = composer()) {
            shownFrom = w->subjectField()->firstShown;
            subjectAfterTab = w->subjectField()->GetText();
        }
    }});
    looks.push_back({3300, [&] { focusAfterTab = CGumpManager::focusGump(); }});
    looks.push_back({3700, [&] {
        if (CBBMsgGump* w = composer()) bodyAfterTab = w->bodyLines().empty() ? "" : w->bodyLines()[0];
        focusAfterSecondTab = CGumpManager::focusGump();
    }});
    runScript(script);
    if (HasFatalFailure()) return;
    EXPECT_GT(drawnAtOpen, 0) << "the subject field shows its caret as the window opens";
    EXPECT_EQ(subjectAfterTab, subject.substr(0, 60)) << "the field's 60 characters";
    EXPECT_GT(shownFrom, 0) << "the field scrolled to show the end of the subject";
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(focusAfterTab, window) << "Tab moved the keyboard to the body";
    EXPECT_EQ(bodyAfterTab, "Has anyone seen my hat?");
    EXPECT_NE(focusAfterSecondTab, window) << "Tab moved it back to the subject";
    std::vector<shard::ReadBoardMessage> posts;
    for (const shard::Bytes& m : received({0x71})) {
        shard::ReadBoardMessage r;
        if (shard::readBoardMessage(m, r) && r.sub == 5) posts.push_back(r);
    }
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].subject, subject.substr(0, 59) + "!");
    EXPECT_EQ(posts[0].lines, std::vector<std::string>{"Has anyone seen my hat?"});
    finish();
}

}  // namespace

namespace {

using namespace windowtest;

class BulletinMessageEditor : public ShardWindowTest {};

// The body editor with the demo's fonts: typed text wraps after its last space that fits, a
// Backspace at a line's start joins it to the line above, Enter splits a line, and the body takes
// no more than 79 lines.
TEST_F(BulletinMessageEditor, TypedTextWrapsJoinsAndStopsAtTheLastLine)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    CBBMsgGump* m = OpenBoardCompose(0, 0, "");
    ASSERT_NE(m, nullptr);
    CGumpManager::SetFocusGump(m);
    auto type = [&](const std::string& text) {
        for (char c : text) m->OnKeyPress(static_cast<unsigned char>(c));
    };
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    type(words);
    ASSERT_GE(m->bodyLines().size(), 2u) << "the line wrapped";
    std::string joined;
    for (const std::string& l : m->bodyLines()) {
        int w = 0, h = 0, b = 0;
        FontManager::GetStringExtent(CBBMsgGump::kFont, l.c_str(), &w, &h, &b);
        EXPECT_LE(w, CBBMsgGump::kWrapWidth + 8) << l;
        joined += l;
    }
    EXPECT_EQ(joined, words) << "every character kept, the space at the end of its line";
    EXPECT_EQ(m->bodyLines()[0].back(), ' ');
    EXPECT_EQ(m->caretLine(), static_cast<int>(m->bodyLines().size()) - 1);

    // Backspace at the start of the second line joins it to the first (wrapped again).
    const size_t before = m->bodyLines().size();
    m->OnKeyPress(kExtendedKeyCode + 0x22);  // Page Down: the last line
    m->OnKeyPress(kExtendedKeyCode + 0x24);  // Home
    EXPECT_EQ(m->caretColumn(), 0);
    const int line = m->caretLine();
    ASSERT_GT(line, 0);
    m->OnKeyPress(8);
    EXPECT_EQ(m->caretLine(), line - 1);
    joined.clear();
    for (const std::string& l : m->bodyLines()) joined += l;
    EXPECT_EQ(joined, words) << "a join moves text, it deletes none";
    EXPECT_LE(m->bodyLines().size(), before);

    // Enter splits; the body stops at 79 lines.
    for (int i = 0; i < 100; ++i) m->OnKeyPress(13);
    EXPECT_EQ(m->bodyLines().size(), static_cast<size_t>(CBBMsgGump::kMaxWrittenLines));
    type("x");
    EXPECT_LE(m->bodyLines().size(), static_cast<size_t>(CBBMsgGump::kMaxWrittenLines));
    delete m;
    finish();
}

// The body's caret stands on the line it edits: what the focus adds to the body's picture (the
// caret "_", on the second of two typed lines and on the empty third after an Enter) lies within
// that line's rows, clear of the lines above and below.
TEST_F(BulletinMessageEditor, TheBodysCaretStandsOnTheLineItEdits)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    CBBMsgGump* m = OpenBoardCompose(0, 0, "");
    ASSERT_NE(m, nullptr);
    for (const char* text : {"Hello\rWorld", "\r"}) {
        SCOPED_TRACE(text);
        CGumpManager::SetFocusGump(m);
        for (const char* c = text; *c; ++c) m->OnKeyPress(*c == '\r' ? 13 : static_cast<unsigned char>(*c));
        GumpBitmap* p = m->picture();
        ASSERT_NE(p, nullptr);
        const std::vector<uint16_t> focused = picturePixels(p);
        CGumpManager::ReleaseFocus();
        p = m->picture();
        const int top = CBBMsgGump::kBodyTop + (m->caretLine() - m->firstLine()) * m->lineHeight();
        const RowChange caret = changeOutsideRows(focused, *p, top, m->lineHeight());
        EXPECT_GT(caret.changed, 0) << "the focus draws the caret";
        EXPECT_EQ(caret.outside, 0) << "caret pixels outside the rows " << top << "-" << top + m->lineHeight() - 1;
    }
    delete m;
    finish();
}

}  // namespace
