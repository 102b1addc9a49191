// The install kind: whether the data files are read in place or through the scratch cache file.
// The setting itself (with CacheSize and UseVerData) is the configuration's (config.h).
#pragma once

enum class HdConfig {
    MaxHD,     // maximum install: every data file is read in place from the install folder
    CachedHD,  // the files found only in the second (CD) folder are read through the cache file
};
