// Animation groups of "anim.idx"/"anim.mul": one group of frames per body, action and direction,
// checked once when it is first fetched (the header, every frame offset and every run lie inside the
// item), and the three run-length blitters that draw a frame, draw its shadow and test a point.
#pragma once

#include "base/rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int kAnimIndexFile = 5;  // "anim.idx"
constexpr int kAnimDataFile = 6;   // "anim.mul"
constexpr uint32_t kAnimFrameEnd = 0x7FFF7FFF;
constexpr int kAnimPaletteColours = 256;
constexpr int32_t kAnimGroupHeaderBytes = 2 * kAnimPaletteColours + 4;  // palette and frame count

// One frame ready to draw: its centre and size, the group's palette, and its runs, which lie whole
// inside [runs, end): each a 32-bit header (count in bits 0-11, row offset dy in bits 12-21, column
// offset dx in bits 22-31, both signed) followed by count palette indexes.
struct AnimFrame {
    int16_t centreX = 0;
    int16_t centreY = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    const uint16_t* palette = nullptr;
    const uint8_t* runs = nullptr;
    const uint8_t* end = nullptr;
    // Which checked group and frame this is (stamp 0: a frame from elsewhere), so that its decoded
    // colours can be kept; whether the palette holds a colour with bit 15 set.
    uint32_t groupStamp = 0;
    int32_t number = 0;
    bool paletteHighBit = false;
};

struct AnimRun {
    int dx = 0;
    int dy = 0;
    int count = 0;
    const uint8_t* pixels = nullptr;
};

// Walks the runs of a frame in their order.
class AnimRunReader {
public:
    explicit AnimRunReader(const AnimFrame& f) : m_at(f.runs), m_end(f.end) {}
    bool next(AnimRun& run)
    {
        if (!m_at || m_end - m_at < 4) return false;
        uint32_t h = static_cast<uint32_t>(m_at[0]) | (static_cast<uint32_t>(m_at[1]) << 8) |
                     (static_cast<uint32_t>(m_at[2]) << 16) | (static_cast<uint32_t>(m_at[3]) << 24);
        if (h == kAnimFrameEnd) return false;
        run.count = static_cast<int>(h & 0xFFF);
        int dy = static_cast<int>((h >> 12) & 0x3FF);
        run.dy = dy >= 0x200 ? dy - 0x400 : dy;
        run.dx = static_cast<int32_t>(h) >> 22;
        run.pixels = m_at + 4;
        m_at += 4 + run.count;
        return true;
    }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

class AnimGroup {
public:
    // The frame count the group declares (frames past the offsets it holds are missing).
    int32_t frameCount() const { return m_frameCount; }
    // Frame n ready to draw; false for a number outside the group, an offset of 0 and a damaged frame.
    bool frame(int32_t n, AnimFrame& out) const;
    // The frames that were refused when the group was checked.
    int32_t damagedFrames() const { return m_damaged; }

    // CheckedItems' interface: the palette is decoded, the offsets and the runs of every frame are
    // checked once; a group whose header does not fit is refused.
    bool check(int32_t number, const uint8_t* bytes, int32_t length, int32_t extra);
    void rebind(const uint8_t* bytes, int32_t length);

private:
    struct FrameRecord {
        int16_t centreX = 0;
        int16_t centreY = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        uint32_t runs = 0;  // byte offsets in the item
        uint32_t end = 0;
        bool good = false;
    };
    const uint8_t* m_bytes = nullptr;
    uint32_t m_stamp = 0;  // a new number at every check: the decoded frames of an older check never serve
    bool m_paletteHighBit = false;
    int32_t m_frameCount = 0;
    int32_t m_damaged = 0;
    std::vector<FrameRecord> m_frames;
    std::unique_ptr<uint16_t[]> m_palette;
};

// Group `index` of "anim.idx"/"anim.mul" (the animation index of a body, action and direction), or
// null when it is missing, damaged or beyond any body's index. Valid until the next fetch from the
// data cache.
const AnimGroup* GetAnimGroup(int32_t index);
// Frame `frameNumber` of group `index`; false when there is none (see AnimGroup::frame).
bool GetAnimFrame(int32_t index, int32_t frameNumber, AnimFrame& out);
// Checks group `index` again at its next fetch.
void ForgetAnimGroup(int32_t index);

// The bounds of frame f drawn from the ground point (sx, gy): left = sx - (mirrored ? width - centre
// x : centre x), right = left + width, bottom = gy - centre y (gy itself when centre y >= 0, the frame
// growing by centre y), top = bottom - height.
Rect AnimFrameBounds(const AnimFrame& f, int32_t sx, int32_t gy, bool mirror);

// Draws frame f at world position (x, y) into the art blitter's target, at view position (x -
// scrollX, y - scrollY), clipped to `clip` (view coordinates). Each palette colour c goes through
// the hue word: low 14 bits 0: c; else hue h (1-3000; any other number draws without hue): colour c >> 10
// of the hue; bit 15 hues grey colours only; bit 14 darkens the target by the colour's red channel
// (with bit 15: grey colours darken, others are written as they are).
void DrawAnimFrame(bool mirror, uint16_t hueWord, int32_t x, int32_t y, const Rect& clip, const AnimFrame& f);
// DrawAnimFrame into any target: pixel (x, y) is target[origin + y * pitch + x], with the frame's
// point at (vx, vy) of that target and `clip` in its coordinates.
void DrawAnimFrameAt(bool mirror, uint16_t hueWord, int32_t vx, int32_t vy, const Rect& clip, const AnimFrame& f,
                     uint16_t* target, ptrdiff_t origin, ptrdiff_t pitch);
// Draws the frame's shape flattened to half height and sheared: the runs of even rows only, row dy
// on row y + dy / 2 from column x + dx - dy / 2; every covered target pixel halves per channel.
void DrawAnimShadow(bool mirror, int32_t x, int32_t y, const Rect& clip, const AnimFrame& f);
// True when a run of frame f placed at (x, y) covers the point (px, py) (all world coordinates).
bool AnimFrameHitTest(int32_t px, int32_t py, bool mirror, int32_t x, int32_t y, const AnimFrame& f);
