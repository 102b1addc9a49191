// ToolTipGump: the framed UTF-16 text box that the drawing pass shows beside the mouse for one
// pass; and DestroyGump, the close routine that tooltips and close buttons share.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>

class ToolTipGump : public CGump {
public:
    // The nine frame arts, top-left first, and their fixed sizes.
    static constexpr int32_t kFrameArt = 3000;
    static constexpr int kBorder = 4;

    // Builds the picture (the text wrapped until the box is clearly wider than high, framed with
    // gump arts 3000-3008) and links the gump at the top of the list.
    ToolTipGump(int x, int y, const char16_t* text);
    ~ToolTipGump() override;

    void OnLButtonDown(int, int) override { BringToFrontHandler(); }
    void OnRButtonUp(int, int) override { DeleteSelfHandler(); }
    void HandleMouseMoveAway() override;
    bool IsToolTipGump() const override { return true; }

    int32_t textLeft = kBorder;
    int32_t textTop = kBorder;
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    int32_t textX = kBorder;
    int32_t textY = kBorder;

    // True when gump arts 3000-3008 exist with the sizes the frame needs.
    static bool FrameArtIsRight();

private:
    void drawFrame(GumpBitmap* picture);
    void drawText(GumpBitmap* picture, const char16_t* text);
};

// Deletes the gump (nothing for null). Nothing of the gump may be used afterwards.
void DestroyGump(CGump* gump);
