/*
 * Two choice lists on shared entries: a framed one with a scroll bar and a bare panel. AddItem
 * only stores, and Redraw paints the entries from firstShown on into frame 0's picture; the thumb
 * and the arrows move firstShown. A press records its point, and the choice is then made there
 * through ChooseAt, by an update that finds the button held or else by the release. With a target
 * field, the choice is written into it and the gumps concerned are told; without one, the scroll
 * list reports a chosen shard. ChooseAt may delete the list, so callers touch nothing after it.
 */
#include "gump/controls/scroll_choice.h"

#include "appstate/app.h"
#include "config/config.h"
#include "gfx/bitmap.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gump/controls/control_links.h"
#include "gump/controls/list_scroll_parts.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "net/client_sock.h"
#include "net/net_hooks.h"
#include "window/mainwindow.h"

#include <algorithm>

namespace {

constexpr const char* kPictureTag = "scrollchoice frame0 pBMP";

// The scroll bar's arts: the two arrows (up and pressed, down and pressed), the thumb and the
// track's bottom, middle and top pieces.
constexpr int32_t kUpArrow = 250, kUpArrowPressed = 251, kDownArrow = 252, kDownArrowPressed = 253;
constexpr int32_t kThumbArt = 254, kTrackBottom = 255, kTrackMiddle = 256, kTrackTop = 257;
constexpr int kThumbBelowArrow = 21;
// The shard list's sort row: the label and the three buttons (up, pressed, hover; tooltip).
constexpr int kSortRowAbove = 40;
constexpr int kShardFrameCut = 45;  // the frame leaves the sort row free
struct SortButton {
    int x;
    int32_t up, down, hover;
    int32_t tooltip;
    ListButtonCallback callback;
};
const SortButton kSortButtons[] = {
    {80, 2363, 2364, 2365, 100060, CScrollChoiceGump::SortByTimeZoneButton},
    {188, 2366, 2367, 2368, 100059, CScrollChoiceGump::SortByFullnessButton},
    {296, 2369, 2370, 2371, 100058, CScrollChoiceGump::SortByPingButton},
};
constexpr int kMarkerX[3] = {26, 40, 54};
constexpr int kMarkerBelowLineTop = 10;
constexpr int kCaptionX = 28, kCaptionAboveBottom = 88, kCaptionFont = 6, kCaptionLineStep = 14;


// Keeps at most capacity - 1 units and zeroes the rest, so the result is always terminated and
// nothing of a longer earlier text remains: capacity 5 turns "abcdef" into "abcd". A null text
// gives an empty one.
template <class Count>
void copyCut(Count* out, const Count* text, int capacity)
{
    int n = 0;
    if (text)
        for (; n < capacity - 1 && text[n]; ++n) out[n] = text[n];
    std::fill(out + n, out + capacity, Count{0});
}

GumpBitmap* makePicture(CGump& g)
{
    if (!g.frames || g.width <= 0 || g.height <= 0) return nullptr;
    g.frames[0].picture = NewGumpBitmap(g.width, g.height, kPictureTag);
    g.pitch = g.width;
    return g.frames[0].picture;
}

void freePicture(CGump& g)
{
    if (!g.frames) return;
    FreeGumpBitmap(g.frames[0].picture, kPictureTag);
    g.frames[0].picture = nullptr;
}

void drawCaption(const ChoiceEntries& e, CGump& g, GumpBitmap* p)
{
    if (!e.caption[0]) return;
    FontManager::DrawstringBuf(kCaptionX, g.height - kCaptionAboveBottom, kCaptionFont, 0, e.caption, g.width - 40, p,
                               Rect{0, 0, p->width, p->height}, 0, kCaptionLineStep, false);
}

// One entry's markers (art 2360 + k for each marked id it equals; clipped to the rows' band of the
// text rectangle, since they stand left of it) and its text, shortened with dots to the rectangle.
void drawEntry(const ChoiceEntries& e, int index, bool unicode, bool markers, int font, int hue, int lineTop,
               int baseline, const Rect& rect, GumpBitmap* p)
{
    if (markers) {
        Rect band{0, rect.top, rect.right, rect.bottom};
        // An id of -1 in `marked` means no mark. Each mark has its own column, so one entry can
        // show all three.
        for (int k = 0; k < 3; ++k)
            if (e.marked[k] != -1 && e.ids[index] == e.marked[k])
                GumpArtDrawClipped(CopySpan, ChoiceEntries::kMarkerArt + k, band, kMarkerX[k],
                                   lineTop + kMarkerBelowLineTop, p->pixels(), p->width, p->height);
    }
    if (unicode)
        FontManager::DrawUnicodeStringEllips(rect.left, lineTop + baseline, font, hue, e.unicodeTexts[index], p, rect);
    else
        FontManager::DrawStringBufEllips(rect.left, lineTop + baseline, font, hue, e.texts[index], p, rect);
}

// Scales the thumb's place to an entry: position 50 of range 200 with 40 entries gives 10, and
// position 200 gives 40, cut to 39. The product is taken in 64 bits so that it cannot overflow an
// int.
int firstShownForThumb(int position, int range, int count)
{
    if (range <= 0 || count <= 0) return 0;
    int64_t at = static_cast<int64_t>(std::max(position, 0)) * count / range;
    return static_cast<int>(std::min<int64_t>(at, count - 1));
}

// The entries from the first shown one, a line of "Aq" height each from the rectangle's top, until
// the last entry or the next line top passes the rectangle's bottom.
template <class HueOf>
void drawEntries(ChoiceListGump& list, int font, const Rect& rect, bool markers, HueOf hueOf)
{
    GumpBitmap* p = list.framePicture(0);
    int lh = 0, baseline = 0;
    FontManager::LineMetrics(font, lh, baseline);
    // A line height of 0 would never move lineTop down the rectangle.
    if (!p || lh <= 0) return;
    int lineTop = rect.top;
    for (int i = std::max(0, static_cast<int>(list.firstShown)); i < list.count; ++i) {
        drawEntry(list.entries, i, list.unicodeShown, markers, font, hueOf(i), lineTop, baseline, rect, p);
        lineTop += lh;
        // Tested after the step, so a line starting exactly at the bottom is still handed to
        // drawEntry: for 10 to 50 and a height of 20, lines start at 10, 30 and 50.
        if (lineTop > rect.bottom) break;
    }
}

}  // namespace

// ---- entries

void ChoiceEntries::Set(int index, int32_t id, const char* text, uint16_t hue)
{
    if (index < 0 || index >= kMaxEntries) return;
    ids[index] = id;
    hues[index] = hue;
    copyCut(texts[index], text, kTextUnits);
}

// Only changes what is painted. fillTarget and the shard choice hand out the plain text, so a
// Unicode list needs Set as well.
void ChoiceEntries::SetUnicodeText(int index, const char16_t* text)
{
    if (index >= 0 && index < kMaxEntries) copyCut(unicodeTexts[index], text, kTextUnits);
}

void ChoiceEntries::SetCaption(const char* text) { copyCut(caption, text, kTextUnits); }

void ChoiceEntries::ClearTexts()
{
    for (int i = 0; i < kMaxEntries; ++i) {
        texts[i][0] = 0;
        unicodeTexts[i][0] = 0;
    }
}

// ---- what both lists share

ChoiceListGump::ChoiceListGump(int px, int py, int w, int h, CGump* owner, CInputControlGump* target, bool unicodeTexts)
    : CGump(px, py, nullptr, nullptr, 1, w, h)
{
    ownerGump = owner;
    targetField = target;
    unicodeShown = unicodeTexts ? 1 : 0;
    // The picture is made once at the size given here; AddItem does not enlarge it as the field
    // lists do.
    makePicture(*this);
}

ChoiceListGump::~ChoiceListGump() { closeList(); }

// Runs once however often it is called: the scroll list's destructor calls it early, and the base
// destructor calls it again.
void ChoiceListGump::closeList()
{
    if (m_closed) return;
    m_closed = true;
    if (CGumpManager::modalGump() == this) CGumpManager::setModalGump(nullptr);
    freePicture(*this);
    // The owner hears of the closing only if the list had a target field, and only while it is
    // still linked.
    if (ownerGump && targetField && GumpIsLinked(ownerGump)) ownerGump->OnChoiceListClosed();
}

void ChoiceListGump::AddItem(int32_t id, const char* text, uint16_t hue)
{
    if (count >= ChoiceEntries::kMaxEntries) return;
    entries.Set(count, id, text, hue);
    ++count;
}

// Blanks the texts only; count, ids and hues stay, so the emptied entries still take up their
// lines.
void ChoiceListGump::ClearItems() { entries.ClearTexts(); }

bool ChoiceListGump::IsPointInside(int px, int py) { return px >= 0 && px < width && py >= 0 && py < height; }

void ChoiceListGump::pressed(int px, int py)
{
    dragAnchorX = px;
    dragAnchorY = py;
    // Starting at 1 lets the first update that finds the button held choose at once; after that,
    // every second one does.
    tickCounter = 1;
    pressServed = false;
    BringToFront(false);
    clicks.press(px, py);
}

void ChoiceListGump::OnLButtonUp(int, int)
{
    clicks.release();
    ReleaseCaptureHandler();
    // A press already served by a held update must not choose a second time on release.
    if (pressServed) return;
    pressServed = true;
    ChooseAt(dragAnchorX, dragAnchorY);  // may delete the list
}

void ChoiceListGump::OnMouseUpdate()
{
    clicks.tick();
    if (!clicks.held()) return;
    if (++tickCounter < 2) return;
    // Counter and flag are set before ChooseAt, since the list may no longer exist when it
    // returns.
    tickCounter = 0;
    pressServed = true;
    ChooseAt(dragAnchorX, dragAnchorY);  // may delete the list
}

void ChoiceListGump::OnThumbDrag(int position, int range, CGump*)
{
    firstShown = firstShownForThumb(position, range, count);
    Redraw();
}

// Returns false and changes nothing once the field has gone. The index is used unchecked, so it
// must come from entryAt.
bool ChoiceListGump::fillTarget(int index)
{
    if (!targetField || !GumpIsLinked(targetField)) return false;
    targetField->number = entries.ids[index];
    targetField->SetText(entries.texts[index]);
    targetField->Redraw();
    return true;
}

// ---- the scroll list

CScrollChoiceGump::CScrollChoiceGump() { debugName = "scrollchoice gump"; }

CScrollChoiceGump::CScrollChoiceGump(CGump* owner, int32_t art, int px, int py, int w, int h,
                                     CInputControlGump* target, bool shardForm, bool unicodeTexts)
    : ChoiceListGump(px, py, w, h, owner, target, unicodeTexts)
{
    debugName = "scrollchoice gump";
    frameArt = art;
    shardList = shardForm ? 1 : 0;
    const int s = shardList;
    // With w 300 and h 200 the plain list gets 20, 10, 280, 170 and the shard form 74, 10, 270,
    // 133. The wider left margin makes room for the marker columns at 26, 40 and 54.
    textRect = Rect{s ? 74 : 20, 10, s ? w - 30 : w + 10 - 30, s ? h - 67 : h + 37 - 67};
    trackX = w - 19;
    trackTop = 1;
    // The down arrow stands here and the thumb's track ends here: 180 for the plain list of that
    // size, 132 for the shard form.
    trackBottom = s ? h - 68 : h + 48 - 68;

    thumb = MakeListThumb(trackX - 1, trackTop + kThumbBelowArrow, trackBottom, kThumbArt);
    CGumpManager::AddGump(thumb, this);
    CGump* up = MakeListButton(trackX - 1, trackTop, ListButtonKind::AutoRepeat, ScrollUpButton, kUpArrow,
                               kUpArrowPressed, kUpArrow);
    CGumpManager::AddGump(up, this);
    CGump* down = MakeListButton(trackX - 1, trackBottom, ListButtonKind::AutoRepeat, ScrollDownButton, kDownArrow,
                                 kDownArrowPressed, kDownArrow);
    CGumpManager::AddGump(down, this);
    if (shardList) {
        auto* label = new CInputControlGump(kGivenSizeField, 0, h - kSortRowAbove, this, 160, 30, kInputList, 16, 9,
                                            1153, false, false, false);
        label->SetText("Sort by:");
        label->Redraw();
        CGumpManager::AddGump(label, this);
        for (const SortButton& b : kSortButtons) {
            CGump* button = MakeListButton(b.x, h - kSortRowAbove, ListButtonKind::Push, b.callback, b.up, b.down,
                                           b.hover);
            button->tooltip = b.tooltip;
            CGumpManager::AddGump(button, this);
        }
    }
    // Paints the frame while there are no entries yet; whoever adds entries has to call Redraw
    // again.
    Redraw();
}

CScrollChoiceGump::~CScrollChoiceGump()
{
    // Called ahead of the base destructor so that the modal state and the picture are gone before
    // the main menu or the waiting box is opened.
    closeList();
    if (!shardList) return;
    GumpLinks& links = gumpLinks();
    // A cancelled shard list goes back to the main menu, which is created only if there is none,
    // and drops the connection and the connecting state.
    if (cancelled) {
        ControlLinks& c = controlLinks();
        bool menuExists = c.mainMenuExists && c.mainMenuExists();
        if (!menuExists && links.createMainMenu)
            if (CGump* menu = links.createMainMenu()) CGumpManager::AddGump(menu);
        if (CClientSock* connection = currentConnection()) connection->Close();
        theApp().loginConnecting = false;
        SetMainWindowTitle("");
    } else {
        // The log-in flow's current waiting box, without its button: the game server's answers
        // replace or delete it.
        netGumpHooks().OpenWaitingGump("Connecting... ", false, false);
    }
}

// Uses the same font, line height and top as drawEntries, so the hit rows match the painted ones.
// With top 10, lines of 20 and firstShown 4, py 55 gives 4 + 45 / 20 = 6. Space below the last
// entry gives -1.
int CScrollChoiceGump::entryAt(int px, int py) const
{
    int h = 0, b = 0;
    FontManager::LineMetrics(font, h, b);
    if (h <= 0 || px < textRect.left || px >= textRect.right || py < textRect.top || py >= textRect.bottom) return -1;
    int index = firstShown + (py - textRect.top) / h;
    return index < count ? index : -1;
}

void CScrollChoiceGump::Redraw()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    FillPixels(p->pixels(), static_cast<size_t>(p->width) * p->height, 0);
    // The frame is 20 pixels narrower than the gump, which leaves the scroll bar its column.
    DrawGumpBackgroundRect(0, 0, width - 20, shardList ? height - kShardFrameCut : height, frameArt, p, true);

    // The scroll bar's track between the arrows: its top piece, the middle pieces down to the bottom
    // piece (whole ones while they end above it, then one cut at the down arrow's top), and the
    // bottom piece over their end. A whole piece that began above the bottom piece but ran past it
    // showed below the down arrow.
    const int column = trackX - 1;
    const int arrowHeight = GumpArtHeight(kUpArrow);
    const int topHeight = GumpArtHeight(kTrackTop), middleHeight = GumpArtHeight(kTrackMiddle);
    const int bottomTop = trackBottom - GumpArtHeight(kTrackBottom);
    auto draw = [&](int32_t art, int ax, int ay) { GumpArtDraw(CopySpan, art, ax, ay, p->pixels(), p->width, p->height); };
    draw(kTrackTop, column, arrowHeight);
    int y = arrowHeight + topHeight;
    // A height of 0 would keep the loop from ending. With y 30, pieces of 30, bottomTop 115 and
    // trackBottom 125, whole pieces go to 30 and 60, and the clipped one starts at 90.
    if (middleHeight > 0) {
        for (; y + middleHeight <= bottomTop; y += middleHeight) draw(kTrackMiddle, column, y);
        if (y < trackBottom)
            GumpArtDrawClipped(CopySpan, kTrackMiddle, Rect{column, arrowHeight, width, trackBottom}, column, y,
                               p->pixels(), p->width, p->height);
    }
    draw(kTrackBottom, column, bottomTop);

    drawCaption(entries, *this, p);
    drawEntries(*this, font, textRect, shardList, [this](int i) {
        return i == hoveredEntry ? ChoiceEntries::kHoverHue : entries.hueOf(i);
    });
}

void CScrollChoiceGump::HandleMouseMove(int px, int py)
{
    RestoreCursorType(0);
    int entry = entryAt(px, py);
    // Every redraw repaints the whole picture, so moves within one entry are skipped.
    if (entry == hoveredEntry) return;
    hoveredEntry = entry;
    Redraw();
}

void CScrollChoiceGump::HandleMouseMoveAway()
{
    if (hoveredEntry == -1) return;
    hoveredEntry = -1;
    Redraw();
}

void CScrollChoiceGump::OnLButtonDown(int px, int py) { pressed(px, py); }

void CScrollChoiceGump::ChooseAt(int px, int py)
{
    int index = entryAt(px, py);
    if (index < 0) return;
    if (targetField) {
        // If the field has gone, nothing is chosen and the list stays open.
        if (!fillTarget(index)) return;
        // The owner's handler may delete the list, so the watch is asked before deleting it here.
        // The owner gets OnChildChanged first and OnChoiceListClosed from the destructor after it.
        GumpWatch self(this);
        if (ownerGump && GumpIsLinked(ownerGump)) ownerGump->OnChildChanged(targetField);
        if (self.alive()) delete this;
        return;
    }
    // Cleared before the hook is called, so that if the list is destroyed from then on, its
    // destructor opens the waiting box and not the main menu.
    cancelled = 0;
    config().ShardName = entries.texts[index];
    if (controlLinks().selectShard) controlLinks().selectShard(this, entries.ids[index], entries.texts[index]);
}

void CScrollChoiceGump::OnRButtonUp(int, int)
{
    if (!rightButtonCloses) return;
    ReleaseCaptureHandler();
    // The destructor reads this flag, so it has to be set before the delete.
    cancelled = 1;
    delete this;
}

void CScrollChoiceGump::ScrollUpButton(CGump* g)
{
    // The callback gets the button's parent, which is the list the constructor linked it to.
    auto* list = static_cast<CScrollChoiceGump*>(g);
    if (list->firstShown > 0) --list->firstShown;
    list->Redraw();
    SetListThumbPosition(list->thumb, list->firstShown, list->count);
}

void CScrollChoiceGump::ScrollDownButton(CGump* g)
{
    auto* list = static_cast<CScrollChoiceGump*>(g);
    // Scrolling goes on until the last entry is the top line: 10 entries allow firstShown up to 9.
    // An empty list stays at 0.
    if (list->firstShown < list->count - 1) ++list->firstShown;
    list->Redraw();
    SetListThumbPosition(list->thumb, list->firstShown, list->count);
}

// The sorting itself is done by an optional hook; while none is set, the button does nothing.
void CScrollChoiceGump::SortByTimeZoneButton(CGump* list)
{
    if (controlLinks().sortByTimeZone) controlLinks().sortByTimeZone(list);
}
void CScrollChoiceGump::SortByFullnessButton(CGump* list)
{
    if (controlLinks().sortByFullness) controlLinks().sortByFullness(list);
}
void CScrollChoiceGump::SortByPingButton(CGump* list)
{
    if (controlLinks().sortByPing) controlLinks().sortByPing(list);
}

// ---- the panel

CPanelChoiceGump::CPanelChoiceGump(int px, int py, int w, int h, CGump* owner, CInputControlGump* target, int32_t art,
                                   bool unicodeTexts)
    : ChoiceListGump(px, py, w, h, owner, target, unicodeTexts)
{
    debugName = "CPanelChoiceGump";
    artId = art;
}

// The whole panel is text area, so lines count from pixel 0 and no margin is taken off.
int CPanelChoiceGump::entryAt(int px, int py) const
{
    int h = 0, b = 0;
    FontManager::LineMetrics(kFont, h, b);
    if (h <= 0 || px < 0 || px >= width || py < 0 || py >= height) return -1;
    int index = firstShown + py / h;
    return index < count ? index : -1;
}

// Neither clears the picture nor draws a frame: the text goes over what is already there, and a
// hover change alters just its hue.
void CPanelChoiceGump::Redraw()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    drawCaption(entries, *this, p);
    drawEntries(*this, kFont, Rect{0, 0, width, height}, true, [this](int i) {
        // While the pointer is on the panel every entry takes kPanelHue, not just the one under
        // it.
        return panelHovered || i == hoveredEntry ? kPanelHue : entries.hueOf(i);
    });
}

void CPanelChoiceGump::HandleMouseMove(int px, int py)
{
    // Entering the panel changes the hue of all entries, so it forces a redraw even when no entry
    // lies under the pointer.
    bool redraw = !panelHovered;
    panelHovered = 1;
    RestoreCursorType(0);
    int entry = entryAt(px, py);
    if (entry != hoveredEntry) {
        hoveredEntry = entry;
        redraw = true;
    }
    if (redraw) Redraw();
}

void CPanelChoiceGump::HandleMouseMoveAway()
{
    panelHovered = 0;
    hoveredEntry = -1;
    Redraw();
}

void CPanelChoiceGump::OnLButtonDown(int px, int py)
{
    pressed(px, py);
    // The owner is told of the press itself, before any entry is chosen, and gets the panel as the
    // child that changed.
    if (ownerGump && GumpIsLinked(ownerGump)) ownerGump->OnChildChanged(this);
}

void CPanelChoiceGump::ChooseAt(int px, int py)
{
    int index = entryAt(px, py);
    if (index < 0) return;
    cancelled = 0;
    // The field's parent is told first and may delete the panel, so the watch is asked before
    // ownerGump is read. Unlike the scroll list, the panel stays open after a choice.
    GumpWatch self(this);
    if (fillTarget(index) && targetField->parent) targetField->parent->OnChildChanged(targetField);
    if (self.alive() && ownerGump && GumpIsLinked(ownerGump)) ownerGump->OnChildChanged(this);
}

void CPanelChoiceGump::OnRButtonUp(int, int)
{
    ReleaseCaptureHandler();
    // Only records the cancel; the panel does not delete itself here.
    cancelled = 1;
}
