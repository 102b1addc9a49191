// The main of every test binary. Each test starts as if it ran in a process of its own: fresh,
// empty XDG folders, and the process-wide state of the client put back when the test ends. So a
// binary run whole gives the same results as each of its tests run alone, and binaries running in
// parallel never share configuration, logs, caches or lock files.
#include "support/temp_dir.h"
#include "support/test_env.h"

#include "base/report.h"
#include "platform/credential_store.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace testkit {

namespace {
std::unique_ptr<TempDir> g_processDir;
}

const std::string& processDir() { return g_processDir->path(); }

}  // namespace testkit

namespace {

const char* const kUserFolders[] = {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"};

// Gives each test its own user folders and, when it ends, forgets what the client kept for the
// whole process: the report log (its file, its instance lock) and the memory credential store.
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
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        ZQReport::log().reset();
        platform::CredentialStore::resetMemoryStore();
        if (!std::getenv("ZQ_KEEP_TEST_DIRS")) testkit::removeTree(m_testDir);
    }

private:
    std::string m_testDir;
    int m_count = 0;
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
