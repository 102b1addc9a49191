// The light pass: darkness from the global and personal levels, light images lifting it, their
// owners and occlusion (a player's light at its draw height), the coloured pass, and the checks of
// the light files.
#include "frame_fixture.h"

#include "config/config.h"
#include "datagen/map_files.h"
#include "gfx/spans.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

using worldtest::FrameTest;

constexpr int kX = 1000, kY = 1000;
constexpr uint16_t kLamp = 0x0A22, kWall = 0x0080, kTorch = 0x0A12, kRedLight = 6587, kFixedLight = 15874;
// All three channels are full, so a darkened white pixel gives away exactly which darkness was
// applied to it.
constexpr uint16_t kWhite = 0x7FFF;

// A light image of one row holding lift values of the whole signed range, wider than the passes'
// runs of eight.
constexpr int8_t kStrip[] = {-128, -50, -1, 0, 1, 5, 9, 10, 11, 31, 32, 100, 127, 3, 7};
// The fifteen values start over at columns 15 and 30, so a value meets different places in a run
// of eight: the first one falls on places 0, 7 and 6.
constexpr int kStripWidth = 40;

class LightTest : public FrameTest {
public:
    // The image bytes are handed over as pointers and sizes, so they are held here for as long as
    // the test draws. TearDown withdraws the pointers.
    datagen::LightFiles files;

    void SetUp() override
    {
        FrameTest::SetUp();
        std::map<int, datagen::LightImage> images;
        images[0] = datagen::roundLight(20, 31);
        images[1] = datagen::LightImage{4, 2, {100, -50, 31, 0, 100, 100, -50, -50}};
        images[2] = datagen::roundLight(30, 31);
        images[3] = datagen::LightImage{kStripWidth, 1, {}};
        for (int i = 0; i < kStripWidth; ++i) images[3].values.push_back(kStrip[i % std::size(kStrip)]);
        files = datagen::buildLights(images);
        thelightthingie::UseImages(files.index.data(), files.index.size(), files.data.data(), files.data.size());
        // The flag is set before any light is placed. A test that flags a graphic after placing it
        // has to rebuild the light lists itself.
        for (int g : {kLamp, kRedLight, kFixedLight}) tile(g).flags = TileFlag::LightSource;
        tile(kTorch).flags = TileFlag::LightSource;
        tile(kTorch).lightImage = 2;
        tile(kWall).height = 20;
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
        DrawManager::CentreOn(kX, kY, 0);
        SkipDrawHandler::SetTarget(buffer(), width, 0);
        std::fill(buffer(), buffer() + total(), kWhite);
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        // The images, the light level and the pixel form are global state. Left as they were, they
        // would darken or convert the pixels of whichever test runs next.
        thelightthingie::UseImages(nullptr, 0, nullptr, 0);
        thelightthingie::globalLightLevel = 0;
        config().use565 = false;
    }
    CObj* light(uint16_t graphic, int id, int x, int y, int z = 0)
    {
        // The image id goes into the light byte before the object enters the world, so it is
        // already in place if entering the world reads it.
        CObj* o = NewStaticObj(graphic);
        o->lightByte = static_cast<uint8_t>(id);
        o->AddToWorld(x, y, z);
        return o;
    }
    static void light(const Rect& r, bool colored)
    {
        if (colored) thelightthingie::ApplyColoredLight(r);
        else thelightthingie::ApplyLight(r);
    }
    void lightAll(bool colored = false) { light(Rect{0, 0, width, height}, colored); }
    uint16_t at(std::pair<int, int> p) const { return buffer()[static_cast<size_t>(p.second) * width + p.first]; }
    // The centre of a static's light image: 22 above the point 43 below its ground point.
    static std::pair<int, int> centreOf(int x, int y, int z = 0) { return viewOf(x, y, z, 0, 43 - 22); }
    // The pixel that white becomes at a given darkness: the table's entry for a full channel,
    // repeated in red, green and blue of the 5-5-5 form.
    static uint16_t grey(int darkness)
    {
        int c = DarkenTable()[darkness * 32 + 31];
        return static_cast<uint16_t>((c << 10) | (c << 5) | c);
    }
};

TEST_F(LightTest, TheDarknessIsTheGlobalLevelLessThePersonalOneAndNoneForAGhost)
{
    thelightthingie::globalLightLevel = 20;
    // 20 less 25 is -5, which counts as no darkness. The buffer is still white afterwards, so the
    // next case needs no refill.
    CObjectManager::player->personalLight = 25;
    lightAll();
    EXPECT_EQ(buffer()[0], kWhite) << "below 0: no darkness";
    CObjectManager::player->personalLight = 4;
    lightAll();
    EXPECT_EQ(buffer()[0], grey(16));
    // The passes darken the buffer in place, so a second pass over the same pixels would add to
    // the first. Refilling makes each case start from white.
    std::fill(buffer(), buffer() + total(), kWhite);
    thelightthingie::globalLightLevel = 200;
    CObjectManager::player->personalLight = 0;
    CObjectManager::player->SetGraphic(402);
    lightAll();
    EXPECT_EQ(buffer()[0], kWhite) << "a ghost sees no darkness";
    CObjectManager::player->SetGraphic(400);
    lightAll();
    // A level of 200 is cut to 31, where even a full channel becomes 0.
    EXPECT_EQ(buffer()[0], 0) << "at most 31";
}

TEST_F(LightTest, ALightLiftsTheDarknessInsideItsImageButNeverBelowZero)
{
    thelightthingie::globalLightLevel = 10;
    light(kLamp, 0, kX + 2, kY);
    lightAll();
    auto c = centreOf(kX + 2, kY);
    EXPECT_EQ(at(c), kWhite) << "a lift of 30 over a darkness of 10";
    // The image is 40 x 40 with its light in a circle of radius 20. A point 19 left and 19 up is
    // about 27 from the middle, so it is inside the image but outside the circle.
    EXPECT_EQ(at({c.first - 19, c.second - 19}), grey(10)) << "the image's corner lifts nothing";
    EXPECT_EQ(at({c.first + 25, c.second}), grey(10)) << "outside the image";
}

TEST_F(LightTest, SomethingTallInTheCellInFrontShadesTheLight)
{
    thelightthingie::globalLightLevel = 20;
    light(kLamp, 0, kX, kY);
    CObj* wall = NewStaticObj(kWall);
    // One cell further on both axes is the cell in front of the light as the view sees it.
    wall->AddToWorld(kX + 1, kY + 1, 5);
    lightAll();
    EXPECT_EQ(at(centreOf(kX, kY)), grey(20)) << "higher than the light's z + 4";
    wall->RemoveFromWorld();
    // The wall's base decides, not its top: at z 4 with a height of 20 it reaches 24, far above
    // the light, and still does not shade it.
    wall->AddToWorld(kX + 1, kY + 1, 4);
    std::fill(buffer(), buffer() + total(), kWhite);
    lightAll();
    EXPECT_EQ(at(centreOf(kX, kY)), kWhite) << "not higher than z + 4";
    tile(kWall).flags = 0x4;
    wall->RemoveFromWorld();
    // At z 9 the wall would shade the light by the rule above, so only the flag can account for
    // the light getting through.
    wall->AddToWorld(kX + 1, kY + 1, 9);
    std::fill(buffer(), buffer() + total(), kWhite);
    lightAll();
    EXPECT_EQ(at(centreOf(kX, kY)), kWhite) << "tile flag 0x4 lets the light through";
}

TEST_F(LightTest, ATorchHeldByAMobileLightsAroundTheMobileNotWhereTheTorchLastLay)
{
    thelightthingie::globalLightLevel = 31;
    auto* m = new CMobile(0x55, 400, 0);
    m->AddToWorld(kX + 3, kY, 0);
    CDynamicObj* torch = NewDynamicObj(0x40000001, kTorch, 0);
    torch->AddToWorld(kX - 5, kY - 5, 0);
    // Equipping moves the torch from the ground to the mobile. From here the light's place must
    // come from the holder, not from the coordinates the torch was given before.
    torch->SetEquipLayer(m, 2);
    lightAll();
    WorldPixel g = worldPixel(kX + 3, kY, 0);
    std::pair<int, int> c{g.x + 1 - DrawManager::scrollX, g.y + 20 - 22 - DrawManager::scrollY};
    thelightthingie::LightImage held;
    ASSERT_TRUE(thelightthingie::GetImage(2, held));
    // The middle value of the image, row 30 and column 30 of a 60 x 60 light. Reading it from the
    // image keeps the expectation tied to the data.
    int lift = held.values[(held.height / 2) * held.width + held.width / 2];
    // At level 31 everything unlit is black, so this grey can only come from the torch's own lift.
    EXPECT_EQ(at(c), grey(31 - lift)) << "held light 2 centred at the mobile's ground point";
    EXPECT_EQ(at(centreOf(kX - 5, kY - 5)), 0) << "the torch's old place is dark";
}

// The player's picture stands at its draw height (partway up a stair it leads the z), and so does the
// light of the torch it holds: centred where the picture is, not a step's rise away at its z.
TEST_F(LightTest, APlayersLightStandsAtItsDrawHeight)
{
    thelightthingie::globalLightLevel = 31;
    CPlayerMobile* p = CObjectManager::player;
    p->AddToWorld(kX + 3, kY, 0);
    // The draw height is set apart from the z, which stays 0, so the two candidate places for the
    // light are 10 units or 40 pixels apart.
    p->drawZ = 10;
    CDynamicObj* torch = NewDynamicObj(0x40000001, kTorch, 0);
    torch->AddToWorld(kX - 5, kY - 5, 0);
    torch->SetEquipLayer(p, 2);
    lightAll();
    thelightthingie::LightImage held;
    ASSERT_TRUE(thelightthingie::GetImage(2, held));
    const int lift = held.values[(held.height / 2) * held.width + held.width / 2];
    auto centre = [](int z) {
        WorldPixel g = worldPixel(kX + 3, kY, z);
        return std::pair<int, int>{g.x + 1 - DrawManager::scrollX, g.y + 20 - 22 - DrawManager::scrollY};
    };
    EXPECT_EQ(at(centre(10)), grey(31 - lift)) << "the light's middle at the draw height";
    // 40 pixels exceed the light's radius of 30, so the point at the z gets no lift when the light
    // stands at the draw height.
    EXPECT_NE(at(centre(0)), grey(31 - lift)) << "not at the z, 40 pixels lower";
    const Rect r = thelightthingie::LightRect(*p, held);
    // The rectangle used for dirtying has to follow the draw height too, or the area repainted
    // would not be the area lit.
    EXPECT_EQ(r.top + held.height / 2, centre(10).second);
}

TEST_F(LightTest, ColouredLightsLiftTheChannelsTheirGraphicChooses)
{
    thelightthingie::globalLightLevel = 31;
    light(kRedLight, 0, kX, kY);          // code 40: red only
    // Four cells along x and back along y keeps the light on the same screen row but 176 pixels to
    // the right, so the two images of 40 pixels can't overlap.
    light(0x0100, 0, kX + 4, kY - 4);     // no row: all three
    tile(0x0100).flags = TileFlag::LightSource;
    // Graphic 0x0100 was placed before it was flagged as a light source, so the lists are built
    // again to take it in.
    CObjectManager::RebuildLightAndAnimatedLists();
    lightAll(true);
    uint16_t red = at(centreOf(kX, kY));
    EXPECT_GT((red >> 10) & 31, 25);
    // Green and blue get no lift from this graphic and stay at darkness 31, which is black.
    EXPECT_EQ((red >> 5) & 31, 0);
    EXPECT_EQ(red & 31, 0);
    uint16_t white = at(centreOf(kX + 4, kY - 4));
    EXPECT_GT(white & 31, 25);
    EXPECT_EQ((white >> 10) & 31, white & 31);
    EXPECT_EQ((white >> 5) & 31, white & 31);
}

TEST_F(LightTest, LiftValuesOutsideZeroToThirtyOneNeverIndexPastTheStrengthTables)
{
    thelightthingie::globalLightLevel = 31;
    light(3553, 1, kX, kY);  // code 31 (strength table S2) with image 1: 100, -50, ...
    tile(3553).flags = TileFlag::LightSource;
    CObjectManager::RebuildLightAndAnimatedLists();
    lightAll(true);
    thelightthingie::LightImage image;
    ASSERT_TRUE(thelightthingie::GetImage(1, image));
    WorldPixel g = worldPixel(kX, kY, 0);
    // Image 1 is 4 wide and 2 high, so its top left pixel lies 2 left of and 1 above the centre.
    // Its first two values are 100 and -50.
    int left = g.x - DrawManager::scrollX - 2, top = g.y + 43 - 1 - 22 - DrawManager::scrollY;
    uint16_t lifted = at({left, top});      // 100: read as 31, S2 gives 28
    uint16_t unlifted = at({left + 1, top});  // -50: read as 0
    // The strength of 28 leaves red a darkness of 3. Green gets half the strength, 14, and keeps a
    // darkness of 17.
    EXPECT_EQ((lifted >> 10) & 31, DarkenTable()[(31 - 28) * 32 + 31]);
    EXPECT_EQ((lifted >> 5) & 31, DarkenTable()[(31 - 14) * 32 + 31]);
    EXPECT_EQ(unlifted, 0);
    // The plain pass takes them as they are, clamped: 100 lifts everything, -50 adds darkness.
    std::fill(buffer(), buffer() + total(), kWhite);
    thelightthingie::globalLightLevel = 10;
    lightAll();
    // 10 less 100 is cut to 0 and leaves white, while 10 plus 50 is cut to 31 and gives black. The
    // limits apply to the darkness here, not to the lift as in the strength table.
    EXPECT_EQ(at({left, top}), kWhite);
    EXPECT_EQ(at({left + 1, top}), 0);
}

TEST_F(LightTest, EveryLiftValueOfAWideImageLowersTheDarknessWithinZeroToThirtyOne)
{
    tile(0x0100).flags = TileFlag::LightSource;
    light(0x0100, 3, kX, kY);            // a graphic of no colour row: all three channels
    light(kRedLight, 3, kX + 4, kY - 4);  // code 40: red only
    CObjectManager::RebuildLightAndAnimatedLists();
    auto stripLeft = [](int x, int y) {
        WorldPixel g = worldPixel(x, y, 0);
        // The strip is one row high, so half its height is 0 and its row is the centre's own. Only
        // the width is taken back by half, 20 pixels.
        return std::pair<int, int>{g.x - DrawManager::scrollX - kStripWidth / 2, g.y + 43 - 22 - DrawManager::scrollY};
    };
    thelightthingie::globalLightLevel = 10;
    for (bool colored : {false, true}) {
        std::fill(buffer(), buffer() + total(), kWhite);
        lightAll(colored);
        auto [left, top] = stripLeft(kX, kY);
        auto [redLeft, redTop] = stripLeft(kX + 4, kY - 4);
        for (int i = 0; i < kStripWidth; ++i) {
            const int v = kStrip[i % std::size(kStrip)];
            // At level 10 a lift of 9 leaves 1, 100 gives 0 and -128 gives 31. Both passes are
            // held to this, so a negative lift darkens in the coloured pass as well for these
            // graphics, unlike code 31, whose table reads it as 0.
            const int expected = std::clamp(10 - v, 0, 31);
            EXPECT_EQ(at({left + i, top}), grey(expected)) << "value " << v << (colored ? " coloured" : " plain");
            uint16_t red = at({redLeft + i, redTop});
            if (colored) {
                EXPECT_EQ((red >> 10) & 31, DarkenTable()[expected * 32 + 31]) << "value " << v;
                // The mask keeps the low ten bits, green and blue, which must come out as if the
                // red light were not there.
                EXPECT_EQ(red & 0x3FF, grey(10) & 0x3FF) << "green and blue keep the darkness, value " << v;
            } else {
                EXPECT_EQ(red, grey(expected)) << "value " << v;
            }
        }
    }
}

TEST_F(LightTest, InFiveSixFiveModeTheLightPassWritesTheScreensForm)
{
    config().use565 = true;
    buffer()[0] = 0x7FFF;
    // There is no darkness and no light here, yet the pass has work to do: it must still turn the
    // 5-5-5 pixel into the form the screen takes.
    lightAll();
    EXPECT_EQ(buffer()[0], Pixel555To565(0x7FFF));
}

// Every pixel value, darkened by each pass at several block levels inside and outside a light that
// covers whole rows with lifts from -7 to 37, in both pixel forms: each channel is the darken table's
// entry for its own darkness (the top bit dropped). The coloured light (code 31) lifts red by S2 and
// green by half of it. Outside the light at darkness 0 in the 5-5-5 form a pixel stays as it is.
// The view is lit whole, and again as strips of 1 to 129 columns, so that the rows' loops meet every
// kind of short row and remainder.
TEST_F(LightTest, EveryPixelValueIsDarkenedChannelByChannelAsTheDarkenTableSays)
{
    constexpr int kWide = 4;
    // The strength for each lift from 0 to 31, written out here so that the test doesn't borrow
    // the table it checks. Lifts up to 15 give nothing, 20 gives 6 and 31 gives 28.
    constexpr std::array<int, 32> kS2 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,
                                         1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
    std::map<int, datagen::LightImage> images;
    datagen::LightImage& wide = images[kWide];
    wide.width = width + 60;
    wide.height = 130;
    for (int y = 0; y < wide.height; ++y)
        for (int x = 0; x < wide.width; ++x) wide.values.push_back(static_cast<int8_t>((x * 13 + y * 7) % 45 - 7));
    // This replaces the bytes SetUp registered, so the new pointers must be passed on before
    // anything is drawn.
    files = datagen::buildLights(images);
    thelightthingie::UseImages(files.index.data(), files.index.size(), files.data.data(), files.data.size());
    tile(3553).flags = TileFlag::LightSource;
    CObj* source = light(3553, kWide, kX, kY);
    CObjectManager::RebuildLightAndAnimatedLists();
    thelightthingie::LightImage image;
    ASSERT_TRUE(thelightthingie::GetImage(kWide, image));
    const Rect lit = thelightthingie::LightRect(*source, image);
    ASSERT_LE(lit.left, 0);
    ASSERT_GE(lit.right, width);
    // That many full rows hold at least 65536 neighbouring pixels, which is what the pattern below
    // needs to run through every 16-bit value under the light.
    ASSERT_GE(std::min(lit.bottom, height) - std::max(lit.top, 0), 65536 / width + 1) << "every value inside the light";

    // The multiplier is odd, so any 65536 consecutive indices give 65536 different values, while
    // neighbours differ widely.
    auto pixelOf = [](size_t i) { return static_cast<uint16_t>((i * 40503u) & 0xFFFF); };
    auto channel = [](int darkness, int c) { return DarkenTable()[std::clamp(darkness, 0, 31) * 32 + c]; };
    std::vector<Rect> strips;
    for (int x = 0, i = 0; x < width; ++i) {
        static constexpr int kWidths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129};
        // The last strip is cut to the columns left over. Together the strips cover each column
        // exactly once, which matters because a pixel lit twice would be darkened twice.
        const int w = std::min(kWidths[static_cast<size_t>(i) % std::size(kWidths)], width - x);
        strips.push_back(Rect{x, 0, x + w, height});
        x += w;
    }
    for (bool inStrips : {false, true}) {
        for (bool colored : {false, true}) {
            for (bool form565 : {false, true}) {
                for (int level : {0, 1, 9, 30, 31}) {
                    config().use565 = form565;
                    thelightthingie::globalLightLevel = level;
                    // Refilled for each combination, because the pass before it left its result in
                    // the buffer.
                    for (size_t i = 0; i < total(); ++i) buffer()[i] = pixelOf(i);
                    if (!inStrips) lightAll(colored);
                    else
                        for (const Rect& r : strips) light(r, colored);
                    size_t wrong = 0, first = 0;
                    for (size_t i = 0; i < total(); ++i) {
                        const int x = static_cast<int>(i % static_cast<size_t>(width)), y = static_cast<int>(i / static_cast<size_t>(width));
                        int red = level, green = level, blue = level;
                        const bool inside = y >= lit.top && y < lit.bottom;
                        // The one case where the top bit survives: there is nothing to darken and
                        // nothing to convert. In every other case the pixel is built again from
                        // its three channels and the top bit is lost.
                        if (!inside && level == 0 && !form565) {
                            // Darkness 0 in the form the buffer holds: nothing to do, the pixel stays.
                            if (buffer()[i] != pixelOf(i) && wrong++ == 0) first = i;
                            continue;
                        }
                        if (inside) {
                            const int v = image.values[(y - lit.top) * image.width + (x - lit.left)];
                            if (colored) {
                                const int s2 = kS2[static_cast<size_t>(std::clamp(v, 0, 31))];
                                // At level 30 a lift of 20 has strength 6, so red gets darkness
                                // 24, green 27 and blue keeps 30.
                                red = std::clamp(level - s2, 0, 31);
                                green = std::clamp(level - (s2 >> 1), 0, 31);
                            } else {
                                red = green = blue = std::clamp(level - v, 0, 31);
                            }
                        }
                        const uint16_t p = pixelOf(i);
                        const int r = channel(red, (p >> 10) & 31), g = channel(green, (p >> 5) & 31), b = channel(blue, p & 31);
                        // In the 5-6-5 form green has six bits. Its five bits are shifted by 6,
                        // which leaves the lowest green bit 0.
                        const uint16_t expected = static_cast<uint16_t>(form565 ? (r << 11 | g << 6 | b) : (r << 10 | g << 5 | b));
                        if (buffer()[i] != expected && wrong++ == 0) first = i;
                    }
                    // One check for a whole pass, naming the first wrong pixel. A check per pixel
                    // would bury a failure under thousands of messages.
                    EXPECT_EQ(wrong, 0u) << (inStrips ? "strips, " : "") << (colored ? "coloured" : "plain")
                                         << (form565 ? " 5-6-5" : " 5-5-5") << " level " << level
                                         << ": first at pixel " << first << " (value " << pixelOf(first) << ")";
                }
            }
        }
    }
}

TEST_F(LightTest, ALightsAreaIsDirtiedWithTheLightEitherPassDraws)
{
    worldHooks().dirtyRect = [this](const Rect& r) { dirty.push_back(r); };
    CObj* fixed = light(kFixedLight, 0, kX, kY);
    // Placing the light may report areas of its own, so the list is emptied to leave just those of
    // the call under test.
    dirty.clear();
    thelightthingie::InvalidateLight(*fixed);
    // The two passes can use different images for one graphic, of 40 and 60 pixels here. Dirtying
    // just one of them could leave a rim of the other light on the screen.
    ASSERT_EQ(dirty.size(), 2u) << "light 0 in the plain pass, light 2 in the coloured one";
    EXPECT_EQ(dirty[0].width(), 40);
    EXPECT_EQ(dirty[1].width(), 60);
}

TEST(LightFiles, RecordsOutsideTheIndexOrTheDataGiveNoLight)
{
    datagen::LightFiles f = datagen::buildLights({{0, datagen::roundLight(5, 20)}, {4, datagen::roundLight(3, 20)}});
    // Writes a 12-byte index record low byte first: offset and length in four bytes each, then
    // width and height in two each.
    auto record = [&](int id, int32_t offset, int32_t length, uint16_t w, uint16_t h) {
        uint8_t* r = f.index.data() + id * 12;
        for (int i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * i));
        for (int i = 0; i < 4; ++i) r[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
        r[8] = static_cast<uint8_t>(w), r[9] = static_cast<uint8_t>(w >> 8), r[10] = static_cast<uint8_t>(h),
        r[11] = static_cast<uint8_t>(h >> 8);
    };
    record(1, 0, 10, 5, 5);                                              // length below width x height
    // The length fits 10 x 10 exactly, so the size check has nothing to object to. The record
    // fails because it starts 10 bytes before the data's end.
    record(2, static_cast<int32_t>(f.data.size()) - 10, 100, 10, 10);  // runs past the data
    record(3, 0, 0, 0, 0);                                               // empty
    thelightthingie::UseImages(f.index.data(), f.index.size(), f.data.data(), f.data.size());
    thelightthingie::LightImage image;
    EXPECT_TRUE(thelightthingie::GetImage(0, image));
    EXPECT_EQ(image.width, 10);
    for (int id : {1, 2, 3, 5, 99, 100, 150, -1}) EXPECT_FALSE(thelightthingie::GetImage(id, image)) << id;
    // The damaged records before it don't affect a good one, since each id is looked up at its own
    // place.
    EXPECT_TRUE(thelightthingie::GetImage(4, image));
    // Record 4 occupies bytes 48 to 59, and the index is declared 53 bytes long, so only its first
    // 5 bytes are there.
    thelightthingie::UseImages(f.index.data(), 4 * 12 + 5, f.data.data(), f.data.size());
    EXPECT_FALSE(thelightthingie::GetImage(4, image)) << "the index ends inside its record";
    // This test has no fixture to clean up after it, and the files are local, so the pointers are
    // withdrawn before they end.
    thelightthingie::UseImages(nullptr, 0, nullptr, 0);
    EXPECT_FALSE(thelightthingie::GetImage(0, image));
}

}  // namespace
