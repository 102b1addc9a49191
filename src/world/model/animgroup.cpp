#include "world/model/animgroup.h"

#include "base/bytes.h"
#include "base/report.h"
#include "gfx/checked_items.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "world/model/drawmanager.h"

#include <algorithm>
#include <unordered_map>

namespace {

// One past the highest index a body (at most 0x3FFF) can name: (0x3FFF * 35 - 7000 + 35) * 5.
constexpr int32_t kAnimIndexLimit = (0x3FFF * 35 - 7000 + 35) * 5;
constexpr int32_t kFrameHeaderBytes = 8;

CheckedItems<AnimGroup>& groups()
{
    static CheckedItems<AnimGroup> items(kAnimIndexFile, kAnimDataFile, kAnimIndexLimit);
    return items;
}

}  // namespace

bool AnimGroup::check(int32_t number, const uint8_t* bytes, int32_t length, int32_t)
{
    if (length < kAnimGroupHeaderBytes) {
        ZQReport::error("AnimGroup::check: group %d holds %d bytes, fewer than its %d-byte header. treated as missing.\n",
                        number, length, kAnimGroupHeaderBytes);
        return false;
    }
    const uint32_t declared = readLeU32(bytes + 2 * kAnimPaletteColours);
    const uint32_t room = static_cast<uint32_t>(length - kAnimGroupHeaderBytes) / 4;
    if (declared > room) {
        ZQReport::error("AnimGroup::check: group %d declares %u frames, but its %d bytes hold %u offsets. treated as "
                        "missing.\n",
                        number, declared, length, room);
        return false;
    }
    m_frameCount = static_cast<int32_t>(declared);
    m_palette = std::make_unique<uint16_t[]>(kAnimPaletteColours);
    for (int i = 0; i < kAnimPaletteColours; ++i) m_palette[static_cast<size_t>(i)] = readLe16(bytes + 2 * i);

    // The end of the runs from each run start already walked: frames that share runs (or point into
    // another frame's runs) are walked once, so the check stays linear in the item's size.
    const uint32_t size = static_cast<uint32_t>(length);
    std::unordered_map<uint32_t, int64_t> endFrom;
    std::vector<uint32_t> path;
    auto runsEnd = [&](uint32_t start) -> int64_t {
        path.clear();
        int64_t result = -1;
        uint32_t p = start;
        for (;;) {
            auto known = endFrom.find(p);
            if (known != endFrom.end()) {
                result = known->second;
                break;
            }
            if (size - p < 4) {  // the frame ends with the item
                result = p;
                break;
            }
            path.push_back(p);
            uint32_t h = readLeU32(bytes + p);
            if (h == kAnimFrameEnd) {
                result = p;
                break;
            }
            uint32_t n = h & 0xFFF;
            if (size - p - 4 < n) break;  // a run past the item: the frame is damaged
            p += 4 + n;
        }
        for (uint32_t q : path) endFrom[q] = result;
        return result;
    };

    m_frames.assign(static_cast<size_t>(m_frameCount), FrameRecord{});
    m_damaged = 0;
    for (int32_t i = 0; i < m_frameCount; ++i) {
        uint32_t offset = readLeU32(bytes + kAnimGroupHeaderBytes + 4 * i);
        if (offset == 0) continue;
        uint64_t at = 2ull * kAnimPaletteColours + offset;
        if (at + kFrameHeaderBytes > size) {
            ++m_damaged;
            continue;
        }
        uint32_t pos = static_cast<uint32_t>(at);
        int64_t end = runsEnd(pos + kFrameHeaderBytes);
        if (end < 0) {
            ++m_damaged;
            continue;
        }
        FrameRecord& f = m_frames[static_cast<size_t>(i)];
        f.centreX = static_cast<int16_t>(readLe16(bytes + pos));
        f.centreY = static_cast<int16_t>(readLe16(bytes + pos + 2));
        f.width = readLe16(bytes + pos + 4);
        f.height = readLe16(bytes + pos + 6);
        f.runs = pos + kFrameHeaderBytes;
        f.end = static_cast<uint32_t>(end);
        f.good = true;
    }
    if (m_damaged > 0)
        ZQReport::error("AnimGroup::check: group %d has %d damaged frames (an offset or a run past its %d bytes); they "
                        "are not drawn.\n",
                        number, m_damaged, length);
    m_bytes = bytes;
    return true;
}

void AnimGroup::rebind(const uint8_t* bytes, int32_t) { m_bytes = bytes; }

bool AnimGroup::frame(int32_t n, AnimFrame& out) const
{
    if (n < 0 || n >= m_frameCount || !m_bytes) return false;
    const FrameRecord& f = m_frames[static_cast<size_t>(n)];
    if (!f.good) return false;
    out.centreX = f.centreX;
    out.centreY = f.centreY;
    out.width = f.width;
    out.height = f.height;
    out.palette = m_palette.get();
    out.runs = m_bytes + f.runs;
    out.end = m_bytes + f.end;
    return true;
}

const AnimGroup* GetAnimGroup(int32_t index) { return groups().get(index); }

bool GetAnimFrame(int32_t index, int32_t frameNumber, AnimFrame& out)
{
    const AnimGroup* g = GetAnimGroup(index);
    return g && g->frame(frameNumber, out);
}

void ForgetAnimGroup(int32_t index) { groups().forget(index); }

Rect AnimFrameBounds(const AnimFrame& f, int32_t sx, int32_t gy, bool mirror)
{
    Rect r;
    r.left = sx - (mirror ? f.width - f.centreX : f.centreX);
    r.right = r.left + f.width;
    r.top = gy - f.centreY - f.height;
    r.bottom = f.centreY >= 0 ? gy : gy - f.centreY;
    return r;
}

namespace {

bool isGrey(uint16_t c) { return ((c >> 10) & 31) == ((c >> 5) & 31) && ((c >> 5) & 31) == (c & 31); }

// The target pixel darkened by row 23 - red of the darken table.
uint16_t darkenBy(uint16_t d, uint16_t c)
{
    int level = std::max(0, 23 - ((c >> 10) & 31));
    const uint8_t* row = DarkenTable() + level * 32;
    return static_cast<uint16_t>((row[(d >> 10) & 31] << 10) | (row[(d >> 5) & 31] << 5) | row[d & 31]);
}

enum class Paint { Plain, Hue, PartialHue, Darken, PartialDarken };

// The visible pixels [first, last) of a run of n pixels whose pixel i lies in column base + step * i.
struct Span {
    int first;
    int last;
};
Span visible(int base, int step, int n, const Rect& clip)
{
    if (step > 0) return Span{std::max(0, clip.left - base), std::min(n, clip.right - base)};
    return Span{std::max(0, base - clip.right + 1), std::min(n, base - clip.left + 1)};
}

template <Paint P>
void paintRun(uint16_t* t, int step, const uint8_t* px, int count, const uint16_t* palette, const uint16_t* ramp)
{
    for (int i = 0; i < count; ++i, t += step) {
        uint16_t c = palette[px[i]];
        if constexpr (P == Paint::Plain) *t = c;
        else if constexpr (P == Paint::Hue) *t = ramp[(c >> 10) & 31];
        else if constexpr (P == Paint::PartialHue) *t = isGrey(c) ? ramp[(c >> 10) & 31] : c;
        else if constexpr (P == Paint::Darken) *t = darkenBy(*t, c);
        else *t = isGrey(c) ? darkenBy(*t, c) : c;
    }
}

template <Paint P>
void drawFrame(bool mirror, int vx, int vy, const Rect& clip, const AnimFrame& f, const uint16_t* ramp)
{
    AnimRunReader reader(f);
    AnimRun run;
    const int step = mirror ? -1 : 1;
    // The target's pixel (x, y) is target[origin + y * pitch + x], found once per frame.
    uint16_t* const target = SkipDrawHandler::target();
    const ptrdiff_t origin = SkipDrawHandler::targetOrigin(), pitch = SkipDrawHandler::targetPitch();
    while (reader.next(run)) {
        int row = vy + run.dy;
        if (row >= clip.bottom) break;  // runs come in row order
        if (row < clip.top) continue;
        int base = mirror ? vx - run.dx - 1 : vx + run.dx;
        Span s = visible(base, step, run.count, clip);
        if (s.first >= s.last) continue;
        uint16_t* t = target + (origin + static_cast<ptrdiff_t>(row) * pitch + base + step * s.first);
        paintRun<P>(t, step, run.pixels + s.first, s.last - s.first, f.palette, ramp);
    }
}

}  // namespace

void DrawAnimFrame(bool mirror, uint16_t hueWord, int32_t x, int32_t y, const Rect& clip, const AnimFrame& f)
{
    if (!f.runs || !f.palette || !SkipDrawHandler::target()) return;
    const int vx = x - DrawManager::scrollX, vy = y - DrawManager::scrollY;
    const uint16_t* ramp = (hueWord & kHueNumberMask) ? HueManager::HueColors(hueWord & kHueNumberMask) : nullptr;
    if (!ramp) return drawFrame<Paint::Plain>(mirror, vx, vy, clip, f, nullptr);
    const bool partial = (hueWord & kPartialHueBit) != 0, darken = (hueWord & 0x4000) != 0;
    if (darken) {
        if (partial) drawFrame<Paint::PartialDarken>(mirror, vx, vy, clip, f, ramp);
        else drawFrame<Paint::Darken>(mirror, vx, vy, clip, f, ramp);
    } else if (partial) {
        drawFrame<Paint::PartialHue>(mirror, vx, vy, clip, f, ramp);
    } else {
        drawFrame<Paint::Hue>(mirror, vx, vy, clip, f, ramp);
    }
}

void DrawAnimShadow(bool mirror, int32_t x, int32_t y, const Rect& clip, const AnimFrame& f)
{
    if (!f.runs || !SkipDrawHandler::target()) return;
    const int vx = x - DrawManager::scrollX, vy = y - DrawManager::scrollY;
    AnimRunReader reader(f);
    AnimRun run;
    uint16_t* const target = SkipDrawHandler::target();
    const ptrdiff_t origin = SkipDrawHandler::targetOrigin(), pitch = SkipDrawHandler::targetPitch();
    while (reader.next(run)) {
        if (run.dy & 1) continue;
        int row = vy + run.dy / 2;
        if (row >= clip.bottom) break;
        if (row < clip.top) continue;
        int base = mirror ? vx - run.dx - run.dy / 2 - run.count : vx + run.dx - run.dy / 2;
        Span s = visible(base, 1, run.count, clip);
        if (s.first >= s.last) continue;
        uint16_t* t = target + (origin + static_cast<ptrdiff_t>(row) * pitch + base + s.first);
        for (int i = s.first; i < s.last; ++i, ++t) *t = static_cast<uint16_t>((*t >> 1) & 0x3DEF);
    }
}

bool AnimFrameHitTest(int32_t px, int32_t py, bool mirror, int32_t x, int32_t y, const AnimFrame& f)
{
    AnimRunReader reader(f);
    AnimRun run;
    while (reader.next(run)) {
        int row = y + run.dy;
        if (row > py) return false;
        if (row != py) continue;
        int first = mirror ? x - run.dx - run.count : x + run.dx;
        if (px >= first && px < first + run.count) return true;
    }
    return false;
}
