// The journal window: scrolled to the end, drawn, scrolled by its arrows and its follow toggle,
// its thumb placed from the text and dragged, presses in the thumb track, dragging the window and
// resizing it, and a line measured again at a new width. The controls are the simplest stand-ins that keep a state and call back.
#include "text_fixture.h"

#include "platform/window.h"

namespace gumptest {
namespace {

// A button that only keeps its frame and calls its callback when pressed (a toggle flips first).
class StandInButton : public CGump {
public:
    StandInButton(int px, int py, int k, int frame, JournalControls::ButtonCallback cb, int art)
        : CGump(px, py, nullptr, nullptr, 1, 10, 10), kind(k), callback(cb), upArt(art)
    {
        currentFrame = frame;
    }
    void press()
    {
        if (kind == JournalControls::Toggle) currentFrame = 1 - currentFrame;
        if (callback) callback(parent);
    }
    bool IsButtonGump() const override { return true; }
    bool IsPointInside(int, int) override { return false; }
    int kind;
    JournalControls::ButtonCallback callback;
    int upArt;
};

class StandInThumb : public CGump {
public:
    StandInThumb(int px, int py, int end) : CGump(px, py, nullptr, nullptr, 1, 10, 10), minY(py), maxY(end - 10) {}
    bool IsPointInside(int, int) override { return false; }
    int minY, maxY;
};

class JournalWindow : public TextTest {
public:
    CTextGump* window = nullptr;
    void SetUp() override
    {
        TextTest::SetUp();
        JournalControls& c = journalControls();
        c.createButton = [](int x, int y, CGump*, int kind, int frame, JournalControls::ButtonCallback cb, int up,
                            int down) -> CGump* { return new StandInButton(x, y, kind, frame, cb, up ? up : down); };
        c.createThumb = [](int x, int y, int end, CGump*, int) -> CGump* { return new StandInThumb(x, y, end); };
        c.thumbTrack = [](const CGump* t, int& minY, int& maxY) {
            minY = static_cast<const StandInThumb*>(t)->minY;
            maxY = static_cast<const StandInThumb*>(t)->maxY;
        };
        c.moveThumbTrack = [](CGump* t, int dx, int dEnd) {
            t->x += dx;
            static_cast<StandInThumb*>(t)->maxY += dEnd;
        };
    }
    void open(int lines)
    {
        startText();
        for (int i = 1; i <= lines; ++i) TextManager::AddJournalText(("line " + std::to_string(i)).c_str(), 0);
        window = new CTextGump(0, 0);
        CGumpManager::AddGump(window);
    }
    StandInButton* toggle() const { return static_cast<StandInButton*>(window->scrollLockButton); }
    StandInThumb* thumb() const { return static_cast<StandInThumb*>(window->thumb); }
    int indexOf(const JournalEntry* e) const
    {
        int i = 0;
        for (const JournalEntry* p = TextManager::oldest(); p; p = p->newer, ++i)
            if (p == e) return i;
        return -1;
    }
    int thumbYFor(int64_t above, int64_t total) const
    {
        return static_cast<int>(thumb()->minY + (thumb()->maxY - thumb()->minY + 1) * above / total);
    }
};

TEST_F(JournalWindow, OpensScrolledToTheNewestLine)
{
    open(30);
    // Art 2080 is missing here: the window keeps a usable width.
    EXPECT_EQ(window->width, 288);
    EXPECT_EQ(window->textRight, 288 - 49);
    EXPECT_EQ(window->textBottom, 300 - 78);
    // Room 150: the newest 21 lines of 7 pixels below the last 3 rows... of the line before them.
    EXPECT_EQ(indexOf(window->topEntry), 8);
    EXPECT_EQ(window->topOffset, 3);
    EXPECT_FALSE(window->scrollLocked());
    EXPECT_EQ(thumb()->y, thumbYFor(8 * 7 + 3, 30 * 7));
    ASSERT_TRUE(window->minimizeButton && window->resizeButton && window->upArrow && window->downArrow);
    EXPECT_EQ(static_cast<StandInButton*>(window->upArrow)->upArt, CTextGump::kUpArrowArt);
    EXPECT_EQ(toggle()->upArt, CTextGump::kScrollLockArt);
    EXPECT_EQ(toggle()->kind, JournalControls::Toggle);
}

TEST_F(JournalWindow, DrawsTheLinesIntoTheTextArea)
{
    open(1);
    GumpBitmap* p = window->frames[0].picture;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(window->topOffset, 0);
    EXPECT_EQ(p->row(68)[38], kInk) << "the first glyph at the text area's top left";
    EXPECT_EQ(p->row(68)[37], 0);
    EXPECT_EQ(p->row(67)[38], 0);
    EXPECT_EQ(p->row(68 + kGlyphHeight)[38], 0);
}

TEST_F(JournalWindow, TheDownArrowStopsOnePixelBeforeTheEndOfTheNewestLine)
{
    open(1);
    window->topOffset = 0;
    JournalScrollDown(window);
    EXPECT_EQ(window->topOffset, 6);
    EXPECT_TRUE(window->scrollLocked()) << "scrolling by an arrow turns following off";
    EXPECT_EQ(toggle()->currentFrame, 1);
    JournalScrollDown(window);
    EXPECT_EQ(window->topOffset, kGlyphHeight - 1);
    EXPECT_EQ(window->topEntry, TextManager::newest());
}

TEST_F(JournalWindow, TheArrowsStepSixPixelsAcrossLines)
{
    open(30);
    window->topEntry = TextManager::oldest()->newer->newer;  // line 3
    window->topOffset = 4;
    JournalScrollDown(window);  // 10 passes line 3's 7 rows
    EXPECT_EQ(indexOf(window->topEntry), 3);
    EXPECT_EQ(window->topOffset, 3);
    JournalScrollUp(window);  // -3: back into line 3
    EXPECT_EQ(indexOf(window->topEntry), 2);
    EXPECT_EQ(window->topOffset, 4);
    window->topEntry = TextManager::oldest();
    window->topOffset = 2;
    JournalScrollUp(window);
    EXPECT_EQ(window->topEntry, TextManager::oldest());
    EXPECT_EQ(window->topOffset, 0) << "the oldest line's top is the end";
}

TEST_F(JournalWindow, TheFollowToggleJumpsToTheNewestLine)
{
    open(30);
    window->topEntry = TextManager::oldest();
    window->topOffset = 0;
    toggle()->press();  // off to on: the view stays
    EXPECT_TRUE(window->scrollLocked());
    EXPECT_EQ(window->topEntry, TextManager::oldest());
    TextManager::AddJournalText("line 31", 0);
    EXPECT_EQ(window->topEntry, TextManager::oldest()) << "a new line does not move a locked window";
    toggle()->press();  // on to off: follow again
    EXPECT_FALSE(window->scrollLocked());
    EXPECT_EQ(indexOf(window->topEntry), 9);
    TextManager::AddJournalText("line 32", 0);
    EXPECT_EQ(indexOf(window->topEntry), 10) << "and the next line moves it";
}

TEST_F(JournalWindow, AWindowWithoutControlsKeepsItsOwnScrollLock)
{
    journalControls() = JournalControls{};
    open(3);
    EXPECT_EQ(window->scrollLockButton, nullptr);
    EXPECT_EQ(window->firstChild, nullptr);
    JournalScrollUp(window);
    EXPECT_TRUE(window->scrollLocked());
    JournalFollowToggle(window);  // still locked: nothing
    window->setScrollLock(false);
    JournalFollowToggle(window);
    EXPECT_EQ(window->topEntry, TextManager::oldest());
    JournalScrollDown(nullptr);  // no window: nothing
}

TEST_F(JournalWindow, TheThumbFollowsTheTextAndTheTextFollowsTheThumb)
{
    startText();
    window = new CTextGump(0, 0);
    CGumpManager::AddGump(window);
    EXPECT_EQ(thumb()->y, thumb()->minY) << "an empty journal puts the thumb at the top";
    for (int i = 1; i <= 30; ++i) TextManager::AddJournalText(("line " + std::to_string(i)).c_str(), 0);
    const int range = thumb()->maxY - thumb()->minY;
    window->OnThumbDrag(0, range, thumb());
    EXPECT_TRUE(window->scrollLocked());
    EXPECT_EQ(window->topEntry, TextManager::oldest());
    window->OnThumbDrag(range, range, thumb());
    EXPECT_EQ(window->topEntry, TextManager::newest());
    EXPECT_EQ(window->topOffset, kGlyphHeight - 1);
    // Half way: 105 of 210 pixels into the journal, line 16's top.
    window->OnThumbDrag(range / 2, range, thumb());
    EXPECT_EQ(indexOf(window->topEntry), static_cast<int>(210 * (range / 2) / range) / 7);
    EXPECT_EQ(window->topOffset, static_cast<int>(210 * (range / 2) / range) % 7);
}

TEST_F(JournalWindow, APressInTheThumbTrackPagesTenLinesAndRepeatsWhileHeld)
{
    open(30);
    const int trackX = window->width - 30;
    window->OnLButtonDown(trackX, 80);  // above the thumb: back, fewer than 10 older lines
    EXPECT_EQ(window->topEntry, TextManager::oldest());
    EXPECT_EQ(window->topOffset, 0);
    EXPECT_EQ(thumb()->y, thumb()->minY);
    window->OnLButtonUp(trackX, 80);

    window->OnLButtonDown(trackX, 220);  // below: forward by 10
    EXPECT_EQ(indexOf(window->topEntry), 10);
    EXPECT_EQ(thumb()->y, thumbYFor(70, 210));
    window->OnMouseUpdate();
    EXPECT_EQ(indexOf(window->topEntry), 10) << "every second tick";
    window->OnMouseUpdate();
    EXPECT_EQ(indexOf(window->topEntry), 20);
    window->OnMouseUpdate();
    window->OnMouseUpdate();
    // Fewer than 10 newer lines: the newest, whose thumb would pass the press point; the thumb is
    // put there instead and the view follows it.
    EXPECT_EQ(thumb()->y, 212);
    int64_t d = 210 * int64_t{212 - thumb()->minY} / (thumb()->maxY - thumb()->minY);
    EXPECT_EQ(indexOf(window->topEntry), static_cast<int>(d / 7));
    window->OnLButtonUp(trackX, 220);
    window->OnMouseUpdate();
    window->OnMouseUpdate();
    EXPECT_EQ(thumb()->y, 212) << "released: no more steps";
}

TEST_F(JournalWindow, IsDraggedByItsBackgroundAndRestoredByADoubleClick)
{
    open(3);
    std::vector<CGump*> restored;
    gumpLinks().restore = [&restored](CGump* g) { restored.push_back(g); };
    window->OnLButtonDown(100, 100);
    window->OnMouseDrag(103, 100);
    EXPECT_EQ(window->x, 0) << "4 pixels or fewer are no drag";
    window->OnMouseDrag(106, 100);
    EXPECT_EQ(window->x, 6);
    window->OnLButtonUp(106, 100);
    clock.advance(platform::doubleClickTime() + 1);

    window->minimized = 1;
    window->OnLButtonDown(5, 5);
    window->OnLButtonUp(5, 5);
    window->OnLButtonDown(5, 5);
    window->OnLButtonUp(5, 5);
    EXPECT_EQ(restored, std::vector<CGump*>{window});
}

TEST_F(JournalWindow, AResizeMovesTheControlsAndTheTextArea)
{
    open(30);
    const int lockX = toggle()->x, lockY = toggle()->y, thumbX = thumb()->x, maxY = thumb()->maxY;
    const int minimizeY = window->minimizeButton->y, downY = window->downArrow->y;
    window->Resize(296, 400, 0);
    EXPECT_EQ(window->pitch, 296);
    EXPECT_EQ(window->frames[0].picture->height, 400);
    EXPECT_EQ(window->textRight, 296 - 49);
    EXPECT_EQ(window->textBottom, 400 - 78);
    EXPECT_EQ(toggle()->x, lockX + 8);
    EXPECT_EQ(toggle()->y, lockY + 100);
    EXPECT_EQ(thumb()->x, thumbX + 8);
    EXPECT_EQ(thumb()->maxY, maxY + 100);
    EXPECT_EQ(window->minimizeButton->y, minimizeY) << "in the upper half";
    EXPECT_EQ(window->downArrow->y, downY + 100) << "in the lower half";
    EXPECT_EQ(window->topEntry, TextManager::oldest()) << "scrolled to the end again: now every line fits";
}

TEST_F(JournalWindow, ALineIsMeasuredAgainAtANewWidth)
{
    open(2);
    std::string longLine;
    for (int i = 0; i < 12; ++i) longLine += "words that wrap ";
    TextManager::AddJournalText(longLine.c_str(), 0);
    const JournalEntry* e = TextManager::newest();
    auto measure = [&] {
        int w = 0, h = 0, baseline = 0;
        FontManager::CalcInfoWrap(TextManager::kJournalFont, e->text.c_str(), window->textRight - window->textLeft + 1, &w,
                                  &h, &baseline, 2);
        return h;
    };
    const int wide = window->EntryHeight(e);
    EXPECT_EQ(wide, measure());
    window->Resize(160, 300, 0);
    const int narrow = window->EntryHeight(e);
    EXPECT_EQ(narrow, measure());
    EXPECT_GT(narrow, wide) << "the line wraps into more rows in the narrower window";
    window->Resize(288, 300, 0);
    EXPECT_EQ(window->EntryHeight(e), wide);
}

}  // namespace
}  // namespace gumptest
