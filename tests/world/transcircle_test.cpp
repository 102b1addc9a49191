// The circle of transparency: its radius and centre, which objects it covers, its blend, and a wall
// before the player fading out in the island's frame.
#include "frame_fixture.h"

#include "config/config.h"
#include "datagen/art_writer.h"
#include "world/model/transcircle.h"

namespace {

using worldtest::FrameTest;
using worldtest::IslandTest;
namespace w = datagen::demoworld;

// Sets up the 800 by 600 view that the expected centre of 400, 300 depends on. The size is set
// before the base SetUp runs, and the circle is reset afterwards because it is one shared
// instance: a radius or centre changed in one test would otherwise carry into the next.
class CircleTest : public FrameTest {
public:
    void SetUp() override
    {
        width = 800;
        height = 600;
        FrameTest::SetUp();
        TransCircle::instance().Reset();
    }
};

TEST_F(CircleTest, RadiusAndCentreAreKeptInsideTheirRanges)
{
    TransCircle& c = TransCircle::instance();
    EXPECT_EQ(c.radius(), 64);
    EXPECT_EQ(c.centreX(), 400);
    EXPECT_EQ(c.centreY(), 300);
    EXPECT_TRUE(c.UsesShift()) << "64 x 64 = 2 to the 12th";
    c.SetRadius(1);
    EXPECT_EQ(c.radius(), 2);
    c.SetRadius(1000);
    EXPECT_EQ(c.radius(), 256);
    c.SetRadius(50);
    // 50 x 50 = 2500 is not a power of two, so the blend has to divide instead of shifting.
    EXPECT_FALSE(c.UsesShift());
    c.SetCenter(-5, 10000);
    EXPECT_EQ(c.centreX(), 0);
    EXPECT_EQ(c.centreY(), 599);
    Rect r = c.rect();
    // The rectangle reaches one pixel past the radius on each side: 0 - 50 - 1 = -51.
    EXPECT_EQ(r.left, -51);
    EXPECT_EQ(r.bottom, 599 + 51);
}

TEST_F(CircleTest, TheBlendHidesTheObjectAtTheCentreAndShowsItAtTheRimByBothVariants)
{
    TransCircle& c = TransCircle::instance();
    const uint16_t s = 0x7C00, b = 0x001F;  // red over blue
    // 64 takes the shifting variant and 50 the dividing one; both must meet the same expectations.
    for (int radius : {64, 50}) {
        c.SetRadius(radius);
        int32_t r2 = radius * radius;
        EXPECT_EQ(c.Blend(s, b, 0), b) << radius;
        EXPECT_EQ(c.Blend(s, b, r2), s) << radius;
        // Distances are passed squared, so r2 / 2 is half the blend, not half the radius. Each
        // channel is cut down separately: 31 x 2048 / 4096 gives 15 for red and 15 for blue, a sum
        // of 30 rather than 31.
        uint16_t half = c.Blend(s, b, r2 / 2);
        EXPECT_EQ((half >> 10) & 31, 31 * (r2 / 2) / r2) << radius;
        EXPECT_EQ(half & 31, 31 * (r2 - r2 / 2) / r2) << radius;
    }
}

TEST_F(CircleTest, OnlyStaticsRisingMoreThanFiveAboveThePlayerOverTheCircleAreCovered)
{
    tile(0x0080).height = 5;
    tile(6040).height = 20;
    CObjectManager::player = new CPlayerMobile(1, 400, 0);
    CObjectManager::player->AddToWorld(1000, 1000, 10);
    DrawManager::CentreOn(1000, 1000, 10);
    TransCircle& c = TransCircle::instance();
    auto placed = [](CObj* o, int x, int y, int z) {
        o->AddToWorld(x, y, z);
        return o;
    };
    CObj* low = placed(NewStaticObj(0x0080), 1001, 1001, 10);   // top 15 = 10 + 5
    CObj* high = placed(NewStaticObj(0x0080), 1001, 1001, 11);  // top 16
    // Its top is 11 + 20 = 31, well over the limit of 15, so height cannot be why it is refused.
    CObj* water = placed(NewStaticObj(6040), 1001, 1001, 11);
    // The same graphic with its top at 25, but made as a dynamic object, which the circle leaves
    // alone.
    CObj* item = placed(NewDynamicObj(0x40000001, 0x0080, 0), 1001, 1001, 20);
    CObj* aside = placed(NewStaticObj(0x0080), 1020, 980, 20);  // far from the circle on the screen
    EXPECT_FALSE(c.Covers(*low));
    EXPECT_TRUE(c.Covers(*high));
    EXPECT_FALSE(c.Covers(*water));
    EXPECT_FALSE(c.Covers(*item));
    EXPECT_FALSE(c.Covers(*aside));
    EXPECT_FALSE(c.Covers(*CObjectManager::player));
}

TEST_F(CircleTest, ArtDrawnThroughTheCircleFadesByTheDistanceFromItsCentre)
{
    datagen::Picture p(200, 200, 0x7C00);
    std::vector<uint8_t> bytes = datagen::encodeStaticArt(p);
    ArtItem art;
    ASSERT_TRUE(art.check(0x4001, bytes.data(), static_cast<int32_t>(bytes.size()), 0));
    std::fill(buffer(), buffer() + total(), uint16_t{0x001F});
    SkipDrawHandler::SetTarget(buffer(), width, 0);
    TransCircle& c = TransCircle::instance();
    // The art spans 300 to 499 across and 200 to 399 down, which puts the circle's centre in the
    // middle of it.
    c.Draw(CopyWords, &art, Rect{0, 0, width, height}, 300, 200);
    auto at = [&](int x, int y) { return buffer()[static_cast<size_t>(y) * width + x]; };
    EXPECT_EQ(at(400, 300), 0x001F) << "invisible at the centre";
    EXPECT_EQ(at(400, 300 - 64), 0x7C00) << "whole at the rim";
    EXPECT_EQ(at(480, 380), 0x7C00) << "outside the circle";
    EXPECT_EQ(at(299, 300), 0x001F) << "outside the art";
    uint16_t mid = at(400 + 32, 300);
    // 32 pixels out is a quarter of the squared radius, 1024 of 4096, so red is 31 / 4 = 7 and
    // blue 31 x 3 / 4 = 23.
    EXPECT_EQ(mid, c.Blend(0x7C00, 0x001F, 32 * 32));
    // A callback other than the plain copy is blended by what it would write.
    std::fill(buffer(), buffer() + total(), uint16_t{0x001F});
    c.Draw(TranslucentSpan, &art, Rect{0, 0, width, height}, 300, 200);
    // The expected pixel is built in the same two stages: the callback writes over the background
    // colour, then that result is blended with the background by distance.
    uint16_t t = 0x001F;
    const uint16_t source = 0x7C00;
    TranslucentSpan(&t, &source, 1);
    EXPECT_EQ(at(400 + 32, 300), c.Blend(t, 0x001F, 32 * 32));
    // The draw target is shared state and must not go on pointing at this test's buffer.
    SkipDrawHandler::SetTarget(nullptr, 0);
}

// Renders the island with the circle switched on through the shared configuration. TearDown
// switches it off again even if a test stops early, so later tests draw without it.
class CircleIslandTest : public IslandTest {
public:
    void TearDown() override
    {
        config().UseCircleTrans = false;
        IslandTest::TearDown();
    }
};

TEST_F(CircleIslandTest, AWallBeforeThePlayerFadesOutAroundTheCentreOfTheView)
{
    render();
    // Sampled before the wall exists, as the reference for what should show through it.
    uint16_t ground = DrawManager::ViewPixel(400, 300);
    uint16_t groundFar = DrawManager::ViewPixel(400, 300 - 100);
    CObj* wall = NewStaticObj(w::kWallAlongX);
    wall->AddToWorld(w::kStandX + 1, w::kStandY + 1, 0);
    render();
    uint16_t drawn = DrawManager::ViewPixel(400, 300);
    // Without this check the later comparison with the ground would also pass if the wall never
    // reached this pixel.
    EXPECT_NE(drawn, ground) << "the wall covers the view's centre";
    config().UseCircleTrans = true;
    TransCircle::instance().SetCenter(400, 300);
    render();
    EXPECT_EQ(DrawManager::ViewPixel(400, 300), ground) << "seen through at the circle's centre";
    EXPECT_EQ(DrawManager::ViewPixel(400, 300 - 100), groundFar);
    // Something no higher than the player's z + 5 is drawn as it is.
    wall->RemoveFromWorld();
    CObj* low = NewStaticObj(w::kLamp);  // 3 high
    low->AddToWorld(w::kStandX + 1, w::kStandY + 1, 0);
    render();
    config().UseCircleTrans = false;
    // The frame drawn with the circle on has to be taken before the next render replaces it.
    std::vector<uint16_t> through = frame();
    render();
    std::vector<uint16_t> plain = frame();
    int same = 0;
    // The object's bounds are in scrolled coordinates, so the scroll is subtracted to get view
    // pixels.
    for (int y = low->top - DrawManager::scrollY; y < low->bottom - DrawManager::scrollY; ++y)
        for (int x = low->left - DrawManager::scrollX; x < low->right - DrawManager::scrollX; ++x) {
            size_t i = static_cast<size_t>(y) * 800 + x;
            EXPECT_EQ(plain[i], through[i]) << x << "," << y;
            ++same;
        }
    // Guards against an empty rectangle, where the loop would compare nothing and still pass.
    EXPECT_GT(same, 100);
    wall->Release();
}

}  // namespace
