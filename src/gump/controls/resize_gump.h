// CResizeGump: the outline a window is resized with; it follows the mouse within the window's size
// limits and tells the window its new size on release. And the resize-handle openers, the button
// callbacks that put such an outline over their window with the limits of its kind.
#pragma once

#include "gump/core/gump.h"
#include "gump/core/gump_watch.h"

#include <cstdint>

class CDumbGump;

class CResizeGump : public CGump {
public:
    static constexpr const char* kDebugName = "resize gump";
    static constexpr uint16_t kOutlineColour = 0x7FFF;  // white

    // Over the allowed range at (x, y): an odd width (and minimum and maximum width) is made even;
    // the size starts as (width, height) within the limits, is then taken from the target's drag
    // anchor, and the outline takes the mouse capture. The creator links it as a top-level gump.
    CResizeGump(int x, int y, int width, int height, int minWidth, int minHeight, int maxWidth, int maxHeight,
                CGump* target, int source);

    // The size follows the mouse (outline coordinates) within the limits; the border is redrawn.
    void OnMouseDrag(int x, int y) override;
    // Releases the capture, tells the target its new size (Resize) and deletes the outline.
    void OnLButtonUp(int x, int y) override;
    void SaveUnder(const Rect& rect) override;
    void Draw(const Rect& rect) override;
    bool IsPointInside(int, int) override { return false; }
    bool IsClosedByCloseGumps() const override { return false; }

    int32_t curWidth = 0;
    int32_t curHeight = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    CGump* target = nullptr;
    int32_t source = 0;

private:
    void redrawBorder();

    CDumbGump* m_pieces[4] = {};  // top, right, bottom, left
    GumpWatch m_target;
};

// The openers: button callbacks that get the window (the button's parent).
// Width fixed, height from 220 (or 260) down to 20 pixels above the screen's bottom.
void OpenResizeFixedWidth220(CGump* window);
void OpenResizeFixedWidth260(CGump* window);
// Any size from 93 x 98 up to the screen's right and bottom edges.
void OpenResizeFree(CGump* window);
// The chat window's divider: from 39 x 80 up to (width - 60) x (height - 8), starting at the text
// pane's size plus (5, 4); it reports with the divider flag (source 1).
void OpenResizeChatDivider(CGump* window, int paneWidth, int paneHeight);
