// The hardware profile, the version constants and the integer ring.
#include "base/intring.h"
#include "platform/settings.h"
#include "platform/sysinfo.h"
#include "platform/system.h"
#include "window/hwprofile.h"
#include "window/version.h"
#include "window/window_hooks.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Starts and stops the platform around each test, so a system description set by one test is
// replaced or gone before the next relies on it.
struct Headless : testing::Test {
    void SetUp() override
    {
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Headless;
        ASSERT_TRUE(platform::init(opts, nullptr));
    }
    void TearDown() override { platform::shutdown(); }

    // A baseline machine whose values all fit the record unclamped; tests change single fields of
    // their copy. Sizes are written in megabytes and shifted by 20 bits into bytes, so 512 << 20
    // should be gathered as 512 again.
    platform::SystemInfo machine()
    {
        platform::SystemInfo i;
        i.processorFamily = 6;
        i.processorCount = 2;
        i.processorMHz = 400;
        i.videoDescription1 = "x11 opengl";
        i.totalMemoryBytes = uint64_t(512) << 20;
        i.largestFixedDiskBytes = uint64_t(20000) << 20;
        i.timeZoneBiasMinutes = -60;
        return i;
    }
};

// A record holding something in every field, as one used before would.
HWProfile usedRecord()
{
    // Fills the record with junk so that a field the gathering forgets to write shows up as 0xAB
    // or 'z'. The texts are filled to their last byte and have no terminator left.
    HWProfile p;
    p.processorType = p.nProcessors = 0xAB;
    p.processorClock = p.totalRAMInMB = p.largestPartitionInMB = 0xABAB;
    p.timeZoneBias = 0x0BADBEEF;
    for (char* t : {p.szVideoCardDescrip1, p.szVideoCardDescrip2, p.szModemManufacturer, p.szModemDescrip})
        std::memset(t, 'z', HWProfile::kTextSize);
    return p;
}

// The first two fields are what the machine reports, the last two what the record must hold for
// it.
struct ProcessorCase {
    int family;
    uint32_t mhz;
    uint8_t type;
    uint16_t clock;
};

class Processors : public Headless, public testing::WithParamInterface<ProcessorCase> {};

TEST_P(Processors, TypeAndClockFollowTheProcessor)
{
    platform::SystemInfo i = machine();
    i.processorFamily = GetParam().family;
    i.processorMHz = GetParam().mhz;
    platform::setHeadlessSystemInfo(i);
    HWProfile p;
    ASSERT_TRUE(GatherHWProfile(p));
    EXPECT_EQ(p.processorType, GetParam().type);
    EXPECT_EQ(p.processorClock, GetParam().clock);
}

// gtest finds this by argument-dependent lookup and prints it when a case fails, instead of the
// raw bytes; it has to stay in the namespace of ProcessorCase.
void PrintTo(const ProcessorCase& c, std::ostream* os) { *os << "family " << c.family << " at " << c.mhz << " MHz"; }

// Families 3 to 6 give types 1 to 4, and the families outside that range tried here, 0 and 15,
// give 4 as well. The clock is passed on up to and including 750.
INSTANTIATE_TEST_SUITE_P(HWProfile, Processors,
                         testing::Values(ProcessorCase{3, 33, 1, 33}, ProcessorCase{4, 66, 2, 66},
                                         ProcessorCase{5, 200, 3, 200}, ProcessorCase{6, 400, 4, 400},
                                         ProcessorCase{0, 750, 4, 750},   // unknown family; 750 still counts
                                         ProcessorCase{15, 800, 4, 0},    // above 750 MHz: 0
                                         ProcessorCase{6, 0, 4, 0}));

// Values too large must stop at the field's maximum and not wrap: cut to 8 bits 300 processors
// would read as 44, and cut to 16 bits 70000 MB would read as 4464.
TEST_F(Headless, GatheringFillsEveryFieldAndClampsWhatDoesNotFit)
{
    platform::SystemInfo i = machine();
    i.processorCount = 300;
    i.totalMemoryBytes = uint64_t(70000) << 20;         // more than 16 bits of megabytes
    i.largestFixedDiskBytes = uint64_t(4000000) << 20;  // a 4 TB disk
    // 40 characters for a 32-byte field: 31 are kept and the last byte ends the text.
    i.videoDescription1 = std::string(40, 'v');
    i.videoDescription2 = "HDMI-2";
    platform::setHeadlessSystemInfo(i);
    HWProfile p = usedRecord();
    ASSERT_TRUE(GatherHWProfile(p));
    EXPECT_EQ(p.nProcessors, 255);
    EXPECT_EQ(p.totalRAMInMB, 65535);
    EXPECT_EQ(p.largestPartitionInMB, 65535);
    EXPECT_EQ(p.timeZoneBias, -60);
    EXPECT_EQ(std::string(p.szVideoCardDescrip1), std::string(31, 'v'));  // keeps its terminator
    EXPECT_STREQ(p.szVideoCardDescrip2, "HDMI-2");
    EXPECT_STREQ(p.szModemManufacturer, "");  // no modem
    EXPECT_STREQ(p.szModemDescrip, "");
}

// Processor type and clock are already filled in when the missing time zone ends the gathering;
// memory and video text are not. Those must be zero and not the junk of usedRecord, so the record
// has to be cleared before anything is gathered.
TEST_F(Headless, WithoutTheTimeZoneGatheringFailsAndLeavesTheRestZero)
{
    platform::SystemInfo i = machine();
    i.timeZoneBiasMinutes.reset();
    platform::setHeadlessSystemInfo(i);
    HWProfile p = usedRecord();
    EXPECT_FALSE(GatherHWProfile(p));
    EXPECT_EQ(p.processorType, 4);
    EXPECT_EQ(p.processorClock, 400);
    EXPECT_EQ(p.totalRAMInMB, 0);
    EXPECT_EQ(p.timeZoneBias, 0);
    EXPECT_STREQ(p.szVideoCardDescrip1, "");
}

// Pins the byte layout. Numbers are little-endian, so the clock 400 (0x0190) is stored as 0x90,
// 0x01. The four texts take 32 bytes each from offset 5, which puts the fourth at 5 + 3 * 32 = 101
// and the end at 133. Bytes 133, 138 and 139 are zero filler in front of the numbers at 134 and
// 140.
TEST_F(Headless, TheRecordHasItsFieldsAtTheirOffsets)
{
    platform::setHeadlessSystemInfo(machine());
    HWProfile p;
    ASSERT_TRUE(GatherHWProfile(p));
    // The gathering leaves the modem texts empty, so one is set by hand to make its offset
    // visible.
    std::strcpy(p.szModemDescrip, "56k");
    uint8_t b[HWProfile::kSize];
    p.serialize(b);
    EXPECT_EQ(b[0], 0);  // the message builder's
    EXPECT_EQ(b[1], 4);
    EXPECT_EQ(b[2] | (b[3] << 8), 400);
    EXPECT_EQ(b[4], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 5)), "x11 opengl");
    EXPECT_EQ(b[5 + 31], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 101)), "56k");
    EXPECT_EQ(b[133], 0);
    EXPECT_EQ(b[134] | (b[135] << 8), 512);
    EXPECT_EQ(b[136] | (b[137] << 8), 20000);
    EXPECT_EQ(b[138], 0);
    EXPECT_EQ(b[139], 0);
    // The top byte is widened to unsigned first, because it is 0xFF here and shifting that by 24
    // does not fit an int. -60 is stored as C4 FF FF FF.
    int32_t bias = static_cast<int32_t>(b[140] | (b[141] << 8) | (b[142] << 16) | (uint32_t(b[143]) << 24));
    EXPECT_EQ(bias, -60);

    HWProfile back;
    ASSERT_TRUE(HWProfile::deserialize(b, sizeof b, back));
    EXPECT_TRUE(back == p);
    // One byte too few must be refused.
    EXPECT_FALSE(HWProfile::deserialize(b, sizeof b - 1, back));
}

TEST_F(Headless, AStoredProfileReadsBackEqualAndAChangeShows)
{
    platform::setHeadlessSystemInfo(machine());
    HWProfile stored;
    EXPECT_FALSE(LoadHWProfile(stored));  // nothing stored yet: counts as different
    HWProfile now;
    ASSERT_TRUE(GatherHWProfile(now));
    ASSERT_TRUE(SaveHWProfile(now));
    EXPECT_EQ(platform::Settings::get("HWProfile/processorClock").value_or(""), "400");
    EXPECT_EQ(platform::Settings::get("HWProfile/szVideoCardDescrip1").value_or(""), "x11 opengl");
    ASSERT_TRUE(LoadHWProfile(stored));
    EXPECT_TRUE(stored == now);

    // Doubling the memory changes one field of the record, and that alone must make the two
    // profiles unequal.
    platform::SystemInfo more = machine();
    more.totalMemoryBytes = uint64_t(1024) << 20;
    platform::setHeadlessSystemInfo(more);
    HWProfile later;
    ASSERT_TRUE(GatherHWProfile(later));
    EXPECT_FALSE(later == stored);
}

TEST_F(Headless, AMissingOrMalformedValueFailsTheLoad)
{
    platform::setHeadlessSystemInfo(machine());
    HWProfile now;
    ASSERT_TRUE(GatherHWProfile(now));
    // Each row spoils one value: removed, too big for 8 bits, followed by letters, negative, or
    // empty where a number belongs. The modem text is empty in the gathered profile too, yet a
    // missing key still counts as a failure. An overlong text is refused here, whereas the
    // gathering shortens it.
    const struct {
        const char* key;
        const char* value;  // null: removed
    } cases[] = {
        {"HWProfile/timeZoneBias", nullptr},      {"HWProfile/processorType", "256"},
        {"HWProfile/processorClock", "12abc"},    {"HWProfile/totalRAMInMB", "-1"},
        {"HWProfile/nProcessors", ""},            {"HWProfile/szModemDescrip", nullptr},
        {"HWProfile/szVideoCardDescrip2", "an adapter name far longer than thirty-one characters"},
    };
    for (const auto& c : cases) {
        // Writes the whole profile anew each round, which repairs the key spoilt by the round
        // before, so only the current row can cause the failure.
        ASSERT_TRUE(SaveHWProfile(now));
        if (c.value) platform::Settings::set(c.key, c.value);
        else platform::Settings::remove(c.key);
        HWProfile loaded;
        EXPECT_FALSE(LoadHWProfile(loaded)) << c.key;
    }
}

// Describes the real machine, so only bounds can be checked. The video driver is chosen through
// the environment before init, since SDL reads it while starting, and its name must turn up in the
// first video text.
TEST(HWProfileSdl, TheMachineIsDescribed)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::InitOptions opts;
    opts.backend = platform::BackendKind::Sdl;
    ASSERT_TRUE(platform::init(opts, nullptr));
    HWProfile p;
    ASSERT_TRUE(GatherHWProfile(p));
    EXPECT_GE(p.nProcessors, 1);
    EXPECT_GT(p.totalRAMInMB, 0);
    EXPECT_NE(std::string(p.szVideoCardDescrip1).find("dummy"), std::string::npos);
    EXPECT_GE(p.processorType, 1);
    EXPECT_LE(p.processorType, 4);
    platform::shutdown();
}

// Each base is the previous base plus the previous count, as in 299592 + 65536 = 365128, and the
// last range ends at 376570 + 4096 = 380666. Changing one count therefore moves every base after
// it.
TEST(Version, RangesFollowOneAnother)
{
    CVersionManager::startup();
    EXPECT_STREQ(kClientVersionText, "1.26.4a");
    const struct {
        CVersionManager::Range range;
        int32_t base, count;
    } ranges[] = {
        {CVersionManager::BelowArt, 0, 299592},     {CVersionManager::Art, 299592, 65536},
        {CVersionManager::TileData, 365128, 1024},  {CVersionManager::AnimData, 366152, 2048},
        {CVersionManager::Update0x44, 368200, 128}, {CVersionManager::Regions, 368328, 8192},
        {CVersionManager::Update0x94, 376520, 50},  {CVersionManager::Update0x92, 376570, 4096},
    };
    for (const auto& r : ranges) {
        EXPECT_EQ(CVersionManager::base(r.range), r.base);
        EXPECT_EQ(CVersionManager::count(r.range), r.count);
    }
    EXPECT_EQ(CVersionManager::endOfSpace(), 380666);
}

TEST(Version, TheVersionLineGoesToTheJournal)
{
    std::string line;
    windowHooks().addSystemText = [&](const char* t) { line = t; };
    ShowVersionLine();
    EXPECT_EQ(line, "ZQ Version 1.26.4a.");
    EXPECT_EQ(ReturnZero(), 0);
}

// An empty ring answers 0. Push does not move the current position, so after 8, 30, 42 the current
// value is still 8, and Next steps first and then reads.
TEST(IntRing, NextGoesRoundAndAFullRingRefusesMore)
{
    IntRing ring;
    EXPECT_EQ(ring.Current(), 0);
    EXPECT_EQ(ring.Next(), 0);
    ring.Push(8);
    ring.Push(30);
    ring.Push(42);
    EXPECT_EQ(ring.Current(), 8);
    EXPECT_EQ(ring.Next(), 30);
    EXPECT_EQ(ring.Next(), 42);
    EXPECT_EQ(ring.Next(), 8);  // after the third, the first
    ring.Clear();
    // Of the 40 values the first 32, 0 to 31, are kept and the rest are dropped, not written over
    // the oldest. After kCapacity - 1 steps the ring is at 31, and one more returns to 0.
    for (int i = 0; i < 40; ++i) ring.Push(i);
    EXPECT_EQ(ring.count(), IntRing::kCapacity);
    for (int i = 0; i < IntRing::kCapacity - 1; ++i) ring.Next();
    EXPECT_EQ(ring.Current(), 31);
    EXPECT_EQ(ring.Next(), 0);
}

}  // namespace

#include "support/process.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

namespace {

// Runs the inspect program as a separate process, before and after this process saves a profile.
// Both sides use the dummy video driver, as a different video text would make the stored profile
// differ from the gathered one.
TEST(HWProfileInspect, ShowsTheGatheredProfileAndTheStoredOnesState)
{
    testkit::ProcessResult r = testkit::runProcess({ZQ_INSPECT_BINARY, "hwprofile"}, {{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_TRUE(r.exited && r.exitCode == 0) << r.err;
    EXPECT_NE(r.out.find("gathered:\n  processorType "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stored: none\n"), std::string::npos) << r.out;

    // Store what this machine gathers, as the log-in does after sending it.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::InitOptions opts;
    opts.backend = platform::BackendKind::Sdl;
    ASSERT_TRUE(platform::init(opts, nullptr));
    HWProfile now;
    ASSERT_TRUE(GatherHWProfile(now));
    ASSERT_TRUE(SaveHWProfile(now));
    platform::shutdown();
    r = testkit::runProcess({ZQ_INSPECT_BINARY, "hwprofile"}, {{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_TRUE(r.exited && r.exitCode == 0) << r.err;
    EXPECT_NE(r.out.find("stored: same\n"), std::string::npos) << r.out;
    // An extra argument must be rejected with exit code 2.
    EXPECT_EQ(testkit::runProcess({ZQ_INSPECT_BINARY, "hwprofile", "extra"}).exitCode, 2);
}

}  // namespace
