// Gump art: measuring, drawing whole and clipped, hit tests, 5-6-5 output, damaged items and the raw
// picture blits.
#include "gfx/gump_art.h"

#include "gfx_fixture.h"

namespace {

using datagen::rgb555;
using gfxtest::GfxDataTest;

constexpr int32_t kArt = 0x0123;
constexpr int kW = 12, kH = 5;

// Opaque runs of a few colours with a transparent stretch in each row.
datagen::Picture artPicture()
{
    datagen::Picture p(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (x < 3 + y || x > 6 + y) p.set(x, y, x < 4 ? rgb555(31, y, 0) : rgb555(0, x, 31 - y));
    return p;
}

// A w x h target between two guard rows, so that a write past a row's end (it lands in the next
// row) or past the picture (in a guard row) shows.
struct GuardedTarget {
    static constexpr uint16_t kGuard = 0x5A5A;
    static constexpr uint16_t kFill = rgb555(2, 4, 6);
    int w, h;
    std::vector<uint16_t> storage;
    GuardedTarget(int width, int height) : w(width), h(height), storage(static_cast<size_t>(width * (height + 2)), kGuard)
    {
        std::fill(pixels(), pixels() + w * h, kFill);
    }
    uint16_t* pixels() { return storage.data() + w; }
    uint16_t at(int x, int y) { return pixels()[y * w + x]; }
    bool guardsIntact() const
    {
        for (int i = 0; i < w; ++i)
            if (storage[static_cast<size_t>(i)] != kGuard || storage[storage.size() - 1 - static_cast<size_t>(i)] != kGuard)
                return false;
        return true;
    }
};

class GumpArtTest : public GfxDataTest {
public:
    void SetUp() override { addGump(kArt, artPicture()); }
};

TEST_F(GumpArtTest, SizeComesFromTheIndexRecord)
{
    start();
    int w = -1, h = -1;
    GumpArtGetSize(kArt, &w, &h);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    GumpArtGetSize(kArt + 1, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(GumpArtTest, DrawnWholeGivesTheArtAndKeepsTransparentPixels)
{
    start();
    std::vector<uint16_t> target(20 * 10, 7);
    GumpArtDraw(CopySpan, kArt, 3, 2, target.data(), 20, 10);
    datagen::Picture p = artPicture();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            bool in = x >= 3 && x < 3 + kW && y >= 2 && y < 2 + kH;
            uint16_t want = in && p.at(x - 3, y - 2) ? p.at(x - 3, y - 2) : 7;
            ASSERT_EQ(target[y * 20 + x], want) << x << "," << y;
        }
    // CopyWords writes the transparent pixels too.
    GumpArtDraw(CopyWords, kArt, 3, 2, target.data(), 20, 10);
    EXPECT_EQ(target[2 * 20 + 3 + 5], 0);
}

TEST_F(GumpArtTest, DrawnPastTheTargetWritesOnlyTheTargetsColumns)
{
    start();
    datagen::Picture p = artPicture();
    // The art is 12 wide; the target 8. Left of it, right of it, above and below.
    for (auto [x, y] : {std::pair{-10, 0}, std::pair{-3, -2}, std::pair{4, 3}, std::pair{-20, 0}, std::pair{8, 0}}) {
        GuardedTarget t(8, 4);
        GumpArtDraw(CopyWords, kArt, x, y, t.pixels(), t.w, t.h);
        for (int ty = 0; ty < 4; ++ty)
            for (int tx = 0; tx < 8; ++tx) {
                int ax = tx - x, ay = ty - y;
                bool in = ax >= 0 && ax < kW && ay >= 0 && ay < kH;
                ASSERT_EQ(t.at(tx, ty), in ? p.at(ax, ay) : GuardedTarget::kFill) << x << "," << y;
            }
        EXPECT_TRUE(t.guardsIntact()) << x << "," << y;
    }
}

TEST_F(GumpArtTest, ClippedDrawsStayInsideTheRectangle)
{
    start();
    datagen::Picture p = artPicture();
    const Rect rects[] = {{5, 0, 20, 10}, {0, 0, 9, 10}, {0, 3, 20, 5}, {6, 3, 10, 6}, {3, 2, 15, 7}};
    for (const Rect& r : rects) {
        std::vector<uint16_t> target(20 * 10, 7);
        GumpArtDrawClipped(CopySpan, kArt, r, 3, 2, target.data(), 20, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                bool in = x >= 3 && x < 3 + kW && y >= 2 && y < 2 + kH && x >= r.left && x < r.right && y >= r.top &&
                          y < r.bottom;
                uint16_t want = in && p.at(x - 3, y - 2) ? p.at(x - 3, y - 2) : 7;
                ASSERT_EQ(target[y * 20 + x], want) << r.left << "," << r.top << " at " << x << "," << y;
            }
    }
    // A rectangle whose left edge is the art's right edge, or that lies above it: nothing.
    std::vector<uint16_t> target(20 * 10, 7);
    GumpArtDrawClipped(CopyWords, kArt, Rect{3 + kW, 0, 20, 10}, 3, 2, target.data(), 20, 10);
    GumpArtDrawClipped(CopyWords, kArt, Rect{0, 0, 20, 2}, 3, 2, target.data(), 20, 10);
    for (uint16_t v : target) ASSERT_EQ(v, 7);
    // A rectangle larger than the target is cut to it.
    GuardedTarget g(6, 3);
    GumpArtDrawClipped(CopyWords, kArt, Rect{-50, -50, 500, 500}, -2, -1, g.pixels(), g.w, g.h);
    EXPECT_TRUE(g.guardsIntact());
    EXPECT_EQ(g.at(0, 0), p.at(2, 1));
    EXPECT_EQ(g.at(5, 2), p.at(7, 3));
}

TEST_F(GumpArtTest, HitTestFindsTheRunHoldingThePixel)
{
    start();
    datagen::Picture p = artPicture();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) EXPECT_EQ(GumpArtHitTest(kArt, x, y), p.at(x, y)) << x << "," << y;
    EXPECT_EQ(GumpArtHitTest(kArt, 0, 0), rgb555(31, 0, 0));     // column 0 of the first run
    EXPECT_EQ(GumpArtHitTest(kArt, 3, 0), 0);                    // the first column of the second run
    EXPECT_EQ(GumpArtHitTest(kArt, 7, 0), rgb555(0, 7, 31));     // the first column of the third
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{kW, 0}, std::pair{0, kH}, std::pair{0, -1}})
        EXPECT_EQ(GumpArtHitTest(kArt, x, y), 0);
    EXPECT_EQ(GumpArtHitTest(kArt + 7, 0, 0), 0);
}

TEST_F(GumpArtTest, Use565ConvertsWhatTheArtWrote)
{
    start();
    config().use565 = true;
    datagen::Picture p = artPicture();
    std::vector<uint16_t> target(kW * kH, 0x0421);
    GumpArtDraw(CopySpan, kArt, 0, 0, target.data(), kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint16_t s = p.at(x, y);
            uint16_t want = s ? static_cast<uint16_t>(((s >> 5) << 6) | (s & 31)) : 0x0421;  // 0 leaves it alone
            ASSERT_EQ(target[y * kW + x], want) << x << "," << y;
        }
    EXPECT_EQ(GumpArtHitTest(kArt, 0, 1), static_cast<uint16_t>((31 << 11) | (1 << 6)));
    // Raw picture blits move pixels as they stand.
    uint16_t raw[2] = {0x7FFF, 0x0001};
    uint16_t out[2] = {0, 0};
    BitmapBlit(CopyWords, raw, 2, 1, 0, 0, out, 2, 1);
    EXPECT_EQ(out[0], 0x7FFF);
}

// Drawn art is kept expanded between draws: a draw after the output form or the art itself changed
// shows the art as it is then, keyed and unkeyed, whole and clipped.
TEST_F(GumpArtTest, ADrawAfterTheOutputFormOrTheArtChangedShowsTheArtAsItIsNow)
{
    start();
    auto as565 = [](uint16_t s) { return static_cast<uint16_t>(((s >> 5) << 6) | (s & 31)); };
    auto check = [&](const datagen::Picture& art, bool use565, const char* when) {
        config().use565 = use565;
        const Rect clip{2, 1, 9, 4};
        for (bool keyed : {true, false})
            for (bool clipped : {false, true}) {
                std::vector<uint16_t> target(kW * kH, 7);
                if (clipped) GumpArtDrawClipped(keyed ? CopySpan : CopyWords, kArt, clip, 0, 0, target.data(), kW, kH);
                else GumpArtDraw(keyed ? CopySpan : CopyWords, kArt, 0, 0, target.data(), kW, kH);
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const uint16_t s = art.at(x, y);
                        const bool inside = !clipped || (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom);
                        const uint16_t want = !inside || (keyed && s == 0) ? 7 : use565 && s ? as565(s) : s;
                        ASSERT_EQ(target[y * kW + x], want)
                            << when << (keyed ? ", keyed" : ", unkeyed") << (clipped ? ", clipped" : "") << " at " << x << "," << y;
                    }
            }
    };
    const datagen::Picture first = artPicture();
    check(first, false, "first draw");
    check(first, false, "drawn again");
    check(first, true, "with 5-6-5 output");
    check(first, false, "with 5-5-5 output again");
    datagen::Picture second(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((x + y) % 4) second.set(x, y, rgb555(x * 2, 31 - y * 3, (x * y) % 32));
    gumps.clear();
    addGump(kArt, second);
    restart();
    check(second, false, "after the art changed");
    check(second, true, "after the art changed, with 5-6-5 output");
}

TEST_F(GumpArtTest, DamagedItemsAreMissing)
{
    datagen::GumpArtItemBytes good = datagen::encodeGumpArt(artPicture());
    auto withWord = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    uint32_t firstRun = good.bytes[4 * kH] | (good.bytes[4 * kH + 1] << 8) | (good.bytes[4 * kH + 2] << 16) |
                        (static_cast<uint32_t>(good.bytes[4 * kH + 3]) << 24);
    datagen::Picture wide(1025, 1, 5);
    datagen::GumpArtItemBytes tooWide = datagen::encodeGumpArt(wide);
    std::vector<uint8_t> cut = good.bytes;
    cut.resize(cut.size() - 4);
    const std::pair<int32_t, datagen::Item> damaged[] = {
        {0x201, {0x201, withWord(good.bytes, 4, 0x100000), good.extra}},           // a row offset past the item
        {0x202, {0x202, withWord(good.bytes, 4 * kH, (firstRun & 0xFFFF) | (20u << 16)), good.extra}},  // past the width
        {0x203, {0x203, cut, good.extra}},                                             // the last row's runs cut short
        {0x204, {0x204, good.bytes, (kW << 16) | 0x4000}},                             // a row table past the item
        {0x205, {0x205, tooWide.bytes, tooWide.extra}},                                // wider than the row buffer
    };
    for (const auto& [id, item] : damaged) gumps.push_back(item);
    start();
    for (const auto& [id, item] : damaged) {
        int w = -1, h = -1;
        GumpArtGetSize(id, &w, &h);
        EXPECT_EQ(w, 0) << id;
        EXPECT_EQ(GumpArtHitTest(id, 0, 0), 0) << id;
        std::vector<uint16_t> target(4, 3);
        GumpArtDraw(CopyWords, id, 0, 0, target.data(), 2, 2);
        EXPECT_EQ(target, std::vector<uint16_t>(4, 3)) << id;
    }
    // Each damaged item is reported once: the first three in full, the others in the log's count.
    EXPECT_EQ(reportsOf("ZQReport::error: GumpArt: "), std::size(damaged));
    EXPECT_EQ(linesContaining("ZQReport::error: GumpArt: gump art"), size_t{ReportLog::kFullLinesPerBurst});
}

TEST_F(GumpArtTest, RunsOfNoLengthCoverNothing)
{
    // Row 0: a run of length 0 and one of -3 (0xFFFD) before the two that cover the width.
    std::vector<uint8_t> b;
    datagen::putLe32(b, 1);
    for (uint32_t run : {0x00001111u, 0xFFFD2222u, 0x00013333u, 0x00014444u})
        datagen::putLe32(b, static_cast<int32_t>(run));
    gumps.push_back({0x300, b, (2 << 16) | 1});
    start();
    EXPECT_EQ(GumpArtHitTest(0x300, 0, 0), 0x3333);
    EXPECT_EQ(GumpArtHitTest(0x300, 1, 0), 0x4444);
}

TEST(BitmapBlit, CopiesRawPicturesCutToTheTargetAndTheRectangle)
{
    std::vector<uint16_t> source(4 * 3);
    for (int i = 0; i < 12; ++i) source[i] = static_cast<uint16_t>(i + 1);
    struct Case {
        int x, y;
        Rect rect;  // {0,0,0,0}: BitmapBlit
    };
    const Case cases[] = {{1, 1, {}}, {4, 3, {}}, {-2, -1, {}}, {1, 1, {2, 0, 6, 3}}, {0, 0, {1, 1, 3, 2}}};
    for (const Case& c : cases) {
        std::vector<uint16_t> target(6 * 4, 99);
        bool clipped = c.rect.right > 0;
        if (clipped)
            BitmapBlitClipped(CopyWords, source.data(), c.rect, 4, 3, c.x, c.y, target.data(), 6, 4);
        else
            BitmapBlit(CopyWords, source.data(), 4, 3, c.x, c.y, target.data(), 6, 4);
        Rect r = clipped ? c.rect : Rect{0, 0, 6, 4};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                int sx = x - c.x, sy = y - c.y;
                bool in = sx >= 0 && sx < 4 && sy >= 0 && sy < 3 && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_EQ(target[y * 6 + x], in ? source[sy * 4 + sx] : 99) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

}  // namespace
