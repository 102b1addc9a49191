/*
 * Builds a modal question box: it registers itself as the modal gump, centres itself on the
 * screen, paints background and message into one picture, and adds two buttons carrying the
 * caller's callbacks. If the frame table or the picture cannot be made, the buttons are still
 * added. The destructor gives up the modal slot and the picture but leaves userData to the caller.
 */
#include "gump/controls/yes_no_gump.h"

#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "window/surfaces.h"


namespace {
constexpr const char* kFrameTableTag = "YesNo framedata";
constexpr const char* kPictureTag = "YesNo frame0 pBMP";
constexpr int kTextFont = 1;
constexpr int kTextHue = 902;
constexpr int kWrapWidth = 115;
}  // namespace

CYesNoGump::CYesNoGump(const char* message, CButtonGump::Callback yes, CButtonGump::Callback no, void* data)
    : userData(data)
{
    debugName = kDebugName;
    CGumpManager::setModalGump(this);
    SizeToGumpArt(this, kBackgroundArt);
    const int w = width, h = height;
    x = screenSurfaces().width / 2 - w / 2;
    y = screenSurfaces().height / 2 - h / 2;
    MakeFrameTable(this, 1, kFrameTableTag);
    if (frames) {
        if (GumpBitmap* picture = NewFramePicture(w, h, kPictureTag)) {
            frames[0].picture = picture;
            GumpArtDraw(CopySpan, kBackgroundArt, 0, 0, picture->pixels(), w, h);
            // The wrap width of 115 equals the width of the clip rectangle, 148 - 33.
            if (message)
                FontManager::DrawstringBuf(33, 30, kTextFont, kTextHue, message, kWrapWidth, picture, Rect{33, 30, 148, 63},
                                           0, 0, false);
        }
    }
    auto* yesButton = new CButtonGump(100, 75, this, CButtonGump::kPush, 0, std::move(yes), 2074, 2075, 0);
    yesButton->hoverArt = 2076;
    CGumpManager::AddGump(yesButton, this);
    auto* noButton = new CButtonGump(37, 75, this, CButtonGump::kPush, 0, std::move(no), 2071, 2072, 0);
    noButton->hoverArt = 2073;
    CGumpManager::AddGump(noButton, this);
}

CYesNoGump::~CYesNoGump()
{
    // A box opened later may have taken the modal slot; it must keep it when this one goes.
    if (CGumpManager::modalGump() == this) CGumpManager::setModalGump(nullptr);
    FreeFrameTable(this, {kPictureTag}, kFrameTableTag);
}
