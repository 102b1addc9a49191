/*
 * Shows a book as a window with two facing pages, starting with a cover pair that holds the title
 * and author fields beside page 1. The even number m_pair names the left page, and setShownPages
 * turns it into indexes into m_pages. In all-pages mode a record exists for every page, and
 * changed pages are sent by CommitChanges on a turn or when the window goes; otherwise two records
 * are reused, and each turn requests pages that come back through TakePage. Key presses edit the
 * page records at the caret, reflow lines across pages, turn to the caret's pair if it left the
 * shown one, and redraw the picture that Draw later copies to the screen.
 */
#include "ingame/book_gump.h"

#include "audio/sound.h"
#include "base/report.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/text/input_control.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cstring>

namespace {

// The tags are given when the frame table and its picture are made and again when the destructor
// frees them.
constexpr const char* kTableTag = "book framedata";
constexpr const char* kFrameTag = "book frame pBMP";
constexpr int kTitleX = 38, kTitleY = 62, kAuthorY = 156, kFieldWidth = 157;
// Keys that make no character are offset by kExtendedKeyCode, so that kDelete (0x2E) is not
// mistaken for a typed full stop, which has the same low value.
constexpr int kPageUp = kExtendedKeyCode + 0x21, kPageDown = kExtendedKeyCode + 0x22, kEnd = kExtendedKeyCode + 0x23,
              kHome = kExtendedKeyCode + 0x24, kLeft = kExtendedKeyCode + 0x25, kUp = kExtendedKeyCode + 0x26,
              kRight = kExtendedKeyCode + 0x27, kDown = kExtendedKeyCode + 0x28, kDelete = kExtendedKeyCode + 0x2E;

// Without a connection the packet is dropped, not queued.
void send(PacketBuffer& m)
{
    if (CClientSock* sock = currentConnection()) sock->SendPacket(m);
}

// A null text counts as empty, and the limit n is in bytes.
std::string cut(const char* text, size_t n)
{
    std::string s = text ? text : "";
    if (s.size() > n) s.resize(n);
    return s;
}

// The pair that shows page p: page 1 on the right of the cover pair, then 2 and 3, 4 and 5, ...
int pairOf(int page) { return page % 2 == 1 ? page - 1 : page; }

}  // namespace

CBookGump::CBookGump() { debugName = kDebugName; }

CBookGump::CBookGump(int px, int py, int32_t art, CDynamicObj* book, const char* titleText, const char* authorText,
                     int pages, bool allPagesMode, bool writableBook)
{
    debugName = kDebugName;
    m_bookSerial = book ? book->serial : 0;
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    m_art = art;
    SizeToGumpArt(this, art);
    // The table and picture come after SizeToGumpArt, because the picture is made with the width
    // and height it sets.
    MakeFrameTable(this, 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(width, height, kFrameTag);
    FontManager::LineMetrics(kFont, m_lineHeight, m_baseline);
    // The line height is a divisor in linesThatFit and in the mouse press handler, so it must not
    // be 0.
    if (m_lineHeight <= 0) m_lineHeight = 1;

    m_title = cut(titleText, kTitleChars);
    m_author = cut(authorText, kAuthorChars);
    if (pages > kMaxPages) {
        ZQReport::warning("CBookGump: a book of %d pages is kept as %d.\n", pages, kMaxPages);
        pages = kMaxPages;
    }
    m_pageCount = std::max(pages, 0);
    m_allPages = allPagesMode;
    m_writable = writableBook;
    // One record for each page, or just two for the open pair, which jumpTo empties and reuses.
    m_pages.resize(m_allPages ? static_cast<size_t>(m_pageCount) : 2);
    setShownPages();

    const bool edit = editable();
    m_titleField = new CInputControlGump(kGivenSizeField, kTitleX, kTitleY, this, kFieldWidth, 2 * m_lineHeight + 8,
                                         kInputText, kTitleChars, kFont, 0, edit, false, false);
    m_titleField->multiLine = 1;
    m_titleField->fixed = 1;
    m_authorField = new CInputControlGump(kGivenSizeField, kTitleX, kAuthorY, this, kFieldWidth, m_lineHeight + 4,
                                          kInputText, kAuthorChars, kFont, 0, edit, false, false);
    m_authorField->fixed = 1;
    for (CInputControlGump* f : {m_titleField, m_authorField}) {
        f->noBackground = 1;
        f->SetText(f == m_titleField ? m_title.c_str() : m_author.c_str());
        f->Redraw();
        CGumpManager::AddGump(f, this);
    }
    RedrawPages();
    // Page 1 is the only page on the cover pair, so it is the only one to ask for at the start.
    if (!m_allPages && m_pageCount >= 1) requestPage(1);
    playPageSound();
}

CBookGump::~CBookGump()
{
    MouseManager::ReleaseCaptureIf(this);
    // This is the last chance to send edits, as they otherwise go out only when a page is turned.
    if (m_bookSerial) CommitChanges();
    playPageSound();
    FreeFrameTable(this, {kFrameTag}, kTableTag);
}

// Finds the open window of a book by its serial, or gives null. Spellbook windows are passed over
// even when they answer IsBookGump, so the cast is made only for the plain book windows.
CBookGump* CBookGump::OfBook(uint32_t serial)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsBookGump() && !g->IsSpellbookGump() && static_cast<CBookGump*>(g)->m_bookSerial == serial)
            return static_cast<CBookGump*>(g);
    return nullptr;
}

void CBookGump::playPageSound()
{
    if (SoundManager* s = soundManager()) s->PlaySound(kPageSound, 0, 0, false, 0, true);
}

// ---- the pages

const CBookGump::Page* CBookGump::recordOf(int index) const
{
    // Index -1, which setShownPages stores for a side without a page, gives null here, and the
    // drawing then leaves that side without text.
    return index >= 0 && static_cast<size_t>(index) < m_pages.size() ? &m_pages[static_cast<size_t>(index)] : nullptr;
}

CBookGump::Page* CBookGump::record(int index) { return const_cast<Page*>(recordOf(index)); }

// Turns a page number, counted from 1, into its record. In two-page mode only the open pair has
// records: with m_pair 4, page 4 is record 0, page 5 is record 1 and page 6 gives null. The
// editing code takes null as the edge of what it may change.
CBookGump::Page* CBookGump::pageRecord(int n)
{
    if (n < 1 || n > m_pageCount) return nullptr;
    if (m_allPages) return record(n - 1);
    if (n == m_pair) return record(0);
    if (n == m_pair + 1) return record(1);
    return nullptr;
}

const CBookGump::Page* CBookGump::page(int n) const { return const_cast<CBookGump*>(this)->pageRecord(n); }

int CBookGump::linesThatFit() const { return std::min(kLinesPerPage, (kTextBottom - kTextTop) / m_lineHeight); }

// Must follow each change of m_pair. With pair 4 of 10 pages, all-pages mode gives indexes 3 and
// 4, and two-page mode gives 0 and 1. Pair 0 has no left page, and a pair whose right page would
// lie past the page count gets -1 there.
void CBookGump::setShownPages()
{
    if (m_allPages) {
        m_left = m_pair > 0 ? m_pair - 1 : -1;
        m_right = m_pair + 1 <= m_pageCount ? m_pair : -1;
    } else {
        m_left = m_pair > 0 ? 0 : -1;
        m_right = m_pair + 1 <= m_pageCount ? 1 : -1;
    }
}

void CBookGump::requestPage(int n)
{
    if (!m_bookSerial || n < 1 || n > m_pageCount) return;
    PacketStorage<kBookPageRequestLength> m;
    BuildBookPageRequest(m, m_bookSerial, static_cast<uint16_t>(n));
    send(m);
}

// Replaces a page's text with received lines and returns false when the page has no record. In
// two-page mode that covers a reply that arrives after the player has turned to another pair.
bool CBookGump::TakePage(int n, const std::vector<std::string>& lines)
{
    if (n < 1) return false;
    Page* p = nullptr;
    if (m_allPages) {
        if (n <= m_pageCount) p = record(n - 1);
    } else if (n == m_pair || n == m_pair + 1) {
        // The left page becomes record 0 and the right one record 1, as in pageRecord.
        p = record(n - m_pair);
    }
    if (!p) return false;
    p->lines.clear();
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kLinesPerPage); ++i)
        p->lines.push_back(cut(lines[i].c_str(), kLineChars));
    // Received text replaces local edits and must not be sent back as a change.
    p->modified = false;
    if (!m_allPages || n == m_pair || n == m_pair + 1) RedrawPages();
    return true;
}

void CBookGump::SetHeader(const std::string& titleText, const std::string& authorText)
{
    m_title = cut(titleText.c_str(), kTitleChars);
    m_author = cut(authorText.c_str(), kAuthorChars);
    if (m_titleField) m_titleField->SetText(m_title.c_str()), m_titleField->Redraw();
    if (m_authorField) m_authorField->SetText(m_author.c_str()), m_authorField->Redraw();
    // Cleared after both SetText calls, so that texts set from here do not count as the player's
    // edit.
    m_headerChanged = false;
    RedrawPages();
}

// Sends the header if a field changed, then each modified page as a whole, and lowers the flags so
// that nothing goes out twice. Two-page mode sends nothing.
void CBookGump::CommitChanges()
{
    if (!m_allPages || !m_bookSerial) return;
    if (m_headerChanged && m_titleField && m_authorField) {
        m_title = cut(m_titleField->GetText(), kTitleChars);
        m_author = cut(m_authorField->GetText(), kAuthorChars);
        // The copies below rely on kTitleChars being at most 60 and kAuthorChars at most 30; cut
        // keeps the texts within those limits, and the zeroed arrays pad shorter ones.
        uint8_t title[60] = {}, author[30] = {};
        std::memcpy(title, m_title.data(), m_title.size());
        std::memcpy(author, m_author.data(), m_author.size());
        PacketStorage<kBookHeaderLength> m;
        BuildBookHeader(m, m_bookSerial, title, author);
        send(m);
        m_headerChanged = false;
    }
    for (int n = 1; n <= m_pageCount; ++n) {
        Page& p = m_pages[static_cast<size_t>(n - 1)];
        if (!p.modified) continue;
        // The pointers lead into p.lines, so the lines must stay unchanged until the packet is
        // built.
        std::vector<const char*> lines;
        for (const std::string& l : p.lines) lines.push_back(l.c_str());
        PacketStorage<kBookPageTextCap> m;
        if (BuildBookPageText(m, m_bookSerial, static_cast<uint16_t>(n), lines.data(), static_cast<int>(lines.size())))
            send(m);
        p.modified = false;
    }
}

// ---- drawing

void CBookGump::RedrawPages()
{
    PictureChanged();
    GumpBitmap* p = picture();
    if (!p) return;
    uint16_t* px = p->pixels();
    // Zero is the see-through value: pixels left at 0 are also outside the window for
    // IsPointInside.
    std::memset(px, 0, static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * sizeof(uint16_t));
    GumpArtDraw(CopySpan, m_art, 0, 0, px, p->width, p->height);
    // The left corner is drawn only when there is a pair to turn back to.
    if (m_pair > 0) GumpArtDraw(CopySpan, m_art + 1, 0, 0, px, p->width, p->height);
    // The same test as in NextPage, so the corner shows exactly when a turn forward is possible.
    // With 5 pages, pair 2 has it (3 < 5) and pair 4 does not (5 < 5).
    if (m_pair + 1 < m_pageCount)
        GumpArtDraw(CopySpan, m_art + 2, p->width - GumpArtWidth(m_art + 2), 0, px, p->width, p->height);
    const Rect clip{0, 0, p->width, p->height};
    if (m_pair == 0 && m_left < 0) {
        FontManager::Drawstring(78, m_baseline + 32, kFont, kCoverHue, "TITLE", p, clip);
        FontManager::Drawstring(88, m_baseline + 132, kFont, kCoverHue, "by", p, clip);
    }
    auto drawLines = [&](const Page* page, int left) {
        if (!page) return;
        for (size_t n = 0; n < page->lines.size(); ++n) {
            const int top = kTextTop + static_cast<int>(n) * m_lineHeight;
            // A line that would cross the bottom edge is not drawn, though it stays in the record.
            if (top + m_lineHeight > kTextBottom) break;
            FontManager::Drawstring(left, top + m_baseline, kFont, kTextHue, page->lines[n].c_str(), p, clip);
        }
    };
    drawLines(recordOf(m_left), kLeftX);
    drawLines(recordOf(m_right), kRightX);
    // The caret shows only while the book itself has the focus, not while the title or author
    // field is typed into. Callers therefore change the focus first and redraw afterwards.
    if (CGumpManager::focusGump() == this) drawCaret(p);
    int nh = 0, nb = 0;
    FontManager::LineMetrics(kPageNumberFont, nh, nb);
    auto number = [&](int n, int centre) {
        std::string t = std::to_string(n);
        int w = 0, h = 0, b = 0;
        FontManager::GetStringExtent(kPageNumberFont, t.c_str(), &w, &h, &b);
        // Half the text's width is taken off, so that numbers of one or more digits stay centred
        // on the same spot.
        FontManager::Drawstring(centre - w / 2, nb + 202, kPageNumberFont, kCoverHue, t.c_str(), p, clip);
    };
    if (m_pair > 0 && m_pair <= m_pageCount) number(m_pair, 116);
    if (m_pair + 1 <= m_pageCount) number(m_pair + 1, 302);
}

void CBookGump::drawCaret(GumpBitmap* p)
{
    const Page* pg = page(m_caretPage);
    // The caret may be on a page of another pair, for instance after the player turned the page
    // with the mouse; then nothing is drawn.
    if (!pg || pairOf(m_caretPage) != m_pair) return;
    const int left = m_caretPage == m_pair ? kLeftX : kRightX;
    int cx = left;
    // The caret may also stand on the line after the last one, which has no text to measure; it is
    // then drawn at the left edge.
    if (static_cast<size_t>(m_caretLine) < pg->lines.size())
        cx += FontManager::GetStringWidthN(kFont, m_caretColumn, pg->lines[static_cast<size_t>(m_caretLine)].c_str());
    const int top = kTextTop + m_caretLine * m_lineHeight;
    // The "_" ends on its line's last row (4 rows below the baseline put it among the next line's
    // letters in a font whose "_" reaches below the baseline).
    FontManager::Drawstring(cx, top + FontManager::UnderscoreCaretBaseline(kFont, m_lineHeight), kFont, kCaretHue, "_",
                            p, Rect{0, 0, p->width, p->height});
}

void CBookGump::blitShown(const Rect& rect)
{
    // The second frame stands for the minimized window; without one the first frame is used in
    // both states.
    const GumpBitmap* p = framePicture(minimized && frameCount > 1 ? 1 : 0);
    if (!p) return;
    Rect s = screenRect();
    Rect r{s.left, s.top, s.left + p->width, s.top + p->height};
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!t.pixels || !RectsIntersect(r, rect)) return;
    BitmapBlitClipped(CopySpan, p->pixels(), rect, p->width, p->height, r.left, r.top, t.pixels, t.width, t.height);
}

void CBookGump::Draw(const Rect& rect)
{
    if (!visible) return;
    blitShown(rect);
    // The children come last, so that the title and author fields lie on top of the book's
    // picture.
    DrawChildren(rect);
}

// blitShown draws this picture keyed at the window's place before the children.
Rect CBookGump::OpaqueArea() { return OpaquePictureRect(framePicture(minimized && frameCount > 1 ? 1 : 0)); }

// The coordinates are relative to the window. A point on a pixel of 0 counts as outside, so the
// shape follows the art and not its rectangle.
bool CBookGump::IsPointInside(int px, int py)
{
    const GumpBitmap* p = framePicture(minimized && frameCount > 1 ? 1 : 0);
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0;
}

// Tests the art's bounding box only, not its pixels. Art without a size is never hit.
bool CBookGump::pointOnArt(int32_t art, int ax, int ay, int px, int py) const
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    return w > 0 && h > 0 && px >= ax && py >= ay && px < ax + w && py < ay + h;
}

// ---- turning

void CBookGump::showHeaderFields(bool shown)
{
    if (m_titleField) m_titleField->visible = shown;
    if (m_authorField) m_authorField->visible = shown;
}

void CBookGump::NextPage()
{
    if (m_pair + 1 < m_pageCount) turnTo(m_pair + 2);
}

void CBookGump::PrevPage()
{
    if (m_pair > firstPair()) turnTo(m_pair - 2);
}

// The way to change pairs for the corners and the caret: edits are sent before the player leaves
// the pages, then the new pair is shown.
void CBookGump::turnTo(int newPair)
{
    CommitChanges();
    showHeaderFields(newPair == 0);
    jumpTo(newPair);
    playPageSound();
}

// Shows the pages of the pair (already set): all-pages mode redraws, the other mode asks for them.
void CBookGump::jumpTo(int newPair)
{
    m_pair = newPair;
    setShownPages();
    if (m_allPages) {
        RedrawPages();
        return;
    }
    // The two records are about to stand for other pages, so the old text goes at once and the
    // sides stay blank until TakePage fills them.
    for (Page& p : m_pages) p.lines.clear();
    if (m_pair > 0) requestPage(m_pair);
    if (m_pair + 1 <= m_pageCount) requestPage(m_pair + 1);
    RedrawPages();
}

void CBookGump::OnClickAt(int px, int py)
{
    if (pointOnArt(m_art + 1, 0, 0, px, py) && m_pair > 0) {
        PrevPage();
    } else {
        // The right corner's art ends at the window's right edge, so its box starts at width - w,
        // matching where RedrawPages draws it.
        const int w = GumpArtWidth(m_art + 2);
        if (pointOnArt(m_art + 2, width - w, 0, px, py)) NextPage();
    }
}

// Double clicks go all the way: the left corner opens the cover, the right one the last pair.
void CBookGump::OnDoubleClickAt(int px, int py)
{
    const int w = GumpArtWidth(m_art + 2);
    if (pointOnArt(m_art + 1, 0, 0, px, py) && m_pair > 0)
        turnTo(0);
    else if (pointOnArt(m_art + 2, width - w, 0, px, py) && m_pair + 1 < m_pageCount)
        turnTo(m_pageCount / 2 * 2);
}

// ---- the mouse

void CBookGump::OnLButtonDown(int px, int py)
{
    CGump* focus = CGumpManager::focusGump();
    // A press that reaches the book itself ends typing in the cover fields.
    if (focus && (focus == m_titleField || focus == m_authorField)) CGumpManager::ReleaseFocus();
    BringToFront(false);
    m_buttonDown = true;
    m_clicks.press(px, py);
    // OnMouseDrag moves the window by the distance from this point.
    dragAnchorX = px;
    dragAnchorY = py;
    // Everything below only places the caret or the focus, so a book that cannot be edited stops
    // here; its dragging and clicks are already set up.
    if (!editable()) return;
    // The cover's "TITLE" and "by" name the fields below them: a press on either word (the band
    // from the page's top down to the title field, and from there down to the author field) types
    // into its field. Anywhere else outside a page's text the book gives up its own focus, so that
    // what is typed next never edits a page the player left.
    if (m_pair == 0 && px >= kTitleX && px < kTitleX + kFieldWidth && py >= kTextTop) {
        if (py < kTitleY) return takeFieldFocus(m_titleField);
        // The band starts at the bottom of the title field, so 2 * m_lineHeight + 8 must match the
        // height given to that field in the constructor.
        if (py >= kTitleY + 2 * m_lineHeight + 8 && py < kAuthorY) return takeFieldFocus(m_authorField);
    }
    // From here n is the page that was hit, or -1 for none, and left is the x at which its text
    // starts.
    int n = 0, left = 0;
    if (py < kTextTop || py > kTextBottom) {
        n = -1;
    } else if (m_pair > 0 && px >= kLeftX && px <= kLeftX + kLineWidth) {
        n = m_pair;
        left = kLeftX;
    } else if (m_right >= 0 && px >= kRightX && px <= kRightX + kLineWidth) {
        n = m_pair + 1;
        left = kRightX;
    } else {
        n = -1;
    }
    if (n < 0) {
        if (CGumpManager::focusGump() == this) {
            CGumpManager::ReleaseFocus();
            RedrawPages();
        }
        return;
    }
    const Page* pg = page(n);
    if (!pg) return;
    const int count = static_cast<int>(pg->lines.size());
    int line = std::min((py - kTextTop) / m_lineHeight, count);
    // A page with a single empty line counts as blank, so the caret goes on that line and not
    // below it.
    if (count == 1 && pg->lines[0].empty()) line = 0;
    // On a full page there is no room for a line after the last, so the caret steps back onto the
    // last one.
    if (!lineFits(line) && line > 0) --line;
    m_caretPage = n;
    m_caretLine = line;
    m_caretColumn = line < count ? FontManager::GetCharsInWidth(kFont, pg->lines[static_cast<size_t>(line)].c_str(),
                                                                 px - left)
                                 : 0;
    if (line < count) m_caretColumn = std::min(m_caretColumn, static_cast<int>(pg->lines[static_cast<size_t>(line)].size()));
    // The focus must be set before the redraw, which draws the caret only for a focused book.
    CGumpManager::SetFocusGump(this);
    RedrawPages();
}

void CBookGump::takeFieldFocus(CInputControlGump* field)
{
    if (!field || !field->visible) return;
    // Read before the focus moves, as afterwards the answer would be false in both cases.
    const bool hadFocus = CGumpManager::focusGump() == this;
    CGumpManager::SetFocusGump(field);
    if (hadFocus) RedrawPages();  // the page's caret goes
}

void CBookGump::OnMouseDrag(int px, int py)
{
    if (!m_buttonDown) return;
    // Marks the press as a drag, so that its release is not also taken for a double click.
    if (m_clicks.moved(px, py) == ClickTracker::Event::DragStart) m_pressHeld = true;
    // The anchor stays fixed because the coordinates are relative to the window: once it has
    // followed the mouse, the difference is 0 again.
    MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CBookGump::OnMouseUpdate()
{
    switch (m_clicks.tick()) {
    // A single click is reported from the tick, so it acts where the button went down and not
    // where the mouse is by then.
    case ClickTracker::Event::SingleClick: OnClickAt(m_clicks.anchorX(), m_clicks.anchorY()); break;
    case ClickTracker::Event::DragStart: m_pressHeld = true; break;
    default: break;
    }
}

void CBookGump::OnLButtonUp(int px, int py)
{
    m_buttonDown = false;
    // The tracker must hear of each release, even when the press turned into a drag and the answer
    // is not used.
    const bool doubleClick = m_clicks.release();
    if (m_pressHeld) {
        m_pressHeld = false;
    } else if (doubleClick) {
        m_clicks.reset();
        OnDoubleClickAt(px, py);
        // The double click may have closed nothing; the window is still here.
    }
    MouseManager::ReleaseCaptureIf(this);
}

void CBookGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

// Either cover field may report here; the flag only marks the header, and CommitChanges reads both
// texts when it sends them.
void CBookGump::OnChildChanged(CGump*) { m_headerChanged = true; }

// ---- editing

std::string* CBookGump::caretText()
{
    Page* pg = pageRecord(m_caretPage);
    if (!pg || m_caretLine < 0 || static_cast<size_t>(m_caretLine) >= pg->lines.size()) return nullptr;
    return &pg->lines[static_cast<size_t>(m_caretLine)];
}

// When wrapping carries the caret from page 3 to page 4, the wanted pair changes from 2 to 4 and
// the page turns, which also sends the edits.
void CBookGump::followCaret()
{
    const int wanted = pairOf(m_caretPage);
    if (wanted != m_pair) turnTo(wanted);
}

// Wraps the line and whatever its overflow runs into, line by line and page by page, until a line
// fits; the caret follows text that moves.
void CBookGump::wrapFrom(int n, int line)
{
    // Each round goes on to a later line, so the number of lines in the largest book is enough
    // rounds.
    for (int guard = 0; guard < kMaxPages * kLinesPerPage; ++guard) {
        Page* pg = pageRecord(n);
        if (!pg || line < 0 || static_cast<size_t>(line) >= pg->lines.size()) return;
        std::string& s = pg->lines[static_cast<size_t>(line)];
        // The first character that overflows the line's width, and the last space before it (not
        // at index 0 or 1), after which the line breaks with the space kept; without one the line
        // breaks after the last character that fits.
        size_t overflow = s.size();
        for (size_t i = 0, sum = 0; i < s.size(); ++i) {
            sum += static_cast<size_t>(std::max(0, FontManager::GetCharWidth(kFont, static_cast<unsigned char>(s[i]))));
            if (sum > static_cast<size_t>(kLineWidth)) {
                overflow = i;
                break;
            }
        }
        // A line must pass both limits, the width in pixels and the number of characters.
        if (overflow == s.size() && static_cast<int>(s.size()) <= kLineChars) return;
        size_t keep = std::min(overflow, static_cast<size_t>(kLineChars));
        // Looks at indexes keep - 1 down to 2. In "go to town" with the overflow at index 8, the
        // space at 5 is found, so "go to " stays and "town" moves on.
        for (size_t j = keep; j-- > 2;)
            if (s[j] == ' ') {
                keep = j + 1;
                break;
            }
        // At least one character stays, even if it alone is wider than the line, so no line is
        // emptied into the next.
        keep = std::max<size_t>(keep, 1);
        std::string rest = s.substr(keep);
        s.resize(keep);
        pg->modified = true;
        // A caret exactly at the break stays at the end of this line. With 6 characters kept,
        // column 9 becomes column 3 on the next line.
        const bool caretMoves = m_caretPage == n && m_caretLine == line && m_caretColumn > static_cast<int>(keep);
        const int column = m_caretColumn - static_cast<int>(keep);
        if (static_cast<size_t>(line) + 1 < pg->lines.size()) {
            // The rest runs straight into the existing next line, which may now overflow itself
            // and is checked in the next round.
            pg->lines[static_cast<size_t>(line) + 1].insert(0, rest);
            ++line;
        } else if (lineFits(line + 1) && line + 1 < kLinesPerPage) {
            // Adding a line can move the strings in memory, so the reference s must not be used
            // after this.
            pg->lines.push_back(rest);
            ++line;
        } else if (Page* next = pageRecord(n + 1)) {
            if (next->lines.empty()) next->lines.emplace_back();
            next->lines[0].insert(0, rest);
            next->modified = true;
            ++n;
            line = 0;
        } else {
            // The last page is full: the rest is dropped, and a caret in it stays at the end.
            if (caretMoves) m_caretColumn = static_cast<int>(keep);
            return;
        }
        if (caretMoves) {
            m_caretPage = n;
            m_caretLine = line;
            m_caretColumn = column;
        }
    }
}

// A page whose lines no longer fit gives its last line to the front of the next page, page by page;
// the last page drops it.
void CBookGump::pushDown(int n)
{
    // Stops at the first page that passes nothing on, since the pages after it are then unchanged.
    for (; n <= m_pageCount; ++n) {
        Page* pg = pageRecord(n);
        if (!pg) return;
        bool moved = false;
        while (pageOverfull(*pg) && !pg->lines.empty()) {
            const int last = static_cast<int>(pg->lines.size()) - 1;
            std::string text = std::move(pg->lines.back());
            pg->lines.pop_back();
            pg->modified = true;
            Page* next = pageRecord(n + 1);
            if (next) {
                next->lines.insert(next->lines.begin(), std::move(text));
                next->modified = true;
                moved = true;
            }
            // The caret travels with the line it stands on: to the top of the next page, or, when
            // the last page drops the line, to the end of the line above.
            if (m_caretPage == n && m_caretLine == last) {
                if (next) {
                    m_caretPage = n + 1;
                    m_caretLine = 0;
                } else {
                    m_caretLine = last - 1;
                    m_caretColumn = static_cast<int>(pg->lines[static_cast<size_t>(last - 1)].size());
                }
            } else if (next && m_caretPage == n + 1) {
                ++m_caretLine;
            }
        }
        if (!moved) return;
    }
}

// The line goes; those below move up, and a page that had been full takes the first line of the
// next page, page by page.
void CBookGump::pullUp(int n, int line)
{
    Page* pg = pageRecord(n);
    if (!pg || line < 0 || static_cast<size_t>(line) >= pg->lines.size()) return;
    // Taken before the line is removed. A page that was already short ends the flow there, and the
    // pages after it keep their lines.
    bool wasFull = static_cast<int>(pg->lines.size()) >= linesThatFit();
    pg->lines.erase(pg->lines.begin() + line);
    pg->modified = true;
    if (m_caretPage == n && m_caretLine > line) --m_caretLine;
    while (wasFull) {
        Page* next = pageRecord(n + 1);
        if (!next || next->lines.empty()) break;
        // Asked before the next page gives up its line, so the pulling goes on past it only if it
        // was full as well.
        wasFull = static_cast<int>(next->lines.size()) >= linesThatFit();
        pg->lines.push_back(std::move(next->lines.front()));
        next->lines.erase(next->lines.begin());
        next->modified = true;
        // A caret on the line that moves back goes with it to the end of page n; one further down
        // moves up by one with its text.
        if (m_caretPage == n + 1) {
            if (m_caretLine == 0) {
                m_caretPage = n;
                m_caretLine = static_cast<int>(pg->lines.size()) - 1;
            } else {
                --m_caretLine;
            }
        }
        pg = next;
        ++n;
    }
}

void CBookGump::insertChar(char c)
{
    Page* pg = pageRecord(m_caretPage);
    if (!pg) return;
    if (static_cast<size_t>(m_caretLine) >= pg->lines.size()) {
        // The caret stands on the line after the last: that line opens.
        if (!lineFits(m_caretLine) || static_cast<int>(pg->lines.size()) >= kLinesPerPage) return;
        // Any lines missing between the last one and the caret are opened empty.
        pg->lines.resize(static_cast<size_t>(m_caretLine) + 1);
        m_caretColumn = 0;
    }
    std::string& s = pg->lines[static_cast<size_t>(m_caretLine)];
    // The column can be past the end, since TakePage replaces the text without moving the caret.
    m_caretColumn = std::clamp(m_caretColumn, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + m_caretColumn, c);
    // The caret must already be behind the new character when wrapFrom runs, as that decides
    // whether it moves to the next line.
    ++m_caretColumn;
    pg->modified = true;
    wrapFrom(m_caretPage, m_caretLine);
}

// Deletes the character before the caret, or at column 0 joins the line to the one above, which
// may be the last line of the page before. At the start of page 1 it does nothing.
void CBookGump::backspace()
{
    Page* pg = pageRecord(m_caretPage);
    if (!pg) return;
    std::string* s = caretText();
    if (s && m_caretColumn > 0) {
        m_caretColumn = std::min(m_caretColumn, static_cast<int>(s->size()));
        s->erase(static_cast<size_t>(m_caretColumn) - 1, 1);
        --m_caretColumn;
        pg->modified = true;
        return;
    }
    if (m_caretLine > 0) {
        const int prev = std::min(m_caretLine, static_cast<int>(pg->lines.size())) - 1;
        if (prev < 0) return;
        // The length before joining is the seam, where the caret ends up. If "town" joins "go to "
        // and still does not fit, wrapFrom parts them again and the caret stays at column 6 of the
        // upper line.
        const int join = static_cast<int>(pg->lines[static_cast<size_t>(prev)].size());
        if (s) {
            // The text must be copied before pullUp, which erases the string s points to.
            pg->lines[static_cast<size_t>(prev)] += *s;
            pullUp(m_caretPage, m_caretLine);
        }
        m_caretLine = prev;
        m_caretColumn = join;
        pg->modified = true;
        wrapFrom(m_caretPage, prev);
        return;
    }
    Page* before = pageRecord(m_caretPage - 1);
    if (!before) return;
    // A page without lines gets an empty one, so that back() below has something to refer to.
    if (before->lines.empty()) before->lines.emplace_back();
    const int joinLine = static_cast<int>(before->lines.size()) - 1;
    const int join = static_cast<int>(before->lines.back().size());
    const int from = m_caretPage;
    if (s) {
        before->lines.back() += *s;
        pullUp(from, 0);
    }
    before->modified = true;
    m_caretPage = from - 1;
    m_caretLine = joinLine;
    m_caretColumn = join;
    wrapFrom(m_caretPage, joinLine);
}

// Splits the line at the caret and puts the tail on a new line below; a line that no longer fits
// on the page goes on to the next one.
void CBookGump::enter()
{
    Page* pg = pageRecord(m_caretPage);
    if (!pg) return;
    // The caret may stand after the last line, which is opened before it can be split.
    if (static_cast<size_t>(m_caretLine) >= pg->lines.size()) pg->lines.resize(static_cast<size_t>(m_caretLine) + 1);
    std::string& s = pg->lines[static_cast<size_t>(m_caretLine)];
    m_caretColumn = std::clamp(m_caretColumn, 0, static_cast<int>(s.size()));
    std::string tail = s.substr(static_cast<size_t>(m_caretColumn));
    s.resize(static_cast<size_t>(m_caretColumn));
    pg->lines.insert(pg->lines.begin() + m_caretLine + 1, std::move(tail));
    pg->modified = true;
    // Moved before pushDown, so that the caret follows if its new line is the one handed to the
    // next page.
    ++m_caretLine;
    m_caretColumn = 0;
    pushDown(m_caretPage);
}

// Only Page Up and Page Down can take the caret out of the shown pair, after which followCaret
// turns the page. The arrows stay within the two pages, and left and right within one page.
void CBookGump::moveCaret(uint32_t key)
{
    const Page* pg = page(m_caretPage);
    if (!pg) return;
    auto count = [&](int n) {
        const Page* p = page(n);
        return p ? static_cast<int>(p->lines.size()) : 0;
    };
    auto length = [&](int n, int line) {
        const Page* p = page(n);
        return p && line >= 0 && static_cast<size_t>(line) < p->lines.size()
                   ? static_cast<int>(p->lines[static_cast<size_t>(line)].size())
                   : 0;
    };
    const bool onLeft = m_caretPage == m_pair;
    const int lines = count(m_caretPage);
    switch (key) {
    case kHome: m_caretColumn = 0; break;
    case kEnd: m_caretColumn = length(m_caretPage, m_caretLine); break;
    case kLeft:
        if (m_caretColumn > 0) {
            --m_caretColumn;
        } else if (m_caretLine > 0) {
            --m_caretLine;
            m_caretColumn = length(m_caretPage, m_caretLine);
        }
        break;
    case kRight:
        if (m_caretColumn < length(m_caretPage, m_caretLine)) {
            ++m_caretColumn;
        } else if (m_caretLine + 1 < lines && lineFits(m_caretLine + 1)) {
            ++m_caretLine;
            m_caretColumn = 0;
        }
        break;
    case kUp:
        if (m_caretLine > 0) {
            --m_caretLine;
        } else if (!onLeft && m_pair > 0) {
            m_caretPage = m_pair;
            const int n = count(m_caretPage);
            // Coming from the right page, the caret lands on the line after the left page's last,
            // or on the last one if the page has no room for more.
            m_caretLine = lineFits(n) ? n : std::max(n - 1, 0);
        }
        m_caretColumn = std::min(m_caretColumn, length(m_caretPage, m_caretLine));
        break;
    case kDown:
        // The <= lets the caret go one line past the text, where typing opens a new line; the
        // right arrow stops at the last existing line.
        if (m_caretLine + 1 <= lines && lineFits(m_caretLine + 1)) {
            ++m_caretLine;
        } else if (onLeft && m_right >= 0) {
            m_caretPage = m_pair + 1;
            m_caretLine = 0;
        }
        m_caretColumn = std::min(m_caretColumn, length(m_caretPage, m_caretLine));
        break;
    case kPageUp:
        if (m_caretLine > 0) {
            // The first press goes to the top line, and one made there goes to the page before.
            m_caretLine = 0;
        } else if (!onLeft && m_pair > 0) {
            m_caretPage = m_pair;
        } else if (onLeft && m_caretPage > 1) {
            m_caretPage -= 1;
        }
        m_caretColumn = std::min(m_caretColumn, length(m_caretPage, m_caretLine));
        break;
    case kPageDown: {
        // Page Down goes to the last line first, and from there to the next page, where the line
        // is cut to what that page has.
        const int last = std::max(lines - 1, 0);
        if (m_caretLine < last) {
            m_caretLine = last;
        } else if (m_caretPage + 1 <= m_pageCount) {
            m_caretPage += 1;
            m_caretLine = std::min(m_caretLine, std::max(count(m_caretPage) - 1, 0));
        }
        m_caretColumn = std::min(m_caretColumn, length(m_caretPage, m_caretLine));
        break;
    }
    default: break;
    }
}

void CBookGump::OnKeyPress(uint32_t key)
{
    if (!editable()) return;
    switch (key) {
    case 8: backspace(); break;
    case 13: enter(); break;
    // Delete is a step right followed by a backspace, so at a line's end it joins the next line.
    // Where the caret cannot step right, at the end of a page's last line, it does nothing, as a
    // backspace would then remove the wrong character.
    case kDelete: {
        const int page0 = m_caretPage, line0 = m_caretLine, col0 = m_caretColumn;
        moveCaret(kRight);
        if (m_caretPage != page0 || m_caretLine != line0 || m_caretColumn != col0) backspace();
        break;
    }
    case kPageUp: case kPageDown: case kEnd: case kHome: case kLeft: case kUp: case kRight: case kDown:
        moveCaret(key);
        break;
    default:
        // Only single-byte characters that the font can draw are inserted; other keys leave before
        // the redraw.
        if (key < 0x20 || key > 0xFF || !FontManager::HasChar(kFont, static_cast<int>(key))) return;
        insertChar(static_cast<char>(key));
        break;
    }
    // The pair is corrected before the redraw, because drawCaret shows nothing for a caret on
    // another pair.
    followCaret();
    RedrawPages();
}
