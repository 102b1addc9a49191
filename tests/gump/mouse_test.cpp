// The mouse manager's dispatch, driven by mouse messages through the headless window: the capture
// and its release, the calls of every update, modal gumps, barks, the pop-up help gump, and the
// click rule (drag threshold, double click, late single click) through a gump that uses it.
#include "controls_fixture.h"

#include "gump/core/click_tracker.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/window.h"

namespace gumptest {
namespace {

using Call = MouseGump::Call;

class Mouse : public ControlsTest {};

TEST_F(Mouse, APressGoesToTheGumpUnderTheMouseWhichHoldsTheMouseUntilItReleasesIt)
{
    startGumps();
    MouseGump* window = addMouseGump(10, 5, 30, 20, 0x1111);
    press(15, 8);
    EXPECT_EQ(MouseManager::capture(), window);
    moveTo(55, 40);  // outside the window: the capture still gets the drags and the release
    step();
    release(55, 40);
    EXPECT_EQ(MouseManager::capture(), nullptr) << "its handler released the capture";
    std::vector<Call> want = {{"ldown", 5, 3}, {"drag", 45, 35}, {"lup", 45, 35}};
    std::vector<Call> got;
    for (const Call& c : window->calls)
        if (c.what != "move" && c.what != "away") got.push_back(c);
    EXPECT_EQ(got, want);

    press(2, 2);  // nothing there
    EXPECT_EQ(MouseManager::capture(), nullptr);
    EXPECT_EQ(window->count("ldown"), 1);
}

// A gump that takes the mouse by itself (as an item lifted or an icon dragged out of its book
// follows the mouse) holds it past every press and release that it keeps it through.
TEST_F(Mouse, AGumpThatKeepsTheCaptureGetsItsDragAndOneUpdateEveryUpdate)
{
    startGumps();
    MouseGump* window = addMouseGump(10, 5, 30, 20, 0x1111);
    window->keepCapture = true;
    MouseManager::SetCapture(window);
    click(15, 8);
    ASSERT_EQ(MouseManager::capture(), window);
    moveTo(50, 40);
    step(3);
    EXPECT_EQ(window->count("drag"), 3);
    EXPECT_EQ(window->mouseUpdates, 3) << "as the capture, while the mouse is elsewhere";
    moveTo(20, 10);
    step(4);
    EXPECT_EQ(window->count("drag"), 7);
    EXPECT_EQ(window->mouseUpdates, 7) << "under the mouse and holding it: still one call per update";
}

// The mouse a press takes is let go on that button's release, whatever the gump does with the
// release (a window that does nothing with a right click, the game view after a walk): the next
// press goes to what lies under the mouse then. A capture the press handed to another gump (an item
// lifted) stays with that one, and a press while the mouse is held takes nothing.
struct PressCase {
    const char* name;
    bool right;     // the right button
    bool handOver;  // the pressed gump hands the capture to another gump during the press
};
class MousePresses : public Mouse, public testing::WithParamInterface<PressCase> {};

TEST_P(MousePresses, TheCaptureTakenOnAPressIsLetGoOnItsRelease)
{
    const PressCase& c = GetParam();
    startGumps();
    MouseGump* pressed = addMouseGump(10, 5, 30, 20, 0x1111);
    MouseGump* other = addMouseGump(60, 5, 30, 20, 0x2222);
    MouseGump* follower = addMouseGump(100, 5, 10, 10, 0x3333);
    pressed->keepCapture = true;   // its handlers never let the mouse go
    follower->keepCapture = true;
    auto down = [&](int x, int y) { c.right ? rightPress(x, y) : press(x, y); };
    auto up = [&](int x, int y) { c.right ? rightRelease(x, y) : release(x, y); };
    down(15, 8);
    ASSERT_EQ(MouseManager::capture(), pressed);
    if (c.handOver) MouseManager::SetCapture(follower);
    up(15, 8);
    if (c.handOver) {
        EXPECT_EQ(MouseManager::capture(), follower) << "the gump the capture was handed to keeps it";
        EXPECT_EQ(follower->count(c.right ? "rup" : "lup"), 1);
        return;
    }
    EXPECT_EQ(MouseManager::capture(), nullptr) << "let go on the release";
    EXPECT_EQ(pressed->count(c.right ? "rup" : "lup"), 1) << "the gump still got its release";
    click(65, 8);
    EXPECT_EQ(other->count("ldown"), 1) << "the next click goes to what lies under the mouse";
    EXPECT_EQ(other->count("lup"), 1);
    EXPECT_EQ(pressed->count("ldown"), c.right ? 0 : 1) << "only its own press";
}

const PressCase kPressCases[] = {
    {"LeftPress", false, false},
    {"RightPress", true, false},
    {"LeftPressHandedOver", false, true},
    {"RightPressHandedOver", true, true},
};
INSTANTIATE_TEST_SUITE_P(Buttons, MousePresses, testing::ValuesIn(kPressCases),
                         [](const testing::TestParamInfo<PressCase>& i) { return std::string(i.param.name); });

// A press of the other button while one holds the mouse takes nothing: its release leaves the
// capture to the first button's release. A gump that dies while pressed is forgotten.
TEST_F(Mouse, APressWhileTheMouseIsHeldTakesNothingAndADeadGumpIsForgotten)
{
    startGumps();
    MouseGump* window = addMouseGump(10, 5, 30, 20, 0x1111);
    window->keepCapture = true;
    press(15, 8);
    rightPress(15, 8);
    rightRelease(15, 8);
    EXPECT_EQ(MouseManager::capture(), window) << "the left button still holds it";
    EXPECT_EQ(window->count("rup"), 1);
    release(15, 8);
    EXPECT_EQ(MouseManager::capture(), nullptr);

    press(15, 8);
    delete window;
    EXPECT_EQ(MouseManager::capture(), nullptr);
    MouseGump* next = addMouseGump(10, 5, 30, 20, 0x2222);
    next->keepCapture = true;
    MouseManager::SetCapture(next);
    release(15, 8);
    EXPECT_EQ(MouseManager::capture(), next) << "the release of the dead gump's press takes nothing from another";
}

TEST_F(Mouse, TheGumpUnderTheMouseIsToldWhenTheMouseComesAndGoes)
{
    startGumps();
    MouseGump* a = addMouseGump(0, 0, 20, 20, 0x1111);
    MouseGump* b = addMouseGump(30, 0, 20, 20, 0x2222);
    moveTo(5, 6);
    step(2);
    EXPECT_EQ(a->count("move"), 2);
    EXPECT_EQ(a->mouseUpdates, 2);
    EXPECT_EQ(CGumpManager::mouseonGump(), a);
    moveTo(35, 6);
    step();
    EXPECT_EQ(a->count("away"), 1);
    EXPECT_EQ(b->calls.back(), (Call{"move", 5, 6}));
    EXPECT_EQ(CGumpManager::mouseonGump(), b);
    moveTo(60, 40);
    step();
    EXPECT_EQ(b->count("away"), 1);
    EXPECT_EQ(CGumpManager::mouseonGump(), nullptr);
}

TEST_F(Mouse, AGumpThatDeletesItselfWhenTheMouseComesIsLeftAlone)
{
    startGumps();
    MouseGump* a = addMouseGump(0, 0, 20, 20, 0x1111);
    bool deleted = false;
    a->deleted = &deleted;
    struct SelfDeleting : MouseGump {
        using MouseGump::MouseGump;
        void HandleMouseMove(int, int) override { delete this; }
    };
    auto* b = new SelfDeleting(30, 0, 20, 20, 0x2222);
    CGumpManager::AddGump(b);
    moveTo(35, 5);
    step();  // under ASan: nothing of b is touched after it deleted itself
    EXPECT_EQ(CGumpManager::mouseonGump(), nullptr);
    EXPECT_FALSE(deleted);
}

TEST_F(Mouse, WhileAModalGumpIsOpenOnlyItTakesTheMouse)
{
    startGumps();
    MouseGump* under = addMouseGump(0, 0, 60, 40, 0x1111);
    MouseGump* modal = addMouseGump(40, 20, 20, 20, 0x2222);
    CGumpManager::setModalGump(modal);
    click(5, 5);
    rightPress(5, 5);
    rightRelease(5, 5);
    EXPECT_EQ(under->count("ldown") + under->count("rdown"), 0);
    click(45, 25);
    EXPECT_EQ(modal->count("ldown"), 1);
    rightPress(45, 25);
    rightRelease(45, 25);
    EXPECT_EQ(modal->count("rdown"), 1);
    EXPECT_EQ(modal->count("rup"), 1);
    CGumpManager::setModalGump(nullptr);
}

TEST_F(Mouse, RightClicksPassEveryBarkWhileLeftClicksPassOnlyThoseWithoutAMobile)
{
    startGumps();
    int mobile = 0;  // stands for a mobile object: only its address is compared
    CObj* mobileObject = reinterpret_cast<CObj*>(&mobile);
    gumpLinks().isMobile = [mobileObject](const CObj* o) { return o == mobileObject; };
    MouseGump* window = addMouseGump(0, 0, 60, 40, 0x1111);
    MouseGump* systemBark = addMouseGump(0, 0, 20, 10, 0x2222);
    systemBark->bark = true;
    MouseGump* mobileBark = addMouseGump(30, 0, 20, 10, 0x3333);
    mobileBark->bark = true;
    mobileBark->owner = mobileObject;

    click(5, 5);
    EXPECT_EQ(window->count("ldown"), 1) << "a system bark lets the left click through";
    EXPECT_EQ(systemBark->count("ldown"), 0);
    click(35, 5);
    EXPECT_EQ(mobileBark->count("ldown"), 1) << "a mobile's bark takes the left click";
    rightPress(35, 5);
    rightRelease(35, 5);
    EXPECT_EQ(mobileBark->count("rdown"), 0);
    EXPECT_EQ(window->count("rdown"), 1) << "no bark takes a right click";
    mobileBark->owner = nullptr;
}

TEST_F(Mouse, ACaptureInsideThePopUpHelpIsReleasedAndARightClickInsideClosesIt)
{
    startGumps();
    MouseGump* help = addMouseGump(10, 10, 30, 20, 0x1111);
    MouseGump* part = new MouseGump(5, 5, 10, 10, 0x2222);
    CGumpManager::AddGump(part, help);
    CGumpManager::setHelpTextGump(help);
    part->keepCapture = true;
    click(16, 16);
    EXPECT_EQ(part->calls.back(), (Call{"lup", 16, 16})) << "with the screen position";
    EXPECT_EQ(MouseManager::capture(), nullptr) << "released although the gump keeps it";

    bool deleted = false;
    help->deleted = &deleted;
    rightPress(10, 10);  // on the edge: not strictly inside
    rightRelease(10, 10);
    EXPECT_FALSE(deleted);
    rightPress(20, 20);
    rightRelease(20, 20);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CGumpManager::helpTextGump(), nullptr);
}

TEST_F(Mouse, ACaptureThatFailsItsCheckIsDropped)
{
    startGumps();
    MouseGump* window = addMouseGump(0, 0, 20, 20, 0x1111);
    MouseManager::SetCapture(window);
    EXPECT_EQ(MouseManager::capture(), window);
    MouseManager::ReleaseCaptureIf(nullptr);
    EXPECT_EQ(MouseManager::capture(), window) << "only the holder releases it";
    delete window;
    EXPECT_EQ(MouseManager::capture(), nullptr) << "a dying gump gives the capture up";
}

class PopUpHelp : public Mouse {
public:
    int thing = 0;
    CObj* object = reinterpret_cast<CObj*>(&thing);
    void open()
    {
        startGumps(64, 48);
        TestGump* view = add(0, 0, 64, 48, 0x1111);
        CGumpManager::setGameView(view);
        // An object is drawn in the game view's left half.
        gumpLinks().helpObjectAt = [this](int vx, int) { return vx < 32 ? object : nullptr; };
        gumpLinks().objectSerial = [](const CObj*) { return 0x40001234u; };
        replaceCurrentConnection(new CClientSock());
    }
    uint32_t sent() const { return currentConnection()->pendingCount(); }
};

TEST_F(PopUpHelp, AnObjectUnderTheRestingMouseIsAskedForItsHelpTextOnceAfterTheDelay)
{
    open();
    moveTo(10, 10);
    step(2);
    EXPECT_EQ(MouseManager::helpState(), helpstate::Hovering);
    EXPECT_EQ(MouseManager::hoverObject(), object);
    clock.advance(static_cast<uint64_t>(config().PopupHelpPreDelay));
    step();
    EXPECT_EQ(MouseManager::helpState(), helpstate::Request);
    step();
    EXPECT_EQ(sent(), kHelpTextRequestLength) << "one help text request";
    EXPECT_EQ(MouseManager::helpState(), helpstate::Waiting);
    clock.advance(1999);
    step();
    EXPECT_EQ(MouseManager::helpState(), helpstate::Waiting);
    clock.advance(1);
    step(2);
    EXPECT_EQ(MouseManager::helpState(), helpstate::Idle) << "no answer came";
    clock.advance(5000);
    step(5);
    EXPECT_EQ(sent(), kHelpTextRequestLength) << "the same object is not asked again";

    MouseManager::ForgetObject(object);
    EXPECT_EQ(MouseManager::hoverObject(), nullptr);
    moveTo(40, 10);
    step();
    EXPECT_EQ(MouseManager::hoverObject(), nullptr) << "nothing under the mouse there";
}

TEST_F(PopUpHelp, AWindowInFrontOfTheObjectHidesItFromTheHelp)
{
    open();
    // A box over the object's part of the view: the mouse rests on the box, not on the object.
    TestGump* box = add(4, 4, 20, 20, 0x2222);
    moveTo(10, 10);
    step(2);
    clock.advance(5000);
    step(3);
    EXPECT_EQ(MouseManager::hoverObject(), nullptr);
    EXPECT_EQ(MouseManager::helpState(), helpstate::Idle);
    EXPECT_EQ(sent(), 0u) << "no help asked for what the box hides";
    // Beside the box the object is in sight again.
    moveTo(28, 30);
    step(2);
    EXPECT_EQ(MouseManager::hoverObject(), object);
    delete box;
}

TEST_F(PopUpHelp, WithThePopUpHelpOffTheStatesRunButNothingIsSent)
{
    open();
    config().PopupHelpEnabled = false;
    moveTo(10, 10);
    step(2);
    clock.advance(5000);
    step(3);
    EXPECT_EQ(MouseManager::helpState(), helpstate::Waiting);
    EXPECT_EQ(sent(), 0u);
}

TEST_F(PopUpHelp, TheHelpGumpStaysOnlyWhileTheMouseIsInsideItOrItIsSticky)
{
    open();
    MouseGump* help = addMouseGump(30, 20, 20, 10, 0x2222);
    bool deleted = false;
    help->deleted = &deleted;
    CGumpManager::setHelpTextGump(help);
    moveTo(35, 25);
    step();
    EXPECT_FALSE(deleted);
    config().PopupHelpSticky = true;
    moveTo(5, 5);
    step();
    EXPECT_FALSE(deleted) << "sticky";
    config().PopupHelpSticky = false;
    step();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CGumpManager::helpTextGump(), nullptr);
}

// The help explains what the resting pointer showed when it came: a window that opens, closes or
// moves away under the still pointer takes the help away, and the help is asked anew about what the
// pointer rests on then. Moving the pointer inside the help, over the world or a window beneath it,
// keeps it, as does a sticky help.
enum class UnderHelp { BoxCloses, BoxOpensOverTheHelp, BoxMovesAway, PointerMovesOntoABox, Nothing, StickyBoxCloses };
struct UnderHelpCase {
    const char* name;
    UnderHelp change;
    bool boxFirst;  // a box lies beneath the help's left part before the change
    bool helpGoes;
};
const UnderHelpCase kUnderHelpCases[] = {
    {"TheBoxBeneathItCloses", UnderHelp::BoxCloses, true, true},
    {"ABoxOpensOverIt", UnderHelp::BoxOpensOverTheHelp, false, true},
    {"TheBoxBeneathItMovesAway", UnderHelp::BoxMovesAway, true, true},
    {"ThePointerMovesInsideItOntoABoxBeneath", UnderHelp::PointerMovesOntoABox, true, false},
    {"NothingChanges", UnderHelp::Nothing, true, false},
    {"ItIsStickyAndTheBoxBeneathItCloses", UnderHelp::StickyBoxCloses, true, false},
};

class PopUpHelpUnderThePointer : public PopUpHelp, public ::testing::WithParamInterface<UnderHelpCase> {};

TEST_P(PopUpHelpUnderThePointer, AWindowComingOrGoingUnderTheRestingPointerTakesTheHelpAway)
{
    const UnderHelpCase& c = GetParam();
    open();
    config().PopupHelpSticky = c.change == UnderHelp::StickyBoxCloses;
    // The help (10..40 x 20..34) lies over the object (the view's left half), and a box covers the
    // help's left part (8..22 x 16..38); the pointer rests inside both.
    TestGump* box = c.boxFirst ? add(8, 16, 14, 22, 0x2222) : nullptr;
    // Beneath the help's right part lies another box, for the pointer that moves there.
    if (c.change == UnderHelp::PointerMovesOntoABox) add(26, 16, 10, 22, 0x4444);
    MouseGump* help = addMouseGump(10, 20, 30, 14, 0x3333);
    bool deleted = false;
    help->deleted = &deleted;
    CGumpManager::setHelpTextGump(help);
    moveTo(15, 25);
    step(2);
    ASSERT_FALSE(deleted) << "the help stays while the pointer rests inside it";
    if (c.boxFirst) {
        EXPECT_EQ(MouseManager::hoverObject(), nullptr) << "the box hides the object from the help";
    }
    switch (c.change) {
    case UnderHelp::BoxCloses:
    case UnderHelp::StickyBoxCloses:
        delete box;
        box = nullptr;
        break;
    case UnderHelp::BoxOpensOverTheHelp: box = add(12, 22, 10, 10, 0x2222); break;
    case UnderHelp::BoxMovesAway: box->x = 44; break;
    case UnderHelp::PointerMovesOntoABox: moveTo(30, 25); break;
    case UnderHelp::Nothing: break;
    }
    step(2);
    EXPECT_EQ(deleted, c.helpGoes);
    EXPECT_EQ(CGumpManager::helpTextGump() == nullptr, c.helpGoes);
    if (c.change == UnderHelp::BoxCloses) {
        // The object is in sight under the pointer now: it is asked about after the delay.
        EXPECT_EQ(MouseManager::hoverObject(), object);
        EXPECT_EQ(sent(), 0u);
        clock.advance(static_cast<uint64_t>(config().PopupHelpPreDelay));
        step(3);
        EXPECT_EQ(sent(), kHelpTextRequestLength) << "the help is asked about what the pointer rests on now";
    }
    if (!deleted) help->deleted = nullptr;  // the fixture deletes it after this scope
}

INSTANTIATE_TEST_SUITE_P(Rows, PopUpHelpUnderThePointer, ::testing::ValuesIn(kUnderHelpCases),
                         [](const ::testing::TestParamInfo<UnderHelpCase>& info) { return std::string(info.param.name); });

// A gump that reacts to clicks by the windows' rule.
class ClickGump : public TestGump {
public:
    using TestGump::TestGump;
    void OnLButtonDown(int px, int py) override { note(tracker.press(px, py)); }
    void OnMouseDrag(int px, int py) override { note(tracker.moved(px, py)); }
    void OnMouseUpdate() override { note(tracker.tick()); }
    void OnLButtonUp(int, int) override
    {
        tracker.release();
        ReleaseCaptureHandler();
    }
    void note(ClickTracker::Event e)
    {
        if (e != ClickTracker::Event::None) events.push_back(e);
    }
    ClickTracker tracker;
    std::vector<ClickTracker::Event> events;
};

class Clicks : public Mouse {
public:
    ClickGump* window = nullptr;
    void open()
    {
        startGumps();
        window = new ClickGump(0, 0, 60, 40, 0x1111);
        CGumpManager::AddGump(window);
    }
};

using E = ClickTracker::Event;

TEST_F(Clicks, ASingleClickTakesEffectOnlyOnceTheDoubleClickTimeHasPassed)
{
    open();
    moveTo(10, 10);
    click(10, 10);
    step();
    clock.advance(platform::doubleClickTime());
    step();
    EXPECT_TRUE(window->events.empty()) << "not before the time has passed";
    clock.advance(1);
    step(2);
    EXPECT_EQ(window->events, std::vector<E>{E::SingleClick});
    EXPECT_EQ(window->tracker.anchorX(), 10);
}

TEST_F(Clicks, TwoPressesWithinTheTimeAreADoubleClickAndNoSingleClick)
{
    open();
    moveTo(10, 10);
    click(10, 10);
    clock.advance(platform::doubleClickTime() - 10);
    step();
    click(11, 10);
    clock.advance(platform::doubleClickTime() * 2);
    step(2);
    EXPECT_EQ(window->events, std::vector<E>{E::DoubleClick});
}

TEST_F(Clicks, AMoveOfMoreThanFourPixelsWhileHeldIsADrag)
{
    open();
    moveTo(10, 10);
    press(10, 10);
    moveTo(14, 6);  // 4 pixels on both axes: not yet
    step();
    EXPECT_TRUE(window->events.empty());
    moveTo(15, 10);
    step();
    EXPECT_EQ(window->events, std::vector<E>{E::DragStart});
    release(15, 10);
    clock.advance(platform::doubleClickTime() * 2);
    step();
    EXPECT_EQ(window->events, std::vector<E>{E::DragStart}) << "a drag is no click";
}

TEST_F(Clicks, APressHeldPastTheTimeIsADragWithoutAMove)
{
    open();
    moveTo(10, 10);
    press(10, 10);
    clock.advance(platform::doubleClickTime() + 1);
    step();
    EXPECT_EQ(window->events, std::vector<E>{E::DragStart});
    EXPECT_TRUE(window->tracker.dragging());
}

}  // namespace
}  // namespace gumptest
