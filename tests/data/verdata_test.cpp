/*
 * Checks how the entries of verdata.mul take the place of data in the generated files. A test
 * writes the data files and a patch file first, since start() loads the patches while bringing the
 * client's data up. Patches for items and index records are seen through the data cache; those for
 * groups of tile data, animation data, hues and fonts go to the patch store or to a registered
 * owner. Entries that cannot be used are skipped, and the tests count the error lines they leave.
 */
#include "datafiles_fixture.h"

#include "base/report.h"

#include <cstring>

namespace {

using datatest::DataFilesTest;
using datatest::Folder;
using datagen::VerdataPatch;

class VerdataTest : public DataFilesTest {
public:
    // A given count is written as the file's claimed number of entries in place of the true one,
    // which lets a test make the two disagree.
    void writeVerdata(const std::vector<VerdataPatch>& patches, Folder where = Folder::Install,
                      std::optional<int32_t> count = std::nullopt)
    {
        ASSERT_TRUE(datagen::writeFile(folderPath(where) + "/verdata.mul", datagen::buildVerdata(patches, count)));
    }
    // Empty data gives an entry of length 0, which means that the item is removed.
    static VerdataPatch itemPatch(int fileId, int32_t item, std::vector<uint8_t> data, int32_t extra = 0)
    {
        VerdataPatch p;
        p.fileId = fileId;
        p.item = item;
        p.data = std::move(data);
        p.extra = extra;
        return p;
    }
    // The store and the targets outlive a test. A target can point at a table local to the test
    // body, which is gone by now, so the pointer must not reach the next test.
    void TearDown() override
    {
        DataFilesTest::TearDown();
        verdataPatchStore().clear();
        setVerdataTargets({});
    }
};

TEST_F(VerdataTest, PatchedItemsAndRecordsComeBeforeTheDataFiles)
{
    writeAll(Folder::Install);
    // 196 bytes is one map block. The values fall from 200 to 5 without repeating, so a shifted
    // copy would show.
    std::vector<uint8_t> block(196);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(200 - i);
    writeVerdata({
        itemPatch(4, 2, {1, 2, 3}, 41),
        itemPatch(4, 7, {9, 9}, 42),
        itemPatch(4, 7, {8, 8, 8, 8}, 43),  // a later entry for the same item wins
        itemPatch(4, 5, {}, 44),            // length 0: the item is removed
        itemPatch(4, 500, {5}, 45),         // an item the data file does not have
        itemPatch(0, 3, block),             // a map block
        itemPatch(3, 1, {}, 0),             // a removed index record
    });
    start();
    // Counts entries as they stand in the file: both patches of item 7 and the two removals are
    // included.
    EXPECT_EQ(patchEntryCount(), 7);

    auto got = item(4, 2);
    EXPECT_EQ(got.bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(got.extra, 41);
    got = item(4, 7);
    EXPECT_EQ(got.bytes, (std::vector<uint8_t>{8, 8, 8, 8}));
    EXPECT_EQ(got.extra, 43);
    // A removed item gives null and length 0, but the extra value still comes from the patch
    // entry.
    got = item(4, 5);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.length, 0);
    EXPECT_EQ(got.extra, 44);
    // The generated files stop at item 9, so this item comes from the patch alone.
    EXPECT_EQ(item(4, 500).bytes, std::vector<uint8_t>{5});
    // The pairs are keyed by index file, so data file 4 is found under 3.
    EXPECT_EQ(item(4, 3).bytes, datatest::itemBytes(4, 3, pairs[3].records[3].length));  // untouched
    EXPECT_EQ(item(6, 2).bytes, datatest::itemBytes(6, 2, pairs[5].records[2].length));  // another file

    const uint8_t* rec = CDHDCache::GetIndexRecord(0, 3);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(rec, rec + 196), block);
    // Removing an index record works as for an item: null for that record, while its neighbour
    // still answers.
    EXPECT_EQ(CDHDCache::GetIndexRecord(3, 1), nullptr);
    EXPECT_NE(CDHDCache::GetIndexRecord(3, 2), nullptr);
    // Neither a removal nor an item beyond the data file counts as an error.
    EXPECT_EQ(errorLines(), 0u) << log();
}

TEST_F(VerdataTest, PatchesAreOffWithoutUseVerData)
{
    writeAll(Folder::Install);
    writeVerdata({itemPatch(4, 2, {1, 2, 3})});
    start(HdConfig::MaxHD, 1, false);
    EXPECT_FALSE(patchesLoaded());
    // The item has its generated 1 + 2 * 37 + 3 = 78 bytes again, not the patch's three.
    EXPECT_EQ(item(4, 2).bytes, datatest::itemBytes(4, 2, pairs[3].records[2].length));
    EXPECT_EQ(log().find("verdata.mul"), std::string::npos);  // not even looked for
}

TEST_F(VerdataTest, PatchFileFoundOnTheCdFolderIsMappedFromThere)
{
    writeAll(Folder::Install);
    // The data files stay in the install folder, so the patch file has to be found on its own.
    writeVerdata({itemPatch(4, 2, {7})}, Folder::Cd);
    ZQReport::setDebugging(true);  // the mapping is told at the debug level
    start();
    EXPECT_EQ(item(4, 2).bytes, std::vector<uint8_t>{7});
    EXPECT_NE(log().find("LoadVersionFile(): mapping file '" + cd.file("verdata.mul") + "'"), std::string::npos);
}

TEST_F(VerdataTest, PatchesReadFromMemoryReplaceTheMappedTable)
{
    writeAll(Folder::Install);
    writeVerdata({itemPatch(4, 2, {7})});
    start();
    ASSERT_EQ(item(4, 2).bytes, std::vector<uint8_t>{7});

    std::vector<uint8_t> bytes = datagen::buildVerdata({itemPatch(4, 6, {6, 5}, 9), itemPatch(4, 5, {}, 0)});
    // The new table replaces the old one whole and is not merged with it, so item 2, which it does
    // not name, falls back to the data file.
    LoadVersionBytes(bytes.data(), bytes.size());
    EXPECT_EQ(patchEntryCount(), 2);
    auto got = item(4, 6);
    EXPECT_EQ(got.bytes, (std::vector<uint8_t>{6, 5}));
    EXPECT_EQ(got.extra, 9);
    EXPECT_FALSE(item(4, 5).ok);
    EXPECT_EQ(item(4, 2).bytes, datatest::itemBytes(4, 2, pairs[3].records[2].length));  // the file's patch is gone
    EXPECT_EQ(errorLines(), 0u) << log();

    // Bytes too short for the count: a loaded, empty table and an error, as for a file.
    LoadVersionBytes(bytes.data(), 3);
    // The count alone takes four bytes, so three cannot hold it. The table then counts as loaded
    // with no entries, a state apart from the unloaded one below.
    EXPECT_TRUE(patchesLoaded());
    EXPECT_EQ(patchEntryCount(), 0);
    EXPECT_EQ(item(4, 6).bytes, datatest::itemBytes(4, 6, pairs[3].records[6].length));
    EXPECT_EQ(errorLines(), 1u) << log();
    UnloadVersionFile();
    EXPECT_FALSE(patchesLoaded());
}

TEST_F(VerdataTest, DamagedEntriesAreLoggedAndGiveNoItem)
{
    writeAll(Folder::Install);
    VerdataPatch outside = itemPatch(4, 1, {1, 2, 3});
    // Offset 1048576 lies far past the end of this small patch file, while the length stays a
    // valid 3.
    outside.offsetOverride = 1 << 20;
    VerdataPatch negative = itemPatch(4, 3, {1, 2, 3});
    negative.lengthOverride = -3;
    VerdataPatch shortBlock = itemPatch(0, 2, std::vector<uint8_t>(100, 1));  // a map block is 196 bytes
    VerdataPatch badItem = itemPatch(4, -4, {1});
    VerdataPatch otherId = itemPatch(77, 1, {1});  // not for this client: ignored without a word
    writeVerdata({outside, negative, shortBlock, badItem, otherId, itemPatch(4, 6, {6})});
    start();
    // Items 1 and 3 exist in the data file, but a damaged patch does not fall back to them: the
    // item is simply absent.
    EXPECT_FALSE(item(4, 1).ok);
    EXPECT_FALSE(item(4, 3).ok);
    EXPECT_EQ(CDHDCache::GetIndexRecord(0, 2), nullptr);
    EXPECT_EQ(item(4, 6).bytes, std::vector<uint8_t>{6});  // the good entry after them
    // One line each for the outside offset, the negative length, the short map block and the
    // negative item number; file id 77 adds none.
    EXPECT_EQ(errorLines(), 4u) << log();
}

TEST_F(VerdataTest, CountBeyondTheFileReadsTheEntriesThatAreThere)
{
    writeAll(Folder::Install);
    writeVerdata({itemPatch(4, 2, {1}), itemPatch(4, 3, {2})}, Folder::Install, 1000000);
    start();
    // The data follows the two entries, so the claimed third one onwards would be those bytes.
    EXPECT_EQ(item(4, 2).bytes, std::vector<uint8_t>{1});
    EXPECT_EQ(item(4, 3).bytes, std::vector<uint8_t>{2});
    // The claim is bounded by what the file can hold and reported, and the two real entries stay
    // usable.
    EXPECT_NE(log().find("claims 1000000 entries"), std::string::npos);

    // Ends the first run so that start() can bring everything up a second time on a rewritten
    // patch file.
    CDHDCache::shutdown();
    FileManager::shutdown();
    writeVerdata({itemPatch(4, 2, {1})}, Folder::Install, -5);
    start();
    // A negative count gives an empty table, and item 2 comes from the data file.
    EXPECT_EQ(patchEntryCount(), 0);
    EXPECT_TRUE(item(4, 2).ok);
}

// For these files the entry's item field carries a group number, and one patch replaces the whole
// group.
VerdataPatch groupPatch(int fileId, int32_t group, std::vector<uint8_t> data)
{
    VerdataPatch p;
    p.fileId = fileId;
    p.item = group;
    p.data = std::move(data);
    return p;
}

TEST_F(VerdataTest, TileDataGroupsReplaceTheirThirtyTwoEntries)
{
    writeAll(Folder::Install);
    std::array<datagen::LandTileEntry, 32> land;
    for (int i = 0; i < 32; ++i) land[i] = {0x100u + i, static_cast<uint16_t>(i * 2), "grass" + std::to_string(i)};
    land[5].name = "a name of more than twenty";
    std::array<datagen::ItemTileEntry, 32> items;
    // Fields that could be confused get distinct values, and bit 31 of the flags is set to show
    // that it survives.
    for (int i = 0; i < 32; ++i)
        items[i] = {0x80000000u | i, 10, 20, static_cast<uint16_t>(i), 0xBEEF, 400, 1175, 12, 7, "torch"};
    // Groups 0 to 511 are land tiles and item tiles follow, so 512 + 3 is item group 3.
    writeVerdata({groupPatch(30, 2, datagen::encodeLandTileGroup(land)),
                  groupPatch(30, 512 + 3, datagen::encodeItemTileGroup(items))});
    start();
    const VerdataPatchStore& s = verdataPatchStore();
    ASSERT_EQ(s.landTiles.size(), 32u);
    // Land group 2 starts at 2 * 32 = 64 and ends at 95.
    EXPECT_EQ(s.landTiles.begin()->first, 64);
    EXPECT_EQ(s.landTiles.rbegin()->first, 95);
    // Entry 9 of the group: flags 0x100 + 9 = 0x109 and texture 9 * 2 = 18.
    EXPECT_EQ(s.landTiles.at(64 + 9).flags, 0x109u);
    EXPECT_EQ(s.landTiles.at(64 + 9).texture, 18);
    EXPECT_STREQ(s.landTiles.at(64 + 9).name, "grass9");
    EXPECT_STREQ(s.landTiles.at(64 + 5).name, "a name of more than ");  // 20 characters, terminated

    ASSERT_EQ(s.itemTiles.size(), 32u);
    // Item tiles are numbered from 0 again, without the land groups: 3 * 32 = 96.
    EXPECT_EQ(s.itemTiles.begin()->first, 96);
    const ItemTilePatch& t = s.itemTiles.at(96 + 4);
    EXPECT_EQ(t.flags, 0x80000004u);
    EXPECT_EQ(t.weight, 10);
    EXPECT_EQ(t.quality, 20);
    // Two 16-bit values kept in one: 0xBEEF in the upper half and the amount, 4 for this entry, in
    // the lower.
    EXPECT_EQ(t.amountAndKept, 0xBEEF0004u);
    EXPECT_EQ(t.animation, 400);
    EXPECT_EQ(t.hue, 1175);
    EXPECT_EQ(t.lightImage, 12);
    EXPECT_EQ(t.height, 7);
    EXPECT_STREQ(t.name, "torch");
    EXPECT_EQ(errorLines(), 0u) << log();
}

TEST_F(VerdataTest, AnimationDataFrameCountIsCutToSixtyFour)
{
    writeAll(Folder::Install);
    std::array<datagen::AnimDataEntry, 8> anim{};
    for (int i = 0; i < 8; ++i) {
        for (int f = 0; f < 64; ++f) anim[i].frames[f] = static_cast<int8_t>(f - i);
        // The entry is rebuilt around the frames just filled in. Entry 3 claims 200 frames
        // although there is room for 64; the others claim 10 + i.
        anim[i] = {anim[i].frames, static_cast<uint8_t>(i), static_cast<uint8_t>(i == 3 ? 200 : 10 + i), 8, 2};
    }
    writeVerdata({groupPatch(31, 100, datagen::encodeAnimDataGroup(anim))});
    start();
    const auto& a = verdataPatchStore().animData;
    ASSERT_EQ(a.size(), 8u);
    // A group holds eight entries, so group 100 starts at 800.
    EXPECT_EQ(a.begin()->first, 800);
    EXPECT_EQ(a.at(803).frameCount, 64);
    EXPECT_EQ(a.at(804).frameCount, 14);
    // Frames are signed: entry 5 runs from 0 - 5 = -5 to 63 - 5 = 58.
    EXPECT_EQ(a.at(805).frames[0], -5);
    EXPECT_EQ(a.at(805).frames[63], 58);
    EXPECT_EQ(a.at(805).startFrame, 5);
    EXPECT_EQ(a.at(805).interval, 8);
    EXPECT_EQ(a.at(805).startInterval, 2);
}

// The hue owner's table, to see that a group patch changes exactly its eight entries.
class HueTable : public HuePatchTarget {
public:
    std::vector<HuePatch> entries = std::vector<HuePatch>(3000);
    int hueCount() const override { return 3000; }
    // Indexes the table without a check, so it relies on the loader to stay below hueCount().
    void patchHue(int index, const HuePatch& e) override { entries[static_cast<size_t>(index)] = e; }
};

TEST_F(VerdataTest, HueGroupChangesExactlyEightEntries)
{
    writeAll(Folder::Install);
    HueTable table;
    // A marker that no patched entry carries, so each untouched entry can be recognised
    // afterwards.
    for (HuePatch& h : table.entries) h.startColor = 0x1234;
    VerdataTargets targets;
    targets.hues = &table;
    // Must come before start(), because the hue patches are handed out while the patch file is
    // loaded.
    setVerdataTargets(targets);

    std::array<datagen::HueEntry, 8> hues{};
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 32; ++c) hues[i].colors[c] = static_cast<uint16_t>(c == 0 ? 0 : 0x8000 | (i * 32 + c));
        hues[i].startColor = static_cast<uint16_t>(i);
        hues[i].endColor = 0x7FFF;
        hues[i].name = std::string(20, 'h');  // no terminator in the file
    }
    writeVerdata(
        {groupPatch(32, 4, datagen::encodeHueGroup(hues)), groupPatch(32, 375, datagen::encodeHueGroup(hues))});
    start();
    for (int i = 0; i < 3000; ++i) {
        // Group 4 covers entries 4 * 8 = 32 to 39, and each start colour is the entry's place in
        // the group.
        bool patched = i >= 32 && i < 40;
        EXPECT_EQ(table.entries[static_cast<size_t>(i)].startColor, patched ? i - 32 : 0x1234) << i;
    }
    // Entry 35 is the group's fourth, i = 3, so its colour 7 is 0x8000 | 103.
    const HuePatch& h = table.entries[35];
    EXPECT_EQ(h.colors[0], 0);  // stored as it stands: no adjustment of colour 0 or bit 15
    EXPECT_EQ(h.colors[7], 0x8000 | (3 * 32 + 7));
    EXPECT_EQ(h.endColor, 0x7FFF);
    // The name field has room for 20 bytes with the terminator, so the last of the 20 letters
    // gives way to it.
    EXPECT_EQ(std::string(h.name), std::string(19, 'h'));
    EXPECT_TRUE(verdataPatchStore().hues.empty());  // they went to the table's owner
    // Group 375 would be entries 3000-3007: outside the table.
    EXPECT_EQ(errorLines(), 1u) << log();
}

TEST_F(VerdataTest, FontPatchCarriesEveryGlyph)
{
    writeAll(Folder::Install);
    std::vector<datagen::FontGlyph> glyphs(224);
    for (int g = 0; g < 224; ++g) {
        // Each fifth glyph has width 0 and so no pixels, yet it must keep its place or the glyphs
        // after it would shift.
        glyphs[g].width = static_cast<uint8_t>(g % 5);
        glyphs[g].height = static_cast<uint8_t>(g % 3 + 1);
        glyphs[g].descent = static_cast<uint8_t>(g % 2);
        for (int p = 0; p < glyphs[g].width * glyphs[g].height; ++p)
            glyphs[g].pixels.push_back(static_cast<uint16_t>(g * 100 + p));
    }
    std::vector<uint8_t> font = datagen::encodeFont(glyphs);
    // Glyph 223 is 3 by 2 pixels, so dropping one byte cuts its last 16-bit pixel in half.
    std::vector<uint8_t> cut(font.begin(), font.end() - 1);
    writeVerdata({groupPatch(33, 2, font), groupPatch(33, 25, font), groupPatch(33, 3, cut)});
    start();
    const auto& fonts = verdataPatchStore().fonts;
    ASSERT_EQ(fonts.size(), 1u);  // 25 is outside the table, 3 ends inside a glyph
    const FontPatch& f = fonts.at(2);
    ASSERT_EQ(f.glyphs.size(), 224u);
    for (int g = 0; g < 224; ++g) {
        EXPECT_EQ(f.glyphs[g].width, g % 5);
        EXPECT_EQ(f.glyphs[g].height, g % 3 + 1);
        EXPECT_EQ(f.glyphs[g].descent, g % 2);
        ASSERT_EQ(f.glyphs[g].pixels, glyphs[g].pixels) << g;
    }
    // One line for font 25 and one for the cut font 3; no part of the cut font is kept.
    EXPECT_EQ(errorLines(), 2u) << log();
}

TEST_F(VerdataTest, GroupPatchesTooShortOrOutsideTheirTablesAreSkipped)
{
    writeAll(Folder::Install);
    std::array<datagen::LandTileEntry, 32> land{};
    std::vector<uint8_t> group = datagen::encodeLandTileGroup(land);
    // One land entry is 26 bytes: 4 of flags, 2 of texture and 20 of name. The group is therefore
    // exactly one entry short.
    std::vector<uint8_t> shortGroup(group.begin(), group.end() - 26);
    VerdataPatch outside = groupPatch(31, 0, std::vector<uint8_t>(548));
    outside.offsetOverride = 1 << 24;
    // 1024 is the first tile group after 512 land and 512 item groups, and 2048 the first
    // animation group outside its table. The good group stands last to show that loading goes on
    // after the skipped ones.
    writeVerdata({groupPatch(30, 0, shortGroup), groupPatch(30, 1024, datagen::encodeItemTileGroup({})),
                  groupPatch(31, 2048, std::vector<uint8_t>(548)), outside, groupPatch(30, 511, group)});
    start();
    const VerdataPatchStore& s = verdataPatchStore();
    EXPECT_TRUE(s.itemTiles.empty());
    EXPECT_TRUE(s.animData.empty());
    ASSERT_EQ(s.landTiles.size(), 32u);  // only the good last group, the table's last one
    // Group 511 ends at 511 * 32 + 31 = 16383.
    EXPECT_EQ(s.landTiles.rbegin()->first, 16383);
    // One line per skipped entry: the short group, the two group numbers out of range and the
    // offset past the end.
    EXPECT_EQ(errorLines(), 4u) << log();
}

}  // namespace
