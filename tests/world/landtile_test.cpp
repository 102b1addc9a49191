// Land drawing: the diamond copy through its span tables, the textured triangles and the stretched
// tile's vertices, and the checks of land art and textures before they are read.
#include "frame_fixture.h"
#include "map_fixture.h"

#include "gfx/spans.h"
#include "world/model/landtile.h"

#include <algorithm>
#include <vector>

namespace {

using worldtest::IslandTest;
using worldtest::MapWorldTest;
namespace w = datagen::demoworld;

// Each canvas starts filled with this value, and a pixel counts as drawn when it differs from it.
// A draw that happened to produce 0x7C1F itself would therefore look like an untouched pixel.
constexpr uint16_t kSentinel = 0x7C1F;
constexpr int kPitch = 100;

// The draw target is global: constructing a Canvas points it at this buffer, and destroying one
// clears it whoever set it last. Draws therefore land in the Canvas built most recently, and a
// reading taken after the scope ends must be copied out first, as the lambdas below do by
// returning the pixels.
struct Canvas {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(kPitch) * kPitch, kSentinel);
    Canvas() { SkipDrawHandler::SetTarget(pixels.data(), kPitch); }
    ~Canvas() { SkipDrawHandler::SetTarget(nullptr, 0); }
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kPitch + x]; }
    int written() const
    {
        int n = 0;
        for (uint16_t p : pixels) n += p != kSentinel;
        return n;
    }
};

class LandDrawTest : public IslandTest {};

TEST_F(LandDrawTest, ADiamondIsCopiedRowByRowAndItsLowerHalfDrawnOnePixelNarrowerOnEachSide)
{
    const int grass = datagen::demoart::kLandGrass;
    {
        Canvas c;
        DrawLandArt(grass, 10, 10, Rect{0, 0, kPitch, kPitch});
        // Rows 0 to 21 add up to 2 + 4 + ... + 44 = 506 pixels. Each lower row loses its two end
        // pixels, so rows 22 to 42 give 42 + 40 + ... + 2 = 462, and the two pixels of row 43 both
        // go.
        EXPECT_EQ(c.written(), 506 + 462) << "rows 0-21 hold 2..44, rows 22-42 draw 42..2, row 43 none";
        EXPECT_NE(c.at(10 + 21, 10 + 0), kSentinel);
        EXPECT_NE(c.at(10 + 22, 10 + 0), kSentinel);
        EXPECT_EQ(c.at(10 + 0, 10 + 22), kSentinel) << "the first stored pixel of row 22 is not drawn";
        EXPECT_NE(c.at(10 + 1, 10 + 22), kSentinel);
        EXPECT_EQ(c.at(10 + 43, 10 + 22), kSentinel) << "nor its last";
        EXPECT_NE(c.at(10 + 42, 10 + 22), kSentinel);
        for (int x = 0; x < 44; ++x) EXPECT_EQ(c.at(10 + x, 10 + 43), kSentinel) << x;
        EXPECT_EQ(c.at(10 + 22, 10 + 22), datagen::demoLandColour(grass));
    }
    {
        // Clipped through its middle: only the left part of each row.
        Canvas c;
        // The tile stands at 10,10, so this clip begins at tile row 10 and ends before tile column
        // 22, the right half of the diamond's middle.
        DrawLandArt(grass, 10, 10, Rect{10, 20, 32, 100});
        for (int y = 0; y < kPitch; ++y)
            for (int x = 0; x < kPitch; ++x)
                if (x >= 32 || y < 20) {
                    ASSERT_EQ(c.at(x, y), kSentinel) << x << "," << y;
                }
        // Column 31 is the last one before the exclusive right edge at 32. Without this check a
        // clip that cut one column too many would show up in the count alone.
        EXPECT_NE(c.at(31, 30), kSentinel);
        // Tile rows 10 to 21 keep 11 to 22 pixels, 198 together. Rows 22 to 43 keep 21 down to 0,
        // which makes 231.
        EXPECT_EQ(c.written(), 198 + 231) << "rows 10-21: r + 1 pixels left of the cut; rows 22-43: 43 - r";
    }
    {
        Canvas c;
        DrawLandArt(2, 10, 10, Rect{0, 0, kPitch, kPitch});  // the demo has no land art 2
        DrawLandArt(-4, 10, 10, Rect{0, 0, kPitch, kPitch});
        DrawLandArt(0x4000 + w::kTree, 10, 10, Rect{0, 0, kPitch, kPitch});  // static art is no diamond
        EXPECT_EQ(c.written(), 0);
    }
}

TEST_F(LandDrawTest, ATriangleWritesItsTexelsDarkenedByItsShadeInsideTheClipOnly)
{
    // With all texels white, whichever texel a pixel samples gives the same colour, so one
    // expected value covers the whole triangle and the test depends on shading and clipping alone.
    std::vector<uint16_t> texels(64 * 64, 0x7FFF);
    LandTexture t{texels.data(), 0};
    const TriangleVertex v[3] = {{50, 5, 0, 0, 5}, {90, 60, 63, 0, 5}, {10, 70, 0, 63, 5}};
    Canvas c;
    DrawTexturedTriangle(t, v, Rect{0, 0, kPitch, 50});
    // The table has 32 entries for each darkness, so this is the entry of a full channel (31) at
    // shade 5, the shade all three corners carry.
    int darkened = DarkenTable()[5 * 32 + 31];
    uint16_t expected = static_cast<uint16_t>((darkened << 10) | (darkened << 5) | darkened);
    int n = 0;
    for (int y = 0; y < kPitch; ++y)
        for (int x = 0; x < kPitch; ++x) {
            if (c.at(x, y) == kSentinel) continue;
            ++n;
            ASSERT_EQ(c.at(x, y), expected) << x << "," << y;
            ASSERT_LT(y, 50) << "below the clip";
        }
    // A loose lower bound, so that a triangle drawn barely or not at all fails. Cut at row 50 the
    // triangle is about 60 pixels wide and 45 high, roughly 1360 pixels.
    EXPECT_GT(n, 800);
    // A flat triangle (one row) and a degenerate one draw nothing.
    Canvas d;
    // All three corners share row 10, so the triangle has no height. Canvas d took the draw target
    // over from c, which is why the draw is counted in d.
    const TriangleVertex flat[3] = {{10, 10, 0, 0, 0}, {40, 10, 63, 0, 0}, {20, 10, 0, 63, 0}};
    DrawTexturedTriangle(t, flat, Rect{0, 0, kPitch, kPitch});
    EXPECT_EQ(d.written(), 0);
}

TEST_F(LandDrawTest, AStretchedTileFacingAwayIsNotDrawnAndASteepWestCornerShiftsTheSecondTriangle)
{
    const int x = w::kStandX, y = w::kStandY;
    // The tile is drawn with its left edge at canvas x 20 and its diagonal's ground at y 60.
    auto drawTile = [&](const int8_t corners[4]) {
        // Each call makes its own tile, so nothing kept from an earlier draw can take part.
        // CalcBounds has to come before the scroll is set, because the tile's left edge is read
        // from it.
        CStretchedLandTile* t = NewStretchedLandTile(w::kGrassTile, x, y, 0, corners);
        t->CalcBounds();
        DrawManager::scrollX = t->left - 20;
        DrawManager::scrollY = (x + y) * 22 - 60;
        Canvas c;
        t->DrawClip(Rect{0, 0, kPitch, kPitch});
        t->Release();
        return c.pixels;
    };
    auto written = [](const std::vector<uint16_t>& p) {
        return std::count_if(p.begin(), p.end(), [](uint16_t v) { return v != kSentinel; });
    };
    // Corners run north, east, south, west. A unit of z lifts a corner 4 pixels, so a south corner
    // at 11 rises 44, the full height of a flat tile, and the tile is seen edge on. At 10 it rises
    // 40 and a sliver remains.
    const int8_t away[4] = {0, 0, 11, 0}, steep[4] = {0, 0, 10, 0};
    EXPECT_EQ(written(drawTile(away)), 0) << "the south corner 11 above the north one";
    EXPECT_GT(written(drawTile(steep)), 0);

    // Corners 0, 0, 0 and 25: the second triangle is drawn with V0 one pixel right.
    const int8_t corners[4] = {0, 0, 0, 25};
    std::vector<uint16_t> drawn = drawTile(corners);
    // This second tile is never drawn. It supplies the corner shades and the two triangles' corner
    // indices for the comparison built by hand.
    CStretchedLandTile* t = NewStretchedLandTile(w::kGrassTile, x, y, 0, corners);
    LandTexture tex;
    ASSERT_TRUE(GetLandTexture(w::kGrassTexture, tex));
    // These are the corners for a left edge of 20 and a ground line of 60. The west corner's z of
    // 25 lifts it 100 pixels, from row 82 to row -18, so part of the tile lies above the canvas
    // and is clipped.
    const TriangleVertex v[4] = {{42, 59, 0, 0, t->vertexShade[0]},
                                 {66, 82, 63, 0, t->vertexShade[1]},
                                 {43, 105, 63, 63, t->vertexShade[2]},
                                 {20, 82 - 100, 0, 63, t->vertexShade[3]}};
    // Draws the first triangle and then the second, since where they overlap the later one wins.
    // With the shift, the corner whose index is 0 moves from column 42 to 43 in the second
    // triangle only.
    auto manual = [&](bool shift) {
        Canvas c;
        const TriangleVertex a[3] = {v[t->triangle1[0]], v[t->triangle1[1]], v[t->triangle1[2]]};
        DrawTexturedTriangle(tex, a, Rect{0, 0, kPitch, kPitch});
        TriangleVertex b[3] = {v[t->triangle2[0]], v[t->triangle2[1]], v[t->triangle2[2]]};
        for (int i = 0; i < 3; ++i)
            if (shift && t->triangle2[i] == 0) b[i].x += 1;
        DrawTexturedTriangle(tex, b, Rect{0, 0, kPitch, kPitch});
        return c.pixels;
    };
    EXPECT_EQ(drawn, manual(true));
    // Shows that the shift changes pixels for this shape. Otherwise the equality above would hold
    // with or without it and prove nothing.
    EXPECT_NE(drawn, manual(false));
    t->Release();
}

// A stretched tile keeps what it drew and copies it when drawn again: every later draw, clipped,
// moved with the view or grey, must write exactly the pixels of its triangles drawn afresh.
TEST_F(LandDrawTest, AStretchedTileDrawnAgainWritesWhatItsTrianglesWouldWrite)
{
    LandTexture tex;
    ASSERT_TRUE(GetLandTexture(w::kGrassTexture, tex));
    // The triangles as DrawClip makes them, from the tile's left edge X and diagonal ground Y.
    auto fresh = [&](const CStretchedLandTile* t, int X, int Y, const Rect& clip, bool grey) {
        const int8_t* z = t->cornerZ;
        const TriangleVertex v[4] = {{X + 22, Y - 4 * z[0] - 1, 0, 0, t->vertexShade[0]},
                                     {X + 46, Y - 4 * z[1] + 22, 63, 0, t->vertexShade[1]},
                                     {X + 23, Y - 4 * z[2] + 45, 63, 63, t->vertexShade[2]},
                                     {X, Y - 4 * z[3] + 22, 0, 63, t->vertexShade[3]}};
        Canvas c;
        // The order has to match the tile's own, first triangle and then second, because pixels
        // they share keep the later one's colour.
        for (const int32_t* tri : {t->triangle1, t->triangle2}) {
            const TriangleVertex a[3] = {v[tri[0]], v[tri[1]], v[tri[2]]};
            if (grey) DrawTexturedTriangleGrey(tex, a, clip);
            else DrawTexturedTriangle(tex, a, clip);
        }
        return c.pixels;
    };
    const int x = w::kStandX, y = w::kStandY;
    // The player's graphic decides whether the world is drawn grey. It is remembered here so that
    // each grey draw can put it back.
    const int body = CObjectManager::player->graphic;
    const int8_t shapes[][4] = {{0, 3, 9, 2}, {7, -2, 0, 5}, {-6, 0, 4, 8}, {2, 2, 2, 0}};
    // The clips are the whole canvas, a piece from the tile's inside, cuts from two sides at a
    // time, and a single pixel left of the tile, where nothing may be written.
    const Rect clips[] = {{0, 0, kPitch, kPitch}, {30, 45, 55, 70}, {0, 60, 41, kPitch}, {37, 0, kPitch, 52}, {0, 0, 1, 1}};
    for (const auto& corners : shapes) {
        // One tile object serves all ten draws of a shape. The first finds nothing kept, and the
        // later ones can use what it left, with coloured and grey draws taking turns so that one
        // form's pixels can't pass for the other's.
        CStretchedLandTile* t = NewStretchedLandTile(w::kGrassTile, x, y, 0, corners);
        t->CalcBounds();
        int n = 0;
        for (const Rect& clip : clips) {
            for (bool grey : {false, true}) {
                // The view moves a little between draws: the tile lands elsewhere on the canvas.
                const int X = 20 + n % 5, Y = 40 + n % 3;
                ++n;
                DrawManager::scrollX = t->left - X;
                DrawManager::scrollY = (x + y) * 22 - Y;
                if (grey) CObjectManager::player->SetGraphic(402);
                Canvas c;
                t->DrawClip(clip);
                std::vector<uint16_t> drawn = c.pixels;
                // Restored before the assertion, which leaves the test at once when it fails and
                // would otherwise leave the player with the ghost's graphic. The fresh drawing
                // takes grey as an argument and doesn't look at the player.
                CObjectManager::player->SetGraphic(body);
                ASSERT_EQ(drawn, fresh(t, X, Y, clip, grey)) << int(corners[0]) << "," << int(corners[1]) << ","
                                                             << int(corners[2]) << "," << int(corners[3]) << " clip "
                                                             << clip.left << "," << clip.top << " grey " << grey;
            }
        }
        t->Release();
    }
}

// The tile keeps the pixels it captured only while they are its texture's: a land graphic that names
// another texture draws that one at once.
TEST_F(LandDrawTest, AStretchedTileWhoseLandNamesAnotherTextureDrawsTheOtherAtOnce)
{
    const int x = w::kStandX, y = w::kStandY;
    const int8_t corners[4] = {0, 3, 9, 2};
    CStretchedLandTile* t = NewStretchedLandTile(w::kGrassTile, x, y, 0, corners);
    t->CalcBounds();
    DrawManager::scrollX = t->left - 20;
    DrawManager::scrollY = (x + y) * 22 - 40;
    const Rect clip{0, 0, kPitch, kPitch};
    auto draw = [&] {
        Canvas c;
        t->DrawClip(clip);
        return c.pixels;
    };
    const std::vector<uint16_t> grass = draw();
    // The tile data is shared by land graphic, so this changes the texture underneath the existing
    // tile without telling it. The tile has to notice at its next draw.
    LandTileData& data = landTileForWrite(w::kGrassTile);
    const auto texture = data.texture;
    data.texture = w::kDirtTexture;
    const std::vector<uint16_t> dirt = draw();
    // Put back before the checks, both because the last draw needs the grass again and because the
    // change would otherwise reach beyond this tile.
    data.texture = texture;
    EXPECT_NE(dirt, grass) << "the dirt texture is drawn, not the grass kept from before";
    EXPECT_EQ(draw(), grass) << "and the grass again once the land names it again";
    t->Release();
}

// A tile wholly inside the clip is copied from its spans kept for the target's row length: drawn into
// targets of other row lengths in turn (and back), each gets what its triangles would write there.
TEST_F(LandDrawTest, AStretchedTileDrawnIntoTargetsOfOtherRowLengthsWritesWhatItsTrianglesWouldWrite)
{
    LandTexture tex;
    ASSERT_TRUE(GetLandTexture(w::kGrassTexture, tex));
    const int x = w::kStandX, y = w::kStandY;
    const int8_t corners[4] = {0, 3, 9, 2};
    CStretchedLandTile* t = NewStretchedLandTile(w::kGrassTile, x, y, 0, corners);
    t->CalcBounds();
    // The east corner then lies at column 66, inside the narrowest target of 77, and the corners'
    // rows run from 49 to 64. No target clips the tile.
    const int X = 20, Y = 50;
    DrawManager::scrollX = t->left - X;
    DrawManager::scrollY = (x + y) * 22 - Y;
    const int8_t* z = t->cornerZ;
    const TriangleVertex v[4] = {{X + 22, Y - 4 * z[0] - 1, 0, 0, t->vertexShade[0]},
                                 {X + 46, Y - 4 * z[1] + 22, 63, 0, t->vertexShade[1]},
                                 {X + 23, Y - 4 * z[2] + 45, 63, 63, t->vertexShade[2]},
                                 {X, Y - 4 * z[3] + 22, 0, 63, t->vertexShade[3]}};
    // Lengths 100 and 77 come round again after others, so spans kept for one row length and
    // wrongly used for another would put pixels in the wrong rows.
    for (int pitch : {100, 77, 131, 100, 77}) {
        const int rows = 110;
        const Rect whole{0, 0, pitch, rows};
        std::vector<uint16_t> drawn(static_cast<size_t>(pitch) * rows, kSentinel), fresh = drawn;
        SkipDrawHandler::SetTarget(drawn.data(), pitch);
        t->DrawClip(whole);
        SkipDrawHandler::SetTarget(fresh.data(), pitch);
        for (const int32_t* tri : {t->triangle1, t->triangle2}) {
            const TriangleVertex a[3] = {v[tri[0]], v[tri[1]], v[tri[2]]};
            DrawTexturedTriangle(tex, a, whole);
        }
        // No Canvas clears the target here, and both vectors end with this pass of the loop, so
        // the pointer must not stay set. It is done before the assertion that may leave the test.
        SkipDrawHandler::SetTarget(nullptr, 0);
        // The two buffers would also be equal if neither had been drawn into, so at least one
        // pixel must have changed.
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), kSentinel), static_cast<std::ptrdiff_t>(drawn.size()));
        ASSERT_EQ(drawn, fresh) << "row length " << pitch;
    }
    t->Release();
}

class TextureCheckTest : public MapWorldTest {};

TEST_F(TextureCheckTest, TexturesMustHoldTheTexelsTheirSizeNames)
{
    datagen::Texture small = datagen::demoTexture(w::kGrassTexture);  // 64 x 64
    datagen::Texture big = datagen::demoTexture(w::kStoneTexture);    // 128 x 128
    datagen::Item wrongSize = datagen::textureItem(1, small);
    // The extra field names the texture's size: 0 is 64 x 64 and 1 is 128 x 128. A value of 2
    // names neither, so the item is refused although its bytes are in order.
    wrongSize.extra = 2;
    datagen::Item shortItem = datagen::textureItem(2, small);
    // A 64 x 64 texture needs 8192 bytes at two bytes a texel, and 100 bytes hold only 50 texels.
    shortItem.bytes.resize(100);
    datagen::Item claimsBig = datagen::textureItem(3, small);
    claimsBig.extra = 1;  // 8192 bytes are not 128 x 128 texels
    textures = {wrongSize, shortItem, claimsBig, datagen::textureItem(4, big), datagen::textureItem(5, small)};
    open();
    LandTexture t;
    EXPECT_FALSE(GetLandTexture(1, t));
    EXPECT_FALSE(GetLandTexture(2, t));
    EXPECT_FALSE(GetLandTexture(3, t));
    EXPECT_FALSE(GetLandTexture(0, t));
    EXPECT_FALSE(GetLandTexture(4096, t));
    ASSERT_TRUE(GetLandTexture(4, t));
    EXPECT_EQ(t.sizeIndex, 1);
    // The last texel of the last row, index 16383, shows that the large texture is reachable to
    // its end.
    EXPECT_EQ(t.texels[127 * 128 + 127], big.texels[127 * 128 + 127]);
    ASSERT_TRUE(GetLandTexture(5, t));
    EXPECT_EQ(t.sizeIndex, 0);
    EXPECT_NE(log().find("treated as missing"), std::string::npos);
}

}  // namespace
