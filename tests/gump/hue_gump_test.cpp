// The hue pickers: the swatch grid's values and selections, the hue window's selections by mouse
// through the headless window, its shades, its mark for any hue, its closing (the dye answer read
// back over loopback, the options window's report) and the presented frame.
#include "controls_fixture.h"
#include "recording_connection.h"

#include "datagen/art_writer.h"
#include "gfx/hue.h"
#include "gump/controls/hue_gump.h"
#include "gump/controls/thumb_gump.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using gumptest::ControlsTest;

// Runs the hue pickers in a headless 640 by 480 window, with art of known colours and a generated
// hue table. Helpers turn grid cells into screen points, so most choices travel through the real
// mouse path, and the result is read from the picker's fields and from the white mark in its
// picture. A dye picker answers over the connection when it goes away, while an options picker
// reports through a callback. The last tests turn to the separate swatch grid, which tells a
// listener gump about each choice and hides after a press.
constexpr uint16_t kWindowColour = 0x0C63;
constexpr uint16_t kWhite = 0x7FFF;
constexpr int kWindowW = 260;
constexpr int kWindowH = 170;

// Takes a table index and not a hue. The hue window's tests pass the hue minus one, whereas the
// swatch grid's test passes the cell's value unchanged.
uint16_t swatch(int index) { return HueManager::GetHueEntry(index)->colors[16]; }

// A gump that counts what its children tell it.
class Listener : public gumptest::TestGump {
public:
    Listener() : TestGump(0, 0, 4, 4, uint16_t{0x0001}) {}
    // Repeated notices from the same child are kept, so a test can compare the count before and
    // after an action.
    void OnChildChanged(CGump* child) override { changed.push_back(child); }
    std::vector<CGump*> changed;
};

class HuePickers : public ControlsTest {
public:
    testkit::RecordingConnection conn;

    void SetUp() override
    {
        ControlsTest::SetUp();
        // Capture goes to the real mouse manager here, because a drag that leaves the picker
        // reaches it only while it holds the capture.
        gumpLinks().setCapture = [](CGump* g) { MouseManager::SetCapture(g); };
        gumpLinks().releaseCaptureIf = [](CGump* g) { MouseManager::ReleaseCaptureIf(g); };
        art(CHueGump::kArt, kWindowW, kWindowH, kWindowColour);
        art(CHueGump::kThumbArt, 10, 16, 0x0210);
        art(CHueGump::kThumbHoverArt, 10, 16, 0x0218);
        for (int id = CHueGump::kOkArt; id <= CHueGump::kOkHoverArt; ++id) art(id, 30, 20, static_cast<uint16_t>(0x4000 + id));
        art(900, 16, 16, 0x0842);  // the swatch grid's background
        // The order matters: the hue file is put among the game files first, startGumps follows,
        // and HueManager::startup loads the table last.
        extraFiles["hues.mul"] = datagen::encodeHues(datagen::standardHues());
        startGumps(640, 480);
        HueManager::startup();
    }

    static CHueGump* dye(uint32_t serial = 0x40001234, uint16_t echo = 0x0FAB, uint16_t graphic = 0x0E27)
    {
        CHueGump* g = CHueGump::CHueGumpForDye(serial, echo, graphic);
        CGumpManager::AddGump(g);
        return g;
    }
    static CHueGump* option(int hue, std::vector<int>* reports = nullptr)
    {
        CHueGump* g = CHueGump::CHueGumpForOption(40, 30, 7000, CHueGump::kPreviewGumpArt, "Speech", hue);
        // Without a vector the picker gets no callback. The callback keeps the bare pointer, so
        // the vector must outlive the picker.
        if (reports) {
            g->report = true;
            g->onPicked = [reports](int h) { reports->push_back(h); };
        }
        CGumpManager::AddGump(g);
        return g;
    }
    // The screen point of the centre of a grid cell.
    static std::pair<int, int> cell(const CHueGump* g, int row, int column)
    {
        Rect r = g->screenRect();
        // Cells are 8 pixels wide and high. Row 2, column 4 gives offsets of 8 * 4 + 3 = 35 and 8
        // * 2 + 5 = 21 from the grid's corner.
        return {r.left + CHueGump::kGridLeft + 8 * column + 3, r.top + CHueGump::kGridTop + 8 * row + 5};
    }
    void clickCell(const CHueGump* g, int row, int column)
    {
        auto [x, y] = cell(g, row, column);
        click(x, y);
    }
    void clickAt(const CHueGump* g, int gx, int gy)
    {
        Rect r = g->screenRect();
        click(r.left + gx, r.top + gy);
    }
    // The white pixels of the picture.
    static std::vector<std::pair<int, int>> whites(const CHueGump* g)
    {
        std::vector<std::pair<int, int>> v;
        const GumpBitmap* p = g->framePicture(0);
        // The scan goes row by row and left to right. plusAt lists its points in the same order,
        // since the two vectors are compared element by element.
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x)
                if (p->pixels()[y * p->width + x] == kWhite) v.emplace_back(x, y);
        return v;
    }
    static std::vector<std::pair<int, int>> plusAt(int row, int column)
    {
        // The mark is a plus of five pixels around the point 4 pixels into the cell both ways.
        int cx = CHueGump::kGridLeft + 8 * column + 4, cy = CHueGump::kGridTop + 8 * row + 4;
        return {{cx, cy - 1}, {cx - 1, cy}, {cx, cy}, {cx + 1, cy}, {cx, cy + 1}};
    }
};

TEST_F(HuePickers, ADyePickerStartsAtHue3InShade1CentredWithItsMarkOnTheFirstCell)
{
    CHueGump* g = dye();
    // The art's size decides the place: (640 - 260) / 2 = 190 and (480 - 170) / 2 = 155.
    EXPECT_EQ(g->x, (640 - kWindowW) / 2);
    EXPECT_EQ(g->y, (480 - kWindowH) / 2);
    EXPECT_EQ(g->selectedHue, 3);
    EXPECT_EQ(g->shade, 1);
    EXPECT_EQ(whites(g), plusAt(0, 0));
    ASSERT_TRUE(g->thumb);
    EXPECT_EQ(g->thumb->trackPosition(), (g->thumb->trackRange() + 1) / 4) << "the second of five positions";
    // Row 0 shows hues 3, 8, 13, ...: entry h - 1, colour 16.
    GumpBitmap* p = g->framePicture(0);
    // Column 1 of row 0 is hue 8, hence index 7. The extra 1 steps inside the cell and stays clear
    // of its edge.
    EXPECT_EQ(p->row(CHueGump::kGridTop + 1)[CHueGump::kGridLeft + 8 + 1], swatch(7));
    // The last cell in shade 1 is hue 900 + 95 + 1 + 2 = 998, hence index 997.
    EXPECT_EQ(p->row(CHueGump::kGridTop + 8 * 9 + 1)[CHueGump::kGridLeft + 8 * 19 + 1], swatch(1000 - 3));
}

TEST_F(HuePickers, ClicksOnTheGridChooseTheCellsHueInTheShade)
{
    struct Case {
        int row, column, shadeUps, shadeDowns, hue;
    };
    // The hue is 100 * row + 5 * column + shade + 2. The shade starts at 1 and stops at 0 and 4,
    // so nine steps up from 1 give the same 1001 as three.
    const Case cases[] = {
        {0, 0, 0, 0, 3},   {0, 0, 0, 1, 2},  {0, 0, 0, 3, 2},     {4, 7, 0, 0, 438},
        {9, 19, 3, 0, 1001}, {9, 19, 9, 0, 1001}, {2, 0, 2, 1, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.column << " up " << c.shadeUps << " down "
                                        << c.shadeDowns);
        CHueGump* g = dye();
        // The steps up come before the steps down, so the last case goes 1, 3, 2 and gives 200 + 2
        // + 2 = 204.
        for (int i = 0; i < c.shadeUps; ++i) clickAt(g, 190, 150);   // the right shade button
        for (int i = 0; i < c.shadeDowns; ++i) clickAt(g, 32, 150);  // the left one
        clickCell(g, c.row, c.column);
        EXPECT_EQ(g->selectedHue, c.hue);
        EXPECT_EQ(g->selectedHue, g->hueAt(c.row, c.column));
        EXPECT_EQ(whites(g), plusAt(c.row, c.column));
        // Shade 4 works out to the range plus one, one past the end of the track, which is why the
        // expected value is capped.
        EXPECT_EQ(g->thumb->trackPosition(),
                  std::min(g->shade * (g->thumb->trackRange() + 1) / 4, g->thumb->trackRange()));
        delete g;
    }
}

TEST_F(HuePickers, ThePressedMouseKeepsChoosingOnTheGridAndAPressOffItMovesTheWindow)
{
    CHueGump* g = dye();
    auto [x0, y0] = cell(g, 0, 0);
    // This press starts on the grid, which decides that the whole drag chooses hues and does not
    // move the window.
    press(x0, y0);
    auto [x1, y1] = cell(g, 3, 5);
    moveTo(x1, y1);
    step();
    EXPECT_EQ(g->selectedHue, g->hueAt(3, 5));
    // The point lies below the window as well, so the picker still hears of the mouse only through
    // its capture.
    moveTo(x1, y1 + 200);  // off the grid: the last cell stays chosen, the window stays
    step();
    EXPECT_EQ(g->selectedHue, g->hueAt(3, 5));
    EXPECT_EQ(g->y, (480 - kWindowH) / 2);
    release(x1, y1 + 200);
    EXPECT_EQ(MouseManager::capture(), nullptr);

    int wx = g->x, wy = g->y;
    // A press beside the grid starts a window move instead. The mouse then goes 20 right and 15
    // down, and the window must follow by just that.
    press(wx + 10, wy + 10);  // the window's border
    EXPECT_EQ(MouseManager::GetCursorType(), CHueGump::kPressCursor);
    moveTo(wx + 30, wy + 25);
    step();
    EXPECT_EQ(g->x, wx + 20);
    EXPECT_EQ(g->y, wy + 15);
    EXPECT_EQ(g->selectedHue, g->hueAt(3, 5));
    release(wx + 30, wy + 25);
}

TEST_F(HuePickers, DraggingTheThumbSetsTheShadeAndMovesTheHue)
{
    CHueGump* g = dye();
    clickCell(g, 1, 2);  // hue 100 + 10 + 1 + 2
    ASSERT_EQ(g->selectedHue, 113);
    int range = g->thumb->trackRange();
    // The handler is called directly with the position equal to the range, which is the far end of
    // the track and so shade 4.
    g->OnThumbDrag(range, range, g->thumb);
    EXPECT_EQ(g->shade, 4);
    // Row and column stay at 1 and 2, so the shade alone shifts the hue: 110 + 4 + 2 = 116, and
    // 112 in shade 0.
    EXPECT_EQ(g->selectedHue, 116);
    g->OnThumbDrag(0, range, g->thumb);
    EXPECT_EQ(g->shade, 0);
    EXPECT_EQ(g->selectedHue, 112);
    EXPECT_EQ(whites(g), plusAt(1, 2));
}

TEST_F(HuePickers, TheMarkStaysOnTheGridForAnyHue)
{
    struct Case {
        int hue, row, column;
    };
    // The cell comes from the hue minus 2: hundreds give the row, and the rest divided by 5 the
    // column. 101 gives 99, so row 0, column 19; 102 gives 100, so row 1, column 0. Results off
    // the grid are held at the first or last cell, so the mark is not drawn outside the picture.
    const Case cases[] = {{0, 0, 0},       {1, 0, 0},    {-7, 0, 0},    {2, 0, 0},     {6, 0, 0},      {7, 0, 1},
                          {101, 0, 19},    {102, 1, 0},  {1001, 9, 19}, {1002, 9, 19}, {2500, 9, 19},  {3000, 9, 19},
                          {0x7FFF, 9, 19}, {-100000, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        CHueGump* g = option(c.hue);
        EXPECT_EQ(whites(g), plusAt(c.row, c.column));
        delete g;
    }
}

TEST_F(HuePickers, OKSendsTheDyeAnswerWhichTheServerReadsBack)
{
    // The connection is opened before the picker exists, so that its answer is recorded.
    ASSERT_TRUE(conn.open());
    CHueGump* g = dye(0x40001234, 0x0FAB, 0x0E27);
    // Three steps raise the shade from 1 to 4, which the last cell needs to reach 1001.
    for (int i = 0; i < 3; ++i) clickAt(g, 190, 150);
    clickCell(g, 9, 19);
    ASSERT_EQ(g->selectedHue, 1001);
    Rect r = g->screenRect();
    click(r.left + 215, r.top + 145);  // OK
    EXPECT_EQ(topLevel().size(), 0u) << "the window closed";
    std::vector<std::vector<uint8_t>> sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    // After the 0x95 come the serial, the echoed word and the hue, high byte first: 1001 is 03 E9.
    // The graphic 0x0E27 does not appear in the answer.
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x95, 0x40, 0x00, 0x12, 0x34, 0x0F, 0xAB, 0x03, 0xE9}));
}

TEST_F(HuePickers, ARightClickClosesOnlyAnOptionsPickerAndReportsMinusOne)
{
    ASSERT_TRUE(conn.open());
    CHueGump* d = dye();
    Rect r = d->screenRect();
    rightPress(r.left + 10, r.top + 10);
    rightRelease(r.left + 10, r.top + 10);
    ASSERT_EQ(topLevel().size(), 1u) << "a dye picker stays open";
    EXPECT_TRUE(conn.take().empty());
    // The destructor itself sends the answer, so deleting a dye picker has an effect on the
    // connection.
    delete d;
    EXPECT_EQ(conn.take().size(), 1u) << "closing it answers the server";

    std::vector<int> reports;
    CHueGump* o = option(250, &reports);
    r = o->screenRect();
    rightPress(r.left + 10, r.top + 10);
    rightRelease(r.left + 10, r.top + 10);
    EXPECT_TRUE(topLevel().empty());
    // Minus one tells the options side that the picker closed without a choice; the starting hue
    // 250 is not reported.
    EXPECT_EQ(reports, (std::vector<int>{-1}));

    reports.clear();
    o = option(250, &reports);
    // The shade comes from the starting hue: (250 - 2) mod 5 = 3. The click changes the cell and
    // keeps that shade.
    clickCell(o, 5, 6);
    r = o->screenRect();
    click(r.left + 215, r.top + 145);
    EXPECT_EQ(reports, (std::vector<int>{500 + 30 + 3 + 2})) << "cell 5, 6 in shade 3";
    EXPECT_TRUE(conn.take().empty()) << "an options picker sends nothing";
}

TEST_F(HuePickers, ThePresentedFrameShowsTheWindowWithItsMark)
{
    CHueGump* g = dye();
    clickCell(g, 2, 4);
    // The world is painted before the gumps are drawn over it, so the pixel just outside the
    // window can be checked against it.
    paintWorld();
    drawAll();
    std::optional<platform::Frame> f = platform::lastPresentedFrame();
    ASSERT_TRUE(f);
    Rect r = g->screenRect();
    int cx = r.left + CHueGump::kGridLeft + 8 * 4 + 4, cy = r.top + CHueGump::kGridTop + 8 * 2 + 4;
    EXPECT_EQ(f->pixel(cx, cy), kWhite);
    // Two pixels up and left of the centre is beyond the plus but still in the cell, so the swatch
    // colour shows.
    EXPECT_EQ(f->pixel(cx - 2, cy - 2), swatch(g->selectedHue - 1));
    EXPECT_EQ(f->pixel(r.left + 2, r.top + 2), kWindowColour);
    EXPECT_EQ(f->pixel(r.left - 1, r.top - 1), gumptest::worldPixel(r.left - 1, r.top - 1));
}

// ---- the swatch grid ----------------------------------------------------------------------------

TEST_F(HuePickers, TheGridsValuesByMode)
{
    struct Case {
        int mode, rows, columns;
        std::vector<std::array<int, 3>> cells;  // row, column, value
    };
    // Modes 0 to 2 count down the columns: mode 0 gives 1001 + row + 8 * column, so (7, 6) is
    // 1056. Its last cell breaks the pattern with 1057 instead of 1064. In mode 3 the bases 201,
    // 401, 801 and 101 take turns by row, going up by one from row 3 on, and a column adds 5.
    // Modes outside 0 to 3 act like mode 0.
    const Case cases[] = {
        {0, 8, 8, {{0, 0, 1001}, {1, 0, 1002}, {0, 1, 1009}, {7, 6, 1056}, {7, 7, 1057}}},
        {1, 8, 6, {{0, 0, 1101}, {7, 0, 1108}, {0, 5, 1141}, {7, 5, 1148}}},
        {2, 8, 6, {{3, 2, 1120}}},
        {3, 50, 20, {{0, 0, 201}, {1, 0, 401}, {2, 0, 801}, {3, 0, 102}, {4, 0, 202}, {6, 0, 802}, {7, 0, 103},
                     {0, 1, 206}, {2, 19, 896}, {6, 19, 897}, {49, 19, 508}}},
        {9, 8, 8, {{0, 0, 1001}}},
        {-1, 8, 8, {{7, 7, 1057}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CHueControl g(0, 0, 160, 200, c.mode, nullptr, 900, false);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.columns, c.columns);
        for (const auto& v : c.cells) EXPECT_EQ(g.valueAt(v[0], v[1]), v[2]) << v[0] << "," << v[1];
        EXPECT_EQ(g.selectedValue, g.valueAt(0, 0));
    }
}

TEST_F(HuePickers, APressOnTheGridChoosesTellsTheListenerAndHidesIt)
{
    auto* owner = new Listener();
    CGumpManager::AddGump(owner);
    // 8 columns in 84 pixels: cells of 10, margins of 2.
    auto* grid = new CHueControl(20, 30, 84, 84, 0, owner, 900, false);
    CGumpManager::AddGump(grid);
    GumpBitmap* p = grid->framePicture(0);
    EXPECT_EQ(grid->cellWidth, 10);
    EXPECT_EQ(grid->marginX, 2);
    // The centre is 5 pixels into a 10-pixel cell, so this pixel is the left arm of the plus.
    EXPECT_EQ(p->row(2 + 5)[2 + 4], kWhite) << "one pixel left of the first cell's centre";
    EXPECT_EQ(p->row(2 + 3 * 10 + 1)[2 + 2 * 10 + 1], swatch(grid->valueAt(3, 2)));
    EXPECT_EQ(p->row(0)[0], 0x0842) << "the background around the grid";

    // No button is held here: merely moving to row 1, column 5 changes the selection.
    moveTo(20 + 2 + 5 * 10 + 3, 30 + 2 + 1 * 10 + 3);
    step();
    EXPECT_EQ(grid->selectedValue, grid->valueAt(1, 5)) << "the mouse over the grid chooses too";
    press(20 + 2 + 2 * 10 + 5, 30 + 2 + 3 * 10 + 5);
    release(20 + 2 + 2 * 10 + 5, 30 + 2 + 3 * 10 + 5);
    EXPECT_EQ(grid->selectedRow, 3);
    EXPECT_EQ(grid->selectedColumn, 2);
    // Row 3 adds 3 and column 2 adds 2 * 8 = 16, giving 1020.
    EXPECT_EQ(grid->selectedValue, 1001 + 3 + 16);
    EXPECT_EQ(grid->visible, 0);
    // The hover and the press are each reported, hence at least two notices.
    ASSERT_GE(owner->changed.size(), 2u);
    EXPECT_EQ(owner->changed.back(), grid);
    EXPECT_EQ(p->row(2 + 3 * 10 + 5)[2 + 2 * 10 + 4], kWhite);
    // The count is saved so that the press at the hidden grid's place can be shown to add nothing.
    size_t told = owner->changed.size();
    press(20 + 10, 30 + 10);
    EXPECT_EQ(owner->changed.size(), told) << "a hidden grid takes no points";
    EXPECT_EQ(grid->selectedRow, 3);
}

TEST_F(HuePickers, AGridNarrowerThanItsColumnsHasCellsOfOnePixel)
{
    // 7 pixels over 20 columns and 3 over 50 rows both divide to 0. The cell size is raised to 1,
    // which keeps later divisions by it valid.
    CHueControl g(0, 0, 7, 3, 3, nullptr, 900, true);
    EXPECT_EQ(g.cellWidth, 1);
    EXPECT_EQ(g.cellHeight, 1);
    EXPECT_LT(g.selectedRow, 50);
    EXPECT_LT(g.selectedColumn, 20);
    // Margins of (7 mod 20) / 2 = 3 and (3 mod 50) / 2 = 1.
    g.OnLButtonDown(6, 2);
    // With one-pixel cells the margins are simply subtracted: 6 - 3 = 3 and 2 - 1 = 1.
    EXPECT_EQ(g.selectedColumn, 3);
    EXPECT_EQ(g.selectedRow, 1);
    // The press above hid the grid, so it is shown again before the next one.
    g.visible = 1;
    g.OnLButtonDown(500, -40);
    // A point far outside is held at the nearest cell, here the last column and the first row, so
    // the selection stays a valid cell.
    EXPECT_EQ(g.selectedColumn, 19);
    EXPECT_EQ(g.selectedRow, 0);
}

}  // namespace
