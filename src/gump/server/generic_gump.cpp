#include "gump/server/generic_gump.h"

#include "base/repeated_report.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/outline_text.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"
#include "net/client_sock.h"
#include "window/surfaces.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kMapWidthTiles = 6144;
constexpr uint32_t kBackspace = 8, kTab = 9, kLineFeed = 10, kEnter = 13, kEscape = 27;
constexpr uint32_t kDeleteKey = kExtendedKeyCode + 0x2E;
constexpr uint32_t kFirstNavigationKey = kExtendedKeyCode + 0x23;  // End, Home and the arrows
constexpr uint32_t kLastNavigationKey = kExtendedKeyCode + 0x28;

bool isSwitch(LayoutKind k) { return k == LayoutKind::CheckBox || k == LayoutKind::Radio; }
bool isText(LayoutKind k) { return k == LayoutKind::Text || k == LayoutKind::CroppedText || k == LayoutKind::TextEntry; }

// Copies the non-zero pixels of a w x h scratch picture to (x, y) of the picture, cut to it.
void copyOpaque(const uint16_t* src, int w, int h, GumpBitmap* to, int x, int y, bool convert565)
{
    const int x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int x1 = std::min(w, to->width - x), y1 = std::min(h, to->height - y);
    for (int r = y0; r < y1; ++r) {
        const uint16_t* s = src + static_cast<size_t>(r) * w;
        uint16_t* d = to->row(y + r) + x;
        for (int c = x0; c < x1; ++c)
            if (s[c]) d[c] = convert565 ? Pixel555To565(s[c]) : s[c];
    }
}

// The line a text element shows: a cropped text cut with "..." to its width, an active entry's
// text with "_" after it.
std::u16string shownText(const LayoutElement& e)
{
    if (e.kind == LayoutKind::TextEntry && e.state == 1) return e.text + u"_";
    if (e.kind != LayoutKind::CroppedText || UnicodeTextWidth(e.text.c_str()) <= e.width) return e.text;
    const int dots = UnicodeTextWidth(u"...");
    size_t keep = 0;
    // The longest start that leaves room for the dots.
    while (keep < e.text.size() && UnicodeTextWidthN(static_cast<int>(keep + 1), e.text.c_str()) + dots < e.width) ++keep;
    return e.text.substr(0, keep) + u"...";
}

// What the open generic gumps are charged together, and their count.
uint64_t g_charged = 0;
int g_open = 0;

// The scratch picture of the text paints, shared by every generic gump (paints run one at a time,
// on the main thread) and given back when the last gump closes.
std::vector<uint16_t>& textScratch()
{
    static std::vector<uint16_t> scratch;
    return scratch;
}

// True when every piece of the nine-piece frame fits the element: then the frame painted straight
// into the picture gives the pixels a scratch of the element's size would (its pieces are drawn
// keyed, and none reaches past the element).
bool frameFits(const LayoutElement& e)
{
    for (int i = 0; i < 9; ++i) {
        int w = 0, h = 0;
        GumpArtGetSize(e.art + i, &w, &h);
        if (w > e.width || h > e.height) return false;
    }
    return true;
}

}  // namespace

GenericGumpCost MeasureGenericLayout(GenericLayout& layout)
{
    for (LayoutElement& e : layout.elements) {
        int w = e.width, h = e.height;
        switch (e.kind) {
        case LayoutKind::GumpPic:
        case LayoutKind::Button:
        case LayoutKind::CheckBox:
        case LayoutKind::Radio:
            GumpArtGetSize(e.art, &w, &h);
            break;
        case LayoutKind::TilePic: {
            const ArtItem* item = e.art >= 0 && e.art < kFirstStaticArt ? SkipDrawHandler::GetArt(kFirstStaticArt + e.art)
                                                                         : nullptr;
            w = item ? item->width() : 0;
            h = item ? item->height() : 0;
            break;
        }
        case LayoutKind::Text: {
            int zero = 0;
            UnicodeCalcInfoSimple(e.text.c_str(), &w, &h, &zero);
            w += 2;
            h += 2;
            break;
        }
        default:
            break;
        }
        e.width = std::clamp(w, 0, kLayoutSizeLimit);
        e.height = std::clamp(h, 0, kLayoutSizeLimit);
    }
    // The largest picture: the farthest corner on any page; a full paint covers each element's area
    // inside it.
    int64_t w = 1, h = 1;
    for (const LayoutElement& e : layout.elements) {
        if (e.kind == LayoutKind::Group) continue;
        w = std::max<int64_t>(w, static_cast<int64_t>(e.x) + e.width);
        h = std::max<int64_t>(h, static_cast<int64_t>(e.y) + e.height);
    }
    w = std::min<int64_t>(w, kLayoutSizeLimit);
    h = std::min<int64_t>(h, kLayoutSizeLimit);
    GenericGumpCost cost;
    cost.pictureBytes = static_cast<uint64_t>(w * h) * sizeof(uint16_t);
    for (const LayoutElement& e : layout.elements) {
        if (e.kind == LayoutKind::Group) continue;
        const int64_t cw = std::min<int64_t>(e.x + int64_t{e.width}, w) - std::max<int64_t>(e.x, 0);
        const int64_t ch = std::min<int64_t>(e.y + int64_t{e.height}, h) - std::max<int64_t>(e.y, 0);
        if (cw > 0 && ch > 0) cost.paintPixels += static_cast<uint64_t>(cw * ch);
    }
    return cost;
}

GenericGump::GenericGump(int px, int py, const std::string& layout, const std::vector<std::u16string>& lines,
                         uint32_t serialNumber, uint32_t id)
    : CGump(std::clamp(px, -kLayoutCoordinateLimit, kLayoutCoordinateLimit),
            std::clamp(py, -kLayoutCoordinateLimit, kLayoutCoordinateLimit), nullptr, nullptr, 1, 1, 1),
      serial(serialNumber), gumpId(id)
{
    ParseGenericLayout(layout.data(), layout.size(), lines, m_layout);
    init(MeasureGenericLayout(m_layout));
}

GenericGump::GenericGump(int px, int py, GenericLayout&& measured, const GenericGumpCost& cost, uint32_t serialNumber,
                         uint32_t id)
    : CGump(std::clamp(px, -kLayoutCoordinateLimit, kLayoutCoordinateLimit),
            std::clamp(py, -kLayoutCoordinateLimit, kLayoutCoordinateLimit), nullptr, nullptr, 1, 1, 1),
      serial(serialNumber), gumpId(id), m_layout(std::move(measured))
{
    init(cost);
}

void GenericGump::init(const GenericGumpCost& cost)
{
    debugName = "generic gump";
    if (m_layout.dropped)
        ZQReport::warning("GenericGump::GenericGump: %d elements of gump 0x%08X were not made (no group, too many or "
                          "too deep).\n",
                          m_layout.dropped, static_cast<unsigned>(gumpId));
    m_charge = cost.charge();
    g_charged += m_charge;
    ++g_open;
    Rebuild();
    CGumpManager::AddGump(this);
}

GenericGump::~GenericGump()
{
    if (frames) {
        FreeGumpBitmap(frames[0].picture, "generic frame");
        frames[0].picture = nullptr;
    }
    g_charged -= std::min(g_charged, m_charge);
    if (--g_open <= 0) {
        g_open = 0;
        std::vector<uint16_t>().swap(textScratch());
    }
}

uint64_t GenericGump::chargedTogether() { return g_charged; }

Rect GenericGump::extent(const LayoutElement& e) const
{
    int w = e.width, h = e.height;
    auto widen = [&](int32_t art) {
        int aw = 0, ah = 0;
        GumpArtGetSize(art, &aw, &ah);
        w = std::max(w, aw);
        h = std::max(h, ah);
    };
    if (e.kind == LayoutKind::GumpPic) widen(e.art);
    if (e.kind == LayoutKind::Button || e.kind == LayoutKind::CheckBox || e.kind == LayoutKind::Radio) {
        widen(e.art);
        widen(e.secondArt);
    }
    return Rect{e.x, e.y, e.x + w, e.y + h};
}

template <class Fn>
void GenericGump::forEachShown(int first, Fn& fn) const
{
    for (int i = first; i >= 0; i = m_layout.elements[static_cast<size_t>(i)].nextSibling) {
        const LayoutElement& e = m_layout.elements[static_cast<size_t>(i)];
        if (!m_layout.shown(e, currentPage)) continue;
        fn(i);
        forEachShown(e.firstChild, fn);
    }
}

void GenericGump::Rebuild()
{
    // The gump reaches from (0, 0) to the farthest corner of its shown elements, within the cap. The
    // picture reaches only to the farthest corner of those that paint (an element of no area, such
    // as the art a data file lacks, paints nothing): past it every pixel would stay 0, which the
    // keyed draw leaves out, so a gump stretched by an empty element holds no picture of that size.
    int64_t w = 1, h = 1, paintedW = 1, paintedH = 1;
    auto grow = [&](int i) {
        const LayoutElement& e = m_layout.elements[static_cast<size_t>(i)];
        if (e.kind == LayoutKind::Group) return;
        w = std::max<int64_t>(w, static_cast<int64_t>(e.x) + e.width);
        h = std::max<int64_t>(h, static_cast<int64_t>(e.y) + e.height);
        if (e.width <= 0 || e.height <= 0) return;
        paintedW = std::max<int64_t>(paintedW, static_cast<int64_t>(e.x) + e.width);
        paintedH = std::max<int64_t>(paintedH, static_cast<int64_t>(e.y) + e.height);
    };
    forEachShown(m_layout.firstTopLevel, grow);
    const int gw = static_cast<int>(std::min<int64_t>(w, kLayoutSizeLimit));
    const int gh = static_cast<int>(std::min<int64_t>(h, kLayoutSizeLimit));
    const int pw = static_cast<int>(std::min<int64_t>(paintedW, gw));
    const int ph = static_cast<int>(std::min<int64_t>(paintedH, gh));
    // A picture of the same size is cleared and kept.
    GumpBitmap* picture = frames[0].picture;
    if (picture && picture->width == pw && picture->height == ph) {
        std::memset(picture->pixels(), 0, static_cast<size_t>(pw) * static_cast<size_t>(ph) * sizeof(uint16_t));
    } else {
        FreeGumpBitmap(picture, "generic frame");
        picture = NewGumpBitmap(pw, ph, "generic frame");
        frames[0].picture = picture;
    }
    width = gw;
    height = gh;
    pitch = pw;
    m_lastPaint = Rect{0, 0, pw, ph};
    if (!picture) return;
    auto paintOne = [&](int i) { paint(m_layout.elements[static_cast<size_t>(i)], picture, 0, 0); };
    forEachShown(m_layout.firstTopLevel, paintOne);
}

void GenericGump::Repaint(const Rect& area)
{
    GumpBitmap* picture = frames ? frames[0].picture : nullptr;
    if (!picture) {
        Rebuild();
        return;
    }
    const Rect r{std::max(area.left, 0), std::max(area.top, 0), std::min<int32_t>(area.right, picture->width),
                 std::min<int32_t>(area.bottom, picture->height)};
    if (r.right <= r.left || r.bottom <= r.top) return;
    // The elements that reach into the area, painted in their order into a cleared piece of its
    // size, which then replaces the area.
    GumpBitmap* piece = NewGumpBitmap(r.width(), r.height(), "generic repaint");
    if (!piece) return;
    auto paintOne = [&](int i) {
        const LayoutElement& e = m_layout.elements[static_cast<size_t>(i)];
        if (e.kind != LayoutKind::Group && RectsIntersect(extent(e), r)) paint(e, piece, r.left, r.top);
    };
    forEachShown(m_layout.firstTopLevel, paintOne);
    for (int row = 0; row < r.height(); ++row)
        std::memcpy(picture->row(r.top + row) + r.left, piece->row(row), static_cast<size_t>(r.width()) * sizeof(uint16_t));
    FreeGumpBitmap(piece, "generic repaint");
    m_lastPaint = r;
}

void GenericGump::paint(const LayoutElement& e, GumpBitmap* picture, int ox, int oy)
{
    if (e.kind == LayoutKind::Group || e.width <= 0 || e.height <= 0) return;
    const bool use565 = config().use565;
    const int ex = e.x - ox, ey = e.y - oy;
    switch (e.kind) {
    case LayoutKind::GumpPic:
    case LayoutKind::Button:
    case LayoutKind::CheckBox:
    case LayoutKind::Radio:
        GumpArtDraw(CopySpan, e.state == 1 ? e.secondArt : e.art, ex, ey, picture->pixels(), picture->width,
                    picture->height);
        break;
    case LayoutKind::TilePic: {
        const ArtItem* item = SkipDrawHandler::GetArt(kFirstStaticArt + e.art);
        if (!item) break;
        std::vector<uint16_t> scratch(static_cast<size_t>(item->width()) * item->height(), 0);
        uint16_t* savedTarget = SkipDrawHandler::target();
        int savedPitch = SkipDrawHandler::targetPitch();
        SkipDrawHandler::SetTarget(scratch.data(), item->width());
        SkipDrawHandler::Draw(CopyWords, item, 0, 0);
        SkipDrawHandler::SetTarget(savedTarget, savedPitch);
        copyOpaque(scratch.data(), item->width(), item->height(), picture, ex, ey, use565);
        break;
    }
    case LayoutKind::ResizePic: {
        // The frame's see-through holes stay holes: its pieces are drawn keyed. Where every piece
        // fits the element they go straight into the picture, cut to it, so a frame as big as the
        // gump needs no picture of its own; a frame smaller than its pieces is cut to its size in
        // a scratch of that (small) size first.
        if (frameFits(e)) {
            DrawGumpBackgroundRect(ex, ey, e.width, e.height, e.art, picture, true);
            break;
        }
        GumpBitmap* scratch = NewGumpBitmap(e.width, e.height, "generic resizepic");
        if (!scratch) break;
        DrawGumpBackground(e.art, scratch, true);
        copyOpaque(scratch->pixels(), e.width, e.height, picture, ex, ey, false);
        FreeGumpBitmap(scratch, "generic resizepic");
        break;
    }
    default: {
        if (!isText(e.kind)) break;
        std::vector<uint16_t>& scratch = textScratch();
        scratch.assign(static_cast<size_t>(e.width) * e.height, 0);
        std::u16string text = shownText(e);
        UnicodeDrawText(TextTarget(scratch.data(), e.width, e.height), text.c_str(), 1, 1,
                        UnicodeTextColourOfEntry(e.art), Rect{0, 0, e.width, e.height});
        OutlineText(scratch.data(), e.width, e.height, 1);
        copyOpaque(scratch.data(), e.width, e.height, picture, ex, ey, use565);
        break;
    }
    }
}

// ---- hits ---------------------------------------------------------------------------------------

bool GenericGump::inside(const LayoutElement& e, int px, int py) const
{
    return px >= e.x && px < e.x + e.width && py >= e.y && py < e.y + e.height;
}

// The children first (the last that hits wins, its own children tried first), then the element.
int GenericGump::hit(int index, int px, int py) const
{
    const LayoutElement& e = m_layout.elements[static_cast<size_t>(index)];
    int found = -1;
    for (int c = e.firstChild; c >= 0; c = m_layout.elements[static_cast<size_t>(c)].nextSibling) {
        if (!m_layout.shown(m_layout.elements[static_cast<size_t>(c)], currentPage)) continue;
        int h = hit(c, px, py);
        if (h >= 0) found = h;
    }
    if (found >= 0) return found;
    return e.kind != LayoutKind::Group && inside(e, px, py) ? index : -1;
}

int GenericGump::ElementAt(int px, int py) const
{
    int found = -1;
    for (int i = m_layout.firstTopLevel; i >= 0; i = m_layout.elements[static_cast<size_t>(i)].nextSibling) {
        if (!m_layout.shown(m_layout.elements[static_cast<size_t>(i)], currentPage)) continue;
        int h = hit(i, px, py);
        if (h >= 0) found = h;
    }
    return found;
}

bool GenericGump::IsPointInside(int px, int py) { return ElementAt(px, py) >= 0; }

// ---- the mouse and the keys ---------------------------------------------------------------------

void GenericGump::OnLButtonDown(int px, int py)
{
    BringToFront(CGumpManager::focusGump() == this);  // a press inside keeps its own entry's focus
    mouseDown = true;
    pressX = px;
    pressY = py;
    std::vector<int> hits;
    for (int i = m_layout.firstTopLevel; i >= 0; i = m_layout.elements[static_cast<size_t>(i)].nextSibling)
        if (m_layout.shown(m_layout.elements[static_cast<size_t>(i)], currentPage))
            if (int h = hit(i, px, py); h >= 0) hits.push_back(h);
    for (int h : hits) {
        LayoutElement& e = m_layout.elements[static_cast<size_t>(h)];
        if (e.kind == LayoutKind::Button) {
            e.state = 1;
            pressedElement = h;
            repaintElement(h);
        } else if (isSwitch(e.kind)) {
            pressedElement = h;
        } else if (e.kind == LayoutKind::TextEntry) {
            CGumpManager::ReleaseFocus();  // ends any other entry, this gump's own included
            CGumpManager::SetFocusGump(this);
            m_layout.elements[static_cast<size_t>(h)].state = 1;
            activeEntry = h;
            repaintElement(h);
        }
    }
}

void GenericGump::release(int index, int px, int py, bool& deleted)
{
    LayoutElement& e = m_layout.elements[static_cast<size_t>(index)];
    const bool over = inside(e, px, py);
    if (e.kind == LayoutKind::Button) {
        if (over && (e.buttonFlags & kReplyButton)) {
            ReleaseCaptureHandler();
            SendReply(static_cast<uint32_t>(e.id));
            deleted = true;
            delete this;
            return;
        }
        bool pageTurned = false;
        if (over && (e.buttonFlags & kPageButton)) {
            int& page = e.container < 0 ? currentPage : m_layout.elements[static_cast<size_t>(e.container)].currentPage;
            pageTurned = page != e.parameter;
            page = e.parameter;
        }
        e.state = 0;
        // Another page shows other elements: the whole picture. Else only the button changed.
        if (pageTurned) Rebuild();
        else repaintElement(index);
    } else if (e.kind == LayoutKind::CheckBox && over) {
        e.state = e.state ? 0 : 1;
        repaintElement(index);
    } else if (e.kind == LayoutKind::Radio && over && e.state == 0) {
        int first = e.container < 0 ? m_layout.firstTopLevel : m_layout.elements[static_cast<size_t>(e.container)].firstChild;
        std::vector<int> turnedOff;
        for (int i = first; i >= 0; i = m_layout.elements[static_cast<size_t>(i)].nextSibling) {
            LayoutElement& other = m_layout.elements[static_cast<size_t>(i)];
            if (other.kind != LayoutKind::Radio || other.state == 0) continue;
            other.state = 0;
            turnedOff.push_back(i);
        }
        e.state = 1;
        for (int i : turnedOff) repaintElement(i);
        repaintElement(index);
    }
}

void GenericGump::OnLButtonUp(int px, int py)
{
    mouseDown = false;
    // What was under the press point handles the release (taken before a page change moves it).
    std::vector<int> hits;
    for (int i = m_layout.firstTopLevel; i >= 0; i = m_layout.elements[static_cast<size_t>(i)].nextSibling)
        if (m_layout.shown(m_layout.elements[static_cast<size_t>(i)], currentPage))
            if (int h = hit(i, pressX, pressY); h >= 0) hits.push_back(h);
    pressedElement = -1;
    for (int h : hits) {
        bool deleted = false;
        release(h, px, py, deleted);
        if (deleted) return;
    }
    ReleaseCaptureHandler();
}

void GenericGump::OnMouseDrag(int px, int py)
{
    if (m_layout.movable && mouseDown && pressedElement < 0) MoveBy(px - pressX, py - pressY, true);
}

void GenericGump::OnRButtonUp(int, int)
{
    ReleaseCaptureHandler();
    if (!m_layout.closable) return;
    SendReply(0);
    delete this;
}

void GenericGump::OnKeyPress(uint32_t code)
{
    if (activeEntry < 0) return;
    LayoutElement& e = m_layout.elements[static_cast<size_t>(activeEntry)];
    if (code == kBackspace || code == kDeleteKey) {
        if (!e.text.empty()) e.text.pop_back();
        repaintElement(activeEntry);
    } else if (code == kEnter || code == kLineFeed || code == kEscape) {
        if (CGumpManager::focusGump() == this) CGumpManager::ReleaseFocus();  // ends the entry
        else EndTextEntry();
    } else if (code == kTab || (code >= kFirstNavigationKey && code <= kLastNavigationKey)) {
        // no caret to move
    } else if (code <= 0xFFFF && UnicodeHasGlyph(static_cast<char16_t>(code)) && e.text.size() < kMaxEntryUnits) {
        e.text.push_back(static_cast<char16_t>(code));
        repaintElement(activeEntry);
    }
}

void GenericGump::EndTextEntry()
{
    if (activeEntry < 0) return;
    const int ended = activeEntry;
    m_layout.elements[static_cast<size_t>(ended)].state = 0;
    activeEntry = -1;
    repaintElement(ended);
}

void GenericGump::SendReply(uint32_t buttonId)
{
    CClientSock* sock = currentConnection();
    if (serial == 0 || !sock) return;
    std::vector<uint8_t> storage(kGenericGumpReplyCap);
    PacketBuffer reply(storage.data(), kGenericGumpReplyCap);
    BuildGenericGumpReply(reply, serial, gumpId, buttonId, m_layout);
    sock->SendPacket(reply);
}

GenericGump* OpenGenericGump(const PacketView& message)
{
    // Decoded and parsed into the same message and layout each time (the main thread's only), so
    // that a gump refused below, as a server repeating one may send thousands of, allocates
    // nothing; an opened gump takes the layout with it.
    static GenericGumpMessage m;
    static GenericLayout layout;
    if (!DecodeGenericGumpMessage(message, m)) return nullptr;
    ParseGenericLayout(m.layout.data(), m.layout.size(), m.lines, layout);
    const GenericGumpCost cost = MeasureGenericLayout(layout);
    // A server can send a refused gump without end: the first of a burst is told, the rest counted,
    // and the count written when a gump opens again.
    static RepeatedReport tooMuchPaint(ReportLog::Kind::Warning, "OpenGenericGump",
                                       "gumps that would paint past the bound, refused");
    static RepeatedReport pastMemory(ReportLog::Kind::Warning, "OpenGenericGump",
                                     "gumps past the open generic gumps' memory, refused");
    if (cost.paintPixels > kGenericPaintBudget) {
        tooMuchPaint.note("OpenGenericGump: gump 0x%08X would paint %llu pixels, past %llu; refused.\n",
                          static_cast<unsigned>(m.gumpId), static_cast<unsigned long long>(cost.paintPixels),
                          static_cast<unsigned long long>(kGenericPaintBudget));
        return nullptr;
    }
    if (g_charged + cost.charge() > kGenericMemoryBudget) {
        pastMemory.note("OpenGenericGump: gump 0x%08X needs %llu bytes and the open generic gumps hold %llu of %llu; "
                        "refused.\n",
                        static_cast<unsigned>(m.gumpId), static_cast<unsigned long long>(cost.charge()),
                        static_cast<unsigned long long>(g_charged), static_cast<unsigned long long>(kGenericMemoryBudget));
        return nullptr;
    }
    tooMuchPaint.finish();
    pastMemory.finish();
    return new GenericGump(m.x, m.y, std::move(layout), cost, m.serial, m.gumpId);
}

void GetCellScreenPosition(int mapX, int mapY, int& screenX, int& screenY)
{
    int sx = 0, sy = 0;
    if (gumpLinks().viewScroll) gumpLinks().viewScroll(sx, sy);
    screenX = (kMapWidthTiles + mapX - mapY) * 22 - sx;
    screenY = (mapX + mapY) * 22 - sy + 20;
}
