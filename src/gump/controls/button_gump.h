// CButtonGump: the push, toggle and auto-repeat button of gump art (or of pictures of its own), and
// the invisible button over a rectangle of its parent; ForwardButtonValue, the callback that hands a
// button's value to its window; and AutoRepeatStep, the growing step of auto-repeat actions.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <functional>

class CButtonGump : public CGump {
public:
    // A button's callback gets the button's parent (null for a top-level button).
    using Callback = std::function<void(CGump* parent)>;
    enum Kind { kPush = 0, kToggle = 1, kAutoRepeat = 2 };
    static constexpr const char* kDebugName = "Button gump";
    static constexpr int kRepeatDelay = 5;      // updates between the press and the first repeat
    static constexpr int32_t kDisabledHue = 960;

    // Of the up art's size (the down art's when there is no up art). The parent is not stored: the
    // creator links the button with CGumpManager::AddGump.
    CButtonGump(int x, int y, CGump* parent, int kind, int startFrame, Callback callback, int32_t upArt,
                int32_t downArt, int minimizedState);
    // Invisible, over the parent's rectangle (x1, y1)-(x2, y2), edges included; the width is made even.
    CButtonGump(int x1, int y1, int x2, int y2, CGump* parent, int kind, int startFrame, Callback callback,
                int minimizedState);
    ~CButtonGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void OnMouseUpdate() override;
    // The blink step; runs only when the parent forwards its update.
    void Update() override;
    bool IsButtonGump() const override { return true; }

    // Gives the button pictures of its own for frames 0 (released) and 1 (pressed), made with
    // NewGumpBitmap under "ButtonGump frame0 pBMP" and "ButtonGump frame1 pBMP"; the button frees them.
    // A button drawn from its art has no frame table until then.
    void SetPictures(GumpBitmap* released, GumpBitmap* pressedLook);

    // The minimised state of a button gump (0 for any other gump): its parent hits it only while its
    // own minimised flag equals it.
    static int StateOf(const CGump* gump);

    int32_t kind = kPush;
    int32_t repeatCountdown = 0;
    int32_t value = 0;
    int32_t downArt = 0;
    int32_t hoverArt = 0;
    int32_t blinkPeriod = 10;
    int32_t blinkLength = 1;
    int32_t blinkArt = 0;
    int32_t passValue = 0;
    int32_t disabled = 0;
    int32_t minimizedState = 0;
    int32_t ownPictures = 0;
    int32_t hovered = 0;
    int32_t pixelHitTest = 1;
    Callback callback;
    int32_t pressed = 0;
    int32_t blinkOn = 0;
    int32_t blinkCounter = 0;

private:
    // Puts the value into the parent's button value when asked to, then runs the callback. Nothing
    // of the button may be used afterwards: the callback may delete it.
    void fire();
    void drawArt(int32_t art, bool hued, const Rect& rect);
};

// A button callback: the window's HandleButtonPress with its button value (which the button put
// there), so that one HandleButtonPress serves every button of the window.
void ForwardButtonValue(CGump* window);

// Raises the window's repeat counter by one (up to 100) and gives the step of an auto-repeat action:
// 1 while the counter is below 10, 2 below 20, 5 below 50, else 10.
int AutoRepeatStep(CGump* window);
