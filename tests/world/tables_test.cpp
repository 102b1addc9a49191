// The world's tables read from files the generator writes: "tiledata.mul", "animdata.mul",
// "regions.mul", with the patch file's groups landing in the real tables.
#include "world_fixture.h"

#include "data/cdhdcache.h"
#include "data/data_settings.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "datagen/datafiles.h"
#include "datagen/demo.h"
#include "datagen/world_files.h"
#include "world/model/landtile.h"
#include "world/model/regions.h"

#include "support/demo_install.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <cctype>
#include <functional>
#include <cstring>

namespace {

using worldtest::WorldTest;

// An install folder of this test's own, with the file manager on it.
class TablesTest : public WorldTest {
public:
    // GoogleTest builds a new fixture object for each test, so each starts with a folder of its
    // own and finds none of the files another test wrote.
    testkit::TempDir install{"zqworld"};

    // The order matters: the base fixture comes first, and the file manager is pointed at the
    // folder before it starts. No table is loaded here, so a test writes its files first and then
    // calls the loader it is about; a test that skips the write gets the missing-file path.
    void SetUp() override
    {
        WorldTest::SetUp();
        FileManager::useInstallFolder(install.path());
        FileManager::startup();
        // The client always has its player object (not in the world here): objects show only with it.
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
    }
    // Regions, the patch store and the patch targets are global state, not members of the fixture.
    // They are emptied here because a patch left in the store would be applied to the tables of
    // the next test that loads them.
    void TearDown() override
    {
        WorldTest::TearDown();
        RegionManager::clear();
        CDHDCache::shutdown();
        FileManager::shutdown();
        verdataPatchStore().clear();
        setVerdataTargets({});
    }
    // ASSERT_TRUE returns only from this helper. A failed write marks the test as failed, but the
    // test body goes on and may then report a missing file as well.
    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(datagen::writeFile(install.file(name), bytes));
    }
};

// ---- tile data

datagen::ItemTileEntry itemEntry(uint32_t flags, uint8_t height, const std::string& name)
{
    datagen::ItemTileEntry e;
    e.flags = flags;
    e.height = height;
    e.name = name;
    // Callers vary flags, height and name only. The fixed values below are nonzero and differ from
    // one another, so a reader that mixes up two fields or starts one at the wrong byte shows in
    // the checks of the chest; 401 also needs both bytes of the animation field.
    e.weight = 7;
    e.quality = 25;
    e.amount = 3;
    e.kept = 0xBEEF;
    e.animation = 401;
    e.hue = 33;
    e.lightImage = 2;
    return e;
}

TEST_F(TablesTest, TileDataIsReadFieldByFieldFromBothSections)
{
    // Ids 0 and 16383 are the two ends of a table of 512 groups of 32 records: 16383 = 511 * 32 +
    // 31, the last record of the last group. A wrong group or record size moves the far end most,
    // so its name is the sharper check.
    std::map<int, datagen::LandTileEntry> land{{0, {0x11, 4, "water"}}, {16383, {0x22, 9, "end of land"}}};
    std::map<int, datagen::ItemTileEntry> items{{0, itemEntry(0x800, 1, "first")},
                                                {5000, itemEntry(0x200000, 12, "chest")},
                                                {16383, itemEntry(0x40, 255, "abcdefghijklmnopqrst")}};
    write("tiledata.mul", datagen::buildTileData(land, items));
    ASSERT_TRUE(CObjectManager::LoadTileData());
    EXPECT_EQ(landTile(0).flags, 0x11u);
    EXPECT_EQ(landTile(0).texture, 4);
    EXPECT_STREQ(landTile(0).name, "water");
    EXPECT_STREQ(landTile(16383).name, "end of land");
    const ItemTileData& chest = itemTile(5000);
    EXPECT_EQ(chest.flags, 0x200000u);
    EXPECT_EQ(chest.weight, 7);
    EXPECT_EQ(chest.quality, 25);
    EXPECT_EQ(itemDefaultAmount(chest), 3);
    // Two 16-bit values share this word: the amount that itemDefaultAmount returns, and the kept
    // value in the upper half, which must survive the read unchanged.
    EXPECT_EQ(chest.amountAndKept >> 16, 0xBEEFu);
    EXPECT_EQ(chest.animation, 401);
    EXPECT_EQ(chest.hue, 33);
    EXPECT_EQ(chest.lightImage, 2);
    EXPECT_EQ(chest.height, 12);
    EXPECT_TRUE(CObjectManager::IsContainerTile(5000));
    EXPECT_FALSE(CObjectManager::IsMapTile(5000));
    // A name that fills its 20 bytes is still a terminated string of 20 characters.
    EXPECT_EQ(std::strlen(itemTile(16383).name), 20u);
    EXPECT_STREQ(CObjectManager::GetTileName(16383, true), "abcdefghijklmnopqrst");
}

TEST_F(TablesTest, ItemZeroIsTheFirstRecordAfterTheFirstItemGroupHeader)
{
    // The file is all zeros at its full size, so a flag value found in a table can only come from
    // one of the three places patched below. The offsets are written as numbers here,
    // independently of the builder the other tests use.
    std::vector<uint8_t> file(static_cast<size_t>(kTileDataFileBytes));
    // The lowest byte comes first in the file, so 78 56 34 12 must be read as 0x12345678.
    const uint8_t flags[4] = {0x78, 0x56, 0x34, 0x12};
    // A land group is a 4-byte header and 32 records of 26 bytes, 836 bytes. The 512 land groups
    // take 512 * 836 = 428032 bytes, and the 4-byte header of the first item group puts item 0 at
    // 428036.
    std::memcpy(file.data() + 428036, flags, 4);
    std::memcpy(file.data() + 4, flags, 4);  // land 0
    std::memcpy(file.data() + 836 + 4 + 26, flags, 4);  // land 33: the second record of group 1
    write("tiledata.mul", file);
    ASSERT_TRUE(CObjectManager::LoadTileData());
    EXPECT_EQ(itemTile(0).flags, 0x12345678u);
    EXPECT_EQ(landTile(0).flags, 0x12345678u);
    EXPECT_EQ(landTile(33).flags, 0x12345678u);
    // Item 1 starts 37 bytes after item 0 and must still be zero. A reader that took the group
    // header for part of item 0 would be four bytes off here.
    EXPECT_EQ(itemTile(1).flags, 0u);
}

TEST_F(TablesTest, AShortFileLeavesTheEntriesAfterItsEndAsTheyWere)
{
    // The first load fills items 10 and 9000. The second load runs over the same tables without
    // clearing them, so whatever its file does not reach has to keep the values of this one.
    std::map<int, datagen::ItemTileEntry> items{{10, itemEntry(1, 1, "early")}, {9000, itemEntry(2, 2, "late")}};
    write("tiledata.mul", datagen::buildTileData({}, items));
    ASSERT_TRUE(CObjectManager::LoadTileData());
    std::vector<uint8_t> shorter = datagen::buildTileData({}, {{10, itemEntry(5, 5, "changed")}});
    // After the section offset come a 4-byte header, the 20 whole records of items 0 to 19 (740
    // bytes) and 10 bytes of item 20. Item 10 is therefore complete in the short file, and item
    // 9000 lies far beyond its end.
    shorter.resize(static_cast<size_t>(kItemSectionOffset) + 4 + 37 * 20 + 10);  // ends inside item 20
    write("tiledata.mul", shorter);
    ASSERT_TRUE(CObjectManager::LoadTileData());
    EXPECT_STREQ(itemTile(10).name, "changed");
    EXPECT_STREQ(itemTile(9000).name, "late");
}

TEST_F(TablesTest, WithoutTheFileTheTablesStayZeroAndTheFailureIsReported)
{
    // The test writes no file, so the open fails in the empty install folder. The tables must
    // still be there afterwards: the lookups below read zero entries and an empty name, not a null
    // table.
    EXPECT_FALSE(CObjectManager::LoadTileData());
    EXPECT_NE(log().find("CObjectManager::SetItemTileData: cannot open 'tiledata.mul'."), std::string::npos);
    EXPECT_EQ(itemTile(100).flags, 0u);
    EXPECT_STREQ(itemTile(100).name, "");
}

TEST(TileNames, ArticlesAndPercentPartsMakeTheSingularAndThePlural)
{
    allocateTileData();
    // Text between two percent signs belongs to the plural; after a slash inside them comes the
    // singular's text. "loa%ves/f%" gives "loaves" and "loaf", and "apple%s%" adds its "s" to the
    // plural only. Both article flags together mean "the", the plural takes no article, and a
    // percent sign without a partner is dropped.
    struct Case {
        uint32_t flags;
        const char* name;
        const char* singular;
        const char* plural;
    } cases[] = {
        {0, "sword", "sword", "sword"},
        {TileFlag::ArticleA, "sword", "a sword", "sword"},
        {TileFlag::ArticleAn, "apple%s%", "an apple", "apples"},
        {TileFlag::ArticleA | TileFlag::ArticleAn, "sun", "the sun", "sun"},
        {TileFlag::ArticleA, "loa%ves/f%", "a loaf", "loaves"},
        {TileFlag::ArticleA, "pile%s% of hay", "a pile of hay", "piles of hay"},
        {0, "%es/%box", "box", "esbox"},
        {0, "bad%", "bad", "bad"},
    };
    for (const Case& c : cases) {
        ItemTileData& e = itemTileForWrite(77);
        e.flags = c.flags;
        // The cases share entry 77. Without the clearing, the tail of a longer name could stay
        // behind a shorter one; it also keeps a terminator after the up to 20 characters strncpy
        // copies.
        std::memset(e.name, 0, sizeof e.name);
        std::strncpy(e.name, c.name, 20);
        EXPECT_STREQ(CObjectManager::GetTileName(77, false), c.singular) << c.name;
        EXPECT_STREQ(CObjectManager::GetTileName(77, true), c.plural) << c.name;
    }
    freeTileData();
}

TEST_F(TablesTest, ANameOnlyChangeRewritesTheFileWithoutRefilingOrRebuilding)
{
    // 0x0A22 is 2594 = 81 * 32 + 2, so the lamp is record 2 of item group 81. 14612 is 456 * 32 +
    // 20, record 20 of group 456. The lamp gives light only through its flag, the brazier through
    // its graphic as well, which the end of the test separates.
    std::map<int, datagen::ItemTileEntry> items{{0x0A22, itemEntry(TileFlag::LightSource, 3, "lamp")},
                                                {14612, itemEntry(TileFlag::LightSource, 3, "brazier")}};
    write("tiledata.mul", datagen::buildTileData({}, items));
    ASSERT_TRUE(CObjectManager::LoadTileData());
    CObj* lamp = NewStaticObj(0x0A22);
    lamp->AddToWorld(10, 10, 0);
    CObj* brazier = NewStaticObj(14612);
    brazier->AddToWorld(11, 10, 0);
    ASSERT_TRUE(lamp->inLightList);
    // The group of the lamp (item group 81), as the update message hands it: host byte order.
    int group = 512 + 0x0A22 / 32;
    // The block is one whole group, header and 32 records. The other 31 entries are left at their
    // defaults, as in the file built above, and the lamp's flags and height repeat the loaded
    // ones, so its name is the only difference.
    std::vector<uint8_t> data = datagen::encodeItemTileGroup([&] {
        std::array<datagen::ItemTileEntry, 32> g{};
        g[0x0A22 % 32] = itemEntry(TileFlag::LightSource, 3, "brass lamp");
        return g;
    }());
    // Forgets what was recorded while the objects were placed, so the checks below see only what
    // SetItemTileData itself causes.
    dirty.clear();
    // Groups are numbered through both sections, the 512 land groups first, so item group 81 is
    // passed as 593.
    CObjectManager::SetItemTileData(group, data.data());
    EXPECT_STREQ(itemTile(0x0A22).name, "brass lamp");
    EXPECT_TRUE(dirty.empty()) << "nothing re-filed";
    EXPECT_TRUE(lamp->inLightList);
    // The file (the user's copy of it) holds the new name at the lamp's record.
    std::vector<uint8_t> file = testkit::readBinaryFile(std::string(FileManager::getWritePath()) + "tiledata.mul");
    ASSERT_EQ(file.size(), static_cast<size_t>(kTileDataFileBytes));
    // Item group 81 starts 81 * 1188 = 96228 bytes into the item section. The header (4), two
    // records (74) and the 17 bytes of fields before the name put the text 95 bytes further on.
    size_t at = static_cast<size_t>(kItemSectionOffset) + 81 * 1188 + 4 + (0x0A22 % 32) * 37 + 17;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at]), 10), "brass lamp");
    // The group's 4-byte header in the file must also equal the one handed in, which shows that
    // the block was written at its start and not only at its records.
    EXPECT_EQ(std::memcmp(&file[static_cast<size_t>(kItemSectionOffset) + 81 * 1188], data.data(), 4), 0);

    // Clearing the light flag takes the lamp out of the light list; the brazier's graphic always
    // gives light. The flags changed, so the lamp is re-filed too.
    data = datagen::encodeItemTileGroup([&] {
        std::array<datagen::ItemTileEntry, 32> g{};
        g[0x0A22 % 32] = itemEntry(0, 3, "dark lamp");
        return g;
    }());
    CObjectManager::SetItemTileData(group, data.data());
    EXPECT_FALSE(lamp->inLightList);
    EXPECT_FALSE(CObjectManager::lightList.contains(lamp));
    EXPECT_FALSE(dirty.empty());
    std::array<datagen::ItemTileEntry, 32> none{};
    data = datagen::encodeItemTileGroup(none);
    // This clears the flags of all 32 items of group 512 + 456 = 968, the brazier's among them, so
    // only its graphic number can keep it in the light list.
    CObjectManager::SetItemTileData(512 + 14612 / 32, data.data());
    EXPECT_TRUE(brazier->inLightList);
    CObjectManager::SetItemTileData(100, data.data());  // not an item group: refused
    EXPECT_NE(log().find("is not an item group"), std::string::npos);
}

TEST_F(TablesTest, ALandTextureChangeRedrawsTheTilesOfThatGraphic)
{
    write("tiledata.mul", datagen::buildTileData({{3, {0, 1, "grass"}}}, {}));
    ASSERT_TRUE(CObjectManager::LoadTileData());
    // Two neighbouring tiles of different graphics, 3 and 4, stand in the draw list. Both graphics
    // belong to group 0, so the update touches both records, but only graphic 3 gets another
    // texture.
    NewLandTile(3, 10, 10, 0)->AddToDrawList();
    NewLandTile(4, 11, 10, 0)->AddToDrawList();
    std::array<datagen::LandTileEntry, 32> group{};
    group[3] = {0, 1, "new grass"};  // the same texture: nothing to redraw
    std::vector<uint8_t> data = datagen::encodeLandTileGroup(group);
    dirty.clear();
    CObjectManager::SetLandTileData(0, data.data());
    EXPECT_STREQ(landTile(3).name, "new grass");
    EXPECT_TRUE(dirty.empty());
    group[3] = {0, 2, "new grass"};
    data = datagen::encodeLandTileGroup(group);
    CObjectManager::SetLandTileData(0, data.data());
    EXPECT_EQ(landTile(3).texture, 2);
    // Exactly one entry: the tile of graphic 3. Its neighbour's record came in the same group but
    // kept its texture, so it must not be redrawn.
    EXPECT_EQ(dirty.size(), 1u);
}

// ---- animation data

class AnimDataTest : public TablesTest {
public:
    CObj* animated(int graphic, int x)
    {
        // The flag is set before the object is made and placed, so the object is an animated one
        // from the start. Tests call writeAnimData before this, so the record is already loaded
        // too.
        tile(graphic).flags = TileFlag::Animated;
        CObj* o = NewStaticObj(graphic);
        o->AddToWorld(x, 10, 0);
        return o;
    }
    void writeAnimData(const std::map<int, datagen::AnimDataEntry>& records)
    {
        write("animdata.mul", datagen::buildAnimData(records));
        LoadAnimData();
    }
    static datagen::AnimDataEntry entry(std::vector<int8_t> frames, uint8_t interval, uint8_t start)
    {
        // The count is taken from the list, so an empty list makes a record with a frame count of
        // zero. The values are offsets added to the object's graphic, not graphics themselves.
        datagen::AnimDataEntry e;
        for (size_t i = 0; i < frames.size(); ++i) e.frames[i] = frames[i];
        e.frameCount = static_cast<uint8_t>(frames.size());
        e.interval = interval;
        e.startInterval = start;
        return e;
    }
};

TEST_F(AnimDataTest, AnObjectStepsOnTheTicksItsIntervalAndStartPick)
{
    writeAnimData({{100, entry({0, 1, 2, 3, 4, 5}, 4, 1)}});
    CObj* fire = animated(100, 5);
    // The tick is global and keeps running between tests. It decides the phase of the steps, so
    // the expected ticks below hold only when counting begins at zero.
    animCrap::tick = 0;
    std::vector<int> stepped;
    int last = fire->graphicIncrement;
    for (int t = 1; t <= 12; ++t) {
        animCrap::Update();
        if (fire->graphicIncrement != last) stepped.push_back(static_cast<int>(animCrap::tick));
        last = fire->graphicIncrement;
    }
    // With interval 4 and start 1 the object steps when tick + 1 is a multiple of 4: at 3, 7 and
    // 11. Three steps bring it to frame 3 with offset 3, hence graphic 103 in the next check.
    EXPECT_EQ(stepped, (std::vector<int>{3, 7, 11}));
    EXPECT_EQ(fire->DisplayedGraphic(), 103);
}

TEST_F(AnimDataTest, ObjectsOfOneGraphicShareTheFrameAndACountOfZeroShowsOffsetZero)
{
    // Graphic 201 has no frames at all. Its object must stay at offset 0 and the update must cope
    // with the zero count, while graphic 200 steps on every tick.
    writeAnimData({{200, entry({10, 20, 30}, 1, 0)}, {201, entry({}, 1, 0)}});
    CObj* a = animated(200, 5);
    CObj* b = animated(200, 6);
    CObj* still = animated(201, 7);
    animDataRecordForWrite(201).frames[0] = 0;
    for (int t = 0; t < 7; ++t) {
        animCrap::Update();
        EXPECT_EQ(a->graphicIncrement, b->graphicIncrement);
        EXPECT_EQ(still->graphicIncrement, 0);
    }
    // Seven updates over three frames end at index 1. Two objects use this graphic, so an index
    // advanced once per object would stand at 14 % 3 = 2 instead: the frame belongs to the record
    // and moves once per update.
    EXPECT_EQ(animDataRecord(200).currentFrame, 7 % 3);
}

TEST_F(AnimDataTest, FrameCountsAndFramesFromTheFileStayInsideTheRecord)
{
    datagen::AnimDataEntry wild;
    // The offsets equal their own indexes, 0 to 63, so a shown offset outside that range would
    // mean a frame taken from outside the record.
    for (int i = 0; i < 64; ++i) wild.frames[static_cast<size_t>(i)] = static_cast<int8_t>(i);
    // The count and the start frame both lie past the 64 frames a record holds. Loading must bring
    // the count down to 64 and the current frame below it, before any update uses them as an
    // index.
    wild.frameCount = 250;
    wild.startFrame = 200;
    wild.interval = 1;
    writeAnimData({{300, wild}});
    EXPECT_EQ(animDataRecord(300).frameCount, 64);
    EXPECT_LT(animDataRecord(300).currentFrame, 64);
    CObj* o = animated(300, 5);
    // At interval 1, 130 updates go round the 64 frames twice and two steps more, so the wrap from
    // the last frame to the first is passed as well.
    for (int t = 0; t < 130; ++t) {
        animCrap::Update();
        ASSERT_GE(o->graphicIncrement, 0);
        ASSERT_LT(o->graphicIncrement, 64);
    }
}

TEST_F(AnimDataTest, WithoutTheFileNothingAnimatesAndNothingFails)
{
    LoadAnimData();
    // The records exist without a file and carry the default interval. Their frames are zero, so
    // the forty updates below leave the object at its own graphic.
    EXPECT_EQ(animDataRecord(0x0DE3).interval, kDefaultAnimInterval);
    CObj* o = animated(0x0DE3, 5);
    for (int t = 0; t < 40; ++t) animCrap::Update();
    EXPECT_EQ(o->graphicIncrement, 0);
    // No error of the animation data's (this test has no art either, which the bounds ask for).
    for (const std::string& line : testkit::splitLines(log()))
        if (line.find("ZQReport::error") != std::string::npos) {
            // Leaving out the first letter lets the search match both "Anim" and "anim" in a
            // reported line.
            EXPECT_EQ(line.find("nim"), std::string::npos) << line;
        }
}

TEST_F(AnimDataTest, AReleasedObjectLeavesTheAnimatedListAndHiddenOnesAreSkipped)
{
    writeAnimData({{400, entry({0, 1}, 1, 0)}});
    CObj* a = animated(400, 5);
    CObj* b = animated(400, 6);
    a->Release();
    EXPECT_FALSE(CObjectManager::animatedList.contains(a));
    b->RemoveFromDrawList();  // not listed: hidden
    animCrap::Update();
    // With frames {0, 1} and interval 1, one update would bring a listed object to offset 1. Zero
    // therefore shows that the object was skipped, not that no step was due.
    EXPECT_EQ(b->graphicIncrement, 0);
    EXPECT_FALSE(b->inList);
}

TEST(Seasons, TheFixedSeasonSubstitutesNothing)
{
    // The ids include both ends of the graphic range, 0 and 0x3FFF, the last entry of the tile
    // tables.
    for (int id : {0, 3, 1000, 0x3FFF}) {
        EXPECT_EQ(SeasonLandGraphic(id), id);
        EXPECT_EQ(SeasonItemGraphic(id), id);
    }
}

// ---- the patch file

TEST(WorldPatches, TheDemoPatchesLandInTheRealTablesAtStartUp)
{
    // This test uses no fixture, so it starts and shuts down the parts itself. The file manager
    // comes first because the loaders find their files through it.
    ZQReport::start();
    FileManager::useInstallFolder(testkit::demoInstallDir());
    FileManager::startup();
    CObjectManager::startup();
    LoadAnimData();
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();
    const datagen::DemoContents& demo = datagen::demoContents();
    // CObjectManager::startup only marks the tile table to be read, so this lookup reads it at the
    // latest, and reading it moves the waiting patches in. The check that the store is empty has
    // to come after it.
    EXPECT_STREQ(itemTile(demo.patchedItem).name, demo.patchedItemName.c_str());
    EXPECT_TRUE(verdataPatchStore().itemTiles.empty()) << "no longer kept aside";
    EXPECT_EQ(animDataRecord(demo.animatedGraphic).frameCount, demo.animatedFrames);
    CDHDCache::shutdown();
    CObjectManager::shutdown();
    FileManager::shutdown();
}

TEST_F(TablesTest, PatchesReadBeforeTheTablesAreAppliedWhenTheyLoad)
{
    write("tiledata.mul", datagen::buildTileData({}, {{40, itemEntry(0, 1, "from the file")}}));
    // The patch goes into the store directly, before either table is loaded. LoadTileData must
    // then put it over the name the file gives item 40. There is no "animdata.mul" here, so record
    // 41 shows that patches also land over the default records.
    ItemTilePatch p;
    std::strcpy(p.name, "from the patch");
    verdataPatchStore().patchItemTile(40, p);
    AnimDataPatch a;
    a.frameCount = 2;
    a.interval = 3;
    verdataPatchStore().patchAnimData(41, a);
    ASSERT_TRUE(CObjectManager::LoadTileData());
    LoadAnimData();
    EXPECT_STREQ(itemTile(40).name, "from the patch");
    EXPECT_EQ(animDataRecord(41).interval, 3);
}

// The start marks both tables to be read on first use: each reader reads the file first, once, so
// no order of calls finds a table unread or reads over what was written into it.
TEST_F(TablesTest, AfterTheStartTheFirstReaderOfATableReadsItsFileFirst)
{
    // The files fill land 7, item 40 and animation record 41, while the readers below ask for
    // entry 1. Finding the values afterwards shows that the first access loads the whole table,
    // not just the entry asked for.
    write("tiledata.mul", datagen::buildTileData({{7, {0x11, 4, "water"}}}, {{40, itemEntry(0x800, 3, "from the file")}}));
    write("animdata.mul", datagen::buildAnimData({{41, datagen::AnimDataEntry{}}}));
    struct Case {
        const char* reader;
        std::function<void()> read;
    };
    const Case tileReaders[] = {
        {"itemTile", [] { (void)itemTile(1); }},
        {"landTile", [] { (void)landTile(1); }},
        {"itemTileForWrite", [] { (void)itemTileForWrite(1); }},
        {"landTileForWrite", [] { (void)landTileForWrite(1); }},
        {"allocateTileData", [] { allocateTileData(); }},
        {"IsContainerTile", [] { (void)CObjectManager::IsContainerTile(1); }},
        {"NewStaticObj", [] { NewStaticObj(1)->Release(); }},
        {"loadTileDataIfPending", [] { loadTileDataIfPending(); }},
    };
    for (const Case& c : tileReaders) {
        SCOPED_TRACE(c.reader);
        // Freeing the tables and starting again puts the load back to pending for each reader.
        // Otherwise the first one would have read the file for all those after it.
        freeTileData();
        CObjectManager::startup();
        ASSERT_TRUE(tileDataLoadPending());
        EXPECT_EQ(landTileData, nullptr) << "nothing read at the start";
        c.read();
        EXPECT_FALSE(tileDataLoadPending());
        // The raw table pointers are used on purpose: the accessors would read the file themselves
        // and hide a reader that had failed to do so.
        ASSERT_NE(itemTileData, nullptr);
        EXPECT_STREQ(itemTileData[40].name, "from the file");
        EXPECT_EQ(landTileData[7].flags, 0x11u);
        // Written after the read: a later reader finds the write, the file is not read again.
        itemTileForWrite(40).height = 99;
        // Neither this call nor the lookup after it may read again; a second read would put the
        // file's height of 3 back in place of 99.
        loadTileDataIfPending();
        EXPECT_EQ(itemTile(40).height, 99);
    }
    const Case animReaders[] = {
        {"animDataRecord", [] { (void)animDataRecord(1); }},
        {"animDataRecordForWrite", [] { (void)animDataRecordForWrite(1); }},
        {"LoadAnimDataIfPending", [] { LoadAnimDataIfPending(); }},
    };
    for (const Case& c : animReaders) {
        SCOPED_TRACE(c.reader);
        // The animation table is not freed between rounds. It still holds the interval 5 written
        // by the round before, so the 0 expected below also shows that the file was read anew.
        CObjectManager::startup();
        ASSERT_TRUE(animDataLoadPending());
        c.read();
        EXPECT_FALSE(animDataLoadPending());
        EXPECT_EQ(animDataRecord(41).interval, 0) << "the file's record, not the default";
        animDataRecordForWrite(41).interval = 5;
        LoadAnimDataIfPending();
        EXPECT_EQ(animDataRecord(41).interval, 5);
    }
    // Shutting down must withdraw both pending marks, or a later lookup would still set off a
    // read.
    CObjectManager::shutdown();
    EXPECT_FALSE(animDataLoadPending());
    EXPECT_FALSE(tileDataLoadPending());
}

// Bytes read into a table while its load is pending are not overwritten by the file afterwards.
TEST_F(TablesTest, BytesReadIntoAPendingTableStayOverTheFile)
{
    write("tiledata.mul", datagen::buildTileData({}, {{40, itemEntry(0, 1, "from the file")}, {41, itemEntry(0, 1, "kept")}}));
    auto animEntry = [](uint8_t frames, uint8_t interval) {
        datagen::AnimDataEntry e;
        e.frameCount = frames;
        e.interval = interval;
        return e;
    };
    write("animdata.mul", datagen::buildAnimData({{41, animEntry(2, 3)}}));
    CObjectManager::startup();
    std::vector<uint8_t> image = datagen::buildTileData({}, {{40, itemEntry(0, 1, "from the bytes")}});
    // Items 40 and 41 are records 8 and 9 of item group 1. Skipping group 0, the 4-byte header and
    // 9 records of 37 bytes ends the image exactly behind item 40.
    image.resize(static_cast<size_t>(kItemSectionOffset + kItemGroupBytes) + 4 + 9 * 37);  // ends before item 41
    // The load is still pending here. The file has to be read before the bytes are laid over it;
    // the other way round, item 40 would end up with the file's name.
    readTileData(image.data(), image.size());
    EXPECT_STREQ(itemTile(40).name, "from the bytes");
    EXPECT_STREQ(itemTile(41).name, "kept") << "entries after the bytes' end come from the file";
    std::vector<uint8_t> anim = datagen::buildAnimData({{41, animEntry(4, 9)}});
    // The same rule for the animation table: the file gives record 41 the interval 3, the bytes
    // give 9, and the bytes must win.
    readAnimData(anim.data(), anim.size());
    EXPECT_EQ(animDataRecord(41).interval, 9);
    CObjectManager::shutdown();
}

// The patch file's groups wait in the store while a table is unread and land in it when it is read;
// once it is read they go straight in.
TEST_F(TablesTest, PatchesGivenWhileATableWaitsLandWhenItIsRead)
{
    write("tiledata.mul", datagen::buildTileData({}, {{40, itemEntry(0, 1, "from the file")}}));
    CObjectManager::startup();
    ItemTilePatch p;
    std::strcpy(p.name, "from the patch");
    AnimDataPatch a;
    a.frameCount = 2;
    a.interval = 3;
    // As LoadVersionFile hands them out: to the target the tables' owners set.
    verdataTargets().tileData ? verdataTargets().tileData->patchItemTile(40, p) : verdataPatchStore().patchItemTile(40, p);
    verdataTargets().animData ? verdataTargets().animData->patchAnimData(41, a)
                              : verdataPatchStore().patchAnimData(41, a);
    // The store is looked at directly, before any table lookup, because the first lookup below
    // reads the table and empties it.
    EXPECT_EQ(verdataPatchStore().itemTiles.count(40), 1u) << "kept aside while the table is unread";
    EXPECT_STREQ(itemTile(40).name, "from the patch");
    EXPECT_EQ(animDataRecord(41).interval, 3);
    EXPECT_TRUE(verdataPatchStore().itemTiles.empty());
    EXPECT_TRUE(verdataPatchStore().animData.empty());
    EXPECT_EQ(verdataTargets().tileData, &tileDataPatchTarget());
    EXPECT_EQ(verdataTargets().animData, &animDataPatchTarget());
    std::strcpy(p.name, "later");
    // The table has been read by now, so the target writes straight into it and the new name shows
    // without another load.
    verdataTargets().tileData->patchItemTile(40, p);
    EXPECT_STREQ(itemTile(40).name, "later");
    CObjectManager::shutdown();
}

// ---- regions

class RegionsTest : public TablesTest {
public:
    static datagen::RegionEntry region(uint16_t id, const std::string& name)
    {
        datagen::RegionEntry r;
        r.id = id;
        r.name = name;
        // The numbers alternate in sign so that a reader treating them as unsigned fails, and the
        // single fields carry different values so that swapped ones show.
        r.numbers = {1, -2, 3, -4, 5, -6};
        r.secondName = name + "-2";
        r.a = 11;
        r.b = 12;
        r.c = 13;
        r.d = 14;
        r.e = 15;
        return r;
    }
};

TEST_F(RegionsTest, TheFirstWordPicksTheRecordLayout)
{
    // 0xFACE marks the named layout and the tested words above it, 0xFACF and 0xFFFF, the extended
    // one. A plain file has no mark and begins with its first record. hasSecond covers the second
    // name with a and d; hasC covers c and e, which only the extended layout stores.
    struct Case {
        datagen::RegionLayout layout;
        uint16_t word;
        bool hasSecond, hasC;
    } cases[] = {{datagen::RegionLayout::Named, 0xFACE, true, false},
                 {datagen::RegionLayout::Extended, 0xFACF, true, true},
                 {datagen::RegionLayout::Extended, 0xFFFF, true, true},
                 {datagen::RegionLayout::Plain, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        RegionManager::clear();
        write("regions.mul", datagen::buildRegions(c.layout, {region(7, "Vale"), region(8190, "Dunes")}, c.word));
        RegionManager::readRegionsIntoMemory();
        ASSERT_EQ(RegionManager::count(), 2);
        // The second record is the one examined: it is found only if the first was read with the
        // right length for its layout.
        const RegionRecord* r = RegionManager::get(8190);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->name, "Dunes");
        EXPECT_EQ(r->numbers[1], -2);
        EXPECT_EQ(r->numbers[5], -6);
        EXPECT_STREQ(r->secondName, c.hasSecond ? "Dunes-2" : "");
        EXPECT_EQ(r->a, c.hasSecond ? 11 : 0);
        EXPECT_EQ(r->d, c.hasSecond ? 14 : 0);
        EXPECT_EQ(r->c, c.hasC ? 13 : 0);
        EXPECT_EQ(r->e, c.hasC ? 15 : 0);
    }
}

TEST_F(RegionsTest, AFirstWordJustBelowTheMarkIsTheStartOfAPlainRecord)
{
    // The bytes CD FA read as 0xFACD, one below the lowest mark, so they must be taken as part of
    // a name. The literal is split because "a" and "b" are hexadecimal digits and would otherwise
    // be drawn into the escape before them.
    std::vector<uint8_t> bytes = datagen::buildRegions(datagen::RegionLayout::Plain, {region(3, "\xCD\xFA" "ab")});
    write("regions.mul", bytes);  // the name's first two bytes read as 0xFACD
    RegionManager::readRegionsIntoMemory();
    ASSERT_NE(RegionManager::get(3), nullptr);
    EXPECT_STREQ(RegionManager::get(3)->name, "\xCD\xFA" "ab");
}

TEST_F(RegionsTest, LaterRecordsReplaceEarlierOnesAndIdsOutsideTheTableAreDropped)
{
    write("regions.mul", datagen::buildRegions(datagen::RegionLayout::Named,
                                                {region(5, "old"), region(9000, "far"), region(5, "new")}));
    RegionManager::readRegionsIntoMemory();
    // Three records are read but one is counted: the second record with id 5 replaces the first
    // without adding to the count, and id 9000 does not fit the table.
    EXPECT_EQ(RegionManager::count(), 1);
    EXPECT_STREQ(RegionManager::get(5)->name, "new");
    EXPECT_EQ(RegionManager::get(9000), nullptr);
}

TEST_F(RegionsTest, ATruncatedFileKeepsEveryCompleteRecord)
{
    std::vector<uint8_t> bytes = datagen::buildRegions(
        datagen::RegionLayout::Extended, {region(1, "one"), region(2, "two"), region(3, "three")});
    // The 2-byte mark, two whole records of 107 bytes and 106 bytes of the third: one byte short,
    // so the third must be dropped entirely.
    bytes.resize(2 + 107 * 2 + 106);
    write("regions.mul", bytes);
    RegionManager::readRegionsIntoMemory();
    EXPECT_EQ(RegionManager::count(), 2);
    EXPECT_EQ(RegionManager::get(3), nullptr);
    write("regions.mul", {0xCE});  // not even the first word
    RegionManager::clear();
    RegionManager::readRegionsIntoMemory();
    EXPECT_EQ(RegionManager::count(), 0);
}

TEST_F(RegionsTest, NamesThatFillTheirFortyBytesAreTerminated)
{
    std::string full(40, 'n');
    write("regions.mul", datagen::buildRegions(datagen::RegionLayout::Named, {region(9, full)}));
    RegionManager::readRegionsIntoMemory();
    EXPECT_EQ(std::strlen(RegionManager::get(9)->name), 40u);
    // The second name is built as the 40 letters plus "-2", 42 characters, and only 40 fit its
    // field. The loaded string must end there and not run on into the fields behind it.
    EXPECT_EQ(std::strlen(RegionManager::get(9)->secondName), 40u);
}

TEST_F(RegionsTest, StartUpReadsTheFileAndFindsTheGotoCommand)
{
    RegionManager::startup();  // no file
    EXPECT_NE(log().find("RegionManager::readRegionsIntoMemory: cannot open file 'regions.mul'."), std::string::npos);
    EXPECT_EQ(RegionManager::count(), 0);
    EXPECT_EQ(RegionManager::gotoCommandRow, -1);
    write("regions.mul", datagen::buildRegions(datagen::RegionLayout::Plain, {region(1, "a")}));
    // Stands in for the command table. It folds case, so the test does not depend on how the
    // caller spells the command, and answers 12 for "goto" alone, so a row of 12 proves which
    // command was asked for.
    RegionManager::findDotCommand = [](const char* command) {
        std::string c = command;
        for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return c == "goto" ? 12 : -1;
    };
    RegionManager::startup();
    EXPECT_EQ(RegionManager::count(), 1);
    EXPECT_EQ(RegionManager::gotoCommandRow, 12);
    // The hook is static and would otherwise stay set for the tests that follow.
    RegionManager::findDotCommand = nullptr;
}

// ---- the inspector shows what the client reads

TEST(WorldInspect, TheVerbsShowTheDemoTablesAsTheClientHoldsThem)
{
    const std::string demo = testkit::demoInstallDir();
    const datagen::DemoContents& contents = datagen::demoContents();
    // The inspector runs as a process of its own on the demo install. The name it prints is the
    // patched one, so it has to apply the patch file as the client does, and the singular adds the
    // article from the flags.
    testkit::ProcessResult tiles =
        testkit::runProcess({ZQ_INSPECT_BINARY, "tiledata", "--data", demo, "item", std::to_string(contents.patchedItem)});
    ASSERT_EQ(tiles.exitCode, 0) << tiles.err;
    EXPECT_NE(tiles.out.find("name='" + contents.patchedItemName + "'"), std::string::npos) << tiles.out;
    EXPECT_NE(tiles.out.find("singular='an " + contents.patchedItemName + "'"), std::string::npos) << tiles.out;

    testkit::ProcessResult anim = testkit::runProcess({ZQ_INSPECT_BINARY, "animdata", "--data", demo, "--steps", "4",
                                                       std::to_string(contents.animatedGraphic)});
    ASSERT_EQ(anim.exitCode, 0) << anim.err;
    EXPECT_NE(anim.out.find("frames=" + std::to_string(contents.animatedFrames)), std::string::npos) << anim.out;
    std::string g = std::to_string(contents.animatedGraphic), g1 = std::to_string(contents.animatedGraphic + 1),
                g2 = std::to_string(contents.animatedGraphic + 2);
    // Four steps show the offsets 0, 1, 1 and 2, so the list must keep a step on which the picture
    // stays the same and not print only the changes.
    EXPECT_NE(anim.out.find("shown=" + g + "," + g1 + "," + g1 + "," + g2), std::string::npos) << anim.out;

    testkit::ProcessResult regions = testkit::runProcess({ZQ_INSPECT_BINARY, "regions", "--data", demo});
    ASSERT_EQ(regions.exitCode, 0) << regions.err;
    EXPECT_NE(regions.out.find("regions=" + std::to_string(contents.regions.size())), std::string::npos);
    for (const auto& [id, name] : contents.regions)
        EXPECT_NE(regions.out.find(std::to_string(id) + " name='" + name + "'"), std::string::npos) << regions.out;

    // "stone" stands where the section name "item" stood above. An unknown section must end in
    // exit code 2, not in empty output with success.
    EXPECT_EQ(testkit::runProcess({ZQ_INSPECT_BINARY, "tiledata", "--data", demo, "stone", "1"}).exitCode, 2);
}

}  // namespace
