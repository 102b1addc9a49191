// Desktop save and restore: the file read record by record and written back byte for byte (the
// records of windows this build does not have are kept and written unchanged), damaged files, the
// file names and refused names, a save that cannot be written, and the reopening of containers.
#include "recording_connection.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "base/report.h"
#include "config/config.h"
#include "config/config_file.h"
#include "datagen/desktop_writer.h"
#include "gfx/graphic_manager.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
#include "platform/clock.h"
#include "support/files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kPlayer = 0x11;

// Builds the sample desktop as file bytes for the given character. Another serial, such as 0x99,
// makes a file that belongs to someone else. The check is EXPECT because ASSERT cannot be used in
// a function that returns a value.
Bytes sampleBytes(uint32_t serial = kPlayer)
{
    Bytes b;
    EXPECT_TRUE(datagen::buildDesktop(serial, datagen::sampleDesktop(), b));
    return b;
}

std::string asText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The desktop code keeps its state, kind handlers and links in globals, so the fixture clears them
// both before and after each test, and no test depends on what another left behind.
class Desktop : public testing::Test {
protected:
    // Time in milliseconds. It stands still until a test moves it, so the three-second waits are
    // exact.
    platform::ManualClock clock{1'000'000};
    std::vector<std::string> told;

    void SetUp() override
    {
        ZQReport::start();
        platform::setClock(&clock);
        ResetDesktopState();
        ClearDesktopKinds();
        desktopLinks() = DesktopLinks{};
        desktopLinks().playerSerial = [] { return kPlayer; };
        desktopLinks().tellUser = [this](const char* t) { told.push_back(t); };
        theApp().setWorldEntered(true);
        // Slot 0 makes the file name "desktop.zq1", the name the tests below write and read
        // directly.
        config().DefaultChar = 0;
    }
    void TearDown() override
    {
        ResetDesktopState();
        // A test's handler may hold references to that test's locals, which are already gone here,
        // so it must not stay registered.
        ClearDesktopKinds();
        // The tellUser link holds this fixture's pointer and other links may refer to test locals,
        // so none may outlive the test.
        desktopLinks() = DesktopLinks{};
        theApp().setWorldEntered(false);
        CGumpManager::shutdown();
        deleteAllConnections();
        config() = ClientConfig{};
        // The clock is a member of the fixture and dies with it, so the global pointer has to be
        // withdrawn first.
        platform::setClock(nullptr);
    }
    // A file that cannot be read comes back as no bytes, the same as an empty one.
    static Bytes fileBytes(const std::string& rel)
    {
        std::string text;
        if (!readClientFile(rel, text)) return {};
        return Bytes(text.begin(), text.end());
    }
    // Moves the clock and then runs one app update at the new time: 3 adds 3000 ms.
    void nextSeconds(int s)
    {
        clock.advance(static_cast<uint64_t>(s) * 1000);
        theApp().Update(true);
    }
};

TEST_F(Desktop, EveryKindReadAndWrittenBackByteForByte)
{
    Bytes b = sampleBytes();
    DesktopFile f;
    ASSERT_TRUE(ReadDesktopFile(b.data(), b.size(), f));
    EXPECT_EQ(f.playerSerial, kPlayer);
    ASSERT_EQ(f.records.size(), datagen::sampleDesktop().size());
    // Indexes 2 and 9 are places in datagen's sample, so reordering that list breaks these checks.
    EXPECT_EQ(f.records[2].kind, DSK_TEXT);
    EXPECT_EQ(f.records[2].width, 320);
    EXPECT_EQ(f.records[9].kind, DSK_SPELLBOOK);
    EXPECT_EQ(f.records[9].page, 2);
    EXPECT_EQ(f.records[9].serial, 0x40000102u);
    EXPECT_EQ(WriteDesktopFile(f), b);

    // Every kind's record alone, with values in every byte of its fields.
    for (uint8_t kind = 0; kind < kDesktopKinds; ++kind) {
        // Four bytes of player serial, then the kind byte. The fields follow, as many bytes as the
        // layout gives for that kind.
        Bytes one = {0x11, 0, 0, 0, kind};
        // Values run 0x81, 0x82 and so on, so neighbouring bytes differ and have the top bit set.
        // A field read too narrow, in the wrong order or with its sign lost would change the bytes
        // written back.
        for (int i = 0; i < desktopLayout(kind).bytes; ++i) one.push_back(static_cast<uint8_t>(0x81 + i));
        DesktopFile g;
        ASSERT_TRUE(ReadDesktopFile(one.data(), one.size(), g));
        ASSERT_EQ(g.records.size(), 1u) << desktopKindName(kind);
        EXPECT_EQ(WriteDesktopFile(g), one) << desktopKindName(kind);
    }
}

TEST_F(Desktop, DamagedFiles)
{
    Bytes b = sampleBytes();
    DesktopFile f;
    // Cut inside the last record: the read ends before it.
    ASSERT_TRUE(ReadDesktopFile(b.data(), b.size() - 3, f));
    // A cut file still reads successfully. The flag is what tells it from a whole one, and the
    // complete records before the cut stay usable.
    EXPECT_TRUE(f.truncated);
    EXPECT_EQ(f.records.size(), datagen::sampleDesktop().size() - 1);
    // Kind bytes of 17 and up are skipped one by one.
    Bytes odd(b.begin(), b.begin() + 4);
    // The stray bytes go between the serial and the first record, so the reader has to find the
    // start of the records again after them.
    odd.insert(odd.end(), {17, 0xFF, 200});
    odd.insert(odd.end(), b.begin() + 4, b.end());
    ASSERT_TRUE(ReadDesktopFile(odd.data(), odd.size(), f));
    EXPECT_EQ(f.skippedBytes, 3);
    // The same DesktopFile held one record fewer from the read before, so the exact count also
    // shows that a read replaces the old records instead of adding to them.
    EXPECT_EQ(f.records.size(), datagen::sampleDesktop().size());
    // Too short for the serial.
    EXPECT_FALSE(ReadDesktopFile(b.data(), 3, f));
}

TEST_F(Desktop, RecordsOfWindowsNotBuiltAreWrittenBackUnchanged)
{
    ASSERT_TRUE(writeClientFile("desktop.zq1", asText(sampleBytes()), false));
    // No kind handlers are registered in this test, so the records fall to the kept list.
    CGumpManager::LoadDesktop();
    EXPECT_EQ(keptDesktopRecords().size(), 10u) << "all but the main window and the text popup";
    // Only the two containers and the spellbook wait in the queue; the paperdoll and skills have
    // placements but no entry here.
    EXPECT_EQ(desktopRestoreQueue(), (std::vector<uint32_t>{0x40000100, 0x40000102, 0x40000101}));
    ASSERT_EQ(desktopPlacements().size(), 5u) << "paperdoll, skills, two containers, a spellbook";
    EXPECT_TRUE(desktopPlacementsLoaded());

    // With the file gone, the bytes read below can only come from the save, which has to work from
    // memory.
    ASSERT_TRUE(std::filesystem::remove(clientFilePath("desktop.zq1")));
    CGumpManager::SaveDesktop();
    Bytes saved = fileBytes("desktop.zq1");
    DesktopFile want, got;
    Bytes sample = sampleBytes();
    ASSERT_TRUE(ReadDesktopFile(sample.data(), sample.size(), want));
    ASSERT_TRUE(ReadDesktopFile(saved.data(), saved.size(), got));
    ASSERT_EQ(got.records.size(), want.records.size());
    for (size_t i = 0; i < want.records.size(); ++i) {
        if (want.records[i].kind == DSK_WINDOW) continue;  // the main window as it is now
        EXPECT_TRUE(got.records[i] == want.records[i]) << i << " " << desktopKindName(want.records[i].kind);
    }
    // With the main window as the file had it, the bytes are the same.
    size_t window = 7;
    // Checked before the record is overwritten, so a reordered sample fails here and not as a
    // puzzling byte difference.
    ASSERT_EQ(got.records[window].kind, DSK_WINDOW);
    got.records[window] = want.records[window];
    EXPECT_EQ(WriteDesktopFile(got), sample);
}

TEST_F(Desktop, AClassThatJoinedWritesItsOwnRecordsAndKeepsNone)
{
    std::vector<DesktopRecord> restored;
    DesktopKindHandler status;
    // Save is offered a gump and returns false when it is not of this kind, in which case no
    // record is written for it.
    status.save = [](CGump* g, DesktopRecord& r) {
        if (!g->IsStatusGump()) return false;
        r.x = g->x;
        return true;
    };
    status.restore = [&](const DesktopRecord& r) { restored.push_back(r); };
    RegisterDesktopKind(DSK_STATUS, status);
    ASSERT_TRUE(writeClientFile("desktop.zq1", asText(sampleBytes()), false));
    CGumpManager::LoadDesktop();
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].y, 400);
    // A record handed to a handler must not be kept as well, or a status window closed since the
    // load would return with the next save.
    for (const DesktopRecord& r : keptDesktopRecords()) EXPECT_NE(r.kind, DSK_STATUS);
    CGumpManager::SaveDesktop();
    Bytes saved = fileBytes("desktop.zq1");
    DesktopFile got;
    ASSERT_TRUE(ReadDesktopFile(saved.data(), saved.size(), got));
    for (const DesktopRecord& r : got.records) EXPECT_NE(r.kind, DSK_STATUS) << "no status window is open";
}

TEST_F(Desktop, RestoreChecksWhatTheFileSays)
{
    std::vector<datagen::DesktopEntry> e;
    e.push_back({16, {0, 0, 10, 10, 1024, 768, 0}});  // an unsupported play size
    e.push_back({8, {0, 0, 200}});                    // no such spell
    // Spell 0 is the low edge and 200 lies past the high one; both icons are dropped, not kept for
    // the next save.
    e.push_back({8, {0, 0, 0}});
    // Sixty distinct serials, 0x40001000 to 0x4000103B, to run into the placement limit.
    for (int i = 0; i < 60; ++i) e.push_back({3, {i, i, static_cast<int64_t>(0x40001000 + i), 0}});
    Bytes b;
    ASSERT_TRUE(datagen::buildDesktop(kPlayer, e, b));
    ASSERT_TRUE(writeClientFile("desktop.zq1", asText(b), false));
    int w = GraphicManager::getGameplayWindowPixelWidth();
    CGumpManager::LoadDesktop();
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), w);
    EXPECT_EQ(desktopPlacements().size(), static_cast<size_t>(kMaxDesktopPlacements));
    for (const DesktopRecord& r : keptDesktopRecords()) EXPECT_NE(r.kind, DSK_SPELLICON);
    // Only the size is refused; the main window's placement is still waiting to be applied.
    EXPECT_TRUE(desktopWindowPlacementPending());

    // Another character's desktop is left alone.
    ResetDesktopState();
    ASSERT_TRUE(writeClientFile("desktop.zq1", asText(sampleBytes(0x99)), false));
    CGumpManager::LoadDesktop();
    EXPECT_TRUE(desktopPlacements().empty());
    EXPECT_TRUE(desktopRestoreQueue().empty());

    // A ghost asks for no paperdoll, container or spellbook.
    ResetDesktopState();
    appHooks().playerIsGhost = [] { return true; };
    ASSERT_TRUE(writeClientFile("desktop.zq1", asText(sampleBytes()), false));
    CGumpManager::LoadDesktop();
    // Put back at once, because TearDown does not reset the app hooks.
    appHooks() = AppHooks{};
    EXPECT_TRUE(desktopRestoreQueue().empty());
    for (const DesktopPlacement& p : desktopPlacements()) EXPECT_NE(p.kind, DSK_PAPERDOLL);
}

TEST_F(Desktop, FileNamesAndRefusedNames)
{
    EXPECT_EQ(desktopFileName(), "desktop.zq1");
    config().DefaultChar = 4;
    // Slots count from 0 and file names from 1, so slot 4 gives zq5. Slot 5 has no numbered file
    // and uses the account, shard and character names, which are still unset at the next check.
    EXPECT_EQ(desktopFileName(), "desktop.zq5");
    config().DefaultChar = 5;
    EXPECT_EQ(desktopFileName(), "");
    config().AcctID = "acct";
    config().ShardName = "Shard One";
    config().PlayerName = "Hero";
    EXPECT_EQ(desktopFileName(), "Desktop/acct/Shard One/Hero/desktop.zqs");
    CGumpManager::SaveDesktop();
    EXPECT_FALSE(fileBytes("Desktop/acct/Shard One/Hero/desktop.zqs").empty()) << "the folders are made";

    // Dot names, both separators and a control character: each could leave the character's folder,
    // add a level or make an invalid name. An empty result means there is no file to use.
    for (const char* bad : {"..", ".", "a/b", "a\\b", "tab\there"}) {
        config().PlayerName = bad;
        EXPECT_EQ(desktopFileName(), "") << bad;
    }
    told.clear();
    CGumpManager::SaveDesktop();
    CGumpManager::SaveDesktop();
    EXPECT_EQ(told.size(), 1u) << "the user is told once";
}

TEST_F(Desktop, ASaveThatCannotBeWrittenIsSkipped)
{
    // A folder where the file should be: the write cannot replace it.
    std::filesystem::remove(clientFilePath("desktop.zq1"));
    std::filesystem::create_directories(clientFilePath("desktop.zq1"));
    CGumpManager::SaveDesktop();
    CGumpManager::SaveDesktop();
    EXPECT_EQ(told.size(), 1u);
    // The failed saves must leave what stood in the way untouched.
    EXPECT_TRUE(std::filesystem::is_directory(clientFilePath("desktop.zq1")));
    // Outside the world nothing is saved.
    theApp().setWorldEntered(false);
    // The folder is empty, so remove takes it away. Otherwise the last check would find it whether
    // or not a save was made.
    std::filesystem::remove(clientFilePath("desktop.zq1"));
    CGumpManager::SaveDesktop();
    EXPECT_FALSE(std::filesystem::exists(clientFilePath("desktop.zq1")));
}

TEST_F(Desktop, ContainersReopenBackpackFirstOneEveryThreeSeconds)
{
    testkit::RecordingConnection conn;
    ASSERT_TRUE(conn.open());
    const uint32_t pack = 0x40000100, bag = 0x40000101, book = 0x40000102;
    // Stands for the world's objects. A serial missing from it is reported as not found, which is
    // how the book goes missing later.
    std::vector<uint32_t> existing = {pack};
    desktopLinks().backpackSerial = [] { return 0x40000100u; };
    desktopLinks().findObject = [&](uint32_t s, bool& inside) {
        inside = std::find(existing.begin(), existing.end(), s) != existing.end();
        return inside;
    };
    nextSeconds(1);
    ASSERT_TRUE(writeClientFile("desktop.zq1", asText(sampleBytes()), false));
    CGumpManager::LoadDesktop();
    // Emptied here so that each later take shows only what ReopenNextContainer sent.
    conn.take();  // the paperdoll and status requests

    CGumpManager::ReopenNextContainer();
    EXPECT_TRUE(conn.take().empty()) << "within 3 seconds of the load";
    nextSeconds(3);
    CGumpManager::ReopenNextContainer();
    std::vector<Bytes> sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    // 0x06 and then the serial, high byte first: 0x40000100 becomes 40 00 01 00.
    EXPECT_EQ(sent[0], (Bytes{0x06, 0x40, 0x00, 0x01, 0x00})) << "the backpack's use request";

    // The backpack's window opens and is placed; the bag now exists, the book went to the bank.
    CGump packGump(0, 0, nullptr, nullptr, 0, 50, 50);
    // The saved place is looked up by serial, and the gump moves from (0, 0) to the sample's (60,
    // 70).
    CGumpManager::PlaceRestoredGump(pack, &packGump, nullptr);
    EXPECT_EQ(packGump.x, 60);
    EXPECT_EQ(packGump.y, 70);
    existing.push_back(bag);
    nextSeconds(3);
    CGumpManager::ReopenNextContainer();  // the book is gone: dropped
    EXPECT_TRUE(conn.take().empty());
    EXPECT_EQ(desktopRestoreQueue(), std::vector<uint32_t>{bag});
    // No time has passed since the book was dropped, yet the bag is requested: dropping an entry
    // sends nothing and does not start another three-second wait.
    CGumpManager::ReopenNextContainer();
    sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x06, 0x40, 0x00, 0x01, 0x01}));
    CGump bagGump(0, 0, nullptr, nullptr, 0, 50, 50);
    CGumpManager::PlaceRestoredGump(bag, &bagGump, nullptr);
    // The book never opened, so an entry that was dropped does not hold the restore open.
    EXPECT_TRUE(desktopRestoreDone());
    (void)book;
}

}  // namespace
