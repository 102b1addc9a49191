// The gump base class: hit tests through children, pages and button looks, screen positions,
// stacking, clamped moves, the shared drag handlers and the clean-up of a dying gump.
#include "gump_fixture.h"

#include "gfx/graphic_manager.h"

#include <map>

namespace gumptest {
namespace {

// Builds small gumps of known size and position, then compares hits, positions, list order and
// manager pointers with exact values. The fixture holds two maps keyed by gump address, and the
// button and overhead-text callbacks read them, so a test picks a button's look or a text's owner
// by filling a map. Tests that add gumps call startGumps first, and the one that needs gump art
// registers it before that call. Gumps added later stand in front of earlier ones, which the
// expected lists rely on.
class GumpBase : public GumpTest {
public:
    void SetUp() override
    {
        GumpTest::SetUp();
        // operator[] creates a 0 for a button that no test listed, and 0 stands for the normal
        // look.
        gumpLinks().buttonState = [this](const CGump* b) { return buttonStates[b]; };
        // An overhead text without an entry reads as having a null owner, which is how a text that
        // belongs to no gump here is set up.
        gumpLinks().barkOwnerGump = [this](const CGump* bark) { return barkOwners[bark]; };
    }
    std::map<const CGump*, int> buttonStates;
    std::map<const CGump*, CGump*> barkOwners;
};

TEST_F(GumpBase, HitTestsFindTheDeepestGumpThroughChildrenPagesAndButtonLooks)
{
    startGumps();
    // A window at (10, 5) showing page 1, with a hole at its bottom-right pixel.
    TestGump* window = add(10, 5, 40, 30, [](int x, int y) { return uint16_t(x == 39 && y == 29 ? 0 : 0x1111); });
    window->page = 1;
    TestGump* everyPage = addChild(window, 2, 2, 8, 8, 0x2222);
    TestGump* inner = addChild(everyPage, 1, 1, 3, 3, 0x3333);
    TestGump* pageTwo = addChild(window, 15, 2, 8, 8, 0x4444);
    pageTwo->page = 2;
    TestGump* pageOne = addChild(window, 25, 2, 8, 8, 0x5555);
    pageOne->page = 1;
    TestGump* minimisedButton = addChild(window, 2, 18, 8, 8, 0x6666);
    minimisedButton->button = true;
    // State 1 ties this button to the minimised look. normalButton gets no entry, so its state
    // reads 0.
    buttonStates[minimisedButton] = 1;
    TestGump* normalButton = addChild(window, 12, 18, 8, 8, 0x7777);
    normalButton->button = true;

    struct Case {
        int x, y;
        CGump* want;
        const char* what;
    };
    // The points are screen coordinates. (14, 9) is (4, 4) in the window, (2, 2) in everyPage and
    // (1, 1) in inner, so the search must go down two levels and take off each parent's offset on
    // the way.
    const Case cases[] = {
        {14, 9, inner, "a grandchild"},
        {18, 13, everyPage, "a child of page 0 beside its own child"},
        {27, 9, window, "a child of page 2 while the window shows page 1"},
        {37, 9, pageOne, "a child of the page shown"},
        {14, 25, window, "a button of the minimised look while not minimised"},
        {24, 25, normalButton, "a button of the normal look"},
        {49, 34, nullptr, "a transparent pixel of the window"},
        {5, 5, nullptr, "outside every gump"},
    };
    for (const Case& c : cases) EXPECT_EQ(CGumpManager::GetGumpAt(c.x, c.y, nullptr, false), c.want) << c.what;

    // Turning the page swaps the two results: pageTwo now takes its point, while pageOne's point
    // falls through to the window behind it.
    window->page = 2;
    EXPECT_EQ(CGumpManager::GetGumpAt(27, 9, nullptr, false), pageTwo);
    EXPECT_EQ(CGumpManager::GetGumpAt(37, 9, nullptr, false), window);
    // The minimised flag swaps the two buttons in the same way, because each is hit only while the
    // window has the look given by its state.
    window->minimized = 1;
    EXPECT_EQ(CGumpManager::GetGumpAt(14, 25, nullptr, false), minimisedButton);
    EXPECT_EQ(CGumpManager::GetGumpAt(24, 25, nullptr, false), window);
    everyPage->visible = 0;
    EXPECT_EQ(CGumpManager::GetGumpAt(14, 9, nullptr, false), window) << "a hidden child and its children are passed";
}

TEST_F(GumpBase, SkipPassesOverOneLevelOnly)
{
    startGumps();
    TestGump* window = add(0, 0, 40, 30, 0x1111);
    TestGump* child = addChild(window, 2, 2, 10, 10, 0x2222);
    TestGump* grandchild = addChild(child, 1, 1, 4, 4, 0x3333);
    // (4, 4) is (2, 2) in child and (1, 1) in grandchild, so without a skip the grandchild would
    // be the hit.
    EXPECT_EQ(CGumpManager::GetGumpAt(4, 4, child, false), window) << "nothing inside the skipped child is found";
    // The skip is compared with top-level gumps and their direct children, so naming a gump one
    // level further down changes nothing.
    EXPECT_EQ(CGumpManager::GetGumpAt(4, 4, grandchild, false), grandchild) << "deeper levels are asked without skip";
    EXPECT_EQ(CGumpManager::GetGumpAt(4, 4, window, false), nullptr) << "a skipped top-level gump";
}

TEST_F(GumpBase, ColourKeyArtAndEmptyFramesDecideTheHit)
{
    // The art is 6 by 4 pixels, smaller than the 10 by 10 gump below, so the two hit areas can be
    // told apart.
    datagen::Picture art(6, 4, 0x0421);
    art.set(2, 1, 0);
    addGump(0x0123, art);
    startGumps();
    TestGump* g = add(0, 0, 10, 10, [](int x, int y) { return uint16_t(x == 3 && y == 3 ? 0 : 0x1234); });
    EXPECT_FALSE(g->IsPointInside(3, 3)) << "a transparent pixel of a colour-keyed frame";
    g->colorKey = false;
    EXPECT_TRUE(g->IsPointInside(3, 3)) << "the same pixel of a frame without colour key";
    // Column 10 is the first one past a width of 10, so the right edge is exclusive even without a
    // colour key.
    EXPECT_FALSE(g->IsPointInside(10, 3));
    g->artId = 0x0123;  // the gump art decides now, with its own size
    EXPECT_TRUE(g->IsPointInside(1, 1));
    EXPECT_FALSE(g->IsPointInside(2, 1));
    EXPECT_FALSE(g->IsPointInside(7, 1)) << "inside the gump but outside its art";
    // An art number of -1 hands the decision back to the gump's own frames.
    g->artId = -1;
    FreeGumpBitmap(g->frames[0].picture, "frame pBMP");
    // The pointer is cleared after the free so that the hit test meets an empty frame and not a
    // released picture.
    g->frames[0].picture = nullptr;
    EXPECT_FALSE(g->IsPointInside(3, 3)) << "an empty frame is hit nowhere";
    g->currentFrame = 5;
    EXPECT_FALSE(g->IsPointInside(1, 1)) << "a frame beyond the table";
}

TEST_F(GumpBase, GameAreaRelativeChainsAreOffsetByTheGameView)
{
    startGumps();
    mainWindowState().viewOffsetX = 7;  // the game view sits at the window's view offset
    mainWindowState().viewOffsetY = 3;
    TestGump* area = add(5, 6, 30, 30, 0x1111);
    // Only the parent carries the mark. The child's conversion must still pick up the view offset,
    // because it walks up the parent chain.
    area->gameAreaRelative = true;
    TestGump* child = addChild(area, 2, 4, 5, 5, 0x2222);
    TestGump* plain = add(5, 6, 30, 30, 0x3333);
    TestGump* plainChild = addChild(plain, 2, 4, 5, 5, 0x4444);
    int x = 1, y = 1;
    // Both arguments are references and are changed in place: (1, 1) becomes (15, 14).
    child->GumpToScreenCoords(x, y);
    EXPECT_EQ(x, 1 + 2 + 5 + 7);
    EXPECT_EQ(y, 1 + 4 + 6 + 3);
    // The inverse starts from the values just computed, so coming back to (1, 1) shows that the
    // view offset is taken off again.
    child->ScreenToGumpCoords(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    x = y = 1;
    plainChild->GumpToScreenCoords(x, y);
    EXPECT_EQ(x, 1 + 2 + 5);
    EXPECT_EQ(y, 1 + 4 + 6);
}

TEST_F(GumpBase, BringToFrontRaisesWithItsOverheadTextsInTheirOrder)
{
    startGumps();
    TestGump* b = add(0, 0, 10, 10, 0x1111);
    TestGump* lowBark = add(0, 0, 5, 5, 0x2222);
    TestGump* highBark = add(0, 0, 5, 5, 0x3333);
    lowBark->bark = highBark->bark = true;
    barkOwners[lowBark] = barkOwners[highBark] = b;
    TestGump* a = add(0, 0, 10, 10, 0x4444);
    // The front gump comes first in this list, so both texts start out directly above their owner
    // b, with highBark on top.
    ASSERT_EQ(topLevel(), (std::vector<CGump*>{a, highBark, lowBark, b}));

    // Raising b has to move three gumps as one block. Moving the texts one by one without care for
    // order could swap highBark and lowBark.
    b->BringToFront(false);
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{highBark, lowBark, b, a}));
    EXPECT_EQ(CGumpManager::tail(), a);
    a->BringToFront(false);
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{a, highBark, lowBark, b}));

    TestGump* creation = add(0, 0, 10, 10, 0x5555);
    creation->kind = "creation";
    // Adding creation put it in front, so a is raised over it first. Only then does a refused
    // raise of creation show in the list.
    a->BringToFront(false);
    creation->BringToFront(false);
    EXPECT_EQ(topLevel().front(), a) << "the character creation screen is never raised";

    TestGump* first = addChild(b, 0, 0, 2, 2, 1);
    TestGump* second = addChild(b, 0, 0, 2, 2, 2);
    // Raising a child reorders it among its siblings; the links are checked from both ends so that
    // a half-updated list would be noticed.
    first->BringToFront(true);
    EXPECT_EQ(b->firstChild, first);
    EXPECT_EQ(b->lastChild, second);
    EXPECT_EQ(second->prev, first);
}

TEST_F(GumpBase, BringToFrontKeepsAFocusInsideAndCommitsOneOutside)
{
    startGumps();
    TestGump* window = add(0, 0, 20, 20, 0x1111);
    TestGump* field = addChild(window, 1, 1, 5, 5, 0x2222);
    TestGump* other = add(30, 0, 20, 20, 0x3333);
    CGumpManager::SetFocusGump(field);
    // The focus sits in a child of the raised window, so the raise has no reason to end the input.
    window->BringToFront(false);
    EXPECT_EQ(CGumpManager::focusGump(), field);
    other->BringToFront(true);
    EXPECT_EQ(CGumpManager::focusGump(), field) << "keepFocus";
    other->BringToFront(false);
    EXPECT_EQ(CGumpManager::focusGump(), nullptr);
    // A count of exactly one also shows that the two earlier raises committed nothing.
    EXPECT_EQ(field->commits, 1);
}

TEST_F(GumpBase, TwoShopHalvesRaiseEachOtherOnce)
{
    startGumps();
    TestGump* left = add(0, 0, 10, 10, 1);
    TestGump* middle = add(0, 0, 10, 10, 2);
    TestGump* right = add(0, 0, 10, 10, 3);
    left->kind = right->kind = "shop";
    // The callback pairs the halves in both directions, so each raise leads to the other half.
    // Without a stop after one round the two would call each other forever.
    gumpLinks().shopPartner = [&](const CGump* g) -> CGump* { return g == left ? right : left; };
    left->BringToFront(false);
    // The partner is raised after the gump that was asked for, so right ends up in front of left.
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{right, left, middle}));
}

TEST_F(GumpBase, ClampedMovesKeepFiftyPixelsOrTheWholeGumpOnScreen)
{
    startGumps(640, 480);
    struct Case {
        int w, h, dx, dy, x, y;
    };
    // For a size above 50 the lower limit is 50 minus the size (50 - 300 = -250) and the upper one
    // is the screen minus 50 (640 - 50 = 590). A smaller gump ranges from 0 to the screen minus
    // its size (640 - 30 = 610).
    const Case cases[] = {
        {300, 200, -5000, -5000, -250, -150},  // 50 pixels stay visible
        {30, 20, -5000, -5000, 0, 0},          // a small gump stays whole
        {300, 200, 5000, 5000, 590, 430},
        {30, 20, 5000, 5000, 610, 460},
        {300, 200, 17, -9, 117, 91},           // inside the screen nothing is clamped
    };
    for (const Case& c : cases) {
        TestGump* g = add(100, 100, c.w, c.h, 0x1111);
        g->MoveBy(c.dx, c.dy, true);
        EXPECT_EQ(g->x, c.x) << c.w << "x" << c.h << " by " << c.dx << "," << c.dy;
        EXPECT_EQ(g->y, c.y) << c.w << "x" << c.h << " by " << c.dx << "," << c.dy;
        delete g;
    }
    TestGump* g = add(100, 100, 300, 200, 0x1111);
    g->MoveBy(-5000, 0, false);
    EXPECT_EQ(g->x, -4900) << "without clamp";

    // A status gump of a docked group is kept in reach by the group's outermost members.
    g->kind = "status";
    gumpLinks().statusGroupBounds = [](const CGump*, int& l, int& r, int& t, int& b) {
        l = 10, r = 500, t = 20, b = 300;
        return true;
    };
    // The unclamped move left x at -4900, so the position is set back before the group case.
    g->x = 100;
    g->y = 100;
    // The group's right edge would reach 500 + 200 = 700, which is 111 beyond 589. The move is
    // shortened by that much and x ends at 189, not 300.
    g->MoveBy(200, 0, true);  // the right-most member would pass 640 - 51
    EXPECT_EQ(g->x, 100 + 200 - (200 + 500 - 589));
}

TEST_F(GumpBase, OverheadTextsFollowTheMoveActuallyMade)
{
    startGumps(640, 480);
    TestGump* window = add(100, 100, 300, 200, 0x1111);
    TestGump* bark = add(120, 80, 40, 10, 0x2222);
    bark->bark = true;
    barkOwners[bark] = window;
    TestGump* stranger = add(10, 10, 40, 10, 0x3333);
    stranger->bark = true;
    window->MoveBy(-5000, 30, true);  // clamped to x -250: the applied delta is (-350, 30)
    // Using the requested -5000 here would tear the text away from its window; it must get the
    // same -350 as the window.
    EXPECT_EQ(bark->x, 120 - 350);
    EXPECT_EQ(bark->y, 110);
    // This text has no entry in barkOwners, so it does not belong to the window and stays put.
    EXPECT_EQ(stranger->x, 10);
}

TEST_F(GumpBase, DraggingKeepsTheAnchorUnderTheMouse)
{
    startGumps(640, 480);
    TestGump* low = add(100, 100, 80, 60, 0x1111);
    low->draggable = true;
    TestGump* high = add(0, 0, 10, 10, 0x2222);
    // The press point (12, 7) becomes the anchor. The press also raises the gump, which lay behind
    // high.
    low->OnLButtonDown(12, 7);
    EXPECT_EQ(topLevel().front(), low);
    EXPECT_TRUE(low->dragging);
    // The offset from the anchor is applied as a move: 20 - 12 = 8 and 10 - 7 = 3.
    low->OnMouseDrag(20, 10);  // the mouse, in the gump's coordinates, moved by (8, 3)
    EXPECT_EQ(low->x, 108);
    EXPECT_EQ(low->y, 103);
    bool released = false;
    // Giving up the capture is a call with a null gump, so the flag turns true only for that.
    gumpLinks().setCapture = [&](CGump* g) { released = g == nullptr; };
    low->OnLButtonUp(20, 10);
    EXPECT_FALSE(low->dragging);
    EXPECT_TRUE(released);
    low->OnMouseDrag(40, 40);
    EXPECT_EQ(low->x, 108) << "no move once released";
    (void)high;
}

TEST_F(GumpBase, IntersectRectsKeepsTheEdgesOfAThatLieInsideB)
{
    struct Case {
        Rect a, b, want;
    };
    // An edge of a that lies outside b is replaced by b's edge. In the first case left 0 becomes
    // 5, while right 10 lies between 5 and 20 and is kept.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{5, 5, 20, 20}, {0, 0, 10, 10}, {5, 5, 10, 10}},
        {{2, 3, 8, 9}, {0, 0, 10, 10}, {2, 3, 8, 9}},
        {{-5, -5, 50, 50}, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        Rect out;
        CGump::IntersectRects(c.a, c.b, out);
        EXPECT_EQ(out.left, c.want.left);
        EXPECT_EQ(out.top, c.want.top);
        EXPECT_EQ(out.right, c.want.right);
        EXPECT_EQ(out.bottom, c.want.bottom);
    }
}

TEST_F(GumpBase, ADyingGumpLeavesNoReferenceToItself)
{
    startGumps();
    std::vector<std::string> calls;
    GumpLinks& l = gumpLinks();
    // The callbacks write to one shared log, so the test can check their order as well as their
    // number.
    l.freeMinimizedSlot = [&](CGump*) { calls.push_back("slot"); };
    l.forgetHiddenGump = [&](CGump* box, CGump* dying) {
        calls.push_back(std::string("hidden ") + box->debugName + (dying ? "" : " null"));
    };
    auto* fakeOwner = reinterpret_cast<CObj*>(&calls);  // only compared, never used
    l.ownerGumpDestroyed = [&](CObj* owner, CGump*) { calls.push_back(owner == fakeOwner ? "owner" : "other owner"); };
    auto* fakeView = reinterpret_cast<CMapGump*>(&calls);

    TestGump* box = add(0, 0, 10, 10, 1);
    box->kind = "waiting";
    box->debugName = "box";
    TestGump* g = add(0, 0, 10, 10, 2);
    g->owner = fakeOwner;
    g->slotX = 3;
    g->slotY = 1;
    // Each manager pointer is aimed at g, so one that the destructor forgets would show up below
    // as a dangling value.
    CGumpManager::SetFocusGump(g);
    CGumpManager::setModalGump(g);
    CGumpManager::setMouseonGump(g);
    CGumpManager::setHelpTextGump(g);
    CGumpManager::setOptionsGump(g);
    CGumpManager::setRadarGump(g);
    CGumpManager::setGameView(g);
    // The map gump is a different address from g, so the null expected later cannot come from
    // comparing it with the dying gump.
    GraphicManager::setMapGump(fakeView);

    delete g;
    EXPECT_EQ(CGumpManager::focusGump(), nullptr);
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
    EXPECT_EQ(CGumpManager::mouseonGump(), nullptr);
    EXPECT_EQ(CGumpManager::helpTextGump(), nullptr);
    EXPECT_EQ(CGumpManager::optionsGump(), nullptr);
    EXPECT_EQ(CGumpManager::radarGump(), nullptr);
    EXPECT_EQ(CGumpManager::gameView(), nullptr);
    EXPECT_EQ(GraphicManager::mapGump(), nullptr);
    ASSERT_EQ(captureReleased.size(), 1u);
    EXPECT_EQ(captureReleased[0], g);  // compared as a value only
    // The slot is given back first, then the waiting gump is told, and the owner hears last.
    EXPECT_EQ(calls, (std::vector<std::string>{"slot", "hidden box", "owner"}));
    EXPECT_EQ(topLevel(), std::vector<CGump*>{box});
}

TEST_F(GumpBase, DeletingTheFocusGumpsParentDropsTheFocusUncommitted)
{
    startGumps();
    TestGump* window = add(0, 0, 20, 20, 1);
    TestGump* field = addChild(window, 1, 1, 5, 5, 2);
    int commits = -1;
    // The count is copied while the field is being destroyed, since it cannot be read afterwards.
    // The start value -1 would remain if this hook never ran.
    field->onDelete = [&] { commits = field->commits; };
    CGumpManager::SetFocusGump(field);
    delete window;
    // Unlike a raise of another window, deletion must not commit the half-typed input of a field
    // that is going away.
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(CGumpManager::focusGump(), nullptr);
    EXPECT_EQ(CGumpManager::head(), nullptr);
    EXPECT_FALSE(CGumpManager::quitting()) << "the quitting flag is put back";
}

TEST_F(GumpBase, TheFullConstructorSetsItsFields)
{
    startGumps();
    // The test object's address serves as a stand-alone identity for the player; isPlayer just
    // compares it.
    auto* player = reinterpret_cast<CObj*>(this);
    gumpLinks().isPlayer = [player](const CObj* o) { return o == player; };
    CGump mine(3, 4, nullptr, player, 2, 13, 9);
    // The pitch is padded: a width of 13 gives 16, while the width of 8 further down stays 8.
    EXPECT_EQ(mine.pitch, 16);
    EXPECT_EQ(mine.artId, 0) << "a gump of the player's own mobile";
    EXPECT_EQ(mine.normalX, 3);
    EXPECT_EQ(mine.minimizedY, 4);
    ASSERT_NE(mine.frames, nullptr);
    // The frame count is 2, so index 1 is the last entry of the table, and it starts without a
    // picture.
    EXPECT_EQ(mine.frames[1].picture, nullptr);
    EXPECT_EQ(mine.tooltip, kTooltipFromArt);
    EXPECT_EQ(mine.GetTooltipNumber(0, 0), 0);
    CGump plain(0, 0, nullptr, nullptr, 1, 8, 8);
    EXPECT_EQ(plain.pitch, 8);
    EXPECT_EQ(plain.artId, -1);
    // A number set directly is returned as it is, without a look at the art.
    plain.tooltip = 1015;
    EXPECT_EQ(plain.GetTooltipNumber(0, 0), 1015);
}

}  // namespace
}  // namespace gumptest
