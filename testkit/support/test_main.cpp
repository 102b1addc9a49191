// The main of every test binary. Each test starts as if it ran in a process of its own: fresh,
// empty XDG folders, and the process-wide state of the client put back when the test ends. So a
// binary run whole gives the same results as each of its tests run alone, and binaries running in
// parallel never share configuration, logs, caches or lock files.
#include "support/temp_dir.h"
#include "support/test_env.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "net/client_sock.h"
#include "net/message_catalogue.h"
#include "platform/credential_store.h"
#include "platform/headless.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "window/mainwindow.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testkit {

namespace {
std::unique_ptr<TempDir> g_processDir;
}

const std::string& processDir() { return g_processDir->path(); }

}  // namespace testkit

namespace {

const char* const kUserFolders[] = {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"};

using Environment = std::map<std::string, std::string>;

Environment currentEnvironment()
{
    Environment env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    return env;
}

// Puts the environment back as it was: what a test set or removed (a locale, a search path, a
// program's option) does not reach the next test.
void restoreEnvironment(const Environment& saved)
{
    for (const auto& [name, value] : currentEnvironment())
        if (!saved.count(name)) ::unsetenv(name.c_str());
    for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
}

// Gives each test its own user folders and, when it ends, puts back the environment and what the
// client keeps for the whole process: the memory credential store, the settings store with its
// overrides, the recorded message boxes and the headless backend's controls, the message handlers
// modules installed, the connections with their seed and reconnect count, the main window's state
// with the screen's surfaces, the application object (its frame clock, its speech queue), the
// configuration's values, and last (the resets above may still report) the report log: its file
// closed, its instance lock given up.
class FreshProcessState : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        m_testDir = testkit::processDir() + "/test-" + std::to_string(++m_count);
        ::mkdir(m_testDir.c_str(), 0700);
        for (const char* var : kUserFolders) {
            std::string dir = m_testDir + "/" + var;
            ::mkdir(dir.c_str(), 0700);
            ::setenv(var, dir.c_str(), 1);
        }
        m_environment = currentEnvironment();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        platform::CredentialStore::resetMemoryStore();
        platform::Settings::forgetOverrides();
        platform::Settings::reload();
        platform::forgetRecordedMessageBoxes();
        platform::headless::resetControls();
        clearPacketHandlerOverrides();
        clearInstalledPacketHandlers();
        resetConnectionState();
        ResetMainWindowState();
        theApp() = CApp();
        config() = ClientConfig{};
        ZQReport::log().reset();
        restoreEnvironment(m_environment);
        if (!std::getenv("ZQ_KEEP_TEST_DIRS")) testkit::removeTree(m_testDir);
    }

private:
    std::string m_testDir;
    int m_count = 0;
    Environment m_environment;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testkit::g_processDir = std::make_unique<testkit::TempDir>("zqtest-env");
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    int result = RUN_ALL_TESTS();
    testkit::g_processDir.reset();
    return result;
}
