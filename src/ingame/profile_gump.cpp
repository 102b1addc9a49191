/*
 * Paints the profile window and edits its biography. paint() lays the title, the biography and the
 * server's text from top to bottom into frame 0, shifted up by scroll, and works out how far they
 * can scroll; Redraw() runs it and sets the thumb from the result, while OnThumbDrag() goes from
 * thumb to scroll. A release on the open window of an editable profile takes the keyboard focus
 * and sets editing; keys then change the biography at caret and repaint, until CommitFocus() ends
 * it. The destructor sends the biography only when it differs from the copy kept at construction.
 */
#include "ingame/profile_gump.h"

#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_field.h"
#include "ingame/strip_window.h"
#include "net/builders.h"
#include "net/client_sock.h"

#include <algorithm>

namespace {

// Height of the caret's line, used to see whether the caret has sunk below the text area.
constexpr int kLineHeight = 18;

std::u16string cut(std::u16string s, size_t n)
{
    if (s.size() > n) s.resize(n);
    return s;
}

// The UTF-16 font 1 for the window's texts, the one in use given back afterwards.
class FontOne {
public:
    FontOne() : m_old(UnicodeGetFont()) { UnicodeSetFont(1); }
    ~FontOne() { UnicodeSetFont(m_old); }
    FontOne(const FontOne&) = delete;
    FontOne& operator=(const FontOne&) = delete;

private:
    int m_old;
};

// Height of the text in the current font when wrapped, so it has to run under the same font and
// wrap width as the drawing. Empty text takes no height, which lets paint() add it without a test.
int wrappedHeight(const std::u16string& text, int wrap)
{
    if (text.empty()) return 0;
    int w = 0, h = 0, z = 0;
    UnicodeCalcInfo(text.c_str(), std::max(wrap, 1), &w, &h, &z);
    return h;
}

}  // namespace

void RequestProfile(uint32_t serial)
{
    PacketStorage<kProfileRequestLength> m;
    BuildProfileRequest(m, serial);
    sendToCurrentConnection(m);
}

// Walks the top-level list. The IsProfileGump() test has to come before the cast, as the list
// holds gumps of other types too.
CProfileGump* CProfileGump::Find(uint32_t s)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsProfileGump() && static_cast<CProfileGump*>(g)->serial == s) return static_cast<CProfileGump*>(g);
    return nullptr;
}

CProfileGump::CProfileGump(const std::string& t, const std::u16string& h, const std::u16string& b, bool e,
                           uint32_t s)
    : CGump(170, 90, nullptr, nullptr, 2, std::max(GumpArtWidth(kStripArt), 1), kHeight)
{
    debugName = kDebugName;
    editable = e ? 1 : 0;
    serial = s;
    // Widens each byte to one UTF-16 unit. Going through unsigned char keeps byte 0xE9 at 0x00E9;
    // a signed char would turn it into 0xFFE9.
    for (unsigned char c : t.substr(0, kMaxUnits)) title.push_back(static_cast<char16_t>(c));
    // Both copies are cut alike, so a text shortened here does not count as an edit when the
    // window closes.
    header = headerAsReceived = cut(h, kMaxUnits);
    biography = biographyAsReceived = cut(b, kMaxUnits);
    caret = static_cast<int32_t>(editedText().size());
    artId = -1;
    minimizedWidth = GumpArtWidth(kMinimizedArt);
    minimizedHeight = GumpArtHeight(kMinimizedArt);
    if (minimizedWidth > 0 && minimizedHeight > 0) {
        frames[1].picture = NewGumpBitmap(minimizedWidth, minimizedHeight, "frame pBMP");
        if (frames[1].picture)
            GumpArtDraw(CopySpan, kMinimizedArt, 0, 0, frames[1].picture->pixels(), minimizedWidth, minimizedHeight);
    }
    // The thumb's travel and the resize button both stand off the bottom edge by the resize art's
    // height.
    const int h94 = GumpArtHeight(kResizeArt);
    slider = new CThumbGump(256, 72, true, height - h94 - 56, this, kThumbArt);
    CGumpManager::AddGump(slider, this);
    CGumpManager::AddGump(new CButtonGump(137, 0, this, CButtonGump::kPush, 0,
                                          [](CGump* w) { if (w) w->Minimize(); }, kMinimizeArt, 0, 0),
                          this);
    auto* resize = new CButtonGump(137, height - h94 - 3, this, CButtonGump::kPush, 0, OpenResizeFixedWidth220,
                                   kResizeArt, kResizeHoverArt, 0);
    resize->hoverArt = kResizeHoverArt;
    CGumpManager::AddGump(resize, this);
    // Needs the slider made above, since it hands it on and then paints the first picture; the
    // window joins the top-level list only after that.
    Resize(width, height, 0);
    CGumpManager::AddGump(this);
}

CProfileGump::~CProfileGump()
{
    // Typing that was undone again leaves the two texts equal, and nothing is sent. Without a live
    // connection the edit is dropped.
    if (editable && biography != biographyAsReceived) {
        CClientSock* sock = currentConnection();
        if (sock && sock->isConnected()) {
            PacketStorage<kProfileUpdateCap> m;
            BuildProfileUpdate(m, serial, biography.c_str(), static_cast<uint32_t>(biography.size()));
            sock->SendPacket(m);
        }
    }
}

void CProfileGump::Resize(int w, int h, int)
{
    // The picture is painted again afterwards because the wrap widths, the clip and the largest
    // scroll all follow the window's size.
    ResizeStripWindow(*this, w, h, false, slider, true);
    Redraw();
}

// Draws a rule from three consecutive arts: left end, repeated middle, right end. The right end
// closes 45 pixels short of the window's edge: at width 300 with a 20 pixel end piece, rightX is
// 235 and the rule ends at 255. middleDrop lowers the middle pieces only.
void CProfileGump::drawDivider(GumpBitmap* p, int y, int32_t leftArt, int middleDrop)
{
    const int32_t middleArt = leftArt + 1, rightArt = leftArt + 2;
    const int rightX = 40 + width - 85 - GumpArtWidth(rightArt);
    const int mw = GumpArtWidth(middleArt);
    GumpArtDraw(CopySpan, leftArt, 40, y, p->pixels(), p->width, p->height);
    // A middle art of width 0 would keep the loop below from advancing.
    if (mw > 0) {
        // The clip stops the last middle piece from running under the right end when the gap is no
        // multiple of its width.
        const Rect band{0, 0, rightX, p->height};
        for (int x = 40 + GumpArtWidth(leftArt); x < rightX; x += mw)
            GumpArtDrawClipped(CopySpan, middleArt, band, x, y + middleDrop, p->pixels(), p->width, p->height);
    }
    GumpArtDraw(CopySpan, rightArt, rightX, y, p->pixels(), p->width, p->height);
}

// Renders at the current scroll, then computes the scroll the result calls for and returns true
// when it differs. y starts with the scroll subtracted, so s + y is the unscrolled end of the
// text: at height 300, an end at 400 unscrolled, or at 350 with s at 50, both give a largest
// scroll of 180.
bool CProfileGump::paint()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return false;
    // Has to outlive the measuring and drawing below, so that both use the same font.
    FontOne font;
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    const int h93 = GumpArtHeight(kMinimizeArt), h94 = GumpArtHeight(kResizeArt);
    DrawVerticalStrip(kStripArt, 2, p, h93 - 1, h94);
    const int s = scroll;
    const int textBottom = height - 70;
    UnicodeDrawTextWrapped(p, std::max(width - 160, 1), title.c_str(), 90, 56 - s, kDefaultColour,
                           Rect{90, 60, width - 70, textBottom}, false);
    // Measured with the wrap width the title was drawn with, so the rule lands under its last
    // line.
    int y = 30 - s + wrappedHeight(title, width - 160);
    drawDivider(p, y, 92, 0);
    y += 44;
    const Rect textClip{40, 60, width - 50, textBottom};
    const int wrap = std::max(width - 90, 1);
    const uint16_t bioColour = static_cast<uint16_t>(config().ProfileColor2);
    UnicodeDrawTextWrapped(p, wrap, biography.c_str(), 40, y, bioColour, textClip, false);
    int wanted = s;  // the scroll that keeps the caret above the bottom margin
    if (editing && editable) {
        int cx = 0, cy = 0;
        UnicodeCalcInfoEx(caret, biography.c_str(), wrap, &cx, &cy);
        UnicodeDrawText(p, u"_", 40 + cx, y + cy, bioColour, textClip);
        // At height 300 the text area ends at 230; a caret line ending at 250 asks for 20 more
        // pixels of scroll. A caret higher up leaves the scroll alone.
        const int caretBottom = y + cy + kLineHeight;
        if (caretBottom > textBottom) wanted = s + caretBottom - textBottom;
    }
    y += wrappedHeight(biography, width - 90);
    if (!header.empty()) {
        drawDivider(p, y, 95, 9);
        y += 26;
        UnicodeDrawTextWrapped(p, wrap, header.c_str(), 40, y, static_cast<uint16_t>(config().ProfileColor1), textClip,
                               false);
        y += wrappedHeight(header, width - 90);
    }
    // The largest scroll counts the caret's line too, so a caret below the measured text (after a
    // trailing line break) never makes the two rules undo each other.
    maxScroll = std::max({0, s - height + y + 80, wanted});
    // Clamping also pulls the scroll back when the text has become shorter.
    const int next = std::clamp(wanted, 0, maxScroll);
    if (next == scroll) return false;
    scroll = next;
    return true;
}

void CProfileGump::Redraw()
{
    // The first pass may change the scroll, the second then shows it. The limit of two keeps a
    // layout that does not settle from looping.
    for (int pass = 0; pass < 2 && paint(); ++pass) {
    }
    if (slider && maxScroll > 0) {
        // The thumb stands at the same fraction of its travel as the scroll: 90 of 180 puts it
        // halfway. The product is taken in 64 bits so it cannot overflow.
        slider->y = slider->minY + static_cast<int>(static_cast<int64_t>(scroll) * (slider->maxY - slider->minY) / maxScroll);
    } else if (slider) {
        // With nothing to scroll the thumb rests at the top, and the division by maxScroll is
        // avoided.
        slider->y = slider->minY;
    }
}

void CProfileGump::RedrawIfDirty()
{
    // Reached through CommitFocus(); the repaint after clearing the flag removes the caret.
    if (!editing) return;
    editing = 0;
    Redraw();
}

void CProfileGump::Draw(const Rect& rect) { DrawStripWindow(*this, rect); }
bool CProfileGump::IsPointInside(int x, int y) { return StripWindowHit(*this, x, y, false); }

void CProfileGump::OnLButtonDown(int x, int y)
{
    BringToFront(true);
    m_clicks.press(x, y);
}

void CProfileGump::OnMouseDrag(int x, int y)
{
    m_clicks.moved(x, y);
    if (m_clicks.held()) MoveBy(x - m_clicks.anchorX(), y - m_clicks.anchorY(), true);
}

void CProfileGump::OnMouseUpdate() { m_clicks.tick(); }

void CProfileGump::OnLButtonUp(int, int)
{
    const bool doubleClick = m_clicks.release();
    ReleaseCaptureHandler();
    // A minimized window reacts to a double click only; a single release must not start editing
    // there.
    if (doubleClick && minimized) {
        Restore();
        return;
    }
    if (!minimized && editable && !editing) {
        // The focus changes hands before editing is set, so that a CommitFocus() on this window
        // during the change cannot clear the flag again.
        CGumpManager::ReleaseFocus();
        CGumpManager::SetFocusGump(this);
        editing = 1;
        Redraw();
    }
}

void CProfileGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

// Maps the thumb to the scroll: position 50 of 200 with a largest scroll of 180 gives 45. It
// paints directly instead of calling Redraw(), which would reposition the thumb being dragged.
// While editing, paint() may move the scroll on to keep the caret in view, hence the second pass.
void CProfileGump::OnThumbDrag(int position, int range, CGump*)
{
    if (range <= 0) return;
    const int s = static_cast<int>(static_cast<int64_t>(std::clamp(position, 0, range)) * maxScroll / range);
    if (s == scroll) return;
    scroll = s;
    for (int pass = 0; pass < 2 && paint(); ++pass) {
    }
}

void CProfileGump::OnKeyPress(uint32_t key)
{
    if (!editing) return;
    std::u16string& text = editedText();
    const int length = static_cast<int>(text.size());
    // The erase and insert positions below rely on a caret within 0 to length.
    caret = std::clamp(caret, 0, length);
    switch (key) {
    case inputkey::Backspace:
        // The caret steps back first, as the unit to remove is the one before it.
        if (caret > 0) text.erase(static_cast<size_t>(--caret), 1);
        break;
    case inputkey::Tab: return;
    case inputkey::Escape: CGumpManager::ReleaseFocus(); return;  // ends editing
    case inputkey::End:
    case inputkey::Down: caret = length; break;
    case inputkey::Home:
    case inputkey::Up: caret = 0; break;
    case inputkey::Left:
        if (caret > 0) --caret;
        break;
    case inputkey::Right:
        if (caret < length) ++caret;
        break;
    case inputkey::Delete:
        // At the end there is nothing to remove.
        if (caret < length) text.erase(static_cast<size_t>(caret), 1);
        break;
    default: {
        // Extended keys that have no case above are ignored, as is a value too large for one
        // UTF-16 unit.
        if (key >= kExtendedKeyCode || key > 0xFFFF) return;
        FontOne font;
        const char16_t unit = static_cast<char16_t>(key);
        // Line break and space pass without a glyph; other units need one in font 1, which is why
        // the font is selected first.
        if (unit != 13 && unit != u' ' && !UnicodeHasGlyph(unit)) return;
        // Tested before inserting. A received biography may already be longer, up to kMaxUnits; it
        // can then be shortened but not added to.
        if (text.size() >= kMaxTyped) return;
        text.insert(static_cast<size_t>(caret++), 1, unit);
        break;
    }
    }
    Redraw();
}
