// CThumbGump: the scroll thumb dragged along a vertical or horizontal track of its parent, which it
// tells where it stands (OnThumbDrag while dragged, OnThumbRelease when let go).
#pragma once

#include "gump/core/gump.h"

#include <cstdint>

class CThumbGump : public CGump {
public:
    static constexpr const char* kDebugName = "Thumb gump";

    // Of the art's size. Vertical: x stays, y runs from y to trackEnd - height; horizontal: y stays,
    // x runs from x to trackEnd - width. The parent is not stored (the creator links the thumb).
    CThumbGump(int x, int y, bool vertical, int trackEnd, CGump* parent, int32_t art);
    ~CThumbGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void OnMouseDrag(int x, int y) override;
    bool IsThumbGump() const override { return true; }

    // Places the thumb at min + index x (max - min + 1) / count along its track, never beyond the end
    // (a count below 1 places it at the start).
    void SetPosition(int index, int count);
    // Places a vertical thumb whose parent is the journal window by the share of the journal's text
    // above its first shown line (CTextGump::TextPosition; the start when the journal holds no text).
    // Any other thumb stays where it is.
    void SetPositionFromText();
    // The same from the two heights: above of total pixels.
    void SetPositionFromHeights(int64_t above, int64_t total);

    // The position along the track (0 at its start) and the track's length.
    int trackPosition() const;
    int trackRange() const;

    int32_t vertical = 0;
    int32_t hovered = 0;
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;
    uint16_t hoverArt = 0;
    int32_t dragging = 0;
};

// Puts a scroll bar's thumb at index of count: the one call every scroll bar of the windows moves its
// thumb with (the options window, the chat family, the HTML box). A count of 0 counts as 1; a null
// thumb (a bar made without its art) is left alone.
void SetScrollBarPosition(CThumbGump* thumb, int index, int count);

// The place along a track from lo to hi (inclusive) for `above` of `total` pixels: lo + (hi - lo + 1)
// x above / total, never beyond hi (lo with nothing above or no total).
int ThumbPositionFromHeights(int lo, int hi, int64_t above, int64_t total);
