/*
 * Keeps the number of top-level gumps of a kind below a limit by closing them from the bottom of
 * the manager's list upward. The list runs downward from the top gump at head(), so the last match
 * met on a walk is the one raised longest ago. The overload that takes a bound hands its fields to
 * the other, which closes and then notes the kind in the manager's state.
 */
#include "gump/core/gump_bounds.h"

#include "base/report.h"
#include "gump/core/gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_manager_state.h"
#include "gump/core/gump_watch.h"

#include <algorithm>
#include <string>

int CountTopLevelGumps(const std::function<bool(const CGump&)>& isKind)
{
    int n = 0;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (isKind(*g)) ++n;
    return n;
}

int MakeRoomForGump(const std::function<bool(const CGump&)>& isKind, int limit, const char* what, const GumpClose& close,
                    const GumpInUse& inUse)
{
    int closed = 0;
    // Each round counts afresh, since a close may take other gumps along: with limit 3 and 4 open,
    // two rounds leave 2.
    for (;;) {
        int open = 0;
        CGump* bottom = nullptr;  // the bottom-most of the kind that nothing on the stack uses
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (isKind(*g)) {
                ++open;
                if (!inUse || !inUse(*g)) bottom = g;
            }
        if (open < limit || !bottom) break;
        if (close) {
            // A close that leaves the gump open (one that waits for the server) would loop here.
            GumpWatch watch(bottom);
            close(*bottom);
            if (watch.alive()) delete bottom;
        } else {
            delete bottom;
        }
        ++closed;
    }
    if (closed) {
        std::vector<std::string>& said = gumpmanager::state().roomMadeFor;
        const std::string kind = what ? what : "";
        if (std::find(said.begin(), said.end(), kind) == said.end()) {
            said.push_back(kind);
            ZQReport::warning("%s: %d are open already; the one raised longest ago closes for each new one (said once).\n",
                              kind.c_str(), limit);
        }
    }
    return closed;
}

int MakeRoomForGump(const GumpBound& bound, const GumpInUse& inUse)
{
    // Calling an empty std::function would throw.
    if (!bound.isKind) return 0;
    return MakeRoomForGump(bound.isKind, bound.limit, bound.what, {}, inUse);
}
