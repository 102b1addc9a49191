// The simple gumps: CDumbGump (a picture that is only shown), CSignGump (a sign's text on its
// picture), CWaitingGump (the "Connecting... " box and the message box the user dismisses) and
// CDeathMenuGump (play on as a ghost, or resurrect), with their button callbacks.
#pragma once

#include "gump/core/gump.h"

#include <array>
#include <cstdint>

class CDumbGump : public CGump {
public:
    static constexpr const char* kDebugName = "dumb gump";

    // A width x height picture of zeros; with a pixel source, its width x height pixels; with a gump
    // art other than -1, that art drawn at (0, 0), its transparent pixels included. The parent is not
    // stored (the creator links the gump).
    CDumbGump(int x, int y, CGump* parent, int width, int height, int kind, const uint16_t* pixels, int32_t gumpArt);
    ~CDumbGump() override;

    // The picture, colour-keyed; children are never drawn.
    void Draw(const Rect& rect) override;
    // Never hit: clicks fall through to what lies below.
    bool IsPointInside(int, int) override { return false; }
    bool IsClosedByCloseGumps() const override { return false; }

    GumpBitmap* picture() const { return framePicture(0); }

    int32_t kind = 0;  // the creator's number; the gump does not read it
};

class CSignGump : public CGump {
public:
    static constexpr const char* kDebugName = "sign gump";
    static constexpr int kOpenX = 100;
    static constexpr int kOpenY = 100;

    // The sign's gump art with the 8-bit text in font 1, hue 902, inside the art's item rectangle.
    CSignGump(int x, int y, int32_t artId, const char* text, CObj* owner);
    ~CSignGump() override;

    // The sign message's rule: a sign at (100, 100) linked at the top, unless a top-level sign of the
    // same owner is open; returns the sign that shows (null when none could be made).
    static CSignGump* Open(int32_t artId, const char* text, CObj* owner);

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override { DragGumpOnLButtonDown(x, y, dragging); }
    void OnLButtonUp(int, int) override { DragGumpOnLButtonUp(dragging); }
    void OnRButtonUp(int, int) override { CloseOnRButtonUp(); }
    void OnMouseDrag(int x, int y) override { DragGumpOnMouseDrag(x, y, dragging); }
    bool IsSignGump() const override { return true; }

    bool dragging = false;
};

class CWaitingGump : public CGump {
public:
    static constexpr const char* kDebugName = "waiting gump";
    static constexpr int32_t kFrameArt = 2600;
    static constexpr size_t kTextBytes = 512;  // 511 bytes or 255 UTF-16 units of text, and the end
    static constexpr int kLargeWrap = 268;
    static constexpr int kSmallWrap = 115;
    static constexpr int kSmallTextHeight = 33;  // the small box's text area: three lines of font 1

    // x and y are ignored: the box centres itself (on the game view while in the game). busyStyle
    // picks the button arts and, for a large box, the busy cursor. The box takes the keyboard focus.
    // The creator links it. An 8-bit text that the small box's three lines cannot hold opens the
    // large box; what the large box cannot hold is cut.
    CWaitingGump(int x, int y, const char* text, CGump* hiddenGump, bool busyStyle, bool large,
                 bool cancelReturnsToMenu);
    CWaitingGump(int x, int y, const char16_t* text, CGump* hiddenGump, bool busyStyle, bool large,
                 bool cancelReturnsToMenu);
    ~CWaitingGump() override;

    // The callback of the box's button (and of Enter, and of Escape while the button shows): shows
    // the hidden gump again, lets the log-in flow forget the box, and returns to the main menu or
    // deletes the box.
    static void CancelButton(CGump* box);
    // The waiting box a gump is, or null.
    static CWaitingGump* From(CGump* gump);

    void Draw(const Rect& rect) override { DrawFrameZeroClipped(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int, int) override { DragGumpOnLButtonUp(dragging); }
    void OnMouseDrag(int x, int y) override;
    void OnKeyPress(uint32_t key) override;
    bool IsGameAreaRelative() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }
    bool IsWaitingGump() const override { return true; }

    // The box's button (its first child), or null when it could not be made.
    CGump* button() const;
    // A gump dies: the box forgets it as the gump to show again and as the focus to give back.
    void forget(const CGump* dying);

    bool dragging = false;
    bool large = false;
    bool cancelReturnsToMenu = false;
    std::array<char, kTextBytes> text{};
    std::array<char16_t, kTextBytes / 2> unicodeText{};
    CGump* hiddenGump = nullptr;
    CGump* savedFocus = nullptr;
    bool busy = false;
    bool unicode = false;

private:
    void build(bool busyStyle);
};

class CDeathMenuGump : public CGump {
public:
    static constexpr const char* kDebugName = "DeathMenu gump";
    static constexpr int32_t kFrameArt = 5100;
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 100;

    // Centred on the game view; the creator makes it the modal gump and links it at the top.
    CDeathMenuGump();
    ~CDeathMenuGump() override;

    void Draw(const Rect& rect) override { DrawFrameZeroClipped(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int, int) override { BringToFrontHandler(); }
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnRButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void HandleMouseMove(int x, int y) override;
    bool IsClosedByCloseGumps() const override { return false; }
};

// The death menu's buttons: the death-screen choice 2 (play as a ghost; the menu closes) and 1
// (resurrect with penalties; the menu stays).
void PlayAsGhostButton(CGump* menu);
void ResurrectButton(CGump* menu);
