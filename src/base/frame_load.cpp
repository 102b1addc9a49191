/*
 * Holds the one set of counters that all callers share.
 */
#include "base/frame_load.h"

FrameLoad& frameLoad()
{
    static FrameLoad load;
    return load;
}
