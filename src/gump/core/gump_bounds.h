// The bound on top-level gumps of one kind that the server can open with one message each: before
// another is added, the ones beyond the limit are closed, the one raised longest ago first, the way
// the player's close would close them.
#pragma once

#include <functional>

class CGump;

// How a gump closed to make room goes: what the player's close of it does (a trade asks the server
// to cancel first). Empty: the gump is deleted.
using GumpClose = std::function<void(CGump&)>;

// Top-level gumps that `isKind` accepts are counted from the top of the list; while `limit` or more
// are open, the bottom-most of them is closed (by `close`, else deleted) so that one more can be
// added. The first time a kind (named by `what`) closes one in a start of the gump manager, a log
// line names it; a flood of the same kind adds nothing more. Returns how many were closed.
int MakeRoomForGump(const std::function<bool(const CGump&)>& isKind, int limit, const char* what,
                    const GumpClose& close = {});

// The top-level gumps that `isKind` accepts.
int CountTopLevelGumps(const std::function<bool(const CGump&)>& isKind);
