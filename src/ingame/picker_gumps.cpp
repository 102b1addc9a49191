/*
 * Shows three windows in which the server asks the player something, and sends back the reply. One
 * offers pictures in a strip that scrolls sideways, one offers lines of text with a tick each, and
 * one asks for typed text or a number. Each constructor sizes the window, renders its picture into
 * frame 0 and then adds the child controls, in that order, since the picture takes the window's
 * size. The picture strip replies from its destructor, so any way of closing it answers; the other
 * two reply in Ok or Cancel and then delete themselves, so nothing may touch them afterwards.
 */
#include "ingame/picker_gumps.h"

#include "base/report.h"
#include "config/config.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/toggle_control.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/text/input_control.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "window/surfaces.h"
#include "world/model/objectmanager.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The tags that newPicture allocates under. The destructors hand the same pair to FreeFrameTable,
// so a tag changed in one place must change in the other.
constexpr const char* kObjTable = "object picker framedata";
constexpr const char* kObjFrame = "object picker frame";
constexpr const char* kStringTable = "string picker framedata";
constexpr const char* kStringFrame = "string picker frame";
constexpr const char* kQueryTable = "string query framedata";
constexpr const char* kQueryFrame = "string query frame";

// Both edges belong to the strip, hence the 1 added to each difference.
constexpr int kStripWidth = CObjPickerGump::kStripRight - CObjPickerGump::kStripLeft + 1;
constexpr int kStripHeight = CObjPickerGump::kStripBottom - CObjPickerGump::kStripTop + 1;

// Without a connection the message is dropped and the window still closes as usual.
void send(PacketBuffer& m)
{
    if (CClientSock* sock = currentConnection()) sock->SendPacket(m);
}

// The index counts from 1. Index 0 with graphic and hue 0 is the reply for a menu left without a
// choice.
void sendChoice(uint32_t serial, uint16_t id, int index, uint16_t graphic, uint16_t hue)
{
    PacketStorage<kPickerChoiceLength> m;
    BuildPickerChoice(m, serial, id, static_cast<uint16_t>(index), graphic, hue);
    send(m);
}

// A picture of the gump's size under the tag, cleared, as frame 0.
GumpBitmap* newPicture(CGump* g, const char* tableTag, const char* frameTag)
{
    // Needs g->width and g->height already set. The table or the picture may come out null, so
    // callers test the result or fetch frame 0 again and test that.
    MakeFrameTable(g, 1, tableTag);
    GumpBitmap* p = g->frames ? NewFramePicture(g->width, g->height, frameTag) : nullptr;
    // Pixel 0 is what opaqueAt takes for a hole, so places the art leaves unpainted must start as
    // 0 and not as leftover memory.
    if (p) std::memset(p->pixels(), 0, static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * sizeof(uint16_t));
    if (g->frames) g->frames[0].picture = p;
    return p;
}

// The bounds are tested before the pixel is read, so points outside the picture, or a window
// without one, simply count as not hit.
bool opaqueAt(const CGump* g, int px, int py)
{
    const GumpBitmap* p = g->framePicture(0);
    return p && px >= 0 && py >= 0 && px < p->width && py < p->height && p->pixels()[py * p->width + px] != 0;
}

// The height of a text wrapped at the width, at least one line.
int wrappedHeight(int font, const std::string& text, int wrapWidth)
{
    // The font's line height is the floor: an empty text skips the wrap calculation and still gets
    // a row one line high, which leaves room for its tick.
    int lineHeight = 0, baseline = 0;
    FontManager::LineMetrics(font, lineHeight, baseline);
    int w = 0, h = 0, b = 0;
    if (!text.empty()) FontManager::CalcInfoWrap(font, text.c_str(), wrapWidth, &w, &h, &b, 0);
    return std::max(h, lineHeight);
}

// An entry's static art: its graphic's, or art 0x4000 in its place; null for a graphic past the
// item range or when neither exists. Valid until the next art fetch.
const ArtItem* entryArt(uint16_t graphic)
{
    if (graphic > 0x4000) return nullptr;
    const ArtItem* a = SkipDrawHandler::GetArt(graphic + 0x4000);
    // Falling back to a substitute picture keeps an entry without art visible and clickable; with
    // null it would take no room in the strip and could not be chosen.
    return a ? a : SkipDrawHandler::GetArt(0x4000);
}

}  // namespace

// ---- CObjPickerGump

CObjPickerGump::CObjPickerGump(int px, int py, const std::string& question, uint32_t menuSerial, uint16_t menuId,
                               std::vector<PickerEntry> entries)
    : m_menuSerial(menuSerial), m_menuId(menuId), m_entries(std::move(entries)), m_question(question)
{
    debugName = kDebugName;
    x = normalX = px;
    y = normalY = py;
    artId = kArt;
    // Both cuts take from the end, so the entries kept hold their places and the index sent back
    // still matches the server's list.
    if (m_question.size() > static_cast<size_t>(kQuestionChars)) m_question.resize(kQuestionChars);
    if (m_entries.size() > static_cast<size_t>(kMaxEntries)) m_entries.resize(kMaxEntries);
    // Entries that came without a text get the tile's name, which HandleMouseMove shows in the
    // label. When there is no name either, the text stays empty and so does the label.
    for (PickerEntry& e : m_entries)
        if (e.text.empty())
            if (const char* name = CObjectManager::GetTileName(e.graphic, false)) e.text = name;
    SizeToGumpArt(this, kArt);
    if (GumpBitmap* p = newPicture(this, kObjTable, kObjFrame)) {
        GumpArtDraw(CopySpan, kArt, 0, 0, p->pixels(), width, height);
        int lineHeight = 0, baseline = 0;
        FontManager::LineMetrics(kFont, lineHeight, baseline);
        if (!m_question.empty())
            FontManager::Drawstring(39, 18 + baseline, kFont, kHue, m_question.c_str(), p, Rect{0, 0, width, height});
    }
    // Comes after the background art, which would otherwise paint over the strip.
    renderStrip();

    // Starts empty; HandleMouseMove fills it with the text of the entry under the pointer.
    m_label = new CInputControlGump(kGivenSizeField, 39, 103, this, 218, 16, kInputText, kLabelChars, kFont, kHue,
                                    false, false, false);
    CGumpManager::AddGump(m_label, this);
    // Makes an auto-repeating button from a left and a right edge. Repeats that arrive during a
    // scroll are ignored by ScrollLeft and ScrollRight, so holding the button moves the strip one
    // entry at a time.
    auto scroll = [this](int x1, int x2, bool left) {
        auto* b = new CButtonGump(x1, 61, x2, 79, this, CButtonGump::kAutoRepeat, 0,
                                  [left](CGump* g) {
                                      if (!g) return;
                                      auto* picker = static_cast<CObjPickerGump*>(g);
                                      if (left) picker->ScrollLeft();
                                      else picker->ScrollRight();
                                  },
                                  0);
        CGumpManager::AddGump(b, this);
    };
    scroll(22, 35, true);
    scroll(261, 274, false);
}

// The reply is sent here, so closing by a right click, by a choice or by any other deletion
// answers exactly once. m_chosen counts from 1: with 3 the third entry, m_entries[2], is sent;
// with 0 the reply is the empty one.
CObjPickerGump::~CObjPickerGump()
{
    MouseManager::ReleaseCaptureIf(this);
    if (m_chosen > 0 && m_chosen <= static_cast<int>(m_entries.size())) {
        const PickerEntry& e = m_entries[static_cast<size_t>(m_chosen - 1)];
        sendChoice(m_menuSerial, m_menuId, m_chosen, e.graphic, e.hue);
    } else {
        sendChoice(m_menuSerial, m_menuId, 0, 0, 0);
    }
    FreeFrameTable(this, {kObjFrame}, kObjTable);
}

// The width by which renderStrip moves on after an entry, so EntryAt finds entries where they were
// drawn. It is 0 for an index out of range and for an entry without art.
int CObjPickerGump::EntryWidth(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return 0;
    const ArtItem* a = entryArt(m_entries[static_cast<size_t>(index)].graphic);
    return a ? a->width() : 0;
}

// The scroll arithmetic needs a positive width, so an entry that draws nothing counts as
// kNoArtWidth wide.
int CObjPickerGump::scrollWidth(int index) const
{
    const int w = EntryWidth(index);
    return w > 0 ? w : kNoArtWidth;
}

// Draws the entries from m_first on into a buffer of the strip's size, then copies that over the
// picture. The buffer starts filled with the strip's colour, which wipes the previous scroll
// position.
void CObjPickerGump::renderStrip()
{
    GumpBitmap* p = framePicture(0);
    // The row copies at the end have no bounds check of their own, so a picture too small to hold
    // the strip must stop here.
    if (!p || p->width < kStripRight + 1 || p->height < kStripBottom + 1) return;
    std::vector<uint16_t> strip(static_cast<size_t>(kStripWidth) * kStripHeight, kStripColour);
    // The draw target is shared by everything that draws art, so it is saved here and put back
    // before the local buffer goes away.
    uint16_t* oldTarget = SkipDrawHandler::target();
    const int oldPitch = SkipDrawHandler::targetPitch();
    const ptrdiff_t oldOrigin = SkipDrawHandler::targetOrigin();
    SkipDrawHandler::SetTarget(strip.data(), kStripWidth);
    const Rect clip{0, 0, kStripWidth, kStripHeight};
    // In a scroll m_offset is how many pixels of the first entry are hidden at the left: with 10
    // it is drawn from -10 and the clip cuts those columns off.
    int sx = m_scrolling ? -m_offset : 0;  // strip coordinates: 0 is the strip's left edge
    for (size_t i = static_cast<size_t>(std::max(m_first, 0)); i < m_entries.size() && sx < kStripWidth; ++i) {
        const PickerEntry& e = m_entries[i];
        const ArtItem* a = entryArt(e.graphic);
        if (!a) continue;
        const int w = a->width(), h = a->height();
        // A picture 20 pixels lower than the strip starts 10 down, in the middle; one as high or
        // higher starts at the top and loses its lower part to the clip.
        const int sy = h < kStripHeight ? (kStripHeight - h) / 2 : 0;
        // A hue past the table draws the art unhued.
        const int hueIndex = e.hue ? HueManager::HueIndex(e.hue) : -1;
        SpanCallback span = CopySpan;
        if (hueIndex >= 0) {
            // The hue is state shared by the spans, so it is set again for each hued entry just
            // before that entry is drawn.
            SetSpanHue(hueIndex);
            span = HueSpan;
        }
        SkipDrawHandler::DrawClipped(span, a, clip, sx, sy);
        sx += w;
    }
    SkipDrawHandler::SetTarget(oldTarget, oldPitch, oldOrigin);
    // The art spans write 5-5-5.
    if (config().use565)
        for (uint16_t& v : strip) v = Pixel555To565(v);
    // Copied row by row, because a row of the picture is longer than a row of the strip.
    for (int row = 0; row < kStripHeight; ++row)
        std::memcpy(p->pixels() + static_cast<size_t>(kStripTop + row) * p->width + kStripLeft,
                    strip.data() + static_cast<size_t>(row) * kStripWidth, kStripWidth * sizeof(uint16_t));
}

// Finds the entry by taking widths off the distance from the strip's left edge until it turns
// negative. With widths 30 and 44, a point 35 in leaves 5, then -39, so it is the second entry; a
// point exactly 30 in is the second too. In a scroll nothing is hit, as the pictures are not at
// their resting places.
int CObjPickerGump::EntryAt(int px, int py) const
{
    if (m_scrolling) return -1;
    if (px < kStripLeft || px > kStripRight || py < kStripTop || py > kStripBottom) return -1;
    int rest = px - kStripLeft;
    for (int i = std::max(m_first, 0); i < static_cast<int>(m_entries.size()); ++i) {
        const int w = EntryWidth(i);
        if (w == 0) continue;
        rest -= w;
        if (rest < 0) return i;
    }
    return -1;
}

void CObjPickerGump::ScrollLeft()
{
    if (m_scrolling || m_first <= 0) return;
    // The entry coming in becomes the first at once, so that it is drawn while it slides in, with
    // all but one pixel of it hidden at first.
    --m_first;
    const int w = scrollWidth(m_first);
    // For a width of 44 the offset starts at 43 and the speed is (44 - 6) / 4 = 9. Update then
    // takes it through 34, 25, 16 and 7 and ends the scroll on the fifth step.
    m_offset = w - 1;
    // At least a pixel a step: a narrow picture would otherwise never finish its scroll.
    m_speed = std::max(1, (w - 6) / 4);
    m_leftward = true;
    m_scrolling = true;
    renderStrip();
}

void CObjPickerGump::ScrollRight()
{
    // The last entry may become the first one shown, but the strip goes no further.
    if (m_scrolling || m_first + 1 >= static_cast<int>(m_entries.size())) return;
    // m_first stays as it is while its entry slides out; Update moves it on at the end. For a
    // width of 44 the offset runs 1, 10, 19, 28, 37 and then passes the end.
    m_offset = 1;
    m_speed = std::max(1, (scrollWidth(m_first) - 6) / 4);
    m_leftward = false;
    m_scrolling = true;
    renderStrip();
}

void CObjPickerGump::finishScroll()
{
    m_scrolling = false;
    m_offset = 0;
}

// Takes one step of a running scroll. The step drops to 3 pixels near the end, and finishScroll
// sets the offset to 0, so overshooting does no harm.
void CObjPickerGump::Update()
{
    if (!m_scrolling) return;
    if (m_leftward) {
        m_offset -= m_offset > 6 ? m_speed : 3;
        if (m_offset <= 0) finishScroll();
    } else {
        const int w = scrollWidth(m_first);
        m_offset += m_offset < w - 6 ? m_speed : 3;
        if (m_offset >= w - 1) {
            // Moved on only now that the old first entry is out of sight. With the offset back at
            // 0 the next entry stands where the sliding had brought it, give or take the last
            // step.
            ++m_first;
            finishScroll();
        }
    }
    // The finishing step is rendered too, so the strip comes to rest with its first entry flush at
    // the left edge.
    renderStrip();
}

void CObjPickerGump::Draw(const Rect& rect) { DrawFrameZero(rect); }

bool CObjPickerGump::IsPointInside(int px, int py) { return opaqueAt(this, px, py); }

void CObjPickerGump::OnLButtonDown(int px, int py)
{
    BringToFront(false);
    dragAnchorX = px;
    dragAnchorY = py;
    m_held = true;
    m_clicks.press(px, py);
}

// The pointer and the anchor are both relative to the window. Once the window has moved, the
// pointer is over the anchor again, so the anchor is not updated during the drag.
void CObjPickerGump::OnMouseDrag(int px, int py)
{
    if (!m_held) return;
    m_clicks.moved(px, py);
    MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CObjPickerGump::OnMouseUpdate() { m_clicks.tick(); }

void CObjPickerGump::OnLButtonUp(int px, int py)
{
    m_held = false;
    // Called on each release, also when the result will not count, so that the click tracker sees
    // the button go up.
    const bool doubleClick = m_clicks.release();
    if (doubleClick && !m_clicks.dragging()) {
        const int entry = EntryAt(px, py);
        if (entry >= 0) {
            // Must be set before the window closes, because the destructor reads it to build the
            // reply. The 1 added keeps the first entry apart from 0, no choice.
            m_chosen = entry + 1;
            OnRButtonUp(px, py);  // the window goes and answers
            // The window may be deleted by now, so no member can be used after the close; the
            // destructor lets go of the mouse.
            return;
        }
    }
    MouseManager::ReleaseCaptureIf(this);
}

// Closes with m_chosen untouched, so after a plain right click the destructor sends the reply
// without a choice.
void CObjPickerGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

void CObjPickerGump::HandleMouseMove(int px, int py)
{
    CGump::HandleMouseMove(px, py);
    const int entry = EntryAt(px, py);
    // The label is rendered again only when the pointer passes to another entry. Leaving the
    // entries gives -1, which empties it.
    if (entry == m_hovered) return;
    m_hovered = entry;
    std::string text = entry >= 0 ? m_entries[static_cast<size_t>(entry)].text : std::string();
    if (text.size() > static_cast<size_t>(kLabelChars)) text.resize(kLabelChars);
    if (m_label) {
        m_label->SetText(text.c_str());
        m_label->Redraw();
    }
}

// ---- CStringPickerGump

CStringPickerGump::CStringPickerGump(const std::string& question, uint32_t menuSerial, uint16_t menuId,
                                     const std::vector<PickerEntry>& entries)
    : m_menuSerial(menuSerial), m_menuId(menuId)
{
    debugName = kDebugName;
    const size_t count = std::min(entries.size(), static_cast<size_t>(kMaxEntries));
    m_question = question;
    m_questionHeight = wrappedHeight(kFont, question, kWidth - 40);
    // The 106 is the 36 pixels from the question to the first row plus the 70 kept below the list
    // for the buttons. With a question of 16 and three rows of 16 the height is 16 + 106 + 3 * 22
    // = 188.
    int h = m_questionHeight + 106;
    for (size_t i = 0; i < count; ++i) {
        m_texts.push_back(entries[i].text);
        m_rowHeights.push_back(wrappedHeight(kFont, entries[i].text, 330));
        h += m_rowHeights.back() + 6;
    }
    const ScreenSurfaces& screen = screenSurfaces();
    // A window taller than the screen would hide its last entries and its buttons below it.
    m_scrolls = screen.height > 0 && h > screen.height;
    width = pitch = kWidth;
    height = m_scrolls ? screen.height : h;
    // Centred on the screen; a window larger than the screen starts at 0 so that its top left
    // corner stays in view.
    x = normalX = std::max(0, (screen.width - width) / 2);
    y = normalY = std::max(0, (screen.height - height) / 2);
    newPicture(this, kStringTable, kStringFrame);
    for (size_t i = 0; i < count; ++i) {
        // The ticks are made at y 0 and placed by layOut. m_ticks, m_graphics, m_texts and
        // m_rowHeights run in parallel, one element per entry, and must stay the same length.
        auto* tick = new CToggleControlGump(20, 0, this, kTickOff, kTickOn, kFont, kHue, nullptr, 0, kTickOff, kTickOn);
        CGumpManager::AddGump(tick, this);
        m_ticks.push_back(tick);
        m_graphics.push_back(entries[i].graphic);
    }
    if (m_scrolls) {
        // In the frame's right margin, beside the texts' column (from x 50, 330 wide).
        int arrowW = 0, arrowH = 0;
        GumpArtGetSize(kDownArrow, &arrowW, &arrowH);
        const int arrowX = std::max(0, width - 10 - arrowW);
        // The up arrow starts level with the first row, and the down arrow ends at the bottom of
        // the list, 70 pixels above the window's edge.
        auto* up = new CButtonGump(arrowX, m_questionHeight + 36, this, CButtonGump::kAutoRepeat, 0,
                                   [](CGump* g) {
                                       if (g) static_cast<CStringPickerGump*>(g)->Scroll(-1);
                                   },
                                   kUpArrow, kUpArrowDown, 0);
        CGumpManager::AddGump(up, this);
        auto* down = new CButtonGump(arrowX, height - 70 - arrowH, this, CButtonGump::kAutoRepeat, 0,
                                     [](CGump* g) {
                                         if (g) static_cast<CStringPickerGump*>(g)->Scroll(1);
                                     },
                                     kDownArrow, kDownArrowDown, 0);
        CGumpManager::AddGump(down, this);
    }
    // Needs the ticks to exist, as it places them and draws the texts beside them.
    layOut();
    auto* cancel = new CButtonGump(40, buttonsY(), this, CButtonGump::kPush, 0,
                                   [](CGump* g) {
                                       if (g) static_cast<CStringPickerGump*>(g)->Cancel();
                                   },
                                   kCancelUp, kCancelDown, 0);
    CGumpManager::AddGump(cancel, this);
    auto* ok = new CButtonGump(160, buttonsY(), this, CButtonGump::kPush, 0,
                               [](CGump* g) {
                                   if (g) static_cast<CStringPickerGump*>(g)->Ok();
                               },
                               kOkUp, kOkDown, 0);
    CGumpManager::AddGump(ok, this);
}

CStringPickerGump::~CStringPickerGump()
{
    MouseManager::ReleaseCaptureIf(this);
    // Cleared only if this window holds the modal place: a pointer to a deleted window must not
    // stay there, and another window's claim must not be lost.
    if (CGumpManager::modalGump() == this) CGumpManager::setModalGump(nullptr);
    FreeFrameTable(this, {kStringFrame}, kStringTable);
}

// Draws the background, the question and the rows from m_first on, and places the ticks to match.
// It runs again after each scroll; painting the background first removes the old texts.
void CStringPickerGump::layOut()
{
    GumpBitmap* p = framePicture(0);
    const Rect clip{0, 0, width, height};
    if (p) {
        DrawGumpBackground(kBackground, p, true);
        if (!m_question.empty())
            FontManager::DrawstringBuf(20, 16, kFont, kHue, m_question.c_str(), width - 40, p, clip, 0, 0, false);
    }
    // The rows end 70 pixels above the bottom, over the buttons.
    const int listBottom = height - 70;
    int rowY = m_questionHeight + 36;
    // Turns false at the first row that does not fit, so that a shorter row further down cannot be
    // shown with a gap in the order.
    bool room = true;
    for (size_t i = 0; i < m_ticks.size(); ++i) {
        CToggleControlGump* tick = m_ticks[i];
        // The first row is shown even when it is higher than the list, or the window could come up
        // with no entry at all.
        const bool shown = static_cast<int>(i) >= m_first && room &&
                           (!m_scrolls || rowY + m_rowHeights[i] <= listBottom || static_cast<int>(i) == m_first);
        // Hiding a tick leaves its state alone, so a choice scrolled out of sight still stands
        // when Ok is pressed.
        tick->visible = shown;
        if (!shown) {
            if (static_cast<int>(i) >= m_first) room = false;
            continue;
        }
        tick->x = 20;
        tick->y = rowY;
        if (p && !m_texts[i].empty())
            FontManager::DrawstringBuf(50, rowY + 2, kFont, kHue, m_texts[i].c_str(), 330, p, clip, 0, 0, false);
        rowY += m_rowHeights[i] + 6;
    }
}

int CStringPickerGump::shownCount() const
{
    return static_cast<int>(std::count_if(m_ticks.begin(), m_ticks.end(), [](const CGump* t) { return t->visible; }));
}

void CStringPickerGump::Scroll(int rows)
{
    if (!m_scrolls) return;
    // The furthest first entry is the one from which the rest of the list fits (rows of their
    // height and 6 pixels between them).
    const int room = height - 70 - (m_questionHeight + 36) + 6;
    int last = static_cast<int>(m_ticks.size()) - 1;
    int used = last >= 0 ? m_rowHeights[static_cast<size_t>(last)] + 6 : 0;
    // Walks back from the last row for as long as the rows up to the end fit; where it stops is
    // the furthest the list may scroll.
    while (last > 0 && used + m_rowHeights[static_cast<size_t>(last - 1)] + 6 <= room) {
        --last;
        used += m_rowHeights[static_cast<size_t>(last)] + 6;
    }
    const int first = std::clamp(m_first + rows, 0, std::max(last, 0));
    // At either end of the list the repeating arrow changes nothing, and the picture is not drawn
    // again.
    if (first == m_first) return;
    m_first = first;
    layOut();
}

void CStringPickerGump::Draw(const Rect& rect) { DrawFrameZero(rect); }

bool CStringPickerGump::IsPointInside(int px, int py) { return opaqueAt(this, px, py); }

void CStringPickerGump::OnLButtonDown(int px, int py)
{
    BringToFront(false);
    dragAnchorX = px;
    dragAnchorY = py;
    m_held = true;
    m_clicks.press(px, py);
}

void CStringPickerGump::OnLButtonUp(int, int)
{
    m_held = false;
    // Ends the click; the result is not used, since a double click chooses nothing in this window.
    m_clicks.release();
    MouseManager::ReleaseCaptureIf(this);
}

void CStringPickerGump::OnMouseDrag(int px, int py)
{
    if (!m_held) return;
    m_clicks.moved(px, py);
    MoveBy(px - dragAnchorX, py - dragAnchorY, true);
}

void CStringPickerGump::OnMouseUpdate() { m_clicks.tick(); }

void CStringPickerGump::OnRButtonUp(int, int) { Cancel(); }

// Keeps the ticks exclusive. It runs after the tick has changed, so a state of 0 means the player
// clicked the chosen one, which is put back on; otherwise the others are cleared. Children that
// are not ticks are ignored.
void CStringPickerGump::OnChildChanged(CGump* child)
{
    auto it = std::find(m_ticks.begin(), m_ticks.end(), child);
    if (it == m_ticks.end()) return;
    CToggleControlGump* tick = *it;
    if (!tick->state) {
        // A tick is turned off only by choosing another.
        tick->state = 1;
        tick->Redraw();
        return;
    }
    for (CToggleControlGump* other : m_ticks)
        if (other != tick && other->state) {
            other->state = 0;
            other->Redraw();
        }
}

// Sends the ticked row, counted from 1, with its graphic and hue 0: the second row goes out as
// index 2 with m_graphics[1]. With nothing ticked it opens a notice and the window stays.
void CStringPickerGump::Ok()
{
    for (size_t i = 0; i < m_ticks.size(); ++i)
        if (m_ticks[i]->state) {
            sendChoice(m_menuSerial, m_menuId, static_cast<int>(i + 1), m_graphics[i], 0);
            MouseManager::ReleaseCaptureIf(this);
            delete this;
            // The loop must not go on, as its members went with the window.
            return;
        }
    CGumpManager::OpenWaitingGump(kMustChoose);
}

// Sends the reply without a choice. It is sent here because this window's destructor sends
// nothing.
void CStringPickerGump::Cancel()
{
    sendChoice(m_menuSerial, m_menuId, 0, 0, 0);
    MouseManager::ReleaseCaptureIf(this);
    delete this;
}

// ---- CStringQueryGump

CStringQueryGump::CStringQueryGump(uint32_t serial, uint16_t id, const std::string& caption, uint8_t flags,
                                   uint8_t style, uint32_t maximum, const std::string& description)
    : m_serial(serial), m_id(id), m_style(style), m_flags(flags)
{
    debugName = kDebugName;
    x = normalX = kX;
    y = normalY = kY;
    artId = kArt;
    SizeToGumpArt(this, kArt);
    if (GumpBitmap* p = newPicture(this, kQueryTable, kQueryFrame)) {
        GumpArtDraw(CopySpan, kArt, 0, 0, p->pixels(), width, height);
        if (!caption.empty())
            FontManager::DrawstringBuf(kCaptionX, kCaptionY, kTextFont, kHue, caption.c_str(), width - 120, p,
                                       Rect{0, 0, width, kDescriptionBaseline - 16}, 0, 0, false);
        // The description is the field's label: one line standing on the field, shortened with dots
        // where it would pass the window's margin.
        if (!description.empty())
            FontManager::DrawStringBufEllips(kDescriptionX, kDescriptionBaseline, kTextFont, kHue, description.c_str(), p,
                                             Rect{0, 0, width - kDescriptionX, height});
    }
    if (style == kTextField || style == kNumberField) {
        // The server's limit is unsigned and the field takes a signed one, so it is capped before
        // the cast: for a number field 0xFFFFFFFF becomes 2147483647 and not -1.
        const int32_t most = style == kTextField ? static_cast<int32_t>(std::min<uint32_t>(maximum, kMaxText))
                                                 : static_cast<int32_t>(std::min<uint32_t>(maximum, INT32_MAX));
        m_field = new CInputControlGump(kArtSizedField, kFieldX, kFieldY, this, kFieldArt, 0,
                                        style == kTextField ? kInputText : kInputNumber, most, kFieldFont, kHue, true,
                                        false, 0);
        m_field->hoverArt = kFieldHover;
        m_field->highlightArt = kFieldHighlight;
        m_field->leftMargin = 12;
        m_field->topMargin = 5;
        // The hover and highlight arts and the margins are set after construction, so the field is
        // rendered again to take them in.
        m_field->Redraw();
        CGumpManager::AddGump(m_field, this);
    } else {
        // Any other style is recorded as having no field; m_field is then null and Reply gives an
        // empty text.
        m_style = kNoField;
    }
    auto button = [this](int bx, int32_t up, int32_t down, int32_t hover, bool ok) {
        auto* b = new CButtonGump(bx, kButtonsY, this, CButtonGump::kPush, 0,
                                  [ok](CGump* g) {
                                      if (!g) return;
                                      auto* q = static_cast<CStringQueryGump*>(g);
                                      if (ok) q->Ok();
                                      else q->Cancel();
                                  },
                                  up, down, 0);
        b->hoverArt = hover;
        CGumpManager::AddGump(b, this);
    };
    // A query that must be answered gets a single OK button in its own place, and OnEscape does
    // nothing for it.
    if (cancelAllowed()) {
        button(kOkX, kOkUp, kOkDown, kOkHover, true);
        button(kCancelX, kCancelUp, kCancelDown, kCancelHover, false);
    } else {
        button(kLoneOkX, kOkUp, kOkDown, kOkHover, true);
    }
    CGumpManager::setModalGump(this);
    // With no field the window takes the keys itself, and OnKeyPress turns Enter and Escape into
    // their actions.
    CGumpManager::SetFocusGump(m_field ? static_cast<CGump*>(m_field) : this);
}

CStringQueryGump::~CStringQueryGump()
{
    MouseManager::ReleaseCaptureIf(this);
    if (CGumpManager::modalGump() == this) CGumpManager::setModalGump(nullptr);
    FreeFrameTable(this, {kQueryFrame}, kQueryTable);
}

void CStringQueryGump::Draw(const Rect& rect) { DrawFrameZeroClipped(rect); }

// The whole rectangle takes the mouse, transparent pixels included, unlike the two pickers.
bool CStringQueryGump::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CStringQueryGump::OnLButtonDown(int px, int py) { DragGumpOnLButtonDown(px, py, m_dragging); }

void CStringQueryGump::OnLButtonUp(int, int) { DragGumpOnLButtonUp(m_dragging); }

void CStringQueryGump::OnMouseDrag(int px, int py) { DragGumpOnMouseDrag(px, py, m_dragging); }

// A right click does not close a query: it only lets go of the mouse.
void CStringQueryGump::OnRButtonUp(int, int) { ReleaseCaptureHandler(); }

void CStringQueryGump::OnKeyPress(uint32_t key)
{
    // The keys reach the window itself only while it has no field.
    if (key == inputkey::Enter) OnEnter();
    else if (key == inputkey::Escape) OnEscape();
}

void CStringQueryGump::OnEscape()
{
    if (cancelAllowed()) Cancel();
}

// Takes the keyboard back when the focus has gone to nobody while this window is modal. A focus
// that another gump holds is left alone.
void CStringQueryGump::Update()
{
    if (CGumpManager::modalGump() == this && !CGumpManager::focusGump())
        CGumpManager::SetFocusGump(m_field ? static_cast<CGump*>(m_field) : this);
}

// A number is sent as decimal text, so 42 goes out as "42".
std::string CStringQueryGump::Reply() const
{
    if (!m_field) return std::string();
    if (m_style == kNumberField) return std::to_string(m_field->number);
    return m_field->GetText();
}

// Sends the reply and closes the window. The text is copied out of the field first, and it goes
// along with a cancel (type 0) just as with an OK (type 1).
void CStringQueryGump::answer(uint8_t type)
{
    const std::string text = Reply();
    PacketStorage<kQueryAnswerCap> m;
    BuildQueryAnswer(m, m_serial, m_id, type, text.c_str());
    send(m);
    MouseManager::ReleaseCaptureIf(this);
    delete this;
}

void CStringQueryGump::Ok() { answer(1); }

void CStringQueryGump::Cancel() { answer(0); }
