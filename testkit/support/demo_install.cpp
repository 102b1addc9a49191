#include "support/demo_install.h"

#include "datagen/demo.h"
#include "support/test_env.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

namespace testkit {

std::string demoInstallDir()
{
    static std::string dir;
    if (!dir.empty()) return dir;
    std::string path = processDir() + "/demo-install";
    // Under CTest the demo install is written once for the whole run (the test "demo-install") and
    // each test process copies it, which costs a small fraction of writing it anew. The copy is
    // the process's own, so nothing a test does to it reaches another process.
    const char* shared = std::getenv("ZQ_TEST_DEMO_INSTALL");
    std::error_code ec;
    if (shared && *shared && std::filesystem::is_directory(shared, ec)) {
        std::filesystem::copy(shared, path, std::filesystem::copy_options::recursive, ec);
        if (ec) {
            ADD_FAILURE() << "cannot copy the demo install from " << shared << ": " << ec.message();
            return std::string();
        }
        dir = path;
        return dir;
    }
    std::string error;
    if (!datagen::writeDemoInstall(path, &error)) {
        ADD_FAILURE() << "cannot write the demo install: " << error;
        return std::string();
    }
    dir = path;
    return dir;
}

}  // namespace testkit
