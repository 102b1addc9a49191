#include "gump/core/gump_bounds.h"

#include "base/report.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"

int CountTopLevelGumps(const std::function<bool(const CGump&)>& isKind)
{
    int n = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (isKind(*g)) ++n;
    return n;
}

int MakeRoomForGump(const std::function<bool(const CGump&)>& isKind, int limit, const char* what)
{
    int closed = 0;
    for (;;) {
        int open = 0;
        CGump* bottom = nullptr;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (isKind(*g)) {
                ++open;
                bottom = g;
            }
        if (open < limit || !bottom) break;
        delete bottom;
        ++closed;
    }
    if (closed)
        ZQReport::warning("%s: %d are open already; the %d raised longest ago closed for the new one.\n", what, limit,
                          closed);
    return closed;
}
