/*
 * Tests whether a mobile sits on a chair, and measures, draws and hit-tests it in that pose
 * through one shared compositor. The seat test leaves the chair's table row in the compositor; the
 * facing, the bounds, drawing and picking read it from there, so they rely on the test having last
 * succeeded for the same mobile. Drawing and picking each compose the body and equipment afresh
 * into a small buffer, then find every output pixel through remap tables that are built once, one
 * for each pair of facings. A buffer value of 0 means that nothing is there, both for drawing and
 * for picking.
 */
#include "world/model/seated.h"

#include "base/rect.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/span_ops.h"
#include "world/model/animgroup.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/mobdraw.h"
#include "world/model/mobileanim.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// One row per graphic, in the order the table is searched.
constexpr ChairEntry kChairs[kChairEntries] = {
    {2862, 4, 6, 6, 0},    {2863, 2, 6, 6, 0},    {2894, 2, 0, 0, 0},    {2895, 4, 0, 0, 0},    {2898, 2, 0, 0, 0},
    {2899, 4, 0, 0, 0},    {2902, 2, 4, 4, 0},    {2903, 4, 4, 4, 0},    {2906, 2, 8, 8, 0},    {2907, 4, 8, 8, 0},
    {4632, 4, 4, 4, 0},    {4633, 2, 4, 4, 0},    {2896, 1, 0, 0, 1},    {2897, 8, 0, 0, 1},    {2900, 1, 0, 0, 1},
    {2901, 8, 0, 0, 1},    {2904, 8, 0, 8, 1},    {2905, 1, 0, 8, 1},    {2908, 1, 0, 8, 1},    {2909, 8, 0, 8, 1},
    {4634, 1, 0, 8, 3},    {4635, 8, 0, 8, 3},    {2866, 4, 0, 0, 0},    {2867, 2, 0, 0, 0},    {5415, 2, 0, 0, 0},
    {1113, 5, 2, 2, 0},    {1114, 10, 2, 2, 0},   {1115, 5, 2, 2, 0},    {1116, 10, 2, 2, 0},   {2860, 10, 2, 2, 0},
    {2861, 5, 2, 2, 0},    {15871, 5, 2, 2, 0},   {15872, 10, 2, 2, 0},  {2911, 10, 3, 14, 0},  {2912, 10, 3, 14, 0},
    {2913, 10, 3, 14, 0},  {2914, 10, 3, 10, 0},  {2915, 10, 3, 10, 0},  {2916, 10, 3, 10, 0},  {2917, 5, 3, 10, 0},
    {2918, 5, 3, 10, 0},   {2919, 5, 3, 10, 0},   {2920, 5, 3, 10, 0},   {2921, 5, 3, 10, 0},   {2922, 5, 3, 10, 0},
    {2961, 4, 6, 6, 0},    {2962, 4, 6, 6, 0},    {2963, 2, 6, 6, 0},    {2964, 2, 6, 6, 0},    {7623, 10, 3, 10, 0},
    {7624, 10, 3, 10, 0},  {7625, 10, 3, 10, 0},  {7626, 5, 3, 10, 0},   {7627, 5, 3, 10, 0},   {7628, 5, 3, 10, 0},
    {7629, 10, 3, 10, 0},  {7630, 10, 3, 10, 0},  {7631, 10, 3, 10, 0},  {7632, 5, 3, 10, 0},   {7633, 5, 3, 10, 0},
    {7634, 10, 3, 10, 0},  {4604, 15, 2, 7, 0},   {2602, 15, -4, -4, 0}, {2603, 15, -8, -8, 0}, {3315, 26, 2, 8, 0},
    {3316, 26, 2, 8, 0},   {3318, 21, 2, 8, 0},   {3319, 21, 2, 8, 0},   {6001, 31, 0, 0, 0},   {6006, 31, 0, 0, 0},
    {6009, 31, 0, 0, 0},
};

// Odd facings have no bit, so no mask can allow them and the search in SeatFacingFor passes over
// them.
constexpr int kFacingBit[8] = {1, 0, 2, 0, 4, 0, 8, 0};
constexpr int kSeatPixels = kSeatWidth * kSeatHeight;
constexpr int kFrameRowOffset = 80;  // buffer row = frame row + 80
constexpr int kFrameColumnOffset = 32;

int clampColumn(int c) { return std::clamp(c, 0, kSeatWidth - 1); }

// Output pixel (r, c) of facing pair t takes buffer index column + 64 * row.
int remapIndex(int t, int r, int c)
{
    // Output rows above the shifted picture keep these zeros and so take index 0, the buffer's
    // top-left pixel.
    int column = 0, row = 0;
    switch (t) {
    case 0:
    case 3:
        if (r < 26) break;
        // For facings 0 and 6 the whole picture moves down 26 rows and 3 columns sideways, right
        // for pair 0 and left for pair 3. The clamp repeats the edge column where the shift runs
        // out of buffer.
        column = t == 0 ? std::max(c - 3, 0) : std::min(c + 3, kSeatWidth - 1);
        row = r - 26;
        break;
    default:
        if (r < 12) break;
        if (r < 56) {
            column = c;
            row = r - 12;
        } else if (r < 72) {
            // These 16 output rows span buffer rows 44 to 62, skipping 48, 53 and 58, and slant
            // one column further every second row. For pair 1, row 60, column 20: k is 4, the
            // column is 20 - 2 = 18, the row is 44 + 4 + 1 = 49, and the index is 18 + 64 * 49 =
            // 3154.
            int k = r - 56;
            column = clampColumn(t == 1 ? c - k / 2 : c + k / 2);
            row = 44 + k + k / 4;
        } else {
            // Below the slant the picture stays 8 columns over, one more than the 7 of the last
            // slanted row, and sits 8 rows lower than in the buffer where the upper part sits 12
            // lower.
            column = t == 1 ? std::max(c - 8, 0) : std::min(c + 8, kSeatWidth - 1);
            row = r - 8;
        }
        break;
    }
    return column + kSeatWidth * row;
}

// Output columns [from, to) of a row read the buffer from `index` on, one pixel a column, or all
// buffer[index] (a repeated edge column).
struct RemapSegment {
    uint8_t from;
    uint8_t to;
    bool repeated;
    uint16_t index;
};

struct RemapTables {
    std::array<std::array<uint16_t, kSeatPixels>, 4> index{};
    // Each output row of each facing pair as the segments of its row of `index`.
    std::array<std::array<std::vector<RemapSegment>, kSeatHeight>, 4> segments;
    RemapTables()
    {
        for (int t = 0; t < 4; ++t)
            for (int r = 0; r < kSeatHeight; ++r) {
                uint16_t* row = index[static_cast<size_t>(t)].data() + r * kSeatWidth;
                for (int c = 0; c < kSeatWidth; ++c) row[c] = static_cast<uint16_t>(remapIndex(t, r, c));
                std::vector<RemapSegment>& out = segments[static_cast<size_t>(t)][static_cast<size_t>(r)];
                for (int c = 0; c < kSeatWidth;) {
                    // Pair 0, row 26 reads buffer columns 0, 0, 0, 0, 1, 2 and so on, which gives
                    // a repeated segment [0, 4) at index 0 and a running one [4, 64) from index 1.
                    const bool repeated = c + 1 < kSeatWidth && row[c + 1] == row[c];
                    int end = c + 1;
                    while (end < kSeatWidth && row[end] == (repeated ? row[c] : row[end - 1] + 1)) ++end;
                    out.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(end), repeated, row[c]});
                    c = end;
                }
            }
    }
};
const RemapTables& remapTables()
{
    // Being local to the function, the tables are built on the first call, whichever static
    // initialiser makes it.
    static const RemapTables tables;
    return tables;
}
// Built before the start-up sequence runs.
[[maybe_unused]] const bool kRemapBuilt = (remapTables(), true);

// The one compositor every seated mobile shares.
struct Compositor {
    // Written by CMobile::IsSeated when it finds a chair and left alone when it does not, so it
    // can still be the chair of an earlier mobile.
    const ChairEntry* chair = nullptr;
    std::array<uint16_t, kSeatPixels> buffer{};
    std::array<bool, kSeatHeight> rowWritten{};  // a frame wrote into the buffer row (else it is all 0)
    int32_t cornerX = 0;  // view coordinates of the buffer's top-left corner
    int32_t cornerY = 0;
    int facing = 0;
};
Compositor& compositor()
{
    static Compositor c;
    return c;
}

// The action goes with the remap shape: facings 0 and 6 use 25 and are only shifted, while 2 and 4
// use 4 and have their middle rows slanted.
int seatAction(int facing) { return facing == 0 || facing == 6 ? 25 : 4; }

bool seatFrame(int body, int facing, AnimFrame& f, int32_t* groupFrames = nullptr)
{
    const AnimGroup* g = GetAnimGroup(AnimationIndex(body, seatAction(facing), facing));
    if (!g) return false;
    // Stored before frame 0 is asked for, so the caller learns the count even when that frame is
    // not available.
    if (groupFrames) *groupFrames = g->frameCount();
    return g->frame(0, f);
}

// Draws a frame into the buffer, hued (the darkening bit draws as a plain hue): rows below 47 end
// it, rows above -80 are skipped, columns outside the buffer are dropped. The rows it writes are
// marked.
void composeFrame(std::array<uint16_t, kSeatPixels>& buffer, std::array<bool, kSeatHeight>& rowWritten,
                  const AnimFrame& f, bool mirror, uint16_t hueWord)
{
    AnimRunReader reader(f);
    AnimRun run;
    while (reader.next(run)) {
        // Row 47 falls on the buffer's last row, 47 + 80 = 127. Stopping here relies on the runs
        // coming in order of increasing dy.
        if (run.dy > 47) break;
        // Every row the draw below can touch has to be marked, because compose clears only marked
        // rows: an unmarked one would show through in the next picture.
        if (run.dy >= -kFrameRowOffset) rowWritten[static_cast<size_t>(run.dy + kFrameRowOffset)] = true;
    }
    DrawAnimFrameAt(mirror, static_cast<uint16_t>(hueWord & ~0x4000), kFrameColumnOffset, kFrameRowOffset,
                    Rect{0, 0, kSeatWidth, kSeatHeight}, f, buffer.data(), 0, kSeatWidth);
}

// The seated mobile's position: its screen x and ground line (world pixels, drawn at drawZ).
void seatGround(const CMobile& m, int32_t& sx, int32_t& gy)
{
    m.GroundPoint(sx, gy);
    // One unit of height is four pixels: with ShownZ 10 and drawZ 12 the ground line moves by -8,
    // which is 8 pixels up the screen.
    gy += (m.ShownZ() - m.drawZ) * 4;
}

// Composes m's seated picture on the current chair; false when nothing is to be shown.
bool compose(const CMobile& m)
{
    Compositor& k = compositor();
    // Only the rows the last picture wrote hold anything.
    for (int row = 0; row < kSeatHeight; ++row)
        if (k.rowWritten[static_cast<size_t>(row)])
            std::memset(k.buffer.data() + row * kSeatWidth, 0, kSeatWidth * sizeof(uint16_t));
    k.rowWritten.fill(false);
    int32_t sx = 0, gy = 0;
    seatGround(m, sx, gy);
    // Subtracting the scroll turns world pixels into view coordinates, the ones DrawSeated's clip
    // and HitTestSeated's point are compared with.
    k.cornerX = sx - kFrameColumnOffset - DrawManager::scrollX;
    k.cornerY = gy - kFrameRowOffset - DrawManager::scrollY;
    k.facing = ChooseSeatFacing(m.Direction());
    if (m.statusFlags & StatusFlag::Hidden) return false;
    const bool mirror = AnimDirectionMirrored(k.facing);
    const CMobile* over = mobileDrawHooks().mouseOverMobile ? mobileDrawHooks().mouseOverMobile() : nullptr;
    uint16_t forced = over == &m ? static_cast<uint16_t>(GetNotorietyHue(&m)) : 0;
    // This comes second so that grey wins over the mouse-over hue. It applies when just one of the
    // player and the mobile is a ghost; a forced value of 0 leaves the body and each item their
    // own hues.
    if (PlayerIsGhost() != m.IsGhost()) forced = kGreyHue;

    AnimFrame f;
    if (!seatFrame(m.graphic, k.facing, f)) return false;
    composeFrame(k.buffer, k.rowWritten, f, mirror, forced ? forced : m.hue);
    // With graphic 8270 on layer 22, items that CObj::IsHair accepts are left out of the picture.
    const bool noHair = m.layers[22] && m.layers[22]->graphic == 8270;
    for (int position = 0; position < kLayerOrderPositions; ++position) {
        int layer = LayerDrawOrder(m.Direction(), position);
        if (layer == kBackpackLayer || IsLayerHidden(layer, m.layers)) continue;
        const CDynamicObj* item = m.layers[layer];
        if (!item || (noHair && CObj::IsHair(item))) continue;
        int anim = WornAnimation(item, m.graphic);
        // Items share the body's buffer, so later positions cover earlier ones. An item without a
        // frame for this facing adds nothing.
        if (anim && seatFrame(anim, k.facing, f)) composeFrame(k.buffer, k.rowWritten, f, mirror, forced ? forced : WornHue(item));
    }
    const ChairEntry* chair = k.chair;
    // Moving the corner rather than the pixels lowers the drawn picture and the picked area by the
    // same amount.
    if (chair) k.cornerY += (k.facing / 2 == 1 || k.facing / 2 == 2) ? chair->dropToward : chair->dropAway;
    return true;
}

// The chair object m sits on (the seat test's), or null.
CObj* chairUnder(const CMobile& m)
{
    // The table has 64 by 64 cells and wraps, so objects at x 6 and x 70 share a column. That is
    // why the exact position is compared below as well.
    for (CDrawItem* p = DrawMapThingie::table[m.locY & 63][m.locX & 63]; p; p = p->nextDraw) {
        if (!p->IsObject() || p->IsMobile()) continue;
        if (p->locX != m.locX || p->locY != m.locY || std::abs(p->locZ - m.locZ) > 1) continue;
        CObj* o = static_cast<CObj*>(p);
        const ChairEntry* chair = FindChairEntry(o->graphic);
        if (!chair) continue;
        // Rows with the 0x10 bit, such as mask 26 (16 + 8 + 2), seat a mobile only while it is
        // standing. Otherwise the search goes on to the next object in the cell.
        if ((chair->facingMask & kSeatAtRestOnly) && !m.standing) continue;
        return o;
    }
    return nullptr;
}

}  // namespace

const ChairEntry* FindChairEntry(int graphic)
{
    for (const ChairEntry& c : kChairs)
        if (c.graphic == graphic && c.facingMask != 0) return &c;
    return nullptr;
}

const ChairEntry* CurrentChair() { return compositor().chair; }

int SeatFacingFor(int mask, int direction)
{
    static const int kTries[7] = {0, 1, -1, 2, -2, 3, -3};
    for (int t : kTries) {
        int d = (direction + t) & 7;
        // With mask 10 (facings 2 and 6) and direction 0, the tries 0, 1 and 7 fail and 2 is
        // taken. Facing 6 is equally near, but the positive step is tried first.
        if (mask & kFacingBit[d]) return d;
    }
    // The seven tries leave out only the opposite facing, so for a mask with any facing bit this
    // one is allowed: mask 2 with direction 6 gives 2. With no chair the mask is 0 and the
    // opposite facing results.
    return (direction - 4) & 7;
}

int ChooseSeatFacing(int direction)
{
    const ChairEntry* chair = compositor().chair;
    return SeatFacingFor(chair ? chair->facingMask : 0, direction);
}

int SeatRemap(int facing, int row, int column)
{
    // Positions outside the picture give 0, which is also a valid index, so a caller cannot tell
    // the two apart by the result.
    if (row < 0 || row >= kSeatHeight || column < 0 || column >= kSeatWidth) return 0;
    return remapTables().index[static_cast<size_t>((facing & 7) / 2)][static_cast<size_t>(row * kSeatWidth + column)];
}

// ---- CMobile

bool CMobile::IsSeated() const
{
    // These tests come before the walk through the map cell: moving, mounted and ghost mobiles and
    // graphics outside 400 to 999 are never seated.
    if (!inList || graphic < 400 || graphic > 999 || IsGhost() || stepFramesLeft != 0 || layers[kMountLayer])
        return false;
    if (IsPlayer() && worldHooks().playerStepFrames && worldHooks().playerStepFrames() != 0) return false;
    const CObj* chair = chairUnder(*this);
    if (!chair) return false;
    // The method is const yet changes shared state: this row is what the calls that follow for
    // this mobile work with. It cannot be null, since chairUnder returns only objects that have
    // one.
    compositor().chair = FindChairEntry(chair->graphic);
    return true;
}

void CMobile::CalcSeatedBounds()
{
    int32_t sx = 0, gy = 0;
    seatGround(*this, sx, gy);
    groundLine = worldPixel(locX, locY, ShownZ()).y + 20;
    bandShift = 0;
    effectMarginX = effectMarginY = 0;
    if (statusFlags & StatusFlag::Hidden) {
        // A hidden mobile gets an empty rectangle at its ground point, just as compose shows
        // nothing for it.
        left = right = sx;
        top = bottom = gy;
        return;
    }
    const int facing = ChooseSeatFacing(Direction());
    const bool mirror = AnimDirectionMirrored(facing);
    auto placed = [&](const AnimFrame& f) {
        Rect r;
        // Mirroring measures the centre from the other edge: a frame 40 wide with centreX 15
        // starts at sx - 15 plain and at sx - 25 mirrored.
        r.left = sx - (mirror ? f.width - f.centreX : f.centreX);
        r.right = r.left + f.width;
        r.bottom = gy - f.centreY;
        r.top = r.bottom - f.height;
        return r;
    };
    Rect r{sx, gy, sx, gy};
    AnimFrame f;
    int32_t frames = -1;
    if (seatFrame(graphic, facing, f, &frames)) r = placed(f);
    // A value of -1 means that no animation group was found, and the earlier count is then kept.
    if (frames >= 0) animFrameCount = static_cast<int16_t>(frames);
    // Layers are joined without asking IsLayerHidden, so the bounds also take in equipment that
    // compose leaves out.
    for (int layer = 1; layer <= kMountLayer; ++layer) {
        if (layer == kBackpackLayer) continue;
        int anim = WornAnimation(layers[layer], graphic);
        if (!anim || !seatFrame(anim, facing, f)) continue;
        Rect lr = placed(f);
        r = Rect{std::min(r.left, lr.left), std::min(r.top, lr.top), std::max(r.right, lr.right), std::max(r.bottom, lr.bottom)};
    }
    // Up to here the rectangle measures the frames unbent and without the chair's drop; the
    // margins are added before GrowForFixedEffects widens it.
    r.left -= 16;
    r.right += 16;
    r.top -= 16;
    r.bottom += 32;
    GrowForFixedEffects(*this, r);
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

void CMobile::DrawSeated(const Rect& clip)
{
    // Composing again is necessary, because the shared buffer may hold another mobile's picture.
    if (!compose(*this)) return;
    const Compositor& k = compositor();
    const auto& table = remapTables().index[static_cast<size_t>(k.facing / 2)];
    const auto& segments = remapTables().segments[static_cast<size_t>(k.facing / 2)];
    // Rows and columns are cut to both the picture and the clip, so no pixel outside the clip is
    // written. When they do not meet, the loops simply do not run.
    const int r0 = std::max(0, clip.top - k.cornerY), r1 = std::min(kSeatHeight, clip.bottom - k.cornerY);
    const int c0 = std::max(0, clip.left - k.cornerX), c1 = std::min(kSeatWidth, clip.right - k.cornerX);
    // The target's pixel (x, y) is target[origin + y * pitch + x]: found once, not for every pixel.
    uint16_t* const target = SkipDrawHandler::target();
    const ptrdiff_t origin = SkipDrawHandler::targetOrigin(), pitch = SkipDrawHandler::targetPitch();
    const uint16_t* const buffer = k.buffer.data();
    for (int r = r0; r < r1; ++r) {
        const uint16_t* const remap = table.data() + static_cast<size_t>(r * kSeatWidth);
        // Every pixel of an output row comes from one buffer row: none to draw when no frame wrote it.
        if (!k.rowWritten[static_cast<size_t>(remap[0] / kSeatWidth)]) continue;
        const ptrdiff_t row = origin + static_cast<ptrdiff_t>(k.cornerY + r) * pitch + k.cornerX;
        // A buffer pixel of 0 leaves the target as it is.
        for (const RemapSegment& s : segments[static_cast<size_t>(r)]) {
            const int from = std::max<int>(s.from, c0), to = std::min<int>(s.to, c1);
            if (from >= to) continue;
            if (!s.repeated) {
                // The source moves on by as many pixels as the clip cuts off: for a segment [4,
                // 64) from index 1 and c0 of 10, reading starts at index 1 + 6 = 7.
                spanops::wide::keyedCopyRun(target + (row + from), buffer + s.index + (from - s.from), to - from);
            } else if (const uint16_t p = buffer[s.index]) {
                std::fill_n(target + (row + from), to - from, p);
            }
        }
    }
    // Facing away, the front of some chairs is drawn again over the sitter.
    const ChairEntry* chairRow = k.chair;
    if ((k.facing == 0 || k.facing == 6) && chairRow && chairRow->overlap) {
        // The compositor keeps only the table row, so the object itself is looked up again for its
        // bounds and its drawing.
        if (CObj* chair = chairUnder(*this)) {
            Rect front = clip;
            int32_t centre = (chair->left + chair->right) / 2 - DrawManager::scrollX;
            // With the chair's centre at 100 and an overlap of 8, facing 6 redraws the chair from
            // column 92 rightwards and facing 0 redraws what lies left of column 108.
            if (k.facing == 6) front.left = std::max(front.left, centre - chairRow->overlap);
            else front.right = std::min(front.right, centre + chairRow->overlap);
            if (front.left < front.right && front.top < front.bottom) chair->DrawClip(front);
        }
    }
    // Effects come last so that they lie over both the sitter and the redrawn chair front.
    if (mobileDrawHooks().drawFixedEffects && attachedEffects) mobileDrawHooks().drawFixedEffects(*this, clip);
}

bool CMobile::HitTestSeated(int32_t x, int32_t y) const
{
    // Picking uses the same composition and remap as drawing, so a transparent pixel inside the
    // picture is no hit.
    if (!compose(*this)) return false;
    const Compositor& k = compositor();
    int r = y - k.cornerY, c = x - k.cornerX;
    if (r < 0 || r >= kSeatHeight || c < 0 || c >= kSeatWidth) return false;
    return k.buffer[remapTables().index[static_cast<size_t>(k.facing / 2)][static_cast<size_t>(r * kSeatWidth + c)]] != 0;
}
