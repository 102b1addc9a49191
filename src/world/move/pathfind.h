// Pathfinding: PathManager's A* search over the tiles around the player with the standing rule as
// its neighbour test (the open nodes in a list by f, a new node ahead of those of equal f and an
// improved one keeping its place; every node found by its tile and height through an index), and
// the path walk that feeds a found route into the step requests one step at a time (the game view's
// click path, the server's path message 0x38, following a mobile).
#pragma once

#include <cstdint>

struct PathNode {
    float f = 0;  // g + h, the open list's order
    float h = 0;  // straight-line distance to the goal
    float g = 0;  // steps from the start
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t direction = 0;  // the path walk's facing on this node
    PathNode* parent = nullptr;
    PathNode* nextOnPath = nullptr;
    PathNode* neighbours[8] = {};
    PathNode* listNext = nullptr;  // the next node of the open or the closed list
    bool open = false;             // in the open list (else closed, once expanded)
};

class PathManager {
public:
    static constexpr int kMaxNodes = 5000;
    static constexpr int kClickNodes = 500;
    static constexpr int kFollowNodes = 100;

    static void startup();
    static void shutdown();

    // The goal node (its parents lead back to the start), or null: none within the node limit, or
    // out of memory. The nodes of the search before are released first.
    static PathNode* FindPath(int startX, int startY, int startZ, int goalX, int goalY, int goalZ, int nodeLimit,
                              int tolerance);
    static void ReleaseNodes();

    // The click path of the game view toward the picked tile or object at (x, y, z): only while
    // the option AllowPathfind is on and no path is active. True when it started. While the walk
    // is not idle (resyncing, or a queued step not yet animated) it waits instead, replacing any
    // click that waited before, and the path walk starts it once the walk is idle; a path that
    // ends or replaces the current one drops it.
    static bool StartClickPath(int x, int y, int z);
    // Following a mobile on the client side: the path from the player to (x, y) (the followed
    // mobile's z), replacing any; false when there is none.
    static bool FollowTo(int x, int y);
    // Ends the path (the player Alt-clicked itself), and drops a click path that waits.
    static void EndPath();

    static bool active();
    static PathNode* currentNode();
    static int expandedCount();

    // The parts of the search, for the search itself and its tests.
    static bool CanStepDiagonal(const PathNode& from, int direction, int& newZ);
    static void AddNeighbour(PathNode& from, int x, int y, int z);
    static void PropagateCost(PathNode& improved);
    // True when (x, y) lies in the 64 x 64 window of the draw list.
    static bool InWindow(int x, int y);
};

// From the goal found last, back along the parents, each parent's next-on-path is set.
void LinkFoundPath();
// The path walk, once per update (before the walk update): first the click path that waits, when
// the walk has become idle.
void StepAlongPath();

namespace Walk {
// Message 0x38: the server's path request (every 19th one is obeyed).
void PathfindTo(int x, int y, int z);
// The request counter of PathfindTo back at its start value (tests).
void ResetPathRequestCounter();
}  // namespace Walk
