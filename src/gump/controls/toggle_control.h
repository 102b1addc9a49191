// CToggleControlGump: the check box with a text label: a box art for off and on (with hover and
// disabled looks) beside the label, drawn into a picture of its own; a click flips the state and
// tells the parent (OnChildChanged).
#pragma once

#include "gump/core/gump.h"

#include <cstdint>

class CToggleControlGump : public CGump {
public:
    static constexpr const char* kDebugName = "ToggleControl gump";

    // The label is drawn once in its font and hue beside the off art; then Redraw. The parent is not
    // stored (the creator links the control).
    CToggleControlGump(int x, int y, CGump* parent, int32_t offArt, int32_t onArt, int font, int hue, const char* label,
                       int state, int32_t disabledOffArt, int32_t disabledOnArt);
    ~CToggleControlGump() override;

    // Repaints the box part of the picture for the state, the hover and the disabled flag.
    void Redraw();

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    bool IsToggleControlGump() const override { return true; }

    int32_t onArt = 0;
    int32_t disabledOffArt = 0;
    int32_t disabledOnArt = 0;
    int32_t hoverOffArt = 0;
    int32_t hoverOnArt = 0;
    int32_t pressed = 0;
    int32_t hovered = 0;
    uint8_t state = 0;
    int32_t disabled = 0;
};
