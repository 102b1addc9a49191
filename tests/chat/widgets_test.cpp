// The chat widgets: the text box's bounded lines and scrolling, its input line and keys, its
// drawing (text, name range, caret, highlighted row), the list box's size and choice, the scroll
// bar's reports, borders that drag their window, the dialog's results, and a translation that
// comes back for a box that is gone.
#include "chat_fixture.h"

#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "platform/display.h"

#include <optional>

namespace {

using namespace chattest;

// Drives the chat controls one at a time through a window that only records what they report to
// it. A test calls open first, builds a control as a child of that window, and then feeds it
// calls, keys or mouse input. It checks the result in three places: the control's own fields, the
// recorded calls with their sources, and the pixels of the drawn picture. Text positions rest on
// glyph units 6 wide and rows 18 high. Mouse tests turn control coordinates into screen ones
// before they press or move, and call update where a move has to take effect.
class ChatWidgets : public ChatTest {
public:
    RecordingFrame* window = nullptr;
    void open(int w = 300, int h = 200)
    {
        startControls(640, 480);
        window = new RecordingFrame(20, 30, w, h);
    }
    // Needs open to have run, since window is passed as the parent. The 7 is the box's number,
    // which comes back in window->lastBox with each scroll report the tests look at.
    ChatTextBox* box(bool wrap, bool selectable, int limit, int w = 200, int h = 90)
    {
        auto* b = new ChatTextBox(window, wrap, selectable, limit, 7, 0);
        b->SetRect(10, 10, w, h);
        return b;
    }
    // Walks the chain from firstLine through next, so the oldest line comes first and front()
    // shows which lines were dropped.
    static std::vector<std::string> lines(const ChatTextBox* b)
    {
        std::vector<std::string> out;
        for (const ChatTextBox::Line* l = b->firstLine(); l; l = l->next) out.push_back(narrow(l->text));
        return out;
    }
};

TEST_F(ChatWidgets, ABoxAtItsLimitDropsTheOldestLineAndKeepsTheViewAtTheBottom)
{
    open();
    ChatTextBox* b = box(true, false, 12);
    for (int i = 0; i < 13; ++i) b->AddLine(widen("line " + std::to_string(i)).c_str(), 0x7FFF, 0, -1, -1, nullptr);
    EXPECT_EQ(b->lineCount, 12);
    EXPECT_EQ(lines(b).front(), "line 1");
    EXPECT_EQ(lines(b).back(), "line 12");
    // Twelve lines of 18 in a box 90 high: the range is what does not fit, and the view is at its end.
    EXPECT_EQ(b->total, 12 * 18 - 90);
    EXPECT_EQ(b->offset, b->total);
    EXPECT_EQ(window->lastBox, 7);
    EXPECT_EQ(window->lastOffset, b->offset);
    EXPECT_EQ(window->lastTotal, b->total);

    // Scrolled up, the view stays where it was when a line comes (less the dropped line's height).
    b->SetScrollPos(36);
    b->AddLine(u"line 13", 0x7FFF, 0, -1, -1, nullptr);
    EXPECT_EQ(b->offset, 18);
    EXPECT_EQ(b->total, 12 * 18 - 90);
}

TEST_F(ChatWidgets, ALongLineWrapsAtTheBoxWidthAndIsTallerThanOneRow)
{
    open();
    ChatTextBox* b = box(true, false, 10, 64, 90);  // wraps at 60: ten units of 6
    // Each word is nine units, 54 wide. A second word would pass 60, so every word gets its own
    // row: 3 x 18 = 54 high.
    b->AddLine(u"aaaaaaaaa bbbbbbbbb ccccccccc", 0x7FFF, 0, -1, -1, nullptr);
    ASSERT_NE(b->lastLine(), nullptr);
    EXPECT_EQ(b->lastLine()->height, 54);
    // The same text and width without wrapping: the line stays one row and runs past the box's
    // edge.
    ChatTextBox* flat = box(false, false, 10, 64, 90);
    flat->AddLine(u"aaaaaaaaa bbbbbbbbb ccccccccc", 0x7FFF, 0, -1, -1, nullptr);
    EXPECT_EQ(flat->lastLine()->height, 18);
}

TEST_F(ChatWidgets, ScrollStepsMoveEighteenPixelsWithinTheRange)
{
    open();
    ChatTextBox* b = box(true, false, 50, 200, 90);
    for (int i = 0; i < 8; ++i) b->AddLine(u"x", 0x7FFF, 0, -1, -1, nullptr);
    ASSERT_EQ(b->total, 8 * 18 - 90);  // 54
    struct Case {
        int start;
        bool down;
        int want;
    };
    // A step is cut at either end of the range: 10 up would be -8 and becomes 0, 40 down would be
    // 58 and becomes 54.
    for (const Case& c : std::vector<Case>{{54, false, 36}, {10, false, 0}, {0, false, 0}, {40, true, 54}, {54, true, 54}, {0, true, 18}}) {
        b->offset = c.start;
        // The counter runs on over all cases, so only the difference across one step counts. It is
        // read after the offset is set by hand.
        int reports = window->scrollInfos;
        b->ScrollStep(c.down);
        EXPECT_EQ(b->offset, c.want) << c.start << (c.down ? " down" : " up");
        EXPECT_EQ(window->scrollInfos - reports, c.start == c.want ? 0 : 1) << "a report only when it moved";
    }
    // The position is a fraction of the range: 1/3 of 54 is 18.
    b->ScrollTo(1, 3);
    EXPECT_EQ(b->offset, 18);
}

TEST_F(ChatWidgets, RemovingAndClearingKeepTheRangeTrue)
{
    open();
    ChatTextBox* b = box(false, true, 100);
    for (const char16_t* t : {u"anna", u"bert", u"cleo", u"dora", u"emil", u"fynn"}) b->AddLine(t, 1, 0, -1, -1, nullptr);
    EXPECT_EQ(b->total, 6 * 18 - 90);
    b->RemoveLine(u"cleo");
    // A name that is not in the box changes neither the lines nor the range.
    b->RemoveLine(u"nobody");
    EXPECT_EQ(lines(b), (std::vector<std::string>{"anna", "bert", "dora", "emil", "fynn"}));
    EXPECT_EQ(b->total, 5 * 18 - 90);
    // SetLine looks a line up by its text. "dora" exists and gets the new colour and language in
    // place; "gust" does not and is added at the end, which makes six lines.
    b->SetLine(u"dora", 0x1234, 0, -1, -1, "deu");
    b->SetLine(u"gust", 0x2222, 0, -1, -1, nullptr);
    EXPECT_EQ(lines(b).size(), 6u);
    // The third line is "dora", since "cleo" before it was removed.
    const ChatTextBox::Line* l = b->firstLine()->next->next;
    EXPECT_EQ(l->textColour, 0x1234);
    EXPECT_STREQ(l->language, "deu");
    b->Clear();
    EXPECT_EQ(b->lineCount, 0);
    EXPECT_EQ(b->total, -90) << "the lines' heights dropped: empty, as a new box of 90 rows";
    EXPECT_EQ(b->offset, -90) << "the view at its foot";
    EXPECT_EQ(b->firstLine(), nullptr);
    // A line added after the clear stands inside the box.
    b->AddLine(u"hugo", 1, 0, -1, -1, nullptr);
    // The range may be negative: one line of 18 in 90 rows gives -72, which draws the line at the
    // foot of the box.
    EXPECT_EQ(b->total, 18 - 90);
    EXPECT_EQ(b->offset, b->total) << "still at the foot";
}

TEST_F(ChatWidgets, InputTextEndingInDollarIsEnteredWithoutIt)
{
    open();
    ChatTextBox* input = box(true, false, 12);
    // The last line of the box is the one being edited, so an empty line has to exist before any
    // input text is set.
    input->AddLine(u"", 0x7BDE, 0, -1, -1, nullptr);
    input->SetInputText(u"hello there$");
    ASSERT_EQ(window->calls, (std::vector<std::string>{"entered hello there"}));
    EXPECT_EQ(window->sources.back(), input);
    // The entered line stays above as history; a new empty line with its colours waits.
    EXPECT_EQ(lines(input), (std::vector<std::string>{"hello there", ""}));
    EXPECT_EQ(input->lastLine()->textColour, 0x7BDE);
    EXPECT_EQ(input->caret, 0);

    input->SetInputText(u"wait for more ");
    input->AppendInputText(u"words");
    EXPECT_EQ(window->calls.size(), 1u);
    // Appending carries on from the text already set, and without a closing dollar nothing is
    // reported.
    EXPECT_EQ(narrow(input->GetInputText()), "wait for more words");
    input->AppendInputTextLiteral(u"cash$");
    EXPECT_EQ(window->calls.size(), 1u) << "a peer's text never enters the line";
    EXPECT_EQ(narrow(input->GetInputText()), "wait for more wordscash$");

    // A parent that answers 0 keeps the line as it is.
    window->enteredAnswer = 0;
    input->SetInputText(u"kept$");
    // The dollar is cut off even when the parent refuses; only the move into history and the new
    // empty line are left out.
    EXPECT_EQ(lines(input).back(), "kept");
}

TEST_F(ChatWidgets, TheInputLineEditsAtItsCaret)
{
    open();
    ChatTextBox* input = box(true, false, 12);
    input->AddLine(u"", 0x7BDE, 0, -1, -1, nullptr);
    CGumpManager::SetFocusGump(input);
    struct Step {
        std::vector<uint32_t> keys;
        const char* text;
        int caret;
    };
    // The offset keeps these keys apart from typed characters with the same number: 0x25 alone is
    // '%', 0x27 an apostrophe and 0x2E a full stop.
    const uint32_t left = kExtendedKeyCode + 0x25, right = kExtendedKeyCode + 0x27, home = kExtendedKeyCode + 0x24,
                   end = kExtendedKeyCode + 0x23, del = kExtendedKeyCode + 0x2E, up = kExtendedKeyCode + 0x26,
                   down = kExtendedKeyCode + 0x28;
    // The steps build on each other: each row starts from the text and caret the row before it
    // left. In the second row the caret goes from 3 to 1, and 'x' lands between 'a' and 'b'. Up
    // and down act as home and end here, and tab (9) is ignored. In the last row, backspace and
    // left at the start of the line do nothing.
    const std::vector<Step> steps = {
        {{'a', 'b', 'c'}, "abc", 3},
        {{left, left, 'x'}, "axbc", 2},
        {{home, 'y'}, "yaxbc", 1},
        {{end, 8}, "yaxb", 4},
        {{home, del}, "axb", 0},
        {{right, right, right, right}, "axb", 3},
        {{up, 9}, "axb", 0},
        {{down, ' ', 0x3042}, "axb ", 4},  // a unit without a glyph is refused; a space never is
        {{home, 8, left}, "axb ", 0},
    };
    for (const Step& s : steps) {
        for (uint32_t k : s.keys) input->OnKeyPress(k);
        EXPECT_EQ(narrow(input->GetInputText()), s.text);
        EXPECT_EQ(input->caret, s.caret) << s.text;
    }
    // Escape gives the keyboard back.
    input->OnKeyPress(27);
    EXPECT_EQ(CGumpManager::focusGump(), nullptr);
    EXPECT_EQ(input->caret, -1);
}

TEST_F(ChatWidgets, TheInputLineRefusesThe1024thUnit)
{
    open();
    ChatTextBox* input = box(true, false, 12);
    input->AddLine(u"", 0x7BDE, 0, -1, -1, nullptr);
    // 1022 units leave room for one more: 'b' makes 1023 and 'c' is refused. The text stays whole,
    // with nothing pushed out to make room.
    input->SetInputText(std::u16string(1022, u'a').c_str());
    input->SetCaretToEnd();
    input->OnKeyPress('b');
    input->OnKeyPress('c');
    std::u16string text = input->GetInputText();
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.back(), u'b');
}

TEST_F(ChatWidgets, ALineIsDrawnInItsColoursWithItsNameRangeAndTheCaret)
{
    open();
    ChatTextBox* b = box(false, false, 5, 200, 40);
    // The name range 0 to 1 includes both ends, so 'a' at x 2 and 'b' at x 8 take the name colour,
    // and 'c' at x 20 the text colour.
    b->AddLine(u"ab cd", 0x001F, 0x7C00, 0, 1, nullptr);
    // The line stands at the box's bottom: its top at 40 - 18; glyphs 4 rows below, 7 high.
    const int top = 40 - 18 + 4;
    EXPECT_EQ(pictureAt(b, 2, top), 0x7C00) << "the name";
    EXPECT_EQ(pictureAt(b, 8, top), 0x7C00);
    EXPECT_EQ(pictureAt(b, 2 + 12 + 6, top), 0x001F) << "the text after the space";
    EXPECT_EQ(pictureAt(b, 1, top), 0) << "the margin";
    EXPECT_EQ(pictureAt(b, 2, 2), 0) << "the empty background";
    b->caret = 2;
    b->Render();
    // "_" at the caret's x (two units of 6 and the margin), on the line's row.
    EXPECT_EQ(pictureAt(b, 14, 40 - 18 + 4), 0x7FFF);
    b->KillFocus();
    EXPECT_EQ(pictureAt(b, 14, 40 - 18 + 4), 0) << "the caret hidden, the space shows";
}

TEST_F(ChatWidgets, ASelectableBoxInvertsTheRowUnderTheMouseAndReportsItsLine)
{
    open();
    ChatTextBox* b = box(false, true, 100, 120, 90);
    for (const char16_t* t : {u"anna", u"bert", u"cleo"}) b->AddLine(t, 0x03E0, 0, -1, -1, nullptr);
    // Three lines take 54 of 90 rows, so the box would otherwise rest at offset -36 with its lines
    // at the foot. Offset 0 puts the first line at the top, which the row numbers below rely on.
    b->SetScrollPos(0);
    // From the top: anna 0-17, bert 18-35, cleo 36-53.
    int sx = 30, sy = 20;
    screenPoint(b, sx, sy);
    moveTo(sx, sy);
    update();
    // The background is 0, and inverting its 15 colour bits gives 0x7FFF.
    EXPECT_EQ(pictureAt(b, 60, 20), 0x7FFF) << "background inverted";
    EXPECT_EQ(pictureAt(b, 60, 5), 0) << "the other rows stay";
    EXPECT_EQ(pictureAt(b, 1, 20), 0) << "the margin stays";
    click(sx, sy);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"chosen bert"}));
    EXPECT_EQ(window->sources.back(), b);
    moveTo(400, 400);
    update();
    EXPECT_EQ(pictureAt(b, 60, 20), 0) << "the highlight goes with the mouse";
}

TEST_F(ChatWidgets, AListBoxIsElevenRowsAtMostAndNoLowerThanItsScrollBar)
{
    open(400, 400);
    // Arrows 20 high, thumb 12, border 4: the scroll bar needs 12 + 2 x (20 + 4) = 60.
    struct Case {
        int entries;
        int height;
    };
    // Thirty entries are cut to eleven rows. Three need 8 + 54 = 62, just above the scroll bar's
    // 60; one would need only 26, so the 60 holds, as it does for an empty list.
    for (const Case& c : std::vector<Case>{{30, 2 * kB + 11 * 18}, {3, 2 * kB + 3 * 18}, {1, 60}, {0, 60}}) {
        std::vector<std::u16string> entries;
        for (int i = 0; i < c.entries; ++i) entries.push_back(u"room " + widen(std::to_string(i)));
        auto* list = new ChatListBox(window, entries, 0x0C63);
        EXPECT_EQ(list->height, c.height) << c.entries;
        EXPECT_EQ(list->textBox->lineCount, c.entries);
        // Only this case has a simple width: "room 0" to "room 2" are six units each.
        if (c.entries == 3) {
            EXPECT_EQ(list->width, 6 * 6 + 2 * kV + 16 + 4) << "the widest entry and the frame";
        }
        delete list;
    }
    // Cut to a small parent.
    RecordingFrame* small = new RecordingFrame(0, 0, 50, 100);
    // Fifteen units are 90 wide, more than the parent's 50, and eleven rows are more than its
    // height allows, so both sizes are cut.
    auto* list = new ChatListBox(small, std::vector<std::u16string>(30, u"long entry text"), 0);
    EXPECT_EQ(list->width, 50);
    EXPECT_EQ(list->height, 100 - kB - 20);
    small->width = 40;
    small->height = 70;
    // The size is worked out again from the parent's present size, and the inner text box shrinks
    // with it to 40 - 8 - 16 = 16.
    list->FitToParent();
    EXPECT_EQ(list->width, 40);
    EXPECT_EQ(list->height, 70 - kB - 20);
    EXPECT_EQ(list->textBox->width, 40 - 2 * kV - 16);
}

TEST_F(ChatWidgets, AChosenListLineReachesTheWindowFromTheListWhichMayDeleteIt)
{
    open();
    auto* list = new ChatListBox(window, {u"lobby", u"market", u"guild"}, 0x0C63);
    list->x = 5;
    list->y = 5;
    bool closed = false;
    list->onClosed = [&](ChatListBox*) { closed = true; };
    // The list is deleted while its own click is still being handled, so it must not touch its
    // members after reporting the choice.
    window->onChosen = [](CGump* source) { delete source; };
    clickIn(list->textBox, 20, 18 + 5);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"chosen market"}));
    // Only the pointer's value is compared; the list is already gone here and must not be read.
    EXPECT_EQ(window->sources.back(), list);
    EXPECT_TRUE(closed);
    EXPECT_EQ(window->firstChild, nullptr);
}

TEST_F(ChatWidgets, TheScrollBarReportsArrowStepsThumbDragsAndPressesBesideTheThumb)
{
    open();
    auto* bar = new ChatScrollBar(window);
    bar->SetPosition(0, 0, 150);
    EXPECT_EQ(bar->width, 16);
    // The down arrow takes the last 20 of the 150 rows, and the thumb starts right under the up
    // arrow.
    EXPECT_EQ(bar->downArrow->y, 130);
    ASSERT_NE(bar->thumb, nullptr);
    EXPECT_EQ(bar->thumb->y, 20);
    clickIn(bar, 5, 5);
    clickIn(bar, 5, 140);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"step 0", "step 1"}));
    // A press on the bar below the thumb is the down arrow's.
    clickIn(bar, 5, 100);
    EXPECT_EQ(window->calls.back(), "step 1");
    EXPECT_EQ(window->sources.back(), bar);
    // Dragging the thumb.
    int sx = 5, sy = 22;
    screenPoint(bar, sx, sy);
    press(sx, sy);
    moveTo(sx, sy + 40);
    update();
    release(sx, sy + 40);
    ASSERT_FALSE(window->calls.empty());
    // This is a test for the beginning of the text: the thumb was moved 40 rows, and what follows
    // the slash is left open.
    EXPECT_EQ(window->calls.back().rfind("scrollto 40/", 0), 0u) << window->calls.back();
    // The thumb is placed by the text's offset and range.
    SetScrollBarPosition(bar->thumb, 0, 100);
    EXPECT_EQ(bar->thumb->y, 20);
}

TEST_F(ChatWidgets, ABorderDragsItsWindow)
{
    open();
    auto* border = new ChatBorder(window);
    border->SetLayout(ChatBorder::kHorizontal, 2700, 0, 0, 100);
    EXPECT_EQ(border->width, 100);
    EXPECT_EQ(border->height, kB);
    EXPECT_EQ(pictureAt(border, 99, 1), gumptest::artColour(2700)) << "tiled to its end";
    int sx = 50, sy = 2;
    screenPoint(border, sx, sy);
    press(sx, sy);
    moveTo(sx + 30, sy + 12);
    update();
    release(sx + 30, sy + 12);
    // The window started at 20, 30 and has moved by exactly the mouse's 30 and 12.
    EXPECT_EQ(window->x, 50);
    EXPECT_EQ(window->y, 42);
}

TEST_F(ChatWidgets, ADialogReportsCancelToItsOwnerAndEnterWithBothTexts)
{
    open(400, 300);
    auto* d = new ChatDialog(window, 5, u"Join", u"Name", u"Key");
    EXPECT_EQ(window->firstChild, d);
    EXPECT_EQ(d->width, ChatDialog::kWidth);
    // Title 18, button row 16, two fields of 18 and five gaps of kB. With one field, further down,
    // a field and a gap fall away.
    EXPECT_EQ(d->height, 18 + 16 + 5 * kB + 36);
    EXPECT_EQ(d->x, (400 - d->width) / 2);
    // The dialog takes the keyboard when it opens, which is why the tests below can type without
    // clicking a field first.
    EXPECT_EQ(CGumpManager::focusGump(), d);
    // The cancel button at the bottom right inside the border.
    clickIn(d, d->width - kV - 8, d->height - kB - 8);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"cancelled"}));
    EXPECT_EQ(window->firstChild, nullptr);

    d = new ChatDialog(window, 5, u"Join", u"Name", u"Key");
    type("lobby");
    // A release over the second field focuses it.
    clickIn(d, 100, d->secondInput->y + 5);
    EXPECT_EQ(d->focused, d->secondInput);
    EXPECT_EQ(d->firstInput->caret, -1);
    type("s3cret");
    // Enter reports both texts from whichever field has the focus, and the dialog then removes
    // itself from the window.
    typeChar(13);
    EXPECT_EQ(window->calls.back(), "result lobby | s3cret");
    EXPECT_EQ(window->firstChild, nullptr);

    // One field: OK reports it, and no second text.
    d = new ChatDialog(window, 3, u"Name?", u"", nullptr);
    EXPECT_EQ(d->height, 18 + 16 + 4 * kB + 18);
    type("zed");
    clickIn(d, d->okButton->x + 8, d->okButton->y + 8);
    // A dialog without a second field passes no second text at all, which the window records
    // differently from an empty one.
    EXPECT_EQ(window->calls.back(), "result zed | (none)");
}

// The dialog is opaque: the row beside its buttons, which no part covers, shows the dialog's
// background colour on the screen, not the window behind it.
TEST_F(ChatWidgets, TheRowBesideTheDialogsButtonsShowsItsBackground)
{
    startControls(640, 480);
    constexpr uint16_t kBehind = 0x1234;
    CGumpManager::AddGump(new gumptest::TestGump(0, 0, 640, 480, kBehind));
    for (int32_t background : {0, 0x0C63}) {
        SCOPED_TRACE(background);
        config().ChatColorDialogBackground = background;
        auto* d = new ChatDialog(nullptr, -1, u"Name?", u"Name", nullptr);
        drawAll();
        std::optional<platform::Frame> f = platform::lastPresentedFrame();
        ASSERT_TRUE(f);
        // Three points on the button row: just inside the left border, halfway to the OK button,
        // and right beside it.
        for (int gx : {kV + 1, d->okButton->x / 2, d->okButton->x - 1}) {
            int sx = gx, sy = d->okButton->y + d->okButton->height / 2;
            d->GumpToScreenCoords(sx, sy);
            EXPECT_EQ(f->pixel(sx, sy), ChatShownColour(background)) << "at " << gx;
        }
        d->cancelled = 1;
        delete d;
    }
}

TEST_F(ChatWidgets, ATranslationForABoxThatIsGoneIsDropped)
{
    open();
    ChatTextBox* b = box(true, false, 10);
    // The handle is a number and stays usable after the box is deleted, when a pointer would
    // dangle.
    const uint32_t handle = b->handle();
    ChatTextBox::AddTranslatedLine(nullptr, handle, u"anna", u"good day");
    ChatTextBox::AddTranslatedLine(nullptr, handle, nullptr, u"plain");
    // With neither a name nor a text no line is added, so the box ends up with two lines from
    // three calls.
    ChatTextBox::AddTranslatedLine(nullptr, handle, u"", u"");
    EXPECT_EQ(lines(b), (std::vector<std::string>{"anna: good day", "plain"}));
    EXPECT_EQ(b->lastLine()->textColour, config().ChatColorText);
    delete b;
    EXPECT_EQ(ChatTextBox::FromHandle(handle), nullptr);
    ChatTextBox::AddTranslatedLine(nullptr, handle, u"anna", u"too late");  // nothing to reach
    // The new box may well get the memory of the deleted one, so an address could not tell the two
    // apart. A late translation must not land in it.
    ChatTextBox* other = box(true, false, 10);
    EXPECT_NE(other->handle(), handle) << "a handle is never given twice";
}

}  // namespace
