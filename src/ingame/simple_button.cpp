/*
 * Draws a button in one of three arts and turns a press followed by a release over it into one
 * call of the callback with the button's value. The press and the mouse moves only set flags; Draw
 * picks the art from them, a press ranking above a hover.
 */
#include "ingame/simple_button.h"

#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/gump_manager.h"

CSimpleButton::CSimpleButton() : CGump(0, 0, nullptr, nullptr, 0, 0, 0) { debugName = kDebugName; }

CSimpleButton::~CSimpleButton() = default;

void CSimpleButton::InitWithArt(int32_t normal, int32_t hoverLook, int32_t pressedLook, const CallbackFunctor* cb,
                                int32_t v)
{
    normalArt = normal;
    hoverArt = hoverLook;
    pressedArt = pressedLook;
    callback = cb;
    value = v;
    int w = 0, h = 0;
    GumpArtGetSize(normal, &w, &h);
    width = w;
    height = h;
    // Rounds the width up to a multiple of 8: 21 gives 28 & ~7 = 24, and 24 stays 24.
    pitch = (w + 7) & ~7;
}

void CSimpleButton::Draw(const Rect& rect)
{
    if (!visible) return;
    Rect g = screenRect();
    if (!RectsIntersect(g, rect)) return;
    int32_t art = pressed ? pressedArt : hover ? hoverArt : normalArt;
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (t.pixels && art > 0) GumpArtDrawClipped(CopySpan, art, rect, g.left, g.top, t.pixels, t.width, t.height);
}

bool CSimpleButton::IsPointInside(int px, int py) { return px > 0 && px < width && py > 0 && py < height; }

void CSimpleButton::OnLButtonDown(int, int) { pressed = 1; }

void CSimpleButton::OnLButtonUp(int px, int py)
{
    const bool over = pressed && IsPointInside(px, py);
    // State and capture are settled before the callback, which may delete this button.
    pressed = 0;
    ReleaseCaptureHandler();
    if (over && callback) (*callback)(value);
}

void CSimpleButton::HandleMouseMove(int px, int py)
{
    CGump::HandleMouseMove(px, py);
    hover = 1;
}

void CSimpleButton::HandleMouseMoveAway()
{
    CGump::HandleMouseMoveAway();
    hover = 0;
}
