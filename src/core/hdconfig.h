// The install kind and the data settings that the data cache and the patch file read: the
// application's `hdConfig` (from the configuration key HdUsage), `CacheSize` and `UseVerData`.
// The values here are the ones the application's start-up leaves before it reads the
// configuration; the configuration reader sets them.
#pragma once

#include <cstdint>

enum class HdConfig {
    MaxHD,     // maximum install: every data file is read in place from the install folder
    CachedHD,  // the files found only in the second (CD) folder are read through the cache file
};

struct DataFileSettings {
    HdConfig hdConfig = HdConfig::MaxHD;
    int32_t CacheSize = 0;   // megabytes of the scratch cache file (used only without MaxHD)
    bool UseVerData = true;  // read the patch file "verdata.mul"
};

// The process's one set of these settings.
DataFileSettings& dataFileSettings();
