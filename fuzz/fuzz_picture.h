// Helpers of the drawing fuzz targets: the report log started once, and a picture of the target's
// own made once and kept for every input.
#pragma once

#include "base/report.h"
#include "gfx/pixels.h"

namespace fuzzdraw {

inline void startReportOnce()
{
    static bool started = [] {
        ZQReport::start();
        return true;
    }();
    (void)started;
}

// The picture of width x height the target draws into (made at the first call).
inline GumpBitmap* picture(int width, int height)
{
    static GumpBitmap* p = NewGumpBitmap(width, height, "fuzz picture");
    return p;
}

}  // namespace fuzzdraw
