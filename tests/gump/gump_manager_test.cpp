// The gump manager: linking, the modal box, focus, the update walk and closing loops that delete
// as they go (run under AddressSanitizer, a use after free fails them), and finding gumps.
#include "gump_fixture.h"

#include "appstate/app.h"
#include "base/report.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_watch.h"
#include "net/net_hooks.h"

#include <map>

namespace gumptest {
namespace {

// Drives the static state of CGumpManager with TestGump objects on the fixture's headless screen,
// and checks the list order, the modal and focus records and the look-ups afterwards. A test first
// calls startGumps, then builds its list with add or addChild, which put the newest gump at the
// head, so an expected list reads in the reverse order of creation. What the manager asks of the
// rest of the program is answered by lambdas set in gumpLinks(), which the fixture resets around a
// test. Gumps still linked when a test ends are deleted by the manager's shutdown in TearDown, so
// fake owners are cleared before that.
class Manager : public GumpTest {};

// What the mouse manager does with a left press: the gump under the point gets it.
void click(int x, int y)
{
    // The last argument makes this the look-up for a press, in which a bark without a mobile owner
    // is passed over; with false that bark would be returned.
    CGump* g = CGumpManager::GetGumpAt(x, y, nullptr, true);
    // A modal box makes this null for a point outside it, even where another gump lies there.
    if (!g) return;
    // Changes x and y in place: for a top-level gump at (10, 10) the screen point (15, 15) becomes
    // (5, 5), which is what the handler expects.
    g->ScreenToGumpCoords(x, y);
    g->OnLButtonDown(x, y);  // g may be gone now
}

TEST_F(Manager, NewGumpsGoOnTopOfTheirSiblings)
{
    startGumps();
    TestGump* a = add(0, 0, 4, 4, 1);
    TestGump* b = add(0, 0, 4, 4, 2);
    // The list runs from the head, the topmost gump, so b comes before a although it was added
    // later.
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{b, a}));
    EXPECT_EQ(CGumpManager::tail(), a);
    // Children keep the same order in a list of their own: the later c2 becomes firstChild and c1
    // stays as lastChild.
    TestGump* c1 = addChild(a, 0, 0, 2, 2, 3);
    TestGump* c2 = addChild(a, 0, 0, 2, 2, 4);
    EXPECT_EQ(a->firstChild, c2);
    EXPECT_EQ(a->lastChild, c1);
    EXPECT_EQ(c1->parent, a);
    EXPECT_EQ(c2->next, c1);
}

// The bound on a kind of top-level gump: room for one more is made by closing the ones of that
// kind raised longest ago (nearest the bottom of the list); other kinds and children stay.
TEST_F(Manager, RoomForAGumpOfAKindIsMadeByClosingTheOnesRaisedLongestAgo)
{
    startGumps();
    // Tells the kind by the top left pixel of the gump's own picture, which is the colour given to
    // add. The checks before it let the predicate meet gumps without frames or a picture.
    auto blue = [](const CGump& g) { return g.frames && g.frames[0].picture && g.frames[0].picture->row(0)[0] == 1; };
    TestGump* a = add(0, 0, 4, 4, 1);
    TestGump* other = add(0, 0, 4, 4, 2);
    add(0, 0, 4, 4, 1);  // raised longest ago once a is raised
    TestGump* c = add(0, 0, 4, 4, 1);
    addChild(other, 0, 0, 2, 2, 1);  // a child of that colour is no top-level gump
    // From the head the list is now a, c, the unnamed gump, other, so a has become the last of its
    // kind to be closed although it was made first.
    a->BringToFront(false);
    // Three top-level gumps match and a fourth still fits under a bound of 4, so nothing is
    // closed. Were the child counted, there would be four and one would have to go.
    EXPECT_EQ(MakeRoomForGump(blue, 4, "test gumps"), 0);
    // A bound of 3 with room for one more leaves two: the unnamed gump, lowest of the three, is
    // closed.
    EXPECT_EQ(MakeRoomForGump(blue, 3, "test gumps"), 1);
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{a, c, other}));
    // A bound of 1 leaves none of the kind before the new one comes, so both a and c go and the
    // result is 2.
    EXPECT_EQ(MakeRoomForGump(blue, 1, "test gumps"), 2);
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{other}));
    EXPECT_EQ(CountTopLevelGumps(blue), 0);
    EXPECT_EQ(CountTopLevelGumps([](const CGump&) { return true; }), 1);
}

// A gump closed to make room goes the way its kind's close goes (a close that only asks and leaves
// it open is followed by its deletion), and the log names the kind once for a whole flood.
TEST_F(Manager, RoomIsMadeByTheKindsOwnCloseAndSaidOnce)
{
    startGumps();
    auto blue = [](const CGump& g) { return g.frames && g.frames[0].picture && g.frames[0].picture->row(0)[0] == 1; };
    std::vector<CGump*> asked;
    // Stores the address and leaves the gump open, so the count can fall only if MakeRoomForGump
    // deletes the gump itself afterwards. The stored pointers dangle from then on and may be
    // compared but not followed.
    const GumpClose onlyAsks = [&asked](CGump& g) { asked.push_back(&g); };
    TestGump* first = add(0, 0, 4, 4, 1);
    for (int i = 0; i < 50; ++i) {
        const size_t before = asked.size();
        MakeRoomForGump(blue, 3, "blue test gumps", onlyAsks);
        // The passes with i = 0 and 1 start with one and two gumps, which leaves room. At i = 2
        // there are three and the first is closed; from then on a pass starts with three and has
        // to close exactly one.
        if (i >= 3) {
            ASSERT_EQ(asked.size(), before + 1) << "the kind's close was asked once for the new one";
        }
        add(0, 0, 4, 4, 1);
        // Making room leaves at most two, and the gump just added brings them to three at most.
        EXPECT_LE(CountTopLevelGumps(blue), 3);
    }
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), first) << "the one raised longest ago went first";
    const std::string log = testkit::readTextFile(ZQReport::log().currentPath());
    size_t lines = 0;
    // The search goes on one character after the last match, so it moves forward until find
    // returns npos. It counts mentions of the name, which has to be one for the whole run of
    // closings.
    for (size_t at = log.find("blue test gumps"); at != std::string::npos; at = log.find("blue test gumps", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
}

// A gump the caller still uses counts against the bound but is never the one closed: the next
// oldest goes in its place, and when every one counted is in use none goes.
TEST_F(Manager, RoomIsNeverMadeByClosingAGumpInUse)
{
    startGumps();
    auto blue = [](const CGump& g) { return g.frames && g.frames[0].picture && g.frames[0].picture->row(0)[0] == 1; };
    TestGump* oldest = add(0, 0, 4, 4, 1);
    TestGump* next = add(0, 0, 4, 4, 1);
    TestGump* newest = add(0, 0, 4, 4, 1);
    // The watches tell whether a gump still lives without following a pointer that may have been
    // deleted.
    GumpWatch watchOldest(oldest), watchNext(next);
    const GumpInUse oldestInUse = [oldest](const CGump& g) { return &g == oldest; };
    // Three are counted against a bound of 3, so one must go. The empty close stands for no
    // special way of closing, and the in-use test passes over the oldest without taking it out of
    // the count.
    EXPECT_EQ(MakeRoomForGump(blue, 3, "blue test gumps", {}, oldestInUse), 1);
    EXPECT_TRUE(watchOldest.alive()) << "the oldest is in use";
    EXPECT_FALSE(watchNext.alive()) << "the next oldest went in its place";
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{newest, oldest}));
    const GumpInUse allInUse = [](const CGump&) { return true; };
    // Two remain where a bound of 1 would have none before the new one, yet the result is 0: the
    // bound gives way to gumps in use, so a caller can't rely on the count being below it
    // afterwards.
    EXPECT_EQ(MakeRoomForGump(blue, 1, "blue test gumps", {}, allInUse), 0);
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{newest, oldest})) << "nothing in use is closed";
}

TEST_F(Manager, AModalBoxTakesEveryHit)
{
    startGumps();
    TestGump* under = add(0, 0, 64, 48, 1);
    TestGump* box = add(10, 10, 20, 10, 2);
    // The child's position is relative to the box, so it covers the screen from (12, 12) to (16,
    // 16). The point (13, 13) below lies in it, while (25, 15) lies in the box beside it.
    TestGump* button = addChild(box, 2, 2, 5, 5, 3);
    // Added after the box, so it is higher in the list. That shows that the modal rule comes
    // before the stacking order.
    TestGump* above = add(40, 30, 10, 10, 4);
    CGumpManager::setModalGump(box);
    EXPECT_EQ(CGumpManager::GetGumpAt(1, 1, nullptr, true), nullptr) << "a click outside the box hits nothing";
    EXPECT_EQ(CGumpManager::GetGumpAt(45, 35, nullptr, true), nullptr) << "not even a gump above it";
    EXPECT_EQ(CGumpManager::GetGumpAt(13, 13, nullptr, true), button);
    EXPECT_EQ(CGumpManager::GetGumpAt(25, 15, nullptr, true), box);
    // The box's destruction has to take it out of the modal record; nothing here calls
    // setModalGump to do so.
    delete box;
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
    EXPECT_EQ(CGumpManager::GetGumpAt(1, 1, nullptr, true), under);
    EXPECT_EQ(CGumpManager::GetGumpAt(45, 35, nullptr, true), above);
}

TEST_F(Manager, AModalBoxOverAnotherGivesItBackWhenItGoes)
{
    startGumps();
    TestGump* first = add(0, 0, 20, 20, 1);
    TestGump* second = add(30, 0, 20, 20, 2);
    TestGump* third = add(0, 30, 20, 20, 3);
    CGumpManager::setModalGump(first);
    // Setting a second modal gump covers the first rather than forgetting it, so the record
    // behaves like a stack with the newest in force.
    CGumpManager::setModalGump(second);
    EXPECT_EQ(CGumpManager::GetGumpAt(5, 5, nullptr, true), nullptr) << "only the newest takes hits";
    EXPECT_EQ(CGumpManager::GetGumpAt(35, 5, nullptr, true), second);
    delete second;
    EXPECT_EQ(CGumpManager::modalGump(), first);
    EXPECT_EQ(CGumpManager::GetGumpAt(5, 5, nullptr, true), first);

    // One that clears the record itself hands it back as well; a covered one that goes first is
    // never modal again.
    CGumpManager::setModalGump(third);
    // Null takes off the newest entry, not the whole stack: third is dropped and first is in force
    // again.
    CGumpManager::setModalGump(nullptr);
    EXPECT_EQ(CGumpManager::modalGump(), first);
    CGumpManager::setModalGump(third);
    // Here first lies covered by third. Its deletion must remove its entry from the middle of the
    // record, or deleting third would hand back a pointer to a dead gump.
    delete first;
    EXPECT_EQ(CGumpManager::modalGump(), third);
    delete third;
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
}

TEST_F(Manager, ABarkWithoutAMobileOwnerLetsAPressThroughButNotTheTooltipLookUp)
{
    startGumps();
    TestGump* container = add(0, 0, 40, 40, 1);
    TestGump* bark = add(5, 5, 20, 8, 2);
    bark->bark = true;
    // The bark was added last and covers this point, so getting the container shows that the press
    // went through it.
    EXPECT_EQ(CGumpManager::GetGumpAt(10, 6, nullptr, true), container);
    EXPECT_EQ(CGumpManager::GetGumpAt(10, 6, nullptr, false), bark);
    // The fixture's own address serves as a mobile. It is good for comparing pointers only, which
    // is all the isMobile lambda does with it.
    auto* mobile = reinterpret_cast<CObj*>(this);
    bark->owner = mobile;
    gumpLinks().isMobile = [mobile](const CObj* o) { return o == mobile; };
    EXPECT_EQ(CGumpManager::GetGumpAt(10, 6, nullptr, true), bark) << "a bark over a mobile takes the press";
    EXPECT_TRUE(BarkOwnerIsMobileOrCorpse(bark));
    bark->owner = nullptr;  // the fake object is no real owner
}

TEST_F(Manager, FocusMovesCommitOnceAndRefreshTheSpeechLine)
{
    startGumps();
    int prompts = 0;
    // Counts the requests to redraw the speech line, so that the tests below can tell a real
    // change of focus from a call without effect.
    gumpLinks().redrawInputWindow = [&] { ++prompts; };
    TestGump* a = add(0, 0, 4, 4, 1);
    TestGump* b = add(0, 0, 4, 4, 2);
    CGumpManager::SetFocusGump(a);
    EXPECT_EQ(prompts, 1);
    CGumpManager::SetFocusGump(a);
    EXPECT_EQ(a->commits, 0) << "giving the focus to its holder changes nothing";
    EXPECT_EQ(prompts, 1);
    // Moving the focus first releases a, which commits it once, and then gives it to b.
    CGumpManager::SetFocusGump(b);
    EXPECT_EQ(a->commits, 1);
    EXPECT_EQ(CGumpManager::focusGump(), b);
    EXPECT_EQ(prompts, 2) << "the release outside the world refreshes nothing, the new focus does";
    // inGame decides whether a release alone redraws the speech line: here the count goes from 2
    // to 3 with no new holder.
    theApp().inGame = true;
    CGumpManager::ReleaseFocus();
    EXPECT_EQ(b->commits, 1);
    EXPECT_EQ(prompts, 3) << "in the world the release refreshes the prompt";
    theApp().inGame = false;
    CGumpManager::ReleaseFocus();
    EXPECT_EQ(prompts, 3) << "no focus: nothing happens";
}

TEST_F(Manager, AFocusedTextFieldShowsItsPlainLookWhenReleased)
{
    startGumps();
    TestGump* field = add(0, 0, 4, 4, 1);
    // With inputControl set, IsInputControlGump answers true, and the release then treats the gump
    // as a text field and changes its art from 2444 to 2443.
    field->inputControl = true;
    field->artId = 2444;
    CGumpManager::SetFocusGump(field);
    CGumpManager::ReleaseFocus();
    EXPECT_EQ(field->artId, 2443);
    EXPECT_EQ(field->commits, 1);
    field->artId = 2444;
    CGumpManager::SetFocusGump(field);
    // With a quit requested the release leaves both the art and the commit count as they were.
    mainWindowState().quitRequested = true;
    CGumpManager::ReleaseFocus();
    // The flag outlives the test body, so it is put back before the expectations are checked.
    mainWindowState().quitRequested = false;
    EXPECT_EQ(field->artId, 2444) << "while quitting nothing is committed";
    EXPECT_EQ(field->commits, 1);
}

TEST_F(Manager, GumpsDeletedInsideTheUpdateWalkAreStepped)
{
    startGumps();
    // From the head down: self-deleting, next-deleting, a victim, a counter, and one that closes
    // everything that is left below it.
    TestGump* survivor = add(0, 0, 4, 4, 9);
    TestGump* closer = add(0, 0, 4, 4, 5);
    TestGump* counter = add(0, 0, 4, 4, 4);
    TestGump* victim = add(0, 0, 4, 4, 3);
    TestGump* killer = add(0, 0, 4, 4, 2);
    TestGump* suicide = add(0, 0, 4, 4, 1);
    bool suicideGone = false, victimGone = false, survivorGone = false;
    suicide->deleted = &suicideGone;
    victim->deleted = &victimGone;
    survivor->deleted = &survivorGone;
    suicide->onUpdate = [](TestGump* self) { delete self; };
    // The victim stands right behind the killer, so it is the very gump the walk would go to next.
    // The walk must move on to the counter instead.
    killer->onUpdate = [victim](TestGump*) { delete victim; };
    closer->onUpdate = [](TestGump* self) {
        // The cursor has already moved past a gump when take() returns it, so deleting that gump
        // does not lose the place.
        GumpCursor walk(self->next);  // a nested walk of its own that deletes the rest
        while (CGump* g = walk.take()) delete g;
    };
    // The outer walk is still under way while closer runs its own, so both cursors have to cope
    // with the survivor's deletion.
    CGumpManager::Update();
    EXPECT_TRUE(suicideGone);
    EXPECT_TRUE(victimGone);
    EXPECT_TRUE(survivorGone);
    EXPECT_EQ(killer->updates, 1);
    EXPECT_EQ(counter->updates, 1);
    EXPECT_EQ(closer->updates, 1);
    // The three left were updated once apiece: no deletion made the walk skip a gump or visit one
    // twice.
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{killer, counter, closer}));
}

TEST_F(Manager, AClosingLoopSurvivesADestructorThatDeletesTheNextGump)
{
    startGumps();
    // The window's child deletes both gumps below the window when it dies, while the closing loop's
    // cursor points at the first of them and the window's destructor walks its children.
    TestGump* lower = add(0, 0, 4, 4, 3);
    TestGump* keep = add(0, 0, 4, 4, 4);
    keep->kind = "map";  // one that CloseAllGumps itself would keep
    TestGump* window = add(0, 0, 4, 4, 1);
    TestGump* child = addChild(window, 0, 0, 2, 2, 2);
    // With window taken, the closing loop's cursor stands at keep. Deleting keep must move it on
    // to lower, and deleting lower must move it to the end, all inside window's destructor.
    child->onDelete = [keep, lower] {
        delete keep;
        delete lower;
    };
    bool lowerGone = false;
    lower->deleted = &lowerGone;
    CGumpManager::CloseAllGumps();
    EXPECT_TRUE(lowerGone);
    // CloseAllGumps passes over a map gump, so an empty list shows that keep went through the
    // child's action and not through the loop.
    EXPECT_EQ(CGumpManager::head(), nullptr);
    EXPECT_EQ(CGumpManager::tail(), nullptr);
}

TEST_F(Manager, AGumpDeletedFromItsOwnClickHandlerLeavesNothingBehind)
{
    startGumps();
    TestGump* under = add(0, 0, 64, 48, 1);
    TestGump* box = add(10, 10, 20, 20, 2);
    bool gone = false;
    box->deleted = &gone;
    // The gump takes the focus and then deletes itself in the handler, so its destruction has to
    // clear the focus record as well as the mouse record set below.
    box->onLButtonDown = [](TestGump* self) {
        CGumpManager::SetFocusGump(self);
        delete self;
    };
    CGumpManager::setMouseonGump(box);
    click(15, 15);
    EXPECT_TRUE(gone);
    EXPECT_EQ(CGumpManager::focusGump(), nullptr);
    EXPECT_EQ(CGumpManager::mouseonGump(), nullptr);
    EXPECT_EQ(topLevel(), std::vector<CGump*>{under});

    // The usual right-click close, through the shared handler.
    TestGump* window = add(5, 5, 10, 10, 3);
    bool windowGone = false;
    window->deleted = &windowGone;
    // TestGump passes this to CloseOnRButtonUp, which deletes the gump, so window must not be used
    // after this line.
    window->OnRButtonUp(1, 1);
    EXPECT_TRUE(windowGone);
}

TEST_F(Manager, ExpiredBarksGoAndTheOthersUpdate)
{
    startGumps();
    std::map<const CGump*, bool> expired;
    gumpLinks().barkExpired = [&](const CGump* b, uint32_t now) {
        EXPECT_EQ(now, clock.ticks());
        // operator[] adds a missing key with the value false, so newBark counts as not expired
        // without being listed.
        return expired[b];
    };
    TestGump* window = add(0, 0, 4, 4, 1);
    TestGump* oldBark = add(0, 0, 4, 4, 2);
    TestGump* newBark = add(0, 0, 4, 4, 3);
    oldBark->bark = newBark->bark = true;
    expired[oldBark] = true;
    expired[window] = true;  // not a bark: never expires
    bool oldGone = false;
    oldBark->deleted = &oldGone;
    CGumpManager::Update();
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{newBark, window}));
    // The walk that removed the expired bark still reached the others and updated them.
    EXPECT_EQ(newBark->updates, 1);
}

TEST_F(Manager, CloseAllKeepsTheViewTheSpeechLineTheEdgesAndThePointer)
{
    startGumps();
    int resets = 0;
    gumpLinks().resetView = [&] { ++resets; };
    std::vector<TestGump*> kept;
    // TestGump's kind queries compare this string, so the four gumps answer as the map, the input
    // line, the edge and the pointer.
    for (const char* kind : {"map", "input", "edge", "pointer"}) {
        kept.push_back(add(0, 0, 4, 4, 1));
        kept.back()->kind = kind;
    }
    TestGump* options = add(0, 0, 4, 4, 2);
    TestGump* radar = add(0, 0, 4, 4, 3);
    TestGump* plain = add(0, 0, 4, 4, 4);
    CGumpManager::setOptionsGump(options);
    CGumpManager::setRadarGump(radar);
    (void)plain;
    CGumpManager::CloseAllGumps();
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{kept[3], kept[2], kept[1], kept[0]}));
    // Neither record is cleared by hand: closing the two gumps has to empty them, or they would
    // point at deleted gumps.
    EXPECT_EQ(CGumpManager::optionsGump(), nullptr);
    EXPECT_EQ(CGumpManager::radarGump(), nullptr);
    // The view is reset once for the whole call, not once for a closed gump.
    EXPECT_EQ(resets, 1);
}

TEST_F(Manager, CloseClosableAndCloseEffectsPickTheirGumps)
{
    startGumps();
    TestGump* sticky = add(0, 0, 4, 4, 1);
    sticky->closable = false;
    TestGump* effect = add(0, 0, 4, 4, 2);
    effect->kind = "effect";
    // Not closable, so CloseClosableGumps leaves it and its removal later can only be the work of
    // CloseEffects.
    effect->closable = false;
    add(0, 0, 4, 4, 3);
    std::vector<std::pair<int, int>> scrolled;
    gumpLinks().scrollEffect = [&](CGump*, int dx, int dy) { scrolled.push_back({dx, dy}); };
    // Moves the effect from (0, 0) to (3, -2) and passes the same step to the scrollEffect link.
    // The single entry in scrolled shows that the other two gumps were not reported.
    CGumpManager::ScrollEffects(3, -2);
    EXPECT_EQ(effect->x, 3);
    EXPECT_EQ(effect->y, -2);
    EXPECT_EQ(scrolled, (std::vector<std::pair<int, int>>{{3, -2}}));
    CGumpManager::CloseClosableGumps();
    EXPECT_EQ(topLevel(), (std::vector<CGump*>{effect, sticky}));
    CGumpManager::CloseEffects();
    EXPECT_EQ(topLevel(), std::vector<CGump*>{sticky});
}

TEST_F(Manager, FindGumpForObjectChoosesByTheObjectsKind)
{
    startGumps();
    // The array gives two distinct addresses to use as objects. The links compare them and do not
    // follow them.
    int objects[2];
    auto* mobile = reinterpret_cast<CObj*>(&objects[0]);
    auto* box = reinterpret_cast<CObj*>(&objects[1]);
    gumpLinks().isMobile = [mobile](const CObj* o) { return o == mobile; };
    gumpLinks().isContainer = [box](const CObj* o) { return o == box; };
    TestGump* paperdoll = add(0, 0, 4, 4, 1);
    paperdoll->kind = "paperdoll";
    TestGump* holder = add(0, 0, 4, 4, 2);
    TestGump* status = addChild(holder, 0, 0, 2, 2, 3);  // found depth-first among the children
    status->kind = "status";
    TestGump* shop = add(0, 0, 4, 4, 4);
    shop->kind = "shop";
    TestGump* container = add(0, 0, 4, 4, 5);
    container->kind = "container";
    // Three gumps share one owner, so the two flags of the look-up have to decide between them.
    for (TestGump* g : {paperdoll, status, shop}) g->owner = mobile;
    container->owner = box;

    CGump* head = CGumpManager::head();
    // With both flags false a mobile leads to its status gump, here a child of holder, so the
    // search must go below the top level.
    EXPECT_EQ(CGumpManager::FindGumpForObject(mobile, false, false, head), status) << "not the paperdoll";
    EXPECT_EQ(CGumpManager::FindGumpForObject(mobile, true, false, head), paperdoll);
    EXPECT_EQ(CGumpManager::FindGumpForObject(mobile, false, true, head), shop);
    EXPECT_EQ(CGumpManager::FindGumpForObject(box, false, false, head), container);
    // The first flag asks for a paperdoll, and an object that is a container has none, so its open
    // container gump is not returned in place of it.
    EXPECT_EQ(CGumpManager::FindGumpForObject(box, true, false, head), nullptr);
    EXPECT_EQ(CGumpManager::FindGumpForObject(nullptr, false, false, head), nullptr);

    int item = 0;
    auto* inBox = reinterpret_cast<CObj*>(&item);
    CObj* itsContainer = box;
    // Captures itsContainer by reference, so assigning to it below changes the answer without a
    // new link.
    gumpLinks().containerOf = [&](const CObj*) { return itsContainer; };
    EXPECT_EQ(CGumpManager::FindParentGump(inBox), container);
    itsContainer = mobile;
    // When what holds the item is a mobile, the parent is its paperdoll and not its status gump or
    // shop.
    EXPECT_EQ(CGumpManager::FindParentGump(inBox), paperdoll);
    // This loop reaches top-level gumps only; status is a child and is cleared separately. The
    // owners are fake and must be gone before TearDown deletes the gumps.
    for (CGump* g = CGumpManager::head(); g; g = g->next) g->owner = nullptr;
    status->owner = nullptr;
}

TEST_F(Manager, TheQuestPointerIsMadeOnceThenAimedOrHidden)
{
    startGumps();
    std::vector<std::string> calls;
    TestGump* made = nullptr;
    // The link only builds the gump. Adding it to the list and recording it is left to the
    // manager, which the checks on head() and questPointer() confirm.
    gumpLinks().createQuestPointer = [&](int x, int y, bool active) -> CGump* {
        calls.push_back("create " + std::to_string(x) + "," + std::to_string(y) + (active ? " on" : " off"));
        made = new TestGump(0, 0, 4, 4, 1);
        made->kind = "pointer";
        // Needed for CloseClosableGumps to pass over it; the kind set above does the same for
        // CloseAllGumps.
        made->closable = false;
        return made;
    };
    gumpLinks().setQuestPointerTarget = [&](CGump*, int x, int y) {
        calls.push_back("aim " + std::to_string(x) + "," + std::to_string(y));
    };
    CGumpManager::SetQuestPointer(100, 200, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CGumpManager::questPointer(), made);
    EXPECT_EQ(CGumpManager::head(), made);
    EXPECT_EQ(made->visible, 0);
    CGumpManager::SetQuestPointer(300, 400, true);
    EXPECT_EQ(made->visible, 1);
    CGumpManager::SetQuestPointer(5, 6, false);
    EXPECT_EQ(made->visible, 0);
    // The last call, with (5, 6), hides the pointer without aiming it, and the second call reuses
    // the gump instead of creating another.
    EXPECT_EQ(calls, (std::vector<std::string>{"create 100,200 off", "aim 300,400"}));
    CGumpManager::CloseClosableGumps();
    CGumpManager::CloseAllGumps();
    EXPECT_EQ(CGumpManager::questPointer(), made) << "both closing loops keep it";
}

TEST_F(Manager, TheWaitingBoxBecomesTheModalGump)
{
    startGumps();
    WaitingBoxRequest asked;
    // Copies the request for the checks after the call. The texts are string literals, so the
    // copied pointers stay valid.
    gumpLinks().createWaitingGump = [&](const WaitingBoxRequest& r) -> CGump* {
        asked = r;
        return new TestGump(0, 0, 30, 10, 1);
    };
    TestGump* hidden = add(0, 0, 4, 4, 2);
    CGump* box = CGumpManager::OpenWaitingGump("Connecting... ", hidden, true, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CGumpManager::modalGump(), box);
    EXPECT_EQ(CGumpManager::head(), box);
    EXPECT_STREQ(asked.text, "Connecting... ");
    EXPECT_EQ(asked.hiddenGump, hidden);
    EXPECT_TRUE(asked.large);
    EXPECT_TRUE(asked.cancelReturnsToMenu);
    // The wide overload fills unicodeText and leaves text null, so whoever builds the box can tell
    // the two apart. The new box covers the first one as modal gump.
    CGump* wide = CGumpManager::OpenWaitingGump(u"wide", nullptr, false, false);
    EXPECT_EQ(asked.text, nullptr);
    EXPECT_EQ(std::u16string(asked.unicodeText), u"wide");
    EXPECT_EQ(CGumpManager::modalGump(), wide);

    gumpLinks().createWaitingGump = [](const WaitingBoxRequest&) -> CGump* { return nullptr; };
    EXPECT_EQ(CGumpManager::OpenWaitingGump("none"), nullptr);
    EXPECT_EQ(CGumpManager::modalGump(), wide) << "a box that could not be made takes no modal place";
    // The failed attempt left nothing on the modal record, so deleting wide leads straight back to
    // box.
    delete wide;
    EXPECT_EQ(CGumpManager::modalGump(), box);
}

TEST_F(Manager, TheTransportsWaitingBoxIsTheManagersWhileItLives)
{
    startGumps();
    NetGumpHooks& net = netGumpHooks();
    // Compares addresses: the transport must be using the manager's own hook object, not merely an
    // equal one.
    ASSERT_EQ(&net, &gumpNetHooks()) << "the manager's start-up installs them";
    WaitingBoxRequest asked;
    gumpLinks().createWaitingGump = [&](const WaitingBoxRequest& r) -> CGump* {
        asked = r;
        return new TestGump(0, 0, 30, 10, 1);
    };
    EXPECT_FALSE(net.waitingBoxOpen());
    net.OpenWaitingGump("Connection lost", false, true);
    EXPECT_TRUE(net.waitingBoxOpen());
    EXPECT_STREQ(asked.text, "Connection lost");
    EXPECT_TRUE(asked.cancelReturnsToMenu);
    EXPECT_EQ(CGumpManager::modalGump(), CGumpManager::head());
    // The box is the sole gump in the list, so this is the dismissal. waitingBoxOpen has to notice
    // it without being told.
    delete CGumpManager::head();
    EXPECT_FALSE(net.waitingBoxOpen()) << "dismissed";
    CGumpManager::shutdown();
    EXPECT_NE(&netGumpHooks(), &gumpNetHooks());
    // Starts the manager again so that TearDown has a running one to shut down.
    CGumpManager::startup();
}

TEST_F(Manager, LayoutBarksLetsEveryChainFollowItsOwner)
{
    startGumps();
    TestGump* head = add(0, 0, 4, 4, 1);
    TestGump* stacked = add(0, 0, 4, 4, 2);
    TestGump* loose = add(0, 0, 4, 4, 3);
    head->bark = stacked->bark = loose->bark = true;
    int objects = 0;
    // Only head gets an owner, a fake one, which separates chains with an owner from loose without
    // one.
    head->owner = reinterpret_cast<CObj*>(&objects);
    std::vector<std::string> calls;
    gumpLinks().barkHeadsChain = [&](const CGump* g) { return g != stacked; };
    gumpLinks().barkFollowOwner = [&](CGump* g) { calls.push_back(g == head ? "follow head" : "follow loose"); };
    gumpLinks().barkTrimStack = [&](CGump* g) { calls.push_back(g == head ? "trim head" : "trim loose"); };
    CGumpManager::LayoutBarks();
    // The walk goes from the head of the list, so loose comes first. A bark that heads a chain
    // follows its owner even if it has none, a trim needs an owner, and stacked, which heads no
    // chain, gets neither call.
    EXPECT_EQ(calls, (std::vector<std::string>{"follow loose", "follow head", "trim head"}));
    head->owner = nullptr;
}

TEST_F(Manager, ShutdownDeletesEveryGumpAndTheBackBuffer)
{
    startGumps();
    bool gone[3] = {};
    // The flag is set by TestGump's destructor, so it proves that the gump was really deleted and
    // not just unlinked.
    for (bool& g : gone) add(0, 0, 4, 4, 1)->deleted = &g;
    CGumpManager::shutdown();
    EXPECT_TRUE(gone[0] && gone[1] && gone[2]);
    EXPECT_EQ(screenSurfaces().backBuffer, nullptr);
    EXPECT_FALSE(CGumpManager::gumpDCCreated());
    CGumpManager::startup();  // for the fixture's own shutdown
}

}  // namespace
}  // namespace gumptest
