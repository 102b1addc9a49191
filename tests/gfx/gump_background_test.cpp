// The gump background painters: tiling, nine-piece frames with decorations, three-piece bars and
// shaded bars.
#include "gfx/gump_background.h"

#include "gfx/gump_art.h"
#include "gfx_fixture.h"

#include <cstdlib>
#include <memory>

namespace {

using datagen::rgb555;
using gfxtest::GfxDataTest;

// Piece k: every pixel tells the piece and its own position in it.
datagen::Picture piece(int k, int w, int h)
{
    datagen::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.set(x, y, rgb555(k + 1, x, y));
    return p;
}
uint16_t pieceAt(int k, int x, int y) { return rgb555(k + 1, x, y); }

struct Deleter {
    void operator()(GumpBitmap* p) const { FreeGumpBitmap(p, "test"); }
};
std::unique_ptr<GumpBitmap, Deleter> picture(int w, int h, uint16_t fill)
{
    std::unique_ptr<GumpBitmap, Deleter> p(NewGumpBitmap(w, h, "test"));
    std::fill(p->pixels(), p->pixels() + w * h, fill);
    return p;
}
uint16_t at(const GumpBitmap& p, int x, int y) { return p.pixels()[y * p.width + x]; }

constexpr int32_t kFrame = 0x100;       // nine pieces, no decorations
constexpr int32_t kDecorated = 0x200;   // the same nine pieces and four pairs of decorations
constexpr int32_t kTall = 0x300;        // nine pieces, a left pair whose first piece is 60 high
constexpr int32_t kTile = 0x400;
constexpr int32_t kBar = 0x500;
constexpr int32_t kShade = 0x600;
constexpr int32_t kStrip = 0x800;   // top, two middle pieces (one narrower), bottom
constexpr int32_t kUneven = 0x700;  // nine pieces of sizes that leave the edges' clips visible
const int kPieceW[9] = {6, 4, 7, 6, 5, 7, 6, 4, 7};
const int kPieceH[9] = {5, 5, 5, 3, 4, 3, 6, 6, 6};
const uint16_t kDecoA = rgb555(31, 31, 0), kDecoB = rgb555(0, 31, 31);

// A decoration of w x h in one colour with a transparent top-left pixel.
datagen::Picture decoration(int w, int h, uint16_t colour)
{
    datagen::Picture p(w, h, colour);
    p.set(0, 0, 0);
    return p;
}

class BackgroundTest : public GfxDataTest {
public:
    void SetUp() override
    {
        for (int32_t base : {kFrame, kDecorated, kTall})
            for (int k = 0; k < 9; ++k) addGump(base + k, piece(k, kPieceW[k], kPieceH[k]));
        for (int k : {11, 12, 17, 18}) addGump(kDecorated + k, decoration(14, 8, k % 2 ? kDecoA : kDecoB));
        for (int k : {13, 14, 15, 16}) addGump(kDecorated + k, decoration(8, 14, k % 2 ? kDecoA : kDecoB));
        addGump(kTall + 13, decoration(8, 60, kDecoA));
        addGump(kTall + 14, decoration(8, 2, kDecoB));
        const int unevenW[9] = {6, 4, 7, 6, 6, 4, 4, 4, 3}, unevenH[9] = {5, 5, 3, 4, 4, 3, 6, 4, 5};
        for (int k = 0; k < 9; ++k) addGump(kUneven + k, piece(k, unevenW[k], unevenH[k]));
        addGump(kTile, piece(0, 5, 3));
        addGump(kBar, piece(0, 3, 4));
        addGump(kBar + 1, piece(1, 4, 4));
        addGump(kBar + 2, piece(2, 5, 4));
        datagen::Picture left = piece(0, 3, 4), right = piece(1, 2, 4);
        left.set(0, 0, 0), left.set(0, 3, 0), right.set(1, 0, 0);
        addGump(kShade, left);
        addGump(kShade + 1, right);
        addGump(kStrip, piece(0, 8, 3));
        addGump(kStrip + 1, piece(1, 4, 2));
        addGump(kStrip + 2, piece(2, 8, 3));
        addGump(kStrip + 3, piece(3, 8, 2));
    }

    // The frame's pixel at (X, Y) of a W x H frame of the nine pieces above.
    static uint16_t framePixel(int X, int Y, int W, int H)
    {
        const int* w = kPieceW;
        const int* h = kPieceH;
        bool top = Y < h[0], bottom = Y >= H - h[6];
        bool left = X < w[0], right = X >= W - w[2];
        if (top && left) return pieceAt(0, X, Y);
        if (top && right) return pieceAt(2, X - (W - w[2]), Y);
        if (bottom && left) return pieceAt(6, X, Y - (H - h[6]));
        if (bottom && right) return pieceAt(8, X - (W - w[8]), Y - (H - h[8]));
        if (top) return pieceAt(1, (X - w[0]) % w[1], Y);
        if (bottom) return pieceAt(7, (X - w[6]) % w[7], Y - (H - h[7]));
        if (left) return pieceAt(3, X, (Y - h[0]) % h[3]);
        if (right) return pieceAt(5, X - (W - w[5]), (Y - h[2]) % h[5]);
        return pieceAt(4, (X - w[3]) % w[4], (Y - h[1]) % h[4]);
    }
};

TEST_F(BackgroundTest, NinePieceFrameTilesEdgesAndCentreUpToTheCorners)
{
    start();
    for (auto [W, H] : {std::pair{30, 22}, std::pair{33, 25}, std::pair{13, 11}}) {
        auto p = picture(W, H, 1);
        DrawGumpBackground(kFrame, p.get(), false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) ASSERT_EQ(at(*p, x, y), framePixel(x, y, W, H)) << W << "x" << H << " at " << x << "," << y;
    }
}

// Where an edge or the centre would pass its end, it is cut there: the pixels beyond keep what
// was there (the background, or a piece drawn before it).
TEST_F(BackgroundTest, NinePieceClipsStopEachEdgeAtItsEnd)
{
    start();
    auto p = picture(30, 24, 1);
    DrawGumpBackground(kUneven, p.get(), true);
    struct Probe {
        int x, y;
        uint16_t want;
        const char* what;
    };
    const Probe probes[] = {
        {22, 3, pieceAt(1, 0, 3), "the last top edge piece"},
        {24, 3, 1, "the top edge stops at the top-right corner's column"},
        {5, 17, pieceAt(3, 5, 0), "the last left edge piece"},
        {4, 18, 1, "the left edge stops at the bottom-left corner's row"},
        {26, 18, pieceAt(5, 0, 0), "the last right edge piece"},
        {26, 19, 1, "the right edge stops at the bottom-right corner's row"},
        {27, 21, pieceAt(8, 0, 2), "the bottom edge stops at the bottom-right corner"},
        {10, 20, pieceAt(7, 2, 0), "the centre stops above the bottom edge"},
        {27, 8, pieceAt(5, 1, 2), "the centre stops left of the right edge"},
        {25, 8, pieceAt(4, 1, 3), "the centre's last column"},
    };
    for (const Probe& pr : probes) EXPECT_EQ(at(*p, pr.x, pr.y), pr.want) << pr.what;
}

TEST_F(BackgroundTest, NinePieceFrameInARectangleLeavesTheRestAlone)
{
    start();
    auto p = picture(40, 30, 1);
    DrawGumpBackgroundRect(5, 3, 30, 22, kFrame, p.get(), true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool in = x >= 5 && x < 35 && y >= 3 && y < 25;
            ASSERT_EQ(at(*p, x, y), in ? framePixel(x - 5, y - 3, 30, 22) : 1) << x << "," << y;
        }
}

TEST_F(BackgroundTest, WithoutItsTopEdgePieceOnlyTheTopLeftIsDrawn)
{
    gumps.erase(std::remove_if(gumps.begin(), gumps.end(), [](const datagen::Item& i) { return i.number == kFrame + 1; }),
                gumps.end());
    start();
    auto p = picture(30, 22, 1);
    DrawGumpBackground(kFrame, p.get(), false);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(at(*p, x, y), x < 6 && y < 5 ? pieceAt(0, x, y) : 1) << x << "," << y;
}

// The columns (or rows) of a band of the frame where decoration colour `c` was drawn.
std::vector<int> decorated(const GumpBitmap& p, uint16_t c, bool columns, int bandFrom, int bandTo)
{
    std::vector<int> out;
    int n = columns ? p.width : p.height;
    for (int i = 0; i < n; ++i)
        for (int j = bandFrom; j < bandTo; ++j)
            if (at(p, columns ? i : j, columns ? j : i) == c) {
                out.push_back(i);
                break;
            }
    return out;
}

TEST_F(BackgroundTest, DecorationsSitInTheirBandsFarEnoughApartAndPunchHoles)
{
    start();
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        const int W = 200, H = 150;
        auto p = picture(W, H, 1);
        DrawGumpBackground(kDecorated, p.get(), false);
        auto plain = picture(W, H, 1);
        DrawGumpBackground(kDecorated, plain.get(), true);
        int holes = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint16_t v = at(*p, x, y);
                if (v == at(*plain, x, y)) continue;
                ASSERT_TRUE(v == kDecoA || v == kDecoB || v == 0) << x << "," << y;
                bool inBand = y < 8 || y >= H - 8 || x < 8 || x >= W - 8;
                ASSERT_TRUE(inBand) << x << "," << y;
                holes += v == 0;
            }
        EXPECT_EQ(holes, 8) << "one transparent pixel per decoration, seed " << seed;
        // The top pair: each piece 14 wide, 10 from the ends and at least 10 apart.
        std::vector<int> a = decorated(*p, kDecoA, true, 0, 8), b = decorated(*p, kDecoB, true, 0, 8);
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        EXPECT_GE(std::min(a.front(), b.front()), 10);
        EXPECT_LE(std::max(a.back(), b.back()), W - 11);
        EXPECT_GE(std::abs(a.front() - b.front()), 14 + 10) << seed;
        // The left pair, along the rows.
        a = decorated(*p, kDecoA, false, 0, 8), b = decorated(*p, kDecoB, false, 0, 8);
        ASSERT_FALSE(a.empty());
        EXPECT_GE(std::abs(a.front() - b.front()), 14 + 10) << seed;
    }
}

TEST_F(BackgroundTest, NarrowFramesGoWithoutTheDecorationsThatDoNotFit)
{
    // 100 wide: two decorations of 14 are not narrower than 20 together, so no top or bottom pair.
    start();
    auto p = picture(100, 150, 1);
    DrawGumpBackground(kDecorated, p.get(), false);
    EXPECT_TRUE(decorated(*p, kDecoA, true, 0, 8).empty());
    EXPECT_TRUE(decorated(*p, kDecoA, true, 150 - 8, 150).empty());
    EXPECT_FALSE(decorated(*p, kDecoA, false, 0, 8).empty());  // the sides still have room
}

TEST_F(BackgroundTest, NarrowTopDecorationsFitWhenTogetherUnder20)
{
    for (datagen::Item& i : gumps)
        if (i.number == kDecorated + 11 || i.number == kDecorated + 12) {
            datagen::GumpArtItemBytes g = datagen::encodeGumpArt(decoration(9, 8, i.number == kDecorated + 11 ? kDecoA : kDecoB));
            i.bytes = g.bytes;
            i.extra = g.extra;
        }
    start();
    auto p = picture(100, 150, 1);
    DrawGumpBackground(kDecorated, p.get(), false);
    EXPECT_FALSE(decorated(*p, kDecoA, true, 0, 8).empty());
}

TEST_F(BackgroundTest, APairWithoutRoomForItsSecondPieceIsLeftOut)
{
    // The first left piece is 60 high in a frame 150 high: from some first places no second place
    // lies 70 away. Each draw ends, and a drawn pair keeps its distance.
    start();
    int drawn = 0, dropped = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::srand(seed);
        auto p = picture(100, 150, 1);
        DrawGumpBackground(kTall, p.get(), false);
        std::vector<int> a = decorated(*p, kDecoA, false, 0, 8), b = decorated(*p, kDecoB, false, 0, 8);
        if (a.empty()) {
            EXPECT_TRUE(b.empty());
            ++dropped;
            continue;
        }
        ++drawn;
        EXPECT_GE(std::abs(a.front() - b.front()), 70) << seed;
    }
    EXPECT_GT(drawn, 0);
    EXPECT_GT(dropped, 0);
}

TEST_F(BackgroundTest, TilingCoversThePictureFromItsCorner)
{
    start();
    auto p = picture(13, 8, 1);
    TileGumpArt(kTile, p.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(at(*p, x, y), pieceAt(0, x % 5, y % 3)) << x << "," << y;
    auto q = picture(13, 8, 1);
    TileGumpArt(kTile + 99, q.get());  // missing: unchanged
    for (int i = 0; i < 13 * 8; ++i) ASSERT_EQ(q->pixels()[i], 1);
}

TEST_F(BackgroundTest, TilingARowStopsAtTheRectanglesRightEdge)
{
    start();
    auto p = picture(16, 6, 1);
    TileArtHorizontally(2, 1, kTile, p.get(), Rect{0, 0, 11, 6});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            bool in = x >= 2 && x < 11 && y >= 1 && y < 4;
            ASSERT_EQ(at(*p, x, y), in ? pieceAt(0, (x - 2) % 5, y - 1) : 1) << x << "," << y;
        }
}

TEST_F(BackgroundTest, ThreePieceBarRunsAlongTheTop)
{
    start();
    auto p = picture(17, 6, 1);
    DrawThreePieceBar(kBar, p.get());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 17; ++x) {
            uint16_t want = y >= 4 ? 1 : x < 3 ? pieceAt(0, x, y) : x < 12 ? pieceAt(1, (x - 3) % 4, y) : pieceAt(2, x - 12, y);
            ASSERT_EQ(at(*p, x, y), want) << x << "," << y;
        }
    auto q = picture(17, 6, 1);
    DrawThreePieceBar(kBar + 1, q.get());  // its "right piece" is missing: nothing
    for (int i = 0; i < 17 * 6; ++i) ASSERT_EQ(q->pixels()[i], 1);
}

TEST_F(BackgroundTest, ShadedBarLightensTheBarsShape)
{
    start();
    const uint16_t fill = rgb555(2, 10, 30);
    auto p = picture(16, 7, fill);
    ShadeThreePieceBar(1, 1, 12, kShade, p.get());
    const uint16_t shaded = ShadePixel(fill);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 16; ++x) {
            int r = y - 1;
            bool on = false;
            if (r >= 0 && r < 4) {
                if (x >= 1 && x < 4) on = !((x == 1 && r == 0) || (x == 1 && r == 3));  // the left end's shape
                if (x >= 4 && x < 11) on = true;                                        // the middle
                if (x >= 11 && x < 13) on = !(x == 12 && r == 0);                       // the right end's shape
            }
            ASSERT_EQ(at(*p, x, y), on ? shaded : fill) << x << "," << y;
        }
    EXPECT_EQ(shaded, rgb555(16, 20, 30));
}

TEST_F(BackgroundTest, AVerticalStripCyclesItsMiddlePiecesDownToItsBottomPiece)
{
    start();
    // 8 x 14: the bottom piece at 14 - 2 - 1 = 11; the middle pieces from row 3, the narrow one
    // centred, the last copy cut at row 11.
    auto want = [](int x, int y) -> uint16_t {
        if (y < 3) return pieceAt(0, x, y);
        if (y < 5 || (y >= 8 && y < 10)) {
            int top = y < 5 ? 3 : 8;
            return x >= 2 && x < 6 ? pieceAt(1, x - 2, y - top) : 1;
        }
        if (y < 8) return pieceAt(2, x, y - 5);
        if (y == 10) return pieceAt(2, x, 0);
        if (y < 13) return pieceAt(3, x, y - 11);
        return 1;
    };
    auto p = picture(8, 14, 1);
    DrawVerticalStrip(kStrip, 2, p.get(), 0, 0);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(at(*p, x, y), want(x, y)) << x << "," << y;

    auto q = picture(8, 14, 1);
    DrawVerticalStripClipped(kStrip, 2, q.get(), 0, 0, Rect{-3, 5, 20, 10});
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(at(*q, x, y), y >= 5 && y < 10 ? want(x, y) : 1) << x << "," << y;
}

}  // namespace
