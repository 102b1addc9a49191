/*
 * Checks art items once as they are loaded and draws their runs into a shared target. A static
 * item is a table of row offsets followed by rows of runs, each run a gap, a count and its pixels,
 * with a count of 0 ending the row. ArtItem::check tests this structure against the item's length
 * and width, and the later walks rely on that instead of testing again. SetTarget must come before
 * any drawing, since the Draw methods do nothing without a target. From there an item is clipped
 * if asked, and its span callback is matched to an inlined operation.
 */
#include "gfx/skip_draw_handler.h"

#include "base/bytes.h"
#include "gfx/art_rows.h"
#include "base/report.h"
#include "gfx/checked_items.h"
#include "gfx/span_ops.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

constexpr int kArtIndexFile = 3;
constexpr int kArtDataFile = 4;
constexpr int kStaticHeaderWords = 4;  // header word (2), width, height

CheckedItems<ArtItem>& artItems()
{
    static CheckedItems<ArtItem> items(kArtIndexFile, kArtDataFile, SkipDrawHandler::kArtIds);
    return items;
}

// The target shared by the draw methods: a pixel pointer that is not owned here, the row length in
// pixels, and the index of the pixel that counts as (0, 0).
uint16_t* g_target = nullptr;
int g_pitch = 0;
ptrdiff_t g_origin = 0;

// A span callback the row walk calls through its pointer, and an op it inlines.
struct CallSpan {
    SpanCallback span;
    void operator()(uint16_t* t, const uint16_t* s, int n) const { span(t, s, n); }
};
template <class Op>
struct InlineSpan {
    Op op;
    void operator()(uint16_t* t, const uint16_t* s, int n) const { spanops::apply(t, s, n, op); }
};

// A run of art copied: art runs are short (most under 44 pixels) and never overlap the target, so
// they go eight pixels at a time, the last eight overlapping the ones before, rather than through a
// general copy's start-up; long runs take the general copy.
template <>
struct InlineSpan<spanops::Copy> {
    spanops::Copy op;
    void operator()(uint16_t* t, const uint16_t* s, int n) const
    {
        if (n >= 64) {
            std::memcpy(t, s, static_cast<size_t>(n) * sizeof(uint16_t));
        } else if (n >= 8) {
            // For n = 20 the loop copies 0-7 and 8-15, and the line after it copies 12-19. Pixels
            // 12-15 are written twice with the same values.
            for (int c = 0; c < n - 8; c += 8) std::memcpy(t + c, s + c, 16);
            std::memcpy(t + n - 8, s + n - 8, 16);
        } else {
            for (int c = 0; c < n; ++c) t[c] = s[c];
        }
    }
};

// An unclipped copy of every row of an item from its list of runs.
void copyAllRuns(const ArtItem& item, const artrows::Walk& w)
{
    const std::vector<ArtItem::Run>& runs = item.runsFor(w.pitch);
    spanops::wide::copyRuns(w.target, w.rowIndex, item.words(), runs.data(), runs.size());
}

// Walks the item with op: the wide walk of the op where it has one, else the op inlined.
template <bool Clipped, class Op>
void walkWith(const Op& op, const ArtItem& item, const artrows::Walk& w)
{
    if constexpr (artrows::kWide<Op>)
        if (artrows::wideWalk<Clipped>(op, item, w)) return;
    artrows::walk<Clipped>(InlineSpan<Op>{op}, item, w);
}

// Inlines the common callbacks into the row walk; the pixels written are the callback's own. An
// item without a 0 inside its runs takes a keyed callback's unkeyed twin (the same pixels).
template <bool Clipped>
void drawRows(SpanCallback span, const ArtItem& item, const artrows::Walk& w)
{
    using namespace spanops;
    // Done before the comparisons, so that a keyed copy of an item without zeros can take the
    // faster route of CopyWords.
    if (!item.hasZeroInRuns()) span = unkeyedTwin(span);
    if (span == CopyWords) {
        // The run list covers the whole item, so it serves only when neither rows nor columns are
        // cut.
        if (!Clipped && w.firstRow == 0 && w.endRow == item.height()) copyAllRuns(item, w);
        else walkWith<Clipped>(Copy{}, item, w);
    }
    else if (span == CopySpan)
        walkWith<Clipped>(KeyedCopy{}, item, w);
    else if (span == HueSpan)
        walkWith<Clipped>(Hue<false>{}, item, w);
    else if (span == HueKeyedSpan)
        walkWith<Clipped>(Hue<true>{}, item, w);
    else if (span == PartialHueSpan)
        walkWith<Clipped>(PartialHue<false>{}, item, w);
    else if (span == PartialHueKeyedSpan)
        walkWith<Clipped>(PartialHue<true>{}, item, w);
    else if (span == TranslucentSpan)
        walkWith<Clipped>(Translucent<false>{}, item, w);
    else if (span == TranslucentKeyedSpan)
        walkWith<Clipped>(Translucent<true>{}, item, w);
    else
        artrows::walk<Clipped>(CallSpan{span}, item, w);
}

}  // namespace

// Gives the left gap, the pixel count and the index of the first pixel of a row in the 44 x 44
// diamond. Rows grow 2, 4, ... 44 and then shrink again: row 21 is (0, 44, 462), row 22 is (0, 44,
// 506) and row 43 is (21, 2, 1010), which ends at pixel 1012. A row outside the diamond is empty.
LandArtRow landArtRow(int r)
{
    if (r < 0 || r >= kLandArtSize) return LandArtRow{0, 0, 0};
    if (r < 22) return LandArtRow{21 - r, 2 * r + 2, r * (r + 1)};
    int k = r - 22;  // rows 22 .. r - 1 hold 44, 42, ...: k of them
    return LandArtRow{k, 44 - 2 * k, 506 + k * 44 - k * (k - 1)};
}

void ArtItem::bindWords(const uint8_t* bytes, int32_t length)
{
    // An odd last byte is left out.
    m_wordCount = length / 2;
    // The bytes can be read as words where they lie only on a little-endian machine and at an even
    // address. The item then points into the caller's bytes and depends on them staying there;
    // otherwise it keeps a converted copy.
    bool inPlace = std::endian::native == std::endian::little && reinterpret_cast<uintptr_t>(bytes) % 2 == 0;
    if (inPlace) {
        m_copy.reset();
        m_words = reinterpret_cast<const uint16_t*>(bytes);
        return;
    }
    m_copy = std::make_unique<uint16_t[]>(static_cast<size_t>(m_wordCount > 0 ? m_wordCount : 1));
    for (int32_t i = 0; i < m_wordCount; ++i) m_copy[static_cast<size_t>(i)] = readLe16(bytes + 2 * i);
    m_words = m_copy.get();
}

// Moves the item to a new address of its bytes without a new check. Size, zero flag and run list
// are kept, so the content must be the same as before.
void ArtItem::rebind(const uint8_t* bytes, int32_t length) { bindWords(bytes, length); }

const std::vector<ArtItem::Run>& ArtItem::runsFor(int pitch) const
{
    // One list is kept, for the last pitch asked for. A call with another pitch rebuilds it in
    // place, which changes what an earlier returned reference shows.
    if (m_runsMade && m_runsPitch == pitch) return m_runs;
    m_runs.clear();
    for (int r = 0; r < m_height; ++r) {
        const uint16_t* p = row(r);
        int c = 0;
        for (;;) {
            int count = p[1];
            if (count == 0) break;
            c += p[0];
            // Target positions count from the item's top-left pixel. At pitch 640, a run in row 2
            // after a gap of 5 lies at 1285; if it holds 10 pixels and the next gap is 3, the next
            // run lies at 1298.
            m_runs.push_back({r * pitch + c, static_cast<int32_t>(p + 2 - m_words), count});
            c += count;
            p += 2 + count;
        }
    }
    m_runsPitch = pitch;
    m_runsMade = true;
    return m_runs;
}

bool ArtItem::check(int32_t id, const uint8_t* bytes, int32_t length, int32_t /*extra*/)
{
    bindWords(bytes, length);
    // Land art has no header or runs, so its length is the one thing to test.
    if (id < kFirstStaticArt) {
        if (m_wordCount < kLandArtPixels) {
            ZQReport::error("SkipDrawHandler::GetArt: land art %d holds %d bytes, not a diamond of %d pixels. treated "
                            "as missing.\n",
                            id, length, kLandArtPixels);
            return false;
        }
        m_land = true;
        m_width = m_height = kLandArtSize;
        return true;
    }
    // Reports and returns false, so that a failed test can leave check() in one statement. Row -1
    // stands for damage found before the rows.
    auto damaged = [&](const char* why, int row) {
        ZQReport::error("SkipDrawHandler::GetArt: art 0x%X (%d bytes) is damaged: %s (row %d). treated as missing.\n",
                        static_cast<unsigned>(id), length, why, row);
        return false;
    };
    if (m_wordCount < kStaticHeaderWords) return damaged("shorter than its header", -1);
    m_width = m_words[2];
    m_height = m_words[3];
    // Row offsets count from the end of the row table: with 10 rows the runs start at word 14, and
    // an offset of 6 means word 20.
    const int32_t rowsStart = kStaticHeaderWords + m_height;
    if (rowsStart > m_wordCount) return damaged("the row table runs past the item", -1);
    for (int r = 0; r < m_height; ++r) {
        int64_t at = rowsStart + static_cast<int64_t>(m_words[kStaticHeaderWords + r]);
        int64_t c = 0;
        for (;;) {
            // Both words of the run header must lie inside the item before either is read.
            if (at + 2 > m_wordCount) return damaged("a run header lies outside the item", r);
            int64_t count = m_words[at + 1];
            if (count == 0) break;
            c += m_words[at];
            if (c + count > m_width) return damaged("a run passes the right edge", r);
            if (at + 2 + count > m_wordCount) return damaged("a run's pixels run past the item", r);
            // One zero settles the flag, so the search stops there for the rest of the item.
            for (int64_t i = 0; i < count && !m_zeroInRuns; ++i)
                if (m_words[at + 2 + i] == 0) m_zeroInRuns = true;
            c += count;
            at += 2 + count;
        }
    }
    return true;
}

void SkipDrawHandler::startup()
{
    ZQReport::debug("SkipDrawHandler::startup: begin.\n");
    artItems().clear();
    BlendTable(0);
    DarkenTable();
}

const ArtItem* SkipDrawHandler::GetArt(int32_t id) { return artItems().get(id); }
void SkipDrawHandler::ForgetArt(int32_t id) { artItems().forget(id); }

const ArtItem* GetArtItem(int32_t id)
{
    // The mask brings the id into 15 bits: 0xC123 becomes 0x4123. Missing art is replaced by art
    // 0, and the result is still null when that is missing too.
    const ArtItem* item = SkipDrawHandler::GetArt(id & 0x7FFF);
    return item ? item : SkipDrawHandler::GetArt(0);
}

uint16_t SkipDrawHandler::GetPixel(const ArtItem* item, int x, int y)
{
    if (!item || item->isLand() || x < 0 || y < 0 || x >= item->width() || y >= item->height()) return 0;
    const uint16_t* p = item->row(y);
    int rest = x;
    for (;;) {
        int count = p[1];
        if (count == 0) return 0;
        // The rest is the distance still to go from the end of the previous run. For x = 7, a gap
        // of 5 leaves 2, which is the third pixel of a run of 10.
        rest -= p[0];
        if (rest < 0) return 0;  // in the gap before this run
        if (rest < count) return p[2 + rest];
        rest -= count;
        p += 2 + count;
    }
}

void SkipDrawHandler::SetTarget(uint16_t* pixels, int pitch, ptrdiff_t origin)
{
    g_target = pixels;
    g_pitch = pitch;
    g_origin = origin;
}
uint16_t* SkipDrawHandler::target() { return g_target; }
int SkipDrawHandler::targetPitch() { return g_pitch; }
ptrdiff_t SkipDrawHandler::targetOrigin() { return g_origin; }

void SkipDrawHandler::Draw(SpanCallback span, const ArtItem* item, int x, int y)
{
    // Nothing is clipped here: the caller must see to it that the whole item fits into the target
    // at (x, y).
    if (!item || item->isLand() || !g_target || !span) return;
    ptrdiff_t rowIndex = g_origin + static_cast<ptrdiff_t>(y) * g_pitch + x;
    drawRows<false>(span, *item, artrows::Walk{g_target, g_pitch, rowIndex, 0, item->height()});
}

namespace {

// The rows [top, bottom) and item columns [left, right) of an item at (x, y) that lie inside clip;
// false when nothing does.
struct ClippedArea {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool allColumns = false;
};
bool clipItem(const ArtItem& item, const Rect& clip, int x, int y, ClippedArea& out)
{
    int64_t w = item.width(), h = item.height();
    // Turns the clip into item columns, in 64 bits so that adding position and size cannot
    // overflow. An item 44 wide at x = -10 under a clip of 0 to 640 keeps columns 10 to 43.
    int64_t cl = std::max<int64_t>(static_cast<int64_t>(clip.left) - x, 0);
    int64_t cr = clip.right < x + w ? static_cast<int64_t>(clip.right) - x : w;
    if (cl >= cr) return false;
    int64_t rt = std::max<int64_t>(static_cast<int64_t>(clip.top) - y, 0);
    int64_t rb = clip.bottom < y + h ? static_cast<int64_t>(clip.bottom) - y : h;
    if (rt >= rb) return false;
    out = ClippedArea{static_cast<int>(rt), static_cast<int>(rb), static_cast<int>(cl), static_cast<int>(cr),
                      cl == 0 && cr == w};
    return true;
}

// A visitor of positioned spans as a row-walk op: it finds the target position of each span from
// its index.
struct VisitSpan {
    SkipDrawHandler::SpanVisitor visit;
    void* context;
    void operator()(uint16_t* t, const uint16_t* s, int n) const
    {
        ptrdiff_t index = (t - g_target) - g_origin;
        // Division rounded down, for spans before the origin: at pitch 640, index -1 is row -1,
        // column 639, where plain division would give row 0.
        ptrdiff_t row = index >= 0 ? index / g_pitch : -((-index + g_pitch - 1) / g_pitch);
        visit(context, static_cast<int>(index - row * g_pitch), static_cast<int>(row), t, s, n);
    }
};

}  // namespace

void SkipDrawHandler::DrawClipped(SpanCallback span, const ArtItem* item, const Rect& clip, int x, int y)
{
    if (!item || item->isLand() || !g_target || !span) return;
    ClippedArea a;
    if (!clipItem(*item, clip, x, y, a)) return;
    // The index belongs to column 0 of the first visible row, even when that column is cut; the
    // walk gets the column limits separately.
    ptrdiff_t rowIndex = g_origin + (static_cast<ptrdiff_t>(y) + a.top) * g_pitch + x;
    const artrows::Walk w{g_target, g_pitch, rowIndex, a.top, a.bottom, a.left, a.right};
    if (a.allColumns)  // only rows are cut: the runs need no clipping
        drawRows<false>(span, *item, w);
    else
        drawRows<true>(span, *item, w);
}

void SkipDrawHandler::DrawClippedVisit(SpanVisitor visit, void* context, const ArtItem* item, const Rect& clip, int x,
                                       int y)
{
    // The pitch must be positive here because VisitSpan divides by it.
    if (!item || item->isLand() || !g_target || !visit || g_pitch <= 0) return;
    ClippedArea a;
    if (!clipItem(*item, clip, x, y, a)) return;
    ptrdiff_t rowIndex = g_origin + (static_cast<ptrdiff_t>(y) + a.top) * g_pitch + x;
    artrows::walk<true>(VisitSpan{visit, context}, *item,
                        artrows::Walk{g_target, g_pitch, rowIndex, a.top, a.bottom, a.left, a.right});
}

// The low four bits pick the blend table, 0 to 15, and higher flags are ignored: 0x25 picks table
// 5.
void SkipDrawHandler::SetBlendMode(uint32_t flags) { SetCurrentBlendTable(static_cast<int>(flags & 15)); }
