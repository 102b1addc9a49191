// The layout of an HTMLDocument: its runs broken into lines of 18 pixels with the UTF-16 fonts
// (fonts and effects by style word, wrapping at spaces and at the line-break points of the font
// service, aligned and indented lines, three dots for a cut line), the link pieces and anchors
// that the hit tests use, and the drawing of the laid-out text with its selection and caret.
//
// A measure records every character's cell once for a given text area; drawing walks only the
// lines that reach the clip. The order of drawing within those lines is the order of the text, as
// one pass that draws while it breaks lines would have it.
#include "html/html_document.h"

#include "base/unicode.h"
#include "config/config.h"
#include "gfx/bitmap.h"
#include "gfx/pixels.h"
#include "gfx/unicode_font.h"
#include "html/visited_history.h"

#include <algorithm>
#include <cstdint>

namespace {

using Face = HTMLDocument::RunFace;

// How a character was laid out.
enum CellKind : uint8_t {
    kSkip,       // passed over: no glyph and no width, a newline of a single line, cut by the dots
    kGlyph,
    kSpace,
    kWrapSpace,  // a space that ended its line: it takes no room
    kNewline,    // its selection box is 8 pixels wide
    kDot,        // drawn as "." (a line cut with three dots)
};

constexpr int kLine = kHTMLLineHeight;
constexpr int kNewlineBox = 8;
constexpr int32_t kAlignBits = HTMLStyle::Right | HTMLStyle::Centre;

// The characters of a span of runs, each measured in the style of its run's face.
struct RunText {
    const HTMLRun* runs;
    const Face* faces;
    int count;

    const std::u16string& text(int r) const { return runs[r].text; }

    bool glyph(int r, char16_t u, UnicodeGlyph* g) const
    {
        return u != ' ' && u != '\n' && UnicodeFindGlyph(faces[r].font, u, g);
    }
    // A space its width, a glyph its advance, anything else (a newline, a unit without glyph) 0.
    int width(int r, char16_t u) const
    {
        if (u == ' ') return UnicodeGetSpaceWidth();
        UnicodeGlyph g;
        return glyph(r, u, &g) ? UnicodeStyleAdvance(faces[r].style, u, &g) : 0;
    }
    // The word that starts at (r, i): characters up to the next space, newline or line-break point,
    // across runs.
    int wordWidth(int r, size_t i) const
    {
        int sum = 0;
        char16_t prev = 0;
        bool first = true;
        for (; r < count; ++r, i = 0) {
            const std::u16string& s = text(r);
            for (; i < s.size(); ++i) {
                char16_t u = s[i];
                if (u == ' ' || u == '\n' || (!first && UnicodeCanBreak(prev, u))) return sum;
                sum += width(r, u);
                prev = u;
                first = false;
            }
        }
        return sum;
    }
    // The room a line needs at (r, i) for the line not to break there: a space its width and the
    // next word's; a glyph where a line may break (not the first of its run) its word; -1 where no
    // line can break.
    int breakNeed(int r, size_t i) const
    {
        const std::u16string& s = text(r);
        char16_t u = s[i];
        if (u == ' ') return UnicodeGetSpaceWidth() + (i + 1 < s.size() ? wordWidth(r, i + 1) : wordWidth(r + 1, 0));
        UnicodeGlyph g;
        if (i > 0 && glyph(r, u, &g) && UnicodeCanBreak(s[i - 1], u)) return wordWidth(r, i);
        return -1;
    }
    // The width of up to three characters from (r, i), across runs, up to a newline.
    int threeWidth(int r, size_t i) const
    {
        int sum = 0, n = 0;
        for (; r < count; ++r, i = 0)
            for (const std::u16string& s = text(r); i < s.size(); ++i) {
                if (s[i] == '\n' || n == 3) return sum;
                sum += width(r, s[i]);
                ++n;
            }
        return sum;
    }
};

// True when run r fits the line width in the style of its face (the test of Shrink): its indent and
// all its characters but newlines narrower than the width, and no space or break point where the
// line would break.
bool runFits(const RunText& t, int r, int lineWidth)
{
    const std::u16string& s = t.text(r);
    int w = std::max(t.runs[r].indent, 0);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') continue;
        int need = t.breakNeed(r, i);
        if (need >= 0 && w + need >= lineWidth) return false;
        w += t.width(r, s[i]);
    }
    return w < lineWidth;
}

// The faces of runs [first, first + count): each run's style (Shrink drops big text, then takes
// small text, for a run that does not fit) and the font it selects.
std::vector<Face> makeFaces(const std::vector<HTMLRun>& runs, int count, uint32_t flags, int lineWidth)
{
    std::vector<Face> faces(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        uint32_t style = static_cast<uint32_t>(runs[static_cast<size_t>(r)].style);
        Face one{0, style, UnicodeStyleFontData(style)};
        if (flags & HTMLOption::Shrink) {
            RunText t{runs.data() + r, &one, 1};
            if (!runFits(t, 0, lineWidth)) {
                one.style &= ~static_cast<uint32_t>(HTMLStyle::Big);
                one.font = UnicodeStyleFontData(one.style);
                if (!runFits(t, 0, lineWidth)) {
                    one.style |= HTMLStyle::Small;
                    one.font = UnicodeStyleFontData(one.style);
                }
            }
        }
        faces[static_cast<size_t>(r)] = one;
    }
    return faces;
}

bool wraps(uint32_t flags) { return !(flags & (HTMLOption::SingleLine | HTMLOption::NoWrap | HTMLOption::Dots)); }

// Where a line that starts at (r, i) begins, counted from the text area's left edge: its run's
// indent, moved right or to the middle of the line when every run the line touches is aligned
// (the last one choosing right or centre). `fallbackIndent` is for a line with no character.
int lineStartOffset(const RunText& t, int r, size_t i, uint32_t flags, int lineWidth, int fallbackIndent)
{
    while (r < t.count && i >= t.text(r).size()) ++r, i = 0;
    if (r >= t.count) return fallbackIndent;
    const int indent = t.runs[r].indent;
    if (!(t.faces[r].style & kAlignBits)) return indent;
    const bool wrap = wraps(flags);
    int w = 0, last = -1;
    // The line's width w, up to its newline or the break that ends it; a run without an alignment
    // bit on the line makes it a left-aligned one.
    auto measure = [&] {
        for (; r < t.count; ++r, i = 0) {
            const std::u16string& s = t.text(r);
            for (; i < s.size(); ++i) {
                if (s[i] == '\n' && !(flags & HTMLOption::SingleLine)) return true;
                if (wrap) {
                    int need = t.breakNeed(r, i);
                    if (need >= 0 && indent + w + need >= lineWidth) return true;
                }
                if (!(t.faces[r].style & kAlignBits)) return false;
                last = r;
                w += t.width(r, s[i]);
            }
        }
        return true;
    };
    if (!measure() || last < 0) return indent;
    int slack = lineWidth - indent - w - 1;
    if (t.faces[last].style & HTMLStyle::Right) return indent + std::max(0, slack);
    return indent + std::max(0, slack / 2);
}

uint16_t shown(int32_t colour, bool use565)
{
    uint16_t c = static_cast<uint16_t>(colour);
    return use565 ? Pixel555To565(c) : c;
}

// The pixels of a picture that the layout writes, all cut to the clip.
struct Canvas {
    uint16_t* pixels;
    int pitch;
    int rows;
    Rect clip;
    uint16_t mask;  // 0x7FFF, or 0xFFFF for 5-6-5 output

    void fill(uint16_t colour) const
    {
        if (clip.right <= clip.left) return;
        for (int y = clip.top; y < clip.bottom; ++y) FillPixels(row(y) + clip.left, static_cast<size_t>(clip.right - clip.left), colour);
    }
    void invert(int64_t left, int64_t top, int64_t right, int64_t bottom) const
    {
        auto held = [](int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi)); };
        Rect r{held(left, clip.left, clip.right), held(top, clip.top, clip.bottom), held(right, clip.left, clip.right),
               held(bottom, clip.top, clip.bottom)};
        HTMLInvertRect(pixels, pitch, rows, r);
    }
    void caret(int64_t x, int64_t top) const
    {
        if (x < clip.left || x >= clip.right) return;
        for (int64_t y = std::max<int64_t>(top, clip.top); y < std::min<int64_t>(top + kLine, clip.bottom); ++y)
            row(y)[x] = static_cast<uint16_t>(~row(y)[x] & mask);
    }
    uint16_t* row(int64_t y) const { return pixels + y * pitch; }
};

}  // namespace

void HTMLInvertRect(uint16_t* pixels, int width, int height, const Rect& rect)
{
    if (!pixels) return;
    const uint16_t mask = config().use565 ? 0xFFFF : 0x7FFF;
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width);
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, height); ++y)
        for (uint16_t *p = pixels + static_cast<size_t>(y) * width + left, *e = p + std::max(0, right - left); p < e; ++p)
            *p = *p ? static_cast<uint16_t>(~*p & mask) : 1;
}

// ---- measuring

void HTMLDocument::Measure(const Rect& clip)
{
    ++m_measures;
    for (HTMLLink& l : m_links) {
        l.pieceCount = 0;
        l.anchorY = -1;
    }
    const int L = clip.left + leftMargin, R = clip.right - rightMargin, W = R - L;
    const int laid = (flags & HTMLOption::FirstRunOnly) ? std::min(1, runCount()) : runCount();
    m_faces = makeFaces(m_runs, laid, flags, W);
    const RunText t{m_runs.data(), m_faces.data(), laid};
    const bool wrap = wraps(flags);
    const bool dotted = flags & HTMLOption::Dots;

    size_t total = 0;
    for (int r = 0; r < laid; ++r) total += t.text(r).size();
    m_cells.clear();
    m_cells.reserve(total);
    m_lines.clear();
    m_lines.push_back(Line{0, L});  // the first line is never indented or aligned
    m_firstLineY = clip.top + topMargin;

    int x = L, line = 0;
    int dots = 0;  // three dots being drawn (3, 2, 1), or -1: the rest of the line is cut
    auto cell = [&](int advance, uint8_t kind) {
        m_cells.push_back(Cell{x, static_cast<int16_t>(advance), kind});
    };
    for (int r = 0; r < laid; ++r) {
        const HTMLRun& run = m_runs[static_cast<size_t>(r)];
        Face& face = m_faces[static_cast<size_t>(r)];
        face.firstCell = static_cast<uint32_t>(m_cells.size());
        HTMLLink* link = run.link >= 0 && run.link < linkCount() ? &m_links[static_cast<size_t>(run.link)] : nullptr;
        int pieceLeft = x, pieceLine = line;
        auto record = [&](int right) {
            if (!link || right <= pieceLeft || link->pieceCount >= kHTMLMaxPieces) return;
            int top = m_firstLineY + kLine * pieceLine;
            link->pieces[link->pieceCount++] = Rect{pieceLeft, top, right, top + kLine};
        };
        auto newLine = [&](int nextRun, size_t nextIndex) {
            ++line;
            x = L + lineStartOffset(t, nextRun, nextIndex, flags, W, run.indent);
            m_lines.push_back(Line{static_cast<uint32_t>(m_cells.size()), x});
            pieceLeft = x;
            pieceLine = line;
            dots = 0;
        };
        if (link && link->anchorY == -1) link->anchorY = m_firstLineY + kLine * line;

        const std::u16string& s = run.text;
        for (size_t i = 0; i < s.size(); ++i) {
            const char16_t u = s[i];
            if (u == '\n') {
                if (flags & HTMLOption::SingleLine) {
                    cell(0, kSkip);
                    continue;
                }
                record(x);
                cell(kNewlineBox, kNewline);
                newLine(r, i + 1);
                continue;
            }
            if (dotted) {
                if (dots < 0) {
                    cell(0, kSkip);
                    continue;
                }
                if (dots == 0 && x + t.threeWidth(r, i) >= R) dots = 3;
                if (dots > 0) {
                    int advance = t.width(r, '.');
                    cell(advance, kDot);
                    x += advance;
                    if (--dots == 0) dots = -1;
                    continue;
                }
            }
            UnicodeGlyph g;
            if (t.glyph(r, u, &g)) {
                if (wrap && i > 0 && UnicodeCanBreak(s[i - 1], u) && x - L + t.wordWidth(r, i) >= W) {
                    record(x);
                    newLine(r, i);
                }
                int advance = UnicodeStyleAdvance(face.style, u, &g);
                cell(advance, kGlyph);
                x += advance;
            } else if (u == ' ') {
                int sw = UnicodeGetSpaceWidth();
                if (wrap && x - L + t.breakNeed(r, i) >= W) {
                    record(x);
                    cell(sw, kWrapSpace);
                    newLine(r, i + 1);
                    continue;
                }
                cell(sw, kSpace);
                x += sw;
            } else {
                cell(0, kSkip);
            }
        }
        record(std::min(x, static_cast<int>(clip.right)));
    }
    m_contentHeight = topMargin + bottomMargin + kLine * static_cast<int32_t>(m_lines.size());
}

// ---- drawing

int32_t HTMLDocument::RunColour(const HTMLRun& run) const
{
    if (run.style & HTMLStyle::Link) {
        const HTMLLink* l = run.link >= 0 && run.link < linkCount() ? &m_links[static_cast<size_t>(run.link)] : nullptr;
        bool visited = l && (l->visited || HTMLHistoryContains(l->target.c_str()));
        return visited ? visitedLinkColour : linkColour;
    }
    return run.colour == -1 ? textColour : run.colour;
}

void HTMLDocument::Draw(uint16_t* pixels, int width, int height, const Rect& clip, int scroll, int anchor, int end)
{
    const bool use565 = config().use565;
    const Canvas canvas{pixels, width, height, clip, static_cast<uint16_t>(use565 ? 0xFFFF : 0x7FFF)};
    const TextTarget target(pixels, width, height);
    const uint32_t total = static_cast<uint32_t>(m_cells.size());
    const int64_t firstTop = static_cast<int64_t>(m_firstLineY) - scroll;
    auto lineTop = [&](size_t line) { return firstTop + kLine * static_cast<int64_t>(line); };
    auto lineOf = [&](uint32_t cellIndex) {
        auto it = std::upper_bound(m_lines.begin(), m_lines.end(), cellIndex,
                                   [](uint32_t c, const Line& l) { return c < l.firstCell; });
        return static_cast<size_t>(it - m_lines.begin()) - 1;
    };
    auto runOf = [&](uint32_t cellIndex) {
        auto it = std::upper_bound(m_faces.begin(), m_faces.end(), cellIndex,
                                   [](uint32_t c, const Face& f) { return c < f.firstCell; });
        return static_cast<size_t>(it - m_faces.begin()) - 1;
    };
    // Where the pen stands after cell j (before the first cell for j = -1).
    auto penAfter = [&](int64_t j, int64_t* x, size_t* line) {
        if (j < 0) {
            *x = m_lines[0].startX, *line = 0;
            return;
        }
        const Cell& c = m_cells[static_cast<size_t>(j)];
        *line = lineOf(static_cast<uint32_t>(j));
        if (c.kind == kNewline || c.kind == kWrapSpace) *x = m_lines[++*line].startX;
        else *x = c.x + (c.kind == kSkip ? 0 : c.advance);
    };

    // The selection covers the characters numbered (lo, hi], position p lying before p + 1.
    const bool selecting = anchor >= 0 && end >= 0 && anchor != end;
    const int64_t lo = std::min(anchor, end), hi = std::max(anchor, end);
    auto selected = [&](uint32_t j) { return selecting && j + 1 > lo && j + 1 <= hi; };

    // The caret is drawn once: at the end of the first run that ends after exactly `anchor`
    // characters (before cell `anchor` is drawn), or else at cell `anchor` when it is drawn and not
    // selected.
    int64_t caretBefore = -1, caretAt = -1;
    if (anchor >= 0 && !m_faces.empty()) {
        const uint32_t a = static_cast<uint32_t>(anchor);
        size_t r = 0;
        while (r < m_faces.size() && (r + 1 < m_faces.size() ? m_faces[r + 1].firstCell : total) < a) ++r;
        if (r < m_faces.size() && (r + 1 < m_faces.size() ? m_faces[r + 1].firstCell : total) == a) caretBefore = anchor;
        else if (a < total && m_cells[a].kind != kSkip && !selected(a)) caretAt = anchor;
    }
    auto drawCaretBefore = [&] {
        int64_t x;
        size_t line;
        penAfter(caretBefore - 1, &x, &line);
        canvas.caret(x, lineTop(line));
        caretBefore = -1;
    };

    // Lines that can reach the clip: a glyph may stand up to 128 rows above its line's top and 254
    // below it.
    const int64_t fromLine = std::max<int64_t>(0, (clip.top - 254 - firstTop + kLine - 1) / kLine);
    const int64_t toLine = std::min<int64_t>(static_cast<int64_t>(m_lines.size()) - 1,
                                             (clip.bottom + 127 - firstTop) >= 0 ? (clip.bottom + 127 - firstTop) / kLine : -1);
    if (fromLine <= toLine) {
        const uint32_t from = m_lines[static_cast<size_t>(fromLine)].firstCell;
        const uint32_t to = static_cast<size_t>(toLine) + 1 < m_lines.size() ? m_lines[static_cast<size_t>(toLine) + 1].firstCell : total;
        size_t line = static_cast<size_t>(fromLine);
        size_t run = from < total ? runOf(from) : 0;
        uint16_t colour = 0;
        size_t colourRun = SIZE_MAX;
        for (uint32_t j = from; j < to; ++j) {
            if (static_cast<int64_t>(j) == caretBefore) drawCaretBefore();
            while (run + 1 < m_faces.size() && m_faces[run + 1].firstCell <= j) ++run;
            while (line + 1 < m_lines.size() && m_lines[line + 1].firstCell <= j) ++line;
            const Face& face = m_faces[run];
            const HTMLRun& r = m_runs[run];
            if (colourRun != run) {
                colour = shown(RunColour(r), use565);
                colourRun = run;
            }
            const Cell& c = m_cells[j];
            const int64_t top = lineTop(line);
            if (c.kind == kGlyph || c.kind == kDot) {
                UnicodeGlyph g;
                char16_t u = c.kind == kDot ? u'.' : r.text[j - face.firstCell];
                if (UnicodeFindGlyph(face.font, u, &g))
                    UnicodeDrawGlyph(target, g, c.x, static_cast<int>(top), face.style, colour, clip);
            }
            if ((c.kind == kGlyph || c.kind == kDot || c.kind == kSpace) && (face.style & kUnicodeUnderline))
                UnicodeDrawUnderline(target, c.x, c.x + c.advance, static_cast<int>(top), colour, clip);
            if (c.kind == kSkip) continue;
            if (selected(j)) canvas.invert(c.x, top, c.x + c.advance, top + kLine);
            else if (static_cast<int64_t>(j) == caretAt) canvas.caret(c.x, top);
        }
    }
    if (caretBefore >= 0) drawCaretBefore();
}

int32_t HTMLDocument::Layout(uint16_t* pixels, int width, int height, const Rect* clip, int scroll, int anchor,
                             int end, bool clear)
{
    if (!pixels || width < 1 || height < 1) return 0;
    Rect c = clip ? *clip : Rect{0, 0, width, height};
    c.left = std::clamp(c.left, 0, width);
    c.right = std::clamp(c.right, c.left, width);
    c.top = std::clamp(c.top, 0, height);
    c.bottom = std::clamp(c.bottom, c.top, height);
    const bool use565 = config().use565;
    if (clear) Canvas{pixels, width, height, c, 0}.fill(shown(backgroundColour, use565));
    if (!UnicodeFontsLoaded()) LoadUnicodeFont();
    if (!UnicodeFontsLoaded() || m_runs.empty()) {
        for (HTMLLink& l : m_links) {
            l.pieceCount = 0;
            l.anchorY = -1;
        }
        m_measured = false;
        return 0;
    }
    LayoutKey key;
    key.left = c.left;
    key.top = c.top;
    key.right = c.right;
    key.margins[0] = topMargin;
    key.margins[1] = rightMargin;
    key.margins[2] = bottomMargin;
    key.margins[3] = leftMargin;
    key.flags = flags;
    key.revision = m_revision;
    key.fonts = UnicodeFontGeneration();
    key.spaceWidth = UnicodeGetSpaceWidth();
    key.antiAlias = UnicodeGetAntiAlias();
    if (!m_measured || !(key == m_key)) {
        Measure(c);
        m_key = key;
        m_measured = true;
    }
    m_layoutScroll = std::max(scroll, 0);
    Draw(pixels, width, height, c, m_layoutScroll, anchor, end);
    return m_contentHeight;
}

// ---- hit tests

int HTMLDocument::GetLinkAt(int x, int y, std::u16string* target)
{
    if (target) target->clear();
    const int64_t docY = static_cast<int64_t>(y) + m_layoutScroll;
    HTMLLink* hit = nullptr;
    for (HTMLLink& l : m_links) {
        for (int p = 0; p < l.pieceCount && !hit; ++p) {
            const Rect& r = l.pieces[p];
            if (x >= r.left && x < r.right && docY >= r.top && docY < r.bottom) hit = &l;
        }
        if (hit) break;
    }
    if (!hit || hit->target.empty()) return -1;
    hit->visited = true;
    if (hit->target[0] == '#') {
        const char16_t* name = hit->target.c_str() + 1;
        for (const HTMLLink& l : m_links)
            if (UnicodeStrICmp(l.name.c_str(), name) == 0) return l.anchorY;
        return -1;
    }
    if (target) *target = hit->target;
    HTMLHistoryAdd(hit->target.c_str());
    return hit->internal ? 1 : 0;
}

namespace {

// The width of the lines of a text area: from its left edge plus the left margin to its right edge
// less the right margin (held inside an int for any rectangle a caller gives).
int lineWidthOf(const Rect& r, int32_t leftMargin, int32_t rightMargin)
{
    int64_t w = static_cast<int64_t>(r.right) - rightMargin - r.left - leftMargin;
    return static_cast<int>(std::clamp<int64_t>(w, INT32_MIN / 2, INT32_MAX / 2));
}

// The walk of the first run's characters that the position tests share: lines of 18 pixels from
// the top of the text area, newlines and wrapping as the layout has them, and for each character
// the line it is on and its cell. `visit` returns true to stop.
template <class Visit>
void walkFirstRun(const std::vector<HTMLRun>& runs, uint32_t flags, int lineWidth, int end, Visit&& visit)
{
    std::vector<Face> faces = makeFaces(runs, 1, flags, lineWidth);
    const RunText t{runs.data(), faces.data(), 1};
    const std::u16string& s = runs[0].text;
    const bool wrap = wraps(flags);
    int top = 0, lineX = 0;
    const size_t n = std::min(s.size(), static_cast<size_t>(std::max(end, 0)));
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '\n') {
            if (visit(i, top, lineX, 0, true)) return;
            if (!(flags & HTMLOption::SingleLine)) top += kLine, lineX = 0;
            continue;
        }
        int w = t.width(0, s[i]);
        int need = wrap ? t.breakNeed(0, i) : -1;
        if (need >= 0 && lineX + need >= lineWidth) {
            if (visit(i, top, lineX, 0, true)) return;  // the end of a line
            top += kLine, lineX = 0;
            if (s[i] == ' ') continue;  // a wrapping space takes no room
        }
        if (visit(i, top, lineX, w, false)) return;
        lineX += w;
    }
    visit(n, top, lineX, 0, true);
}

}  // namespace

int HTMLDocument::GetTextPosAt(int x, int y, const Rect* rect, int scroll) const
{
    if (m_runs.empty() || (flags & HTMLOption::ReadOnly) || !rect) return -1;
    const int64_t px = static_cast<int64_t>(x) - rect->left - leftMargin - m_runs[0].indent;
    const int64_t py = static_cast<int64_t>(y) + scroll - rect->top - topMargin;
    if (py < 0) return -1;
    const int lineWidth = lineWidthOf(*rect, leftMargin, rightMargin);
    const int length = static_cast<int>(m_runs[0].text.size());
    int result = length;
    walkFirstRun(m_runs, flags, lineWidth, length, [&](size_t i, int top, int lineX, int w, bool lineEnd) {
        if (py < top || py >= top + kLine) return false;
        // On the point's line: its end, a point left of the text, or the cell that holds it.
        if (lineEnd || px < 0 || (px >= lineX && px < lineX + w)) {
            result = static_cast<int>(i);
            return true;
        }
        return false;
    });
    return result;
}

bool HTMLDocument::GetCaretPos(int position, int* x, int* y, const Rect* rect, int scroll) const
{
    if (m_runs.empty() || (flags & HTMLOption::ReadOnly) || !rect || position < 0) return false;
    const int64_t left = static_cast<int64_t>(rect->left) + leftMargin + m_runs[0].indent;
    const int64_t top0 = static_cast<int64_t>(rect->top) + topMargin - scroll;
    const int lineWidth = lineWidthOf(*rect, leftMargin, rightMargin);
    int lineTop = 0, lineX = 0;
    walkFirstRun(m_runs, flags, lineWidth, position, [&](size_t, int top, int at, int w, bool) {
        lineTop = top;
        lineX = at + w;
        return false;
    });
    if (x) *x = static_cast<int>(std::clamp<int64_t>(left + lineX, INT32_MIN, INT32_MAX));
    if (y) *y = static_cast<int>(std::clamp<int64_t>(top0 + lineTop, INT32_MIN, INT32_MAX));
    return true;
}
