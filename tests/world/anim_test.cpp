// Mobile animation: the group and frame format as the client checks and draws it (exact pixels,
// mirrored and not, hued, shadowed, hit-tested, damaged groups refused or their bad frames left
// out), the choice of action and frame, the death frames, the layer order, and the explicit
// animations and their stepping.
#include "mobile_fixture.h"

#include "data/verdata.h"
#include "datagen/datafiles.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "world/scene/world_script.h"

#include <algorithm>
#include <set>

namespace {

using worldtest::MobileTest;
using worldtest::WorldTest;
namespace dg = datagen;

// A 4 x 4 frame with its ground point one column in: rows of two runs, a gap, greys and colours.
dg::AnimFrameImage markedFrame()
{
    dg::AnimFrameImage f(4, 4, 1, 0);
    const int rows[4][4] = {{10, 11, -1, 12}, {-1, 20, 21, -1}, {131, 105, -1, 30}, {40, 41, 42, 43}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) f.set(x, y, rows[y][x]);
    return f;
}

class AnimFormatTest : public MobileTest {
public:
    std::vector<uint16_t> target = std::vector<uint16_t>(12 * 10, 0);
    AnimFrame frame;

    void SetUp() override
    {
        MobileTest::SetUp();
        addGroup(400, 4, 0, {markedFrame()});
        open();
        ASSERT_TRUE(GetAnimFrame(AnimationIndex(400, 4, 3), 0, frame));
        DrawManager::scrollX = DrawManager::scrollY = 0;
        SkipDrawHandler::SetTarget(target.data(), 12);
    }
    void TearDown() override
    {
        SkipDrawHandler::SetTarget(nullptr, 0);
        MobileTest::TearDown();
    }
    uint16_t at(int x, int y) const { return target[static_cast<size_t>(y * 12 + x)]; }
    // Where picture pixel (px, py) of the marked frame lands when drawn at (x, y).
    static std::pair<int, int> landing(int px, int py, int x, int y, bool mirror)
    {
        return {mirror ? x + 1 - 1 - px : x - 1 + px, y - 4 + py};
    }
    // Every target pixel: `expect(index)` where a picture pixel of index `index` lands, else `rest`.
    template <class Expect>
    void checkFrame(int x, int y, bool mirror, const Rect& clip, uint16_t rest, Expect expect)
    {
        std::vector<uint16_t> want(target.size(), rest);
        dg::AnimFrameImage f = markedFrame();
        for (int py = 0; py < 4; ++py)
            for (int px = 0; px < 4; ++px) {
                auto [tx, ty] = landing(px, py, x, y, mirror);
                if (f.at(px, py) < 0 || tx < clip.left || tx >= clip.right || ty < clip.top || ty >= clip.bottom) continue;
                want[static_cast<size_t>(ty * 12 + tx)] = expect(f.at(px, py));
            }
        EXPECT_EQ(target, want);
    }
};

TEST_F(AnimFormatTest, AFrameIsDrawnPixelForPixelMirroredOrNotAndClipped)
{
    EXPECT_EQ(frame.centreX, 1);
    EXPECT_EQ(frame.width, 4);
    const Rect whole{0, 0, 12, 10};
    DrawAnimFrame(false, 0, 5, 6, whole, frame);
    checkFrame(5, 6, false, whole, 0, [](int i) { return colour(i); });

    std::fill(target.begin(), target.end(), uint16_t{0});
    DrawAnimFrame(true, 0, 5, 6, whole, frame);
    checkFrame(5, 6, true, whole, 0, [](int i) { return colour(i); });

    // Clipped on every side, and through the view scroll.
    std::fill(target.begin(), target.end(), uint16_t{0});
    const Rect clip{5, 3, 7, 5};
    DrawManager::scrollX = 100;
    DrawManager::scrollY = -2;
    DrawAnimFrame(false, 0, 105, 4, clip, frame);
    checkFrame(5, 6, false, clip, 0, [](int i) { return colour(i); });
}

TEST_F(AnimFormatTest, TheHueWordHuesAllColoursOnlyGreysOrDarkensTheTarget)
{
    const Rect whole{0, 0, 12, 10};
    DrawAnimFrame(false, 5, 5, 6, whole, frame);
    checkFrame(5, 6, false, whole, 0, [](int i) { return hued(5, colour(i)); });

    std::fill(target.begin(), target.end(), uint16_t{0});
    DrawAnimFrame(true, 0x8000 | 7, 5, 6, whole, frame);
    checkFrame(5, 6, true, whole, 0, [](int i) { return i >= 100 ? hued(7, colour(i)) : colour(i); });

    // Bit 14: the target's channels through row 23 - red of the darken table.
    const uint16_t under = dg::rgb555(20, 16, 12);
    auto darkened = [&](int i) {
        int level = std::max(0, 23 - ((colour(i) >> 10) & 31));
        auto ch = [&](int c) { return c * (32 - level) / 32; };
        return static_cast<uint16_t>((ch(20) << 10) | (ch(16) << 5) | ch(12));
    };
    std::fill(target.begin(), target.end(), under);
    DrawAnimFrame(false, 0x4000 | 9, 5, 6, whole, frame);
    checkFrame(5, 6, false, whole, under, darkened);
    std::fill(target.begin(), target.end(), under);
    DrawAnimFrame(false, 0xC000 | 9, 5, 6, whole, frame);
    checkFrame(5, 6, false, whole, under, [&](int i) { return i >= 100 ? darkened(i) : colour(i); });

    // Hue numbers outside 1-3000 draw without hue (never past the table).
    for (uint16_t word : {uint16_t{3001}, uint16_t{0x3FFF}, uint16_t{0x8000 | 3001}, uint16_t{0x4000 | 0x3FFF}}) {
        std::fill(target.begin(), target.end(), uint16_t{0});
        DrawAnimFrame(false, word, 5, 6, whole, frame);
        checkFrame(5, 6, false, whole, 0, [](int i) { return colour(i); });
    }
}

// A frame is drawn from its decoded colours once drawn: the colours stay its group's own when the
// data under the group changes (a patch arrives), and when many large frames have been drawn since.
TEST_F(AnimFormatTest, ADrawnFrameShowsTheDataAsItIsNowAfterAPatchAndAfterManyOtherFrames)
{
    const Rect whole{0, 0, 12, 10};
    DrawAnimFrame(false, 0, 5, 6, whole, frame);
    DrawAnimFrame(true, 0, 5, 6, whole, frame);

    // The group patched with the marked frame's indexes one higher: the same shape, other colours.
    dg::AnimFrameImage shifted = markedFrame();
    for (int16_t& i : shifted.pixels)
        if (i >= 0) ++i;
    dg::AnimGroupImage g;
    g.palette = palette();
    g.frames = {shifted};
    dg::VerdataPatch patch;
    patch.fileId = kAnimDataFile;
    patch.item = AnimationIndex(400, 4, 3);
    patch.data = dg::encodeAnimGroup(g);
    const std::vector<uint8_t> verdata = dg::buildVerdata({patch});
    LoadVersionBytes(verdata.data(), verdata.size());
    ASSERT_TRUE(GetAnimFrame(AnimationIndex(400, 4, 3), 0, frame));
    for (bool mirror : {false, true}) {
        std::fill(target.begin(), target.end(), uint16_t{0});
        DrawAnimFrame(mirror, 0, 5, 6, whole, frame);
        checkFrame(5, 6, mirror, whole, 0, [](int i) { return colour(i + 1); });
    }
    UnloadVersionFile();

    // Frames of 300 x 400 pixels, each decoded to 240 KB: twelve are more than the kept frames may
    // hold. Drawn twice over, some come back from the older half of the kept frames, others are
    // decoded again, and each is drawn right.
    dg::AnimGroupImage big;
    big.palette = palette();
    for (int n = 0; n < 12; ++n) big.frames.push_back(block(300, 400, 1 + n, 150));
    std::vector<uint8_t> bigGroup = dg::encodeAnimGroup(big);
    patch.item = 77;
    patch.data = bigGroup;
    const std::vector<uint8_t> bigVerdata = dg::buildVerdata({patch});
    LoadVersionBytes(bigVerdata.data(), bigVerdata.size());
    std::vector<uint16_t> canvas(300 * 400);
    SkipDrawHandler::SetTarget(canvas.data(), 300);
    const Rect all{0, 0, 300, 400};
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < 12; ++n) {
            AnimFrame f;
            ASSERT_TRUE(GetAnimFrame(77, n, f));
            DrawAnimFrame(false, 0, 150, 400, all, f);
            ASSERT_EQ(std::count(canvas.begin(), canvas.end(), colour(1 + n)), 300 * 400) << "frame " << n;
        }
    SkipDrawHandler::SetTarget(target.data(), 12);
    UnloadVersionFile();
}

TEST_F(AnimFormatTest, TheShadowIsTheEvenRowsFlattenedShearedAndHalvingTheTarget)
{
    const uint16_t under = 0x7FFF, half = (0x7FFF >> 1) & 0x3DEF;
    for (bool mirror : {false, true}) {
        std::fill(target.begin(), target.end(), under);
        DrawAnimShadow(mirror, 5, 8, Rect{0, 0, 12, 10}, frame);
        std::vector<uint16_t> want(target.size(), under);
        // Runs of rows -4 (dx -1, 4 pixels) and -2 (dx -1, 2; dx 2, 1); the odd rows cast nothing.
        struct Run {
            int dx, dy, n;
        } runs[] = {{-1, -4, 2}, {2, -4, 1}, {-1, -2, 2}, {2, -2, 1}};
        // (The first row of the frame is row -4: runs {10, 11} at dx -1 and {12} at dx 2.)
        for (const Run& r : runs) {
            int row = 8 + r.dy / 2;
            int first = mirror ? 5 - r.dx - r.dy / 2 - r.n : 5 + r.dx - r.dy / 2;
            for (int i = 0; i < r.n; ++i) want[static_cast<size_t>(row * 12 + first + i)] = half;
        }
        EXPECT_EQ(target, want) << "mirror " << mirror;
    }
}

TEST_F(AnimFormatTest, AHitTestFindsExactlyThePixelsOfTheRuns)
{
    dg::AnimFrameImage f = markedFrame();
    for (bool mirror : {false, true})
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                bool inside = false;
                for (int py = 0; py < 4; ++py)
                    for (int px = 0; px < 4; ++px)
                        if (f.at(px, py) >= 0 && landing(px, py, 5, 6, mirror) == std::make_pair(x, y)) inside = true;
                EXPECT_EQ(AnimFrameHitTest(x, y, mirror, 5, 6, frame), inside) << x << "," << y << " mirror " << mirror;
            }
}

class AnimDamageTest : public MobileTest {
public:
    static std::vector<uint8_t> goodFrame() { return dg::encodeAnimFrame(MobileTest::block(3, 2, 9, 1)); }
    void put(int32_t item, std::vector<uint8_t> bytes) { anims.push_back(dg::Item{item, std::move(bytes), 0}); }
    static void setLe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
};

TEST_F(AnimDamageTest, GroupsAndFramesAreCheckedOnceAndABadFrameIsMissingNeverDrawnPast)
{
    // 1: shorter than its header. 2: more frames declared than offsets fit. 3: frames 1 and 2 bad.
    put(1, std::vector<uint8_t>(515, 1));
    std::vector<uint8_t> tooMany = dg::encodeAnimGroupFrames(palette(), {goodFrame()});
    setLe32(tooMany, 512, 1000);
    put(2, tooMany);
    std::vector<uint8_t> overrun = dg::encodeAnimFrameRuns(1, 0, 3, 2, {{-1, -2, {9, 9, 9}}}, false);
    overrun.resize(overrun.size() - 1);  // the run's last byte is missing
    std::vector<uint8_t> mixed = dg::encodeAnimGroupFrames(palette(), {goodFrame(), goodFrame(), overrun});
    setLe32(mixed, 512 + 8, 0x00FFFFFF);  // frame 1's offset lies past the item
    put(3, mixed);
    // 4: the last frame has no end marker and ends with the item; 5: two frames share their runs.
    std::vector<uint8_t> noMarker = dg::encodeAnimFrameRuns(1, 0, 3, 2, {{-1, -2, {9, 9, 9}}, {-1, -1, {8}}}, false);
    put(4, dg::encodeAnimGroupFrames(palette(), {goodFrame(), noMarker}));
    std::vector<uint8_t> shared = dg::encodeAnimGroupFrames(palette(), {goodFrame(), goodFrame()});
    setLe32(shared, 512 + 8, 4 + 8);
    put(5, shared);
    open();

    EXPECT_EQ(GetAnimGroup(1), nullptr);
    EXPECT_EQ(GetAnimGroup(2), nullptr);
    const AnimGroup* g = GetAnimGroup(3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->frameCount(), 3);
    EXPECT_EQ(g->damagedFrames(), 2);
    AnimFrame f;
    EXPECT_TRUE(g->frame(0, f));
    EXPECT_FALSE(g->frame(1, f));
    EXPECT_FALSE(g->frame(2, f));
    EXPECT_FALSE(g->frame(3, f));
    EXPECT_FALSE(g->frame(-1, f));
    EXPECT_NE(log().find("AnimGroup::check: group 3 has 2 damaged frames"), std::string::npos) << log();

    ASSERT_TRUE(GetAnimFrame(4, 1, f));
    std::vector<uint16_t> pixels(16, 0);
    SkipDrawHandler::SetTarget(pixels.data(), 4);
    DrawManager::scrollX = DrawManager::scrollY = 0;
    DrawAnimFrame(false, 0, 1, 2, Rect{0, 0, 4, 4}, f);
    SkipDrawHandler::SetTarget(nullptr, 0);
    EXPECT_EQ(pixels[0], colour(9));
    EXPECT_EQ(pixels[2], colour(9));
    EXPECT_EQ(pixels[4], colour(8));

    g = GetAnimGroup(5);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->damagedFrames(), 0);
    EXPECT_TRUE(g->frame(1, f));
    EXPECT_EQ(GetAnimGroup(AnimationIndex(0x3FFF, 34, 7) + 1), nullptr);
}

// ---- choosing the action and frame

class ChooseTest : public WorldTest {
public:
    std::vector<CDynamicObj*> items;
    CDynamicObj* hold(CMobile* m, int layer, int graphic, int animation, uint32_t flags = 0)
    {
        tile(graphic).animation = static_cast<uint16_t>(animation);
        tile(graphic).flags = flags;
        CDynamicObj* item = NewDynamicObj(0x40000000u + static_cast<uint32_t>(items.size()) + 1, graphic, 0);
        item->SetEquipLayer(m, layer);
        items.push_back(item);
        return item;
    }
};

TEST_F(ChooseTest, TheActionAndFrameFollowTheBodyRangeAndTheMobilesState)
{
    struct Case {
        const char* what;
        int body, direction, counter;
        bool standing, running, war;
        int action, frame;
    } cases[] = {
        {"human at rest, turned (mirrored)", 400, 1, 5, true, false, false, 4, 0},
        {"human walking", 400, 3, 12, false, false, false, 0, 3},
        {"human running", 400, 3, 12, false, true, false, 2, 3},
        {"human walking at war", 400, 3, 1, false, false, true, 15, 1},
        {"human at rest at war", 400, 3, 1, true, false, true, 7, 0},
        {"body 574 at rest", 574, 3, 4, true, false, false, 0, 4},
        {"animal walking", 200, 2, 7, false, false, false, 0, 3},
        {"animal running", 250, 2, 9, false, true, false, 1, 1},
        {"animal at rest", 300, 2, 9, true, false, false, 2, 0},
        {"bird at rest", 160, 2, 9, true, false, false, 2, 0},
        {"bird running", 160, 2, 12, false, true, false, 1, 3},
        {"monster at rest", 100, 2, 9, true, false, false, 1, 0},
        {"idling monster", 13, 2, 7, true, false, false, 8, 2},
        {"fast runner", 4, 2, 11, false, true, false, 19, 2},
        {"other runner", 7, 2, 11, false, true, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMobile m(1, c.body, 0);
        m.standing = c.standing;
        m.warMode = c.war;
        int32_t index = 0;
        int frame = -1;
        ChooseAnimation(c.body, c.direction, c.counter, -1, 0, c.running, &m, index, frame);
        EXPECT_EQ(index, AnimationIndex(c.body, c.action, c.direction));
        EXPECT_EQ(frame, c.frame);
    }
    // The worked example: body 400 turned to 1 at rest in peace is item 35022, frame 0.
    CMobile m(1, 400, 0);
    m.standing = 1;
    int32_t index = 0;
    int frame = -1;
    ChooseAnimation(400, 1, 0, -1, 0, false, &m, index, frame);
    EXPECT_EQ(index, 35022);
    EXPECT_EQ(AnimationIndex(200, 0, 3), (1800 + 2600) * 5);
    EXPECT_EQ(AnimationIndex(199, 21, 7), (199 * 22 + 21) * 5 + 4);
}

TEST_F(ChooseTest, HeldItemsMountsGhostsAndExplicitAnimationsChangeTheChoice)
{
    auto* m = new CMobile(1, 400, 0);
    m->standing = 1;
    auto pick = [&](int body, bool running = false) {
        int32_t index = 0;
        int frame = 0;
        int counter = 0;
        bool run = false;
        m->WalkState(counter, run);
        ChooseAnimation(body, 3, counter, m->GetAnimFrame(), m->ExplicitAction(), running, m, index, frame);
        return std::make_pair(index, frame);
    };
    auto action = [&](int body, int a, int frame) { return std::make_pair(AnimationIndex(body, a, 3), frame); };

    // A torch in the hand: its own frames step with the counter, the body keeps its stance.
    CDynamicObj* torch = hold(m, 2, 0x0A12, 620, TileFlag::LightSource);
    m->walkFrame = 12;
    EXPECT_EQ(pick(620), action(620, 0, 3));
    EXPECT_EQ(pick(400), action(400, 4, 0));
    m->warMode = 1;
    EXPECT_EQ(pick(620), action(620, 2, 3));
    EXPECT_EQ(pick(400), action(400, 7, 0));
    torch->Release();
    // A two-handed weapon at war; walking and running with something in the hand.
    hold(m, 1, 0x0F49, 611);
    EXPECT_EQ(pick(400), action(400, 8, 0));
    m->warMode = 0;
    m->standing = 0;
    hold(m, 2, 0x0F4A, 640);
    EXPECT_EQ(pick(400), action(400, 1, 3));
    EXPECT_EQ(pick(400, true), action(400, 3, 3));
    m->layers[2]->Release();
    hold(m, 2, 0x0F4B, 577);  // a gait that stays unarmed
    EXPECT_EQ(pick(400, true), action(400, 2, 3));
    // A ghost is never at war.
    m->warMode = 1;
    m->SetGraphic(402);
    EXPECT_EQ(pick(400), action(400, 0, 3));
    m->SetGraphic(400);
    m->warMode = 0;
    // Mounted: the rider's actions, five frames.
    hold(m, kMountLayer, 0x3EA2, 200);
    m->walkFrame = 13;
    EXPECT_EQ(pick(400), action(400, 23, 1));  // five frames: 13 modulo 4
    EXPECT_EQ(pick(400, true), action(400, 24, 1));
    EXPECT_EQ(pick(200), action(200, 0, 1));  // the mount's own walk
    m->standing = 1;
    EXPECT_EQ(pick(400), action(400, 25, 0));
    // An explicit animation: its action and frame; an action above 34 falls back to 0, frame 0.
    m->animating = 1;
    m->animAction = 9;
    m->animRepeatCount = 3;
    m->animRepeatCounter = 2;
    m->animFrame = 4;
    EXPECT_EQ(pick(400), action(400, 11, 4));
    m->animAction = 0x80 | 40;
    EXPECT_EQ(pick(400), action(400, 0, 0));
    m->animating = 0;
    delete m;
}

TEST(AnimTables, DeathFramesLayerOrderAndDirectionFold)
{
    struct Death {
        int body, direction, index, frame;
    } deaths[] = {{100, 0x82, (100 * 22 + 3) * 5 + 1, 3},       {100, 3, (100 * 22 + 2) * 5 + 0, 3},
                  {160, 0x87, (160 * 22 + 8) * 5 + 4, 5},      {300, 0x85, (1800 + 300 * 13 + 12) * 5 + 2, 5},
                  {300, 4, (1800 + 300 * 13 + 8) * 5 + 1, 5},  {400, 6, (400 * 35 - 7000 + 21) * 5 + 3, 5},
                  {401, 0x80, (401 * 35 - 7000 + 22) * 5 + 3, 5}};
    for (const Death& d : deaths) {
        int32_t index = 0;
        int frame = 0;
        GetDeathAnimation(d.body, d.direction, index, frame);
        EXPECT_EQ(index, d.index) << d.body << " " << d.direction;
        EXPECT_EQ(frame, d.frame);
    }
    const int folds[8] = {3, 2, 1, 0, 1, 2, 3, 4};
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(AnimDirectionFold(d), folds[d]);
        EXPECT_EQ(AnimDirectionMirrored(d), d < 3);
    }
    // Position 0 is the mount; the cloak (20) and the hand (2) trade places by direction.
    for (int d = 0; d < 8; ++d) EXPECT_EQ(LayerDrawOrder(d, 0), 25);
    EXPECT_EQ(LayerDrawOrder(0, 22), 2);
    EXPECT_EQ(LayerDrawOrder(7, 24), 20);
    EXPECT_EQ(LayerDrawOrder(4, 23), 20);
    EXPECT_EQ(LayerDrawOrder(4, 24), 2);
    EXPECT_EQ(LayerDrawOrder(3, 1), 20);
    EXPECT_EQ(LayerDrawOrder(3, 24), 21);
    std::set<int> every;
    for (int p = 0; p < kLayerOrderPositions; ++p) every.insert(LayerDrawOrder(5, p));
    EXPECT_EQ(every.size(), 25u);
    EXPECT_TRUE(IsTwoHandedStanceAnim(651) && !IsTwoHandedStanceAnim(650));
    EXPECT_TRUE(IsUnarmedGaitAnim(993) && !IsUnarmedGaitAnim(583));
}

// ---- explicit animations

class ExplicitAnimationTest : public WorldTest {
public:
    void SetUp() override
    {
        WorldTest::SetUp();
        InstallMobileAnimationHooks();
    }
    void TearDown() override
    {
        while (AnimatingMobileCount() > 0) LeaveAnimationList(*AnimatingMobile(0));
        WorldTest::TearDown();
    }
    CMobile* mobile(uint32_t serial = 7)
    {
        auto* m = new CMobile(serial, 400, 0);
        m->AddToWorld(20, 20, 0);
        return m;
    }
};

TEST_F(ExplicitAnimationTest, WithDelayZeroAnAnimationAdvancesEverySecondFrame)
{
    CMobile* m = mobile();
    m->Animate(5, 4, 0, 1, false, false);
    EXPECT_EQ(AnimatingMobileCount(), 1);
    std::vector<int> frames;
    for (int i = 0; i < 7; ++i) {
        DrawManager::UpdateAnimations();
        frames.push_back(m->animating ? m->animFrame : -1);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 3, 3}));
    DrawManager::UpdateAnimations();
    DrawManager::UpdateAnimations();
    EXPECT_FALSE(m->animating) << "past its last frame it stops";
    EXPECT_EQ(AnimatingMobileCount(), 0);
    // A delay of 2 steps every fourth call.
    m->Animate(5, 4, 2, 1, false, false);
    int steps = 0;
    for (int i = 0; i < 8; ++i) {
        int before = m->animFrame;
        DrawManager::UpdateAnimations();
        steps += m->animFrame != before;
    }
    EXPECT_EQ(steps, 2);
}

TEST_F(ExplicitAnimationTest, RepeatsPlayTheFollowingActionsAndAReverseAtTheEndPlaysBack)
{
    CMobile* m = mobile();
    m->Animate(10, 2, 0, 3, false, false);
    std::vector<std::pair<int, int>> shown;
    while (m->animating) {
        shown.emplace_back(m->ExplicitAction(), m->animFrame);
        StepAnimation(*m);
    }
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{10, 0}, {10, 1}, {11, 0}, {11, 1}, {12, 0}, {12, 1}}));

    m->Animate(10, 3, 0, 1, false, true);
    std::vector<int> frames;
    while (m->animating) {
        frames.push_back(m->animFrame);
        StepAnimation(*m);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 1, 0}));

    // Backward from the last frame.
    m->Animate(10, 3, 0, 1, true, false);
    frames.clear();
    while (m->animating) {
        frames.push_back(m->animFrame);
        StepAnimation(*m);
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 1, 0}));
}

TEST_F(ExplicitAnimationTest, AnAnimationWithoutEndKeepsItsOwnAction)
{
    CMobile* m = mobile();
    m->Animate(0, 10, 0, 0, false, false);
    for (int i = 0; i < 500; ++i) {
        StepAnimation(*m);
        ASSERT_TRUE(m->animating);
        ASSERT_EQ(m->ExplicitAction(), 0) << "step " << i;
    }
    EXPECT_EQ(m->animFrame, 500 % 10);
}

TEST_F(ExplicitAnimationTest, TheEndOfADeathAnimationReleasesTheMobileOnceAndTheCorpseTakesOver)
{
    auto* corpse = new CCorpse(0x40000100, 8198);
    corpse->AddToWorld(20, 21, 0);
    CMobile* m = mobile(0x55);
    CMobile* other = mobile(0x56);
    other->Animate(3, 40, 0, 1, false, false);
    m->lightByte = 2;
    m->Die(0x40000100, 0);
    int gone = 0;
    watch([&](CObj& o) { gone += &o == m; });
    for (int i = 0; i < 40 && CObjectManager::FindObject(0x80000055); ++i) DrawManager::UpdateAnimations();
    EXPECT_EQ(CObjectManager::FindObject(0x80000055), nullptr);
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(CObjectManager::IsInDeathTable(0x40000100, 0));
    EXPECT_EQ(corpse->lightByte, 0x80 | 2);
    // The mobile after it in the list went on stepping.
    EXPECT_EQ(AnimatingMobileCount(), 1);
    EXPECT_EQ(AnimatingMobile(0), other);
    EXPECT_GT(other->animFrame, 0);
    for (int i = 0; i < 5; ++i) DrawManager::UpdateAnimations();
    EXPECT_EQ(gone, 1);
}

TEST_F(ExplicitAnimationTest, AMobileReleasedWhileAnimatingLeavesTheList)
{
    CMobile* a = mobile(1);
    CMobile* b = mobile(2);
    a->Animate(2, 5, 0, 0, false, false);
    b->Animate(2, 5, 0, 0, false, false);
    EXPECT_EQ(AnimatingMobileCount(), 2);
    a->Release();
    EXPECT_EQ(AnimatingMobileCount(), 1);
    EXPECT_EQ(AnimatingMobile(0), b);
    DrawManager::UpdateAnimations();
    DrawManager::UpdateAnimations();
    EXPECT_EQ(b->animFrame, 1);
    b->StopAnimation();
    EXPECT_EQ(AnimatingMobileCount(), 0);
    EXPECT_EQ(StopAnimation(*b, 0), 0) << "not listed: nothing to stop";
}

TEST_F(ExplicitAnimationTest, TheWorldScriptStartsAnimationsAndStepsPresentedFrames)
{
    const std::string text = "mobile 0x77 400 5 5 0 dir=2\n"
                             "animate 0x77 2 10 delay=1 repeat=0\n"
                             "frames 9\n"
                             "animate 0x78 2 10\n"          // no such mobile: reported, ignored
                             "animate 0x77 2\n"             // too few fields
                             "animate 0x77 2 10 speed=3\n"  // no such field
                             "frames 1001\n";
    EXPECT_EQ(ParseWorldScript(text.data(), text.size()).size(), 4u);
    RunWorldScriptText(text);
    auto* m = static_cast<CMobile*>(CObjectManager::FindObject(0x77));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->animating);
    EXPECT_EQ(m->animAction, 2);
    EXPECT_EQ(m->animRepeatCount, 0);
    EXPECT_EQ(m->animFrame, 3) << "a delay of 1 steps every third frame";
    EXPECT_NE(log().find("WorldScript: animate 0x00000078, which is no mobile; ignored."), std::string::npos);
    EXPECT_NE(log().find("WorldScript: line 5 cannot be read"), std::string::npos);
}

}  // namespace
