// Minimising and resizing: the grid of minimised slots, the remembered places, slots freed by the
// gump that holds them only, the resize outline and its limits, the openers of the windows and the
// drag-move body.
#include "controls_fixture.h"

#include "gump/controls/resize_gump.h"
#include "gump/controls/simple_gumps.h"

namespace gumptest {
namespace {

// Runs minimising and resizing through real gumps on a started screen, and checks where they land
// and what they report. The slot grid is one table shared by the gumps on screen, so what one gump
// takes, frees or leaves behind decides where the next one goes. The resize tests add a target
// window and then an outline that captures the mouse. Moving the mouse alone changes nothing
// there: a step() must follow before the outline's new size can be read, and the release hands
// that size to the target.
class Minimise : public ControlsTest {
public:
    void open(int w = 640, int h = 480) { startGumps(w, h); }
    static TestGump* window(int x = 300, int y = 200) { return add(x, y, 40, 30, 0x1111); }
};

TEST_F(Minimise, GumpsFillTheGridColumnByColumnFromTheTopLeft)
{
    open();
    std::vector<std::pair<int, int>> places;
    // Two more gumps than the 36 slots, so the run also covers a full grid.
    for (int i = 0; i < 38; ++i) {
        TestGump* g = window();
        g->Minimize();
        places.emplace_back(g->x, g->y);
        EXPECT_EQ(g->minimized, 1);
        EXPECT_EQ(g->normalX, 300);
    }
    // Columns 16, 112, ... 496 of rows 16, 80, ... 336: 36 slots.
    for (int i = 0; i < 36; ++i) EXPECT_EQ(places[static_cast<size_t>(i)], std::make_pair(16 + 96 * (i / 6), 16 + 64 * (i % 6))) << i;
    EXPECT_EQ(places[6], std::make_pair(112, 16)) << "the seventh goes to (112, 16)";
    EXPECT_EQ(places[36], std::make_pair(300, 200)) << "no slot left: its own minimised place";
    EXPECT_EQ(MinimizedSlotCount(), 36);
    // 36 slots in use need five blocks of 8, hence 40.
    EXPECT_EQ(MinimizedSlotCapacity(), 40) << "the grid grows 8 slots at a time";
}

TEST_F(Minimise, WithoutArrangingAGumpMinimisesToItsRememberedPlace)
{
    open();
    config().AutoArrangeMinimized = false;
    TestGump* g = window(300, 200);
    g->minimizedX = 5;
    g->minimizedY = 7;
    g->Minimize();
    EXPECT_EQ(g->x, 5);
    EXPECT_EQ(g->y, 7);
    EXPECT_EQ(MinimizedSlotCount(), 0);
    // Moved while minimised: (5, 7) becomes (15, 17). Only the minimised place may change, so
    // Restore still returns to x 300 and the next Minimize lands on the new place.
    g->MoveBy(10, 10, true);
    g->Restore();
    EXPECT_EQ(g->x, 300);
    EXPECT_EQ(g->minimized, 0);
    g->Minimize();
    EXPECT_EQ(g->x, 15) << "where the player last put it";
    EXPECT_EQ(g->y, 17);

    // Arranging is still off here, otherwise a grid slot would hide the place the base class
    // starts with.
    CGump plain;  // the base initialisation: (0, 0)
    plain.Minimize();
    EXPECT_EQ(plain.x, 0);
    EXPECT_EQ(plain.y, 0);
}

TEST_F(Minimise, AGumpGoesBackToItsSlotAndFreesOnlyASlotItStillHolds)
{
    open();
    TestGump* a = window();
    a->Minimize();
    EXPECT_EQ(std::make_pair(a->x, a->y), std::make_pair(16, 16));
    a->Restore();
    EXPECT_FALSE(MinimizedSlotTaken(16, 16));
    EXPECT_EQ(a->x, 300);

    TestGump* b = window();
    b->Minimize();
    EXPECT_EQ(std::make_pair(b->x, b->y), std::make_pair(16, 16)) << "b takes the slot a left";
    // The slot is b's by now, so a only lies on top of it without holding it. Both gumps share the
    // place, but the table has one owner for it.
    a->Minimize();
    EXPECT_EQ(std::make_pair(a->x, a->y), std::make_pair(16, 16)) << "a goes back to where it lay";

    delete a;  // a no longer holds the slot: b keeps it
    EXPECT_TRUE(MinimizedSlotTaken(16, 16));
    TestGump* c = window();
    c->Minimize();
    EXPECT_EQ(std::make_pair(c->x, c->y), std::make_pair(16, 80)) << "c does not land on b";
    delete b;
    EXPECT_FALSE(MinimizedSlotTaken(16, 16)) << "deleting a minimised gump frees its slot";
    EXPECT_TRUE(MinimizedSlotTaken(16, 80));

    // Both (16, 16) and (16, 80) are free after this, yet c returns to (16, 80): a remembered slot
    // goes before the first free one.
    c->Restore();
    c->Minimize();  // its slot is free again: it holds it once more
    EXPECT_TRUE(MinimizedSlotTaken(16, 80));
    FreeMinimizedSlot(16, 80);
    FreeMinimizedSlot(16, 80);  // an absent slot changes nothing
    EXPECT_EQ(MinimizedSlotCount(), 0);
}

TEST_F(Minimise, AScreenTooNarrowHasNoSlots)
{
    open(120, 480);
    // Values no slot can have, to show that a failed search leaves the caller's x untouched.
    int x = -1, y = -1;
    EXPECT_FALSE(FindFreeMinimizedSlot(x, y));
    EXPECT_EQ(x, -1);
}

// A window that takes the sizes its outline reports.
class Sized : public TestGump {
public:
    Sized(int x, int y, int w, int h) : TestGump(x, y, w, h, 0x1111) {}
    // Records the call and leaves its own size alone, so a test can check both the values and how
    // often they were sent.
    void Resize(int w, int h, int source) override { sizes.push_back({w, h, source}); }
    struct Size {
        int w, h, source;
        bool operator==(const Size&) const = default;
    };
    std::vector<Size> sizes;
};

TEST_F(Minimise, TheOutlineFollowsTheMouseWithinItsLimitsAndTellsTheWindowOnRelease)
{
    open();
    auto* target = new Sized(100, 100, 151, 200);
    CGumpManager::AddGump(target);
    // After the place and size come the minimum 91 x 120, the maximum 301 x 300, the window to
    // tell and the source number that Resize gets back. Odd widths round up: 91 to 92, 301 to 302.
    auto* outline = new CResizeGump(100, 100, 151, 200, 91, 120, 301, 300, target, 7);
    CGumpManager::AddGump(outline);
    EXPECT_EQ(MouseManager::capture(), outline);
    EXPECT_EQ(outline->width, 302) << "an odd width is made even";
    EXPECT_EQ(outline->minWidth, 92);
    // Hit by no point, the outline gets the mouse through its capture alone.
    EXPECT_FALSE(outline->IsPointInside(10, 10));

    moveTo(100 + 171, 100 + 50);  // above the minimum height
    step();
    EXPECT_EQ(outline->curWidth, 172);
    EXPECT_EQ(outline->curHeight, 120) << "it stops at the minimum";
    // The height asked for is 500, which stops at 300.
    moveTo(100 + 157, 100 + 500);
    step();
    EXPECT_EQ(outline->curWidth, 158) << "157 made even";
    EXPECT_EQ(outline->curHeight, 300);
    // The border: the right and bottom pieces stand at the size's edges, drawn white.
    CGump* right = nullptr;
    for (CGump* c = outline->firstChild; c; c = c->next)
        if (static_cast<CDumbGump*>(c)->kind == 2) right = c;
    ASSERT_TRUE(right);
    // Two pixels inside the width of 158, so the piece covers the column at 157 that is read
    // below.
    EXPECT_EQ(right->x, 156);
    drawAll();
    EXPECT_EQ(platform::lastPresentedFrame()->pixel(100 + 157, 150), CResizeGump::kOutlineColour);

    // The outline deletes itself in here; outline and right must not be used afterwards.
    release(100 + 157, 100 + 500);
    EXPECT_EQ(target->sizes, (std::vector<Sized::Size>{{158, 300, 7}}));
    EXPECT_EQ(MouseManager::capture(), nullptr);
    EXPECT_EQ(CGumpManager::head(), target) << "the outline is gone";
}

TEST_F(Minimise, AnOutlineWhoseWindowWentTellsNobody)
{
    open();
    auto* target = new Sized(100, 100, 150, 200);
    CGumpManager::AddGump(target);
    CGumpManager::AddGump(new CResizeGump(100, 100, 150, 200, 92, 120, 300, 300, target, 0));
    // Goes while the outline still captures the mouse and was built with a pointer to it.
    delete target;
    moveTo(200, 200);
    step();
    release(200, 200);  // under ASan: the deleted window is not called
    EXPECT_EQ(CGumpManager::head(), nullptr);
}

TEST_F(Minimise, TheOpenersGiveEachWindowKindItsLimits)
{
    open();
    auto* journal = new Sized(20, 60, 200, 250);
    CGumpManager::AddGump(journal);
    OpenResizeFixedWidth220(journal);
    auto* fixed = static_cast<CResizeGump*>(CGumpManager::head());
    // Equal limits pin the width to the window's own 200, so only the height can follow the mouse.
    EXPECT_EQ(fixed->minWidth, 200);
    EXPECT_EQ(fixed->maxWidth, 200);
    EXPECT_EQ(fixed->minHeight, 220);
    EXPECT_EQ(fixed->maxHeight, 480 - 60 - 20);
    EXPECT_EQ(fixed->x, 20);
    // Removed by hand, as no release ends this resize.
    delete fixed;
    OpenResizeFixedWidth260(journal);
    EXPECT_EQ(static_cast<CResizeGump*>(CGumpManager::head())->minHeight, 260);
    delete CGumpManager::head();

    auto* chat = new Sized(600, 100, 30, 200);  // near the right edge
    CGumpManager::AddGump(chat);
    OpenResizeFree(chat);
    auto* free = static_cast<CResizeGump*>(CGumpManager::head());
    // From x 600 only 40 pixels remain on a 640 screen, less than the minimum of 94, so the
    // maximum is lifted to it. The height limit is 480 - 100 = 380.
    EXPECT_EQ(free->maxWidth, 94) << "no room beyond the edge: the minimum only";
    EXPECT_EQ(free->maxHeight, 380);
    moveTo(900, 300);
    step();
    EXPECT_EQ(free->curWidth, 94);
    delete free;

    auto* wide = new Sized(10, 10, 400, 300);
    CGumpManager::AddGump(wide);
    OpenResizeChatDivider(wide, 150, 100);
    auto* divider = static_cast<CResizeGump*>(CGumpManager::head());
    EXPECT_EQ(divider->minWidth, 40);
    // These limits follow the window's own 400 x 300, not the screen: 60 less in width and 8 less
    // in height.
    EXPECT_EQ(divider->maxWidth, 340);
    EXPECT_EQ(divider->maxHeight, 292);
    EXPECT_EQ(divider->source, 1);
}

TEST_F(Minimise, TheDragMoveBodyMovesOnlyWhileTheDragFlagIsSet)
{
    open();
    TestGump* g = window(100, 100);
    g->draggable = true;
    moveTo(110, 110);
    // Called directly with no press before it, so the drag flag was never set.
    g->OnMouseDrag(20, 15);
    EXPECT_EQ(g->x, 100) << "the flag is clear";
    // Grabs the gump 10 pixels in from its corner. The mouse then travels (20, 15), taking the
    // gump from (100, 100) to (120, 115).
    press(110, 110);
    moveTo(130, 125);
    step();
    release(130, 125);
    EXPECT_EQ(g->x, 120);
    EXPECT_EQ(g->y, 115);
    EXPECT_FALSE(g->dragging);
}

}  // namespace
}  // namespace gumptest
