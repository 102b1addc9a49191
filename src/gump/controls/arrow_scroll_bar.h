// A vertical scroll bar of two auto-repeating arrow buttons with a thumb between them, as a layer
// over the bar's own gump class (the chat's frame gumps, or a plain gump). The bar keeps the arrows
// and the thumb; a press on the bar itself (not on an arrow or the thumb) holds the arrow on the
// thumb's side as if the mouse were on it, so it repeats until the button is let go.
#pragma once

#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump_manager.h"

#include <cstdint>

template <class Base>
class ArrowScrollBar : public Base {
public:
    using Base::Base;

    void OnLButtonDown(int px, int py) override
    {
        CButtonGump* arrow = thumb && py < thumb->y ? upArrow : downArrow;
        if (!arrow) return;
        pressedArrow = arrow;
        pressed = 1;
        arrow->hovered = 1;
        arrow->OnLButtonDown(px - arrow->x, py - arrow->y);
    }

    void OnLButtonUp(int px, int py) override
    {
        if (pressed && pressedArrow) {
            CButtonGump* arrow = pressedArrow;
            arrow->OnLButtonUp(px - arrow->x, py - arrow->y);
            arrow->hovered = 0;
        }
        pressed = 0;
        pressedArrow = nullptr;
        this->ReleaseCaptureHandler();
    }

    void OnMouseUpdate() override
    {
        if (pressed && pressedArrow) pressedArrow->OnMouseUpdate();
    }

    CButtonGump* upArrow = nullptr;
    CButtonGump* downArrow = nullptr;
    CThumbGump* thumb = nullptr;
    CButtonGump* pressedArrow = nullptr;
    uint8_t pressed = 0;

protected:
    // After the bar's height changed: the down arrow goes to its foot, and a new thumb of the art
    // runs between the arrows.
    void placeArrowsAndThumb(int32_t thumbArt)
    {
        if (downArrow) downArrow->y = this->height - downArrow->height;
        delete thumb;
        const int trackStart = upArrow ? upArrow->height : 0;
        const int trackEnd = this->height - (downArrow ? downArrow->height : 0);
        thumb = new CThumbGump(0, trackStart, true, trackEnd, this, thumbArt);
        CGumpManager::AddGump(thumb, this);
    }
};
