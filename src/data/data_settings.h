// The settings the data files are read with: the install kind (whether the data files are read in
// place or through the scratch cache file), the cache's size and whether verdata patches apply.
// The configuration reader ("HdUsage", "CacheSize", "UseVerData") sets them.
#pragma once

#include <cstdint>

enum class HdConfig {
    MaxHD,     // maximum install: every data file is read in place from the install folder
    CachedHD,  // the files found only in the second (CD) folder are read through the cache file
};

struct DataSettings {
    HdConfig hdConfig = HdConfig::MaxHD;  // HdUsage
    int32_t CacheSize = 0;                // megabytes; the cache clamps it to its range
    bool UseVerData = true;
};

DataSettings& dataSettings();
