// Effects over the demo island, update by update: a counted flight's path, frames and explosion, a
// homing flight onto a mobile that walks away, the self-targeted effect, fixed effects' lifetimes
// and frame orders, lightning, refused graphics, effects on a mobile, and the rotated blitter
// against the turns that are exact (a quarter and a half) and the plain blit.
#include "effect_fixture.h"

#include "datagen/art_writer.h"
#include "datagen/demo_effects.h"
#include "gump/core/gump_manager.h"
#include "platform/clock.h"
#include "world/effects/effect_blit.h"
#include "world/effects/effects.h"
#include "world/effects/sequence.h"
#include "world/model/geometry.h"
#include "world/model/mobileanim.h"
#include "world/scene/world_script.h"

#include "platform/file_io.h"
#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace worldtest;
namespace fx = datagen::demoeffects;
namespace w = datagen::demoworld;

TEST_F(EffectTest, ACountedFlightTakesTenStepsOverAHundredPixelsAndExplodesAtItsTarget)
{
    const int x = w::kStandX + 2, y = w::kStandY - 2;
    // Straight up the screen by 100 pixels: the target lies 25 steps of height above the source.
    CEffectGump* e = EffectManager::CreateMovingEffect(fx::kMissile, x, y, 0, x, y, 25, 0, false, true);
    ASSERT_NE(e, nullptr);
    int sx = 0, sy = 0;
    ViewPointOf(x, y, 0, false, sx, sy);
    EXPECT_EQ(e->x, sx);
    EXPECT_EQ(e->y, sy);
    EXPECT_EQ(e->remaining, 11);
    EXPECT_DOUBLE_EQ(e->stepY, -10.0);
    EXPECT_EQ(e->angle, 64);  // along its flight: a quarter turn from its picture's own direction
    EXPECT_EQ(e->currentGraphic, fx::kMissile);

    for (int k = 1; k <= 10; ++k) {
        step();
        ASSERT_EQ(onlyEffect(), e) << "update " << k;
        EXPECT_EQ(e->y, sy - 10 * k);
        EXPECT_EQ(e->x, sx);
        // Animated from the animation data: one frame each update, round its four frames.
        EXPECT_EQ(e->currentGraphic, fx::kMissile + k % fx::kMissileFrames);
        ASSERT_NE(e->drawItem, nullptr);
        EXPECT_DOUBLE_EQ(e->drawItem->worldZ, 2.5 * k);
    }
    // Drawn in the world pass where it flies, turned: wider than tall (the same world without it
    // for comparison; the villagers walk in place meanwhile).
    render();
    const std::vector<uint16_t> during = frame();
    e->drawItem->RemoveFromDrawList();
    render();
    const std::vector<uint16_t> before = frame();
    e->drawItem->AddToDrawList();
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (during[static_cast<size_t>(py) * width + px] != before[static_cast<size_t>(py) * width + px]) {
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GE(minX, e->x - 17);
    EXPECT_LE(maxX, e->x + 17);
    EXPECT_GE(minY, e->y - 30);
    EXPECT_LE(maxY, e->y);
    EXPECT_GT(maxX - minX, maxY - minY);

    step();  // the eleventh update: it arrives
    CEffectGump* burst = onlyEffect();
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(burst, e);
    EXPECT_TRUE(burst->fixed);
    EXPECT_EQ(burst->firstGraphic, fx::kLocationExplosion);
    EXPECT_EQ(burst->lastGraphic, fx::kLocationExplosion + fx::kLocationExplosionFrames - 1);
    EXPECT_EQ(burst->targetZ, 25);
    // Speed 10: a new frame each update; duration 13.
    std::vector<int> frames;
    for (int k = 0; k < 12; ++k) {
        step();
        ASSERT_EQ(onlyEffect(), burst) << k;
        frames.push_back(burst->currentGraphic - fx::kLocationExplosion);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}));
    step();
    EXPECT_EQ(EffectManager::EffectCount(), 0);
}

TEST_F(EffectTest, AHomingEffectFollowsAWalkingMobileAndExplodesOnItWithinTwentyFourPixels)
{
    CMobile* target = villager();
    ASSERT_NE(target, nullptr);
    const int tx = target->locX, ty = target->locY, tz = target->locZ;
    CEffectGump* e = EffectManager::CreateMovingEffectToObject(fx::kMissile, tx - 8, ty + 8, 0, *target, 2, false, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->homingSpeed, 10);
    // The target walks away along the screen's x axis by a tile each second update.
    int lastTargetPoint = e->targetPointX;
    bool followed = false;
    int updates = 0;
    for (; updates < 200 && onlyEffect() == e; ++updates) {
        if (updates % 2 == 0 && updates < 20) moveTo(*target, target->locX + 1, target->locY - 1, tz);
        const int ex = e->x, ey = e->y;
        step();
        if (onlyEffect() != e) break;
        if (e->targetPointX != lastTargetPoint) followed = true;
        lastTargetPoint = e->targetPointX;
        // Each update moves it homingSpeed pixels toward the target point.
        EXPECT_NEAR(std::hypot(e->x - ex, e->y - ey), 10.0, 1.5);
    }
    EXPECT_TRUE(followed);
    ASSERT_LT(updates, 200);
    CEffectGump* burst = onlyEffect();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->firstGraphic, fx::kObjectExplosion);
    EXPECT_EQ(burst->targetX, target->locX);
    EXPECT_EQ(burst->targetY, target->locY);
    EXPECT_EQ(burst->targetZ, target->locZ + 1);
    EXPECT_EQ(burst->remaining, 9);
    (void)tx;
    (void)ty;
}

TEST_F(EffectTest, AnEffectAimedAtItsOwnSourceArrivesAtOnceWhateverItsSpeed)
{
    CMobile* m = villager();
    ASSERT_NE(m, nullptr);
    for (int speed : {0, 5, 125, 255}) {
        CEffectGump* e = EffectManager::CreateMovingEffectBetweenObjects(fx::kMissile, *m, *m, speed, false, false);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->homingSpeed, (speed + 3) * 2);  // 125 keeps its 256, no wrap to 0
        EXPECT_TRUE(std::isfinite(e->stepX) && std::isfinite(e->stepY));
        ASSERT_NE(e->drawItem, nullptr);
        EXPECT_TRUE(std::isfinite(e->drawItem->stepX) && std::isfinite(e->drawItem->stepZ));
        step();
        EXPECT_EQ(EffectManager::EffectCount(), 0) << "speed " << speed;
    }
    // A far target at speed 125 still flies and arrives.
    CEffectGump* e = EffectManager::CreateMovingEffectToObject(fx::kMissile, m->locX - 20, m->locY + 20, 0, *m, 125,
                                                               false, false);
    ASSERT_NE(e, nullptr);
    int updates = 0;
    while (EffectManager::EffectCount() > 0 && updates < 50) {
        step();
        ++updates;
    }
    EXPECT_LT(updates, 50);
}

TEST_F(EffectTest, FixedEffectsLiveTheirDurationWithTheirFrameDelayAndOrder)
{
    struct Case {
        int speed, duration;
        bool backward, pingPong;
        int wantDelay;
        std::vector<int> wantFrames;  // the frame after each update, from the first graphic
    };
    const Case cases[] = {
        {10, 10, false, false, 1, {1, 2, 3, 0, 1, 2, 3, 0, 1}},
        {10, 10, false, true, 1, {1, 2, 3, 2, 1, 0, 1, 2, 3}},
        {10, 10, true, false, 1, {3, 2, 1, 0, 3, 2, 1, 0, 3}},  // from the first graphic, backward
        {9, 10, false, false, 2, {0, 1, 1, 2, 2, 3, 3, 0, 0}},
        {0, 12, false, false, 11, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {200, 4, false, false, 1, {1, 2, 3}},  // a speed past 10 keeps a delay of 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " pingPong " << c.pingPong << " back " << c.backward);
        EffectManager::CreateGraphicEffect(2, nullptr, nullptr, fx::kSpark, w::kStandX + 1, w::kStandY, 0, 0, 0, 0,
                                           c.speed, c.duration, c.backward, c.pingPong, false, false);
        CEffectGump* e = onlyEffect();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->frameDelay, c.wantDelay);
        EXPECT_EQ(e->lastGraphic - e->firstGraphic, fx::kSparkFrames - 1);
        EXPECT_EQ(e->currentGraphic, e->firstGraphic);
        std::vector<int> frames;
        for (int k = 1; k < c.duration; ++k) {
            step();
            ASSERT_EQ(onlyEffect(), e) << "update " << k;
            frames.push_back(e->currentGraphic - e->firstGraphic);
        }
        EXPECT_EQ(frames, c.wantFrames);
        step();  // the last update of its duration
        EXPECT_EQ(EffectManager::EffectCount(), 0);
    }
}

TEST_F(EffectTest, GraphicsPastTheTablesAreRefusedAndAQualityOfZeroShowsOneGraphic)
{
    EXPECT_EQ(EffectManager::CreateMovingEffect(0x4000, 1, 1, 0, 5, 5, 0, 1, false, false), nullptr);
    EffectManager::CreateGraphicEffect(2, nullptr, nullptr, 0xFFFF, 1, 1, 0, 0, 0, 0, 5, 5, false, false, false, false);
    EXPECT_EQ(EffectManager::EffectCount(), 0);
    // The coins have tile data of quality 0: the effect stays on its one graphic.
    EffectManager::CreateGraphicEffect(2, nullptr, nullptr, w::kCoins, w::kStandX, w::kStandY, 0, 0, 0, 0, 10, 5, false,
                                       true, false, false);
    CEffectGump* e = onlyEffect();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->lastGraphic, e->firstGraphic);
    for (int k = 0; k < 4; ++k) {
        step();
        EXPECT_EQ(e->currentGraphic, w::kCoins);
    }
}

TEST_F(EffectTest, LightningLastsSixUpdatesWithARandomBoltEachUpdate)
{
    CMobile* m = villager();
    ASSERT_NE(m, nullptr);
    EffectManager::CreateHuedEffect(1, m, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, false, 0, 0);
    CEffectGump* e = onlyEffect();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->gumpArt);
    int px = 0, py = 0;
    ViewPointOf(m->locX, m->locY, m->locZ, true, px, py);
    EXPECT_EQ(e->y, py);
    int wBolt = 0, hBolt = 0;
    e->FrameSize(wBolt, hBolt);
    EXPECT_EQ(wBolt, 40);
    EXPECT_EQ(hBolt, 120);
    for (int k = 1; k < 6; ++k) {
        step();
        ASSERT_EQ(onlyEffect(), e);
        EXPECT_GE(e->currentGraphic, fx::kLightning);
        EXPECT_LT(e->currentGraphic, fx::kLightning + fx::kLightningFrames);
    }
    // The bolt (40 x 120 of gump art) stands on the mobile's ground point, drawn in the world pass.
    render();
    const std::vector<uint16_t> with = frame();
    e->drawItem->RemoveFromDrawList();
    render();
    const std::vector<uint16_t> without = frame();
    e->drawItem->AddToDrawList();
    int inside = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (with[static_cast<size_t>(y) * width + x] == without[static_cast<size_t>(y) * width + x]) continue;
            const bool inBolt = x >= px - 20 && x < px + 20 && y >= py - 120 && y < py;
            ++(inBolt ? inside : outside);
        }
    EXPECT_GT(inside, 120);
    EXPECT_EQ(outside, 0);
    step();
    EXPECT_EQ(EffectManager::EffectCount(), 0);
    // Kind 1 and 3 need a source object; other kinds do nothing.
    EffectManager::CreateGraphicEffect(1, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, false, false, false);
    EffectManager::CreateGraphicEffect(3, nullptr, nullptr, fx::kSpark, 0, 0, 0, 0, 0, 0, 0, 5, false, false, false, false);
    EffectManager::CreateGraphicEffect(4, m, m, fx::kSpark, 0, 0, 0, 0, 0, 0, 0, 5, false, false, false, false);
    EXPECT_EQ(EffectManager::EffectCount(), 0);
}

TEST_F(EffectTest, AnEffectOnAMobileIsDrawnWithItAndEndsWhenTheMobileGoes)
{
    CMobile* m = villager();
    ASSERT_NE(m, nullptr);
    render();
    const std::vector<uint16_t> before = frame();
    EffectManager::CreateGraphicEffect(3, m, nullptr, fx::kLocationExplosion, 0, 0, 0, 0, 0, 0, 10, 20, false, false,
                                       false, false);
    CEffectGump* e = onlyEffect();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(m->attachedEffects, e);
    EXPECT_EQ(e->drawItem, nullptr);
    step();
    render();
    const std::vector<uint16_t> after = frame();
    const int cx = (m->left + m->right) / 2 - DrawManager::scrollX, cy = (m->top + m->bottom) / 2 - DrawManager::scrollY;
    // The burst's bright core sits on the centre of the mobile's bounds.
    EXPECT_NE(after[static_cast<size_t>(cy) * width + cx], before[static_cast<size_t>(cy) * width + cx]);
    const uint32_t serial = m->serial;
    m->Release();
    EXPECT_EQ(CObjectManager::FindObject(serial), nullptr);
    step();
    EXPECT_EQ(EffectManager::EffectCount(), 0);
}

TEST_F(EffectTest, ScrollingTheViewMovesEffectsWithTheWorld)
{
    CEffectGump* e = EffectManager::CreateMovingEffect(fx::kMissile, w::kStandX, w::kStandY, 0, w::kStandX + 5,
                                                       w::kStandY + 5, 0, 3, true, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->angle, 0);  // fixed direction: never turned
    const int x0 = e->x, tx0 = e->targetPointX;
    CGumpManager::ScrollEffects(-22, 11);
    EXPECT_EQ(e->x, x0 - 22);
    EXPECT_EQ(e->targetPointX, tx0 - 22);
    EXPECT_DOUBLE_EQ(e->pointX, x0 - 22);
}

// ---- the rotated blitter ------------------------------------------------------------------------

class RotatedBlit : public testing::Test {
public:
    static constexpr int kW = 6, kH = 4;
    static constexpr int kTarget = 32;
    std::vector<uint16_t> target = std::vector<uint16_t>(kTarget * kTarget, 0);
    std::vector<uint8_t> bytes;
    ArtItem item;

    // A 6 x 4 picture with a distinct colour in every pixel but a transparent hole at (4, 1).
    static uint16_t colour(int u, int v) { return (u == 4 && v == 1) ? 0 : datagen::rgb555(u * 5 + 1, v * 7 + 1, 9); }
    void SetUp() override
    {
        datagen::Picture p(kW, kH);
        for (int v = 0; v < kH; ++v)
            for (int u = 0; u < kW; ++u) p.set(u, v, colour(u, v));
        bytes = datagen::encodeStaticArt(p);
        ASSERT_TRUE(item.check(0x4001, bytes.data(), static_cast<int32_t>(bytes.size()), 0));
        SkipDrawHandler::SetTarget(target.data(), kTarget);
    }
    void TearDown() override { SkipDrawHandler::SetTarget(nullptr, 0); }
    uint16_t at(int x, int y) const { return target[static_cast<size_t>(y) * kTarget + x]; }
    static Rect all() { return Rect{0, 0, kTarget, kTarget}; }
};

TEST_F(RotatedBlit, AQuarterAndAHalfTurnPutEveryPixelWhereTheTurnTakesIt)
{
    const int cx = 16, cy = 16;
    DrawRotatedArt(&item, 64, cx, cy, all(), nullptr, 0);
    // A quarter turn: art pixel (u, v) lands at (cx + 2 - v, cy + u - 3), every other pixel untouched.
    std::vector<uint16_t> want(target.size(), 0);
    for (int v = 0; v < kH; ++v)
        for (int u = 0; u < kW; ++u) want[static_cast<size_t>(cy + u - 3) * kTarget + (cx + 2 - v)] = colour(u, v);
    EXPECT_EQ(target, want);

    std::fill(target.begin(), target.end(), 0);
    DrawRotatedArt(&item, 128, cx, cy, all(), nullptr, 0);
    // A half turn: (u, v) lands at (cx + 3 - u, cy + 2 - v).
    std::fill(want.begin(), want.end(), 0);
    for (int v = 0; v < kH; ++v)
        for (int u = 0; u < kW; ++u) want[static_cast<size_t>(cy + 2 - v) * kTarget + (cx + 3 - u)] = colour(u, v);
    EXPECT_EQ(target, want);
}

TEST_F(RotatedBlit, ClippingHueAndBlendChangeOnlyWhatTheyShould)
{
    const uint16_t background = datagen::rgb555(4, 4, 4);
    std::fill(target.begin(), target.end(), background);
    // Clipped to the left half of the turned picture.
    DrawRotatedArt(&item, 64, 16, 16, Rect{0, 0, 16, kTarget}, nullptr, 2);
    for (int y = 0; y < kTarget; ++y)
        for (int x = 16; x < kTarget; ++x) ASSERT_EQ(at(x, y), background) << x << "," << y;
    // Additive blend (mode 2) of art pixel (u, v) = (0, 1) at (17 - 1, 13) is outside; (u, v) = (1, 3) lands at
    // (15, 14): each channel is the sum, capped at 31.
    const uint16_t s = colour(1, 3);
    const uint16_t want = datagen::rgb555(std::min(31, ((s >> 10) & 31) + 4), std::min(31, ((s >> 5) & 31) + 4),
                                          std::min(31, (s & 31) + 4));
    EXPECT_EQ(at(15, 14), want);
    // The transparent hole (4, 1) stays the background: at (17, 17).
    std::fill(target.begin(), target.end(), background);
    DrawRotatedArt(&item, 64, 16, 16, all(), nullptr, 0);
    EXPECT_EQ(at(17, 17), background);
    // Hued: every drawn pixel is the ramp colour its grey level picks.
    uint16_t ramp[32];
    for (int k = 0; k < 32; ++k) ramp[k] = datagen::rgb555(k, 0, 31 - k);
    std::fill(target.begin(), target.end(), 0);
    DrawRotatedArt(&item, 64, 16, 16, all(), ramp, 0);
    for (int v = 0; v < kH; ++v)
        for (int u = 0; u < kW; ++u) {
            const uint16_t c = colour(u, v);
            EXPECT_EQ(at(18 - v, 13 + u), c ? ramp[PixelGreyLevel(c)] : 0) << u << "," << v;
        }
}

TEST_F(RotatedBlit, AnyAngleMatchesTheArtSampledPixelByPixel)
{
    // The reference: for every target pixel, the art pixel its turned-back offset names, read by
    // searching the art's runs.
    for (int angle : {0, 1, 17, 45, 64, 100, 128, 200, 255}) {
        std::fill(target.begin(), target.end(), 0);
        DrawRotatedArt(&item, static_cast<uint8_t>(angle), 15, 14, all(), nullptr, 0);
        const int64_t s = SineOf(static_cast<uint8_t>(angle)), c = CosineOf(static_cast<uint8_t>(angle));
        for (int y = 0; y < kTarget; ++y)
            for (int x = 0; x < kTarget; ++x) {
                const int64_t dx = x - 15, dy = y - 14;
                const int u = static_cast<int>((dx * c + dy * s + (int64_t{kW} << 15)) >> 16);
                const int v = static_cast<int>((dy * c - dx * s + (int64_t{kH} << 15)) >> 16);
                ASSERT_EQ(at(x, y), SkipDrawHandler::GetPixel(&item, u, v)) << "angle " << angle << " at " << x << "," << y;
            }
    }
    // Angle 0 is the plain picture with its top-left at the centre less half its size.
    std::fill(target.begin(), target.end(), 0);
    DrawRotatedArt(&item, 0, 15, 14, all(), nullptr, 0);
    for (int v = 0; v < kH; ++v)
        for (int u = 0; u < kW; ++u) EXPECT_EQ(at(12 + u, 12 + v), colour(u, v));
}

TEST(EffectAngles, AngleFromRadiansAndTheTables)
{
    EXPECT_EQ(SineOf(64), 65536);
    EXPECT_EQ(CosineOf(0), 65536);
    EXPECT_EQ(CosineOf(64), 0);
    int w = 0, h = 0;
    RotatedSize(10, 40, 64, w, h);
    EXPECT_NEAR(w, 40, 3);
    EXPECT_NEAR(h, 10, 3);
}

}  // namespace

namespace {

using namespace worldtest;
namespace fx = datagen::demoeffects;
namespace w = datagen::demoworld;

TEST_F(EffectTest, AWorldScriptMakesAndStepsEffects)
{
    CMobile* m = villager();
    ASSERT_NE(m, nullptr);
    char text[512];
    std::snprintf(text, sizeof text,
                  "effect 0 0x%X %d %d 0 0 0 0 target=0x%X speed=2 explode=1 hue=38 mode=2\n"
                  "effect 2 %d %d %d 0 0 0 0 speed=10 duration=9 pingpong=1\n"
                  "effect 0 0x%X 1 2 3 4 5\n"  // too few fields
                  "effect 7 0x%X 1 2 3 4 5 6\n"  // no such kind
                  "effect 1 0 0 0 0 0 0 0 source=0x%X fixed=2\n"  // a flag is 0 or 1
                  "mobile 0x999 400 1 1 0 speed=3\n",  // effect values only on effects
                  fx::kMissile, m->locX - 6, m->locY + 6, m->serial, fx::kSpark, w::kStandX, w::kStandY, fx::kMissile,
                  fx::kMissile, m->serial);
    EXPECT_EQ(RunWorldScriptText(text), 2);
    ASSERT_EQ(EffectManager::EffectCount(), 2);
    CEffectGump* homing = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (static_cast<CEffectGump*>(g)->homing) homing = static_cast<CEffectGump*>(g);
    ASSERT_NE(homing, nullptr);
    EXPECT_EQ(homing->targetObject, m);
    EXPECT_EQ(homing->hue, 38u);
    EXPECT_EQ(homing->renderMode, 2u);
    EXPECT_TRUE(homing->explode);
    const int x0 = homing->x;
    EXPECT_EQ(RunWorldScriptText("effects 3\n"), 1);
    EXPECT_NE(homing->x, x0);
}

TEST(EffectInspect, TheRenderedFrameShowsAScriptsEffectsInFlight)
{
    const std::string demo = testkit::demoInstallDir();
    testkit::TempDir dir("zqfxrender");
    std::string world;
    ASSERT_TRUE(platform::readWholeFile(demo + "/demo-world.txt", world, 1 << 20));
    const std::string plain = dir.file("plain.txt"), withEffects = dir.file("effects.txt");
    ASSERT_TRUE(testkit::writeTextFile(plain, world));
    // A flame climbing straight up the screen above the village square, a burst beside it.
    char lines[256];
    std::snprintf(lines, sizeof lines,
                  "effect 0 0x%X %d %d 0 %d %d 40 speed=0\neffect 2 %d %d %d 0 0 0 0 speed=10 duration=60\neffects 2\n",
                  fx::kMissile, w::kStandX + 3, w::kStandY - 3, w::kStandX + 3, w::kStandY - 3, fx::kLocationExplosion,
                  w::kStandX - 3, w::kStandY + 3);
    ASSERT_TRUE(testkit::writeTextFile(withEffects, world + lines));
    auto render = [&](const std::string& objects, const std::string& png) {
        testkit::ProcessResult r = testkit::runProcess(
            {ZQ_INSPECT_BINARY, "render", "--data", demo, std::to_string(w::kStandX), std::to_string(w::kStandY), "0",
             "--light", "0", "--png", png, "--objects", objects});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        testkit::RgbImage image;
        std::string error;
        EXPECT_TRUE(testkit::readPng(png, image, &error)) << error;
        return image;
    };
    testkit::RgbImage a = render(plain, dir.file("plain.png")), b = render(withEffects, dir.file("effects.png"));
    ASSERT_EQ(a.width, 800);
    ASSERT_EQ(b.width, 800);
    // Where the two frames differ: only around the flame's and the burst's view points.
    int sx = 0, sy = 0, bx = 0, by = 0;
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    DrawManager::CentreOn(w::kStandX, w::kStandY, 0);
    ViewPointOf(w::kStandX + 3, w::kStandY - 3, 0, false, sx, sy);
    ViewPointOf(w::kStandX - 3, w::kStandY + 3, 0, false, bx, by);
    int nearFlame = 0, nearBurst = 0, elsewhere = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (std::memcmp(a.at(x, y), b.at(x, y), 3) == 0) continue;
            // The flame rose two steps of 10 pixels (40 height over 16 steps) and is at most 30 tall.
            if (std::abs(x - sx) <= 16 && y <= sy && y >= sy - 80) ++nearFlame;
            else if (std::abs(x - bx) <= 22 && y <= by && y >= by - 44) ++nearBurst;
            else ++elsewhere;
        }
    EXPECT_GT(nearFlame, 60);
    EXPECT_GT(nearBurst, 60);
    EXPECT_EQ(elsewhere, 0);
}

}  // namespace
