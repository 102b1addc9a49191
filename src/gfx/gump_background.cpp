/*
 * Paints gump pictures from smaller art: one tile repeated, a nine-piece frame, bars and a
 * vertical strip. A painter looks up the sizes of its pieces first, since they set the loop steps
 * and the places of the far pieces, and then draws whole copies where they fit and clipped ones at
 * the limits. The frame goes on in layers: edges and corners, then the centre, then the
 * decorations, which overwrite what lies under them. ShadeThreePieceBar draws no art but lightens
 * pixels already in the picture.
 */
#include "gfx/gump_background.h"

#include "appstate/app.h"
#include "gfx/gump_art.h"

#include <cstdlib>

namespace {

// A decoration's second piece is drawn again at most this often to find a place far enough from the
// first; on a frame too narrow for both the pair is left out.
constexpr int kDecorationTries = 32;

struct Piece {
    int32_t id;
    int w = 0;
    int h = 0;
    explicit Piece(int32_t artId) : id(artId) { GumpArtGetSize(artId, &w, &h); }
    bool exists() const { return w > 0 && h > 0; }
};

// CopySpan is the keyed copy: where the art is 0, the picture keeps what it had.
void draw(const Piece& p, int x, int y, GumpBitmap* pic)
{
    GumpArtDraw(CopySpan, p.id, x, y, pic->pixels(), pic->width, pic->height);
}

void drawClipped(const Piece& p, const Rect& clip, int x, int y, GumpBitmap* pic)
{
    GumpArtDrawClipped(CopySpan, p.id, clip, x, y, pic->pixels(), pic->width, pic->height);
}

// Positions a and b (each 10 + Random(room)) at least `distance` apart; false when b finds no such
// place in kDecorationTries draws.
bool placePair(int roomA, int roomB, int distance, int& a, int& b)
{
    // The first position is drawn once and stays fixed; the retries below move the second one
    // alone.
    a = CApp::Random(roomA) + 10;
    for (int i = 0; i < kDecorationTries; ++i) {
        b = CApp::Random(roomB) + 10;
        if (std::abs(a - b) >= distance) return true;
    }
    return false;
}

void drawDecorations(int32_t base, int ox, int oy, int W, int H, GumpBitmap* pic)
{
    auto decorate = [&](int32_t first, bool horizontal, auto place) {
        Piece a(base + first), b(base + first + 1);
        if (!a.exists() || !b.exists()) return;
        int sa = horizontal ? a.w : a.h, sb = horizontal ? b.w : b.h;
        int length = horizontal ? W : H;
        // Keeps both rooms passed to placePair above 60. With length 200 and two pieces of 40, 160
        // < 200 passes, the rooms are 140 each and the starts must lie at least 50 apart.
        if (sa + sb + 80 >= length) return;
        int pa = 0, pb = 0;
        if (!placePair(length - sa - 20, length - sb - 20, sa + 10, pa, pb)) return;
        place(a, pa, b, pb);
    };
    auto put = [&](const Piece& p, int x, int y) {
        // CopyWords writes the zeros of the art too, unlike draw(), and this is what opens the
        // holes in the frame.
        GumpArtDraw(CopyWords, p.id, ox + x, oy + y, pic->pixels(), pic->width, pic->height);
    };
    decorate(11, true, [&](const Piece& a, int xa, const Piece& b, int xb) {
        put(a, xa, 0);
        put(b, xb, 0);
    });
    // Each piece is set by its own height, so two of unequal height still both end on the bottom
    // row.
    decorate(17, true, [&](const Piece& a, int xa, const Piece& b, int xb) {
        put(a, xa, H - a.h);
        put(b, xb, H - b.h);
    });
    decorate(13, false, [&](const Piece& a, int ya, const Piece& b, int yb) {
        put(a, 0, ya);
        put(b, 0, yb);
    });
    decorate(15, false, [&](const Piece& a, int ya, const Piece& b, int yb) {
        put(a, W - a.w, ya);
        put(b, W - b.w, yb);
    });
}

}  // namespace

void TileGumpArt(int32_t id, GumpBitmap* picture)
{
    if (!picture) return;
    Piece art(id);
    // Also keeps the loops finite: a width or height of 0 would be a step of 0.
    if (!art.exists()) return;
    Rect whole{0, 0, picture->width, picture->height};
    for (int y = 0; y < picture->height; y += art.h)
        for (int x = 0; x < picture->width; x += art.w) {
            // A tile that ends exactly on the bottom row takes the clipped path as well, with
            // nothing to cut. At height 100 and art height 50 the row at y = 50 is such a one.
            if (x + art.w <= picture->width && y + art.h < picture->height)
                draw(art, x, y, picture);
            else
                drawClipped(art, whole, x, y, picture);
        }
}

void TileArtHorizontally(int x, int y, int32_t id, GumpBitmap* picture, const Rect& rect)
{
    if (!picture) return;
    Piece art(id);
    if (!art.exists()) return;
    for (; x <= rect.right; x += art.w) {
        // With rect.right = 100 and art 30 wide from x = 0, the copies at 0, 30 and 60 are drawn
        // whole and the one at 90 is cut. Whole copies are not held to the rectangle's left, top
        // or bottom, so there the caller's x and y decide.
        if (x + art.w >= rect.right)
            drawClipped(art, rect, x, y, picture);
        else
            draw(art, x, y, picture);
    }
}

void DrawGumpBackground(int32_t base, GumpBitmap* picture, bool noDecorations)
{
    if (!picture) return;
    DrawGumpBackgroundRect(0, 0, picture->width, picture->height, base, picture, noDecorations);
}

void DrawGumpBackgroundRect(int x, int y, int width, int height, int32_t base, GumpBitmap* picture,
                            bool noDecorations)
{
    if (!picture) return;
    const int W = width, H = height;
    // In reading order: 0 1 2 are the top row, 3 4 5 the middle row, 6 7 8 the bottom row.
    Piece p[9] = {Piece(base), Piece(base + 1), Piece(base + 2), Piece(base + 3), Piece(base + 4),
                  Piece(base + 5), Piece(base + 6), Piece(base + 7), Piece(base + 8)};
    auto at = [&](const Piece& piece, int px, int py) { draw(piece, x + px, y + py, picture); };
    // The clip comes by value and relative to the frame; it is moved by (x, y) here just as the
    // position is.
    auto atClipped = [&](const Piece& piece, Rect clip, int px, int py) {
        clip = Rect{clip.left + x, clip.top + y, clip.right + x, clip.bottom + y};
        drawClipped(piece, clip, x + px, y + py, picture);
    };

    at(p[0], 0, 0);
    // Without a top edge the frame ends after its first corner, decorations included; a width of 0
    // would also keep the next loop from ending.
    if (p[1].w == 0) return;

    // Top edge, then the top-right corner.
    for (int px = p[0].w; px < W - p[2].w; px += p[1].w) {
        // With W = 200, corners 20 wide and an edge piece of 50, copies at 20, 70 and 120 are
        // whole; the one at 170 is cut at 180, where the right corner starts.
        if (px + p[1].w > W - p[2].w)
            atClipped(p[1], Rect{p[0].w, 0, W - p[2].w, H}, px, 0);
        else
            at(p[1], px, 0);
    }
    at(p[2], W - p[2].w, 0);

    // Left edge, then the bottom-left corner.
    if (p[3].h > 0)
        for (int py = p[0].h; py < H - p[6].h; py += p[3].h) {
            if (py + p[3].h > H - p[6].h)
                atClipped(p[3], Rect{0, p[0].h, W, H - p[6].h}, 0, py);
            else
                at(p[3], 0, py);
        }
    at(p[6], 0, H - p[6].h);

    // Right edge, then the bottom-right corner.
    if (p[5].h > 0)
        for (int py = p[2].h; py < H - p[8].h; py += p[5].h) {
            // The right edge starts below the top-right corner, whose height may differ from that
            // of the top-left one.
            if (py + p[5].h > H - p[8].h)
                atClipped(p[5], Rect{0, p[2].h, W, H - p[8].h}, W - p[5].w, py);
            else
                at(p[5], W - p[5].w, py);
        }
    at(p[8], W - p[8].w, H - p[8].h);

    // Bottom edge.
    if (p[7].w > 0)
        for (int px = p[6].w; px < W - p[8].w; px += p[7].w) {
            if (px + p[7].w > W - p[8].w)
                atClipped(p[7], Rect{p[6].w, 0, W - p[8].w, H}, px, H - p[7].h);
            else
                at(p[7], px, H - p[7].h);
        }

    // Centre.
    if (p[4].exists()) {
        // The centre is inset by the edge pieces, not the corners; a missing side piece counts as
        // 0 wide, so the centre then reaches that side.
        Rect centre{p[3].w, p[1].h, W - p[5].w, H - p[7].h};
        for (int py = centre.top; py < centre.bottom; py += p[4].h)
            for (int px = centre.left; px < centre.right; px += p[4].w) {
                if (px + p[4].w > centre.right || py + p[4].h >= centre.bottom)
                    atClipped(p[4], centre, px, py);
                else
                    at(p[4], px, py);
            }
    }

    // Comes last because the holes must go through the finished frame.
    if (!noDecorations) drawDecorations(base, x, y, W, H, picture);
}

void DrawThreePieceBar(int32_t base, GumpBitmap* picture)
{
    if (!picture) return;
    Piece left(base), middle(base + 1), right(base + 2);
    if (left.w == 0 || middle.w == 0 || right.w == 0) return;
    const int W = picture->width;
    Rect whole{0, 0, picture->width, picture->height};
    draw(left, 0, 0, picture);
    // Clipped to the picture alone, so the last middle copy may run under the right end, which is
    // therefore drawn after it.
    for (int x = left.w; x < W - right.w; x += middle.w) drawClipped(middle, whole, x, 0, picture);
    draw(right, W - right.w, 0, picture);
}

void ShadeThreePieceBar(int x, int y, int width, int32_t base, GumpBitmap* picture)
{
    if (!picture) return;
    int wl = 0, hl = 0, wr = 0, hr = 0;
    GumpArtGetSize(base, &wl, &hl);
    GumpArtGetSize(base + 1, &wr, &hr);
    auto shade = [&](int px, int py) {
        // Tested per pixel, so a bar that hangs over the picture's border is shaded where it lies
        // inside. A pixel of 0 is shaded too and becomes 0x3DEF, a visible grey.
        if (px >= 0 && py >= 0 && px < picture->width && py < picture->height)
            picture->row(py)[px] = ShadePixel(picture->row(py)[px]);
    };
    // Each end is fetched right before its pixels are read: with a scratch cache, fetching one item
    // may move another's bytes.
    auto shadeOpaque = [&](int32_t id, int left, int rows) {
        const GumpArtItem* end = GumpArt::Get(id);
        if (!end) return;
        for (int r = 0; r < rows && r < end->height(); ++r)
            for (int c = 0; c < end->width(); ++c)
                if (end->pixel(c, r)) shade(left + c, y + r);
    };
    shadeOpaque(base, x, hl);
    // A width smaller than the two ends together leaves this loop empty.
    for (int r = 0; r < hl; ++r)
        for (int c = 0; c < width - wl - wr; ++c) shade(x + wl + c, y + r);
    shadeOpaque(base + 1, x + width - wr, hl);
}

void DrawVerticalStrip(int32_t base, int middleCount, GumpBitmap* picture, int top, int bottomMargin)
{
    if (!picture) return;
    const Piece first(base), last(base + middleCount + 1);
    // With height 200, a last piece of 20 and a margin of 5 this is 174: the piece covers rows 174
    // to 193 and 6 rows stay below it.
    const int bottomY = picture->height - last.h - bottomMargin - 1;
    draw(first, 0, top, picture);
    int y = top + first.h;
    const Rect clip{0, 0, picture->width, bottomY};
    // The middle pieces cycle down to the bottom piece's place; a cycle that adds no height ends it.
    for (int start = y; middleCount > 0 && y < bottomY;) {
        for (int i = 0; i < middleCount && y < bottomY; ++i) {
            const Piece middle(base + 1 + i);
            // A missing middle piece takes no room; the next one moves up into its place.
            if (!middle.exists()) continue;
            int x = middle.w < first.w ? (first.w - middle.w) / 2 : 0;
            drawClipped(middle, clip, x, y, picture);
            y += middle.h;
        }
        if (y == start) break;
        start = y;
    }
    draw(last, 0, bottomY, picture);
}
