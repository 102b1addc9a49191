// The radar's picture of the map: land wrapped at the seam and the east area read alone, cells the
// map file does not hold left empty, statics over the ground only from its height up, the light's
// shading, a move reading only the cells it uncovers with the same result as a fresh picture, and
// the colour file's bounds. Then the window in the demo world: the macro opens it, the turned
// picture shows the island's cells in their colours, and the centre blinks.
#include "window_fixture.h"

#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "datagen/datafiles.h"
#include "datagen/demo_world.h"
#include "datagen/map_files.h"
#include "datagen/radar_files.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "ingame/radar_gump.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"

#include "support/process.h"
#include "zq_test_paths.h"
#include "support/temp_dir.h"
#include "support/world_managers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using datagen::rgb555;

constexpr uint16_t kTileWest = 10, kTileEast = 11, kTileFar = 12, kTileHill = 13, kTileWhite = 14;
constexpr uint16_t kColWest = rgb555(20, 0, 0), kColEast = rgb555(0, 20, 0), kColFar = rgb555(0, 0, 20);
constexpr uint16_t kColHill = rgb555(10, 10, 10), kColStatic = rgb555(30, 2, 2), kColLow = rgb555(2, 30, 2);
constexpr uint16_t kStaticHigh = 0x0100, kStaticLow = 0x0101, kStaticPast = 0xC123;

// Expected 5-5-5 output of a table colour at a darkness.
uint16_t shaded(uint16_t c, int level)
{
    auto ch = [&](int v) { return v * (32 - level) / 32; };
    return static_cast<uint16_t>(ch((c >> 10) & 31) << 10 | ch((c >> 5) & 31) << 5 | ch(c & 31) | 1);
}

// A map with the wrap seam marked: column block 0 (x 0..7) and the last wrapped one (x 5112..5119),
// the first of the east area (x 5120..5127), a hill block at (80..87, 80..87) of z 10 with two
// statics, and the colour file. `columns` block columns are written.
class RadarMap : public ::testing::Test {
protected:
    testkit::TempDir dir{"zqradar"};

    void write(int columns)
    {
        std::map<int32_t, datagen::MapBlock> blocks;
        auto fill = [&](int bx, int by, uint16_t tile, int8_t z) {
            datagen::MapBlock b;
            for (datagen::MapCell& c : b.cells) c = {tile, z};
            blocks[bx * datagen::kMapBlocksY + by] = b;
        };
        for (int by = 10; by < 15; ++by) {
            fill(0, by, kTileWest, 0);
            fill(639, by, kTileEast, 0);
            fill(640, by, kTileFar, 0);
        }
        fill(10, 10, kTileHill, 10);
        datagen::MapBlock white;
        for (datagen::MapCell& c : white.cells) c = {kTileWhite, 0};
        blocks[11 * datagen::kMapBlocksY + 10] = white;
        ASSERT_TRUE(datagen::writeMapFile(dir.file("map0.mul"), blocks, columns * datagen::kMapBlocksY));
        // On the hill: a static below the ground (83, 80), one at its height (84, 80), and one whose
        // graphic lies past the colour table (85, 80).
        std::map<int32_t, std::vector<datagen::StaticEntry>> statics;
        statics[10 * datagen::kMapBlocksY + 10] = {{kStaticLow, 3, 0, 5, 0}, {kStaticHigh, 4, 0, 10, 0},
                                                    {kStaticPast, 5, 0, 20, 0}};
        ASSERT_TRUE(datagen::writeStaticsFiles(dir.file("staidx0.mul"), dir.file("statics0.mul"), statics,
                                               columns * datagen::kMapBlocksY));
        std::vector<uint16_t> colours(datagen::kRadarColorCount, 0);
        colours[kTileWest] = kColWest;
        colours[kTileEast] = kColEast;
        colours[kTileFar] = kColFar;
        colours[kTileHill] = kColHill;
        colours[kTileWhite] = 0x7FFF;
        colours[datagen::kRadarItemBase + kStaticHigh] = kColStatic;
        colours[datagen::kRadarItemBase + kStaticLow] = kColLow;
        ASSERT_TRUE(datagen::writeFile(dir.file("radarcol.mul"), datagen::encodeRadarColors(colours)));
        // The other data files the cache maps, empty but for a record.
        for (const char* name : datagen::kDataFileNames)
            if (!std::filesystem::exists(dir.file(name))) {
                ASSERT_TRUE(datagen::writeFile(dir.file(name), std::vector<uint8_t>(12, 0)));
            }
        testkit::startWorldManagers(dir.path());
        ASSERT_TRUE(m_colors.Load());
    }

    RadarColors m_colors;
};

TEST_F(RadarMap, LandWrapsAtTheSeamAndTheEastAreaStandsAlone)
{
    write(641);
    if (HasFatalFailure()) return;
    RadarImage image(40, 40, m_colors);
    // Ten cells east of the west edge: the left of the image shows the map's east end.
    image.Build(10, 100, 0, false);
    EXPECT_EQ(image.originX(), -10);
    EXPECT_EQ(image.pixel(2, 20), shaded(kColEast, 0)) << "x -8 is x 5112";
    EXPECT_EQ(image.pixel(9, 20), shaded(kColEast, 0));
    EXPECT_EQ(image.pixel(10, 20), shaded(kColWest, 0)) << "x 0";
    // A player beyond x 5120 sees nothing west of it.
    image.Build(5125, 100, 0, false);
    EXPECT_EQ(image.pixel(14, 20), RadarImage::kKey555) << "x 5119 is not read from the east area";
    EXPECT_EQ(image.pixel(15, 20), shaded(kColFar, 0)) << "x 5120";
    // Near the seam on the west side, the east area is not part of the torus.
    image.Build(5115, 100, 0, false);
    EXPECT_EQ(image.pixel(20, 20), shaded(kColEast, 0)) << "x 5115";
    EXPECT_EQ(image.pixel(25, 20), shaded(kColWest, 0)) << "x 5120 wraps to 0";
}

TEST_F(RadarMap, CellsPastTheMapFilesEndAreEmpty)
{
    write(20);  // the file ends at x 160: the wrapped east end is not in it
    if (HasFatalFailure()) return;
    RadarImage image(40, 40, m_colors);
    image.Build(10, 100, 0, false);
    EXPECT_EQ(image.pixel(0, 20), RadarImage::kKey555);
    EXPECT_EQ(image.pixel(10, 20), shaded(kColWest, 0));
    EXPECT_EQ(image.cellsRead(), 30 * 40) << "only the cells inside the file are read";
}

TEST_F(RadarMap, StaticsOverTheGroundFromItsHeightUpAndTheLightShades)
{
    write(641);
    if (HasFatalFailure()) return;
    RadarImage image(20, 20, m_colors);
    // Image (i, j) is cell (74 + i, 70 + j).
    for (int level : {0, 16, 31}) {
        SCOPED_TRACE(level);
        image.Build(84, 80, level, false);
        EXPECT_EQ(image.pixel(82 - 74, 10), shaded(kColHill, level)) << "bare hill";
        EXPECT_EQ(image.pixel(83 - 74, 10), shaded(kColHill, level)) << "a static 5 below the ground";
        EXPECT_EQ(image.pixel(84 - 74, 10), shaded(kColStatic, level)) << "a static at the ground's height";
        EXPECT_EQ(image.pixel(85 - 74, 10), shaded(kColHill, level)) << "a graphic past the table";
        EXPECT_EQ(image.pixel(88 - 74, 10), shaded(MakeColor16(243, 243, 243), level)) << "white land";
    }
    image.Build(84, 80, 16, false);
    EXPECT_EQ(image.pixel(82 - 74, 10), static_cast<uint16_t>(5 << 10 | 5 << 5 | 5 | 1)) << "level 16 halves";
    image.Build(84, 80, 0, true);
    EXPECT_EQ(image.pixel(82 - 74, 10), static_cast<uint16_t>(10 << 11 | 10 << 6 | 10 | 1)) << "5-6-5 output";
}

TEST_F(RadarMap, AMoveReadsOnlyWhatItUncoversAndMatchesAFreshPicture)
{
    write(641);
    if (HasFatalFailure()) return;
    RadarImage moving(30, 24, m_colors);
    moving.Build(80, 82, 0, false);
    EXPECT_EQ(moving.cellsRead(), 30 * 24);
    struct Step {
        int x, y, read;
    } steps[] = {{81, 82, 24}, {81, 81, 30}, {79, 84, 2 * 24 + 3 * 28}, {80, 84, 24}, {200, 200, 30 * 24}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        moving.Build(s.x, s.y, 0, false);
        RadarImage fresh(30, 24, m_colors);
        fresh.Build(s.x, s.y, 0, false);
        EXPECT_EQ(moving.cellsRead(), s.read);
        for (int j = 0; j < 24; ++j)
            for (int i = 0; i < 30; ++i) ASSERT_EQ(moving.pixel(i, j), fresh.pixel(i, j)) << i << "," << j;
    }
}

TEST(RadarColorsFile, ShortAndMissingFilesLeaveZeros)
{
    RadarColors c;
    const uint8_t bytes[] = {0x21, 0x04, 0xFF, 0x7F, 0x12};
    c.Parse(bytes, sizeof bytes);
    EXPECT_EQ(c.land(0), 1057);
    EXPECT_EQ(c.land(1), 0x7FFF);
    EXPECT_EQ(c.land(2), 0) << "the odd byte is no colour";
    uint16_t colour = 1;
    EXPECT_TRUE(c.item(0xBFFF, colour));
    EXPECT_FALSE(c.item(0xC000, colour)) << "past the table";
    testkit::TempDir empty("zqradarnone");
    FileManager::useInstallFolder(empty.path());
    FileManager::startup();
    EXPECT_FALSE(c.Load());
    EXPECT_EQ(c.land(1), 0);
}

// ---- the window in the demo world

using namespace windowtest;

class RadarWindow : public ShardWindowTest {};

CRadarGump* radar()
{
    CGump* g = CGumpManager::radarGump();
    return g && g->IsRadarGump() ? static_cast<CRadarGump*>(g) : nullptr;
}

TEST_F(RadarWindow, TheMacroOpensItAndItShowsTheIslandAroundThePlayer)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    runScript(moveTo(300, 630, 470) + "400 key F6\n" + screenshotAt(1200, dir.file("radar.png")) + "1300 quit\n");
    if (HasFatalFailure()) return;
    CRadarGump* r = radar();
    ASSERT_NE(r, nullptr) << "F6 opened the radar";
    const int level = thelightthingie::DarknessLevel();
    const std::vector<uint16_t> colours = datagen::demoRadarColors();
    testkit::RgbImage shot = frame("radar.png");
    // Cells without items: the player's own row and column at chosen distances, by their land or
    // their top static as the demo map has them.
    const int w = r->image().width(), h = r->image().height();
    const int x0 = w::kStandX - w / 2, y0 = w::kStandY - h / 2;
    struct Cell {
        int x, y;
        uint16_t colour;
    } cells[] = {
        {w::kOriginX + 1, w::kStandY, colours[datagen::demoMapCell(w::kOriginX + 1, w::kStandY).tile]},
        {w::kStandX, w::kOriginY + 1, colours[datagen::demoMapCell(w::kStandX, w::kOriginY + 1).tile]},
        {w::kLampPostX, w::kLampPostY, colours[datagen::kRadarItemBase + w::kLamp]},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const int i = c.x - x0, j = c.y - y0;
        ASSERT_TRUE(i > 0 && j >= 0 && i < w && j < h);
        EXPECT_TRUE(pixelIs(shot, r->x + r->pictureX(i, j), r->y + r->pictureY(i, j), shaded(c.colour, level)));
        EXPECT_TRUE(pixelIs(shot, r->x + r->pictureX(i, j), r->y + r->pictureY(i, j) + 1, shaded(c.colour, level)));
    }
    // The frame's rim stays as the art has it.
    EXPECT_TRUE(pixelIs(shot, r->x + r->width / 2, r->y + 1, GumpArtHitTest(r->artId, r->width / 2, 1)));
    finish();
}

TEST_F(RadarWindow, TheCentreBlinksEveryFifthUpdate)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    runScript(moveTo(300, 630, 470) + "400 key F6\n1000 quit\n");
    if (HasFatalFailure()) return;
    CRadarGump* r = radar();
    ASSERT_NE(r, nullptr);
    r->Refresh();
    const GumpBitmap* p = r->rotated();
    const uint16_t centre = p->pixels()[(p->height / 2) * p->width + p->width / 2];
    EXPECT_EQ(centre, 0x7FFF) << "white at once after a refresh";
    std::vector<uint16_t> seen;
    for (int i = 0; i < 10; ++i) {
        r->BlinkPlayer();
        seen.push_back(p->pixels()[(p->height / 2) * p->width + p->width / 2]);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 0x7FFF);
    EXPECT_NE(seen[4], 0x7FFF) << "the fifth call puts the map colour back";
    EXPECT_EQ(seen[8], seen[4]);
    EXPECT_EQ(seen[9], 0x7FFF);
    finish();
}

}  // namespace

namespace {

using namespace windowtest;

// zq-inspect shows the picture the window makes: the same cells in the same colours.
TEST(InspectRadar, ShowsTheDemoIslandsRadarPicture)
{
    testkit::TempDir out("zqinspectradar");
    const std::string png = out.file("radar.png");
    testkit::ProcessResult r = testkit::runProcess({ZQ_INSPECT_BINARY, "radar", "--data", testkit::demoInstallDir(),
                                                    std::to_string(w::kStandX), std::to_string(w::kStandY), "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("radar 90x90 cells from 1011,1011, light 0"), std::string::npos) << r.out;
    // The stand's own row: the cell at x 1043 is the island's land, as the generator coloured it.
    const std::vector<uint16_t> colours = datagen::demoRadarColors();
    char line[64];
    std::snprintf(line, sizeof line, "  1043,%d 0x%04X", w::kStandY,
                  shaded(colours[datagen::demoMapCell(1043, w::kStandY).tile], 0));
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    EXPECT_EQ(image.width, 180);
}

}  // namespace
