#include "support/demo_install.h"

#include "datagen/demo.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace testkit {

std::string demoInstallDir()
{
    static std::string dir;
    if (!dir.empty()) return dir;
    std::string path = processDir() + "/demo-install";
    std::string error;
    if (!datagen::writeDemoInstall(path, &error)) {
        ADD_FAILURE() << "cannot write the demo install: " << error;
        return std::string();
    }
    dir = path;
    return dir;
}

}  // namespace testkit
