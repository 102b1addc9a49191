// The client's one top-level window: size and place, frame, focus, mouse capture, the cursor, the
// keyboard's modifier state and the clipboard. Events of the window arrive on the event queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The frame around the client area, in pixels (0 without a frame).
struct Borders {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct WindowDesc {
    std::string title;  // UTF-8
    int clientWidth = 640;
    int clientHeight = 480;
    bool resizable = true;
};

class Window {
public:
    virtual ~Window() = default;

    virtual void setTitle(const std::string& utf8) = 0;
    virtual std::string title() const = 0;

    // Shows the window and brings it to the front.
    virtual void show() = 0;
    virtual bool isMinimizedOrHidden() const = 0;
    virtual bool isMaximized() const = 0;
    virtual void setMaximized(bool on) = 0;
    virtual bool hasKeyboardFocus() const = 0;
    // Gives the window the keyboard focus (when the system allows it).
    virtual void takeFocus() = 0;

    // The client area's size. A change arrives as a Size event, also when the client asked for it.
    virtual Size clientSize() const = 0;
    virtual void setClientSize(int width, int height) = 0;
    // The outer top-left corner (the frame's, when there is one) in desktop coordinates.
    virtual Point position() const = 0;
    virtual void setPosition(int x, int y) = 0;
    virtual Borders borders() const = 0;

    virtual void setResizable(bool on) = 0;
    virtual bool isResizable() const = 0;
    // The range the user may size the client area to (0 for a side without a limit).
    virtual void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    // A window without a frame has no caption, border or system menu.
    virtual void setBordered(bool on) = 0;
    virtual bool isBordered() const = 0;

    // Mouse capture: the window keeps getting the mouse while a button is held outside it.
    virtual void captureMouse(bool on) = 0;
    virtual bool mouseCaptured() const = 0;
};

// Creates the main window (hidden until show()); false with a reason when it cannot be made.
// A second call while a window exists fails.
bool createWindow(const WindowDesc& desc, std::string* error);
// The main window, or null before createWindow and after destroyWindow.
Window* window();
void destroyWindow();

// The system cursor: visible or not over the window, and its shape.
enum class SystemCursor { Arrow, AppStarting };
void showSystemCursor(bool show);
bool systemCursorShown();
void setSystemCursor(SystemCursor cursor);
SystemCursor systemCursor();
// A cursor picture drawn by the system in place of the arrow: 5-5-5 pixels, 0 transparent, rows
// `pitch` pixels apart, with its hot spot. The system draws it wherever the mouse goes, without the
// client presenting a frame. False when the system has no colour cursors (headless has none).
bool setColorCursor(const uint16_t* pixels, int width, int height, int pitch, int hotX, int hotY);
void clearColorCursor();

// Where the mouse is, in client coordinates of the play area (scaled like the presented frame).
// Safe from any thread: it is the position of the last mouse event taken from the queue.
Point cursorPosition();

// The double-click time in milliseconds: two presses this close together are a double click. The
// systems the client runs on offer no value of their own, so it is the common default of 500.
uint32_t doubleClickTime();

// The clipboard's text as UTF-8; nothing when it holds no text.
std::optional<std::string> clipboardText();
bool setClipboardText(const std::string& utf8);

}  // namespace platform
