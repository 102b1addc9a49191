// The demo island's things to walk on and into, read from the demo install: up the stairs onto the
// platform and the fall off it, the wall, up the slope onto its stone top and the water around.
#include "frame_fixture.h"

#include "world/move/standing.h"
#include "world/move/walk.h"

namespace worldtest {
namespace {

namespace w = datagen::demoworld;

constexpr int kNorth = 0, kEast = 2, kSouth = 4, kWest = 6;

class IslandWalk : public IslandTest {
public:
    // Each step from (x, y, z) toward d as the rule answers it: the new z, or -999 when refused.
    static int stepTo(int x, int y, int z, int d)
    {
        int nz = 0;
        x += Walk::kTileVectors[d][0];
        y += Walk::kTileVectors[d][1];
        return Walk::CanStandAt(x, y, z, d, nz) ? nz : -999;
    }
};

TEST_F(IslandWalk, UpTheStairsOntoThePlatformAndTheFallBeyond)
{
    // From the grass south of the stairs, each piece is 5 higher; the platform stands 24 high.
    int x = w::kStairsX, y = w::kStairsY + 1, z = 0;
    std::vector<int> heights;
    for (int k = 0; k <= w::kStairPieces; ++k) {
        z = stepTo(x, y, z, kNorth);
        --y;
        heights.push_back(z);
    }
    EXPECT_EQ(heights, (std::vector<int>{5, 10, 15, 20, w::kPlatformHeight}));
    EXPECT_EQ(y, w::kPlatformY);
    // The platform cannot be climbed from the grass beside it.
    EXPECT_EQ(stepTo(w::kStairsX - 2, w::kPlatformY, 0, kEast), -999);
    // Off its west side: down to the grass, a fall of 24.
    EXPECT_EQ(stepTo(w::kStairsX - 1, w::kPlatformY, w::kPlatformHeight, kWest), 0);
}

TEST_F(IslandWalk, TheWallStopsTheWayEast)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(stepTo(w::kWallX - 1, w::kWallY + k, 0, kEast), -999) << k;
        EXPECT_EQ(stepTo(w::kWallX - 1, w::kWallY + k, 0, kSouth), 0) << "along it";
    }
    EXPECT_EQ(stepTo(w::kWallX - 1, w::kWallY + 3, 0, kEast), 0) << "past its end";
}

TEST_F(IslandWalk, TheSlopeClimbsOntoItsStoneTop)
{
    // From the flat grass two tiles west of the slope: each tile's land is a ramp from its lower
    // edge, and the step lands on its top (the middle of its split diagonal).
    int x = w::kSlopeX - 2, y = w::kSlopeY0 + 1, z = 0;
    std::vector<int> heights;
    for (int k = 0; k < 4; ++k) {
        z = stepTo(x, y, z, kEast);
        ++x;
        heights.push_back(z);
    }
    EXPECT_EQ(heights, (std::vector<int>{3, 9, 15, w::kSlopeTopZ}));
    // And back down westward.
    EXPECT_NE(stepTo(w::kSlopeX, y, 9, 6), -999);
}

TEST_F(IslandWalk, TheSeaStopsTheWalk)
{
    // Due south of the village: the path, the beach, then water.
    int y = w::kCentreY, z = 0, last = -1;
    for (int k = 0; k < 20; ++k) {
        int nz = stepTo(w::kCentreX, y, z, kSouth);
        if (nz == -999) break;
        z = nz;
        last = ++y;
    }
    EXPECT_GT(last, w::kCentreY + 12) << "across the grass and the beach";
    EXPECT_EQ(datagen::demoMapCell(w::kCentreX, last + 1).tile, w::kWaterTile) << "stopped at the water's edge";
}

}  // namespace
}  // namespace worldtest
