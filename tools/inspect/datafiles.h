// The data files as the client opens them, for the verbs that read items and records: the install
// folder (--data DIR), the second folder (--cd DIR), the file manager, the data cache and the patches.
#pragma once

#include "verbs.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct DataFolders {
    std::string data;  // --data DIR: the install folder
    std::string cd;    // --cd DIR: the second folder (optional)
};
// Reads "--data DIR [--cd DIR] FILE_ID N"; false after printing why (bad arguments).
bool parseFileArguments(const InspectArgs& args, const char* verb, DataFolders& folders, int32_t& fileId,
                        int32_t& n);
// Brings the data folders up as the client does: the client options' install folder, the file
// manager, the data cache and the patch file. Every verb that reads the install starts with it.
void openDataFiles(const DataFolders& folders);
void closeDataFiles();

// The SHA-256 of the bytes as 64 lowercase hex digits.
std::string sha256Hex(const uint8_t* bytes, size_t length);
