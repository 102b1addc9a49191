/*
 * Shows the one window in which the player picks between two fighting styles and, for the
 * adjustable one, sets two values from 0 to 100. The constructor builds the pictures, sliders and
 * buttons, then ShowState copies the state held in the app's warExtra bytes into them. From then
 * on changes live only in the controls, until Apply reads them back, stores them in warExtra and
 * sends them to the server. Closing the window by its close button therefore drops whatever was
 * not applied.
 */
#include "ingame/fighting_gump.h"

#include "appstate/app.h"
#include "appstate/app_hooks.h"
#include "gfx/graphic_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump_manager.h"
#include "ingame/strip_window.h"
#include "net/builders.h"
#include "net/client_sock.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kFrameTag = "Fighting frame0 pBMP";
constexpr const char* kMinimizedTag = "Fighting frame1 pBMP";

// Set by the constructor and cleared by the destructor, so null means that no window exists.
CFightingGump* g_open = nullptr;

// Renders an art into a new bitmap that the caller must free with the same tag. Returns null when
// the art has no size or the allocation fails.
GumpBitmap* artPicture(int32_t art, const char* tag)
{
    const int w = GumpArtWidth(art), h = GumpArtHeight(art);
    if (w <= 0 || h <= 0) return nullptr;
    GumpBitmap* p = NewGumpBitmap(w, h, tag);
    if (!p) return nullptr;
    std::memset(p->pixels(), 0, static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint16_t));
    GumpArtDraw(CopySpan, art, 0, 0, p->pixels(), w, h);
    return p;
}

bool isOn(const CButtonGump* b) { return b && b->currentFrame == 1; }

// Button callbacks receive a plain CGump; null or another kind of window gives null here, which
// the callers test before acting.
CFightingGump* asWindow(CGump* g) { return g && g->IsFightingGump() ? static_cast<CFightingGump*>(g) : nullptr; }

}  // namespace

int ClampFightingValue(int value) { return std::clamp(value, 0, 100); }

void SendFightingStyle(int style, int value1, int value2)
{
    const AppHooks& h = appHooks();
    // The packet carries the war flag beside the style, so the current flag is sent along; an
    // unset hook counts as 0.
    const uint8_t war = h.playerWarFlag && h.playerWarFlag() ? 1 : 0;
    PacketStorage<kWarModeLength> m;
    // The values are clamped before the cast to a byte: 300 is sent as 100, where the cast alone
    // would give 44.
    BuildWarMode(m, war, static_cast<uint8_t>(style), static_cast<uint8_t>(ClampFightingValue(value1)),
                 static_cast<uint8_t>(ClampFightingValue(value2)));
    sendToCurrentConnection(m);
}

CFightingGump* CFightingGump::open() { return g_open; }

CFightingGump* OpenFightingGump(int x, int y)
{
    // An existing window is reused where it stands, and x and y are then ignored.
    if (CFightingGump* shown = CFightingGump::open()) {
        if (shown->minimized) shown->Restore();
        shown->BringToFront(false);
        return shown;
    }
    auto* g = new CFightingGump(x, y);
    CGumpManager::AddGump(g);
    return g;
}

CFightingGump* OpenFightingGumpCentred()
{
    int vx = 0, vy = 0;
    CGumpManager::GameViewOffset(vx, vy);
    const int x = vx + (GraphicManager::getGameplayWindowPixelWidth() - GumpArtWidth(CFightingGump::kArt)) / 2;
    const int y = vy + (GraphicManager::getGameplayWindowPixelHeight() - GumpArtHeight(CFightingGump::kArt)) / 2;
    // Art larger than the game view can give a negative corner, which is raised to 0.
    return OpenFightingGump(std::max(x, 0), std::max(y, 0));
}

CFightingGump::CFightingGump(int px, int py)
    : CGump(px, py, nullptr, nullptr, 2, std::max(GumpArtWidth(kArt), 1), std::max(GumpArtHeight(kArt), 1))
{
    debugName = kDebugName;
    if (g_open && g_open != this) delete g_open;  // one window at a time
    // Must follow the delete, which needs the old pointer and whose destructor sets g_open to
    // null.
    g_open = this;
    artId = -1;
    frames[0].picture = artPicture(kArt, kFrameTag);
    frames[1].picture = artPicture(kMinimizedArt, kMinimizedTag);
    minimizedWidth = std::max(GumpArtWidth(kMinimizedArt), 1);
    minimizedHeight = std::max(GumpArtHeight(kMinimizedArt), 1);

    auto add = [this](CGump* c) {
        CGumpManager::AddGump(c, this);
        return c;
    };
    m_slider1 = static_cast<CThumbGump*>(add(new CThumbGump(kSliderX, kSlider1Y, false, kTrackEnd, this, kSliderArt)));
    m_slider2 = static_cast<CThumbGump*>(add(new CThumbGump(kSliderX, kSlider2Y, false, kTrackEnd, this, kSliderArt)));
    m_slider1->hoverArt = m_slider2->hoverArt = kSliderArt + 1;
    auto arrow = [&](int x1, int y1, int x2, int y2, int k, int step) {
        // k and step are captured by value because the callback runs long after the arrow's
        // parameters are gone.
        add(new CButtonGump(x1, y1, x2, y2, this, CButtonGump::kAutoRepeat, 0,
                            [k, step](CGump* w) {
                                if (CFightingGump* f = asWindow(w)) f->NudgeSlider(k, step);
                            },
                            0));
    };
    arrow(81, 108, 91, 121, 1, -1);
    arrow(198, 108, 206, 121, 1, 1);
    arrow(81, 150, 91, 164, 2, -1);
    arrow(198, 150, 206, 164, 2, 1);
    auto toggle = [&](int bx, int by, int32_t art) {
        // The toggles have no callback; OnChildChanged keeps them exclusive.
        auto* b = new CButtonGump(bx, by, this, CButtonGump::kToggle, 0, nullptr, art, art + 1, 0);
        b->hoverArt = art + 2;
        add(b);
        return b;
    };
    m_adjustable = toggle(151, 64, kAdjustableArt);
    m_fixed = toggle(85, 64, kFixedArt);
    add(new CButtonGump(254, 20, 277, 44, this, CButtonGump::kPush, 0, [](CGump* w) { if (w) w->Minimize(); }, 0));
    auto push = [&](int bx, int by, int32_t art, CButtonGump::Callback cb) {
        auto* b = new CButtonGump(bx, by, this, CButtonGump::kPush, 0, std::move(cb), art, art + 1, 0);
        b->hoverArt = art + 2;
        add(b);
    };
    push(25, 177, kCloseArt, [](CGump* w) { delete w; });
    push(88, 178, kApplyArt, Apply);
    push(151, 177, kDefaultArt, Default);
    push(213, 177, kOkArt, Ok);
    // Comes last because ShowState uses both toggles and both sliders without a null check.
    ShowState();
}

CFightingGump::~CFightingGump()
{
    if (g_open == this) g_open = nullptr;
    FreeGumpBitmap(frames[0].picture, kFrameTag);
    FreeGumpBitmap(frames[1].picture, kMinimizedTag);
    frames[0].picture = frames[1].picture = nullptr;
}

void CFightingGump::ShowState()
{
    const CApp& app = theApp();
    // Any other style byte shows as the fixed style. The sliders are positioned even while hidden,
    // so choosing the adjustable style reveals the stored values.
    const bool adjustable = app.warExtra[0] == kAdjustableStyle;
    m_adjustable->currentFrame = adjustable ? 1 : 0;
    m_fixed->currentFrame = adjustable ? 0 : 1;
    m_slider1->SetPosition(ClampFightingValue(app.warExtra[1]), 100);
    m_slider2->SetPosition(ClampFightingValue(app.warExtra[2]), 100);
    m_slider1->visible = m_slider2->visible = adjustable ? 1 : 0;
}

int CFightingGump::sliderValue(int k) const
{
    const CThumbGump* s = slider(k);
    if (!s || s->maxX <= s->minX) return 0;
    // Scales the thumb's place on its track to a percentage, rounded down: 7 pixels along a 110
    // pixel track gives 700 / 110 = 6. The test above keeps an empty track from dividing by zero.
    return ClampFightingValue((s->x - s->minX) * 100 / (s->maxX - s->minX));
}

// Moves the thumb by one pixel, not by one value, so on a track longer than 100 pixels a step may
// leave the value unchanged. A hidden slider does not move.
void CFightingGump::NudgeSlider(int k, int step)
{
    CThumbGump* s = slider(k);
    if (!s || !s->visible) return;
    if (step < 0 && s->x > s->minX) --s->x;
    if (step > 0 && s->x < s->maxX) ++s->x;
}

void CFightingGump::Apply(CGump* window)
{
    CFightingGump* f = asWindow(window);
    if (!f) return;
    CApp& app = theApp();
    const int style = isOn(f->m_adjustable) ? 1 : 0;
    // Read whichever style is chosen, so the fixed style also stores and sends the hidden sliders'
    // values.
    const int v1 = f->sliderValue(1), v2 = f->sliderValue(2);
    app.warExtra[0] = static_cast<uint8_t>(style);
    app.warExtra[1] = static_cast<uint8_t>(v1);
    app.warExtra[2] = static_cast<uint8_t>(v2);
    SendFightingStyle(style, v1, v2);
}

void CFightingGump::Ok(CGump* window)
{
    if (!asWindow(window)) return;
    Apply(window);
    // The window is gone after this, so callers must not touch the pointer again.
    delete window;
}

void CFightingGump::Default(CGump* window)
{
    CFightingGump* f = asWindow(window);
    if (!f) return;
    // Frame 1 has to be set first, since OnChildChanged takes frame 0 for a second click on the
    // chosen toggle. Only the style changes: the sliders keep their places, and nothing is sent
    // until Apply.
    f->m_fixed->currentFrame = 1;
    f->OnChildChanged(f->m_fixed);
}

void CFightingGump::OnChildChanged(CGump* child)
{
    if (child != m_fixed && child != m_adjustable) return;
    CButtonGump* b = static_cast<CButtonGump*>(child);
    if (b->currentFrame == 0) {
        // A choice is not cleared by clicking it again.
        b->currentFrame = 1;
        return;
    }
    // The toggles act as a pair: switching one on switches the other off, and the sliders show
    // only with the adjustable style.
    CButtonGump* other = b == m_fixed ? m_adjustable : m_fixed;
    other->currentFrame = 0;
    m_slider1->visible = m_slider2->visible = isOn(m_adjustable) ? 1 : 0;
}

void CFightingGump::Draw(const Rect& rect) { DrawStripWindow(*this, rect); }
bool CFightingGump::IsPointInside(int x, int y) { return StripWindowHit(*this, x, y, true); }

void CFightingGump::OnLButtonDown(int x, int y)
{
    BringToFront(false);
    m_clicks.press(x, y);
}

void CFightingGump::OnMouseDrag(int x, int y)
{
    m_clicks.moved(x, y);
    if (m_clicks.held() && m_clicks.dragging()) MoveBy(x - m_clicks.anchorX(), y - m_clicks.anchorY(), true);
}

void CFightingGump::OnMouseUpdate() { m_clicks.tick(); }

void CFightingGump::OnLButtonUp(int, int)
{
    const bool doubleClick = m_clicks.release();
    ReleaseCaptureHandler();
    // A double click matters only while minimized, when it brings back the full window.
    if (doubleClick && minimized) Restore();
}

void CFightingGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }
