#include "world/move/pathfind.h"

#include "base/report.h"
#include "config/config.h"
#include "window/mainwindow.h"
#include "world/model/drawitem.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/move/standing.h"
#include "world/move/walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// One cell of the propagation stack.
struct StackCell {
    PathNode* node = nullptr;
    StackCell* next = nullptr;
};

// The search's nodes: every node made (to free them), and all of them by tile and height (a tile and
// height has one node, in the open or the closed list, so the index finds what a walk of the open
// list and then the closed one would find).
struct NodeKey {
    int32_t x, y, z;
    bool operator==(const NodeKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct NodeKeyHash {
    size_t operator()(const NodeKey& k) const
    {
        uint64_t v = (static_cast<uint64_t>(static_cast<uint32_t>(k.x)) << 32) ^
                     (static_cast<uint64_t>(static_cast<uint32_t>(k.y)) << 12) ^ static_cast<uint32_t>(k.z);
        return std::hash<uint64_t>()(v * 0x9E3779B97F4A7C15ull);
    }
};
// Never destroyed: the nodes of the last search stay reachable until the next search or
// ReleaseNodes frees them, also while the process ends.
std::vector<PathNode*>& g_nodes = *new std::vector<PathNode*>();
std::unordered_map<NodeKey, PathNode*, NodeKeyHash>& g_index = *new std::unordered_map<NodeKey, PathNode*, NodeKeyHash>();
// The heads of the open list (ascending f as the nodes were inserted) and the closed list (the
// latest expanded first).
PathNode g_openHead, g_closedHead;
StackCell* g_stack = nullptr;
int g_expanded = 0;
bool g_active = false;
PathNode* g_current = nullptr;
// A click path asked for while the walk was still animating steps: the path walk starts it once
// they have been animated.
struct WaitingClick {
    bool waiting = false;
    int x = 0, y = 0, z = 0;
};
WaitingClick g_waitingClick;
int g_requestCounter = 20;

constexpr int kRequestEvery = 20;
constexpr int kZTolerance = 8;

void outOfMemory() { ShowMessageBox("Failed to calloc memory.", "Oops.", nullptr); }

float distance(int dx, int dy, int dz)
{
    return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                        static_cast<double>(dz) * dz));
}

int g_goalX = 0, g_goalY = 0, g_goalZ = 0;
bool g_allocationFailed = false;

PathNode* makeNode(int x, int y, int z)
{
    PathNode* n = new (std::nothrow) PathNode{};
    if (!n) {
        g_allocationFailed = true;
        outOfMemory();
        return nullptr;
    }
    n->x = x;
    n->y = y;
    n->z = z;
    n->h = distance(x - g_goalX, y - g_goalY, z - g_goalZ);
    g_nodes.push_back(n);
    g_index.emplace(NodeKey{x, y, z}, n);
    return n;
}

// A new node goes before the first open node whose f is not below its own, so it is taken ahead of
// the nodes of equal f. The walk starts at the head: an improved node keeps its place, so the list
// is ordered only as its nodes were inserted.
void insertOpen(PathNode* n)
{
    PathNode* before = &g_openHead;
    while (before->listNext && before->listNext->f < n->f) before = before->listNext;
    n->listNext = before->listNext;
    before->listNext = n;
    n->open = true;
}

// The first node of the open list, moved to the head of the closed list; null when none is open.
PathNode* takeFirst()
{
    PathNode* n = g_openHead.listNext;
    if (!n) return nullptr;
    g_openHead.listNext = n->listNext;
    n->listNext = g_closedHead.listNext;
    g_closedHead.listNext = n;
    n->open = false;
    return n;
}

PathNode* findNode(int x, int y, int z)
{
    auto it = g_index.find(NodeKey{x, y, z});
    return it == g_index.end() ? nullptr : it->second;
}

void recordNeighbour(PathNode& from, PathNode* n)
{
    for (PathNode*& slot : from.neighbours) {
        if (slot == n) return;
        if (!slot) {
            slot = n;
            return;
        }
    }
}

void freeNodes()
{
    for (PathNode* p : g_nodes) delete p;
    g_nodes.clear();
    g_index.clear();
    g_openHead.listNext = g_closedHead.listNext = nullptr;
}

bool push(PathNode* n)
{
    auto* cell = new (std::nothrow) StackCell{n, nullptr};
    if (!cell) {
        outOfMemory();
        return false;
    }
    cell->next = g_stack->next;
    g_stack->next = cell;
    return true;
}

PathNode* pop()
{
    StackCell* cell = g_stack->next;
    if (!cell) return nullptr;
    g_stack->next = cell->next;
    PathNode* n = cell->node;
    delete cell;
    return n;
}

void clearStack()
{
    while (g_stack && g_stack->next) pop();
}

// A cheaper way to a node: it keeps its place in its list.
void improve(PathNode& n, PathNode& parent, float g)
{
    n.g = g;
    n.parent = &parent;
    n.f = g + n.h;
}

void sayOverPlayer(const char* text, int font)
{
    if (CPlayerMobile* p = CObjectManager::player) p->AddText(text, 0, font, nullptr, 0);
}

// A found path becomes the walked one, from its start node with the player's facing.
void startPath(PathNode* goal)
{
    g_active = true;
    g_current = goal;
    LinkFoundPath();
    PathNode* start = goal;
    while (start->parent) start = start->parent;
    g_current = start;
    const CPlayerMobile* p = CObjectManager::player;
    start->direction = p ? p->Direction() : 0;
}

int directionOf(int dx, int dy)
{
    for (int d = 0; d < 8; ++d)
        if (Walk::kTileVectors[d][0] == dx && Walk::kTileVectors[d][1] == dy) return d;
    return -1;
}

}  // namespace

void PathManager::startup()
{
    ZQReport::debug("PathManager::startup: begin.\n");
    g_active = false;
    g_current = nullptr;
    g_waitingClick = WaitingClick{};
    freeNodes();
    if (!g_stack) g_stack = new (std::nothrow) StackCell{};
    if (!g_stack) outOfMemory();
}

void PathManager::shutdown()
{
    ReleaseNodes();
    clearStack();
    delete g_stack;
    g_stack = nullptr;
    g_active = false;
    g_current = nullptr;
    g_waitingClick = WaitingClick{};
}

void PathManager::ReleaseNodes()
{
    freeNodes();
    clearStack();
}

bool PathManager::active() { return g_active; }
PathNode* PathManager::currentNode() { return g_current; }
int PathManager::expandedCount() { return g_expanded; }

bool PathManager::InWindow(int x, int y)
{
    int dx = x - DrawMapThingie::lastX, dy = y - DrawMapThingie::lastY;
    if (MapManager::mapX < MapManager::kWrapWidth) {
        dx = ((dx % MapManager::kWrapWidth) + MapManager::kWrapWidth) % MapManager::kWrapWidth;
        dy = ((dy % MapManager::kWrapHeight) + MapManager::kWrapHeight) % MapManager::kWrapHeight;
    }
    return dx >= 0 && dx < DrawMapThingie::kSize && dy >= 0 && dy < DrawMapThingie::kSize;
}

bool PathManager::CanStepDiagonal(const PathNode& from, int direction, int& newZ)
{
    int d = direction & 7, left = (d - 1) & 7, right = (d + 1) & 7, ignored = 0;
    auto at = [&](int dir, int& z) {
        int x = from.x + Walk::kTileVectors[dir][0], y = from.y + Walk::kTileVectors[dir][1];
        return InWindow(x, y) && Walk::CanStandAt(x, y, from.z, dir, z);
    };
    return at(d, newZ) && at(left, ignored) && at(right, ignored);
}

void PathManager::AddNeighbour(PathNode& from, int x, int y, int z)
{
    float g = std::floor(from.g) + 1;
    if (PathNode* n = findNode(x, y, z)) {
        recordNeighbour(from, n);
        if (g < n->g) {
            improve(*n, from, g);
            if (!n->open) PropagateCost(*n);  // a closed node passes the saving on
        }
        return;
    }
    PathNode* n = makeNode(x, y, z);
    if (!n) return;
    n->parent = &from;
    n->g = g;
    n->f = g + n->h;
    insertOpen(n);
    recordNeighbour(from, n);
}

void PathManager::PropagateCost(PathNode& improved)
{
    if (!g_stack) return;
    float g = std::floor(improved.g) + 1;
    for (PathNode* p : improved.neighbours) {
        if (!p || p->g <= g) continue;
        improve(*p, improved, g);
        if (!push(p)) {
            clearStack();
            return;
        }
    }
    while (PathNode* r = pop()) {
        for (PathNode* s : r->neighbours) {
            if (!s || !(r->g + 1 < s->g)) continue;
            improve(*s, *r, r->g + 1);
            if (!push(s)) {
                clearStack();
                return;
            }
        }
    }
}

PathNode* PathManager::FindPath(int startX, int startY, int startZ, int goalX, int goalY, int goalZ, int nodeLimit,
                                int tolerance)
{
    ReleaseNodes();
    g_expanded = 0;
    g_allocationFailed = false;
    g_goalX = goalX;
    g_goalY = goalY;
    g_goalZ = goalZ;
    PathNode* start = makeNode(startX, startY, startZ);
    if (!start) return nullptr;
    start->f = start->h;
    insertOpen(start);
    for (;;) {
        PathNode* n = takeFirst();
        if (!n) return nullptr;
        ++g_expanded;
        if (g_expanded > nodeLimit || g_expanded > kMaxNodes) return nullptr;
        if (std::abs(n->x - goalX) <= tolerance && std::abs(n->y - goalY) <= tolerance &&
            std::abs(n->z - goalZ) <= kZTolerance)
            return n;
        for (int d = 0; d < 8; ++d) {
            int x = n->x + Walk::kTileVectors[d][0], y = n->y + Walk::kTileVectors[d][1], z = 0;
            // The draw list holds only the 64 x 64 tiles around the player: beyond them its cells
            // stand for other tiles.
            if (!InWindow(x, y)) continue;
            bool ok = (d & 1) ? CanStepDiagonal(*n, d, z) : Walk::CanStandAt(x, y, n->z, d, z);
            if (ok) AddNeighbour(*n, x, y, z);
            if (g_allocationFailed) return nullptr;
        }
    }
}

void LinkFoundPath()
{
    for (PathNode* n = g_current; n && n->parent; n = n->parent) n->parent->nextOnPath = n;
}

bool PathManager::StartClickPath(int x, int y, int z)
{
    const Walk::State& s = Walk::state();
    if (!config().AllowPathfind || g_active) return false;
    if (s.resyncing || s.animated != s.queued) {
        // The presses of the double-click itself ask for a step toward the mouse, which is often
        // still being animated at the second release: the click waits for the walk.
        g_waitingClick = WaitingClick{true, x, y, z};
        return false;
    }
    g_waitingClick.waiting = false;
    int sx = 0, sy = 0, sz = 0;
    Walk::PredictedPosition(sx, sy, sz);
    PathNode* goal = FindPath(sx, sy, sz, x, y, z, kClickNodes, 0);
    if (!goal) goal = FindPath(sx, sy, sz, x, y, z, kClickNodes, 1);
    if (!goal) {
        sayOverPlayer("Can't get there", 3);
        return false;
    }
    startPath(goal);
    sayOverPlayer("Pathfinding!", 3);
    return true;
}

bool PathManager::FollowTo(int x, int y)
{
    EndPath();
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return false;
    int z = p->locZ;
    if (CDynamicObj* o = CObjectManager::FindObject(p->followSerial); o && o->IsMobile()) {
        const CMobile* m = static_cast<const CMobile*>(o);
        z = m->moveQueueCount > 0 ? m->moveQueue[std::min(m->moveQueueCount, 4) - 1].z : m->locZ;
    }
    PathNode* goal = FindPath(p->locX, p->locY, p->locZ, x, y, z, kFollowNodes, 1);
    if (!goal) return false;
    startPath(goal);
    return true;
}

void PathManager::EndPath()
{
    g_active = false;
    g_current = nullptr;
    g_waitingClick.waiting = false;
    ReleaseNodes();
}

void StepAlongPath()
{
    const Walk::State& s = Walk::state();
    if (g_waitingClick.waiting && !s.resyncing && s.animated == s.queued) {
        const WaitingClick c = g_waitingClick;
        g_waitingClick.waiting = false;
        PathManager::StartClickPath(c.x, c.y, c.z);
    }
    if (!g_active || !g_current || s.queued >= 3) return;
    PathNode* p = g_current;
    PathNode* q = p->nextOnPath;
    if (!q) {
        PathManager::EndPath();
        return;
    }
    int d = directionOf(q->x - p->x, q->y - p->y);
    if (d < 0) {
        // Not a neighbour: the walk waits at this node, then passes over the gap.
        if (p->direction == -1) g_current = q;
        g_current->direction = -1;
        return;
    }
    bool moving = p->direction == d;
    // A bend costs a turn request first (a step in a new direction turns in place), then the move.
    Walk::StepResult r = Walk::SendStep((d + 1) & 7, -1, true);
    if (r == Walk::StepResult::Queued) {
        if (moving) g_current = q;
        g_current->direction = d;
    } else if (r == Walk::StepResult::Blocked) {
        // The way is shut now (something stepped into it): the path ends instead of retrying forever.
        PathManager::EndPath();
    }
}

namespace Walk {

void PathfindTo(int x, int y, int z)
{
    if (--g_requestCounter > 1) return;
    g_requestCounter = kRequestEvery;
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d", x, y, z);
    sayOverPlayer(text, 0);
    int sx = 0, sy = 0, sz = 0;
    PredictedPosition(sx, sy, sz);
    g_active = false;
    g_current = nullptr;
    g_waitingClick.waiting = false;
    PathNode* goal = PathManager::FindPath(sx, sy, sz, x, y, z, PathManager::kClickNodes, 1);
    if (!goal) return;
    startPath(goal);
    std::snprintf(text, sizeof text, "Pathfinding to %d, %d, %d.", x, y, z);
    sayOverPlayer(text, 0);
}

void ResetPathRequestCounter() { g_requestCounter = kRequestEvery; }

}  // namespace Walk
