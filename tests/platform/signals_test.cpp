// SIGTERM and SIGINT end the client at any time: as the quit message while events are taken, and
// at once while a native modal box is up (no event is taken then). Each case runs in a child.
#include "platform/events.h"
#include "platform/system.h"
#include "platform/modal_wait.h"
#include "support/hang_guard.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Outcome {
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
    bool ended = false;
};

// Forks a child that installs the handlers, says it is ready on a pipe and runs `body`; sends it
// `sig` and waits (at most 10 s) for its end.
template <class Body>
Outcome signalChild(int sig, Body body)
{
    int ready[2];
    if (::pipe(ready) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        platform::installSignalHandlers();
        body(ready[1]);
        ::_exit(99);
    }
    ::close(ready[1]);
    char c = 0;
    const bool started = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    Outcome o;
    if (!started) return o;
    ::kill(pid, sig);
    int status = 0;
    for (auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10)); std::chrono::steady_clock::now() < deadline;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            o.ended = true;
            o.signalled = WIFSIGNALED(status);
            o.signal = o.signalled ? WTERMSIG(status) : 0;
            o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return o;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return o;
}

class Signals : public testing::TestWithParam<int> {};

TEST_P(Signals, WhileAModalBoxIsUpTheSignalEndsTheProcess)
{
    const Outcome o = signalChild(GetParam(), [](int ready) {
        platform::ModalWait box;
        (void)::write(ready, "r", 1);
        std::this_thread::sleep_for(std::chrono::seconds(30));  // a box nobody closes
        ::_exit(3);
    });
    ASSERT_TRUE(o.ended) << "the child still runs";
    EXPECT_TRUE(o.signalled);
    EXPECT_EQ(o.signal, GetParam());
}

TEST_P(Signals, OtherwiseTheSignalIsTheQuitMessage)
{
    const Outcome o = signalChild(GetParam(), [](int ready) {
        (void)::write(ready, "r", 1);
        for (int i = 0; i < 20000; ++i) {
            platform::Event e;
            if (platform::pollEvent(e) && e.kind == platform::EventKind::Quit) ::_exit(7);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::_exit(4);
    });
    ASSERT_TRUE(o.ended);
    EXPECT_FALSE(o.signalled);
    EXPECT_EQ(o.exitCode, 7) << "the loop took the quit message";
}

// The window's event wait is one long wait on SDL: the signal ends it at once.
TEST_P(Signals, ASignalEndsTheWindowsEventWait)
{
    const Outcome o = signalChild(GetParam(), [](int ready) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::InitOptions opts;
        opts.backend = platform::BackendKind::Sdl;
        if (!platform::init(opts, nullptr)) ::_exit(5);
        // Ready only once the wait below has begun.
        std::thread([ready] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            (void)::write(ready, "r", 1);
        }).detach();
        // Longer than the parent's wait for the end, so that a signal that does not end it shows.
        platform::waitForEvents(testkit::hangGuardMs(60'000u));
        platform::Event e;
        while (platform::pollEvent(e))
            if (e.kind == platform::EventKind::Quit) ::_exit(7);
        ::_exit(4);
    });
    ASSERT_TRUE(o.ended) << "the wait went on";
    EXPECT_FALSE(o.signalled);
    EXPECT_EQ(o.exitCode, 7);
}

INSTANTIATE_TEST_SUITE_P(Term, Signals, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& i) { return i.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

}  // namespace
