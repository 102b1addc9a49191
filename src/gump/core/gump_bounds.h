// The bound on top-level gumps of one kind that the server can open with one message each: before
// another is added, the ones beyond the limit are closed, the one raised longest ago first, the way
// the player's close would close them. A gump that the code on the stack still uses is never the
// one closed: the next oldest goes in its place.
#pragma once

#include <functional>

class CGump;

// How a gump closed to make room goes: what the player's close of it does (a trade asks the server
// to cancel first). Empty: the gump is deleted.
using GumpClose = std::function<void(CGump&)>;

// The gumps that the caller still uses while it makes room (the windows of the containers that hold
// what it opens, an effect that is ending): they count against the bound like the others, but none
// of them is closed. Empty: none is in use.
using GumpInUse = std::function<bool(const CGump&)>;

// Top-level gumps that `isKind` accepts are counted from the top of the list; while `limit` or more
// are open, the bottom-most of them that `inUse` does not accept is closed (by `close`, else
// deleted) so that one more can be added. When every one counted is in use, none closes and the new
// one comes all the same. That stays bounded because what a caller holds is bounded too, though not
// always few: opening a window for an object keeps the windows of the containers that hold it, and
// a chain of containers is up to 64 deep (kMaxNesting), so up to 64 container windows can be in use
// at once and the kind kept that far past its limit while the chain stays open; an effect that is
// ending is one gump. The first time a kind (named by `what`) closes one in a start of the gump
// manager, a log line names it; a flood of the same kind adds nothing more. Returns how many were
// closed.
int MakeRoomForGump(const std::function<bool(const CGump&)>& isKind, int limit, const char* what,
                    const GumpClose& close = {}, const GumpInUse& inUse = {});

// One kind's bound, for the places that share it (a kind opened by more than one message or
// number): the top-level gumps it counts, how many may be open and the kind's name in the log. The
// one closed to make room is deleted.
struct GumpBound {
    std::function<bool(const CGump&)> isKind;
    int limit = 0;
    const char* what = "";
};

// MakeRoomForGump with a kind's bound; nothing when the bound counts nothing.
int MakeRoomForGump(const GumpBound& bound, const GumpInUse& inUse = {});

// The top-level gumps that `isKind` accepts.
int CountTopLevelGumps(const std::function<bool(const CGump&)>& isKind);
