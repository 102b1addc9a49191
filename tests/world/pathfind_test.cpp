// Pathfinding on the flat world around the player: routes around walls that never cut a corner,
// none to an enclosed tile, the tolerance of one tile, the window of the draw list, the server's
// path requests, an improved open node keeping its place in the open list, the path walk that
// turns before it moves and never skips a refused step, and a click path that waits for the steps
// still being animated.
#include "walk_fixture.h"

#include "config/config.h"
#include "world/model/landtile.h"

#include <algorithm>
#include <functional>
#include <set>

namespace worldtest {
namespace {

constexpr int X = WalkTest::kStartX, Y = WalkTest::kStartY;

class PathTest : public WalkTest {
public:
    std::set<std::pair<int, int>> walls;
    void wall(int x, int y)
    {
        put(kWall, x, y, 0);
        walls.insert({x, y});
    }
    // The nodes from the start to the goal.
    static std::vector<PathNode*> route(PathNode* goal)
    {
        std::vector<PathNode*> out;
        for (PathNode* n = goal; n; n = n->parent) out.insert(out.begin(), n);
        return out;
    }
    bool blocked(int x, int y) const { return walls.count({x, y}) != 0; }
    // Every step of the route goes to a neighbour that is no wall, and no diagonal cuts past one.
    void expectWalkable(const std::vector<PathNode*>& r) const
    {
        for (size_t i = 1; i < r.size(); ++i) {
            int dx = r[i]->x - r[i - 1]->x, dy = r[i]->y - r[i - 1]->y;
            ASSERT_LE(std::abs(dx), 1);
            ASSERT_LE(std::abs(dy), 1);
            EXPECT_FALSE(blocked(r[i]->x, r[i]->y));
            if (dx && dy) {
                EXPECT_FALSE(blocked(r[i - 1]->x + dx, r[i - 1]->y)) << "a corner cut at " << i;
                EXPECT_FALSE(blocked(r[i - 1]->x, r[i - 1]->y + dy)) << "a corner cut at " << i;
            }
        }
    }
};

TEST_F(PathTest, AStraightRouteInTheOpenCostsOneAStep)
{
    PathNode* goal = PathManager::FindPath(X, Y, 0, X + 5, Y, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    std::vector<PathNode*> r = route(goal);
    ASSERT_EQ(r.size(), 6u);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i]->x, X + static_cast<int>(i));
        EXPECT_EQ(r[i]->y, Y);
    }
    EXPECT_EQ(goal->g, 5.0f);
}

TEST_F(PathTest, TheRouteGoesAroundAWallWithoutCuttingItsCorners)
{
    for (int y = Y - 3; y <= Y + 3; ++y) wall(X + 2, y);
    PathNode* goal = PathManager::FindPath(X, Y, 0, X + 4, Y, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    std::vector<PathNode*> r = route(goal);
    EXPECT_EQ(r.front()->x, X);
    EXPECT_EQ(r.back()->x, X + 4);
    expectWalkable(r);
    // Around the end of the wall and back, with no diagonal past its last piece: five steps to
    // the tile beyond its end, five more to the goal.
    EXPECT_EQ(goal->g, 10.0f);
}

TEST_F(PathTest, AnEnclosedTileHasNoRouteAndTheClickSaysSo)
{
    for (int d = 0; d < 8; ++d) wall(X + 5 + Walk::kTileVectors[d][0], Y + Walk::kTileVectors[d][1]);
    EXPECT_EQ(PathManager::FindPath(X, Y, 0, X + 5, Y, 0, 500, 0), nullptr);
    EXPECT_EQ(PathManager::FindPath(X, Y, 0, X + 5, Y, 0, 500, 1), nullptr) << "its neighbours are walls";
    EXPECT_FALSE(PathManager::StartClickPath(X + 5, Y, 0));
    EXPECT_FALSE(PathManager::active());
    EXPECT_EQ(said, (std::vector<std::string>{"Can't get there/0/3"}));
}

TEST_F(PathTest, AGoalOnAWallIsReachedToWithinOneTile)
{
    wall(X + 3, Y);
    ASSERT_TRUE(PathManager::StartClickPath(X + 3, Y, 0));
    EXPECT_TRUE(PathManager::active());
    EXPECT_EQ(said, (std::vector<std::string>{"Pathfinding!/0/3"}));
    PathNode* last = PathManager::currentNode();
    while (last->nextOnPath) last = last->nextOnPath;
    EXPECT_LE(std::abs(last->x - (X + 3)), 1);
    EXPECT_FALSE(blocked(last->x, last->y));
}

TEST_F(PathTest, TheNodeLimitEndsASearch)
{
    // A goal far beyond a long wall: more than 20 nodes to expand.
    for (int y = Y - 10; y <= Y + 10; ++y) wall(X + 2, y);
    EXPECT_EQ(PathManager::FindPath(X, Y, 0, X + 4, Y, 0, 20, 0), nullptr);
    EXPECT_EQ(PathManager::expandedCount(), 21);
    EXPECT_NE(PathManager::FindPath(X, Y, 0, X + 4, Y, 0, 500, 0), nullptr);
}

// Two walls south-west of the player, the goal beyond the second. Expanding (0, 3) (from the start)
// finds a cheaper way to the open node (-1, 4): g 5 becomes 4, f 7.24 becomes 6.24. The node keeps
// its place in the open list, behind (1, 1) (f 6.66) and (-4, 5) (f 7.0), so those are taken first
// and the goal is reached from (-4, 5): seven steps round the west of the walls, after 17 nodes. (A
// queue that moved the improved node forward would take it next and step through (-2, 5), six
// steps.)
TEST_F(PathTest, AnImprovedOpenNodeKeepsItsPlaceInTheOpenList)
{
    wall(X - 1, Y + 2);
    wall(X - 3, Y + 4);
    PathNode* goal = PathManager::FindPath(X, Y, 0, X - 3, Y + 5, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(PathManager::expandedCount(), 17);
    std::vector<std::pair<int, int>> steps;
    for (PathNode* n : route(goal)) steps.emplace_back(n->x - X, n->y - Y);
    const std::vector<std::pair<int, int>> west = {{0, 0}, {-1, 1}, {-2, 1}, {-3, 2}, {-4, 3}, {-4, 4}, {-4, 5}, {-3, 5}};
    EXPECT_EQ(steps, west);
    EXPECT_EQ(goal->g, 7.0f);
    expectWalkable(route(goal));
}

TEST_F(PathTest, TheSearchStaysInsideTheWindowOfTheDrawList)
{
    // The window is the 64 x 64 tiles from the corner 32 west and north of the player.
    EXPECT_TRUE(PathManager::InWindow(X - 32, Y - 32));
    EXPECT_TRUE(PathManager::InWindow(X + 31, Y + 31));
    EXPECT_FALSE(PathManager::InWindow(X + 32, Y));
    EXPECT_FALSE(PathManager::InWindow(X, Y - 33));
    // Land laid where the cells alias tiles 64 away is never walked on: the goal beyond the window
    // stays out of reach however much land lies in its cells.
    for (int x = X + 19; x <= X + 40; ++x) NewLandTile(3, x, Y, 0)->AddToDrawList();
    EXPECT_EQ(PathManager::FindPath(X, Y, 0, X + 36, Y, 0, 2000, 0), nullptr);
}

TEST_F(PathTest, TheServersPathRequestIsObeyedEveryNineteenthTime)
{
    for (int i = 1; i <= 18; ++i) {
        Walk::PathfindTo(X + 3, Y, 0);
        ASSERT_FALSE(PathManager::active()) << i;
    }
    EXPECT_TRUE(said.empty());
    Walk::PathfindTo(X + 3, Y, 0);
    EXPECT_TRUE(PathManager::active());
    std::string at = std::to_string(X + 3) + " " + std::to_string(Y) + " 0/0/0";
    std::string to = "Pathfinding to " + std::to_string(X + 3) + ", " + std::to_string(Y) + ", 0./0/0";
    EXPECT_EQ(said, (std::vector<std::string>{at, to}));
    for (int i = 1; i <= 18; ++i) Walk::PathfindTo(X, Y + 3, 0);
    EXPECT_EQ(PathManager::currentNode()->nextOnPath->x, X + 1) << "the 20th to 37th change nothing";
}

TEST_F(PathTest, ThePathWalkTurnsThenMovesAndWaitsOnARefusedStep)
{
    player().lightByte = 0;  // facing north; the path goes east
    Walk::Reset(-1, -1, -1, -1);
    ASSERT_TRUE(PathManager::StartClickPath(X + 2, Y, 0));
    PathNode* start = PathManager::currentNode();
    EXPECT_EQ(start->direction, 0);
    StepAlongPath();
    EXPECT_EQ(sent, (std::vector<std::string>{step(2, 0)})) << "a turn first";
    EXPECT_EQ(PathManager::currentNode(), start);
    // Without a connection the move is refused: the walk stays on its node.
    walkHooks().connected = [] { return false; };
    StepAlongPath();
    EXPECT_EQ(PathManager::currentNode(), start);
    EXPECT_EQ(sent.size(), 1u);
    walkHooks().connected = [] { return true; };
    StepAlongPath();
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(PathManager::currentNode(), start->nextOnPath);
    StepAlongPath();
    EXPECT_EQ(sent, (std::vector<std::string>{step(2, 0), step(2, 1), step(2, 2)}));
    // Three steps queued: the walk waits until fewer are.
    StepAlongPath();
    EXPECT_EQ(sent.size(), 3u);
    for (int seq = 0; seq < 3; ++seq) Walk::OnStepAck(seq);
    frames(9);
    StepAlongPath();
    EXPECT_FALSE(PathManager::active()) << "the last node reached";
    EXPECT_EQ(player().locX, X + 2);
}

TEST_F(PathTest, AWayShutAfterTheSearchEndsThePathWalk)
{
    player().lightByte = 2;
    Walk::Reset(-1, -1, -1, -1);
    ASSERT_TRUE(PathManager::StartClickPath(X + 3, Y, 0));
    wall(X + 1, Y);  // something stands in the way now
    StepAlongPath();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(PathManager::active());
}

TEST_F(PathTest, AGoalOnThePlayersOwnTileEndsWithoutAStep)
{
    ASSERT_TRUE(PathManager::StartClickPath(X, Y, 0));
    StepAlongPath();
    EXPECT_FALSE(PathManager::active());
    EXPECT_TRUE(sent.empty());
}

TEST_F(PathTest, AClickPathWaitsForTheWalkAndForTheOption)
{
    Walk::SendStep(3, 0, true);
    EXPECT_FALSE(PathManager::StartClickPath(X + 3, Y, 0)) << "a step waits to be animated";
    frames(4);
    EXPECT_TRUE(PathManager::StartClickPath(X + 4, Y, 0));
    EXPECT_FALSE(PathManager::StartClickPath(X + 5, Y, 0)) << "one path at a time";
    PathManager::EndPath();
    config().AllowPathfind = false;
    EXPECT_FALSE(PathManager::StartClickPath(X + 5, Y, 0));
    config().AllowPathfind = true;
}

// A right double-click's own presses request a step toward the mouse (the walk request of each
// press), so the click path is often asked for while that step is still being animated. It is not
// lost: the path walk starts it once every queued step has been animated, from where the player
// then stands, and walks it to its goal; unless the player ended the path (an Alt-click on itself)
// or a later click asked for another goal in the meantime.
TEST_F(PathTest, AClickPathAskedForWhileAStepIsAnimatedStartsOnceItIsAndReachesItsGoal)
{
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        int endX, endY;  // where the player ends, from the start
        bool pathfinding;
    };
    const std::vector<Case> cases = {
        {"nothing else", [] {}, 4, 0, true},
        {"an Alt-click on the player", [] { PathManager::EndPath(); }, 1, 0, false},
        {"a second double-click", [] { PathManager::StartClickPath(X + 6, Y + 2, 0); }, 6, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standAt(X, Y, 0, 2);  // facing east
        sent.clear();
        said.clear();
        size_t acknowledged = 0;
        // The server acknowledges each step request as it comes; updates 100 ms apart.
        auto update = [&] {
            StepAlongPath();
            for (; acknowledged < sent.size(); ++acknowledged)
                Walk::OnStepAck(std::stoi(sent[acknowledged].substr(6, 2), nullptr, 16));
            frames(1);
        };
        ASSERT_EQ(Walk::SendStep(3, 0, true), Walk::StepResult::Queued) << "the press's step east";
        EXPECT_FALSE(PathManager::StartClickPath(X + 4, Y, 0)) << "not yet: the step is being animated";
        EXPECT_FALSE(PathManager::active());
        c.meanwhile();
        for (int i = 0; i < 40; ++i) update();
        EXPECT_FALSE(PathManager::active()) << "the path ended";
        EXPECT_EQ(walk().queued, 0);
        EXPECT_EQ(player().locX, X + c.endX);
        EXPECT_EQ(player().locY, Y + c.endY);
        EXPECT_EQ(std::count(said.begin(), said.end(), "Pathfinding!/0/3"), c.pathfinding ? 1 : 0);
    }
}

// Leaving the world (a log-out, or the server's new world entry) ends the path being walked and the
// click path still waiting for the walk: neither may lead the player once the next world is entered.
TEST_F(PathTest, LeavingTheWorldEndsThePathAndTheClickPathThatWaits)
{
    ASSERT_TRUE(PathManager::StartClickPath(X + 4, Y, 0));
    ASSERT_TRUE(PathManager::active());
    Walk::ResetWalkState();
    EXPECT_FALSE(PathManager::active());

    standAt(X, Y, 0, 2);
    ASSERT_EQ(Walk::SendStep(3, 0, true), Walk::StepResult::Queued);
    EXPECT_FALSE(PathManager::StartClickPath(X + 4, Y, 0)) << "it waits for the step";
    Walk::ResetWalkState();
    said.clear();
    sent.clear();
    for (int i = 0; i < 10; ++i) {
        StepAlongPath();
        frames(1);
    }
    EXPECT_FALSE(PathManager::active());
    EXPECT_TRUE(sent.empty()) << "no step of the old world's path";
    EXPECT_EQ(std::count(said.begin(), said.end(), "Pathfinding!/0/3"), 0);
}

TEST_F(PathTest, FollowingSearchesFromThePlayerToTheMobile)
{
    auto* friendly = new CMobile(0x99, 400, 0);
    friendly->AddToWorld(X + 6, Y + 2, 0);
    player().followSerial = 0x99;
    player().following = 1;
    ASSERT_TRUE(worldHooks().followTo(X + 6, Y + 2));
    EXPECT_TRUE(PathManager::active());
    EXPECT_EQ(PathManager::currentNode()->direction, player().Direction());
    for (int d = 0; d < 8; ++d) wall(X + 20 + Walk::kTileVectors[d][0], Y + Walk::kTileVectors[d][1]);
    EXPECT_FALSE(worldHooks().followTo(X + 20, Y));
    EXPECT_FALSE(PathManager::active()) << "the old path was dropped";
}

}  // namespace
}  // namespace worldtest
