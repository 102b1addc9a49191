// The frames after a flood: for each row of the repeat table (testkit/clientkit/repeat_rows.h, the
// table the repeat test bounds), the whole client in the demo world against the test shard over
// loopback, the row's message (or messenger line) handed to its real handler 10,000 times, then
// the frames of the real main loop: the frame right after the repeats, the longest of the three
// after it, and, once the handlers' requests and the shard's answers are exchanged (the client
// drained), the longest of three more. The bound the repeat rule sets: no frame over a few hundred
// milliseconds, and frames within 100 ms once drained.
//
// Each row runs in a child process of its own (a fresh client, fresh user folders, as the test
// runs each row as a test of its own); the benchmark's time is the wall time of the frame right
// after the repeats, and its counters are (milliseconds) `repeats_ms` for the 10,000 messages,
// `frame_ms` and `frame_cpu_ms` (the main thread's processor time) for that frame, `later_ms`,
// `drained_ms` for the longest frames after it, and the frame's load (`windows`, `gumps_drawn`,
// `items_walked`: base/frame_load.h).
//
//   cmake --build build-rel --target bench_repeat_frames && build-rel/bench/bench_repeat_frames
//   build-rel/bench/bench_repeat_frames --benchmark_filter='0x1A'   # some rows
#include "app/localworld.h"
#include "app/mainloop.h"
#include "appstate/app.h"
#include "base/frame_load.h"
#include "base/options.h"
#include "clientkit/demo_client.h"
#include "clientkit/repeat_rows.h"
#include "datagen/demo_world.h"
#include "datagen/keyfile_writer.h"
#include "gump/core/gump.h"
#include "gump/core/gump_bounds.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "shard/test_shard.h"

#include "demo_island.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kLaterFrames = 3;

// What the child measured, written to the parent as one line of numbers.
struct RowFigures {
    double repeatsMs = 0, frameMs = 0, frameCpuMs = 0, laterMs = 0, drainedMs = 0;
    double windows = 0, gumpsDrawn = 0, itemsWalked = 0;
    bool ok = false;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wallMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The client's user folders under `root`, fresh, with the demo's settings after a first launch and
// without the tips window.
bool freshUserFolders(const fs::path& root, const std::string& install)
{
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        fs::create_directories(root / var);
        ::setenv(var, (root / var).c_str(), 1);
    }
    fs::create_directories(root / "XDG_CONFIG_HOME" / "zq");
    std::ofstream cfg(root / "XDG_CONFIG_HOME" / "zq" / "zq.cfg", std::ios::binary);
    cfg << readFile(install + "/zq.cfg") << "ClientFirstLaunch=no\r\nShowTips=no\r\n";
    return static_cast<bool>(cfg);
}

// Writes the figures to the parent as one line and ends the child at once: the client, its shard
// and their threads end with the process (the shard would otherwise wait for the client's close),
// and nothing of the parent's exit handlers (the demo install's removal) runs here.
[[noreturn]] void reportAndEnd(int fd, const RowFigures& f)
{
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%d %f %f %f %f %f %f %f %f\n", f.ok ? 1 : 0, f.repeatsMs, f.frameMs,
                                f.frameCpuMs, f.laterMs, f.drainedMs, f.windows, f.gumpsDrawn, f.itemsWalked);
    if (n > 0) (void)!::write(fd, line, static_cast<size_t>(n));
    ::_exit(0);
}

// Tells what kept the row from running and ends the child.
[[noreturn]] void failed(int fd, const clientkit::Row& row, const char* what)
{
    std::fprintf(stderr, "%s: %s did not take\n", row.name, what);
    reportAndEnd(fd, RowFigures{});
}

// The child's work: the row in a fresh client, its figures written to `fd`; the child ends there.
[[noreturn]] void runRow(const clientkit::Row& row, const fs::path& root, const std::string& install, int fd)
{
    RowFigures out;
    if (!freshUserFolders(root, install)) failed(fd, row, "the user folders");
    platform::InitOptions init;
    init.backend = platform::BackendKind::Headless;
    std::string error;
    if (!platform::init(init, &error)) failed(fd, row, "the platform");
    platform::ManualClock clock{1'000'000};
    platform::setClock(&clock);

    datagen::KeyFileValues keys;
    if (!datagen::readKeyFile(install + "/" + datagen::kKeyFileName, keys)) failed(fd, row, "the key file");
    shard::TestShard shard(keys);
    if (!shard.listen()) failed(fd, row, "the shard's port");
    shard::Scenario scenario;
    if (!clientkit::demoWorldLogInScenario(0x5EED0003, scenario, datagen::demoworld::kStandX,
                                           datagen::demoworld::kStandY, error))
        failed(fd, row, "the scenario");
    shard.start(scenario);

    ClientOptions options;
    if (!parseClientOptions(clientkit::demoClientArguments(install, datagen::demoworld::kStandX,
                                                           datagen::demoworld::kStandY, shard.port()),
                            options, error))
        failed(fd, row, "the options");
    // The loop polls the connection as zq's does, without waiting; the waits for the world and for
    // the exchange after the repeats wait on the socket between polls.
    clientkit::startClientSteps(options, pollCurrentConnection);
    auto pass = [] {
        pollCurrentConnection();
        if (CClientSock* sock = currentConnection(); sock && sock->handle() >= 0) {
            pollfd p{sock->handle(), POLLIN, 0};
            ::poll(&p, 1, 5);
        }
    };
    if (!EnterLocalWorld(options)) failed(fd, row, "the world entry");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!clientkit::demoWorldReady() && std::chrono::steady_clock::now() < deadline) pass();
    if (!clientkit::demoWorldReady()) failed(fd, row, "the demo world (no dog)");

    MainLoop loop(theApp());
    loop.begin();
    // One pass of the loop that runs the whole frame step (due, past the step's gate): its wall
    // time, and the main thread's processor time in `cpu`.
    auto frame = [&](double* cpu = nullptr) {
        loop.begin();
        clock.advance(80);
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        loop.pass();
        const double ms = wallMs(start);
        if (cpu) *cpu = threadCpuMs() - cpuStart;
        return ms;
    };
    clientkit::rowFault().clear();
    if (row.prepare) row.prepare();
    frame();  // the row's starting picture drawn
    const auto sendStart = std::chrono::steady_clock::now();
    for (int i = 0; i < clientkit::kRepeats && clientkit::rowFault().empty(); ++i) row.send(i);
    out.repeatsMs = wallMs(sendStart);
    out.frameMs = frame(&out.frameCpuMs);
    const FrameLoad load = frameLoad();
    out.gumpsDrawn = static_cast<double>(load.gumpsDrawn);
    out.itemsWalked = static_cast<double>(load.drawItemsWalked);
    out.windows = CountTopLevelGumps([](const CGump&) { return true; });
    for (int i = 0; i < kLaterFrames; ++i) out.laterMs = std::max(out.laterMs, frame());
    clientkit::exchangeUntilQuiet(shard, pass);
    for (int i = 0; i < kLaterFrames; ++i) out.drainedMs = std::max(out.drainedMs, frame());
    out.ok = clientkit::rowFault().empty();
    if (!out.ok) std::fprintf(stderr, "%s: %s\n", row.name, clientkit::rowFault().c_str());
    reportAndEnd(fd, out);
}

// The folder of the children's user folders, beside the demo install (made by the parent).
const fs::path& usersDir()
{
    static const fs::path dir = benchisland::scratchDir("repeat-frames-users");
    return dir;
}

// Runs the row in a child process and reads its figures back.
RowFigures runRowInChild(size_t index)
{
    const std::string& install = benchisland::demoInstall("repeat-frames");
    const fs::path root = usersDir() / ("row-" + std::to_string(index));
    int fds[2];
    RowFigures figures;
    if (::pipe(fds) != 0) return figures;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const clientkit::Row& row = clientkit::repeatRows().at(index);
        runRow(row, root, install, fds[1]);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    std::error_code ec;
    fs::remove_all(root, ec);
    int ok = 0;
    if (std::sscanf(text.c_str(), "%d %lf %lf %lf %lf %lf %lf %lf %lf", &ok, &figures.repeatsMs, &figures.frameMs,
                    &figures.frameCpuMs, &figures.laterMs, &figures.drainedMs, &figures.windows, &figures.gumpsDrawn,
                    &figures.itemsWalked) == 9)
        figures.ok = ok != 0;
    return figures;
}

void BM_RepeatFrames(benchmark::State& state, size_t index)
{
    for (auto _ : state) {
        const RowFigures f = runRowInChild(index);
        if (!f.ok) {
            state.SkipWithError("the row did not run (see its error above)");
            return;
        }
        state.SetIterationTime(f.frameMs / 1000.0);
        state.counters["repeats_ms"] = f.repeatsMs;
        state.counters["frame_ms"] = f.frameMs;
        state.counters["frame_cpu_ms"] = f.frameCpuMs;
        state.counters["later_ms"] = f.laterMs;
        state.counters["drained_ms"] = f.drainedMs;
        state.counters["windows"] = f.windows;
        state.counters["gumps_drawn"] = f.gumpsDrawn;
        state.counters["items_walked"] = f.itemsWalked;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The demo install is written once, before the first child; each child makes its own user
    // folders under the run's scratch folder.
    benchisland::demoInstall("repeat-frames");
    usersDir();
    const std::vector<clientkit::Row>& rows = clientkit::repeatRows();
    for (size_t i = 0; i < rows.size(); ++i)
        benchmark::RegisterBenchmark(rows[i].name, BM_RepeatFrames, i)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(usersDir(), ec);
    return 0;
}
