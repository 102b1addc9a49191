#include "world/model/animgroup.h"

#include "base/bytes.h"
#include "base/report.h"
#include "gfx/checked_items.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/span_ops.h"
#include "gfx/spans.h"
#include "world/model/drawmanager.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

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
    m_paletteHighBit = false;
    for (int i = 0; i < kAnimPaletteColours; ++i) {
        m_palette[static_cast<size_t>(i)] = readLe16(bytes + 2 * i);
        m_paletteHighBit |= (m_palette[static_cast<size_t>(i)] & 0x8000) != 0;
    }
    static uint32_t lastStamp = 0;
    m_stamp = ++lastStamp == 0 ? ++lastStamp : lastStamp;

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
    out.groupStamp = m_stamp;
    out.number = n;
    out.paletteHighBit = m_paletteHighBit;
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

// Where a draw writes: pixel (x, y) is pixels[origin + y * pitch + x].
struct Target {
    uint16_t* pixels;
    ptrdiff_t origin;
    ptrdiff_t pitch;
};

template <Paint P>
void drawFrame(bool mirror, int vx, int vy, const Rect& clip, const AnimFrame& f, const uint16_t* ramp, const Target& to)
{
    AnimRunReader reader(f);
    AnimRun run;
    const int step = mirror ? -1 : 1;
    while (reader.next(run)) {
        int row = vy + run.dy;
        if (row >= clip.bottom) break;  // runs come in row order
        if (row < clip.top) continue;
        int base = mirror ? vx - run.dx - 1 : vx + run.dx;
        Span s = visible(base, step, run.count, clip);
        if (s.first >= s.last) continue;
        uint16_t* t = to.pixels + (to.origin + static_cast<ptrdiff_t>(row) * to.pitch + base + step * s.first);
        paintRun<P>(t, step, run.pixels + s.first, s.last - s.first, f.palette, ramp);
    }
}

// ---- decoded frames

// What a frame's draws need of it, worked out once: its runs with their palette colours looked up,
// each run's pixels left to right as they land (a mirrored frame is kept reversed, so that every
// draw reads forward), or the runs of its shadow (the even rows, flattened and sheared) without
// pixels. One block per frame: the header, the runs, then the pixels.
enum class Decoded : uint8_t { Frame, Mirrored, Shadow, MirroredShadow };

struct DecodedFrame {
    struct Run {
        int16_t left;  // the column of the run's leftmost pixel from the frame's point
        int16_t dy;    // the row from the frame's point
        int32_t count;
        int32_t at;  // where its pixels start
    };
    int32_t runCount = 0;
    int32_t pixelCount = 0;

    const Run* runs() const { return reinterpret_cast<const Run*>(this + 1); }
    Run* runs() { return reinterpret_cast<Run*>(this + 1); }
    const uint16_t* pixels() const { return reinterpret_cast<const uint16_t*>(runs() + runCount); }
    uint16_t* pixels() { return reinterpret_cast<uint16_t*>(runs() + runCount); }
    size_t bytes() const { return bytesFor(runCount, pixelCount); }
    static size_t bytesFor(size_t runs, size_t pixels)
    {
        return sizeof(DecodedFrame) + runs * sizeof(Run) + pixels * sizeof(uint16_t);
    }

    struct Free {
        void operator()(DecodedFrame* d) const { ::operator delete(static_cast<void*>(d)); }
    };
    using Ptr = std::unique_ptr<DecodedFrame, Free>;
    static Ptr make(size_t runs, size_t pixels)
    {
        Ptr d(new (::operator new(bytesFor(runs, pixels))) DecodedFrame);
        d->runCount = static_cast<int32_t>(runs);
        d->pixelCount = static_cast<int32_t>(pixels);
        return d;
    }
};
static_assert(sizeof(DecodedFrame) % alignof(DecodedFrame::Run) == 0 && std::is_trivially_destructible_v<DecodedFrame>);

// The frames drawn lately, decoded: a mobile stands or walks through the same few frames frame after
// frame, and copying a frame's colours costs a fraction of looking each pixel up in its palette. Two
// generations of at most half the budget each: a frame found in the older one moves to the newer,
// and when the newer is full the older goes whole, so a draw never touches another frame's entry. A
// frame that would take more than a quarter of the budget is drawn from its palette every time.
class DecodedFrames {
public:
    static constexpr size_t kBudget = size_t{4} << 20;

    const DecodedFrame* get(const AnimFrame& f, Decoded kind)
    {
        if (f.groupStamp == 0) return nullptr;
        const Key key{f.groupStamp, f.number, kind};
        if (const DecodedFrame* d = m_new.find(key)) return d;
        DecodedFrame::Ptr d = m_old.take(key);
        if (!d) d = decode(f, kind);
        if (!d) return nullptr;
        if (m_newBytes + d->bytes() > kBudget / 2) {
            m_old = std::move(m_new);
            m_new = Table{};
            m_newBytes = 0;
        }
        m_newBytes += d->bytes();
        return m_new.insert(key, std::move(d));
    }

private:
    struct Key {
        uint32_t stamp = 0;  // 0: an empty slot
        int32_t number = 0;
        Decoded kind = Decoded::Frame;
        bool operator==(const Key&) const = default;
    };

    // Open addressing with linear probing over a power-of-two table at most half full; an entry
    // taken out keeps its key with no frame (the table is dropped whole, never emptied slot by slot).
    class Table {
    public:
        const DecodedFrame* find(const Key& k) const
        {
            const Slot* s = slotOf(k);
            return s ? s->frame.get() : nullptr;
        }
        DecodedFrame::Ptr take(const Key& k)
        {
            Slot* s = const_cast<Slot*>(slotOf(k));
            return s ? std::move(s->frame) : nullptr;
        }
        // k is not in the table.
        const DecodedFrame* insert(const Key& k, DecodedFrame::Ptr d)
        {
            if (2 * (m_used + 1) > m_slots.size()) grow();
            Slot& s = freeSlotFor(k);
            s = Slot{k, std::move(d)};
            ++m_used;
            return s.frame.get();
        }

    private:
        struct Slot {
            Key key;
            DecodedFrame::Ptr frame;
        };
        // The slot that holds k, or null.
        const Slot* slotOf(const Key& k) const
        {
            if (m_slots.empty()) return nullptr;
            for (size_t i = home(k);; i = (i + 1) & mask()) {
                const Slot& s = m_slots[i];
                if (s.key == k) return &s;
                if (s.key.stamp == 0) return nullptr;
            }
        }
        // The empty slot where k goes (the table has one: it is at most half full).
        Slot& freeSlotFor(const Key& k)
        {
            size_t i = home(k);
            while (m_slots[i].key.stamp != 0) i = (i + 1) & mask();
            return m_slots[i];
        }
        size_t mask() const { return m_slots.size() - 1; }
        size_t home(const Key& k) const
        {
            uint64_t v = (uint64_t{k.stamp} << 32 | static_cast<uint32_t>(k.number)) ^ static_cast<uint64_t>(k.kind) << 61;
            v *= 0x9E3779B97F4A7C15ull;
            return static_cast<size_t>(v >> 32) & mask();
        }
        void grow()
        {
            std::vector<Slot> old = std::move(m_slots);
            m_slots = std::vector<Slot>(old.empty() ? 256 : 2 * old.size());
            m_used = 0;
            for (Slot& s : old)
                if (s.key.stamp != 0) {
                    freeSlotFor(s.key) = std::move(s);
                    ++m_used;
                }
        }
        std::vector<Slot> m_slots;
        size_t m_used = 0;
    };

    static DecodedFrame::Ptr decode(const AnimFrame& f, Decoded kind)
    {
        const bool mirror = kind == Decoded::Mirrored || kind == Decoded::MirroredShadow;
        const bool shadow = kind == Decoded::Shadow || kind == Decoded::MirroredShadow;
        AnimRunReader reader(f);
        AnimRun run;
        size_t pixels = 0, runs = 0;
        while (reader.next(run)) {
            if (shadow && (run.dy & 1)) continue;
            pixels += shadow ? 0 : static_cast<size_t>(run.count);
            ++runs;
        }
        if (DecodedFrame::bytesFor(runs, pixels) > kBudget / 4) return nullptr;
        DecodedFrame::Ptr d = DecodedFrame::make(runs, pixels);
        DecodedFrame::Run* out = d->runs();
        uint16_t* colours = d->pixels();
        int32_t at = 0;
        reader = AnimRunReader(f);
        while (reader.next(run)) {
            if (shadow) {
                // The shadow's run of row dy lies on row dy / 2 from column dx - dy / 2.
                if (run.dy & 1) continue;
                const int row = run.dy / 2;
                const int left = mirror ? -run.dx - row - run.count : run.dx - row;
                *out++ = {static_cast<int16_t>(left), static_cast<int16_t>(row), run.count, 0};
                continue;
            }
            const int left = mirror ? -run.dx - run.count : run.dx;
            *out++ = {static_cast<int16_t>(left), static_cast<int16_t>(run.dy), run.count, at};
            uint16_t* to = colours + at;
            for (int i = 0; i < run.count; ++i) to[mirror ? run.count - 1 - i : i] = f.palette[run.pixels[i]];
            at += run.count;
        }
        return d;
    }

    Table m_new;
    Table m_old;
    size_t m_newBytes = 0;
};

DecodedFrames& decodedFrames()
{
    static DecodedFrames frames;
    return frames;
}

// The visible part of a decoded run on row vy + r.dy: columns [from, to) of the target, or false.
struct VisibleRun {
    int row, from, to, x0;
};
inline bool visibleRun(const DecodedFrame::Run& r, int vx, int vy, const Rect& clip, VisibleRun& v)
{
    v.row = vy + r.dy;
    v.x0 = vx + r.left;
    v.from = std::max(v.x0, clip.left);
    v.to = std::min(v.x0 + r.count, clip.right);
    return v.row >= clip.top && v.from < v.to;
}

// A decoded frame drawn plain (Copy), hued (Hue) or hued in its greys (PartialHue): exactly the
// pixels drawFrame writes, since the colours are the palette's and the runs the frame's, in order.
template <Paint P>
void drawDecoded(const DecodedFrame& d, int vx, int vy, const Rect& clip, const uint16_t* ramp, const Target& to)
{
    spanops::CopyRun batch[64];
    size_t n = 0;
    const uint16_t* const pixels = d.pixels();
    for (const DecodedFrame::Run* r = d.runs(); r != d.runs() + d.runCount; ++r) {
        if (vy + r->dy >= clip.bottom) break;  // runs come in row order
        VisibleRun v;
        if (!visibleRun(*r, vx, vy, clip, v)) continue;
        const ptrdiff_t offset = static_cast<ptrdiff_t>(v.row) * to.pitch + v.from;
        const int32_t source = r->at + (v.from - v.x0);
        if constexpr (P == Paint::Plain) {
            if (offset < INT32_MIN || offset > INT32_MAX) {  // past what a batch's 32-bit offset holds
                const spanops::CopyRun one{0, source, v.to - v.from};
                spanops::wide::copyRuns(to.pixels, to.origin + offset, pixels, &one, 1);
                continue;
            }
            batch[n++] = {static_cast<int32_t>(offset), source, v.to - v.from};
            if (n == std::size(batch)) {
                spanops::wide::copyRuns(to.pixels, to.origin, pixels, batch, n);
                n = 0;
            }
        } else {
            spanops::wide::hueRun<false, P == Paint::PartialHue>(to.pixels + (to.origin + offset), pixels + source,
                                                                 v.to - v.from, ramp);
        }
    }
    if constexpr (P == Paint::Plain) spanops::wide::copyRuns(to.pixels, to.origin, pixels, batch, n);
}

// Draws from the decoded colours where the paint allows (the darkening paints read the target per
// pixel, and the grey test of partial hue reads a colour's bit 15 differently); false when it
// cannot.
template <Paint P>
bool drawFromDecoded(bool mirror, int vx, int vy, const Rect& clip, const AnimFrame& f, const uint16_t* ramp,
                     const Target& to)
{
    if constexpr (P == Paint::Darken || P == Paint::PartialDarken) return false;
    if (P == Paint::PartialHue && f.paletteHighBit) return false;
    const DecodedFrame* d = decodedFrames().get(f, mirror ? Decoded::Mirrored : Decoded::Frame);
    if (!d) return false;
    drawDecoded<P>(*d, vx, vy, clip, ramp, to);
    return true;
}

template <Paint P>
void paint(bool mirror, int vx, int vy, const Rect& clip, const AnimFrame& f, const uint16_t* ramp, const Target& to)
{
    if (!drawFromDecoded<P>(mirror, vx, vy, clip, f, ramp, to)) drawFrame<P>(mirror, vx, vy, clip, f, ramp, to);
}

}  // namespace

void DrawAnimFrameAt(bool mirror, uint16_t hueWord, int32_t vx, int32_t vy, const Rect& clip, const AnimFrame& f,
                     uint16_t* target, ptrdiff_t origin, ptrdiff_t pitch)
{
    if (!f.runs || !f.palette || !target) return;
    const Target to{target, origin, pitch};
    const uint16_t* ramp = (hueWord & kHueNumberMask) ? HueManager::HueColors(hueWord & kHueNumberMask) : nullptr;
    if (!ramp) return paint<Paint::Plain>(mirror, vx, vy, clip, f, nullptr, to);
    const bool partial = (hueWord & kPartialHueBit) != 0, darken = (hueWord & 0x4000) != 0;
    if (darken) {
        if (partial) paint<Paint::PartialDarken>(mirror, vx, vy, clip, f, ramp, to);
        else paint<Paint::Darken>(mirror, vx, vy, clip, f, ramp, to);
    } else if (partial) {
        paint<Paint::PartialHue>(mirror, vx, vy, clip, f, ramp, to);
    } else {
        paint<Paint::Hue>(mirror, vx, vy, clip, f, ramp, to);
    }
}

void DrawAnimFrame(bool mirror, uint16_t hueWord, int32_t x, int32_t y, const Rect& clip, const AnimFrame& f)
{
    DrawAnimFrameAt(mirror, hueWord, x - DrawManager::scrollX, y - DrawManager::scrollY, clip, f,
                    SkipDrawHandler::target(), SkipDrawHandler::targetOrigin(), SkipDrawHandler::targetPitch());
}

namespace {

// Every covered pixel halves per channel.
void halve(uint16_t* t, int n)
{
    for (int i = 0; i < n; ++i) t[i] = static_cast<uint16_t>((t[i] >> 1) & 0x3DEF);
}

}  // namespace

void DrawAnimShadow(bool mirror, int32_t x, int32_t y, const Rect& clip, const AnimFrame& f)
{
    if (!f.runs || !SkipDrawHandler::target()) return;
    const int vx = x - DrawManager::scrollX, vy = y - DrawManager::scrollY;
    uint16_t* const target = SkipDrawHandler::target();
    const ptrdiff_t origin = SkipDrawHandler::targetOrigin(), pitch = SkipDrawHandler::targetPitch();
    if (const DecodedFrame* d = decodedFrames().get(f, mirror ? Decoded::MirroredShadow : Decoded::Shadow)) {
        for (const DecodedFrame::Run* r = d->runs(); r != d->runs() + d->runCount; ++r) {
            if (vy + r->dy >= clip.bottom) break;
            VisibleRun v;
            if (visibleRun(*r, vx, vy, clip, v))
                halve(target + (origin + static_cast<ptrdiff_t>(v.row) * pitch + v.from), v.to - v.from);
        }
        return;
    }
    AnimRunReader reader(f);
    AnimRun run;
    while (reader.next(run)) {
        if (run.dy & 1) continue;
        int row = vy + run.dy / 2;
        if (row >= clip.bottom) break;
        if (row < clip.top) continue;
        int base = mirror ? vx - run.dx - run.dy / 2 - run.count : vx + run.dx - run.dy / 2;
        Span s = visible(base, 1, run.count, clip);
        if (s.first >= s.last) continue;
        halve(target + (origin + static_cast<ptrdiff_t>(row) * pitch + base + s.first), s.last - s.first);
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
