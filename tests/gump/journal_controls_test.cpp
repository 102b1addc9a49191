// The journal window with the real controls the client gives it (buttons of art, the scroll thumb,
// the resize frame), driven by mouse messages through the mouse manager on the manual clock.
#include "controls_fixture.h"
#include "text_fixture.h"

#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/thumb_gump.h"
#include "platform/window.h"

#include <string>

namespace gumptest {
namespace {

class JournalControlsTest : public WithMouseManager<TextTest> {
public:
    CTextGump* window = nullptr;

    // Plain art for the window's background strip and controls; the resize art is 10 high, so the
    // controls of the lower edge stand at 300 - 10 - 52 = 238 and the thumb's track ends at
    // 300 - 10 - 56 = 234.
    void open(int lines)
    {
        const std::pair<int, std::pair<int, int>> arts[] = {
            {CTextGump::kFrameArt, {288, 20}},     {CTextGump::kFrameArt + 1, {288, 20}},
            {CTextGump::kFrameArt + 2, {288, 20}}, {CTextGump::kFrameArt + 3, {288, 20}},
            {CTextGump::kUpArrowArt, {14, 14}},   {CTextGump::kDownArrowArt, {14, 14}},
            {CTextGump::kScrollLockArt, {14, 14}}, {CTextGump::kMinimizeArt, {12, 8}},
            {CTextGump::kResizeArt, {12, 10}},     {CTextGump::kResizePressedArt, {12, 10}},
            {CTextGump::kMinimizedArt, {30, 20}},  {CTextGump::kThumbArt, {12, 12}},
        };
        for (const auto& [id, size] : arts) addGump(id, datagen::Picture(size.first, size.second, datagen::rgb555(9, 9, 9)));
        startText();
        for (int i = 1; i <= lines; ++i) TextManager::AddJournalText(("line " + std::to_string(i)).c_str(), 0);
        window = new CTextGump(0, 0);
        CGumpManager::AddGump(window);
    }
    CThumbGump* thumb() const
    {
        EXPECT_TRUE(window->thumb && window->thumb->IsThumbGump());
        return static_cast<CThumbGump*>(window->thumb);
    }
    CButtonGump* button(CGump* g) const
    {
        EXPECT_TRUE(g && g->IsButtonGump());
        return static_cast<CButtonGump*>(g);
    }
    int indexOf(const JournalEntry* e) const
    {
        int i = 0;
        for (const JournalEntry* p = TextManager::oldest(); p; p = p->newer, ++i)
            if (p == e) return i;
        return -1;
    }
    // The open resize outline (names are compared as texts: each file may hold its own copy).
    static CResizeGump* resizeFrame()
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->debugName && std::string(g->debugName) == CResizeGump::kDebugName) return static_cast<CResizeGump*>(g);
        return nullptr;
    }
    // A click on the centre of a child of the window.
    void clickOn(CGump* g)
    {
        int sx = g->width / 2, sy = g->height / 2;
        g->GumpToScreenCoords(sx, sy);
        moveTo(sx, sy);
        step();
        click(sx, sy);
        step();
    }
};

TEST_F(JournalControlsTest, TheWindowIsMadeOfButtonsAndAThumbAtTheirPlaces)
{
    open(30);
    struct Case {
        CGump* g;
        int x, y, kind, art, downArt;
    };
    const Case cases[] = {
        {window->minimizeButton, 137, 0, CButtonGump::kPush, CTextGump::kMinimizeArt, 0},
        {window->resizeButton, 137, 287, CButtonGump::kPush, CTextGump::kResizeArt, CTextGump::kResizePressedArt},
        {window->scrollLockButton, 233, 238, CButtonGump::kToggle, 0, CTextGump::kScrollLockArt},
        {window->upArrow, 249, 56, CButtonGump::kAutoRepeat, CTextGump::kUpArrowArt, 0},
        {window->downArrow, 249, 238, CButtonGump::kAutoRepeat, CTextGump::kDownArrowArt, 0},
    };
    for (const Case& c : cases) {
        CButtonGump* b = button(c.g);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parent, window);
        EXPECT_EQ(b->x, c.x);
        EXPECT_EQ(b->y, c.y);
        EXPECT_EQ(b->kind, c.kind);
        EXPECT_EQ(b->artId, c.art);
        EXPECT_EQ(b->downArt, c.downArt);
    }
    EXPECT_EQ(thumb()->x, 256);
    EXPECT_EQ(thumb()->minY, 72);
    EXPECT_EQ(thumb()->maxY, 234 - 12);
    // Opened at the newest line: the thumb stands where the text above the view puts it.
    int64_t above = 0, total = 0;
    window->TextPosition(above, total);
    EXPECT_GT(above, 0);
    EXPECT_EQ(thumb()->y, ThumbPositionFromHeights(72, 222, above, total));
    const int placed = thumb()->y;
    thumb()->y = 72;
    thumb()->SetPositionFromText();
    EXPECT_EQ(thumb()->y, placed) << "the thumb's own placing agrees with the window's";
}

TEST_F(JournalControlsTest, TheArrowsScrollAndTheFollowToggleReturnsToTheNewestLine)
{
    open(30);
    const JournalEntry* top = window->topEntry;
    const int offset = window->topOffset;
    clickOn(window->upArrow);
    EXPECT_TRUE(window->scrollLocked()) << "an arrow turns following off";
    EXPECT_EQ(button(window->scrollLockButton)->currentFrame, 1);
    EXPECT_TRUE(window->topEntry != top || window->topOffset != offset);

    // Held on the up arrow, the steps repeat after the delay while the mouse stays on it.
    int sx = 5, sy = 5;
    window->upArrow->GumpToScreenCoords(sx, sy);
    moveTo(sx, sy);
    step();
    press(sx, sy);
    const int afterPress = indexOf(window->topEntry);
    step(CButtonGump::kRepeatDelay + 20);
    release(sx, sy);
    EXPECT_LT(indexOf(window->topEntry), afterPress) << "the held arrow kept scrolling";
    const int released = indexOf(window->topEntry);
    step(10);
    EXPECT_EQ(indexOf(window->topEntry), released) << "released: no more steps";

    TextManager::AddJournalText("line 31", 0);
    EXPECT_EQ(indexOf(window->topEntry), released) << "a locked window stays";
    clickOn(window->scrollLockButton);
    EXPECT_FALSE(window->scrollLocked());
    EXPECT_EQ(button(window->scrollLockButton)->currentFrame, 0);
    window->ScrollToEnd();
    const JournalEntry* end = window->topEntry;
    TextManager::AddJournalText("line 32", 0);
    EXPECT_EQ(window->topEntry, end->newer) << "following again: the next line moves the view";
}

TEST_F(JournalControlsTest, DraggingTheThumbScrollsTheText)
{
    open(30);
    int sx = 6, sy = 6;
    thumb()->GumpToScreenCoords(sx, sy);
    moveTo(sx, sy);
    step();
    press(sx, sy);
    moveTo(sx, 0);  // far above the track: the thumb stops at its top
    step();
    EXPECT_EQ(thumb()->y, thumb()->minY);
    EXPECT_EQ(window->topEntry, TextManager::oldest());
    EXPECT_EQ(window->topOffset, 0);
    EXPECT_TRUE(window->scrollLocked());
    moveTo(sx, 400);  // far below: its last place and the newest line
    step();
    EXPECT_EQ(thumb()->y, thumb()->maxY);
    EXPECT_EQ(window->topEntry, TextManager::newest());
    release(sx, 400);
    EXPECT_EQ(MouseManager::capture(), nullptr);
    EXPECT_EQ(thumb()->x, 256) << "a vertical thumb keeps its column";
}

TEST_F(JournalControlsTest, TheResizeButtonOpensTheFrameAndTheReleaseResizesTheWindow)
{
    open(30);
    const int lockY = window->scrollLockButton->y, thumbX = thumb()->x, maxY = thumb()->maxY;
    clickOn(window->resizeButton);
    CResizeGump* frame = resizeFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->target, window);
    EXPECT_EQ(frame->minWidth, frame->maxWidth) << "the journal's width is fixed";
    EXPECT_EQ(frame->minHeight, CTextGump::kMinHeight);
    EXPECT_EQ(MouseManager::capture(), frame);

    // The outline stands at the window's corner and its size follows the mouse.
    moveTo(200, 400);
    step();
    release(200, 400);
    EXPECT_EQ(window->width, 288) << "the width stays";
    EXPECT_EQ(window->height, 400);
    EXPECT_EQ(window->scrollLockButton->y, lockY + 100);
    EXPECT_EQ(thumb()->x, thumbX);
    EXPECT_EQ(thumb()->maxY, maxY + 100) << "the track grew with the window";
    EXPECT_LE(thumb()->y, thumb()->maxY);
    EXPECT_EQ(resizeFrame(), nullptr) << "the release deleted the outline";
}

TEST_F(JournalControlsTest, TheMinimiseButtonMinimisesAndADoubleClickRestores)
{
    open(3);
    clickOn(window->minimizeButton);
    ASSERT_TRUE(window->minimized);
    // Minimised, the window is its small picture alone: drawn at its place, hit only there.
    paintWorld();
    drawAll();
    int wx = 0, wy = 0;
    window->GumpToScreenCoords(wx, wy);
    std::optional<platform::Frame> f = platform::lastPresentedFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixel(wx + 5, wy + 5), datagen::rgb555(9, 9, 9)) << "the minimised picture";
    EXPECT_EQ(f->pixel(wx + 100, wy + 100), worldPixel(wx + 100, wy + 100)) << "no full window drawn";
    EXPECT_EQ(f->pixel(wx + 40, wy + 5), worldPixel(wx + 40, wy + 5)) << "right of the small picture";
    EXPECT_TRUE(window->IsPointInside(29, 19));
    EXPECT_FALSE(window->IsPointInside(30, 5));
    EXPECT_FALSE(window->IsPointInside(100, 100));
    int sx = 10, sy = 10;  // on the minimised picture
    window->GumpToScreenCoords(sx, sy);
    moveTo(sx, sy);
    step();
    click(sx, sy);
    clock.advance(platform::doubleClickTime() + 1);
    step();
    click(sx, sy);
    step();
    EXPECT_TRUE(window->minimized) << "two clicks farther apart than the double-click time";
    clock.advance(platform::doubleClickTime() + 1);
    step();
    click(sx, sy);
    clock.advance(platform::doubleClickTime() / 2);
    click(sx, sy);
    step();
    EXPECT_FALSE(window->minimized) << "a double click restores the window";
}

}  // namespace
}  // namespace gumptest
