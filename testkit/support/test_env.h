// Where a test's private XDG folders are (set up by the test main for each test).
#pragma once

#include <cstdlib>
#include <string>

namespace testkit {

inline std::string envDir(const char* var)
{
    const char* v = std::getenv(var);
    return v ? std::string(v) : std::string();
}
inline std::string stateDir() { return envDir("XDG_STATE_HOME") + "/zq"; }
inline std::string configDir() { return envDir("XDG_CONFIG_HOME") + "/zq"; }
inline std::string cacheDir() { return envDir("XDG_CACHE_HOME") + "/zq"; }
inline std::string runtimeDir() { return envDir("XDG_RUNTIME_DIR") + "/zq"; }

// A folder that lasts for the whole test process, for what is costly to make and never changed by
// a test (the demo install). Each test's own XDG folders and HOME are fresh and go when it ends.
const std::string& processDir();

}  // namespace testkit
