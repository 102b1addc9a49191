// Pixels, pictures and the line and rectangle helpers.
#include "gfx/bitmap.h"
#include "gfx/graphic_manager.h"
#include "gfx/pixels.h"
#include "gfx/spans.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>
#include <utility>

namespace {

struct PictureDeleter {
    void operator()(GumpBitmap* p) const { FreeGumpBitmap(p, "test"); }
};
using Picture = std::unique_ptr<GumpBitmap, PictureDeleter>;
Picture picture(int w, int h, uint16_t fill = 0)
{
    Picture p(NewGumpBitmap(w, h, "test"));
    for (int i = 0; i < w * h; ++i) p->pixels()[i] = fill;
    return p;
}

std::set<std::pair<int, int>> marked(const GumpBitmap& p, uint16_t colour)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.pixels()[y * p.width + x] == colour) out.insert({x, y});
    return out;
}

TEST(Pixels, MakeColor16KeepsTheTopFiveBitsOfEachChannel)
{
    EXPECT_EQ(MakeColor16(255, 255, 255), 0x7FFF);
    EXPECT_EQ(MakeColor16(7, 7, 7), 0);
    EXPECT_EQ(MakeColor16(255, 0, 0), 0x7C00);
    EXPECT_EQ(MakeColor16(0, 8, 16), (1 << 5) | 2);
}

TEST(Pixels, The565FormMovesRedAndGreenUpAndKeepsBlue)
{
    EXPECT_EQ(Pixel555To565(0x7FFF), 0xFFDF);  // green's lowest bit clear
    EXPECT_EQ(Pixel555To565(0x7C00), 0xF800);
    EXPECT_EQ(Pixel555To565(0x03E0), 0x07C0);
    EXPECT_EQ(Pixel555To565(0x001F), 0x001F);
}

TEST(Pixels, GreyPixelsHaveThreeEqualChannels)
{
    EXPECT_TRUE(IsGreyPixel(0));
    EXPECT_TRUE(IsGreyPixel(0x7FFF));
    EXPECT_TRUE(IsGreyPixel(0x4210));  // 16, 16, 16
    EXPECT_FALSE(IsGreyPixel(0x4211));
    EXPECT_FALSE(IsGreyPixel(0xC210));  // bit 15 set
}

TEST(GreyTable, WeighsRedMostAsWritten)
{
    const uint16_t* grey = GraphicManager::GreyTable();
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[0x7FFF], 0x7FFF);
    EXPECT_EQ(grey[0x7C00], (20 << 10) | (20 << 5) | 20);  // 536 * 31 / 100 = 166, >> 3 = 20
    EXPECT_EQ(grey[0x001F], (6 << 10) | (6 << 5) | 6);     // 160 * 31 / 100 = 49, >> 3 = 6
    EXPECT_EQ(grey[0x03E0], (4 << 10) | (4 << 5) | 4);     // 104 * 31 / 100 = 32, >> 3 = 4
}

TEST(BitmapDrawLine, FollowsTheTruncatedSlope)
{
    struct Case {
        int x0, y0, x1, y1;
        std::set<std::pair<int, int>> points;
    };
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},  // the far end keeps the first row
        {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},
        {3, 1, 0, 0, {{3, 1}, {2, 0}, {1, 0}, {0, 0}}},   // backwards: row 1 minus a third is row 0
        {2, 5, 2, 2, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}},   // a column, whatever its direction
        {4, 3, 1, 3, {{1, 3}, {2, 3}, {3, 3}, {4, 3}}},   // a row
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},   // y-major: the far end keeps the first column
    };
    for (const Case& c : cases) {
        Picture p = picture(8, 8);
        EXPECT_EQ(BitmapDrawLine(c.x0, c.y0, c.x1, c.y1, 0x1234, p.get()), 1);
        EXPECT_EQ(marked(*p, 0x1234), c.points) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

TEST(BitmapDrawLine, SkipsThePointsOutsideThePicture)
{
    Picture p = picture(4, 4);
    BitmapDrawLine(-3, 1, 10, 1, 7, p.get());
    EXPECT_EQ(marked(*p, 7), (std::set<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    BitmapDrawLine(-100, -100, 100, 100, 9, p.get());
    EXPECT_EQ(marked(*p, 9), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
}

// Every point of a line walked from end to end, by the rule the line functions state: the longer
// axis one pixel a step, the other in 16.16 fixed point with the slope truncated toward zero.
std::set<std::pair<int, int>> wholeLineInside(int x0, int y0, int x1, int y1, int w, int h)
{
    std::set<std::pair<int, int>> out;
    auto at = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < w && y < h) out.emplace(static_cast<int>(x), static_cast<int>(y));
    };
    const int64_t dx = std::abs(int64_t{x1} - x0), dy = std::abs(int64_t{y1} - y0);
    if (dx == 0 || dy == 0) {
        for (int64_t i = 0; i <= dx + dy; ++i) at(std::min(x0, x1) + (dy == 0 ? i : 0), std::min(y0, y1) + (dx == 0 ? i : 0));
        return out;
    }
    if (dy < dx) {
        const int64_t slope = (int64_t{y1} - y0) * 65536 / dx;
        for (int64_t k = 0; k <= dx; ++k) at(x0 + (x1 > x0 ? k : -k), (int64_t{y0} * 65536 + k * slope) >> 16);
    } else {
        const int64_t slope = (int64_t{x1} - x0) * 65536 / dy;
        for (int64_t k = 0; k <= dy; ++k) at((int64_t{x0} * 65536 + k * slope) >> 16, y0 + (y1 > y0 ? k : -k));
    }
    return out;
}

TEST(BitmapDrawLine, AFarLongerLineWalksOnlyItsStepsInsideThePicture)
{
    // Lines through, beside and past a 37 x 23 picture, with ends as far as 16-bit positions reach:
    // the points drawn are those of the whole line inside the picture, and the steps walked are no
    // more than the picture's longer side allows.
    struct Case {
        int x0, y0, x1, y1;
    };
    std::vector<Case> cases = {
        {-32768, -32768, 32767, 32767}, {32767, -32768, -32768, 32767}, {-32768, 5, 32767, 9},
        {-30000, 22, 30000, 0},         {3, -32768, 30, 32767},          {-32768, -20000, 32767, 32767},
        {-5, -5, 41, 27},               {36, 0, 36, 32767},             {-32768, 22, 32767, 22},
        {-32768, 23, 32767, 23},        {37, -32768, 37, 32767},         {-32768, -32768, -1, 30000},
        {0, 0, 36, 22},                 {18, 11, 18, 11},                {-1000, 1000, 1000, -1000},
    };
    // And a fixed spread of shorter lines around the picture's edges.
    uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(2 * range + 1)) - range;
    };
    for (int i = 0; i < 400; ++i) cases.push_back({next(80), next(60), next(80), next(60)});
    for (const Case& c : cases) {
        Picture p = picture(37, 23);
        BitmapDrawLine(c.x0, c.y0, c.x1, c.y1, 5, p.get());
        const auto want = wholeLineInside(c.x0, c.y0, c.x1, c.y1, 37, 23);
        EXPECT_EQ(marked(*p, 5), want) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        const LineSteps steps = ClipLineSteps(c.x0, c.y0, c.x1, c.y1, 37, 23);
        if (want.empty()) {
            EXPECT_LT(steps.last, steps.first) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
            continue;
        }
        EXPECT_LE(steps.last - steps.first + 1, 37) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(static_cast<size_t>(steps.last - steps.first + 1), want.size())
            << "every step walked lands inside: " << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

TEST(BitmapShadeLine, MovesEachChannelHalfWayToLightGrey)
{
    Picture p = picture(4, 1, 0x7C00);
    BitmapShadeLine(1, 0, 2, 0, p.get());
    uint16_t shaded = static_cast<uint16_t>((30 << 10) | (15 << 5) | 15);  // 31 / 2 + 15, 0 / 2 + 15
    EXPECT_EQ(p->pixels()[0], 0x7C00);
    EXPECT_EQ(p->pixels()[1], shaded);
    EXPECT_EQ(p->pixels()[2], shaded);
    EXPECT_EQ(p->pixels()[3], 0x7C00);
}

TEST(BitmapCopyLine, CopiesTheSourcePixelsAlongTheLine)
{
    Picture target = picture(5, 5);
    Picture source = picture(5, 5);
    for (int i = 0; i < 25; ++i) source->pixels()[i] = static_cast<uint16_t>(100 + i);
    BitmapCopyLine(0, 4, 4, 0, target.get(), source.get());
    for (int x = 0; x < 5; ++x) EXPECT_EQ(target->pixels()[(4 - x) * 5 + x], 100 + (4 - x) * 5 + x);
    EXPECT_EQ(target->pixels()[0], 0);

    Picture narrow = picture(4, 5);
    BitmapCopyLine(0, 0, 3, 0, narrow.get(), source.get());  // rows of another length: refused
    EXPECT_EQ(narrow->pixels()[1], 0);
}

TEST(BitmapFillRect, FillsExactlyTheRectangleAsked)
{
    struct Case {
        int left, top, right, bottom;
        int x0, y0, x1, y1;  // the filled pixels, inclusive; x1 < x0 for none
    };
    const Case cases[] = {
        {1, 1, 4, 2, 1, 1, 4, 2},     // odd left edge: no shift to the even column before it
        {2, 0, 4, 0, 2, 0, 4, 0},     // three pixels: the last column too
        {3, 3, 3, 3, 3, 3, 3, 3},     // one pixel
        {-5, -2, 2, 1, 0, 0, 2, 1},   // cut at the top-left
        {5, 4, 20, 20, 5, 4, 7, 5},   // cut at the bottom-right
        {4, 1, 2, 3, 0, 0, -1, 0},    // right before left: nothing
        {1, 3, 2, 1, 0, 0, -1, 0},    // bottom above top: nothing
        {9, 9, 12, 12, 0, 0, -1, 0},  // wholly outside
    };
    for (const Case& c : cases) {
        Picture p = picture(8, 6);
        EXPECT_EQ(BitmapFillRect(c.left, c.top, c.right, c.bottom, 0x2222, p.get()), 1);
        std::set<std::pair<int, int>> want;
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x) want.insert({x, y});
        EXPECT_EQ(marked(*p, 0x2222), want) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
}

TEST(GumpBitmap, HoldsItsSizeThenItsPixelsInOneBlock)
{
    Picture p = picture(3, 2, 5);
    EXPECT_EQ(p->width, 3);
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(p->pixels()) - reinterpret_cast<const unsigned char*>(p.get()), 4);
    EXPECT_EQ(p->row(1), p->pixels() + 3);
    EXPECT_EQ(NewGumpBitmap(0, 5, "test"), nullptr);
    EXPECT_EQ(NewGumpBitmap(70000, 1, "test"), nullptr);
}

// A new picture is clear (every pixel 0), small or as large as a server's window reaches, also
// where the block before it of that size was painted and freed.
TEST(GumpBitmap, ANewPictureIsClearWhateverTheMemoryHeldBefore)
{
    for (auto [w, h] : {std::pair{5, 3}, std::pair{2048, 2048}}) {
        picture(w, h, 0x7bef).reset();
        Picture p(NewGumpBitmap(w, h, "test"));
        ASSERT_NE(p, nullptr);
        size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
        EXPECT_EQ(std::count(p->pixels(), p->pixels() + pixels, uint16_t{0}), static_cast<std::ptrdiff_t>(pixels))
            << w << "x" << h;
    }
}

}  // namespace

namespace {

// The hued and translucent callbacks pixel by pixel as their contract says, over runs of every
// length from 0 to 40 at every alignment the blitters meet: sources with transparent 0s, greys
// (which partial hue takes) and colours of every red level; the pixels beside the run stay.
TEST(Spans, HuedAndTranslucentRunsOfEveryLengthWriteTheirContractsPixels)
{
    SetSpanHue(-1);  // the grey ramp: colour k is grey k, colour 0 is 1
    const uint16_t* h = SpanHueColors();
    auto hue = [&](uint16_t s) { return h[(s >> 10) & 31]; };
    auto translucent = [](uint16_t d, uint16_t s) {
        return static_cast<uint16_t>((((((d & 0x739C) + (s & 0x739C)) >> 1) + (s & 0x7BDE)) >> 1) | 1);
    };
    struct Case {
        const char* name;
        SpanCallback span;
        std::function<uint16_t(uint16_t d, uint16_t s)> expect;
    };
    const Case cases[] = {
        {"hue", HueSpan, [&](uint16_t, uint16_t s) { return hue(s); }},
        {"hue keyed", HueKeyedSpan, [&](uint16_t d, uint16_t s) { return s ? hue(s) : d; }},
        {"partial hue", PartialHueSpan, [&](uint16_t, uint16_t s) { return IsGreyPixel(s) ? hue(s) : s; }},
        {"partial hue keyed", PartialHueKeyedSpan,
         [&](uint16_t d, uint16_t s) { return s ? (IsGreyPixel(s) ? hue(s) : s) : d; }},
        {"translucent", TranslucentSpan, translucent},
        {"translucent keyed", TranslucentKeyedSpan, [&](uint16_t d, uint16_t s) { return s ? translucent(d, s) : d; }},
    };
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 0; n <= 40; ++n)
            for (int at = 0; at < 8; ++at) {
                std::vector<uint16_t> source(64), target(64), before;
                for (uint16_t& v : target) v = static_cast<uint16_t>(next() >> 17);
                for (uint16_t& v : source) {
                    uint32_t r = next() >> 8;
                    int level = static_cast<int>(r % 32);
                    v = r % 7 == 0 ? 0 : r % 3 == 0 ? static_cast<uint16_t>(level * 0x421) : static_cast<uint16_t>(r >> 9);
                }
                before = target;
                c.span(target.data() + at, source.data() + at, n);
                for (int i = 0; i < 64; ++i) {
                    bool inside = i >= at && i < at + n;
                    uint16_t want = inside ? c.expect(before[static_cast<size_t>(i)], source[static_cast<size_t>(i)])
                                           : before[static_cast<size_t>(i)];
                    ASSERT_EQ(target[static_cast<size_t>(i)], want) << "length " << n << " at " << at << " pixel " << i;
                }
            }
    }
}

}  // namespace
