// Static art: a known sprite through the data cache, drawn by the run-length blitter with every span
// callback, clipped on each side; pixel hit tests; fetching; damaged items.
#include "gfx/skip_draw_handler.h"

#include "gfx/hue.h"
#include "gfx_fixture.h"

#include <functional>
#include <map>

namespace {

using datagen::ArtRun;
using datagen::rgb555;
using gfxtest::GfxDataTest;

constexpr int32_t kSprite = 0x4123;
// kRows has to fit this size: row 2 fills all seven columns, and row 4 skips six before its one
// pixel.
constexpr int kSpriteW = 7, kSpriteH = 5;

// Together with the next colour this brackets the test for blood: 11 is above 5 + 5, while 10 is
// not.
const uint16_t kBlood = rgb555(11, 5, 5);     // red more than green and blue together
const uint16_t kNotBlood = rgb555(10, 5, 5);  // red equal to them: not blood
// Shifting this right by 10 gives 63, so code that forgets to mask with 31 would index past a
// 32-entry hue.
const uint16_t kBit15 = 0xFC00;               // red 31 with bit 15 set, as damaged data may hold

// The sprite's rows as runs: row 1 is empty, row 2 holds a 0 inside its run, row 4 ends at the last
// column.
const std::vector<std::vector<ArtRun>> kRows = {
    {{1, {rgb555(31, 0, 0), rgb555(0, 31, 0)}}, {1, {rgb555(0, 0, 31)}}},
    {},
    {{0, {rgb555(20, 20, 20), 0, rgb555(8, 8, 8), kNotBlood, kBit15, rgb555(24, 24, 24), rgb555(3, 3, 3)}}},
    {{2, {rgb555(31, 31, 31), rgb555(31, 0, 31)}}, {2, {rgb555(16, 16, 16)}}},
    {{6, {kBlood}}},
};

// Column -> pixel of each row, from the runs above.
std::map<std::pair<int, int>, uint16_t> spriteModel()
{
    // A column absent from the map is a gap that no callback touches. A 0 inside a run is present
    // with the value 0, because callbacks that are not keyed do write it.
    std::map<std::pair<int, int>, uint16_t> m;
    for (int y = 0; y < static_cast<int>(kRows.size()); ++y) {
        int c = 0;
        for (const ArtRun& run : kRows[y]) {
            // A skip counts from the end of the run before it, not from the row's start. Row 0
            // skips 1 and fills columns 1 and 2, then skips 1 more and fills column 4.
            c += run.skip;
            for (uint16_t p : run.pixels) m[{c++, y}] = p;
        }
    }
    return m;
}

constexpr int kTargetW = 16, kTargetH = 12;
// Each target pixel has its own colour, so a pixel moved, or blended with the wrong neighbour,
// shows up. Red reaches 16 and green 12, which both fit in five bits.
uint16_t background(int x, int y) { return rgb555(x + 1, y + 1, 9); }

// The hue the tests draw with (entry 4 of the generator's standard table, as loaded).
uint16_t hueColour(int k)
{
    uint16_t c = datagen::standardHue(4).colors[k];
    // A hue colour of 0 becomes 1, so that a hued pixel is not taken for a transparent one.
    return c == 0 ? 1 : c;
}
uint16_t hueOfRed(uint16_t s) { return hueColour((s >> 10) & 31); }
// A pixel with bit 15 set is not grey, whatever its channels hold, so partial hue leaves it as it
// is.
bool grey(uint16_t s) { return (s & 0x8000) == 0 && ((s >> 10) & 31) == ((s >> 5) & 31) && ((s >> 5) & 31) == (s & 31); }

// The blend of mode 3 channel by channel: min(d + s + d * s / 32, 31).
uint16_t blend3(uint16_t d, uint16_t s)
{
    // With d = 10 and s = 10 this gives 10 + 10 + (100 >> 5) = 23. The limit of 31 keeps a bright
    // channel from spilling into the next one.
    auto ch = [](int a, int b) { return std::min(a + b + ((a * b) >> 5), 31); };
    return static_cast<uint16_t>((ch((d >> 10) & 31, (s >> 10) & 31) << 10) | (ch((d >> 5) & 31, (s >> 5) & 31) << 5) |
                                 ch(d & 31, s & 31));
}
uint16_t translucent(uint16_t d, uint16_t s)
{
    // Mixes one quarter of d with three quarters of s. The masks clear the low bits that the
    // halving would otherwise push into the next channel. For one channel with d = 8 and s = 16:
    // (8 + 16) / 2 = 12, then (12 + 16) / 2 = 14. The final 1 keeps the result from being 0.
    return static_cast<uint16_t>(((((d & 0x739C) + (s & 0x739C)) >> 1) + (s & 0x7BDE)) >> 1 | 1);
}

// Pairs a span callback with a model of one pixel: expect takes the old target pixel and the
// source pixel and returns the new one. With keyed set, a source 0 leaves the target alone, and
// the checks skip expect for it.
struct SpanCase {
    const char* name;
    SpanCallback span;
    bool keyed;
    std::function<uint16_t(uint16_t d, uint16_t s)> expect;
};

// The models assume span hue 4 and blend mode 3, as startAll sets them. The order matters as well:
// the odd-offset test takes CopySpan as entry 1.
std::vector<SpanCase> spanCases()
{
    // Read from a default configuration, so these cases hold as long as a test leaves the client's
    // censor colour unchanged.
    uint16_t censor = static_cast<uint16_t>(ClientConfig{}.CensoredBloodColor);
    // Two models are easy to misread. FaintSpan swaps the arguments of translucent, so the target
    // keeps three quarters of its colour. The partial hue translucent pair blends greys but writes
    // other colours opaquely.
    return {
        {"CopyWords", CopyWords, false, [](uint16_t, uint16_t s) { return s; }},
        {"CopySpan", CopySpan, true, [](uint16_t, uint16_t s) { return s; }},
        {"HueByGreenSpan", HueByGreenSpan, false, [](uint16_t, uint16_t s) { return hueColour((s >> 5) & 31); }},
        {"HueByGreenBlendSpan", HueByGreenBlendSpan, false,
         [](uint16_t d, uint16_t s) { return blend3(d, hueColour((s >> 5) & 31)); }},
        {"BlendSpan", BlendSpan, false, [](uint16_t d, uint16_t s) { return blend3(d, s); }},
        {"HueSpan", HueSpan, false, [](uint16_t, uint16_t s) { return hueOfRed(s); }},
        {"CensorBloodSpan", CensorBloodSpan, false,
         [censor](uint16_t, uint16_t s) {
             int r = (s >> 10) & 31;
             // Red has to exceed green and blue together; when it equals them the pixel passes
             // unchanged.
             if (r <= ((s >> 5) & 31) + (s & 31)) return s;
             // The censor colour is dimmed by the blood's own red, so shading survives: red 11
             // scales each channel by 12 / 32 and red 31 gives the full colour.
             return static_cast<uint16_t>(((((censor >> 10) & 31) * (r + 1) / 32) << 10) |
                                          ((((censor >> 5) & 31) * (r + 1) / 32) << 5) | ((censor & 31) * (r + 1) / 32));
         }},
        {"PartialHueSpan", PartialHueSpan, false, [](uint16_t, uint16_t s) { return grey(s) ? hueOfRed(s) : s; }},
        {"TranslucentSpan", TranslucentSpan, false, [](uint16_t d, uint16_t s) { return translucent(d, s); }},
        {"FaintSpan", FaintSpan, false, [](uint16_t d, uint16_t s) { return translucent(s, d); }},
        {"HueTranslucentSpan", HueTranslucentSpan, false,
         [](uint16_t d, uint16_t s) { return translucent(d, hueOfRed(s)); }},
        {"PartialHueTranslucentSpan", PartialHueTranslucentSpan, false,
         [](uint16_t d, uint16_t s) { return grey(s) ? translucent(d, hueOfRed(s)) : s; }},
        {"TranslucentKeyedSpan", TranslucentKeyedSpan, true, [](uint16_t d, uint16_t s) { return translucent(d, s); }},
        {"HalfBlendKeyedSpan", HalfBlendKeyedSpan, true,
         [](uint16_t d, uint16_t s) { return static_cast<uint16_t>((((d & 0x7BDE) + (s & 0x7BDE)) >> 1) | 1); }},
        {"HueKeyedSpan", HueKeyedSpan, true, [](uint16_t, uint16_t s) { return hueOfRed(s); }},
        {"PartialHueKeyedSpan", PartialHueKeyedSpan, true, [](uint16_t, uint16_t s) { return grey(s) ? hueOfRed(s) : s; }},
        {"HueTranslucentKeyedSpan", HueTranslucentKeyedSpan, true,
         [](uint16_t d, uint16_t s) { return translucent(d, hueOfRed(s)); }},
        {"PartialHueTranslucentKeyedSpan", PartialHueTranslucentKeyedSpan, true,
         [](uint16_t d, uint16_t s) { return grey(s) ? translucent(d, hueOfRed(s)) : s; }},
    };
}

// Holds one encoded sprite and a small target. A test adds or replaces items in art first, then
// calls startAll, then draws and compares each target pixel with a model.
class StaticArtTest : public GfxDataTest {
public:
    std::vector<uint16_t> target;

    void SetUp() override
    {
        art.push_back({kSprite, datagen::encodeStaticArtRuns(kSpriteW, kSpriteH, kRows), 0});
        // The hue models read the generator's standard table, so the client has to load that same
        // table.
        extraFiles["hues.mul"] = datagen::encodeHues(datagen::standardHues());
    }
    // Kept apart from SetUp so that a test can still add damaged or extra items before the data
    // files are opened.
    void startAll()
    {
        start();
        HueManager::startup();
        SkipDrawHandler::startup();
        // These two values tie the blitter to the models: hueColour reads entry 4 and blend3
        // describes mode 3. Changing one side alone breaks the comparisons.
        SetSpanHue(4);
        SkipDrawHandler::SetBlendMode(3);
        resetTarget();
    }
    void resetTarget()
    {
        // Has to run before each draw that is checked, because expectDrawn recomputes the old
        // pixels from background and blending callbacks read what the target holds.
        target.assign(kTargetW * kTargetH, 0);
        for (int y = 0; y < kTargetH; ++y)
            for (int x = 0; x < kTargetW; ++x) target[y * kTargetW + x] = background(x, y);
        // Set after the assign, since the blitter is given the vector's own storage. The row
        // length is in pixels.
        SkipDrawHandler::SetTarget(target.data(), kTargetW);
    }

    // Every target pixel after drawing the sprite at (x, y) with the case's callback, cut to clip.
    void expectDrawn(const SpanCase& c, int x, int y, const Rect& clip, const std::string& what)
    {
        auto model = spriteModel();
        for (int ty = 0; ty < kTargetH; ++ty)
            for (int tx = 0; tx < kTargetW; ++tx) {
                // The target was already drawn over, so the old pixel comes from the formula.
                uint16_t d = background(tx, ty);
                uint16_t want = d;
                // Turns a target position into a sprite position: with the sprite at (4, 3),
                // target (8, 3) is sprite column 4 of row 0, which is blue.
                auto it = model.find({tx - x, ty - y});
                // The right and bottom edges are exclusive, so an equal left and right makes an
                // empty clip.
                bool inClip = tx >= clip.left && tx < clip.right && ty >= clip.top && ty < clip.bottom;
                // Three things have to hold for a change: the pixel belongs to a run, it lies in
                // the clip, and it is not a 0 under a keyed callback. Otherwise the background
                // must survive.
                if (it != model.end() && inClip && !(c.keyed && it->second == 0)) want = c.expect(d, it->second);
                ASSERT_EQ(target[ty * kTargetW + tx], want) << c.name << " " << what << " at " << tx << "," << ty;
            }
    }
};

TEST_F(StaticArtTest, EverySpanCallbackWritesExactlyItsPixels)
{
    startAll();
    const ArtItem* item = SkipDrawHandler::GetArt(kSprite);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->width(), kSpriteW);
    EXPECT_EQ(item->height(), kSpriteH);
    for (const SpanCase& c : spanCases()) {
        resetTarget();
        // At (4, 3) the sprite has background on all sides, so a write before or after a row is
        // caught.
        SkipDrawHandler::Draw(c.span, item, 4, 3);
        expectDrawn(c, 4, 3, Rect{0, 0, kTargetW, kTargetH}, "unclipped");
    }
}

TEST_F(StaticArtTest, ClippedDrawsCutOnEachSide)
{
    startAll();
    const ArtItem* item = SkipDrawHandler::GetArt(kSprite);
    ASSERT_NE(item, nullptr);
    // The sprite lies at columns 4-10 and rows 3-7.
    const std::pair<const char*, Rect> clips[] = {
        {"left edge inside runs", Rect{6, 0, kTargetW, kTargetH}},
        {"right edge inside runs", Rect{0, 0, 7, kTargetH}},
        {"top", Rect{0, 5, kTargetW, kTargetH}},
        {"bottom", Rect{0, 0, kTargetW, 7}},
        {"all four sides", Rect{5, 4, 9, 7}},
        {"one column", Rect{8, 0, 9, kTargetH}},
        {"wholly inside", Rect{4, 3, 11, 8}},
    };
    // Each clip is tried with each callback, since a cut inside a run changes both where a span
    // starts and how long it is.
    for (const SpanCase& c : spanCases())
        for (const auto& [name, clip] : clips) {
            resetTarget();
            SkipDrawHandler::DrawClipped(c.span, item, clip, 4, 3);
            expectDrawn(c, 4, 3, clip, name);
        }
}

// An item drawn whole is copied from a list of its runs made for the target's row length: drawn into
// targets of other row lengths in turn (and back), every one gets exactly the sprite's pixels.
TEST_F(StaticArtTest, AnItemDrawnWholeIntoTargetsOfOtherRowLengthsWritesItsPixelsInEach)
{
    startAll();
    const ArtItem* item = SkipDrawHandler::GetArt(kSprite);
    ASSERT_NE(item, nullptr);
    const auto model = spriteModel();
    struct Case {
        int pitch, x, y;
    };
    // Lengths 16 and 9 come back after others, which catches a run list kept from an earlier
    // length. With length 7 the sprite fills the row, so its rows touch; in the last case it ends
    // at column 2 + 7 = 9, exactly the row's end.
    const Case cases[] = {{16, 4, 3}, {9, 1, 2}, {23, 15, 0}, {16, 0, 6}, {7, 0, 0}, {9, 2, 1}};
    for (const Case& k : cases) {
        // One row more than the sprite reaches, to show a write below it.
        const int rows = kSpriteH + k.y + 1;
        std::vector<uint16_t> canvas(static_cast<size_t>(k.pitch) * rows);
        for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = background(static_cast<int>(i) % k.pitch, static_cast<int>(i) / k.pitch);
        SkipDrawHandler::SetTarget(canvas.data(), k.pitch);
        SkipDrawHandler::Draw(CopyWords, item, k.x, k.y);
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < k.pitch; ++tx) {
                auto it = model.find({tx - k.x, ty - k.y});
                // CopyWords is not keyed, so the 0 inside row 2 is expected to be written as 0.
                const uint16_t want = it != model.end() ? it->second : background(tx, ty);
                ASSERT_EQ(canvas[static_cast<size_t>(ty) * k.pitch + tx], want)
                    << "row length " << k.pitch << " at " << tx << "," << ty;
            }
    }
    // The blitter still points into the last canvas, which is gone after the loop; this sends it
    // back to the fixture's buffer.
    resetTarget();
}

TEST_F(StaticArtTest, ClipsThatMissTheSpriteDrawNothing)
{
    startAll();
    const ArtItem* item = SkipDrawHandler::GetArt(kSprite);
    // The first four clips touch the sprite's edges without overlapping: 4 + 7 = 11 on the right
    // and 3 + 5 = 8 below. The last lies within the sprite but is zero columns wide.
    for (Rect clip : {Rect{11, 0, 16, 12}, Rect{0, 0, 4, 12}, Rect{0, 8, 16, 12}, Rect{0, 0, 16, 3}, Rect{6, 4, 6, 9}}) {
        resetTarget();
        SkipDrawHandler::DrawClipped(CopyWords, item, clip, 4, 3);
        for (int i = 0; i < kTargetW * kTargetH; ++i) ASSERT_EQ(target[i], background(i % kTargetW, i / kTargetW));
    }
}

// Wide items take the blitter's many-pixels-at-a-time walks: rows of runs of every length from 1 to
// 40, each followed by a short one, of colours, greys and (in the first item only) transparent 0s,
// drawn whole and clipped through every run length with every callback; each pixel is the callback's.
TEST_F(StaticArtTest, RunsOfEveryLengthDrawTheirCallbacksPixelsWholeAndClipped)
{
    // The widest rows take 46 columns, as row 40 does: skip 1, run 40, skip 1, run 4. That fits in
    // 52, and the item placed at (5, 3) ends inside the 64 x 48 area with a margin.
    constexpr int kW = 52, kH = 41, kAreaW = 64, kAreaH = 48, kX = 5, kY = 3;
    uint32_t seed = 11;
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<std::vector<std::vector<ArtRun>>> items(2);
    for (int which = 0; which < 2; ++which)
        for (int r = 0; r < kH; ++r) {
            std::vector<ArtRun> row;
            auto pixels = [&](int n) {
                std::vector<uint16_t> v;
                for (int i = 0; i < n; ++i) {
                    // The low bits of such a generator repeat quickly, so they are dropped before
                    // the remainders are taken.
                    uint32_t k = next() >> 8;
                    // Multiplying a level by 0x421 puts it into all three channels, which makes a
                    // grey; the other branch gives an arbitrary 15-bit colour.
                    uint16_t p = k % 3 == 0 ? static_cast<uint16_t>((k >> 4) % 32 * 0x421) : static_cast<uint16_t>((k >> 9) & 0x7FFF);
                    // Item 0 gets a 0 for about one pixel in seven. In item 1 a 0 that comes up by
                    // chance is turned into 1, so its runs hold none and hasZeroInRuns has to tell
                    // the two apart.
                    if (which == 0 ? k % 7 == 0 : p == 0) p = which == 0 ? 0 : 1;
                    v.push_back(p);
                }
                return v;
            };
            // Row r has a run of r pixels after a skip of 0 to 2, which also varies the column
            // where it starts. Row 0 gets no run and stays empty.
            if (r > 0) row.push_back({static_cast<uint16_t>(r % 3), pixels(r)});
            // A short second run checks that the walk finds its place again after the long one.
            // When r is a multiple of 9 it would be empty, so it is left out.
            if (r % 9 != 0) row.push_back({1, pixels(r % 9)});
            items[which].push_back(row);
        }
    art.push_back({0x4300, datagen::encodeStaticArtRuns(kW, kH, items[0]), 0});
    art.push_back({0x4301, datagen::encodeStaticArtRuns(kW, kH, items[1]), 0});
    startAll();
    // The first entry covers the whole area and is used for the unclipped draw. The others cut all
    // four sides, the left side at item column 17, and the right side at item column 9.
    const Rect clips[] = {{0, 0, kAreaW, kAreaH}, {kX + 3, kY + 5, kX + 30, kY + 33}, {kX + 17, 0, kAreaW, kAreaH},
                          {0, kY + 1, kX + 9, kY + 40}};
    std::vector<uint16_t> area(kAreaW * kAreaH);
    for (int which = 0; which < 2; ++which) {
        const ArtItem* item = SkipDrawHandler::GetArt(0x4300 + which);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->hasZeroInRuns(), which == 0);
        std::map<std::pair<int, int>, uint16_t> model;
        for (int y = 0; y < kH; ++y) {
            int c = 0;
            for (const ArtRun& run : items[which][static_cast<size_t>(y)]) {
                c += run.skip;
                for (uint16_t p : run.pixels) model[{c++, y}] = p;
            }
        }
        for (const SpanCase& c : spanCases())
            for (size_t k = 0; k < std::size(clips); ++k) {
                const Rect& clip = clips[k];
                // The position is wrapped to 16 x 12 because background adds 1 to it and has five
                // bits for each channel; column 63 would not fit.
                for (int i = 0; i < kAreaW * kAreaH; ++i) area[i] = background(i % kAreaW % 16, i / kAreaW % 12);
                SkipDrawHandler::SetTarget(area.data(), kAreaW);
                // The whole draw and the clipped draw are separate entry points, so both are held
                // to the same model.
                if (k == 0) SkipDrawHandler::Draw(c.span, item, kX, kY);
                else SkipDrawHandler::DrawClipped(c.span, item, clip, kX, kY);
                for (int ty = 0; ty < kAreaH; ++ty)
                    for (int tx = 0; tx < kAreaW; ++tx) {
                        uint16_t d = background(tx % 16, ty % 12), want = d;
                        auto it = model.find({tx - kX, ty - kY});
                        bool inClip = tx >= clip.left && tx < clip.right && ty >= clip.top && ty < clip.bottom;
                        if (it != model.end() && inClip && !(c.keyed && it->second == 0)) want = c.expect(d, it->second);
                        ASSERT_EQ(area[ty * kAreaW + tx], want)
                            << c.name << " item " << which << " clip " << k << " at " << tx << "," << ty;
                    }
            }
    }
}

TEST_F(StaticArtTest, AnItemWithoutZerosIsCopiedWhole)
{
    datagen::Picture p(9, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            if ((x + y) % 4 != 0) p.set(x, y, rgb555(x * 3, y * 5, 7));
    art.push_back({0x4200, datagen::encodeStaticArt(p), 0});
    startAll();
    const ArtItem* item = SkipDrawHandler::GetArt(0x4200);
    ASSERT_NE(item, nullptr);
    // The encoder turns the zeros of a picture into skips between runs, so none is left inside a
    // run.
    EXPECT_FALSE(item->hasZeroInRuns());
    SkipDrawHandler::Draw(CopySpan, item, 2, 1);
    for (int y = 0; y < kTargetH; ++y)
        for (int x = 0; x < kTargetW; ++x) {
            // The range tests come first so that p.at is not asked for a position outside the 9 x
            // 6 picture.
            bool in = x >= 2 && x < 11 && y >= 1 && y < 7 && p.at(x - 2, y - 1) != 0;
            ASSERT_EQ(target[y * kTargetW + x], in ? p.at(x - 2, y - 1) : background(x, y)) << x << "," << y;
        }
}

TEST_F(StaticArtTest, GetPixelAnswersRunsGapsAndEmptyRows)
{
    startAll();
    const ArtItem* item = SkipDrawHandler::GetArt(kSprite);
    auto model = spriteModel();
    for (int y = 0; y < kSpriteH; ++y)
        for (int x = 0; x < kSpriteW; ++x) {
            auto it = model.find({x, y});
            // A gap and a 0 stored inside a run both answer 0, so a caller can't tell them apart.
            EXPECT_EQ(SkipDrawHandler::GetPixel(item, x, y), it == model.end() ? 0 : it->second) << x << "," << y;
        }
    EXPECT_EQ(SkipDrawHandler::GetPixel(item, 3, 0), 0);  // the skip between two runs
    EXPECT_EQ(SkipDrawHandler::GetPixel(item, 4, 0), rgb555(0, 0, 31));  // the first pixel of a run
    for (int x = 0; x < kSpriteW; ++x) EXPECT_EQ(SkipDrawHandler::GetPixel(item, x, 1), 0);  // empty row
    // Positions past the left, right and bottom edges, and a null item, answer 0 as well, so a hit
    // test needs no range check of its own.
    EXPECT_EQ(SkipDrawHandler::GetPixel(item, -1, 2), 0);
    EXPECT_EQ(SkipDrawHandler::GetPixel(item, kSpriteW, 2), 0);
    EXPECT_EQ(SkipDrawHandler::GetPixel(item, 0, kSpriteH), 0);
    EXPECT_EQ(SkipDrawHandler::GetPixel(nullptr, 0, 0), 0);
}

TEST_F(StaticArtTest, GetArtItemDropsBit15AndFallsBackToArtZero)
{
    // Item 0 has to exist for the fallback, and here it is land art, which also serves the blitter
    // checks below.
    art.push_back({0, datagen::encodeLandArt(datagen::landDiamond(rgb555(4, 4, 4))), 0});
    startAll();
    const ArtItem* sprite = SkipDrawHandler::GetArt(kSprite);
    // 0x4123 | 0x8000 is 0xC123; dropping bit 15 leads back to the same cached item, not to a
    // copy.
    EXPECT_EQ(GetArtItem(kSprite | 0x8000), sprite);
    const ArtItem* zero = SkipDrawHandler::GetArt(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->isLand());
    // GetArtItem puts art 0 in place of a missing item, whereas GetArt returns null for numbers
    // out of range.
    EXPECT_EQ(GetArtItem(0x4999), zero);  // missing
    EXPECT_EQ(SkipDrawHandler::GetArt(0x10000), nullptr);
    EXPECT_EQ(SkipDrawHandler::GetArt(-5), nullptr);
    // Land art is not run-length art: the run-length blitter leaves it alone.
    SkipDrawHandler::Draw(CopyWords, zero, 0, 0);
    SkipDrawHandler::DrawClipped(CopyWords, zero, Rect{0, 0, kTargetW, kTargetH}, 0, 0);
    for (int i = 0; i < kTargetW * kTargetH; ++i) ASSERT_EQ(target[i], background(i % kTargetW, i / kTargetW));
    // Column 22 of the top row lies inside the diamond, so this 0 comes from the item being land
    // art and not from an empty corner.
    EXPECT_EQ(SkipDrawHandler::GetPixel(zero, 22, 0), 0);
}

TEST_F(StaticArtTest, LandArtKeepsItsDiamondLayout)
{
    datagen::Picture p(44, 44);
    // Each position gets its own value, from 1 to 1936, so a pixel stored in the wrong place can't
    // match by chance.
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 44; ++x) p.set(x, y, static_cast<uint16_t>(y * 44 + x + 1));
    art.push_back({5, datagen::encodeLandArt(p), 0});
    startAll();
    const ArtItem* land = SkipDrawHandler::GetArt(5);
    ASSERT_NE(land, nullptr);
    int stored = 0;
    for (int r = 0; r < 44; ++r) {
        LandArtRow row = landArtRow(r);
        EXPECT_EQ(row.start + row.width / 2, 22) << r;  // centred
        // offset counts the pixels stored before the row, and start is the picture column of its
        // first one.
        for (int c = 0; c < row.width; ++c) ASSERT_EQ(land->landPixels()[row.offset + c], p.at(row.start + c, r));
        stored += row.width;
    }
    // The row widths have to add up to the whole stored block, with nothing left over.
    EXPECT_EQ(stored, kLandArtPixels);
}

TEST_F(StaticArtTest, BlendModesSelectTheirTables)
{
    startAll();
    struct Case {
        int mode, d, s, result;
    };
    const Case cases[] = {{1, 20, 10, 6},  {2, 20, 15, 31}, {2, 3, 4, 7},  {3, 10, 10, 23}, {4, 10, 10, 13},
                          {5, 10, 10, 8},  {6, 10, 4, 6},   {6, 4, 10, 0}, {7, 4, 10, 6},   {7, 10, 4, 0},
                          {0, 31, 31, 0},  {9, 20, 10, 6},  {15, 31, 31, 30}};
    // The tables are indexed by target level times 32 plus source level. Mode 1 multiplies, so 20
    // and 10 give 200 / 32 = 6; mode 6 takes the source from the target and stops at 0; mode 7
    // subtracts the other way round.
    for (const Case& c : cases) EXPECT_EQ(BlendTable(c.mode)[c.d * 32 + c.s], c.result) << c.mode;
    // A mode without a table of its own falls back to mode 1.
    SkipDrawHandler::SetBlendMode(9);
    EXPECT_EQ(CurrentBlendTable(), BlendTable(1));
    SkipDrawHandler::SetBlendMode(0x15);  // only the low four bits count
    EXPECT_EQ(CurrentBlendTable(), BlendTable(5));
    // Plain mode looks at the low four bits too: 0x30 has none of them set, 0x31 has one.
    EXPECT_TRUE(SkipDrawHandler::IsPlainMode(0x30));
    EXPECT_FALSE(SkipDrawHandler::IsPlainMode(0x31));
    // The first index is the amount of darkening: full brightness 31 stays 31 at 0, drops to 15 at
    // 16 and to 0 at 31.
    EXPECT_EQ(DarkenTable()[0 * 32 + 31], 31);
    EXPECT_EQ(DarkenTable()[16 * 32 + 31], 15);
    EXPECT_EQ(DarkenTable()[31 * 32 + 31], 0);
}

TEST_F(StaticArtTest, CensoringReplacesBloodOnlyWithTheConfiguredColour)
{
    startAll();
    // Set after startup, so the callback has to pick up a colour that changes while the client
    // runs.
    config().CensoredBloodColor = rgb555(0, 0, 31);
    uint16_t src[2] = {kNotBlood, kBlood};
    uint16_t dst[2] = {0, 0};
    CensorBloodSpan(dst, src, 2);
    EXPECT_EQ(dst[0], kNotBlood);
    // 31 * 12 = 372, and 372 / 32 is cut to 11.
    EXPECT_EQ(dst[1], 31 * 12 / 32);  // blue 31 scaled by (11 + 1) / 32
}

TEST_F(StaticArtTest, ABadHueIndexHuesWithAGreyRamp)
{
    startAll();
    // Indexes below and above the hue table must not be used to read it; the ramp stands in,
    // giving each red level the grey of that level.
    for (int index : {-1, 3000, 70000}) {
        SetSpanHue(index);
        uint16_t src[2] = {rgb555(16, 3, 3), 0xFC00};
        uint16_t dst[2] = {0, 0};
        HueSpan(dst, src, 2);
        EXPECT_EQ(dst[0], rgb555(16, 16, 16)) << index;
        EXPECT_EQ(dst[1], rgb555(31, 31, 31)) << index;  // red of a bit-15 pixel is still 0-31
    }
}

// Damaged items are missing: never drawn, hit-tested or read past, and reported once.
TEST_F(StaticArtTest, DamagedItemsAreTreatedAsMissing)
{
    // Takes the bytes by value, so each damaged item differs from the good one in a single word.
    // Words are 16 bits, low byte first.
    auto withWord = [](std::vector<uint8_t> bytes, size_t word, uint16_t v) {
        bytes[word * 2] = static_cast<uint8_t>(v);
        bytes[word * 2 + 1] = static_cast<uint8_t>(v >> 8);
        return bytes;
    };
    std::vector<uint8_t> good = datagen::encodeStaticArtRuns(kSpriteW, kSpriteH, kRows);
    // Word 4 + r is row r's offset; row 0's first run header is at word 4 + 5 = 9.
    std::vector<uint8_t> cut = good;
    // Six bytes are three words off the end of the data.
    cut.resize(good.size() - 6);
    const std::pair<int32_t, std::vector<uint8_t>> damaged[] = {
        {0x4301, withWord(good, 4 + 2, 0x7000)},   // a row offset past the item
        {0x4302, withWord(good, 9, 6)},            // row 0's first run starts at 6, two pixels wide: past 7
        {0x4303, withWord(good, 10, 900)},         // a run of 900 pixels in a 7-wide item
        {0x4304, withWord(good, 3, 0x4000)},       // a height whose row table runs past the item
        {0x4305, cut},                             // the last row's run is cut off
        {0x4306, {1, 2, 3}},                       // shorter than the header
        {7, std::vector<uint8_t>(2022, 1)},        // land art one pixel short
    };
    for (const auto& [id, bytes] : damaged) art.push_back({id, bytes, 0});
    startAll();
    for (const auto& [id, bytes] : damaged) {
        EXPECT_EQ(SkipDrawHandler::GetArt(id), nullptr) << std::hex << id;
        // Asked a second time because the answer has to stay null without adding another report to
        // the count below.
        EXPECT_EQ(SkipDrawHandler::GetArt(id), nullptr) << std::hex << id;
    }
    // Each damaged item is reported once: in full, or in the log's count of its kind's lines.
    EXPECT_EQ(reportsOf("ZQReport::error: SkipDrawHandler::GetArt:"), std::size(damaged));
    // A good item among the damaged ones still loads.
    EXPECT_NE(SkipDrawHandler::GetArt(kSprite), nullptr);
}

TEST_F(StaticArtTest, AnItemAtAnOddOffsetDrawsTheSame)
{
    // A three-byte item before the sprite puts it at an odd offset of the data file.
    art.insert(art.begin(), datagen::Item{0x4000, {9, 9, 9}, 0});
    startAll();
    const ArtItem* item = SkipDrawHandler::GetArt(kSprite);
    ASSERT_NE(item, nullptr);
    SkipDrawHandler::Draw(CopySpan, item, 4, 3);
    // Entry 1 of spanCases is CopySpan, the callback drawn with above; the two have to be changed
    // together.
    expectDrawn(spanCases()[1], 4, 3, Rect{0, 0, kTargetW, kTargetH}, "odd offset");
}

TEST_F(StaticArtTest, NewDataFilesAreCheckedAgain)
{
    startAll();
    ASSERT_NE(SkipDrawHandler::GetArt(kSprite), nullptr);
    // Both numbers are looked up before the files change, so a found item and a missing one have
    // each been answered once.
    EXPECT_EQ(SkipDrawHandler::GetArt(0x4400), nullptr);
    // The same item number now holds a damaged item, and a missing one appeared.
    std::vector<uint8_t> bad = datagen::encodeStaticArtRuns(kSpriteW, kSpriteH, kRows);
    // Bytes 20 and 21 are word 10, the length of row 0's first run. It becomes 0x7FFF pixels in an
    // item 7 wide.
    bad[20] = 0xFF;
    bad[21] = 0x7F;
    art = {{kSprite, bad, 0}, {0x4400, datagen::encodeStaticArt(datagen::Picture(2, 2, 5)), 0}};
    restart();
    // An answer kept from before the restart would still return the old sprite here, and null for
    // 0x4400 on the next line.
    EXPECT_EQ(SkipDrawHandler::GetArt(kSprite), nullptr);
    ASSERT_NE(SkipDrawHandler::GetArt(0x4400), nullptr);
    EXPECT_EQ(SkipDrawHandler::GetPixel(SkipDrawHandler::GetArt(0x4400), 1, 1), 5);
}

}  // namespace
