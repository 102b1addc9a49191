// CYesNoGump: the centred modal question box with a yes and a no button; it can be dragged by its
// background, and CloseClosableGumps leaves it open.
#pragma once

#include "gump/controls/button_gump.h"

class CYesNoGump : public CGump {
public:
    static constexpr const char* kDebugName = "YesNo gump";
    static constexpr int32_t kBackgroundArt = 2070;

    // Becomes the modal gump; both callbacks get the box. The creator links it as a top-level gump.
    CYesNoGump(const char* message, CButtonGump::Callback yes, CButtonGump::Callback no, void* userData);
    ~CYesNoGump() override;

    void OnLButtonDown(int x, int y) override { DragGumpOnLButtonDown(x, y, dragging); }
    void OnLButtonUp(int, int) override { DragGumpOnLButtonUp(dragging); }
    void OnRButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnMouseDrag(int x, int y) override { DragGumpOnMouseMove(x, y, dragging); }
    bool IsClosedByCloseGumps() const override { return false; }

    bool dragging = false;
    void* userData = nullptr;
};
