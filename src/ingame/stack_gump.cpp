/*
 * Lets the player pick how many items to take from a pile, and shows an arrow on the screen that
 * points to a map cell. The picker holds its amount both as a number and as text: the thumb sets
 * the number and derives the text, typing edits the text and derives the number, and both end in
 * render(). Ok() closes the window and then takes the chosen amount from the pile, found again by
 * its serial. The arrow window works out its place, direction and flash anew in each Update().
 */
#include "ingame/stack_gump.h"

#include "appstate/app.h"
#include "gfx/font_manager.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/server/generic_gump.h"
#include "world/model/geometry.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kStackTable = "stack gump framedata";
constexpr const char* kStackFrame = "stack gump frame";
constexpr const char* kPointerTable = "pointer gump framedata";
constexpr const char* kPointerFrame = "pointer gump frame";
constexpr uint32_t kBackspace = 8, kEnter = 13;

// Must follow MakeFrameTable(), since it stores the picture in frame 0. Without a frame table, or
// when the picture cannot be made, it returns null.
GumpBitmap* newCleared(CGump* g, const char* tag)
{
    GumpBitmap* p = g->frames ? NewFramePicture(g->width, g->height, tag) : nullptr;
    if (p) std::memset(p->pixels(), 0, static_cast<size_t>(g->width) * static_cast<size_t>(g->height) * sizeof(uint16_t));
    if (g->frames) g->frames[0].picture = p;
    return p;
}

void blitPicture(const CGump* g, const Rect& rect)
{
    const GumpBitmap* p = g->framePicture(0);
    if (!p) return;
    Rect s = g->screenRect();
    Rect r{s.left, s.top, s.left + p->width, s.top + p->height};
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!t.pixels || !RectsIntersect(r, rect)) return;
    BitmapBlitClipped(CopySpan, p->pixels(), rect, p->width, p->height, r.left, r.top, t.pixels, t.width, t.height);
}

}  // namespace

// ---- CStackGump

CStackGump::CStackGump(int px, int py, CDynamicObj* pile)
{
    debugName = kDebugName;
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    owner = pile;
    artId = kArt;
    // The window starts with the whole pile chosen. The serial is kept for later lookups, because
    // the pile may leave the world while the window is open.
    if (pile) {
        pile->stackGump = this;
        m_pile = pile->serial;
        m_maximum = m_amount = pile->amount;
    }
    m_text = std::to_string(m_amount);
    int w = 0, h = 0;
    GumpArtGetSize(kArt, &w, &h);
    width = pitch = (w + 7) / 8 * 8;
    height = h;
    MakeFrameTable(this, 1, kStackTable);
    newCleared(this, kStackFrame);
    // Comes before render(), which draws the caret only while this window has the focus.
    CGumpManager::SetFocusGump(this);
    render();

    auto* thumb = new CThumbGump(kThumbX, kThumbY, false, kTrackEnd, this, kThumbArt);
    thumb->hoverArt = kThumbHover;
    CGumpManager::AddGump(thumb, this);
    // Kept so that typed amounts can move the thumb as well.
    m_thumb = thumb;
    m_thumb->SetPosition(m_amount, m_maximum);
    auto* ok = new CButtonGump(kOkX, kOkY, this, CButtonGump::kPush, 0,
                               [](CGump* g) {
                                   if (g && g->IsStackGump()) static_cast<CStackGump*>(g)->Ok();
                               },
                               kOkUp, kOkDown, 0);
    ok->hoverArt = kOkHover;
    CGumpManager::AddGump(ok, this);
}

const GumpBound& CStackGump::bound()
{
    static const GumpBound b{[](const CGump& g) { return g.IsStackGump(); }, kMostOpen,
                             "CGumpManager::OpenGump: amount pickers"};
    return b;
}

CStackGump::~CStackGump()
{
    MouseManager::ReleaseCaptureIf(this);
    // Looks the pile up by serial instead of using a stored pointer, and clears its link only if
    // it still names this window.
    if (CDynamicObj* pile = m_pile ? CObjectManager::FindObject(m_pile) : nullptr; pile && pile->stackGump == this)
        pile->stackGump = nullptr;
    FreeFrameTable(this, {kStackFrame}, kStackTable);
}

// Repaints the whole picture from the text and the focus state, so it has to be called after
// either changes.
void CStackGump::render()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    std::memset(p->pixels(), 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint16_t));
    GumpArtDraw(CopySpan, kArt, 0, 0, p->pixels(), width, height);
    int tw = 0, th = 0, baseline = 0;
    // The baseline is measured from a fixed sample with a tall and a descending letter, so it does
    // not depend on the digits shown or on the text being empty.
    FontManager::GetStringExtent(kFont, "Aq", &tw, &th, &baseline);
    const Rect clip{0, 0, width, height};
    if (!m_text.empty()) FontManager::Drawstring(kTextX, kTextY + baseline, kFont, kHue, m_text.c_str(), p, clip);
    if (CGumpManager::focusGump() == this) {
        int measured = 0, mh = 0, mb = 0;
        if (!m_text.empty()) FontManager::GetStringExtent(kFont, m_text.c_str(), &measured, &mh, &mb);
        FontManager::Drawstring(kCaretX + measured, kTextY + baseline, kFont, kHue, "_", p, clip);
    }
}

void CStackGump::Draw(const Rect& rect)
{
    if (!visible) return;
    blitPicture(this, rect);
    DrawChildren(rect);
}

bool CStackGump::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CStackGump::OnLButtonDown(int px, int py)
{
    dragAnchorX = px;
    dragAnchorY = py;
    m_dragging = true;
    BringToFront(false);
    CGumpManager::SetFocusGump(this);
    render();
}

void CStackGump::OnLButtonUp(int, int)
{
    bool d = m_dragging;
    DragGumpOnLButtonUp(d);
    m_dragging = false;
}

void CStackGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

void CStackGump::OnMouseDrag(int px, int py) { DragGumpOnMouseDrag(px, py, m_dragging); }

// With the anchor in the middle, the first mouse move centres the window under the pointer and the
// drag goes on from there.
void CStackGump::StartFollowingMouse()
{
    dragAnchorX = width / 2;
    dragAnchorY = height / 2;
    m_dragging = true;
    MouseManager::SetCapture(this);
}

void CStackGump::OnThumbDrag(int position, int range, CGump*)
{
    // Scales the thumb's place to the pile: position 50 of 100 with 61 items gives 3050 / 100 =
    // 30, rounded down. The product is made in 64 bits so it cannot overflow, and a range of 0
    // gives 0.
    m_amount = range > 0 ? static_cast<int>(static_cast<int64_t>(position) * m_maximum / range) : 0;
    m_amount = std::clamp(m_amount, 0, m_maximum);
    m_text = std::to_string(m_amount);
    render();
}

void CStackGump::OnThumbRelease(int position, int range, CGump* thumb) { OnThumbDrag(position, range, thumb); }

// Derives the number from the text, with empty text counting as 0. A caller passes false to leave
// the thumb where it is.
void CStackGump::amountChanged(bool moveThumb)
{
    m_amount = m_text.empty() ? 0 : std::atoi(m_text.c_str());
    render();
    if (moveThumb && m_thumb) m_thumb->SetPosition(m_amount, m_maximum);
}

void CStackGump::OnKeyPress(uint32_t key)
{
    if (key == kEnter) {
        Ok();
        return;
    }
    const bool digit = key >= '0' && key <= '9';
    if (!digit && key != kBackspace) return;
    // The first digit or backspace discards the preset amount, so typing replaces it instead of
    // adding to it.
    if (!m_typing) {
        m_typing = true;
        m_text.clear();
    }
    if (key == kBackspace) {
        if (!m_text.empty()) m_text.pop_back();
    } else if (!(key == '0' && m_text.empty())) {
        // With 60 items, the keys 4, 5, 9 give "4", "45" and "459"; the last is above 60, so the
        // text goes back to "45".
        m_text.push_back(static_cast<char>(key));
        // Above the pile's amount the digit is taken off again (the text stays short, so this never
        // overflows).
        if (m_text.size() > 6 || std::atol(m_text.c_str()) > m_maximum) m_text.pop_back();
    }
    amountChanged(true);
}

void CStackGump::Ok()
{
    // Amount and serial are copied first because the members are gone once the window closes. The
    // pile is searched for afterwards and may no longer exist; an amount of 0 only closes the
    // window.
    const int chosen = m_amount;
    const uint32_t serial = m_pile;
    CloseOnRButtonUp();  // deletes this window
    CDynamicObj* pile = serial ? CObjectManager::FindObject(serial) : nullptr;
    if (pile && chosen > 0) CObjectManager::GetObject(pile, chosen);
}

// ---- CPointerGump

CPointerGump::CPointerGump(int mx, int my, int k)
    : m_mapX(mx), m_mapY(my), m_kind(k >= 0 && k <= 2 ? k : 0)
{
    debugName = kDebugName;
    artId = kArt;
    int w = 0, h = 0;
    GumpArtGetSize(kArt, &w, &h);
    width = pitch = w;
    height = h;
    MakeFrameTable(this, 1, kPointerTable);
    // Paints the first arrow as a start; Update() replaces it with the one for the real direction.
    if (GumpBitmap* p = newCleared(this, kPointerFrame)) GumpArtDraw(CopyWords, kArt, 0, 0, p->pixels(), width, height);
}

CPointerGump::~CPointerGump() { FreeFrameTable(this, {kPointerFrame}, kPointerTable); }

// Each arrow covers 32 of the 256 direction steps, shifted by one with a wrap: 0 gives arrow 1, 64
// gives 3, and 224 to 255 would give 8 and so become 0.
int CPointerGump::ArrowFor(int direction)
{
    int frame = (direction & 255) / 32 + 1;
    return frame > 7 ? 0 : frame;
}

void CPointerGump::Update()
{
    m_flashed = false;
    // The counter has to exceed the period, so the flash lasts one update out of every
    // kFlashPeriod + 1.
    if (++m_flashCounter > kFlashPeriod) {
        m_flashCounter = 0;
        m_flashed = true;
    }
    int sx = 0, sy = 0;
    GetCellScreenPosition(m_mapX, m_mapY, sx, sy);
    if (CGumpManager::gameView()) {
        int ox = 0, oy = 0;
        CGumpManager::GameViewOffset(ox, oy);
        sx += ox;
        sy += oy;
        const int vw = GraphicManager::getGameplayWindowPixelWidth(), vh = GraphicManager::getGameplayWindowPixelHeight();
        // Holds the arrow inside the game view when its cell is off the screen. With the view at
        // 10, 800 wide, and an arrow 40 wide, x stays between 10 and 770.
        sx = std::min(std::max(sx, ox), ox + vw - width);
        sy = std::min(std::max(sy, oy), oy + vh - height);
    }
    if (sx != x || sy != y) MoveBy(sx - x, sy - y, true);

    int direction = 0;
    if (const CPlayerMobile* p = CObjectManager::player) {
        // The angle runs from the player to the cell and is turned by 64, a quarter of 256. An
        // angle of 0 becomes 64 and picks arrow 3; -100 becomes -36, wraps to 220 and picks arrow
        // 7. Without a player the direction stays 0.
        int a = AngleFromRadians(std::atan2(static_cast<double>(m_mapY) - p->locY, static_cast<double>(m_mapX) - p->locX)) + 64;
        direction = a < 0 ? a + 256 : a;
    }
    m_arrow = ArrowFor(direction);
    GumpBitmap* pic = framePicture(0);
    if (!pic) return;
    std::memset(pic->pixels(), 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint16_t));
    // A negative index means the flash hue is not available, and the plain arrow is drawn instead.
    // The hue is set just before the draw because the span routine is not passed one.
    if (m_flashed && HueManager::HueIndex(kFlashHue) >= 0) {
        SetSpanHue(HueManager::HueIndex(kFlashHue));
        // The keyed hue: the arrow's transparent pixels stay transparent on the flash too.
        GumpArtDraw(HueKeyedSpan, kArt + m_arrow, 0, 0, pic->pixels(), width, height);
    } else {
        GumpArtDraw(CopyWords, kArt + m_arrow, 0, 0, pic->pixels(), width, height);
    }
}

void CPointerGump::Draw(const Rect& rect)
{
    if (!visible || !theApp().inGame) return;
    blitPicture(this, rect);
}
