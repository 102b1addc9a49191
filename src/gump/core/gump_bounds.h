// The bound on top-level gumps of one kind that the server can open with one message each: before
// another is added, the ones beyond the limit are closed, the one raised longest ago first.
#pragma once

#include <functional>

class CGump;

// Top-level gumps that `isKind` accepts are counted from the top of the list; while `limit` or more
// are open, the bottom-most of them is deleted, with a log line naming `what`, so that one more can
// be added. Returns how many were closed.
int MakeRoomForGump(const std::function<bool(const CGump&)>& isKind, int limit, const char* what);

// The top-level gumps that `isKind` accepts.
int CountTopLevelGumps(const std::function<bool(const CGump&)>& isKind);
