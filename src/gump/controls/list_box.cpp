/*
 * Pop-up row lists that paint themselves into one bitmap and hand the chosen row to a field.
 * AddItem stores a row and grows the gump, and the next redraw makes a picture of the new size.
 * Pointer moves end in select, which repaints just the two rows that changed. A pick copies the
 * row's id and text into the owner field, tells the field's parent and deletes the list. The
 * drop-down shares this flow and replaces the painting, the hit test and the event that picks.
 */
#include "gump/controls/list_box.h"

#include "base/simplestring.h"
#include "gfx/bitmap.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gump/controls/control_links.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kPictureTag = "ListBoxControl frame0 pBMP";
constexpr int kMiddlePieces = 3;
constexpr int32_t kSelectionBar = 5109;
constexpr int32_t kMoreAbove = 2435, kMoreBelow = 2437;
constexpr int kTextMargin = 6;
constexpr int kArrowMargin = 12;
// The list stays above these screen rows (a scrolling one above the second).
constexpr int kScreenBottom = 480, kScrollingScreenBottom = 460;


}  // namespace

// The art is measured only after the delegated constructor has stored artId, which topHeight and
// bottomHeight read. With a top piece of 150 x 10 and a bottom piece 8 high, an empty list is 150
// x 18.
CListBoxControlGump::CListBoxControlGump(int px, int py, int32_t art, int, int, int f, int hu, int rows)
    : CListBoxControlGump(GivenSize{}, px, py, art, 0, 0, f, hu, rows)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    width = w;
    height = topHeight() + bottomHeight();
    pitch = width;
}

CListBoxControlGump::CListBoxControlGump(GivenSize, int px, int py, int32_t art, int w, int h, int f, int hu, int rows)
    : CGump(px, py, nullptr, nullptr, 1, w, h)
{
    debugName = "ListBoxControl gump";
    artId = art;
    font = static_cast<uint16_t>(f);
    hue = static_cast<uint16_t>(hu);
    visibleRows = std::max(rows, 0);
    scrolling = visibleRows > 0 ? 1 : 0;
    visible = 0;
    pitch = width;
}

CListBoxControlGump::~CListBoxControlGump()
{
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kPictureTag);
        frames[0].picture = nullptr;
    }
}

int CListBoxControlGump::topHeight() const
{
    int w, h;
    GumpArtGetSize(artId, &w, &h);
    return h;
}

int CListBoxControlGump::bottomHeight() const
{
    int w, h;
    // The bottom piece follows the middle ones, so it is artId + 4.
    GumpArtGetSize(artId + kMiddlePieces + 1, &w, &h);
    return h;
}

int CListBoxControlGump::baseline() const
{
    int h = 0, b = 0;
    FontManager::LineMetrics(font, h, b);
    return b;
}

int CListBoxControlGump::lastShown() const
{
    // An exclusive end: with 6 rows, 5 visible and firstShown 3, min(6, 8) gives 6, so rows 3 to 5
    // are shown.
    return scrolling ? std::min(count, firstShown + visibleRows) : count;
}

GumpBitmap* CListBoxControlGump::picture()
{
    if (!frames || width <= 0 || height <= 0) return nullptr;
    GumpBitmap* p = frames[0].picture;
    // A new picture keeps nothing of the old painting, so after AddItem the whole list has to be
    // redrawn with -1, not a single row.
    if (!p || p->width != width || p->height != height) {
        // Rows added since the last redraw changed the size: a picture of the new size.
        FreeGumpBitmap(p, kPictureTag);
        p = frames[0].picture = NewGumpBitmap(width, height, kPictureTag);
        pitch = width;
    }
    return p;
}

void CListBoxControlGump::AddItem(int32_t id, const char* text)
{
    if (count >= kMaxItems) return;
    ids[count] = id;
    CopyTerminated(texts[count], kTextBytes, text);
    // Tested before ++count, while count is still the new row's index: with 5 visible rows, rows 0
    // to 4 add 14 pixels each and later ones add none.
    if (!scrolling || count < visibleRows) height += kRowHeight;
    ++count;
    // A scrolling list 60 high at y 450 goes to 420 here and to 400 on the next line. The clamp to
    // 0 comes last, so a list too tall for the screen keeps its top in view.
    if (y + height > kScreenBottom) y = kScreenBottom - height;
    if (scrolling && y + height > kScrollingScreenBottom) y = kScrollingScreenBottom - height;
    y = std::max(y, 0);
    int w = 0, h = 0, b = 0;
    FontManager::GetStringExtent(font, texts[count - 1], &w, &h, &b);
    // Half the growth goes to the left, which keeps the list centred: a 150 pixel text in a list
    // 140 wide gives width 162 and moves x by 11.
    if (w > width - kArrowMargin) {
        int growth = w + kArrowMargin - width;
        width = w + kArrowMargin;
        x -= growth / 2;
    }
    pitch = width;
}

void CListBoxControlGump::drawArrows(GumpBitmap* p)
{
    if (!scrolling) return;
    int w, h;
    if (firstShown > 0) {
        GumpArtGetSize(kMoreAbove, &w, &h);
        GumpArtDraw(CopySpan, kMoreAbove, width - kArrowMargin - w, topHeight(), p->pixels(), p->width, p->height);
    }
    if (lastShown() < count) {
        GumpArtGetSize(kMoreBelow, &w, &h);
        GumpArtDraw(CopySpan, kMoreBelow, width - kArrowMargin - w, height - bottomHeight() - h, p->pixels(), p->width,
                    p->height);
    }
}

void CListBoxControlGump::Redraw(int row)
{
    GumpBitmap* p = picture();
    if (!p) return;
    int middleWidth, middleHeight;
    GumpArtGetSize(artId + 1, &middleWidth, &middleHeight);
    // Text starts inside the strip, centred in a widened list: width 200 and a middle piece of 160
    // give 20 + 6 = 26.
    const int left = middleWidth < width ? (width - middleWidth) / 2 + kTextMargin : kTextMargin;
    const int top = topHeight();
    const Rect clip{left, top, width - kTextMargin, height - bottomHeight()};
    const int base = baseline();
    auto drawRow = [&](int r) {
        // Bands count from firstShown: with top 10 and firstShown 5, row 7 starts at 38. The bar
        // is shaded before the text so that the text stays on top of it.
        int band = top + (r - firstShown) * kRowHeight;
        if (r == selected) ShadeThreePieceBar(left, band, width - 2 * left, kSelectionBar, p);
        FontManager::DrawStringBufEllips(left, band + base + 1, font, hue, texts[r], p, clip);
    };
    if (row < 0) {
        FillPixels(p->pixels(), static_cast<size_t>(p->width) * p->height, 0);
        DrawVerticalStrip(artId, kMiddlePieces, p, 0, 0);
        for (int r = firstShown; r < lastShown(); ++r) drawRow(r);
    } else {
        // The selected row can have been scrolled out of view; it then has no band to repaint.
        if (row >= count || !rowShown(row)) return;
        // The row's band painted again (the strip's pieces continue their cycle from the top).
        Rect band{0, top + (row - firstShown) * kRowHeight, width, top + (row - firstShown) * kRowHeight + kRowHeight + 1};
        band.bottom = std::min(band.bottom, static_cast<int32_t>(p->height));
        for (int j = std::max(band.top, 0); j < band.bottom; ++j) FillPixels(p->row(j), p->width, 0);
        DrawVerticalStripClipped(artId, kMiddlePieces, p, 0, 0, band);
        drawRow(row);
    }
    // Drawn last in both cases, because repainting a row's band can wipe out an arrow lying over
    // it.
    drawArrows(p);
}

bool CListBoxControlGump::IsPointInside(int px, int py) { return px >= 0 && px < width && py >= 0 && py < height; }

void CListBoxControlGump::select(int row)
{
    if (row == selected) return;
    int old = selected;
    // Changed before the repaints, so the old row is drawn without its bar; -1 leaves no row lit.
    selected = row;
    if (old >= 0) Redraw(old);
    if (row >= 0) Redraw(row);
}

void CListBoxControlGump::OnMouseDrag(int px, int py)
{
    const int top = topHeight();
    int row = -1;
    // The top and bottom pieces hold no rows. With top 10 and firstShown 3, py 40 gives 3 + 30 /
    // 14 = 5; a row past the last becomes -1.
    if (px >= 0 && px < width && py >= top && py < height - bottomHeight()) {
        row = firstShown + (py - top) / kRowHeight;
        if (row >= count) row = -1;
    }
    select(row);
}

void CListBoxControlGump::pickAndClose(bool onlyWhenNew)
{
    // The capture ends and the list goes whatever was selected; only writing to the field depends
    // on the tests below.
    ReleaseCaptureHandler();
    GumpWatch self(this);
    CInputControlGump* field = ownerField;
    // A field whose screen no longer shows is not changed behind the player's back.
    if (selected >= 0 && selected < count && field && ownerShown() &&
        !(onlyWhenNew && ids[selected] == field->number)) {
        // Number and text are both in place before the parent is told, so its handler reads the
        // new choice.
        field->number = ids[selected];
        field->SetText(texts[selected]);
        field->Redraw();
        if (field->parent) field->parent->OnChildChanged(field);  // may delete the field, or even this list
    }
    if (self.alive()) delete this;
}

// The release point is not looked at: the row lit by the last drag counts, and -1 closes the list
// without a choice.
void CListBoxControlGump::OnLButtonUp(int, int) { pickAndClose(false); }

bool CListBoxControlGump::ownerShown() const
{
    if (!ownerField) return true;
    // The link is tested before the field's parents are followed, since the pointer alone does not
    // show that the field still exists.
    if (!GumpIsLinked(ownerField)) return false;
    for (const CGump* g = ownerField; g; g = g->parent)
        if (!g->visible) return false;
    return true;
}

void CListBoxControlGump::Update()
{
    if (ownerShown()) return;
    // The mouse capture goes with it; the manager's update walk moves on from a gump that goes.
    delete this;
}

void CListBoxControlGump::OnMouseUpdate()
{
    if (!scrolling) return;
    int mx = 0, my = 0;
    CGumpManager::MousePosition(mx, my);
    Rect r = screenRect();
    // One row per call. With 8 rows and 5 visible, firstShown stays within 0 to 3, as lastShown()
    // reaches count at 3.
    if (my < r.top && firstShown > 0) --firstShown;
    else if (my >= r.bottom && lastShown() < count) ++firstShown;
    else return;
    Redraw(-1);
}

// ---- the drop-down

CDropDownListBoxGump::CDropDownListBoxGump(int px, int py, int32_t art, int w, int h, CGump*, int f, int hu, int rows)
    : CListBoxControlGump(GivenSize{}, px, py, art, w, h, f, hu, rows)
{
}

// Rows start at pixel 0, without a top piece. The selection is a change of hue, so a single row is
// written over its own text without clearing the band.
void CDropDownListBoxGump::Redraw(int row)
{
    GumpBitmap* p = picture();
    if (!p) return;
    const int base = baseline();
    const Rect whole{0, 0, p->width, p->height};
    auto drawRow = [&](int r) {
        FontManager::DrawStringBufEllips(0, (r - firstShown) * kRowHeight + base + 1, font,
                                         r == selected ? kSelectedHue : hue, texts[r], p, whole);
    };
    if (row < 0) {
        FillPixels(p->pixels(), static_cast<size_t>(p->width) * p->height, 0);
        DrawGumpBackground(artId, p, true);
        for (int r = firstShown; r < lastShown(); ++r) drawRow(r);
    } else if (row < count && rowShown(row)) {
        drawRow(row);
    }
}

void CDropDownListBoxGump::OnMouseDrag(int px, int py)
{
    int row = -1;
    // The space under the last row counts as that row: with 3 rows and firstShown 0, py 70 gives
    // 5, cut to 2.
    if (px >= 0 && px < width && py >= 0 && py < height && count > 0)
        row = std::min(firstShown + py / kRowHeight, count - 1);
    select(row);
}

// The press picks the row under it: a tap whose move and press come in the same instant has had no
// update to light its row up, and would pick the row the pointer left.
void CDropDownListBoxGump::OnLButtonDown(int px, int py)
{
    OnMouseDrag(px, py);
    // A press outside leaves -1 selected, so the list closes with the field unchanged.
    pickAndClose(true);
}
