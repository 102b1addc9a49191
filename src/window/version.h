// The client's version text and the version constants that lay out the numbering of updatable
// data; the journal's version line; and the constant hook ReturnZero.
#pragma once

#include <cstdint>

// The version the client announces: "1.26.4a".
constexpr const char* kClientVersionText = "1.26.4a";

class CVersionManager {
public:
    // The ranges of versioned item numbers, in their order in the one numbering space.
    enum Range {
        BelowArt,     // the numbers below the first range
        Art,          // art items
        TileData,     // tile data groups
        AnimData,     // animation data groups
        Update0x44,   // the data-update message 0x44
        Regions,      // regions
        Update0x94,   // the data-update message 0x94
        Update0x92,   // the data-update message 0x92
        kRangeCount,
    };

    // Logs its start and sets the constants.
    static void startup();
    // Nothing to release.
    static void shutdown();
    static bool started();

    // A range's first number and its size (0 before startup).
    static int32_t base(Range range);
    static int32_t count(Range range);
    // The first number past the last range.
    static int32_t endOfSpace();
};

// Adds the journal line "ZQ Version 1.26.4a." as a system text.
void ShowVersionLine();

// Always 0: the hook behind tests and features that are always off.
int ReturnZero();
