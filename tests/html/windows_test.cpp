// The HTML windows as a player meets them: the web page with its loading page, buttons and history
// button; prompts, notices and the description editor with their parent window; a box inside a
// window taking clicks, keys and its scroll bar; minimising and restoring. The mouse goes through
// the window's event queue; the art is the demo install's.
#include "html/html_box.h"
#include "html/html_gump.h"
#include "html/visited_history.h"

#include "../gump/input_fixture.h"
#include "appstate/app.h"
#include "datagen/demo_chat.h"
#include "datagen/demo_controls.h"
#include "datagen/demo_html_art.h"
#include "gump/controls/button_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/desktop/desktop.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Sent = std::vector<std::pair<int, std::string>>;

// A window that records its notifications and answers them as told.
class RecordingWindow : public HTMLGump {
public:
    RecordingWindow() : HTMLGump(100, 80, 360, 240)
    {
        AddButton(kResize, 0);
        AddButton(kClose, 0);
        SetSize(width, height);
    }
    bool OnNotify(int code, const char16_t* text, int) override
    {
        notes.emplace_back(code, text ? text : u"");
        return answer;
    }
    std::vector<std::pair<int, std::u16string>> notes;
    bool answer = true;
};

class HtmlWindows : public gumptest::InputControlsTest {
public:
    Sent sent;

    void SetUp() override
    {
        InputControlsTest::SetUp();
        for (int32_t id = 2600; id <= 2608; ++id) addGump(id, datagen::demoControlGumpPicture(id));
        for (int32_t id : datagen::demoHtmlGumpIds()) addGump(id, datagen::demoHtmlGumpPicture(id));
        for (int32_t id : datagen::demoChatGumpIds()) addGump(id, datagen::demoChatGumpPicture(id));
        addControlArt();  // the scroll bar's art; the demo's pieces above come first
        std::vector<datagen::Item> once;
        for (const datagen::Item& item : gumps)
            if (std::none_of(once.begin(), once.end(), [&](const datagen::Item& i) { return i.number == item.number; }))
                once.push_back(item);
        gumps = once;
        startControls(800, 600);
        HTMLHistoryClear();
        desktopLinks().messengerStartPage = "/default.htm";
        desktopLinks().messengerCommand = [this](int command, const std::string& text) {
            sent.emplace_back(command, text);
        };
    }
    void TearDown() override
    {
        desktopLinks() = DesktopLinks{};
        htmlWindowLinks() = HTMLWindowLinks{};
        HTMLHistoryClear();
        InputControlsTest::TearDown();
    }
    // A click at a point of a gump (its own coordinates).
    void clickAt(CGump* g, int x, int y)
    {
        g->GumpToScreenCoords(x, y);
        click(x, y);
        update();
    }
    static int edge() { return datagen::demoControlGumpPicture(2602).width; }
};

TEST_F(HtmlWindows, TheWebPageOpensOnTheLoadingPageWithItsButtons)
{
    auto* page = new WebPageGump(20, 30, 200, 100);  // narrower and lower than the minimum
    CGumpManager::AddGump(page);
    EXPECT_EQ(WebPageGump::current(), page);
    EXPECT_EQ(page->width, 320);
    EXPECT_EQ(page->height, 160);
    EXPECT_EQ(page->title(), u"LOADING");
    ASSERT_TRUE(page->bodyBox);
    EXPECT_EQ(page->bodyBox->document()->runs()[0].text, u"Loading page, please wait...");
    // An empty history starts with the start page, and the history button is enabled at it.
    EXPECT_EQ(HTMLHistoryCount(), 1);
    EXPECT_EQ(HTMLHistoryPosition(), 0);
    EXPECT_EQ(HTMLHistoryEntry(0), u"/default.htm");

    const int E = edge(), T = datagen::demoControlGumpPicture(2602).height;
    CButtonGump* close = page->button(HTMLGump::kClose);
    CButtonGump* resize = page->button(HTMLGump::kResize);
    CButtonGump* history = page->button(WebPageGump::kHistoryButton);
    ASSERT_TRUE(close && resize && history);
    EXPECT_EQ(close->x, 320 - close->width - E);
    EXPECT_EQ(close->y, 12);
    EXPECT_EQ(resize->x, 320 - resize->width);
    EXPECT_EQ(resize->y, 160 - resize->height);
    EXPECT_EQ(history->x, 320 - history->width - E - 5);
    EXPECT_EQ(history->y, 160 - T);
    // The body box fills the content area, four pixels below the first header line.
    EXPECT_EQ(page->bodyBox->x, E / 2);
    EXPECT_EQ(page->bodyBox->y, T + 9);
    EXPECT_EQ(page->bodyBox->width, 320 - E);

    // The title is drawn centred in the top band.
    const std::vector<int> cols = inkedColumns(page, 0, T, 1);
    ASSERT_FALSE(cols.empty());
    EXPECT_NEAR((cols.front() + cols.back()) / 2, 160, 2);

    page->SetPage(u"<TITLE>Guide</TITLE><BODY>Welcome to <A INT HREF=\"/g2.htm\">the guide</A></BODY>");
    EXPECT_EQ(page->title(), u"Guide");

    // The close button deletes the window; in the game it says it is leaving.
    htmlWindowLinks().inGame = [] { return true; };
    clickAt(close, 3, 3);
    EXPECT_EQ(WebPageGump::current(), nullptr);
    EXPECT_EQ(CGumpManager::head(), nullptr);
    EXPECT_EQ(sent, (Sent{{0, "leaving"}}));
}

// A window the client opens itself lies wholly on the screen (800 x 600 here), wherever it was asked
// to open: a saved desktop's place or the place of the window it opens from.
TEST_F(HtmlWindows, AWindowOpensWhollyOnTheScreen)
{
    class Plain : public HTMLGump {
    public:
        Plain(int x, int y, int w, int h) : HTMLGump(x, y, w, h) {}
    };
    struct Case {
        int x, y, w, h, wantX, wantY;
    };
    const Case cases[] = {
        {100, 80, 360, 240, 100, 80},    // inside: stays
        {500, 400, 360, 240, 440, 360},  // past the right and bottom edges
        {-30, -10, 360, 240, 0, 0},      // past the left and top edges
        {120, 500, 450, 300, 120, 300},  // the mail window's size, opened low
        {50, 50, 900, 700, 0, 0},        // larger than the screen: its corner on it
    };
    for (const Case& c : cases) {
        Plain window(c.x, c.y, c.w, c.h);
        EXPECT_EQ(window.x, c.wantX) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(window.y, c.wantY) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(HtmlWindows, TheWebPageIsDraggedByItsFrameAndResizedByItsHandle)
{
    auto* page = new WebPageGump(50, 40, 400, 300);
    CGumpManager::AddGump(page);
    press(50 + 200, 40 + 5);  // the title band
    moveTo(50 + 230, 40 + 25);
    update();
    release(50 + 230, 40 + 25);
    EXPECT_EQ(page->x, 80);
    EXPECT_EQ(page->y, 60);

    // The handle's outline allows sizes below the window's minimum; the layout follows the size.
    CButtonGump* resize = page->button(HTMLGump::kResize);
    int sx = resize->width / 2, sy = resize->height / 2;
    resize->GumpToScreenCoords(sx, sy);
    click(sx, sy);
    update();
    ASSERT_NE(capture(), nullptr) << "the resize outline holds the mouse";
    moveTo(80 + 250, 60 + 150);
    update();
    release(80 + 250, 60 + 150);
    update();
    EXPECT_LT(page->width, 320);
    EXPECT_LT(page->height, 160);
    EXPECT_EQ(page->bodyBox->width, page->width - edge());
    CButtonGump* history = page->button(WebPageGump::kHistoryButton);
    EXPECT_EQ(history->x, page->width - history->width - edge() - 5);
}

TEST_F(HtmlWindows, TheHistoryButtonGoesBackFromTheNewestPageAndForwardAgain)
{
    auto* page = new WebPageGump(0, 0, 400, 300);
    CGumpManager::AddGump(page);
    HTMLHistoryAdd(u"/a.htm");  // the pages visited since: position at the one before the newest
    HTMLHistoryAdd(u"/b.htm");
    ASSERT_EQ(HTMLHistoryPosition(), 1);
    CButtonGump* history = page->button(WebPageGump::kHistoryButton);
    clickAt(history, 4, 4);
    EXPECT_EQ(sent, (Sent{{1, "/a.htm"}}));
    EXPECT_EQ(HTMLHistoryPosition(), 2);
    clickAt(history, 4, 4);
    EXPECT_EQ(sent.back(), std::make_pair(1, std::string("/b.htm")));
    EXPECT_EQ(HTMLHistoryPosition(), 1);

    // Below 0 the button is disabled and sends nothing.
    HTMLHistorySetPosition(-1);
    drawAll();
    EXPECT_EQ(history->disabled, 1);
    clickAt(history, 4, 4);
    EXPECT_EQ(sent.size(), 2u);
    HTMLHistorySetPosition(0);
    drawAll();
    EXPECT_EQ(history->disabled, 0);

    // Without a messenger link nothing is sent and the window stays sound.
    desktopLinks().messengerCommand = nullptr;
    clickAt(history, 4, 4);
    EXPECT_EQ(HTMLHistoryPosition(), 1);
}

TEST_F(HtmlWindows, AnInternalLinkOfThePageAsksTheMessengerForIt)
{
    auto* page = new WebPageGump(0, 0, 400, 300);
    CGumpManager::AddGump(page);
    page->SetPage(u"<BODY><A INT HREF=\"/guide.htm\">guide</A></BODY>");
    HTMLBox* box = page->bodyBox;
    const Rect text = box->core.textRect;
    clickAt(box, text.left + 3, text.top + 5);
    EXPECT_EQ(sent, (Sent{{1, "/guide.htm"}}));
    EXPECT_EQ(HTMLHistoryEntry(HTMLHistoryCount() - 1), u"/guide.htm");
}

TEST_F(HtmlWindows, APromptNotifiesItsParentAndClosesWithIt)
{
    auto* window = new RecordingWindow;
    CGumpManager::AddGump(window);
    auto* small = new PromptGump(window, 20, 20, 100, 50, 7, u"Delete this message?");
    EXPECT_EQ(small->parent, window);
    EXPECT_EQ(small->width, 150);  // widened to its minimum
    EXPECT_EQ(small->height, 100);
    delete small;
    // The clicks below use a prompt large enough for the demo frame's 44-pixel corners: at its
    // minimum size the frame's corners leave its buttons no room (a layout fault still to mend).
    auto* prompt = new PromptGump(window, 20, 20, 300, 200, 7, u"Delete this message?");
    ASSERT_TRUE(prompt->button(PromptGump::kOk) && prompt->button(PromptGump::kCancel));
    EXPECT_EQ(prompt->button(HTMLGump::kResize), nullptr);

    // It cannot be dragged: it has no resize button.
    int sx = 60, sy = 40;
    prompt->GumpToScreenCoords(sx, sy);
    press(sx, sy);
    moveTo(sx + 30, sy + 30);
    update();
    release(sx + 30, sy + 30);
    EXPECT_EQ(prompt->x, 20);
    EXPECT_EQ(prompt->y, 20);

    // OK with a parent that does not let it close: notified, still open.
    window->answer = false;
    clickAt(prompt->button(PromptGump::kOk), 4, 4);
    ASSERT_EQ(window->notes.size(), 1u);
    EXPECT_EQ(window->notes[0].first, 7);
    GumpWatch alive(prompt);
    EXPECT_TRUE(alive.alive());
    window->answer = true;
    clickAt(prompt->button(PromptGump::kOk), 4, 4);
    EXPECT_FALSE(alive.alive());

    // Cancel closes without a word; a prompt left open goes with its window.
    auto* cancelled = new PromptGump(window, 20, 20, 150, 100, 8, u"Sure?");
    GumpWatch c(cancelled);
    clickAt(cancelled->button(PromptGump::kCancel), 4, 4);
    EXPECT_FALSE(c.alive());
    EXPECT_EQ(window->notes.size(), 2u);
    auto* left = new NoticeGump(window, 20, 20, 150, 100, 9, u"Sent.");
    GumpWatch l(left);
    delete window;
    EXPECT_FALSE(l.alive());
}

// A prompt takes the keyboard from the part of its window that had it: letters do nothing, Escape
// is its Cancel and Enter its OK, and either gives the keyboard back to that part. A prompt without
// a window leaves the keyboard to the world's speech line.
TEST_F(HtmlWindows, APromptTakesTheKeyboardAndGivesItBackWhenItCloses)
{
    auto* window = new RecordingWindow;
    CGumpManager::AddGump(window);
    auto* box = new HTMLBox(window, 0, EditDescriptionGump::kBoxOptions, false);
    CGumpManager::SetFocusGump(box);
    auto* cancelled = new PromptGump(window, 20, 20, 150, 100, 8, u"Sure?");
    GumpWatch c(cancelled);
    EXPECT_EQ(CGumpManager::focusGump(), cancelled);
    type("yes");
    EXPECT_TRUE(c.alive());
    EXPECT_EQ(box->text(), u"") << "the letters went to the prompt, which ignores them";
    typeChar(27);
    EXPECT_FALSE(c.alive()) << "Escape is Cancel";
    EXPECT_TRUE(window->notes.empty());
    EXPECT_EQ(CGumpManager::focusGump(), box);

    auto* accepted = new PromptGump(window, 20, 20, 150, 100, 9, u"Delete?");
    GumpWatch a(accepted);
    typeChar(13);
    EXPECT_FALSE(a.alive()) << "Enter is OK";
    EXPECT_EQ(window->notes, (std::vector<std::pair<int, std::u16string>>{{9, u""}}));
    EXPECT_EQ(CGumpManager::focusGump(), box);

    auto* alone = new PromptGump(nullptr, 100, 100, 200, 120, 3, u"Something else");
    GumpWatch w(alone);
    typeChar(27);
    EXPECT_FALSE(w.alive());
    EXPECT_EQ(CGumpManager::focusGump(), nullptr) << "the box is no part of the prompt's window";
    delete window;
}

TEST_F(HtmlWindows, APromptWithoutParentOpensTheStaffChatForItsId)
{
    int opened = 0;
    htmlWindowLinks().openStaffChat = [&] { ++opened; };
    auto* other = new PromptGump(nullptr, 100, 100, 200, 120, 3, u"Something else");
    GumpWatch o(other);
    clickAt(other->button(PromptGump::kOk), 4, 4);
    EXPECT_FALSE(o.alive());
    EXPECT_EQ(opened, 0);
    auto* staff = new PromptGump(nullptr, 100, 100, 200, 120, PromptGump::kStaffChatPrompt, u"Page a counsellor?");
    clickAt(staff->button(PromptGump::kOk), 4, 4);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(CGumpManager::head(), nullptr);
}

TEST_F(HtmlWindows, TheNoticeHasOneCentredButton)
{
    auto* window = new RecordingWindow;
    CGumpManager::AddGump(window);
    auto* notice = new NoticeGump(window, 10, 10, 200, 100, 12, u"Your mail was sent.");
    CButtonGump* ok = notice->button(PromptGump::kOk);
    ASSERT_TRUE(ok);
    EXPECT_EQ(notice->button(PromptGump::kCancel), nullptr);
    EXPECT_EQ(ok->x, (200 - ok->width) / 2);
    clickAt(ok, 4, 4);
    EXPECT_EQ(window->notes, (std::vector<std::pair<int, std::u16string>>{{12, u""}}));
    EXPECT_EQ(window->firstChild == notice, false);
}

TEST_F(HtmlWindows, TheDescriptionEditorHandsItsTextToTheParent)
{
    auto* window = new RecordingWindow;
    CGumpManager::AddGump(window);
    auto* edit = new EditDescriptionGump(window, 10, 10, 200, 60, 4, u"Describe yourself:", u"A traveller");
    EXPECT_EQ(edit->height, 75);
    EXPECT_EQ(edit->title(), u"Edit Description");
    HTMLBox* box = edit->bodyBox;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), u"A traveller");
    EXPECT_EQ(box->scrollBar, nullptr);
    // A click in the field keeps its text (no placeholder), takes the focus and places the caret.
    const Rect text = box->core.textRect;
    clickAt(box, text.right - 2, text.top + 5);
    EXPECT_EQ(CGumpManager::focusGump(), box);
    EXPECT_EQ(box->core.anchor, 11);
    type(" of note");
    typeChar('\t');
    EXPECT_EQ(box->text(), u"A traveller of note    ");
    clickAt(edit->button(PromptGump::kOk), 4, 4);
    ASSERT_EQ(window->notes.size(), 1u);
    EXPECT_EQ(window->notes[0], std::make_pair(4, std::u16string(u"A traveller of note    ")));
}

TEST_F(HtmlWindows, ABoxInAWindowScrollsByItsBarAndTypesIntoItsText)
{
    auto* window = new RecordingWindow;
    CGumpManager::AddGump(window);
    window->bodyBox = new HTMLBox(window, 0, 0, false);
    std::u16string lines;
    for (int i = 0; i < 30; ++i) lines += u"line\n";
    window->bodyBox->SetHTML(lines);
    window->SetSize(window->width, window->height);
    HTMLBox* box = window->bodyBox;
    ASSERT_TRUE(box->scrollBar);
    EXPECT_EQ(box->scrollBar->x, box->core.textRect.right + datagen::demoHtmlGumpPicture(3503).width);
    EXPECT_GT(box->core.scrollRange, 100);
    clickAt(box->scrollBar->downArrow, 2, 2);
    EXPECT_EQ(box->core.scrollOffset, 18);
    clickAt(box->scrollBar->upArrow, 2, 2);
    EXPECT_EQ(box->core.scrollOffset, 0);

    // Keys reach the box once a click gave it the focus; the window hands its keys to the box too.
    clickAt(box, box->core.textRect.left + 1, box->core.textRect.top + 3);
    EXPECT_FALSE(box->core.placeholder);
    EXPECT_EQ(box->text(), u"");
    type("hi");
    window->OnKeyPress('!');
    EXPECT_EQ(box->text(), u"hi");  // '!' has no glyph in the test font
    window->OnKeyPress('x');
    EXPECT_EQ(box->text(), u"hix");
}

TEST_F(HtmlWindows, AMinimisedWindowShowsTheUnreadMarkAndADoubleClickRestoresIt)
{
    bool unread = true;
    htmlWindowLinks().unreadMessages = [&] { return unread; };
    auto* window = new RecordingWindow;
    window->AddButton(HTMLGump::kMinimize, 0);
    window->Layout();
    CGumpManager::AddGump(window);
    clickAt(window->button(HTMLGump::kMinimize), 3, 3);
    ASSERT_TRUE(window->minimized);
    drawAll();
    const GumpBitmap* look = window->framePicture(1);
    ASSERT_TRUE(look);
    const datagen::Picture sealed = datagen::demoHtmlGumpPicture(4000);
    EXPECT_EQ(look->pixels()[26 * look->width + 30], sealed.at(30, 26));
    unread = false;
    drawAll();
    look = window->framePicture(1);
    EXPECT_EQ(look->pixels()[26 * look->width + 30], datagen::demoHtmlGumpPicture(4001).at(30, 26));

    int sx = window->x + 10, sy = window->y + 10;
    click(sx, sy);
    click(sx, sy);
    update();
    EXPECT_FALSE(window->minimized);
    EXPECT_EQ(window->x, 100);
}

}  // namespace
