// The HTML box's behaviour on its document: the caret and the selection under the keys and the
// mouse, the editing of the first run and its limits, the cut buffer shared by every box, scrolling
// and following links. The test fonts have 5-pixel letters (advance 6) in normal text; there is no
// gump art, so the text rectangle is the whole picture.
#include "html/html_box_core.h"

#include "gump/core/gump.h"
#include "gump/desktop/desktop.h"
#include "html_fixture.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/process.h"

#include <utility>
#include <vector>

namespace {

using htmltest::u16;

// KeyPress takes characters and virtual keys in one number: characters go in as they are, and keys
// such as End or Delete are raised by kExtendedKeyCode to keep the two apart.
constexpr uint32_t key(uint32_t virtualKey) { return kExtendedKeyCode + virtualKey; }
constexpr uint16_t kShift = platform::ModShift;
// One letter plus the pixel after it, so letter n of a line of letters starts at n * 6.
constexpr int kAdvance = htmltest::kNormal + 1;

// What a box asked of the gump world around it.
struct Recorder : HTMLBoxHost {
    // The counts are never reset within a test, and all its boxes share this one host, so an
    // expectation includes the calls of earlier boxes.
    int focusTaken = 0, focusReleased = 0, tabs = 0;
    std::vector<int32_t> pressed;
    std::pair<int, int> thumb{-1, -1};
    void ThumbMoved(int offset, int range) override { thumb = {offset, range}; }
    void TakeFocus() override { ++focusTaken; }
    void ReleaseFocus() override { ++focusReleased; }
    void PressParentButton(int32_t id) override { pressed.push_back(id); }
    void TabToParent() override { ++tabs; }
};

class HtmlBoxCore : public htmltest::HtmlFontTest {
public:
    Recorder host;
    htmltest::Picture picture{200, 90};  // five lines

    // The box is given plain pointers to the fixture's host and picture, so it must not outlive
    // the fixture. Boxes made in one test also draw into the same pixels, and a pixel check sees
    // whichever drew last.
    std::unique_ptr<HTMLBoxCore> box(uint32_t options, const std::u16string& html, bool tab = false, int32_t id = 7)
    {
        auto b = std::make_unique<HTMLBoxCore>(id, options, tab, &host);
        b->SetPicture(picture.px.data(), picture.w, picture.h);
        b->SetHTML(html.c_str());
        return b;
    }
    // An editable box with the caret at the position.
    std::unique_ptr<HTMLBoxCore> field(uint32_t options, const std::u16string& text, int caret)
    {
        auto b = box(options, text);
        // With the placeholder flag left on, the first click would empty the text the test has
        // just put in.
        b->placeholder = false;
        // The caret is an empty selection, anchor equal to end; -1 in both means there is none.
        // Setting the fields directly skips the mouse and the focus call that comes with it.
        b->anchor = b->end = caret;
        return b;
    }
    static void type(HTMLBoxCore& b, const std::u16string& text)
    {
        for (char16_t c : text) b.KeyPress(c, 0);
    }
    void TearDown() override
    {
        // The cut buffer and the messenger link live outside the box, so they would carry over
        // into the next test. The link's function also refers to a local variable of the test that
        // set it and must not be called after that test has ended.
        HTMLSetCutBuffer(std::u16string());
        desktopLinks().messengerCommand = nullptr;
        HtmlFontTest::TearDown();
    }
};

TEST_F(HtmlBoxCore, TheFirstClickIntoAComposerEmptiesItsPlaceholder)
{
    auto b = box(0, u"[Enter message body here.]\n");
    EXPECT_EQ(b->firstRunText(), u"[Enter message body here.]\n");
    // The click lands well inside the text, but the caret still goes to 0 because the text is
    // emptied.
    b->LButtonDown(60, 5);
    EXPECT_EQ(b->firstRunText(), u"");
    EXPECT_FALSE(b->placeholder);
    EXPECT_EQ(b->anchor, 0);
    EXPECT_EQ(b->end, 0);
    EXPECT_EQ(host.focusTaken, 1);
    type(*b, u"hi");
    b->LButtonDown(1, 5);  // a second click keeps the text
    EXPECT_EQ(b->firstRunText(), u"hi");
    EXPECT_EQ(b->anchor, 0);

    // A read-only box never empties, never takes the caret or the focus.
    auto r = box(HTMLOption::ReadOnly, u"[Enter message body here.]");
    r->LButtonDown(60, 5);
    EXPECT_EQ(r->firstRunText(), u"[Enter message body here.]");
    EXPECT_EQ(r->anchor, -1);
    // Still the two clicks into the first box; the read-only one added none.
    EXPECT_EQ(host.focusTaken, 2);
}

TEST_F(HtmlBoxCore, ASingleLineBoxTakesTextUpToOneHundredAndOneCharacters)
{
    // The length is compared before the character goes in: at 100 there is room for one more, at
    // 101 there is not. The multi-line box below follows the same rule with its own limit.
    auto b = field(HTMLOption::SingleLine, std::u16string(100, u'a'), 100);
    b->KeyPress('b', 0);
    EXPECT_EQ(b->firstRunText().size(), 101u);
    b->KeyPress('c', 0);
    EXPECT_EQ(b->firstRunText().size(), 101u) << "a 102nd character is refused";
    EXPECT_EQ(b->anchor, 101);
    b->KeyPress('\r', 0);  // Enter does nothing in a single line
    EXPECT_EQ(b->firstRunText().size(), 101u);

    // The caret stands at the front this time, so the limit is shown to depend on the length of
    // the text and not on the caret's position.
    auto m = field(0, std::u16string(kHTMLBoxTextLimit, u'a'), 0);
    m->KeyPress('b', 0);
    EXPECT_EQ(m->firstRunText().size(), kHTMLBoxTextLimit + 1);
    m->KeyPress('c', 0);
    EXPECT_EQ(m->firstRunText().size(), kHTMLBoxTextLimit + 1);
    EXPECT_EQ(m->firstRunText().substr(0, 2), u"ba");
}

TEST_F(HtmlBoxCore, ShiftDeleteCutsAndShiftInsertPastesInAnotherBox)
{
    auto from = field(0, u"hello world", 6);
    from->KeyPress(key(platform::vk::End), kShift);  // selects "world"
    EXPECT_EQ(from->anchor, 6);
    EXPECT_EQ(from->end, 11);
    from->KeyPress(key(platform::vk::Delete), kShift);
    EXPECT_EQ(from->firstRunText(), u"hello ");
    EXPECT_EQ(HTMLCutBuffer(), u"world");
    EXPECT_EQ(from->anchor, 6);

    auto to = field(0, u"xxyy", 2);
    to->KeyPress(key(platform::vk::Insert), 0);  // without Shift: nothing
    EXPECT_EQ(to->firstRunText(), u"xxyy");
    to->KeyPress(key(platform::vk::Insert), kShift | platform::ModCtrl);  // Shift counts only alone
    EXPECT_EQ(to->firstRunText(), u"xxyy");
    to->KeyPress(key(platform::vk::Insert), kShift);
    EXPECT_EQ(to->firstRunText(), u"xxworldyy");
    // The caret goes behind the pasted text: 2 + 5 letters.
    EXPECT_EQ(to->anchor, 7);

    // Delete without Shift removes the selection and leaves the buffer alone.
    to->anchor = 0;
    to->end = 2;
    to->KeyPress(key(platform::vk::Delete), 0);
    EXPECT_EQ(to->firstRunText(), u"worldyy");
    EXPECT_EQ(HTMLCutBuffer(), u"world");
}

TEST_F(HtmlBoxCore, KeysMoveTheCaretAndTheSelection)
{
    namespace vk = platform::vk;
    // anchor is the side that stays and end the side that Shift moves, so end may be the smaller
    // one. Plain arrows start from the anchor: "right" with 3, 1 gives 4, 4. Typing over 4, 1
    // removes "bcd", puts X at 1 and leaves the caret at 2. The last field is the text expected
    // afterwards.
    struct Case {
        const char* name;
        int anchor, end;
        uint32_t key;
        uint16_t mods;
        int wantAnchor, wantEnd;
        const char16_t* text;
    };
    // The text "abcdef", length 6.
    const Case cases[] = {
        {"left", 3, 3, key(vk::Left), 0, 2, 2, u"abcdef"},
        {"left at 0", 0, 4, key(vk::Left), 0, 0, 0, u"abcdef"},
        {"shift left", 3, 3, key(vk::Left), kShift, 3, 2, u"abcdef"},
        {"shift left at 0", 3, 0, key(vk::Left), kShift, 3, 0, u"abcdef"},
        {"right", 3, 1, key(vk::Right), 0, 4, 4, u"abcdef"},
        {"right at the end", 6, 2, key(vk::Right), 0, 6, 6, u"abcdef"},
        {"shift right", 3, 3, key(vk::Right), kShift, 3, 4, u"abcdef"},
        {"shift right at the end", 3, 6, key(vk::Right), kShift, 3, 6, u"abcdef"},
        {"home", 3, 5, key(vk::Home), 0, 0, 0, u"abcdef"},
        {"shift home", 3, 5, key(vk::Home), kShift, 3, 0, u"abcdef"},
        {"end", 3, 1, key(vk::End), 0, 6, 6, u"abcdef"},
        {"shift end", 3, 1, key(vk::End), kShift, 3, 6, u"abcdef"},
        {"no caret: home", -1, -1, key(vk::Home), 0, -1, -1, u"abcdef"},
        {"backspace", 3, 3, '\b', 0, 2, 2, u"abdef"},
        {"backspace at 0", 0, 0, '\b', 0, 0, 0, u"abcdef"},
        {"backspace on a selection", 1, 4, '\b', 0, 1, 1, u"aef"},
        {"delete", 3, 3, key(vk::Delete), 0, 3, 3, u"abcef"},
        {"delete at the end", 6, 6, key(vk::Delete), 0, 6, 6, u"abcdef"},
        {"typing replaces the selection", 4, 1, 'X', 0, 2, 2, u"aXef"},
        {"enter", 2, 2, '\r', 0, 3, 3, u"ab\ncdef"},
        {"tab: four spaces", 2, 2, '\t', 0, 6, 6, u"ab    cdef"},
        {"a key without glyph", 2, 2, '~', 0, 2, 2, u"abcdef"},
        {"a control character", 2, 2, 1, 0, 2, 2, u"abcdef"},
        {"an extended key", 2, 2, key(vk::F1), 0, 2, 2, u"abcdef"},
        {"escape", 2, 4, 27, 0, -1, -1, u"abcdef"},
    };
    for (const Case& c : cases) {
        // A new box for each case, so that no edit reaches the next one.
        auto b = field(0, u"abcdef", 0);
        b->anchor = c.anchor;
        b->end = c.end;
        b->KeyPress(c.key, c.mods);
        EXPECT_EQ(b->anchor, c.wantAnchor) << c.name;
        EXPECT_EQ(b->end, c.wantEnd) << c.name;
        EXPECT_EQ(b->firstRunText(), c.text) << c.name;
    }
    // A read-only box ignores every editing and moving key.
    for (const Case& c : cases) {
        // Escape takes the caret away instead of editing or moving it, so the expectation below
        // does not cover it.
        if (c.key == 27) continue;
        auto b = field(HTMLOption::ReadOnly, u"abcdef", 0);
        // A click never gives a read-only box a caret, so one is set by hand; otherwise the keys
        // would have nothing to change.
        b->anchor = c.anchor;
        b->end = c.end;
        b->KeyPress(c.key, c.mods);
        EXPECT_EQ(b->anchor, c.anchor) << c.name;
        EXPECT_EQ(b->end, c.end) << c.name;
        EXPECT_EQ(b->firstRunText(), u"abcdef") << c.name;
    }
}

TEST_F(HtmlBoxCore, UpAndDownMoveALineAndTabCanGoToTheParent)
{
    auto b = field(0, u"abcdef\nghijkl\nmn", 3);
    b->KeyPress(key(platform::vk::Down), 0);
    // The first line takes seven units with its newline, so the same column one line down is 3 + 7
    // = 10.
    EXPECT_EQ(b->anchor, 10);  // "ghi|jkl"
    EXPECT_EQ(b->end, 10);
    b->KeyPress(key(platform::vk::Down), kShift);
    EXPECT_EQ(b->anchor, 10);
    EXPECT_EQ(b->end, 10) << "the end of the text is not below its length: the end stays";
    b->end = 10;
    b->KeyPress(key(platform::vk::Up), kShift);
    EXPECT_EQ(b->end, 3);
    EXPECT_EQ(b->anchor, 10);
    b->KeyPress(key(platform::vk::Up), 0);
    EXPECT_EQ(b->anchor, 3);
    b->KeyPress(key(platform::vk::Up), 0);  // above the first line: nothing found, the end joins the anchor
    EXPECT_EQ(b->anchor, 3);
    EXPECT_EQ(b->end, 3);

    auto one = field(HTMLOption::SingleLine, u"abc", 1);
    one->KeyPress(key(platform::vk::Down), 0);
    EXPECT_EQ(one->anchor, 1);

    // With the tab argument set, Tab goes to the host and the text stays as it is; without it the
    // same key types four spaces, as in the table above.
    auto tabbed = box(0, u"abc", true);
    tabbed->placeholder = false;
    tabbed->anchor = tabbed->end = 1;
    tabbed->KeyPress('\t', 0);
    EXPECT_EQ(host.tabs, 1);
    EXPECT_EQ(tabbed->firstRunText(), u"abc");
}

TEST_F(HtmlBoxCore, TheMouseSetsTheCaretAndDragsTheSelection)
{
    auto b = field(0, u"abcdef ghijkl", -1);
    const int y = 5;
    // 13 pixels is one pixel into the third letter, which puts the caret in front of it, at 2.
    b->LButtonDown(2 * kAdvance + 1, y);
    EXPECT_EQ(b->anchor, 2);
    EXPECT_EQ(b->end, 2);
    b->MouseDrag(5 * kAdvance + 1, y);
    EXPECT_EQ(b->anchor, 2);
    EXPECT_EQ(b->end, 5);
    // The selected letters 3 to 5 are drawn inverted; the others are not.
    const int ink = htmltest::kInkTop + 1;
    // The selection from 2 to 5 covers the letters at 2, 3 and 4. The probes at 3 and 4 lie inside
    // it, the one at 1 before it and the last one beyond it.
    EXPECT_NE(picture.at(3 * kAdvance, ink), picture.at(1 * kAdvance, ink));
    EXPECT_EQ(picture.at(3 * kAdvance, ink), picture.at(4 * kAdvance, ink));
    EXPECT_EQ(picture.at(1 * kAdvance, ink), picture.at(6 * kAdvance + 8, ink));
    // The press and the drag each took the focus once.
    EXPECT_EQ(host.focusTaken, 2);
    b->MouseDrag(1000, 1000);  // outside the text: nothing
    EXPECT_EQ(b->end, 5);
    b->KeyPress(27, 0);
    EXPECT_EQ(b->anchor, -1);
    EXPECT_EQ(b->end, -1);
    EXPECT_EQ(host.focusReleased, 1);
}

TEST_F(HtmlBoxCore, AButtonBoxPressesItsParentsButtonReadOnlyOrNot)
{
    auto b = box(HTMLOption::ReadOnly | HTMLOption::PressButton, u"someone@orvane", false, 42);
    b->LButtonDown(10, 5);
    // The picture is 200 pixels wide, so this press misses the text and must not reach the host.
    b->LButtonDown(300, 5);  // outside the picture's text area
    EXPECT_EQ(host.pressed, std::vector<int32_t>{42});
    auto plain = box(HTMLOption::ReadOnly, u"someone@orvane");
    plain->LButtonDown(10, 5);
    EXPECT_EQ(host.pressed.size(), 1u);
}

TEST_F(HtmlBoxCore, LinksAreFollowedThroughTheMessengerTheBrowserOrAnAnchor)
{
    std::vector<std::pair<int, std::string>> sent;
    desktopLinks().messengerCommand = [&](int command, const std::string& text) { sent.emplace_back(command, text); };
    std::u16string page = u"<A HREF=\"#end\">down</A>\n\n\n\n\n\n\n\n<A NAME=\"end\">here</A>\n"
                          u"<A INT HREF=\"/help.htm\">help</A> <A HREF=\"http://orvane.example/\">web</A> "
                          u"<A HREF=\"file:///etc/passwd\">bad</A>";
    auto b = box(HTMLOption::ReadOnly, page);
    ASSERT_EQ(b->scrollRange, 10 * kHTMLLineHeight - picture.h);  // ten lines in a picture of five
    b->LButtonUp(3, 5);  // "down"
    const int anchorY = b->document()->links()[1].anchorY;
    EXPECT_EQ(anchorY, 8 * kHTMLLineHeight);
    // The anchor lies at 144 but scrolling ends at 90, so the target is shown without reaching the
    // top of the picture.
    EXPECT_EQ(b->scrollOffset, std::min(anchorY, b->scrollRange));
    EXPECT_EQ(host.thumb, std::make_pair(b->scrollOffset, b->scrollRange));

    // The internal link, now on the second line of the picture: "/g" through the messenger.
    const int row = 9 * kHTMLLineHeight - b->scrollOffset + 5;
    // Clicks are given in picture coordinates, so the scroll offset is taken off the line's place
    // in the document: 162 - 90 + 5 = 77.
    b->LButtonUp(3, row);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(1, std::string("/help.htm")));
    EXPECT_TRUE(b->document()->links()[2].visited);

    // Counted beforehand, because the checks are about how the list grows and not about its total.
    const size_t opened = platform::openedUrls().size();
    const int web = 5 * kAdvance + 4;  // "help" and a space
    b->LButtonUp(web + 2, row);
    // The click only raises a question; the address is opened once that is answered with yes.
    EXPECT_EQ(platform::openedUrls().size(), opened) << "the browser opened without asking";
    ASSERT_TRUE(htmltest::answerBrowserQuestion(true));
    ASSERT_EQ(platform::openedUrls().size(), opened + 1);
    EXPECT_EQ(platform::openedUrls().back(), "http://orvane.example/");
    b->LButtonUp(web + 4 * kAdvance + 2, row);  // "bad": refused, nothing opens nor asks
    // False means that no question was waiting, so the file link was dropped before the user was
    // asked.
    EXPECT_FALSE(htmltest::answerBrowserQuestion(true));
    EXPECT_EQ(platform::openedUrls().size(), opened + 1);
    EXPECT_EQ(sent.size(), 1u);

    // Without a messenger link nothing is sent and nothing breaks.
    desktopLinks().messengerCommand = nullptr;
    b->LButtonUp(3, row);

    // Links off: the link is not followed.
    auto off = box(HTMLOption::LinksOff | HTMLOption::ReadOnly, u"<A INT HREF=\"/x\">x</A>");
    // The messenger is connected again so that a followed link would show up as a second entry in
    // sent.
    desktopLinks().messengerCommand = [&](int command, const std::string& text) { sent.emplace_back(command, text); };
    off->LButtonUp(2, 5);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(HtmlBoxCore, ScrollingMovesByLinesAndByTheThumbWithoutALayoutAnew)
{
    std::u16string text;
    for (int i = 0; i < 20; ++i) text += u"line\n";
    auto b = box(HTMLOption::ReadOnly, text);
    // The empty line after the last newline counts too: 21 lines of 18 are 378 pixels, which gives
    // a range of 288.
    const int content = 21 * kHTMLLineHeight;
    EXPECT_EQ(b->scrollRange, content - picture.h);
    const int measures = b->document()->measureCount();
    b->ScrollStep(true);
    EXPECT_EQ(b->scrollOffset, 18);
    b->ScrollStep(false);
    // One step up more than was stepped down: the offset stops at 0.
    b->ScrollStep(false);
    EXPECT_EQ(b->scrollOffset, 0);
    // The arguments are a thumb position and its range, scaled to the box's own: 50 of 100 gives
    // 144 of 288. A position beyond the range, as below, is held at the end.
    b->ScrollTo(50, 100);
    EXPECT_EQ(b->scrollOffset, b->scrollRange / 2);
    b->ScrollTo(500, 100);
    EXPECT_EQ(b->scrollOffset, b->scrollRange);
    b->ScrollStep(true);
    EXPECT_EQ(b->scrollOffset, b->scrollRange);
    EXPECT_EQ(host.thumb, std::make_pair(b->scrollRange, b->scrollRange));
    EXPECT_EQ(b->document()->measureCount(), measures) << "a box that only scrolls keeps its lines";
}

TEST_F(HtmlBoxCore, TextThatGetsShorterKeepsTheViewInsideIt)
{
    auto b = field(0, std::u16string(20, u'\n'), 20);
    b->ScrollTo(1, 1);
    ASSERT_EQ(b->scrollOffset, 21 * kHTMLLineHeight - picture.h);
    // With the end still at 20 this selects from 2 to 20, the 18 newlines cut next.
    b->anchor = 2;
    b->KeyPress(key(platform::vk::Delete), kShift);  // cuts 18 of the 20 lines
    // Three lines are left, 54 pixels in a picture of 90. The range stops at 1 instead of reaching
    // zero or going negative, and the old offset of 288 is pulled down to it.
    EXPECT_EQ(b->scrollRange, 1);
    EXPECT_EQ(b->scrollOffset, 1);
    EXPECT_EQ(host.thumb, std::make_pair(1, 1));
}

TEST_F(HtmlBoxCore, TypingBelowTheLastShownLineScrollsToTheCaret)
{
    auto b = field(0, u"", 0);
    // The test never scrolls by itself; KeyPress keeps the caret in view. Five lines fit, and
    // after seven newlines the offset is 8 * 18 - 90 = 54.
    for (int i = 0; i < 7; ++i) b->KeyPress('\r', 0);
    // Eight lines in a picture of five: the caret's line ends at the picture's bottom.
    EXPECT_EQ(b->scrollOffset, 8 * kHTMLLineHeight - picture.h);
    // The caret is now above the view, so following it has to work upwards as well.
    b->KeyPress(key(platform::vk::Home), 0);
    EXPECT_EQ(b->scrollOffset, 0);
}

TEST_F(HtmlBoxCore, AHighlightedBoxIsInvertedAndAFramelessBoxClearsToTheBackground)
{
    auto b = box(HTMLOption::ReadOnly | HTMLOption::NoFrame, u"<BODY BGCOLOR=#000010>x");
    // The probe is far from the single letter, so it reads pure background; #000010 sets only the
    // blue channel, to 0x10.
    EXPECT_EQ(picture.at(150, 50), 0x10);
    b->highlighted = true;
    // Setting the flag draws nothing by itself, so the box has to be rendered again before the
    // pixel is read.
    b->Render();
    // The inversion stays within fifteen bits: 0x10 becomes 0x7FEF, with the top bit clear.
    EXPECT_EQ(picture.at(150, 50), static_cast<uint16_t>(~0x10 & 0x7FFF));
}

}  // namespace
