/*
 * Builds a tooltip's whole picture once, in the constructor. The text is measured at growing wrap
 * widths, the box is sized from the result, and the frame and then the text are drawn into a
 * single frame picture before the gump is linked into the manager's list. Both drawing methods
 * take their geometry from textWidth and textHeight, so these must be set first. The text calls go
 * through tooltipText(), whose current font is shared state and is therefore saved and put back.
 */
#include "gump/core/tooltip_gump.h"

#include "base/report.h"
#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_manager_state.h"
#include "gump/core/tooltip_text.h"
#include "window/surfaces.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kLineHeight = 18;
constexpr int kWidenStep = 16;
constexpr int kMaxWrapWidth = 4096;  // a text can never need more: the layout stops there
// The steps at which the centre and edge arts are repeated. They must equal the sizes in
// kFramePieces, or the tiles would overlap or leave gaps.
constexpr int kCentre = 240;
constexpr int kEdgeAcross = 245;
constexpr int kEdgeDown = 244;

struct FramePiece {
    int width;
    int height;
};
// Row by row from the top left: corner, edge, corner; edge, centre, edge; corner, edge, corner.
// The index is added to kFrameArt to get the art.
constexpr FramePiece kFramePieces[9] = {{4, 4}, {245, 4}, {4, 4}, {4, 244}, {240, 240}, {4, 244}, {4, 4}, {245, 4}, {4, 4}};

}  // namespace

bool ToolTipGump::FrameArtIsRight()
{
    for (int i = 0; i < 9; ++i) {
        // Starting from 0 makes an art whose size is not filled in fail the comparison.
        int w = 0, h = 0;
        GumpArtGetSize(kFrameArt + i, &w, &h);
        if (w != kFramePieces[i].width || h != kFramePieces[i].height) return false;
    }
    return true;
}

ToolTipGump::ToolTipGump(int px, int py, const char16_t* text)
{
    debugName = "tooltip gump";
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    if (!text) text = u"";

    TooltipText& font = tooltipText();
    int savedFont = font.getFont();
    font.setFont(config().ToolTipFont);

    // The widest word first; then wider until the box is at least twice as wide as high.
    int widest = 0;
    // Starts at every character, so the tails of words are measured too; the maximum is not
    // harmed, as the whole word is also among the candidates.
    for (const char16_t* p = text; *p; ++p) widest = std::max(widest, font.wordWidth(p));
    int wrap = widest, measuredWidth = 0, measuredHeight = kLineHeight;
    for (;;) {
        font.measure(text, wrap, measuredWidth, measuredHeight);
        // The division drops its remainder, so the loop ends once wrap is at least twice the
        // height: at height 36 a wrap of 60 gives 1 and goes on, 76 gives 2 and stops. A height of
        // 0 is tested first, as it would be divided by.
        if (measuredHeight <= 0 || wrap / measuredHeight > 1 || wrap >= kMaxWrapWidth) break;
        wrap += kWidenStep;
    }
    // One spare pixel on each side leaves room for the outline. A text measured as 100 x 36 gets
    // an area of 102 x 38 and, with the 4-pixel border, a box of 110 x 46.
    textWidth = measuredWidth + 2;
    textHeight = measuredHeight + 2;
    width = textWidth + 2 * kBorder;
    height = textHeight + 2 * kBorder;
    pitch = width;

    frameCount = 1;
    currentFrame = 0;
    frames = static_cast<GumpFrame*>(MemoryManager::GetMem(sizeof(GumpFrame), "TooltipGump framedata"));
    // GetMem gives raw memory, so the frame has to be constructed in place before its fields are
    // used.
    new (frames) GumpFrame{};
    GumpBitmap* picture = NewGumpBitmap(width, height, "TooltipGump frame 0");
    frames[0].picture = picture;
    if (picture) {
        drawFrame(picture);
        drawText(picture, text);
    }
    font.setFont(savedFont);
    CGumpManager::AddGump(this);
}

ToolTipGump::~ToolTipGump()
{
    if (frames) {
        // The picture goes before the array that holds its pointer. The base destructor runs after
        // this one and finds frames null and the count 0.
        FreeGumpBitmap(frames[0].picture, "TooltipGump frame 0");
        MemoryManager::FreeMem(frames, "TooltipGump framedata");
        frames = nullptr;
        frameCount = 0;
    }
}

void ToolTipGump::HandleMouseMoveAway() { DestroyGump(this); }

void ToolTipGump::drawFrame(GumpBitmap* picture)
{
    // Missing or misshapen frame art leaves the box without its frame: the text still shows.
    if (!FrameArtIsRight()) {
        // The flag lives in the manager's state, not in the gump, so the fault is reported once
        // and not again for each new tooltip.
        bool& reported = gumpmanager::state().tooltipArtReported;
        if (!reported) ZQReport::error("ToolTipGump::ToolTipGump: Gump Tooltip art is wrong size! Tooltips are drawn without their frame.\n");
        reported = true;
        return;
    }
    uint16_t* pixels = picture->pixels();
    const int w = picture->width, h = picture->height;
    const Rect centre{kBorder, kBorder, kBorder + textWidth, kBorder + textHeight};
    // Enough tiles to cover the area: a text width of 300 needs tiles at 0 and 240, and the centre
    // rectangle cuts off the second one's surplus.
    for (int j = 0; kCentre * j < textHeight; ++j)
        for (int i = 0; kCentre * i < textWidth; ++i)
            GumpArtDrawClipped(CopySpan, kFrameArt + 4, centre, kBorder + kCentre * i, kBorder + kCentre * j, pixels, w, h);
    for (int k = 0; kEdgeAcross * k < textWidth; ++k) {
        GumpArtDraw(CopySpan, kFrameArt + 1, kBorder + kEdgeAcross * k, 0, pixels, w, h);
        GumpArtDraw(CopySpan, kFrameArt + 7, kBorder + kEdgeAcross * k, textHeight + kBorder, pixels, w, h);
    }
    for (int k = 0; kEdgeDown * k < textHeight; ++k) {
        GumpArtDraw(CopySpan, kFrameArt + 3, 0, kBorder + kEdgeDown * k, pixels, w, h);
        GumpArtDraw(CopySpan, kFrameArt + 5, textWidth + kBorder, kBorder + kEdgeDown * k, pixels, w, h);
    }
    // The corners come last because the last tile of an edge can run on into a corner square,
    // which the corner art then covers.
    GumpArtDraw(CopySpan, kFrameArt + 0, 0, 0, pixels, w, h);
    GumpArtDraw(CopySpan, kFrameArt + 2, textWidth + kBorder, 0, pixels, w, h);
    GumpArtDraw(CopySpan, kFrameArt + 6, 0, textHeight + kBorder, pixels, w, h);
    GumpArtDraw(CopySpan, kFrameArt + 8, textWidth + kBorder, textHeight + kBorder, pixels, w, h);
}

void ToolTipGump::drawText(GumpBitmap* picture, const char16_t* text)
{
    TooltipText& font = tooltipText();
    font.pushStyle(config().ToolTipFont, 0);
    // The text is drawn on an empty buffer, where 0 means no pixel, so that the outline forms
    // round the letters alone and not round the frame's pixels.
    std::vector<uint16_t> scratch(static_cast<size_t>(textWidth) * static_cast<size_t>(textHeight), 0);
    font.drawWrapped(scratch.data(), textWidth - 2, textWidth, textHeight, text, 1, 1,
                     static_cast<uint16_t>(config().ToolTipTextColor),
                     Rect{1, 1, textWidth - 1, textHeight - 1});
    // The rim is colour 1, not 0, because the copy below leaves out pixels that are 0.
    font.outline(scratch.data(), textWidth, textHeight, 1);
    font.popStyle();

    bool use565 = config().use565;
    for (int r = 0; r < textHeight; ++r) {
        uint16_t* to = picture->row(textY + r) + textX;
        const uint16_t* from = scratch.data() + static_cast<size_t>(r) * static_cast<size_t>(textWidth);
        for (int c = 0; c < textWidth; ++c) {
            uint16_t p = from[c];
            if (p) to[c] = use565 ? Pixel555To565(p) : p;
        }
    }
}

void DestroyGump(CGump* gump) { delete gump; }
