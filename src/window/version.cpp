/*
 * Lays number ranges end to end by a running sum and answers queries about them; it also shows the
 * version line. startup must run first, since the tables hold zeroes until then.
 */
#include "window/version.h"

#include "base/report.h"
#include "window/window_hooks.h"

#include <cstdio>

namespace {
// The sizes of the ranges; each base is the sum of the sizes before it.
constexpr int32_t kCounts[CVersionManager::kRangeCount] = {299592, 65536, 1024, 2048, 128, 8192, 50, 4096};

bool g_started = false;
int32_t g_base[CVersionManager::kRangeCount] = {};
int32_t g_count[CVersionManager::kRangeCount] = {};
int32_t g_end = 0;
}  // namespace

void CVersionManager::startup()
{
    ZQReport::debug("CVersionManager::startup: begin.\n");
    int32_t next = 0;
    for (int r = 0; r < kRangeCount; ++r) {
        // Art starts at 299,592, the size of BelowArt; TileData follows at 299,592 + 65,536 =
        // 365,128.
        g_base[r] = next;
        g_count[r] = kCounts[r];
        next += kCounts[r];
    }
    g_end = next;
    g_started = true;
}

void CVersionManager::shutdown() {}

bool CVersionManager::started() { return g_started; }

// kRangeCount and values outside the enum give 0 instead of reading past the table.
int32_t CVersionManager::base(Range range) { return range >= 0 && range < kRangeCount ? g_base[range] : 0; }
int32_t CVersionManager::count(Range range) { return range >= 0 && range < kRangeCount ? g_count[range] : 0; }
int32_t CVersionManager::endOfSpace() { return g_end; }

void ShowVersionLine()
{
    char line[64];
    std::snprintf(line, sizeof line, "ZQ Version %s.", kClientVersionText);
    WindowHooks& h = windowHooks();
    // Without a journal hook the line goes to the report.
    if (h.addSystemText) h.addSystemText(line);
    else ZQReport::message("%s\n", line);
}

int ReturnZero() { return 0; }
