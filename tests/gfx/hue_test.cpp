// The hue table: loading "hues.mul", the verdata hue groups, nearest hues, hue numbers and colour
// texts.
#include "gfx/hue.h"

#include "gfx_fixture.h"

#include <cstring>

namespace {

using gfxtest::GfxDataTest;

class HueTest : public GfxDataTest {};

// What the loader makes of a ramp colour of the file.
uint16_t loaded(uint16_t c) { return c == 0 || (c & 0x8000) ? 1 : c; }

TEST_F(HueTest, LoadsEveryEntryInFileOrder)
{
    std::vector<datagen::HueEntry> hues = datagen::standardHues();
    hues[7].colors[3] = 0x8421;  // bit 15: made 1
    hues[0].colors[0] = 0;       // black: made 1
    hues[0].startColor = 0;
    hues[2999].name = "Last";
    extraFiles["hues.mul"] = datagen::encodeHues(hues);
    start();
    HueManager::startup();
    for (int i : {0, 1, 7, 8, 1234, 2999}) {
        const HueEntry* e = HueManager::GetHueEntry(i);
        ASSERT_NE(e, nullptr);
        for (int k = 0; k < 32; ++k) EXPECT_EQ(e->colors[k], loaded(hues[i].colors[k])) << i << " colour " << k;
        EXPECT_EQ(e->startColor, hues[i].startColor);  // 0 stays: only ramp colours are adjusted
        EXPECT_EQ(e->endColor, hues[i].endColor);
        EXPECT_EQ(std::string(e->name, strnlen(e->name, 20)), hues[i].name);
    }
    EXPECT_EQ(HueManager::GetHueEntry(7)->colors[3], 1);
    EXPECT_EQ(HueManager::GetHueEntry(0)->colors[0], 1);  // the black of a ramp is not transparent
    EXPECT_EQ(HueManager::GetHueEntry(3000), nullptr);
    EXPECT_EQ(HueManager::GetHueEntry(-1), nullptr);
}

TEST_F(HueTest, HueNumbersAreMaskedAndRangeChecked)
{
    extraFiles["hues.mul"] = datagen::encodeHues(datagen::standardHues());
    start();
    HueManager::startup();
    struct Case {
        int hue;
        int index;
    };
    const Case cases[] = {{1, 0},       {3000, 2999}, {0x8000 | 5, 4}, {0x4000 | 5, 4}, {0xC000 | 3000, 2999},
                          {0, -1},      {3001, -1},   {0x3FFF, -1},    {0x8000, -1},    {-1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(HueManager::HueIndex(c.hue), c.index) << c.hue;
        if (c.index >= 0)
            EXPECT_EQ(HueManager::HueColors(c.hue), HueManager::GetHueEntry(c.index)->colors);
        else
            EXPECT_EQ(HueManager::HueColors(c.hue), nullptr);
    }
}

TEST_F(HueTest, AMissingFileIsReportedAndLeavesRampsOfOne)
{
    start();
    HueManager::startup();
    EXPECT_EQ(linesContaining("ZQReport::error: File:hue.cpp, Function:HueManager::CHueManager(): cannot open file ''. "
                              "in-game colours may no be correct."),
              1u);
    EXPECT_EQ(HueManager::GetHueEntry(100)->colors[31], 1);
    EXPECT_EQ(HueManager::FindNearestHue(0x7FFF), 0);  // every entry has start and end 0: all skipped
}

TEST_F(HueTest, AShortFileKeepsWhatItHolds)
{
    std::vector<uint8_t> bytes = datagen::encodeHues(datagen::standardHues());
    bytes.resize(4 + 88 * 2 + 40);  // hues 1 and 2, and part of 3
    extraFiles["hues.mul"] = bytes;
    start();
    HueManager::startup();
    EXPECT_EQ(HueManager::GetHueEntry(1)->endColor, datagen::standardHue(1).endColor);
    EXPECT_EQ(HueManager::GetHueEntry(2)->colors[5], 1);
    EXPECT_EQ(HueManager::GetHueEntry(2)->endColor, 0);
}

TEST_F(HueTest, VerdataHueGroupsLandInTheTableAsTheyStand)
{
    std::vector<datagen::HueEntry> hues = datagen::standardHues();
    extraFiles["hues.mul"] = datagen::encodeHues(hues);
    std::array<datagen::HueEntry, 8> group{};
    for (int i = 0; i < 8; ++i) {
        group[i].colors.fill(static_cast<uint16_t>(0x0100 + i));
        group[i].colors[0] = 0;  // stored as it stands: a patched 0 is not made 1
        group[i].startColor = 0x1111;
        group[i].endColor = static_cast<uint16_t>(0x2220 + i);
        group[i].name = "Patched hue " + std::to_string(i) + " with a long name";
    }
    datagen::VerdataPatch patch;
    patch.fileId = 32;
    patch.item = 5;  // entries 40-47
    patch.data = datagen::encodeHueGroup(group);
    datagen::VerdataPatch outside = patch;
    outside.item = 375;  // past the table: skipped
    extraFiles["verdata.mul"] = datagen::buildVerdata({patch, outside});

    writeFiles();
    ZQReport::start();
    FileManager::useInstallFolder(install.path());
    dataSettings().hdConfig = HdConfig::MaxHD;
    FileManager::startup();
    HueManager::startup();  // before the patch file, as at start-up
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();

    for (int i = 0; i < 8; ++i) {
        const HueEntry* e = HueManager::GetHueEntry(40 + i);
        EXPECT_EQ(e->colors[0], 0);
        EXPECT_EQ(e->colors[31], 0x0100 + i);
        EXPECT_EQ(e->endColor, 0x2220 + i);
        EXPECT_EQ(std::string(e->name), ("Patched hue " + std::to_string(i) + " with a long name").substr(0, 19));
    }
    // No byte of the entries around them changed.
    for (int i : {39, 48}) {
        const HueEntry* e = HueManager::GetHueEntry(i);
        for (int k = 0; k < 32; ++k) EXPECT_EQ(e->colors[k], loaded(hues[i].colors[k]));
        EXPECT_EQ(e->endColor, hues[i].endColor);
    }
    EXPECT_TRUE(verdataPatchStore().hues.empty());
}

TEST_F(HueTest, GroupsKeptBeforeTheTableWasThereAreTaken)
{
    extraFiles["hues.mul"] = datagen::encodeHues(datagen::standardHues());
    start();
    HuePatch p;
    p.endColor = 0x1234;
    verdataPatchStore().hues[10] = p;
    HueManager::startup();
    EXPECT_EQ(HueManager::GetHueEntry(10)->endColor, 0x1234);
    EXPECT_TRUE(verdataPatchStore().hues.empty());
}

std::vector<datagen::HueEntry> endColours(std::initializer_list<std::pair<int, uint16_t>> ends)
{
    std::vector<datagen::HueEntry> hues(3000);
    for (auto [hue, end] : ends) {
        hues[static_cast<size_t>(hue - 1)].endColor = end;
        hues[static_cast<size_t>(hue - 1)].startColor = 1;
    }
    return hues;
}

TEST_F(HueTest, TheNearestHueComparesEndColoursAndTheLowerNumberWinsATie)
{
    // Hues 3 and 9 lie one step from red 20 on either side; hue 1001 is exact but beyond the 1000
    // hues searched; every other entry has start and end 0 and is skipped.
    std::vector<datagen::HueEntry> hues = endColours({{3, datagen::rgb555(19, 0, 0)},
                                                      {9, datagen::rgb555(21, 0, 0)},
                                                      {20, datagen::rgb555(0, 31, 0)},
                                                      {1001, datagen::rgb555(20, 0, 0)}});
    extraFiles["hues.mul"] = datagen::encodeHues(hues);
    start();
    HueManager::startup();
    EXPECT_EQ(HueManager::FindNearestHue(datagen::rgb555(20, 0, 0)), 3);
    EXPECT_EQ(HueManager::FindNearestHue(datagen::rgb555(22, 0, 0)), 9);
    EXPECT_EQ(HueManager::FindNearestHue(datagen::rgb555(0, 25, 0)), 20);
    EXPECT_EQ(HueManager::FindNearestHue(0), 3);  // not hue 1, whose end colour 0 would be exact
}

TEST_F(HueTest, ConfiguredHighlightColoursBecomeNotorietyHues)
{
    std::vector<datagen::HueEntry> hues = endColours({{44, datagen::rgb555(0, 0, 31)}, {45, datagen::rgb555(31, 0, 0)}});
    extraFiles["hues.mul"] = datagen::encodeHues(hues);
    start();
    ClientConfig& c = config();
    c.HighlightColor[1] = datagen::rgb555(30, 1, 0) | 1;  // nearest: hue 45
    c.HighlightColor[2] = -77;                            // hue 77
    c.HighlightColor[3] = -4000;                          // not a hue: the hue stays
    HueManager::startup();
    EXPECT_EQ(c.HighlightHue[1], 45);
    EXPECT_EQ(c.HighlightHue[2], 77);
    EXPECT_EQ(c.HighlightHue[3], 946);
    EXPECT_EQ(c.HighlightHue[4], 946);  // colour 0: skipped
    for (int i = 0; i < 7; ++i) EXPECT_EQ(c.HighlightColor[i], 0) << i;
}

TEST(HueManagerParseColor, ReadsHexDecimalAndNegativeTexts)
{
    EXPECT_EQ(HueManager::ParseColor("#FF8000"), 0x7E00);
    EXPECT_EQ(HueManager::ParseColor("#ff8000"), 0x7E00);
    EXPECT_EQ(HueManager::ParseColor("16744448"), 0x7E00);
    EXPECT_EQ(HueManager::ParseColor("-38"), -38);
    EXPECT_EQ(HueManager::ParseColor("#F"), 30 << 10);  // F0 0000: digits past the end count as 0
    EXPECT_EQ(HueManager::ParseColor("#zz00FF"), 0x001F);
}

}  // namespace
