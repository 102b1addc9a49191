/*
 * Both pickers here paint themselves into one frame picture, which is repainted after a change of
 * selection and simply copied out when drawn. CHueControl works with table indices, follows the
 * mouse while it is visible and tells its listener of each selection, a press hiding it. CHueGump
 * works with hue numbers, one higher than the index, and splits a hue into a grid cell and a
 * shade, so the grid, the shade buttons and the thumb all change the same selectedHue. Its result
 * leaves through the destructor, which sends the dye answer or calls onPicked, so closing the
 * window is what delivers the choice.
 */
#include "gump/controls/hue_gump.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/bitmap.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "window/surfaces.h"

#include <algorithm>

namespace {

// Each tag is used twice, when a table or picture is allocated and again when it is freed, so the
// two uses must stay in step.
constexpr const char* kControlTableTag = "hue control framedata";
constexpr const char* kControlPictureTag = "hue control frame0 pBMP";
constexpr const char* kTableTag = "hue framedata";
constexpr const char* kPictureTag = "hue frame0 pBMP";
constexpr int kSwatchColour = 16;

// Colour 16 of a table entry as the display shows it (0 for an entry the table lacks).
uint16_t swatchColour(int index)
{
    const HueEntry* e = HueManager::GetHueEntry(index);
    if (!e) return 0;
    uint16_t c = e->colors[kSwatchColour];
    return config().use565 ? Pixel555To565(c) : c;
}

// Takes a 15-bit 555 colour and converts it when the display is 565; fixed colours such as the
// white mark need this just as the swatches do.
uint16_t shown(uint16_t colour) { return config().use565 ? Pixel555To565(colour) : colour; }

// A null picture or a point outside it is ignored, so callers can plot marks near an edge without
// checking.
void putPixel(GumpBitmap* p, int x, int y, uint16_t colour)
{
    if (p && x >= 0 && y >= 0 && x < p->width && y < p->height) p->row(y)[x] = colour;
}

// The grid's value tables by mode.
void fillValues(CHueControl& c)
{
    if (c.mode >= 3) {
        int e = 1, m = 100;
        for (int r = 0; r < c.rows; ++r) {
            m *= 2;
            int start;
            if (e + m > c.lastValue) {
                start = e + 101;
                ++e;
                m = 100;
            } else {
                start = e + m;
            }
            for (int col = 0; col < c.columns; ++col)
                c.values[static_cast<size_t>(r)][static_cast<size_t>(col)] =
                    static_cast<int16_t>(std::min(start + 5 * col, c.lastValue));
        }
        return;
    }
    // Values run down a column first, then on to the next, 8 apart. Mode 0 would reach 1001 + 7 +
    // 56 = 1064 in its last cell, so the limit makes the whole last column 1057; modes 1 and 2 end
    // exactly on 1148 and are never cut.
    for (int r = 0; r < c.rows; ++r)
        for (int col = 0; col < c.columns; ++col)
            c.values[static_cast<size_t>(r)][static_cast<size_t>(col)] =
                static_cast<int16_t>(std::min(c.firstValue + r + 8 * col, c.lastValue));
}

}  // namespace

// The one shared set of links, built on the first call, so whoever fills it in need not care about
// the order in which static objects are constructed.
HueGumpLinks& hueGumpLinks()
{
    static HueGumpLinks links;
    return links;
}

// ---- CHueControl --------------------------------------------------------------------------------

CHueControl::CHueControl(int px, int py, int w, int h, int m, CGump* listenerGump, int32_t background, bool randomStart)
    : listener(listenerGump), backgroundArt(background)
{
    debugName = kDebugName;
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    width = pitch = w;
    height = h;
    // From here the order matters: the mode sets the grid's size and limits, these fill the
    // values, and the selection and cell sizes must be known before Render.
    mode = m >= 0 && m <= 5 ? m : 0;
    switch (mode) {
    case 0:
        rows = 8, columns = 8, firstValue = 1001, lastValue = 1057;
        break;
    case 1:
    case 2:
        rows = 8, columns = 6, firstValue = 1101, lastValue = 1148;
        break;
    default:
        rows = 50, columns = 20, firstValue = 1, lastValue = 1001;
        break;
    }
    fillValues(*this);
    if (randomStart) {
        selectedRow = CApp::Random(rows);
        selectedColumn = CApp::Random(columns);
    }
    selectedValue = valueAt(selectedRow, selectedColumn);
    // A control narrower or lower than its grid still has cells of one pixel.
    cellWidth = std::max(w / columns, 1);
    cellHeight = std::max(h / rows, 1);
    usedWidth = cellWidth * columns;
    usedHeight = cellHeight * rows;
    // The pixels left over by the whole-pixel cells are split between both sides. A width of 100
    // with 8 columns gives cells of 12, 96 pixels used and a margin of 2.
    marginX = w > 0 ? (w % columns) / 2 : 0;
    marginY = h > 0 ? (h % rows) / 2 : 0;
    MakeFrameTable(this, 1, kControlTableTag);
    if (frames) frames[0].picture = NewFramePicture(w, h, kControlPictureTag);
    Render();
}

CHueControl::~CHueControl() { FreeFrameTable(this, {kControlPictureTag}, kControlTableTag); }

void CHueControl::Render()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    TileGumpArt(backgroundArt, p);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The cell's value is already a table index, so it goes to swatchColour as it is,
            // without the minus one that CHueGump needs.
            int left = marginX + c * cellWidth, top = marginY + r * cellHeight;
            BitmapFillRect(left, top, left + cellWidth, top + cellHeight, swatchColour(valueAt(r, c)), p);
        }
    // One pixel left of the cell's centre column on its centre row, never outside the cell.
    int left = marginX + selectedColumn * cellWidth, top = marginY + selectedRow * cellHeight;
    putPixel(p, std::max(left + cellWidth / 2 - 1, left), top + cellHeight / 2, shown(kMarkColour));
}

// A hidden control takes no hits, and the margins count as inside, which is why pick has to clamp.
bool CHueControl::IsPointInside(int px, int py) { return visible && px >= 0 && py >= 0 && px < width && py < height; }

// A point in a margin selects the nearest edge cell. With margin 2, cells of 12 and 8 columns, x =
// 99 gives 97 / 12 = 8, which is clamped to column 7.
void CHueControl::pick(int px, int py)
{
    selectedColumn = std::clamp((px - marginX) / cellWidth, 0, columns - 1);
    selectedRow = std::clamp((py - marginY) / cellHeight, 0, rows - 1);
    selectedValue = valueAt(selectedRow, selectedColumn);
}

void CHueControl::OnLButtonDown(int px, int py)
{
    if (!visible) return;
    pick(px, py);
    // Hidden before the listener is told, so the listener finds visible at 0 for a press and still
    // set for a mere mouse move. It also stops later moves from changing the choice.
    visible = 0;
    Render();
    if (listener) listener->OnChildChanged(this);
}

void CHueControl::OnLButtonUp(int, int) { ReleaseCaptureHandler(); }

// Moving the mouse is enough to select, with no button held; each move over the visible grid
// repaints it and reports to the listener.
void CHueControl::HandleMouseMove(int px, int py)
{
    CGump::HandleMouseMove(px, py);
    if (!visible) return;
    pick(px, py);
    Render();
    if (listener) listener->OnChildChanged(this);
}

// ---- CHueGump -----------------------------------------------------------------------------------

CHueGump::CHueGump(int px, int py)
{
    debugName = kDebugName;
    x = normalX = minimizedX = px;
    y = normalY = minimizedY = py;
    artId = kArt;
    // The size comes from the art, so this must precede the allocation of a picture of that width
    // and height.
    SizeToGumpArt(this, kArt);
    MakeFrameTable(this, 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(width, height, kPictureTag);
}

CHueGump* CHueGump::CHueGumpForOption(int px, int py, int32_t gumpNumber, int kind, const char* name, int hue)
{
    auto* g = new CHueGump(px, py);
    g->previewKind = kind;
    g->previewArt = gumpNumber;
    g->settingName = name ? name : "";
    g->selectedHue = hue;
    // The shade is the hue's place within its group of five: hue 38 gives 36 % 5 = 1, and row 0,
    // column 7 in shade 1 is hue 38 again. Hues below 2 start in shade 0 but stay selected as they
    // are. It must be set before makeChildren, which positions the thumb by it.
    g->shade = hue >= kFirstHue ? (hue - kFirstHue) % kShades : 0;
    g->makeChildren();
    g->Redraw();
    return g;
}

CHueGump* CHueGump::CHueGumpForDye(uint32_t objectSerial, uint16_t echoWord, uint16_t dyeGraphic)
{
    auto* g = new CHueGump(0, 0);
    const ScreenSurfaces& s = screenSurfaces();
    g->x = g->normalX = (s.width - g->width) / 2;
    g->y = g->normalY = (s.height - g->height) / 2;
    g->previewKind = kPreviewItem;
    g->serial = objectSerial;
    g->echo = echoWord;
    g->graphic = dyeGraphic;
    g->sendAnswer = true;
    // Hue 3 and shade 1 belong together: they are the top left cell, 0 + 0 + 1 + 2. Changing one
    // alone would make the mark and the thumb disagree.
    g->selectedHue = 3;
    g->shade = 1;
    g->makeChildren();
    g->Redraw();
    return g;
}

// Runs for every way of closing, so a dye picker answers whenever it is destroyed while a
// connection exists. An options picker reports the hue, or -1 after a cancel.
CHueGump::~CHueGump()
{
    if (sendAnswer) {
        if (CClientSock* sock = currentConnection()) {
            PacketStorage<kHueChoiceLength> message;
            BuildHueChoice(message, serial, echo, static_cast<uint16_t>(selectedHue));
            sock->SendPacket(message);
        }
    }
    if (report && onPicked) {
        // Moved to a local first, so the call does not depend on the member of a window that is
        // being destroyed.
        std::function<void(int)> picked = std::move(onPicked);
        picked(cancelled ? -1 : selectedHue);
    }
    cancelled = false;
    thumb = nullptr;
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

void CHueGump::makeChildren()
{
    thumb = new CThumbGump(38, 142, false, 186, this, kThumbArt);
    thumb->hoverArt = kThumbHoverArt;
    CGumpManager::AddGump(thumb, this);
    placeThumb();
    CGumpManager::AddGump(new CButtonGump(26, 142, 39, 158, this, CButtonGump::kAutoRepeat, 0,
                                          [](CGump* p) { static_cast<CHueGump*>(p)->shadeDown(); }, 0),
                          this);
    CGumpManager::AddGump(new CButtonGump(184, 142, 197, 158, this, CButtonGump::kAutoRepeat, 0,
                                          [](CGump* p) { static_cast<CHueGump*>(p)->shadeUp(); }, 0),
                          this);
    // OK just deletes the window; the destructor then delivers the choice. Nothing may use the
    // window after this callback.
    auto* ok = new CButtonGump(208, 138, this, CButtonGump::kPush, 0, [](CGump* p) { delete p; }, kOkArt,
                               kOkDownArt, 0);
    ok->hoverArt = kOkHoverArt;
    CGumpManager::AddGump(ok, this);
}

void CHueGump::placeThumb()
{
    if (thumb) thumb->SetPosition(shade, kShades - 1);
}

// Clamping to 2..1001 gives an offset of 0..999: hundreds are the row and steps of five the
// column. Hue 1001 becomes 999, row 9, column 19; hue 0 lands in the top left cell.
void CHueGump::markCell(int hue, int& row, int& column)
{
    int h = std::clamp(hue, kFirstHue, kLastHue) - kFirstHue;
    row = h / 100;
    column = h % 100 / 5;
}

// Hue and shade step together, which keeps the same cell marked while the swatches change shade.
// At shade 0 nothing happens, so an auto-repeating button cannot run into the neighbouring cell's
// hues.
void CHueGump::shadeDown()
{
    if (shade <= 0) return;
    --shade;
    --selectedHue;
    Redraw();
    placeThumb();
}

void CHueGump::shadeUp()
{
    if (shade >= kShades - 1) return;
    ++shade;
    ++selectedHue;
    Redraw();
    placeThumb();
}

void CHueGump::Redraw()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    // The picture is reused, so it is cleared first; otherwise an old preview could remain
    // wherever the art draws nothing.
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    GumpArtDraw(CopyWords, kArt, 0, 0, p->pixels(), p->width, p->height);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            int left = kGridLeft + kCell * c, top = kGridTop + kCell * r;
            // Minus one turns the hue number into its table index.
            BitmapFillRect(left, top, left + kCell, top + kCell, swatchColour(hueAt(r, c) - 1), p);
        }
    // The white plus, always on a cell of the grid.
    int row = 0, column = 0;
    markCell(selectedHue, row, column);
    int cx = kGridLeft + kCell * column + kCell / 2, cy = kGridTop + kCell * row + kCell / 2;
    uint16_t white = shown(0x7FFF);
    for (int d = -1; d <= 1; ++d) {
        putPixel(p, cx + d, cy, white);
        putPixel(p, cx, cy + d, white);
    }
    drawPreview(p);
}

// Draws over the finished background, so Redraw calls it last. The hue is set before the span that
// uses it is passed on, and without a valid index the art is copied unhued.
void CHueGump::drawPreview(GumpBitmap* p)
{
    const int hue = selectedHue;
    const int index = HueManager::HueIndex(hue);  // -1: drawn without a hue
    switch (previewKind) {
    case kPreviewGumpArt: {
        SpanCallback span = CopySpan;
        if (hue != 0 && index >= 0) {
            SetSpanHue(index);
            span = HueKeyedSpan;
        }
        GumpArtDraw(span, previewArt, kGridRight - 40, kGridTop - 70, p->pixels(), p->width, p->height);
        break;
    }
    case kPreviewName: {
        const Rect box{200, 50, 254, 100};
        int w = 0, h = 0, baseline = 0;
        const char* text = settingName.c_str();
        // If the text cannot be measured, no name is drawn. Otherwise it is centred vertically: a
        // height of 20 in the 50-pixel box starts at 50 + 15 = 65.
        if (!FontManager::CalcInfoWrap(3, text, box.width(), &w, &h, &baseline, 0)) break;
        int top = box.top + (box.height() - h) / 2;
        FontManager::DrawstringBuf(box.left, top, 3, index >= 0 ? hue : 0, text, box.width(), TextTarget(p), box, 0, 0,
                                   false);
        break;
    }
    case kPreviewItem: {
        const ArtItem* art = SkipDrawHandler::GetArt(static_cast<int32_t>(graphic) + kFirstStaticArt);
        // Missing or land art is replaced by the fallback item, and if that fails too, the preview
        // stays empty.
        if (!art || art->isLand()) art = SkipDrawHandler::GetArt(kDyeFallbackArt);
        if (!art || art->isLand()) break;
        SpanCallback span = CopySpan;
        if (index >= 0) {
            SetSpanHue(index);
            bool partial = hueGumpLinks().itemFlags && (hueGumpLinks().itemFlags(graphic) & 0x40000);
            span = partial ? PartialHueSpan : HueSpan;
        }
        int right = kGridRight + 1;
        // Centred between the grid and the picture's right edge, then moved 10 left. A 274-pixel
        // picture and art 44 wide give 194 + 18 - 10 = 202.
        int ax = right + (p->width - right - art->width()) / 2 - 10;
        int ay = (p->height - art->height()) / 2;
        // The draw target is shared by all users of SkipDrawHandler, so it is saved here and put
        // back afterwards; otherwise later drawing would go into this picture.
        uint16_t* oldTarget = SkipDrawHandler::target();
        int oldPitch = SkipDrawHandler::targetPitch();
        ptrdiff_t oldOrigin = SkipDrawHandler::targetOrigin();
        SkipDrawHandler::SetTarget(p->pixels(), p->width);
        SkipDrawHandler::DrawClipped(span, art, Rect{0, 0, p->width, p->height}, ax, ay);
        SkipDrawHandler::SetTarget(oldTarget, oldPitch, oldOrigin);
        break;
    }
    default:
        break;
    }
}

// Edges are included: x = 193 gives 159 / 8 = 19, the last column. A point outside leaves the
// selection alone. The shade is kept, so (50, 50) in shade 1 picks row 2, column 2, hue 213.
bool CHueGump::selectAt(int px, int py)
{
    if (px < kGridLeft || px > kGridRight || py < kGridTop || py > kGridBottom) return false;
    selectedHue = hueAt((py - kGridTop) / kCell, (px - kGridLeft) / kCell);
    Redraw();
    return true;
}

void CHueGump::OnLButtonDown(int px, int py)
{
    BringToFront(false);
    pressed = true;
    pressX = px;
    pressY = py;
    // Where the press lands decides the whole drag: on the grid it keeps picking colours,
    // elsewhere it moves the window.
    pressedOnGrid = selectAt(px, py);
    if (!pressedOnGrid) MouseManager::SetCursorType(kPressCursor);
}

void CHueGump::OnMouseDrag(int px, int py)
{
    if (!pressed) return;
    // The offset is taken from the press point, not the last position, because the coordinates are
    // relative to the window and move along with it.
    if (!pressedOnGrid) MoveBy(px - pressX, py - pressY, true);
    else selectAt(px, py);
}

void CHueGump::OnLButtonUp(int, int)
{
    pressed = false;
    pressedOnGrid = false;
    ReleaseCaptureHandler();
}

void CHueGump::OnRButtonUp(int, int)
{
    ReleaseCaptureHandler();
    // A dye picker cannot be cancelled by a right click; it stays open.
    if (sendAnswer) return;
    // Must be set before the delete, as the destructor reads it to report -1.
    cancelled = true;
    delete this;
}

void CHueGump::OnThumbDrag(int position, int range, CGump*)
{
    // Scales the thumb's position to shades 0..4, rounding down: position 60 of 100 gives 240 /
    // 100 = 2. A range of zero counts as shade 0.
    int newShade = range > 0 ? std::clamp(position * (kShades - 1) / range, 0, kShades - 1) : 0;
    // Moving the hue by the difference keeps the cell: hue 38 in shade 1 becomes 39 in shade 2.
    // The old shade is needed here, so it is overwritten only afterwards.
    selectedHue += newShade - shade;
    shade = newShade;
    Redraw();
}
