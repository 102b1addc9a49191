// The controls, driven by mouse messages through the mouse manager: push, toggle, auto-repeat and
// rectangle buttons (their looks in presented frames), the scroll thumb on its track, the check box
// and the yes/no box.
#include "controls_fixture.h"

#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/controls/toggle_control.h"
#include "gump/controls/yes_no_gump.h"

namespace gumptest {
namespace {

using datagen::rgb555;

// Builds one window with controls in it, sends mouse messages at fixed screen points, and checks
// what the control, the window and the presented frame then hold. The fixture's open() makes the
// arts and the window, and button() hangs a button in it whose callback appends its parent to
// fired. The window logs what its controls report, so a test can check both the content and the
// order of the calls. Each look has a colour of its own, so one pixel of a frame tells which art
// was drawn.
constexpr uint16_t kUp = rgb555(20, 4, 4), kDown = rgb555(4, 20, 4), kHover = rgb555(4, 4, 20), kBlink = rgb555(25, 25, 5);
constexpr uint16_t kWindow = rgb555(10, 10, 10);

// A window that records what its controls tell it.
class Window : public TestGump {
public:
    Window() : TestGump(0, 0, 60, 40, kWindow) {}
    void HandleButtonPress(int32_t value) override { log.push_back("press " + std::to_string(value)); }
    void OnChildChanged(CGump* child) override
    {
        log.push_back("changed frame " + std::to_string(child->currentFrame));
    }
    void OnThumbDrag(int position, int range, CGump*) override { thumb.push_back({position, range}); }
    void OnThumbRelease(int position, int range, CGump*) override { released.push_back({position, range}); }
    // It logs and leaves the capture alone, so a test that finds no capture after a right click
    // knows it was given back without the window's help.
    void OnRButtonUp(int, int) override { log.push_back("right up"); }
    // A click that misses the controls lands on the window itself, which then has to give the
    // capture back, or it would still hold the mouse in the next step of the test.
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    std::vector<std::string> log;
    std::vector<std::pair<int, int>> thumb, released;
};

class Controls : public ControlsTest {
public:
    // A plain pointer to a gump that the gump manager holds. A test that lets the window die sets
    // it to null.
    Window* window = nullptr;
    std::vector<CGump*> fired;

    // The arts are added before startGumps, so a test that needs more of them adds them before it
    // calls open().
    void open(int w = 64, int h = 48)
    {
        // The hole is at the art's centre, (10, 5). With the button at its default place (10, 10)
        // that is screen point (20, 15).
        art(100, 20, 10, kUp, true);
        art(101, 20, 10, kDown);
        art(102, 20, 10, kHover);
        art(103, 20, 10, kBlink);
        art(110, 8, 10, rgb555(7, 7, 20));
        art(111, 8, 10, rgb555(20, 7, 7));
        startGumps(w, h);
        window = new Window();
        CGumpManager::AddGump(window);
    }
    CButtonGump* button(int kind, int x = 10, int y = 10)
    {
        // No size is given: the button takes it from art 100, so it covers columns 10 to 29 and
        // rows 10 to 19 at its default place.
        auto* b = new CButtonGump(x, y, window, kind, 0, [this](CGump* parent) { fired.push_back(parent); }, 100, 101, 0);
        CGumpManager::AddGump(b, window);
        return b;
    }
    uint16_t shown(int x, int y)
    {
        // A fresh frame is drawn on each call, so the pixel shows the state the control has now.
        drawAll();
        return platform::lastPresentedFrame()->pixel(x, y);
    }
};

TEST_F(Controls, APushButtonFiresOnReleaseEvenWhenTheMouseHasLeftIt)
{
    open();
    CButtonGump* b = button(CButtonGump::kPush);
    EXPECT_EQ(b->width, 20);
    EXPECT_EQ(b->height, 10);
    moveTo(12, 12);
    press(12, 12);
    EXPECT_EQ(b->currentFrame, 1);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(shown(12, 12), kDown) << "pressed: the down art";
    // (50, 35) is outside the button but still on the window. The press gave the button the
    // capture, so the release reaches it there and fires the callback.
    moveTo(50, 35);
    step();
    release(50, 35);
    EXPECT_EQ(fired, std::vector<CGump*>{window});
    EXPECT_EQ(b->currentFrame, 0);
    EXPECT_EQ(MouseManager::capture(), nullptr);
    EXPECT_EQ(shown(12, 12), kUp);
    EXPECT_EQ(shown(20, 15), kWindow) << "the up art's hole is no part of the button";
    // The click goes through the hole to the window, so fired keeps its one entry from before.
    click(20, 15);
    EXPECT_EQ(fired.size(), 1u) << "its hole is not hit either";
}

TEST_F(Controls, ADisabledButtonIsPressedButChangesNothingAndIsDrawnInHue960)
{
    open();
    CButtonGump* b = button(CButtonGump::kPush);
    b->disabled = 1;
    press(12, 12);
    // The press is still recorded while the button is disabled. Only the frame and the callback
    // are held back.
    EXPECT_EQ(b->pressed, 1);
    EXPECT_EQ(b->currentFrame, 0);
    release(12, 12);
    EXPECT_TRUE(fired.empty());
    SetSpanHue(CButtonGump::kDisabledHue - 1);
    // The expected colour is looked up by the red part of the art's pixel: kUp has red 20 in bits
    // 10 to 14, so this is entry 20 of the hue's colours.
    uint16_t hued = SpanHueColors()[(kUp >> 10) & 31];
    EXPECT_EQ(shown(12, 12), hued);
    b->hoverArt = 102;
    moveTo(12, 12);
    step();
    EXPECT_EQ(shown(12, 12), hued) << "a disabled button shows no hover art";
}

TEST_F(Controls, HoverAndBlinkArtsShowInTheirTurn)
{
    open();
    CButtonGump* b = button(CButtonGump::kPush);
    b->hoverArt = 102;
    b->blinkArt = 103;
    int on = 0;
    for (int i = 0; i < 24; ++i) {
        // Update is called directly, so the blink counter moves by exactly one for each turn of
        // the loop. 24 updates are two rounds of 12 with 2 lit in each, which makes 4.
        b->Update();
        on += b->blinkOn;
        if (b->blinkOn) {
            EXPECT_EQ(shown(12, 12), kBlink);
        }
    }
    EXPECT_EQ(on, 4) << "2 updates of every 12 with the defaults";
    b->blinkPeriod = 12;
    b->blinkLength = 6;
    // The counter is set back to 0 so that the new period starts from a known point: updates 1 to
    // 12 stay dark and 13 to 19 are lit.
    b->blinkCounter = 0;
    on = 0;
    for (int i = 0; i < 19; ++i) {
        b->Update();
        on += b->blinkOn;
    }
    EXPECT_EQ(on, 7) << "steps 13 to 19 of 19";
    moveTo(12, 12);
    step();
    // The last of the counted updates left the blink on, yet with the mouse over the button the
    // hover art is the one that shows.
    EXPECT_EQ(shown(12, 12), kHover);
    moveTo(50, 35);
    step();
    EXPECT_EQ(b->hovered, 0);
}

TEST_F(Controls, AToggleButtonReportsItsChangeAfterItsCallbackWithTheNewFrameSet)
{
    open();
    CButtonGump* b = button(CButtonGump::kToggle);
    // The callback writes to the same log as OnChildChanged, so the log proves the order of the
    // two. The frame it records is already the new one, 1 after the first click and 0 after the
    // second.
    b->callback = [this, b](CGump*) { window->log.push_back("callback frame " + std::to_string(b->currentFrame)); };
    click(12, 12);
    click(12, 12);
    std::vector<std::string> want = {"callback frame 1", "changed frame 1", "callback frame 0", "changed frame 0"};
    EXPECT_EQ(window->log, want);
}

TEST_F(Controls, AButtonWhoseCallbackDeletesItsWindowIsNotTouchedAfterwards)
{
    open();
    for (int kind : {CButtonGump::kPush, CButtonGump::kToggle, CButtonGump::kAutoRepeat}) {
        // Each pass destroys the window along with its button, so the next kind needs a new
        // window.
        if (!window) {
            window = new Window();
            CGumpManager::AddGump(window);
        }
        CButtonGump* b = button(kind);
        // The callback belongs to the button that dies with its window, and it still uses its
        // captured fixture pointer after the delete. The button must therefore keep the running
        // callback alive beyond its own end, for example by calling a copy.
        b->callback = [this](CGump* parent) {
            delete parent;
            window = nullptr;
        };
        click(12, 12);  // under ASan: nothing of the deleted button or window is read
        EXPECT_EQ(window, nullptr) << "kind " << kind;
    }
}

TEST_F(Controls, AnAutoRepeatButtonFiresAtPressThenEveryUpdateAfterFiveWhileTheMouseIsOverIt)
{
    open();
    CButtonGump* b = button(CButtonGump::kAutoRepeat);
    // A value other than 0 is put in first, otherwise the reset at the press could not be seen.
    window->repeatCounter = 40;
    moveTo(12, 12);
    press(12, 12);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(window->repeatCounter, 0) << "the press resets the window's repeat counter";
    // The press has fired once. Five updates pass without a call, the sixth fires, and from then
    // on each update does.
    step(5);
    EXPECT_EQ(fired.size(), 1u);
    step();
    EXPECT_EQ(fired.size(), 2u);
    step(3);
    EXPECT_EQ(fired.size(), 5u);
    moveTo(50, 35);
    step(3);
    EXPECT_EQ(fired.size(), 5u) << "repeating pauses while the mouse is outside";
    // Coming back brings no second wait: the two updates fire twice, from 5 to 7. The button is
    // still held, so no new press is needed.
    moveTo(13, 12);
    step(2);
    EXPECT_EQ(fired.size(), 7u);
    // The release resets the counter too, so the next hold starts again with small steps. The
    // release itself fires nothing.
    window->repeatCounter = 12;
    release(13, 12);
    EXPECT_EQ(b->currentFrame, 0);
    EXPECT_EQ(window->repeatCounter, 0);
    step(3);
    EXPECT_EQ(fired.size(), 7u);
}

TEST_F(Controls, AutoRepeatStepsGrowWithTheRepeatCount)
{
    open();
    std::vector<int> steps;
    // Each call raises the window's repeatCounter by one and returns the step for the new count.
    // 105 calls go past 100, where the counter stops.
    for (int i = 0; i < 105; ++i) steps.push_back(AutoRepeatStep(window));
    for (int i = 0; i < 105; ++i) {
        int count = std::min(i + 1, 100);
        // The 9th call still gives 1, the 10th gives 2, the 20th gives 5 and the 50th gives 10.
        int want = count < 10 ? 1 : count < 20 ? 2 : count < 50 ? 5 : 10;
        EXPECT_EQ(steps[static_cast<size_t>(i)], want) << "repeat " << i + 1;
    }
    EXPECT_EQ(window->repeatCounter, 100);
}

TEST_F(Controls, ARectangleButtonIsHitAnywhereInsideAndDrawsNothing)
{
    open();
    // The four numbers are the left, top, right and bottom edge, and the last column and row count
    // as inside: columns 5 to 10 are 6 wide, rows 5 to 8 are 4 high.
    auto* b = new CButtonGump(5, 5, 10, 8, window, CButtonGump::kPush, 0, [this](CGump* p) { fired.push_back(p); }, 0);
    CGumpManager::AddGump(b, window);
    EXPECT_EQ(b->width, 6) << "an odd width is made even";
    EXPECT_EQ(b->height, 4);
    EXPECT_EQ(shown(6, 6), kWindow);
    // (10, 8) is the button's last corner and fires. (11, 8) is one column too far and goes to the
    // window.
    click(10, 8);
    click(11, 8);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Controls, AButtonOfTheMinimisedLookIsHitOnlyWhileItsWindowIsMinimised)
{
    open();
    CButtonGump* b = button(CButtonGump::kPush);
    b->minimizedState = 1;
    click(12, 12);
    EXPECT_TRUE(fired.empty());
    window->minimized = 1;
    click(12, 12);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Controls, ForwardButtonValueHandsTheValueToTheWindow)
{
    open();
    CButtonGump* b = button(CButtonGump::kPush);
    b->passValue = 1;
    b->value = 7;
    b->callback = ForwardButtonValue;
    click(12, 12);
    // The window gets the value in two ways: it is stored in buttonValue, and it is passed to
    // HandleButtonPress, which writes the log entry.
    EXPECT_EQ(window->buttonValue, 7);
    EXPECT_EQ(window->log, std::vector<std::string>{"press 7"});
}

TEST_F(Controls, RightClicksOnControlsGoToTheWindowAndGiveTheCaptureBack)
{
    open();
    button(CButtonGump::kPush);
    auto* thumb = new CThumbGump(40, 5, true, 35, window, 110);
    CGumpManager::AddGump(thumb, window);
    // At row 12, x 12 is on the button and x 42 is on the thumb, which covers columns 40 to 47.
    for (int x : {12, 42}) {
        rightPress(x, 12);
        rightRelease(x, 12);
        EXPECT_EQ(MouseManager::capture(), nullptr);
    }
    EXPECT_EQ(window->log, (std::vector<std::string>{"right up", "right up"}));
}

TEST_F(Controls, ADraggedThumbStaysOnItsTrackAndReportsItsPlace)
{
    open();
    auto* thumb = new CThumbGump(50, 5, true, 35, window, 110);
    thumb->hoverArt = 111;
    CGumpManager::AddGump(thumb, window);
    EXPECT_EQ(thumb->minY, 5);
    EXPECT_EQ(thumb->maxY, 25) << "the track's end less the thumb's height";
    moveTo(52, 7);
    step();
    EXPECT_EQ(shown(52, 7), rgb555(20, 7, 7)) << "the hover art";
    // The thumb is grabbed 2 pixels right of and below its corner (50, 5) and keeps that distance,
    // so the mouse at row 17 puts it at y 15.
    press(52, 7);
    // Row 100 is below the 48 rows of the screen. The captured thumb still follows and is held at
    // maxY; row -50 holds it at minY in the same way.
    moveTo(52, 100);
    step();
    EXPECT_EQ(thumb->y, 25);
    EXPECT_EQ(thumb->x, 50);
    moveTo(52, -50);
    step();
    EXPECT_EQ(thumb->y, 5);
    moveTo(52, 17);
    step();
    EXPECT_EQ(thumb->y, 15);
    release(52, 17);
    // Each pair is the distance from the start of the track and the greatest distance, 25 - 5 =
    // 20. A y of 15 is reported as 10 of 20.
    std::vector<std::pair<int, int>> want = {{20, 20}, {0, 20}, {10, 20}};
    EXPECT_EQ(window->thumb, want);
    EXPECT_EQ(window->released, (std::vector<std::pair<int, int>>{{10, 20}}));
    EXPECT_EQ(MouseManager::capture(), nullptr);
}

TEST_F(Controls, SetPositionPlacesTheThumbByIndexAndNeverBeyondTheEnd)
{
    open();
    auto* thumb = new CThumbGump(50, 5, true, 35, window, 110);
    CGumpManager::AddGump(thumb, window);
    struct Case {
        int index, count, y;
    };
    // 21 positions from 5 to 25.
    const Case cases[] = {{0, 10, 5}, {99, 100, 25}, {50, 100, 15}, {1, 3, 12}, {5, 3, 25}, {3, 0, 5}, {-4, 10, 5}};
    for (const Case& c : cases) {
        thumb->SetPosition(c.index, c.count);
        EXPECT_EQ(thumb->y, c.y) << c.index << " of " << c.count;
    }
    thumb->SetPositionFromHeights(0, 0);
    EXPECT_EQ(thumb->y, 5) << "no text: the start";
    thumb->SetPositionFromHeights(50, 100);
    EXPECT_EQ(thumb->y, 15);
    thumb->SetPositionFromText();
    EXPECT_EQ(thumb->y, 15) << "a thumb outside the journal window stays";

    auto* across = new CThumbGump(5, 30, false, 45, window, 110);
    CGumpManager::AddGump(across, window);
    // For a thumb that runs across, the width counts: 45 less 8 is 37. Its y never moves.
    EXPECT_EQ(across->maxX, 37);
    across->SetPosition(1, 1);
    EXPECT_EQ(across->x, 37);
    EXPECT_EQ(across->y, 30);

    // The scroll bars' call: a count of 0 counts as 1, so index 1 of 0 is the end, not the start.
    SetScrollBarPosition(thumb, 1, 0);
    // Index 1 of 1 lies one whole track past the start and is held at the end. SetPosition itself
    // puts a count of 0 at the start, as the case of 3 of 0 shows.
    EXPECT_EQ(thumb->y, 25);
    SetScrollBarPosition(thumb, 0, 0);
    EXPECT_EQ(thumb->y, 5);
    // A null thumb is accepted and ignored. Getting past this line is the whole check.
    SetScrollBarPosition(nullptr, 1, 1);
}

TEST_F(Controls, ACheckBoxFlipsOnReleaseUnlessDisabledAndShowsItsLooks)
{
    // Each look has its own grey, so the first pixel of the box's picture tells which art it was
    // built from.
    art(120, 10, 10, rgb555(1, 1, 1));
    art(121, 10, 10, rgb555(2, 2, 2));
    art(122, 10, 10, rgb555(3, 3, 3));
    art(123, 10, 10, rgb555(4, 4, 4));
    art(124, 10, 10, rgb555(5, 5, 5));
    art(125, 10, 10, rgb555(6, 6, 6));
    open();
    auto* box = new CToggleControlGump(10, 10, window, 120, 121, 1, 0, nullptr, 0, 122, 123);
    CGumpManager::AddGump(box, window);
    EXPECT_EQ(box->width, 14) << "the art, the gap of 4, rounded up to even";
    // The box redraws its one picture, frame 0, for each look. Its on or off state is in state and
    // not in currentFrame, which is why the window logs frame 0 after the click.
    auto look = [&] { return box->framePicture(0)->pixels()[0]; };
    EXPECT_EQ(look(), rgb555(1, 1, 1));
    click(12, 12);
    EXPECT_EQ(box->state, 1);
    EXPECT_EQ(look(), rgb555(2, 2, 2));
    EXPECT_EQ(window->log, std::vector<std::string>{"changed frame 0"});
    box->disabled = 1;
    // Setting the field does not rebuild the picture, so it is redrawn by hand. Clicks and hover
    // changes redraw it themselves.
    box->Redraw();
    EXPECT_EQ(look(), rgb555(4, 4, 4));
    click(12, 12);
    EXPECT_EQ(box->state, 1) << "disabled: no change";
    box->disabled = 0;
    box->hoverOffArt = 124;
    box->hoverOnArt = 125;
    moveTo(12, 12);
    step();
    // The box is on and the mouse is over it, so the art for hovering while on is taken. When the
    // mouse leaves, the plain on art comes back.
    EXPECT_EQ(look(), rgb555(6, 6, 6));
    moveTo(50, 35);
    step();
    EXPECT_EQ(look(), rgb555(2, 2, 2));
}

TEST_F(Controls, TheYesNoBoxIsModalCentredDraggableAndCallsBackWithItself)
{
    // Art 2070 is the box's background, and its 180 x 110 is the size that the centring works
    // with.
    for (int32_t id : {2070, 2071, 2072, 2073, 2074, 2075, 2076})
        addGump(id, datagen::Picture(id == 2070 ? 180 : 40, id == 2070 ? 110 : 20, rgb555(id % 31, 8, 8)));
    open(640, 480);
    std::vector<std::string> answers;
    int data = 0;
    // Declared before it is made, because the callbacks compare their argument with it when they
    // run later.
    CYesNoGump* box = nullptr;
    box = new CYesNoGump(
        "Quit?", [&](CGump* b) { answers.push_back(b == box ? "yes" : "?"); },
        [&](CGump* b) { answers.push_back(b == box ? "no" : "?"); }, &data);
    CGumpManager::AddGump(box);
    EXPECT_EQ(CGumpManager::modalGump(), box);
    // Centred on the 640 x 480 screen: (640 - 180) / 2 = 230 and (480 - 110) / 2 = 185.
    EXPECT_EQ(box->x, 230);
    EXPECT_EQ(box->y, 185);
    EXPECT_EQ(box->userData, &data);
    click(5, 5);  // the window under it gets nothing while the box is modal
    // The yes button is clicked first and the no button after it. Both answers arrive, so an
    // answer alone does not close the box.
    click(230 + 105, 185 + 80);
    click(230 + 40, 185 + 80);
    EXPECT_EQ(answers, (std::vector<std::string>{"yes", "no"}));
    press(240, 190);
    moveTo(260, 200);
    step();
    release(260, 200);
    // The mouse went 20 right and 10 down, and the box moved by the same amount from (230, 185).
    EXPECT_EQ(box->x, 250);
    EXPECT_EQ(box->y, 195);
    CGumpManager::CloseClosableGumps();
    EXPECT_EQ(CGumpManager::modalGump(), box) << "CloseClosableGumps leaves it open";
    window = nullptr;  // closed with the closable gumps
    // The box is deleted by hand, and its end also has to clear the modal gump, which would
    // otherwise point to a dead box.
    delete box;
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
}

}  // namespace
}  // namespace gumptest
