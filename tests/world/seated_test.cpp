// Seated mobiles: the facing a chair allows, the seat test, the composed and bent picture pixel for
// pixel, the chair drawn again over a sitter facing away, the bounds, picking, and a frame whose runs
// reach far outside the compositor's buffer.
#include "mobile_fixture.h"

namespace {

using worldtest::MobileTest;
namespace dg = datagen;

constexpr int kUpper = 41, kThigh = 42, kShin = 43, kBack = 44, kWalk = 45;

// A 10 x 80 frame with three marked pixels in its middle column: at 60, 30 and 10 rows above the
// ground point.
dg::AnimFrameImage markedSeatFrame()
{
    dg::AnimFrameImage f(10, 80, 5, 0);
    f.set(5, 20, kUpper);
    f.set(5, 50, kThigh);
    f.set(5, 70, kShin);
    return f;
}

class SeatTest : public MobileTest {
public:
    static constexpr uint16_t kChairColour = dg::rgb555(25, 15, 5);
    void SetUp() override
    {
        MobileTest::SetUp();
        addGroup(400, 4, 1, {markedSeatFrame()});          // facings 2 (mirrored) and 4
        addGroup(400, 25, 3, {block(20, 20, kBack, 10)});  // facing 6
        addAllColumns(400, 0, block(6, 30, kWalk, 3));     // walking
        art.push_back(dg::Item{0x4000 + 2897, dg::encodeStaticArt(dg::Picture(30, 40, kChairColour)), 0});
        open();
    }
    static CObj* chairAt(int graphic, int z)
    {
        CObj* chair = NewStaticObj(graphic);
        chair->AddToWorld(kX, kY, z);
        return chair;
    }
    // The view pixels that are not 0.
    std::vector<std::pair<int, int>> drawn() const
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (DrawManager::ViewPixel(x, y)) out.emplace_back(x, y);
        return out;
    }
};

TEST(SeatFacing, TheFirstAllowedOfTheNearestFacingsOrTheOpposite)
{
    struct Case {
        int mask, direction, facing;
    } cases[] = {{5, 1, 0}, {5, 5, 4}, {15, 3, 4}, {8, 2, 6}, {26, 6, 6}, {2, 0, 2}, {4, 7, 4}, {1, 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(SeatFacingFor(c.mask, c.direction), c.facing) << c.mask << " " << c.direction;
    ASSERT_NE(FindChairEntry(2603), nullptr);
    EXPECT_EQ(SeatFacingFor(FindChairEntry(2603)->facingMask, 3), 4);
    EXPECT_EQ(FindChairEntry(2603)->dropToward, -8);
    EXPECT_EQ(FindChairEntry(2908)->dropAway, 8) << "a row per graphic of a shared cell";
    EXPECT_EQ(FindChairEntry(2913)->dropAway, 14);
    EXPECT_EQ(FindChairEntry(2862)->overlap, 0);
    EXPECT_EQ(FindChairEntry(4635)->overlap, 3);
    EXPECT_EQ(FindChairEntry(100), nullptr);
}

TEST_F(SeatTest, ASitterIsComposedAndBentPixelForPixel)
{
    // Facing 4, not mirrored: the upper body drops 12 rows, the thighs fold with a shear, the shins
    // move 8 columns; chair 2903 drops the picture 4 more.
    chairAt(2903, 0);
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 4);
    ASSERT_TRUE(m->IsSeated());
    render();
    auto [gx, gy] = groundOf(*m);
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 44), colour(kUpper));
    EXPECT_EQ(DrawManager::ViewPixel(gx - 2, gy - 15), colour(kThigh));
    EXPECT_EQ(DrawManager::ViewPixel(gx - 8, gy + 2), colour(kShin));
    EXPECT_EQ(drawn().size(), 3u);

    // Facing 2 on chair 2902: the same frame mirrored, bent the other way.
    m->RemoveFromWorld();
    for (CObj* o = CObjectManager::worldList.head; o; o = CObjectManager::worldList.head) o->Release();
    chairAt(2902, 1);  // one above the sitter still seats it
    m->AddToWorld(kX, kY, 0);
    m->lightByte = 3;  // turned toward 2, the nearest facing the chair allows
    m->AddToDrawList();
    ASSERT_TRUE(m->IsSeated());
    EXPECT_EQ(ChooseSeatFacing(3), 2);
    render();
    EXPECT_EQ(DrawManager::ViewPixel(gx - 1, gy - 44), colour(kUpper));
    EXPECT_EQ(DrawManager::ViewPixel(gx + 1, gy - 15), colour(kThigh));
    EXPECT_EQ(DrawManager::ViewPixel(gx + 7, gy + 2), colour(kShin));
    EXPECT_EQ(drawn().size(), 3u);
    EXPECT_EQ(m->animFrameCount, 1) << "the group's frame count is kept";
}

// A frame that fills the whole compositor buffer, every pixel a colour of its own place (and none
// 0), seated on a chair of each facing pair: every pixel of the sitter's 64 x 128 box is the
// buffer pixel the bend's table names for it, the clamped edge columns and the rows above the
// picture (which repeat the buffer's first pixel) included.
class SeatBendTest : public MobileTest {
public:
    static int indexAt(int px, int py) { return 1 + (px * 7 + py * 13) % 255; }
    void SetUp() override
    {
        MobileTest::SetUp();
        dg::AnimFrameImage whole(kSeatWidth, kSeatHeight, 32, -48);  // rows -80..47, columns -32..31
        for (int py = 0; py < kSeatHeight; ++py)
            for (int px = 0; px < kSeatWidth; ++px) whole.set(px, py, indexAt(px, py));
        addAllColumns(400, 4, whole);
        addAllColumns(400, 25, whole);
        open();
    }
};

TEST_F(SeatBendTest, EveryPixelOfTheBoxIsTheBufferPixelTheBendNames)
{
    // Chairs without art of their own (the front drawn again over a sitter facing away draws nothing).
    struct Case {
        int chair, facing;
    } cases[] = {{2903, 4}, {2902, 2}, {2896, 0}, {2897, 6}};
    for (const Case& c : cases) {
        for (CObj* o = CObjectManager::worldList.head; o; o = CObjectManager::worldList.head) o->Release();
        CObj* chair = NewStaticObj(c.chair);
        chair->AddToWorld(kX, kY, 0);
        CMobile* m = mobileAt(5, 400, kX, kY, 0, c.facing);
        ASSERT_TRUE(m->IsSeated()) << c.chair;
        ASSERT_EQ(ChooseSeatFacing(c.facing), c.facing);
        render();
        auto [gx, gy] = groundOf(*m);
        const ChairEntry* entry = FindChairEntry(c.chair);
        const int drop = (c.facing / 2 == 1 || c.facing / 2 == 2) ? entry->dropToward : entry->dropAway;
        const int left = gx - 32, top = gy - 80 + drop;
        const bool mirror = AnimDirectionMirrored(c.facing);
        int wrong = 0;
        for (int r = 0; r < kSeatHeight; ++r)
            for (int col = 0; col < kSeatWidth; ++col) {
                const int at = SeatRemap(c.facing, r, col);
                const int bx = at % kSeatWidth, by = at / kSeatWidth;
                const uint16_t want = colour(indexAt(mirror ? kSeatWidth - 1 - bx : bx, by));
                if (DrawManager::ViewPixel(left + col, top + r) != want && ++wrong <= 3)
                    ADD_FAILURE() << "chair " << c.chair << " row " << r << " column " << col;
            }
        EXPECT_EQ(wrong, 0) << "chair " << c.chair;
        m->RemoveFromWorld();
        delete m;
    }
}

TEST_F(SeatTest, OnlyAHumanAtRestOnAChairWithinOneOfItsHeightSits)
{
    CObj* chair = chairAt(2903, 2);
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 4);
    EXPECT_FALSE(m->IsSeated()) << "two apart";
    chair->Release();
    chairAt(2903, -1);
    EXPECT_TRUE(m->IsSeated());
    m->stepFramesLeft = 1;
    EXPECT_FALSE(m->IsSeated()) << "stepping";
    m->stepFramesLeft = 0;
    CDynamicObj* mount = NewDynamicObj(0x40000001, 0x3EA2, 0);
    mount->SetEquipLayer(m, kMountLayer);
    EXPECT_FALSE(m->IsSeated()) << "mounted";
    mount->Release();
    m->SetGraphic(402);
    EXPECT_FALSE(m->IsSeated()) << "a ghost";
    m->SetGraphic(200);
    EXPECT_FALSE(m->IsSeated()) << "not a human";
    m->SetGraphic(400);
    EXPECT_TRUE(m->IsSeated());
    m->RemoveFromDrawList();
    EXPECT_FALSE(m->IsSeated()) << "not in the draw list";
}

TEST_F(SeatTest, AChairForTheRestingOnlyShowsAWalkerStanding)
{
    chairAt(3316, 0);  // facings 2 and 6, at rest only
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 2);
    m->standing = 0;
    m->AddToDrawList();
    EXPECT_FALSE(m->IsSeated());
    render();
    auto [gx, gy] = groundOf(*m);
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 5), colour(kWalk));
    m->standing = 1;
    m->AddToDrawList();
    EXPECT_TRUE(m->IsSeated());
    render();
    EXPECT_EQ(DrawManager::ViewPixel(gx - 1, gy - 80 + 2 + 32), colour(kUpper)) << "seated, dropped 2";
}

TEST_F(SeatTest, FacingAwayTheChairsFrontIsDrawnAgainOverTheSitter)
{
    chairAt(2897, 0);  // facing 6, overlap 1
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 6);
    ASSERT_TRUE(m->IsSeated());
    render();
    auto [gx, gy] = groundOf(*m);
    // The sitter sinks 26 rows and moves 3 columns left; the chair covers it right of its centre
    // column less the overlap (gx - 2).
    EXPECT_EQ(DrawManager::ViewPixel(gx - 5, gy + 10), colour(kBack));
    EXPECT_EQ(DrawManager::ViewPixel(gx - 3, gy + 10), colour(kBack));
    EXPECT_EQ(DrawManager::ViewPixel(gx - 2, gy + 10), kChairColour);
    EXPECT_EQ(DrawManager::ViewPixel(gx + 2, gy + 10), kChairColour);
    EXPECT_EQ(DrawManager::ViewPixel(gx - 5, gy + 5), kChairColour) << "above the sunk sitter";
}

TEST_F(SeatTest, SeatedBoundsAndPickingFollowTheComposedPicture)
{
    chairAt(2903, 0);
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 4);
    int32_t sx = 0, gy = 0;
    m->GetScreenPos(sx, gy);
    EXPECT_EQ(m->left, sx - 5 - 16);
    EXPECT_EQ(m->right, sx + 5 + 16);
    EXPECT_EQ(m->top, gy - 80 - 16);
    EXPECT_EQ(m->bottom, gy + 32);
    EXPECT_EQ(m->bandShift, 0);
    auto [vx, vy] = groundOf(*m);
    EXPECT_TRUE(m->HitTestSeated(vx - 2, vy - 15));
    EXPECT_FALSE(m->HitTestSeated(vx - 1, vy - 15));
    EXPECT_FALSE(m->HitTestSeated(vx + 40, vy - 15));
    EXPECT_EQ(DrawMapThingie::GetItemAtScreenLoc(vx - 2, vy - 15, false), m);
    EXPECT_EQ(DrawMapThingie::GetItemAtScreenLoc(vx, vy - 15, true), nullptr);

    m->statusFlags = StatusFlag::Hidden;
    m->AddToDrawList();
    EXPECT_EQ(m->left, sx);
    EXPECT_EQ(m->top, gy);
    EXPECT_EQ(m->right, sx);
    EXPECT_FALSE(m->HitTestSeated(vx - 2, vy - 15));
}

class SeatOverrunTest : public MobileTest {
public:
    void SetUp() override
    {
        MobileTest::SetUp();
        std::vector<dg::AnimRunBytes> runs;
        runs.push_back({-300, -40, std::vector<uint8_t>(700, 50)});  // far left to far right
        runs.push_back({10, -90, std::vector<uint8_t>(5, 51)});      // above the buffer: skipped
        runs.push_back({-5, 40, std::vector<uint8_t>(10, 52)});
        runs.push_back({0, 48, std::vector<uint8_t>(3000, 53)});     // below: the frame ends here
        runs.push_back({0, -30, std::vector<uint8_t>(4, 54)});
        std::vector<uint8_t> frame = dg::encodeAnimFrameRuns(5, 0, 10, 10, runs);
        anims.push_back(dg::Item{dg::animItemNumber(400, 4, 1), dg::encodeAnimGroupFrames(palette(), {frame}), 0});
        open();
    }
};

TEST_F(SeatOverrunTest, TheCompositorStaysInsideItsBufferWhateverTheRuns)
{
    NewStaticObj(2903)->AddToWorld(kX, kY, 0);
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 4);
    ASSERT_TRUE(m->IsSeated());
    render();
    auto [gx, gy] = groundOf(*m);
    const int left = gx - 32, top = gy - 80 + 4;
    int inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t p = DrawManager::ViewPixel(x, y);
            if (!p) continue;
            ASSERT_TRUE(x >= left && x < left + kSeatWidth && y >= top && y < top + kSeatHeight) << x << "," << y;
            ASSERT_TRUE(p == colour(50) || p == colour(52)) << std::hex << p;
            ++inside;
        }
    EXPECT_EQ(inside, kSeatWidth) << "the long run's part inside the buffer is shown, on one row";
    EXPECT_TRUE(m->HitTestSeated(gx, top + 52));
    // The run after the end (30 rows up, folded into the thighs) is not composed.
    EXPECT_FALSE(m->HitTestSeated(gx - 2, gy - 15));
}

}  // namespace
