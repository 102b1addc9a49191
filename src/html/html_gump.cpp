/*
 * Draws and runs a framed window from two cached pictures, frame 0 for the full window and frame 1
 * for its minimised icon. The text setters only store their strings; RenderFrame paints title,
 * message and headers into a new frame 0, and Layout then places the buttons and content and
 * paints the check box label into that same picture, so it has to run second. Draw and the hit
 * tests choose between the pictures by the minimised state. The mouse handlers share dragging,
 * clickState and moved to tell a double click on the icon from a drag.
 */
#include "html/html_gump.h"

#include "audio/sound.h"
#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "html/html_box.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "window/surfaces.h"

#include <algorithm>

namespace {

// A picture is made and freed under the same tag, so change a tag for both calls or for neither.
constexpr const char* kTableTag = "ChatGump framedata";
constexpr const char* kPictureTag = "HTMLGump frame0";
constexpr const char* kMinimizedTag = "ChatGump frame1";
constexpr int kLine = kUnicodeLineHeight;
constexpr uint32_t kTitleStyle = 0x14;  // first font, bold
constexpr uint32_t kHeaderStyle = 0x4;  // first font
constexpr int kTitleY = 16;
constexpr int kLabelGap = 5;  // between the check box's label and a button right of it

struct ButtonArt {
    int32_t up, down, hover;
};
// Indexed by button type, so row 14 is the check box with 211 up and 210 down. A hover of 0 marks
// a type that has no third picture.
constexpr ButtonArt kButtonArt[HTMLGump::kButtonTypes] = {
    {2703, 2703, 0},    {2710, 2711, 0},    {2708, 2709, 0},    {4023, 4025, 4024}, {4020, 4022, 4021},
    {4014, 4016, 4015}, {4029, 4031, 4030}, {4014, 4016, 4015}, {4017, 4019, 4018}, {4002, 4004, 4003},
    {4005, 4007, 4006}, {4026, 4028, 4027}, {4011, 4013, 4012}, {4008, 4010, 4009}, {211, 210, 0},
};

int artWidth(int32_t art)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    return w;
}
int artHeight(int32_t art)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    return h;
}

// The limit counts UTF-16 units: a text of 300 units keeps its first 255.
std::u16string cut(const std::u16string& text)
{
    return text.size() > HTMLGump::kTextUnits ? text.substr(0, HTMLGump::kTextUnits) : text;
}

// One line of text in a style, colour 1 (black) as the display holds it.
void drawLine(GumpBitmap* picture, uint32_t style, const std::u16string& text, int x, int y, const Rect& clip,
              int32_t colour = 1)
{
    // Returns before the style is pushed, so that each push below has its pop.
    if (text.empty() || !picture) return;
    UnicodePushStyle(style);
    UnicodeDrawText(TextTarget(picture), text.c_str(), x, y, ChatShownColour(colour), clip);
    UnicodePopStyle();
}

int lineWidth(uint32_t style, const std::u16string& text)
{
    // Measured in the style the text is drawn with; a width from another style would put centred
    // and right-aligned text in the wrong place.
    UnicodePushStyle(style);
    const int w = UnicodeTextWidth(text.c_str());
    UnicodePopStyle();
    return w;
}

// The destructor deletes the children too, including the close button that made this call, so
// nothing of the window may be used afterwards.
void closeWindow(CGump* window) { delete window; }

}  // namespace

HTMLWindowLinks& htmlWindowLinks()
{
    // Built on first use, so code that fills the entries during start-up does not depend on the
    // order of static initialisation.
    static HTMLWindowLinks links;
    return links;
}

// One corner piece gives the margins for all four sides, so the layout below assumes edges of
// equal thickness.
int HTMLGump::edgeWidth() { return artWidth(kFrameArt + 2); }
int HTMLGump::edgeHeight() { return artHeight(kFrameArt + 2); }

namespace {
// Moves a window wholly onto the screen: a side beyond the screen's edge comes back to it, and a
// window larger than the screen keeps its top left corner on it.
void keepOnScreen(CGump& g)
{
    const ScreenSurfaces& s = screenSurfaces();
    if (s.width <= 0 || s.height <= 0) return;
    // The lower bound is applied last so that the top left corner wins: a window 700 wide at x 10
    // on a 640 screen gives min(10, -60) = -60, then 0.
    const int nx = std::max(std::min(g.x, s.width - g.width), 0), ny = std::max(std::min(g.y, s.height - g.height), 0);
    if (nx != g.x || ny != g.y) g.MoveBy(nx - g.x, ny - g.y, false);
}
}  // namespace

// Neither paints nor places anything: SetSize does both, once the texts and buttons have been set.
HTMLGump::HTMLGump(int px, int py, int w, int h) : ChatFrameGump(px, py, std::max(w, 1), std::max(h, 1))
{
    debugName = kDebugName;
    MakeFrameTable(this, 2, kTableTag);
    minimizedWidth = artWidth(kMinimizedArt);
    minimizedHeight = artHeight(kMinimizedArt);
    pitch = width;
    // The mail and page windows are the client's own: each opens wholly on the screen, wherever a
    // saved desktop or the window it opens from would have put it.
    keepOnScreen(*this);
}

// The loop relies on each child unlinking itself as it is deleted; otherwise firstChild would
// never advance.
HTMLGump::~HTMLGump()
{
    // The children (buttons, boxes, prompts) go first, then the two pictures and the table.
    while (firstChild) delete firstChild;
    FreeFrameTable(this, {kPictureTag, kMinimizedTag}, kTableTag);
}

void HTMLGump::SetTitle(const std::u16string& text) { m_title = cut(text); }
void HTMLGump::SetMessage(const std::u16string& text) { m_message = cut(text); }
void HTMLGump::SetCheckBoxLabel(const std::u16string& text) { m_checkLabel = cut(text); }
// An index out of range is ignored. The value is kept even for a hidden header, but takes no room
// in the window.
void HTMLGump::SetHeader(int header, bool shown, const std::u16string& value)
{
    if (header < 0 || header >= kHeaders) return;
    headerShown[header] = shown;
    m_headerValue[header] = cut(value);
}

void HTMLGump::AddButton(int type, int placement)
{
    // A filled slot refuses a second button of the same type, so the first one's placement stands.
    if (type < 0 || type >= kButtonTypes || buttons[type]) return;
    CButtonGump::Callback callback = ForwardButtonValue;
    if (type == kResize) callback = OpenResizeFree;
    if (type == kMinimize)
        callback = [](CGump* w) {
            if (w) w->Minimize();
        };
    if (type == kClose) callback = closeWindow;
    const ButtonArt& art = kButtonArt[type];
    // Created at 0, 0; the real position comes from the next Layout.
    auto* b = new CButtonGump(0, 0, this, type == kCheckBox ? CButtonGump::kToggle : CButtonGump::kPush, 0, callback,
                              art.up, art.down, 0);
    b->hoverArt = art.hover;
    b->value = type;
    b->passValue = 1;
    CGumpManager::AddGump(b, this);
    buttons[type] = b;
    placements[type] = placement;
}

void HTMLGump::SetSize(int w, int h)
{
    if (w > 0) width = w;
    if (h > 0) height = h;
    pitch = width;
    // RenderFrame replaces the picture that Layout paints the label into; in the other order the
    // label would be lost.
    RenderFrame();
    Layout();
}

void HTMLGump::Resize(int w, int h, int) { SetSize(w, h); }

// With an edge height of 30 and two shown headers this is 30 + 5 + 2 * 23 = 81. RenderFrame and
// the subject field in Layout step through the rows the same way, so the three must change
// together.
int HTMLGump::contentTop() const
{
    int y = edgeHeight() + 5;
    for (bool shown : headerShown)
        if (shown) y += kHeaderStep;
    return y;
}

void HTMLGump::RenderFrame()
{
    if (!frames) return;
    // The old picture is gone from here on, so a pointer to it taken before this call must not be
    // used again.
    FreeGumpBitmap(frames[0].picture, kPictureTag);
    frames[0].picture = NewFramePicture(width, height, kPictureTag);
    GumpBitmap* p = frames[0].picture;
    if (!p) return;
    const int32_t arts[9] = {kFrameArt,     kFrameArt + 1, kFrameArt + 2, kFrameArt + 3, kFrameArt + 4,
                             kFrameArt + 5, kFrameArt + 6, kFrameArt + 7, kFrameArt + 8};
    HTMLDrawFrame(arts, p->pixels(), p->width, p->height, p->width, false);
    const int E = edgeWidth(), T = edgeHeight();
    if (!m_title.empty()) {
        const int x = titleCentred ? (width - lineWidth(kTitleStyle, m_title)) / 2 : E + 2;
        // A frame whose top band is lower than the title's line holds the title inside the band.
        const int y = std::clamp(T - kLine, 0, kTitleY);
        drawLine(p, kTitleStyle, m_title, x, y, Rect{E, 0, width - E, T});
    }
    if (!m_message.empty()) {
        UnicodePushStyle(0);
        // Starting at E / 2 and wrapping at width - E leaves half an edge free on both sides. The
        // clip ends at height - T, above the bottom row.
        UnicodeDrawTextWrapped(TextTarget(p), width - E, m_message.c_str(), E / 2, T + 2, ChatShownColour(1),
                               Rect{E / 2, T, width - E / 2, height - T}, false);
        UnicodePopStyle();
    }
    static const char16_t* const kLabels[kHeaders] = {u"TO: ", u"FROM: ", u"DATE: ", u"SUBJECT: "};
    const Rect headerClip{E / 2, T, width - E / 2, height};
    int y = T + 5;
    for (int i = 0; i < kHeaders; ++i) {
        if (!headerShown[i]) continue;
        const std::u16string label = kLabels[i];
        // Labels are right-aligned against their values: one 40 wide starts at 80 and ends at 120.
        drawLine(p, kHeaderStyle, label, kLabelEnd - lineWidth(kHeaderStyle, label), y, headerClip);
        drawLine(p, kHeaderStyle, m_headerValue[i], kLabelEnd, y, headerClip);
        y += kHeaderStep;
    }
    // The bottom row last, over anything that ran into it.
    HTMLDrawFrame(arts, p->pixels(), p->width, p->height, p->width, true);
}

void HTMLGump::RenderMinimized(bool unread)
{
    if (!frames) return;
    const int32_t art = unread ? kMinimizedUnreadArt : kMinimizedArt;
    FreeGumpBitmap(frames[1].picture, kMinimizedTag);
    // Both arts share the size that the constructor measured from kMinimizedArt.
    frames[1].picture = NewFramePicture(minimizedWidth, minimizedHeight, kMinimizedTag);
    if (GumpBitmap* p = frames[1].picture) GumpArtDraw(CopyWords, art, 0, 0, p->pixels(), p->width, p->height);
}

void HTMLGump::placeButton(int type, int B, int H)
{
    CButtonGump* b = buttons[type];
    const int E = edgeWidth(), T = edgeHeight();
    const int bottomY = height - T;
    // The gap between four buttons spread over the row (placements 1, 3, 4, 5). With width 400, E
    // 20 and B 40 it is 190 / 3 = 63, giving x 25, 128, 232 and 335; the last two count from the
    // right, so the division's remainder falls in the middle gap.
    const int g4 = (width - 2 * E - 4 * B - 10) / 3;
    // The gap for six buttons (placements 1, 6 to 9, 5). The same numbers give 110 / 5 = 22, so
    // placements 6 to 9 stand at 87, 149, 211 and 273, and placement 5 follows at 335.
    const int g6 = (width - 2 * E - 6 * B - 10) / 5;
    int bx = 0, by = bottomY;
    switch (placements[type]) {
    case 1: bx = E + 5; break;
    case 2: bx = (width - B) / 2; break;
    case 3: bx = E + 5 + B + g4; break;
    case 4: bx = width - E - 5 - 2 * B - g4; break;
    case 5: bx = width - B - E - 5; break;
    case 6:
    case 7:
    case 8:
    case 9: bx = E + 5 + (placements[type] - 5) * (B + g6); break;
    default:
        if (type == kResize) {
            bx = width - B;
            by = height - H;
        } else if (type == kClose || type == kMinimize) {
            bx = width - B - E;
            // Uses the close button's width, not its x, so the order in which the two are placed
            // does not matter.
            if (type == kMinimize && buttons[kClose]) bx -= buttons[kClose]->width;
            by = 12;
        } else {
            bx = (width - B) / 2;
        }
        break;
    }
    b->x = bx;
    b->y = by;
}

void HTMLGump::Layout()
{
    const int E = edgeWidth(), T = edgeHeight();
    for (int type = 0; type < kButtonTypes; ++type)
        if (buttons[type]) placeButton(type, buttons[type]->width, buttons[type]->height);

    const int fieldHeight = 2 * artHeight(kFieldFrameArt) + kLine;
    const int fieldWidth = width - E / 2 - kLabelEnd;
    if (recipientBox && fieldWidth > 0) recipientBox->SetRect(kLabelEnd, T + 5, fieldWidth, fieldHeight);
    if (subjectBox && fieldWidth > 0) {
        int y = T + 5;
        // Only shown rows above the subject count: with TO and FROM shown, the field starts 46
        // pixels below the first row.
        for (int i = kTo; i <= kDate; ++i)
            if (headerShown[i]) y += kHeaderStep;
        subjectBox->SetRect(kLabelEnd, y, fieldWidth, fieldHeight);
    }
    const int top = contentTop();
    const int areaWidth = width - E, areaHeight = height - top - T - 5;
    // Only one content is placed, the address view before the message view before the body box.
    if (addressView) {
        addressView->SetRect(E / 2, top, areaWidth, areaHeight);
    } else if (messageView) {
        messageView->SetRect(E / 2, top, areaWidth, areaHeight);
    } else if (bodyBox) {
        if (oneLineBody)
            bodyBox->SetRect(E / 2, top + 31, areaWidth, fieldHeight);
        else
            bodyBox->SetRect(E / 2, top + 4, areaWidth, areaHeight - 4);
    }
    CButtonGump* box = buttons[kCheckBox];
    if (!m_checkLabel.empty() && box) {
        const int labelLeft = box->x + box->width + 5, labelRight = labelLeft + lineWidth(kHeaderStyle, m_checkLabel);
        // A button of the bottom row that its place would put on the label stands right of the
        // label's end instead: the label is read whole, and the button is not drawn over words.
        for (int type = 0; type < kButtonTypes; ++type) {
            CButtonGump* b = buttons[type];
            if (!b || b == box || b->y != box->y) continue;
            // With a label ending at 200, a button at 180 moves to 205. placeButton has just reset
            // every x, so shifts do not add up over repeated layouts.
            if (b->x < labelRight + kLabelGap && b->x + b->width > labelLeft) b->x = labelRight + kLabelGap;
        }
        // Painted into frame 0, so an earlier label disappears only when RenderFrame makes a new
        // picture.
        drawLine(framePicture(0), kHeaderStyle, m_checkLabel, labelLeft, box->y, Rect{0, 0, width, height},
                 config().ChatColorInput);
    }
}

// ---- drawing and hit tests

void HTMLGump::Draw(const Rect& rect)
{
    if (!visible) return;
    UpdateButtons();
    if (!minimized) {
        DrawFrameZero(rect);
        return;
    }
    // Calling an empty std::function throws, so the entry is tested first.
    const bool unread = htmlWindowLinks().unreadMessages && htmlWindowLinks().unreadMessages();
    // Rebuilt at every draw, which lets the icon follow a change in the unread state.
    RenderMinimized(unread);
    const GumpBitmap* p = framePicture(1);
    if (!p) return;
    const Rect g = screenRect();
    const Rect shown{g.left, g.top, g.left + p->width, g.top + p->height};
    if (!RectsIntersect(shown, rect)) return;
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (t.pixels)
        BitmapBlitClipped(CopySpan, p->pixels(), rect, p->width, p->height, g.left, g.top, t.pixels, t.width,
                          t.height);
}

void HTMLGump::SaveUnder(const Rect& rect)
{
    if (!visible) return;
    Rect all = screenRect();
    if (minimized) {
        all.right = all.left + minimizedWidth;
        all.bottom = all.top + minimizedHeight;
    } else {
        // Children may reach beyond the frame, so the saved area grows to cover them.
        for (CGump* c = firstChild; c; c = c->next) {
            const Rect r = c->screenRect();
            all.left = std::min(all.left, r.left);
            all.top = std::min(all.top, r.top);
            all.right = std::max(all.right, r.right);
            all.bottom = std::max(all.bottom, r.bottom);
        }
    }
    all.left = std::max(all.left, 0);
    all.top = std::max(all.top, 0);
    all.right = std::min(all.right, screenSurfaces().width);
    all.bottom = std::min(all.bottom, screenSurfaces().height);
    if (all.empty() || !RectsIntersect(all, rect)) return;
    Rect part;
    IntersectRects(all, rect, part);
    savedUnder = 1;
    CGumpManager::SaveArea(part);
}

// Takes coordinates relative to the window. Children are asked first because they may lie outside
// the frame or over its empty pixels.
bool HTMLGump::IsPointInside(int px, int py)
{
    const int frame = minimized ? 1 : 0;
    if (!minimized) {
        for (CGump* c = firstChild; c; c = c->next) {
            if (!c->visible) continue;
            if (c->page != 0 && c->page != page) continue;
            if (c->IsPointInside(px - c->x, py - c->y)) return true;
        }
    }
    const GumpBitmap* p = framePicture(frame);
    if (!p || px < 0 || py < 0 || px >= p->width || py >= p->height) return false;
    // A pixel of 0 counts as a hole, so the window's shape follows its art.
    return p->pixels()[static_cast<size_t>(py) * p->width + px] != 0;
}

CGump* HTMLGump::GetGumpAt(int px, int py, CGump* skip)
{
    // This test does not know about skip: a point over the skipped child alone still passes and
    // yields the window itself.
    if (!IsPointInside(px, py)) return nullptr;
    if (minimized) return this;
    for (CGump* c = firstChild; c; c = c->next) {
        if (!c->visible || c == skip) continue;
        if (c->page != 0 && c->page != page) continue;
        const int cx = px - c->x, cy = py - c->y;
        if (c->IsPointInside(cx, cy)) {
            CGump* hit = c->GetGumpAt(cx, cy, nullptr);
            return hit ? hit : c;
        }
    }
    return this;
}

// ---- the mouse and the keys

void HTMLGump::OnLButtonDown(int px, int py)
{
    bool drag = false;
    DragGumpOnLButtonDown(px, py, drag);
    dragging = drag;
    if (minimized) {
        // clickState is 0 when idle, 1 after a first press on the icon and 2 after a second one in
        // time; the release acts on 2.
        if (clickState == 0) {
            clickState = 1;
            firstClickTime = platform::clock().ticks();
        } else if (clickState == 1) {
            clickState = 2;
        }
    }
}

void HTMLGump::OnMouseDrag(int px, int py)
{
    // Without a resize button the window ignores drags.
    if (dragging && buttons[kResize]) DragGumpOnMouseDrag(px, py, true);
}

void HTMLGump::OnMouseUpdate()
{
    // The time for a second press has run out. If the button is still held, the press was a drag,
    // and moved tells the release so.
    if (clickState == 1 && platform::clock().ticks() - firstClickTime > platform::doubleClickTime()) {
        clickState = 0;
        if (dragging) moved = 1;
    }
}

void HTMLGump::OnLButtonUp(int, int)
{
    dragging = 0;
    // Checked before the double click, so the end of a drag cannot restore the window.
    if (moved) {
        moved = 0;
        clickState = 0;
    }
    if (clickState == 2) {
        clickState = 0;
        if (minimized) {
            Restore();
            if (SoundManager* s = soundManager()) s->PlaySound(kRestoreSound, 0, 0, false, 0, true);
            RenderMinimized(false);
        }
    }
    ReleaseCaptureHandler();
}

void HTMLGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

void HTMLGump::OnKeyPress(uint32_t key)
{
    // Without a body box, keys are dropped.
    if (bodyBox) bodyBox->OnKeyPress(key);
}
