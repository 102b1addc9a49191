// The main of every test binary: each run gets fresh XDG folders of its own, so that tests running
// in parallel never share configuration, logs, caches or lock files.
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto root = std::make_unique<testkit::TempDir>("zqtest-env");
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        std::string dir = root->path() + "/" + var;
        ::mkdir(dir.c_str(), 0700);
        ::setenv(var, dir.c_str(), 1);
    }
    int result = RUN_ALL_TESTS();
    root.reset();
    return result;
}
