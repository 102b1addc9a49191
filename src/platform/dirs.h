// The writable per-user folders of the client (XDG base directories) and small file-system helpers.
#pragma once

#include <string>

namespace platform {

enum class UserDir {
    Config,   // $XDG_CONFIG_HOME/zq: zq.cfg, login.cfg, macros, desktops, settings
    State,    // $XDG_STATE_HOME/zq: report logs
    Cache,    // $XDG_CACHE_HOME/zq: the scratch cache file
    Runtime,  // $XDG_RUNTIME_DIR/zq: lock files (falls back to the state folder, which --config does not move)
};

// The folder's path without a trailing slash. The folder is created (mode 0700) when missing;
// an empty string means it could not be made.
std::string userDir(UserDir which);

// Replaces the config folder (the --config option). Call before anything reads userDir.
void setConfigDirOverride(const std::string& path);

// Creates a folder and its parents; true when it exists afterwards.
bool makeDirs(const std::string& path, unsigned mode = 0700);

// Joins two path pieces with one "/".
std::string joinPath(const std::string& a, const std::string& b);

// The full path of the running program's file (empty when the system does not tell).
std::string executablePath();

}  // namespace platform
