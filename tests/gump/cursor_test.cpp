// The cursors: the table and its hot spots found in generated static art, the pictures (markers left
// out, tinted for war, 5-6-5), the kind by request, busy state, direction, walk radius and war mode,
// the cursor drawn into presented frames over the ring and taken out again, the system's colour
// cursor made from the same pictures, and the timer's side.
#include "controls_fixture.h"

#include "datagen/demo_controls.h"
#include "platform/headless.h"

#include <atomic>
#include <thread>

namespace gumptest {
namespace {

using datagen::rgb555;

// Puts generated cursor art into the static table, loads it through the mouse manager, and checks
// the entry chosen, the pictures made and the frames or system cursors that result. A test adds
// its art and sets the config first, then calls load(), then moves the mouse and runs a step,
// since a step is where the manager looks at the game's state. The war flag reaches the manager
// through an app hook that reads the fixture's field, so a test changes mode by setting it.
// Entries come in two sets of 23, war first and then peace.
class Cursors : public ControlsTest {
public:
    bool war = false;

    void SetUp() override
    {
        // The hook is set after the base SetUp. The base TearDown puts empty hooks back, so this
        // one does not outlive the fixture it points to.
        ControlsTest::SetUp();
        appHooks().playerWarFlag = [this] { return war; };
    }
    // One id can be left out, so that a test can add a picture of its own under it.
    void addCursorArt(int32_t except = -1)
    {
        for (int32_t id = kFirstCursorArt; id <= kLastCursorArt; ++id)
            if (id != except) addStatic(id, datagen::demoCursorPicture(id));
    }
    void load(int w = 640, int h = 480)
    {
        startGumps(w, h);
        // The cursors are built from the static art, so that data must be there first, and
        // startGumps has to come before this call.
        MouseManager::LoadCursors();
    }
    int indexAt(int x, int y)
    {
        // The message only moves the mouse. The step after it makes the main thread look at the
        // game state and publish it.
        moveTo(x, y);
        step();
        return MouseManager::currentCursorIndex();
    }
};

TEST_F(Cursors, EveryEntryTakesItsArtsHotSpotAndSizeAndEveryPictureLeavesTheMarkersOut)
{
    addCursorArt();
    load();
    for (int i = 0; i < kCursorCount; ++i) {
        const CursorEntry& e = MouseManager::cursorEntry(i);
        int war = i % kPeaceCursorOffset;
        // Entries 0 to 7 and 8 to 15 share the same eight direction arts, so entries 2 and 10 both
        // start at 24661. Entries from 18 on follow 24652 + entry, which gives 24671 for entry 19.
        int32_t first = war < 16 ? kFirstCursorArt + war % 8 : (war == 16 ? 24667 : war == 17 ? 24668 : 24652 + war);
        if (i >= kPeaceCursorOffset) first += kPeaceCursorOffset;
        ASSERT_EQ(e.firstArt, first) << "entry " << i;
        // Entry 17, the pointer, spans two arts, and so does its peace twin, entry 40. The others
        // have one.
        EXPECT_EQ(e.lastArt, war == 17 ? first + 1 : first) << "entry " << i;
        datagen::CursorHotSpot hot = datagen::demoCursorHotSpot(first);
        EXPECT_TRUE(e.hotFound) << "entry " << i;
        EXPECT_EQ(e.hotX, hot.x) << "entry " << i;
        EXPECT_EQ(e.hotY, hot.y) << "entry " << i;
        EXPECT_EQ(e.maxWidth, datagen::democontrols::kCursorSize);
    }
    for (int32_t art = kFirstCursorArt; art <= kLastCursorArt; ++art) {
        const GumpBitmap* p = MouseManager::cursorPicture(art);
        ASSERT_TRUE(p) << art;
        datagen::Picture want = datagen::demoCursorPicture(art);
        ASSERT_EQ(p->width, want.width);
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) {
                // Row 0 and column 0 carry the hot spot markers and are cleared, and so is the
                // last column. The last row is kept.
                bool kept = x >= 1 && y >= 1 && x < p->width - 1;
                ASSERT_EQ(p->pixels()[y * p->width + x], kept ? want.at(x, y) : 0) << art << " at " << x << "," << y;
            }
    }
}

TEST_F(Cursors, AHotSpotBeyondColumnAndRow255KeepsItsPlaceAndAnOddWidthIsMadeEven)
{
    addCursorArt(24671);
    datagen::Picture target(301, 270);
    target.fillRect(270, 250, 20, 20, rgb555(20, 4, 4));
    // The marker in row 0 gives the hot spot's x and the one in column 0 its y. Cut to a byte, 280
    // would become 24 and 260 would become 4.
    target.set(280, 0, kHotSpotMarker);
    target.set(0, 260, kHotSpotMarker);
    addStatic(24671, target);
    load();
    const CursorEntry& e = MouseManager::cursorEntry(19);
    EXPECT_TRUE(e.hotFound);
    EXPECT_EQ(e.hotX, 280);
    EXPECT_EQ(e.hotY, 260);
    ASSERT_TRUE(MouseManager::cursorPicture(24671));
    // The odd last column is dropped: 301 becomes 300.
    EXPECT_EQ(MouseManager::cursorPicture(24671)->width, 300);
}

TEST_F(Cursors, WarCursorsAreTintedByTheirRedChannelAndNoOpaquePixelTurnsTransparent)
{
    addCursorArt(24659);
    datagen::Picture art(10, 10);
    art.fillRect(2, 2, 6, 6, rgb555(28, 6, 4));
    art.set(3, 3, rgb555(0, 20, 0));  // no red: black, but still visible
    art.set(5, 0, kHotSpotMarker);
    art.set(0, 5, kHotSpotMarker);
    addStatic(24659, art);
    // The tint is applied while the cursors load, so the colour has to be set before load().
    config().CombatHueColor = rgb555(0, 0, 31);
    load();
    const GumpBitmap* p = MouseManager::cursorPicture(24659);
    ASSERT_TRUE(p);
    // The red of the art, 28, scales the hue's blue: 28 * 31 / 32 = 27 after rounding down. The
    // art's green and blue do not count.
    EXPECT_EQ(p->pixels()[4 * 10 + 4], rgb555(0, 0, 28 * 31 / 32));
    // Without red the tint gives 0, which means transparent, so the value 1 is stored instead and
    // the pixel stays opaque and almost black.
    EXPECT_EQ(p->pixels()[3 * 10 + 3], 1);
    // A pixel that was transparent in the art stays 0.
    EXPECT_EQ(p->pixels()[1 * 10 + 1], 0);
    datagen::Picture peace = datagen::demoCursorPicture(24682);
    EXPECT_EQ(MouseManager::cursorPicture(24682)->pixels()[15 * 30 + 15], peace.at(15, 15)) << "peace is not tinted";
}

TEST_F(Cursors, With565EveryOpaquePixelIsConverted)
{
    addCursorArt();
    // The pixels are converted while the cursors load, so this too must be set before load().
    config().use565 = true;
    load();
    const GumpBitmap* p = MouseManager::cursorPicture(24691);
    datagen::Picture want = datagen::demoCursorPicture(24691);
    for (int y = 1; y < 30; ++y)
        for (int x = 1; x < 29; ++x) {
            uint16_t v = want.at(x, y);
            // 0 is kept as it is, since it marks a transparent pixel in both formats.
            ASSERT_EQ(p->pixels()[y * 30 + x], v ? Pixel555To565(v) : 0);
        }
}

TEST_F(Cursors, OutsideTheGameEveryRequestShowsThePointerButTheBusyCursorWins)
{
    // No cursor art is added: the kind and the busy count work without pictures.
    load();
    MouseManager::SetCursorType(cursorkind::Target);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Pointer);
    // Outside the game a request for the busy cursor is treated like the others and does not touch
    // the count. Only PushBusy raises it here.
    MouseManager::SetCursorType(cursorkind::Busy);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Pointer);
    EXPECT_EQ(MouseManager::busyCount(), 0);
    MouseManager::PushBusy();
    MouseManager::SetCursorType(cursorkind::Pointer);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Busy);
    // Asking again does not use up the busy state. It lasts until the pop.
    MouseManager::SetCursorType(cursorkind::Pointer);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Busy);
    MouseManager::PopBusy();
    EXPECT_EQ(MouseManager::busyCount(), 0);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Pointer) << "the matching pop ends it";
    MouseManager::PopBusy();
    EXPECT_EQ(MouseManager::busyCount(), 0) << "never below 0";

    theApp().inGame = true;
    MouseManager::SetCursorType(cursorkind::Busy);
    EXPECT_EQ(MouseManager::busyCount(), 1) << "in the game, asking for the busy cursor raises the count";
    // This pop answers the SetCursorType call above. Without it the count would stay at 1 and the
    // target could not show.
    MouseManager::PopBusy();
    MouseManager::SetCursorType(cursorkind::Target);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Target);
    MouseManager::RestoreUnderCursor();  // clears the dirty flag
    EXPECT_FALSE(MouseManager::IsCursorDirty());
    MouseManager::PushBusy();
    MouseManager::SetCursorType(cursorkind::Target);
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Busy);
    EXPECT_TRUE(MouseManager::IsCursorDirty());
    MouseManager::PopBusy();
    // The last pop in the game goes back to the automatic cursor. The target asked for while busy
    // is not remembered.
    EXPECT_EQ(MouseManager::GetCursorType(), cursorkind::Automatic);
}

TEST_F(Cursors, TheKindFollowsTheDirectionTheWalkRadiusAndTheWarMode)
{
    addCursorArt();
    load();
    theApp().inGame = true;
    MouseManager::SetCursorType(cursorkind::Automatic);
    war = true;
    // The game view covers the 640 x 480 screen: its centre is (320, 240).
    EXPECT_EQ(indexAt(420, 240), 10) << "direction 2, inside the walk radius (9 x 100^2 <= 409600)";
    EXPECT_EQ(indexAt(620, 240), 2) << "direction 2, outside it";
    // Heights weigh more than widths: 16 x 140^2 = 313600 is still inside. The limit is thus about
    // 213 pixels sideways and 160 up or down.
    EXPECT_EQ(indexAt(320, 100), 8) << "straight up, 16 x 140^2 inside";
    EXPECT_EQ(indexAt(-5, 10), 17) << "outside the game view: the pointer";
    // The flag decides what happens outside the game view: false gives -1, true still gives the
    // direction from the centre, here up and to the left.
    EXPECT_EQ(MouseManager::GetMouseDirection(false), -1);
    EXPECT_EQ(MouseManager::GetMouseDirection(true), 7);
    war = false;
    EXPECT_EQ(indexAt(420, 240), 33) << "in peace the same place is entry 10 + 23";
    EXPECT_TRUE(MouseManager::IsWithinWalkRadius());
    moveTo(620, 240);
    // No step is needed here: the answer follows the mouse position at once.
    EXPECT_FALSE(MouseManager::IsWithinWalkRadius());
    MouseManager::SetCursorType(cursorkind::Target);
    // Kinds other than the automatic one ignore the place: the target is entry 19, and 19 + 23 =
    // 42 in peace.
    EXPECT_EQ(indexAt(420, 240), 42);

    struct Case {
        int dx, dy, direction;
    };
    // Directions run clockwise from 0, straight up, and y grows downwards. A small sideways part,
    // as in (3, -10), does not make a diagonal, and no distance at all counts as up.
    const Case cases[] = {{0, -10, 0}, {10, -10, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {-10, 10, 5},
                          {-10, 0, 6}, {-10, -10, 7}, {0, 0, 0}, {3, -10, 0}, {-3, 10, 4}};
    for (const Case& c : cases) EXPECT_EQ(MouseDirectionFromDelta(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
}

TEST_F(Cursors, AKindWithoutAnEntryLeavesTheCursorAsItIs)
{
    addCursorArt();
    load();
    theApp().inGame = true;
    war = true;
    MouseManager::SetCursorType(cursorkind::Target);
    EXPECT_EQ(indexAt(420, 240), 19);
    // 23 is the first value past the kinds of one set. Used as an index without a check, it would
    // pick entry 23, the first peace cursor.
    for (int kind : {-1, 23, 1000}) {
        MouseManager::SetCursorType(kind);
        EXPECT_EQ(indexAt(421, 240), 19) << "kind " << kind;
    }
    EXPECT_EQ(CursorIndexForKind(-1, false), -1);
    // 22 is the last kind, and its peace entry, 22 + 23 = 45, is the last of the table.
    EXPECT_EQ(CursorIndexForKind(22, true), 45);
}

// Runs the frame test once for each starting offset in the ring, since the cursor is drawn into
// the ring and must come out the same wherever the frame begins.
class CursorFrames : public Cursors, public testing::WithParamInterface<int> {};

TEST_P(CursorFrames, TheCursorIsDrawnIntoTheFrameAtItsHotSpotAndTakenOutAgain)
{
    addCursorArt();
    load(64, 48);
    ring = GetParam();
    paintWorld();
    // Outside the game every kind shows the pointer: peace entry 40, art 24691, hot spot (3, 3).
    MouseManager::SetCursorType(cursorkind::Automatic);
    // The first place shows the whole picture, the second cuts it at the right and bottom edges,
    // and the third at the left and top, where it would start at (-2, -3).
    for (auto [mx, my] : {std::pair{10, 10}, std::pair{60, 44}, std::pair{1, 0}}) {
        moveTo(mx, my);
        drawAll();
        ASSERT_EQ(MouseManager::currentCursorIndex(), 40);
        datagen::Picture pointer = datagen::demoCursorPicture(24691);
        std::vector<uint16_t> want(static_cast<size_t>(W()) * H());
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) {
                // The picture's corner lies at the mouse position less the hot spot (3, 3), so
                // this turns a screen pixel into a pixel of the picture.
                int px = x - (mx - 3), py = y - (my - 3);
                bool inPicture = px >= 1 && py >= 1 && px < 29 && py < 30;
                uint16_t c = inPicture ? pointer.at(px, py) : 0;
                want[static_cast<size_t>(y) * W() + x] = c ? c : worldPixel(x, y);
            }
        ASSERT_TRUE(frameIs(want)) << "mouse at " << mx << "," << my;
        // The frame was presented with the cursor in it, but the world's pixels must be back
        // afterwards, or the cursor would leave a trail.
        ASSERT_TRUE(worldIntact()) << "mouse at " << mx << "," << my;
        int l, t, r, b;
        MouseManager::lastCursorRect(l, t, r, b);
        EXPECT_EQ(l, std::max(mx - 3, 0));
        // The rectangle is already cut to the screen. For the mouse at (60, 44) it runs from (57,
        // 41) to (64, 48).
        EXPECT_EQ(t, std::max(my - 3, 0));
        EXPECT_EQ(r, std::min(mx - 3 + 30, W()));
        EXPECT_EQ(b, std::min(my - 3 + 30, H()));
    }
}

// With rows of 64 pixels the offsets are the very start, row 10 at column 17, and row 47 at column
// 60, four pixels before the end of a 64 x 48 area.
INSTANTIATE_TEST_SUITE_P(Ring, CursorFrames, testing::Values(0, 64 * 10 + 17, 64 * 47 + 60));

TEST_F(Cursors, NoCursorIsDrawnWhileDrawingIsOff)
{
    addCursorArt();
    load(64, 48);
    paintWorld();
    MouseManager::EnableCursor(false);
    moveTo(20, 20);
    drawAll();
    std::vector<uint16_t> world(static_cast<size_t>(W()) * H());
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) world[static_cast<size_t>(y) * W() + x] = worldPixel(x, y);
    EXPECT_TRUE(frameIs(world));
}

TEST_F(Cursors, WithoutCursorArtTheSystemCursorStandsIn)
{
    load();
    EXPECT_FALSE(windowHooks().drawCursor) << "no software cursor to hide the system's for";
    // The message is logged once for the whole set, not once for each picture that is not there.
    EXPECT_EQ(linesContaining("the cursor art is missing"), 1u);
}

// Where the system takes colour cursors, the current cursor's picture and hot spot reach it, anew
// whenever the kind or the direction changes and only then; frames then carry no drawn cursor.
TEST_F(Cursors, TheSystemShowsTheCursorPictureAndHotSpotAndGetsANewOneWhenTheKindChanges)
{
    namespace hl = platform::headless;
    // Switched on before load(), so the window takes colour cursors from the first choice on.
    hl::acceptColorCursors(true);
    addCursorArt();
    load(640, 480);
    // Checks how many cursors the system has been given so far and compares the latest with the
    // art. An ASSERT in here leaves only the lambda, so the test goes on after it fails.
    auto expectTaken = [](size_t n, int32_t art, const char* what) {
        std::vector<hl::ColorCursor> taken = hl::colorCursorsTaken();
        ASSERT_EQ(taken.size(), n) << what;
        const hl::ColorCursor& c = taken.back();
        datagen::Picture want = datagen::demoCursorPicture(art);
        datagen::CursorHotSpot hot = datagen::demoCursorHotSpot(art);
        ASSERT_EQ(c.width, want.width & ~1) << what;
        ASSERT_EQ(c.height, want.height) << what;
        EXPECT_EQ(c.hotX, hot.x) << what;
        EXPECT_EQ(c.hotY, hot.y) << what;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                bool kept = x >= 1 && y >= 1 && x < c.width - 1;
                ASSERT_EQ(c.pixels[static_cast<size_t>(y) * c.width + x], kept ? want.at(x, y) : 0)
                    << what << " at " << x << "," << y;
            }
    };
    MouseManager::SetCursorType(cursorkind::Automatic);  // outside the game: the pointer
    EXPECT_EQ(indexAt(100, 100), 40);
    expectTaken(1, 24691, "the pointer outside the game");
    EXPECT_TRUE(hl::colorCursorShown());
    EXPECT_TRUE(MouseManager::HardwareCursorShown());
    // The mouse moves and a frame is drawn, but the entry is still 40, so the count has to stay at
    // 1.
    EXPECT_EQ(indexAt(110, 120), 40);
    drawAll();
    expectTaken(1, 24691, "the same kind is not made again");

    theApp().inGame = true;
    war = true;
    MouseManager::SetCursorType(cursorkind::Automatic);
    EXPECT_EQ(indexAt(420, 240), 10);
    expectTaken(2, 24661, "direction 2 inside the walk radius, war art");
    EXPECT_EQ(indexAt(320, 100), 8);
    expectTaken(3, 24659, "straight up");
    war = false;
    // Only the war flag differs from the step before: entry 8 becomes 8 + 23 = 31, and its art
    // 24659 becomes 24682.
    EXPECT_EQ(indexAt(321, 100), 31);
    expectTaken(4, 24682, "the same direction in peace");
    MouseManager::SetCursorType(cursorkind::Target);
    EXPECT_EQ(indexAt(322, 100), 42);
    expectTaken(5, 24694, "the target");

    // The frame shows the world alone: the system draws the cursor.
    paintWorld();
    moveTo(30, 30);
    drawAll();
    std::vector<uint16_t> world(static_cast<size_t>(W()) * H());
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) world[static_cast<size_t>(y) * W() + x] = worldPixel(x, y);
    EXPECT_TRUE(frameIs(world));
    int l, t, r, b;
    MouseManager::lastCursorRect(l, t, r, b);
    // The empty rectangle shows that the drawing step left the frame alone, so there is nothing to
    // take out again.
    EXPECT_EQ(r - l, 0) << "nothing was drawn";

    // A movie takes drawing away: the colour cursor goes with it and comes back after.
    MouseManager::EnableCursor(false);
    EXPECT_FALSE(hl::colorCursorShown());
    EXPECT_FALSE(MouseManager::HardwareCursorShown());
    MouseManager::EnableCursor(true);
    // Drawing is allowed again, and the cursor is checked after a step has let the manager choose
    // it anew.
    step();
    EXPECT_TRUE(hl::colorCursorShown());
    // The cursor is handed over again although the art is the same as before, so the count goes
    // from 5 to 6.
    expectTaken(6, 24694, "the target again after the movie");
}

// With 5-6-5 pictures the system still gets the 5-5-5 colours of the art.
TEST_F(Cursors, TheSystemCursorHasTheArtsColoursWith565Pictures)
{
    platform::headless::acceptColorCursors(true);
    addCursorArt();
    config().use565 = true;
    load();
    MouseManager::SetCursorType(cursorkind::Automatic);
    step();
    std::vector<platform::headless::ColorCursor> taken = platform::headless::colorCursorsTaken();
    ASSERT_EQ(taken.size(), 1u);
    datagen::Picture want = datagen::demoCursorPicture(24691);
    // The colours are compared without Pixel555To565, unlike the pictures in memory, which are
    // converted when they load.
    for (int y = 1; y < taken[0].height; ++y)
        for (int x = 1; x < taken[0].width - 1; ++x)
            ASSERT_EQ(taken[0].pixels[static_cast<size_t>(y) * taken[0].width + x], want.at(x, y)) << x << "," << y;
}

// A system without colour cursors leaves the drawn cursor in place (the frame tests above).
TEST_F(Cursors, WhereTheSystemRefusesColourCursorsTheCursorIsDrawnIntoFrames)
{
    // Colour cursors are not switched on here, so the headless window takes none and the manager
    // has to draw.
    addCursorArt();
    load(64, 48);
    MouseManager::SetCursorType(cursorkind::Automatic);
    paintWorld();
    moveTo(10, 10);
    drawAll();
    EXPECT_FALSE(MouseManager::HardwareCursorShown());
    EXPECT_TRUE(platform::headless::colorCursorsTaken().empty());
    int l, t, r, b;
    MouseManager::lastCursorRect(l, t, r, b);
    // The mouse is at (10, 10) and the pointer's hot spot is (3, 3), so the picture starts at 7
    // both ways.
    EXPECT_EQ(l, 7);
    EXPECT_EQ(t, 7);
    EXPECT_GT(r, l) << "the cursor was drawn into the frame";
}

TEST_F(Cursors, TheTimerChoosesFromTheStateTheMainThreadLastPublished)
{
    addCursorArt();
    load();
    theApp().inGame = true;
    war = true;
    EXPECT_EQ(indexAt(420, 240), 10);
    war = false;  // the main thread has not looked yet
    // The position is new, but the choice still uses the war state published by the last step. The
    // changed flag counts only once the main thread has looked.
    MouseManager::SetMousePos(421, 240);  // what the timer does
    EXPECT_EQ(MouseManager::currentCursorIndex(), 10);
    step();  // the main thread publishes
    EXPECT_EQ(MouseManager::currentCursorIndex(), 33);

    // The timer's calls beside the main thread's update (AddressSanitizer watches every access).
    std::atomic<bool> stop{false};
    // This thread reads and writes the mouse position and chooses cursors while the main thread
    // steps and changes the kind, so both use the same state at once.
    std::thread timer([&] {
        int x = 0, y = 0;
        while (!stop) {
            MouseManager::GetMousePos(x, y);
            MouseManager::SetMousePos(x + 1, y);
            MouseManager::UpdateCursorType();
            (void)MouseManager::IsCursorDirty();
            MouseManager::SaveUnderCursor(true);
        }
    });
    for (int i = 0; i < 500; ++i) {
        step();
        MouseManager::SetCursorType(i % 2 ? cursorkind::Target : cursorkind::Automatic);
    }
    // The flag must be set before the join, or the loop would never end. The join is needed
    // because the thread uses the local flag by reference and a std::thread must not be destroyed
    // while it is joinable.
    stop = true;
    timer.join();
    // Which entry comes last depends on how the two threads interleave, so only a valid index can
    // be asked for.
    EXPECT_GE(MouseManager::currentCursorIndex(), 0);
}

}  // namespace
}  // namespace gumptest
