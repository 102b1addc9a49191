// The zq program aborted in a flood: a server sends one malformed message 5,000 times and the client
// is sent SIGABRT right after it has read them all. The report log it leaves tells how many came
// (three lines in full and the count it held, which the fatal signal's handler writes), and the
// program still ends by the signal.
#include "datagen/demo_world.h"
#include "datagen/keyfile_writer.h"
#include "shard/test_shard.h"

#include "support/demo_install.h"
#include "support/files.h"
#include "support/process.h"
#include "support/test_env.h"
#include "zq_test_paths.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace w = datagen::demoworld;

shard::Step send(shard::Bytes bytes)
{
    shard::Step s;
    s.kind = shard::Step::Send;
    s.bytes = std::move(bytes);
    return s;
}

TEST(CrashLog, ZqAbortedInAFloodOfOneBadMessageTellsHowManyCame)
{
    const std::string demo = testkit::demoInstallDir();
    datagen::KeyFileValues keys;
    ASSERT_TRUE(datagen::readKeyFile(demo + "/" + datagen::kKeyFileName, keys));
    shard::TestShard server(keys);
    ASSERT_TRUE(server.listen());
    shard::Scenario scenario;
    for (shard::Step::Kind k : {shard::Step::Accept, shard::Step::Seed, shard::Step::Game}) {
        shard::Step s;
        s.kind = k;
        scenario.steps.push_back(s);
    }
    // 8-bit speech with nothing after its length, 5,000 times; then UTF-16 speech as bare, whose
    // line says the client has read the flood.
    for (int i = 0; i < 5000; ++i) scenario.steps.push_back(send({0x1C, 0x00, 0x03}));
    scenario.steps.push_back(send({0xAE, 0x00, 0x03}));
    shard::Step close;
    close.kind = shard::Step::WaitClose;
    close.timeoutMs = shard::kWaitForever;
    scenario.steps.push_back(close);
    server.start(scenario);

    const std::string at = std::to_string(w::kStandX) + "," + std::to_string(w::kStandY) + "," + std::to_string(w::kStandZ);
    testkit::ChildProcess zq({ZQ_BINARY, "--headless", "--data", demo, "--world", at, "--world-server",
                              std::to_string(server.port()), "--exit-after-ms", "600000"});
    ASSERT_TRUE(zq.started());
    const std::string logPath = testkit::stateDir() + "/ZQReport0.log";
    ASSERT_TRUE(testkit::waitForFileContaining(logPath, "UTF-16 speech: message of 3 bytes is too short", 90000))
        << testkit::readTextFile(logPath);
    zq.signal(SIGABRT);
    const testkit::ProcessResult r = zq.wait(30000);
    server.stop();
    server.wait(10000);

    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, SIGABRT) << "the program ends by the signal, as it would without the log's handler";
    const std::string log = testkit::readTextFile(logPath);
    EXPECT_EQ(testkit::countOccurrences(log, "ZQReport::error: 8-bit speech: message of 3 bytes is too short; ignored.\n"), 3u);
    EXPECT_EQ(testkit::reportsIn(log, "8-bit speech: "), 5000u) << log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
    EXPECT_NE(log.find("ZQReport::fatal: ZQReport: the process ends on SIGABRT (signal 6).\n"), std::string::npos);
}

}  // namespace
