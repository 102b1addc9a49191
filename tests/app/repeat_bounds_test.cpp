// What a server or the messenger program can repeat: the whole client in this process in the demo
// world, each row of the repeat table (testkit/clientkit/repeat_rows.h) a message (or a messenger
// line) handed to its real handler 10,000 times, then frames of the real main loop. After them the
// row's windows are no more than its bound, the heap has grown by less than 50 MB, the report log
// by a short line per cause, the client still answers a ping, and each frame had a bounded amount
// to do: the windows of every kind, the gumps it drew, the entries of the draw list and those its
// world pass walked, the multi pieces it took into range or out of it. The frames' times are printed beside them and measured in the
// benchmark (bench/repeat_frames.cpp), never asserted.
#include "demo_world_fixture.h"
#include "shard_client_fixture.h"

#include "app/mainloop.h"
#include "appstate/app.h"
#include "base/frame_load.h"
#include "base/report.h"
#include "clientkit/repeat_rows.h"
#include "config/config.h"
#include "datagen/demo_world.h"
#include "gump/core/gump.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "ingame/trade_gump.h"
#include "net/message_catalogue.h"
#include "shard/world_messages.h"
#include "world/model/drawitem.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>
#include <typeinfo>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_TEST_ASAN 1
#endif
#ifdef ZQ_TEST_ASAN
// The sanitizer's own count of the bytes its allocator holds for the program.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

using clientkit::deliver;
using clientkit::kRepeats;
using clientkit::placeMobiles;
using clientkit::repeatRows;
using clientkit::Row;
using clientkit::rowFault;

constexpr size_t kMostGrowth = 50u << 20;
// The frames run after the first one that follows the repeats.
constexpr int kLaterFrames = 3;
// What the report log may grow by over the repeats: a short line per cause (a window closed for a
// new one, a list that is full), not one per repeat, which is 10,000 lines.
constexpr long kMostLogBytes = 16 << 10;
// What a frame after the repeats may have to do, counted by the frame's passes rather than timed
// (the times are the benchmark's: bench/repeat_frames.cpp). The floods that made frames of seconds
// left thousands of windows, effects or overhead texts to draw, or thousands of multi pieces in
// the world, or walked every multi piece each frame. What the rows' own bounds leave: at most 205
// windows (200 overhead texts), 513 gumps drawn (a board's 500 lines), 11,243 entries in the draw
// list (10,000 items in range) and 177,000 of them walked (the frame after 5,000 multis were
// placed, which repaints much of the view).
constexpr int kMostWindowsInAll = 300;
constexpr uint64_t kMostGumpsDrawn = 2'000;
constexpr size_t kMostDrawListEntries = 20'000;
constexpr uint64_t kMostDrawItemsWalked = 400'000;

// The size of the report log's file (0 when none is open).
long logBytes()
{
    const std::string path = ZQReport::log().currentPath();
    if (path.empty()) return 0;
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The bytes the heap holds for the program: the sanitizer's count under AddressSanitizer (whose
// allocator the C library's figures do not see), the C library's otherwise.
size_t heapInUse()
{
#ifdef ZQ_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// The processor time this thread has run, in milliseconds.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The demo world with the client's main loop.
class FrameTest : public shardclient::DemoWorldTest {
public:
    void startFrames()
    {
        m_loop.emplace(theApp());
        m_loop->begin();
    }
    // What a frame took: the main thread's processor time (printed, never asserted) and what the
    // frame step had to do, counted by its passes, with the windows and the draw list it left.
    struct Figures {
        double ms = 0;
        FrameLoad load;
        int windows = 0;              // the top-level gumps of every kind
        size_t drawListEntries = 0;   // the items of the draw list, which the world pass walks
    };
    // One pass of the loop that runs the whole frame step: due by the frame interval and past the
    // step's own gate (76 ms), without the catch-up of a late frame.
    Figures frame()
    {
        m_loop->begin();
        clock.advance(80);
        const double start = threadMs();
        EXPECT_TRUE(m_loop->pass());
        Figures f;
        f.ms = threadMs() - start;
        f.load = frameLoad();
        f.windows = CountTopLevelGumps([](const CGump&) { return true; });
        for (const auto& row : DrawMapThingie::table)
            for (const CDrawItem* cell : row)
                for (const CDrawItem* p = cell; p; p = p->nextDraw) ++f.drawListEntries;
        return f;
    }

private:
    std::optional<MainLoop> m_loop;
};

class RepeatBounds : public FrameTest, public testing::WithParamInterface<int> {
public:
    // The shard reads what the handlers send back (menu answers, chat requests) and answers none
    // of it beyond the demo world's own.
    static int topLevel(const std::function<bool(const CGump&)>& kind)
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (kind(*g)) ++n;
        return n;
    }
    static void closeAll(const std::function<bool(const CGump&)>& kind)
    {
        for (bool again = true; again;) {
            again = false;
            for (CGump* g = CGumpManager::head(); g; g = g->next)
                if (kind(*g)) {
                    delete g;
                    again = true;
                    break;
                }
        }
    }
};

// Each row is a test of its own (named by its row), so the rows run side by side in the shards.
TEST_P(RepeatBounds, KeepsItsWindowsMemoryAndFrameBounded)
{
    const Row& row = repeatRows().at(static_cast<size_t>(GetParam()));
    SCOPED_TRACE(row.name);
    rowFault().clear();
    startGame();
    if (HasFatalFailure()) return;
    startFrames();
    if (row.prepare) row.prepare();
    ASSERT_EQ(rowFault(), "");
    frame();  // the row's starting picture drawn
    const size_t before = heapInUse();
    const long logBefore = logBytes();
    const double sendStart = threadMs();
    for (int i = 0; i < kRepeats && rowFault().empty(); ++i) row.send(i);
    const double sendMs = threadMs() - sendStart;
    EXPECT_EQ(rowFault(), "");
    const Figures first = frame();
    // The frames after it: what the repeats left costs nothing lasting.
    std::vector<Figures> later;
    for (int i = 0; i < kLaterFrames; ++i) later.push_back(frame());
    const size_t after = heapInUse();
    const long logGrowth = logBytes() - logBefore;
    const int windows = topLevel(row.kind);
    double laterMs = 0;
    for (const Figures& f : later) laterMs = std::max(laterMs, f.ms);
    std::printf("%-56s %3d windows, %+8.1f MB, %8.1f ms for the repeats, %6.1f ms for the frame, %6.1f ms later, "
                "%+7ld log bytes\n",
                row.name, windows, (static_cast<double>(after) - static_cast<double>(before)) / (1 << 20), sendMs,
                first.ms, laterMs, logGrowth);
    std::printf("%-56s the frame: %d windows in all, %llu gumps drawn, %zu draw-list entries, %llu walked, %llu multi "
                "pieces\n",
                "", first.windows, static_cast<unsigned long long>(first.load.gumpsDrawn), first.drawListEntries,
                static_cast<unsigned long long>(first.load.drawItemsWalked),
                static_cast<unsigned long long>(first.load.multiPiecesRanged));
    EXPECT_LE(windows, row.mostWindows);
    EXPECT_LT(after > before ? after - before : 0, kMostGrowth);
    // What the frames had to do: no time is asserted (the times are the benchmark's).
    const size_t multiPieces = static_cast<size_t>(CObjectManager::multiList.count());
    auto boundedLoad = [&](const Figures& f, const char* which) {
        SCOPED_TRACE(which);
        EXPECT_LE(f.windows, kMostWindowsInAll);
        EXPECT_LE(f.load.gumpsDrawn, kMostGumpsDrawn);
        EXPECT_LE(f.drawListEntries, kMostDrawListEntries);
        EXPECT_LE(f.load.drawItemsWalked, kMostDrawItemsWalked);
        EXPECT_LE(f.load.multiPiecesRanged, multiPieces) << "each piece is taken into range or out of it once";
    };
    boundedLoad(first, "the frame after the repeats");
    for (const Figures& f : later) {
        boundedLoad(f, "a frame after it");
        EXPECT_EQ(f.load.multiPiecesRanged, 0u) << "a still player's frame walks no multi piece";
    }
    {
        const std::string log = testkit::readTextFile(ZQReport::log().currentPath());
        EXPECT_LT(logGrowth, kMostLogBytes) << "the log's end:\n" << log.substr(log.size() - std::min<size_t>(log.size(), 600));
    }
    if (row.listLength) {
        EXPECT_LE(row.listLength(), row.mostList);
    }
    // What the handlers asked of the shard (a status for every new health bar, say) and its answers
    // are exchanged before the client leaves: until the shard has sent nothing new for a while.
    clientkit::exchangeUntilQuiet(*shard, [this] { networkPass(); }, [this] { return networkStalled; });
    EXPECT_TRUE(answers()) << "the client still answers the server";
    closeAll(row.kind);
    frame();
    endGame();
}

// A row's test name: its place in the table and the words of its name.
std::string rowName(const testing::TestParamInfo<int>& info)
{
    std::string name = "Row" + std::to_string(info.param) + "_";
    bool gap = false;
    for (const char* c = repeatRows().at(static_cast<size_t>(info.param)).name; *c && name.size() < 60; ++c) {
        const bool word = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (word) {
            if (gap && name.back() != '_') name += '_';
            name += *c;
        }
        gap = !word;
    }
    return name;
}

// Trades past the bound: the one raised longest ago is closed as the player's right click closes a
// trade with offers, so the server reads its cancel (0x6F action 1 for the own offer's container);
// its window and its offers go at once, and the newer trades stay.
class TradeBound : public shardclient::DemoWorldTest {};

TEST_F(TradeBound, TheOldestTradeIsCancelledAsThePlayersCloseCancelsIt)
{
    startGame();
    if (HasFatalFailure()) return;
    constexpr uint32_t kPartners = 0x00050000, kOffers = 0x40090000;
    const int trades = CTradeGump::kMostOpen + 1;
    placeMobiles(kPartners, trades);
    for (int k = 0; k < trades; ++k) {
        const uint32_t own = kOffers + 2 * static_cast<uint32_t>(k), theirs = own + 1;
        for (uint32_t box : {own, theirs})
            deliver(shard::containerItem({box, datagen::demoworld::kChest, 0, 1, 0, 0, CObjectManager::player->serial, 0}));
        deliver(shard::tradeOpen(kPartners + static_cast<uint32_t>(k), own, theirs, "Someone"));
    }
    EXPECT_EQ(CountTopLevelGumps([](const CGump& g) { return g.IsTradeGump(); }), CTradeGump::kMostOpen);
    EXPECT_EQ(CObjectManager::FindObject(kOffers), nullptr) << "the oldest trade's offers went with it";
    EXPECT_NE(CObjectManager::FindObject(kOffers + 2), nullptr) << "the next trade stays";
    auto cancelled = [&] {
        for (const shard::Bytes& m : receivedOf(0x6F))
            if (m.size() >= 8 && m[3] == CTradeGump::kActionCancel &&
                (uint32_t{m[4]} << 24 | uint32_t{m[5]} << 16 | uint32_t{m[6]} << 8 | m[7]) == kOffers)
                return true;
        return false;
    };
    const auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(5));
    while (!cancelled() && std::chrono::steady_clock::now() < deadline) networkPass();
    EXPECT_TRUE(cancelled()) << "the server read the oldest trade's cancel";
    endGame();
}

// The tips a server sends without end write their number into "zq.cfg" once a frame at most: the
// flood of a frame leaves the file holding the last number, written once. Each write of a client
// file is a line of the debug level, which the test turns on to count them.
class TipSetting : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_wasDebugging = ZQReport::debugging();
        ZQReport::setDebugging(true);
    }
    void TearDown() override
    {
        ZQReport::setDebugging(m_wasDebugging);
        FrameTest::TearDown();
    }

private:
    bool m_wasDebugging = false;
};

TEST_F(TipSetting, ATipFloodWritesTheLastNumberOncePerFrame)
{
    startGame();
    if (HasFatalFailure()) return;
    startFrames();
    frame();
    auto writes = [] {
        const std::string log = testkit::readTextFile(ZQReport::log().currentPath());
        size_t n = 0;
        for (size_t at = log.find("LastTip."); at != std::string::npos; at = log.find("LastTip.", at + 1)) ++n;
        return n;
    };
    const size_t before = writes();
    for (int i = 0; i < 1000; ++i)
        deliver(shard::MessageWriter(0xA6).u8(0).u32(static_cast<uint32_t>(i)).u16(5).fixedText("a tip", 5).finish());
    EXPECT_EQ(writes(), before) << "nothing is written while the messages pour in";
    frame();
    EXPECT_EQ(writes(), before + 1) << "the frame writes the setting once";
    std::string kept;
    EXPECT_TRUE(getZQCfgDirective("LastTip", kept));
    EXPECT_EQ(kept, "999");
    frame();
    EXPECT_EQ(writes(), before + 1) << "an unchanged setting is not written again";
    endGame();
}

INSTANTIATE_TEST_SUITE_P(Rows, RepeatBounds, testing::Range(0, static_cast<int>(repeatRows().size())), rowName);

}  // namespace
