/*
 * Draws a button and turns mouse presses into callbacks through fire(). A push button and a toggle
 * fire on release, an auto-repeat one on the press and then from OnMouseUpdate() while it is held
 * and hovered. fire() puts the value into the parent before it runs the callback, which
 * ForwardButtonValue() relies on, and the parent's repeatCounter, reset when an auto-repeat button
 * is pressed or released, drives AutoRepeatStep(). The callback may delete the button, so nothing
 * after fire() may touch it without a GumpWatch. The look comes from the button's own pictures
 * once it has them, otherwise from art ids.
 */
#include "gump/controls/button_gump.h"

#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "window/mainwindow.h"

#include <algorithm>

namespace {
constexpr const char* kFrameTableTag = "ButtonGump framedata";
constexpr const char* kPictureTags[2] = {"ButtonGump frame0 pBMP", "ButtonGump frame1 pBMP"};
constexpr int kRepeatCounterLimit = 100;
}  // namespace

CButtonGump::CButtonGump(int px, int py, CGump*, int buttonKind, int startFrame, Callback cb, int32_t upArt,
                         int32_t down, int minimised)
    : kind(buttonKind), downArt(down), minimizedState(minimised), callback(std::move(cb))
{
    debugName = kDebugName;
    x = px;
    y = py;
    artId = upArt;
    currentFrame = startFrame;
    SizeToGumpArt(this, upArt != 0 ? upArt : down);
}

CButtonGump::CButtonGump(int x1, int y1, int x2, int y2, CGump*, int buttonKind, int startFrame, Callback cb,
                         int minimised)
    : kind(buttonKind), minimizedState(minimised), callback(std::move(cb))
{
    debugName = kDebugName;
    x = x1;
    y = y1;
    artId = 0;
    currentFrame = startFrame;
    // Both edges count, and an odd width is rounded up: x1 = 10, x2 = 20 is 11 pixels and gives
    // 12, while x2 = 19 is 10 pixels and stays 10. Reversed edges give 0, not a negative size.
    width = std::max(0, (x2 - x1 + 2) & ~1);
    height = std::max(0, y2 - y1 + 1);
    pitch = width;
}

CButtonGump::~CButtonGump() { FreeFrameTable(this, {kPictureTags[0], kPictureTags[1]}, kFrameTableTag); }

void CButtonGump::SetPictures(GumpBitmap* released, GumpBitmap* pressedLook)
{
    // A button drawn from its art holds no pictures: its frame table is made with the first ones.
    if (!frames) MakeFrameTable(this, 2, kFrameTableTag);
    // The button takes over both pictures at the call, so without a table to hold them they are
    // freed here.
    if (!frames) {
        FreeGumpBitmap(released, kPictureTags[0]);
        FreeGumpBitmap(pressedLook, kPictureTags[1]);
        return;
    }
    FreeGumpBitmap(frames[0].picture, kPictureTags[0]);
    FreeGumpBitmap(frames[1].picture, kPictureTags[1]);
    frames[0].picture = released;
    frames[1].picture = pressedLook;
    ownPictures = 1;
}

int CButtonGump::StateOf(const CGump* gump)
{
    // The debug name serves as the type check that makes the cast below valid, so every
    // CButtonGump constructor has to set it.
    if (!gump || gump->debugName != kDebugName) return 0;
    return static_cast<const CButtonGump*>(gump)->minimizedState;
}

void CButtonGump::drawArt(int32_t art, bool hued, const Rect& rect)
{
    Rect g = screenRect();
    GumpDrawTarget t = CGumpManager::drawTarget();
    if (!t.pixels) return;
    SpanCallback span = CopySpan;
    if (hued) {
        SetSpanHue(kDisabledHue - 1);
        span = HueKeyedSpan;
    }
    GumpArtDrawClipped(span, art, rect, g.left, g.top, t.pixels, t.width, t.height);
}

void CButtonGump::Draw(const Rect& rect)
{
    if (!visible) return;
    Rect g = screenRect();
    if (!RectsIntersect(g, rect)) return;
    if (ownPictures) {
        const GumpBitmap* picture = framePicture(currentFrame);
        GumpDrawTarget t = CGumpManager::drawTarget();
        if (picture && t.pixels)
            BitmapBlitClipped(CopySpan, picture->pixels(), rect, picture->width, picture->height, g.left, g.top,
                              t.pixels, t.width, t.height);
        return;
    }
    // The pressed frame comes before hovering, and hovering before blinking. A pressed button
    // without down art draws nothing, and a disabled one skips the hover art.
    if (currentFrame == 1) {
        if (downArt != 0) drawArt(downArt, disabled != 0, rect);
        return;
    }
    if (hovered && hoverArt != 0 && !disabled) {
        drawArt(hoverArt, false, rect);
        return;
    }
    if (artId <= 0) return;
    if (blinkOn && blinkArt != 0) drawArt(blinkArt, false, rect);
    else drawArt(artId, disabled != 0, rect);
}

bool CButtonGump::IsPointInside(int px, int py)
{
    if (!visible || px < 0 || py < 0 || px >= width || py >= height) return false;
    // The pixel test uses the up art even while another art is shown, so the area that reacts does
    // not change with the look.
    if (ownPictures || !pixelHitTest || artId <= 0) return true;
    return GumpArtHitTest(artId, px, py) != 0;
}

void CButtonGump::fire()
{
    CGump* window = parent;
    if (passValue && window) window->buttonValue = value;
    if (callback) {
        Callback run = callback;  // the callback may delete this button, and its copy with it
        run(window);
    }
}

void CButtonGump::OnLButtonDown(int, int)
{
    if (parent) parent->BringToFront(false);
    pressed = 1;
    if (disabled) return;
    switch (kind) {
    case kPush: currentFrame = 1; break;
    case kAutoRepeat:
        currentFrame = 1;
        // The press fires at once; the next 5 updates count this down to 0, and from the sixth on
        // every update fires while the button is held and hovered.
        repeatCountdown = kRepeatDelay;
        if (parent) parent->repeatCounter = 0;
        fire();
        break;
    default: break;
    }
}

void CButtonGump::OnLButtonUp(int, int)
{
    pressed = 0;
    ReleaseCaptureHandler();
    if (disabled) return;
    switch (kind) {
    case kPush:
        currentFrame = 0;
        fire();
        break;
    case kToggle: {
        currentFrame = 1 - currentFrame;
        // The callback may delete this button, so the parent is told of the change only if the
        // watch still finds it alive.
        GumpWatch self(this);
        fire();
        if (self.alive() && parent) parent->OnChildChanged(this);
        break;
    }
    default:
        currentFrame = 0;
        if (parent) parent->repeatCounter = 0;
        break;
    }
}

void CButtonGump::OnRButtonDown(int px, int py)
{
    if (parent) parent->OnRButtonDown(px, py);
}

void CButtonGump::OnRButtonUp(int px, int py)
{
    // The button took the capture with the press; a window that ignores right clicks would leave it
    // holding the mouse for good.
    ReleaseCaptureHandler();
    if (parent) parent->OnRButtonUp(px, py);
}

void CButtonGump::HandleMouseMove(int, int)
{
    hovered = 1;
    RestoreCursorType(0);
}

void CButtonGump::HandleMouseMoveAway() { hovered = 0; }

void CButtonGump::OnMouseUpdate()
{
    // Repeats run while the button is held and the mouse is over it.
    if (kind != kAutoRepeat || !pressed || disabled || !hovered) return;
    if (repeatCountdown > 0) {
        --repeatCountdown;
        return;
    }
    fire();
}

void CButtonGump::Update()
{
    ++blinkCounter;
    blinkOn = 0;
    // With the defaults 10 and 1 the counter runs from 1 to 12 and starts over; the blink is on at
    // 11 and 12.
    if (blinkCounter > blinkPeriod) {
        blinkOn = 1;
        if (blinkCounter > blinkPeriod + blinkLength) blinkCounter = 0;
    }
}

void ForwardButtonValue(CGump* window)
{
    if (window) window->HandleButtonPress(window->buttonValue);
}

int AutoRepeatStep(CGump* window)
{
    if (!window) return 1;
    // The cap keeps a long hold from raising the counter without end. After a reset, calls 1 to 9
    // give a step of 1 and the tenth gives 2.
    window->repeatCounter = std::min(window->repeatCounter + 1, kRepeatCounterLimit);
    int n = window->repeatCounter;
    return n < 10 ? 1 : n < 20 ? 2 : n < 50 ? 5 : 10;
}
