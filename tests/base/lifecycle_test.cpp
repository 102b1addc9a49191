/*
 * Checks the stack of shutdown handlers: the order they run in, what happens when one runs the
 * stack again, and which ways of ending the process run them. The ending calls are made inside
 * EXPECT_EXIT, in a child process, so handlers pushed there never reach the parent's stack.
 */
#include "base/lifecycle.h"
#include "base/report.h"

#include "support/files.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Shared by the handlers, which capture nothing; each test that uses it clears it first.
std::vector<std::string> g_ran;

TEST(Lifecycle, HandlersRunNewestFirstAndOnlyOnce)
{
    g_ran.clear();
    lifecycle::pushShutdown("a", [] { g_ran.push_back("a"); });
    lifecycle::pushShutdown("b", [] { g_ran.push_back("b"); });
    lifecycle::pushShutdown("c", [] { g_ran.push_back("c"); });
    EXPECT_EQ(lifecycle::pendingShutdownNames(), (std::vector<std::string>{"a", "b", "c"}));
    lifecycle::runShutdownHandlers();
    lifecycle::runShutdownHandlers();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_TRUE(lifecycle::pendingShutdownNames().empty());
}

TEST(Lifecycle, AHandlerThatRunsTheStackItselfDoesNotRepeatItself)
{
    g_ran.clear();
    lifecycle::pushShutdown("first", [] { g_ran.push_back("first"); });
    lifecycle::pushShutdown("reentrant", [] {
        g_ran.push_back("reentrant");
        // The nested call runs "first", and the outer call then finds nothing left. A handler must
        // therefore be off the stack before it is called, or this one would call itself without
        // end.
        lifecycle::runShutdownHandlers();  // as a fatal report inside a handler would
    });
    lifecycle::runShutdownHandlers();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"reentrant", "first"}));
}

TEST(LifecycleDeathTest, ExitRunningHandlersRunsThemAndKeepsTheCode)
{
    EXPECT_EXIT(
        {
            lifecycle::pushShutdown("say", [] { std::fputs("handler ran\n", stderr); });
            lifecycle::exitRunningHandlers(0);
        },
        testing::ExitedWithCode(0), "handler ran");
}

TEST(LifecycleDeathTest, ExitImmediatelySkipsHandlersButKeepsTheLog)
{
    ZQReport::start();
    // The parent needs the path to read, after the child has ended, what the child logged. The
    // pattern ^$ demands an empty stderr, so the handler cannot have run.
    std::string path = ZQReport::log().currentPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EXIT(
        {
            lifecycle::pushShutdown("say", [] { std::fputs("handler ran\n", stderr); });
            ZQReport::message("the reason for ending\n");
            lifecycle::exitImmediately(1);
        },
        testing::ExitedWithCode(1), "^$");
    EXPECT_NE(testkit::readTextFile(path).find("the reason for ending"), std::string::npos);
}

TEST(LifecycleDeathTest, FatalReportRunsTheHandlers)
{
    EXPECT_EXIT(
        {
            lifecycle::pushShutdown("say", [] { std::fputs("handler ran\n", stderr); });
            ZQReport::fatal("gone\n");
        },
        testing::ExitedWithCode(lifecycle::kFatalExitCode), "gone(.|\n)*handler ran");
}

}  // namespace
