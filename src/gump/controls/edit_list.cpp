/*
 * Keeps a scrolling column of text fields in step with a doubly linked list of entries. Each node
 * points to a field that is a child gump of the list, and the field points back through listNode.
 * Scrolling and removing shift the y of the fields, and placeLine() hides those outside the band,
 * so firstShownNode, firstShownIndex and the arrows have to change together. Edits arrive through
 * OnChildChanged(), which appends a line when the last one is filled and drops one that was
 * emptied. OnChildFocus() selects an entry and keeps its former hue in savedHue until the
 * selection ends.
 */
#include "gump/controls/edit_list.h"

#include "gfx/bitmap.h"
#include "gfx/gump_art.h"
#include "gump/controls/list_scroll_parts.h"
#include "gump/core/gump_manager.h"

#include <algorithm>

namespace {

constexpr const char* kPictureTag = "editlist frame0 pBMP";
constexpr int32_t kUpArrow = 2435, kUpArrowHover = 2436, kDownArrow = 2437, kDownArrowHover = 2438;
constexpr int32_t kRowArt = 5031;       // one row of the 8-bit list: its height + 1 is a scroll step
constexpr int kScrollUpBelowY = 8;      // a line that gets the focus above this scrolls the list up
constexpr size_t kMaxNarrowLine = 1023;


}  // namespace

template <class Line>
EditList<Line>::EditList(int px, int py, int32_t art, int maxLines, int lineMax, bool mobile, const char* name)
    : CGump(px, py, nullptr, nullptr, 1, 0, 0)
{
    debugName = name;
    artId = art;
    GumpArtGetSize(art, &width, &height);
    pitch = width;
    maximumLines = maxLines;
    lineMaximumLength = lineMax;
    mobileMode = mobile ? 1 : 0;
    if (frames && width > 0 && height > 0) frames[0].picture = NewGumpBitmap(width, height, kPictureTag);
    DrawBackground();
    upButton = MakeListButton(width - 14, 8, ListButtonKind::AutoRepeat, ScrollUpButton, kUpArrow, kUpArrow, kUpArrowHover);
    downButton = MakeListButton(width - 14, height - 20, ListButtonKind::AutoRepeat, ScrollDownButton, kDownArrow,
                                kDownArrow, kDownArrowHover);
    // Both arrows start hidden: AddLine() and the scroll steps show one when there is an entry to
    // scroll to in its direction.
    upButton->visible = downButton->visible = 0;
    CGumpManager::AddGump(upButton, this);
    CGumpManager::AddGump(downButton, this);
}

template <class Line>
EditList<Line>::~EditList()
{
    for (EditListNode* node = first; node;) {
        EditListNode* next = node->next;
        // The fields are not deleted here, so each loses its pointer to the node that is about to
        // go.
        if (Line* line = lineOf(node)) line->listNode = nullptr;
        delete node;
        node = next;
    }
    first = last = firstShownNode = selected = nullptr;
    if (frames) {
        FreeGumpBitmap(frames[0].picture, kPictureTag);
        frames[0].picture = nullptr;
    }
}

template <class Line>
EditListNode* EditList<Line>::nodeOf(const CGump* child) const
{
    if (!child) return nullptr;
    for (EditListNode* node = first; node; node = node->next)
        if (node->line == child) return node;
    return nullptr;
}

template <class Line>
void EditList<Line>::placeLine(CGump* line, int rowHeight) const
{
    // A line shows only when its whole row fits: with a height of 100 and rows of 20, y = 80 is
    // visible and y = 81 is hidden.
    line->visible = line->y >= bandTop() && line->y + rowHeight <= height ? 1 : 0;
}

template <class Line>
void EditList<Line>::setHue(Line* line, int hue)
{
    if (line->hue == hue) return;
    line->hue = static_cast<uint16_t>(hue);
    line->Redraw();
}

template <class Line>
void EditList<Line>::DrawBackground()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    // Cleared first, because the picture is drawn again after every change and the filled rows of
    // the last drawing may now be fewer.
    FillPixels(p->pixels(), static_cast<size_t>(p->width) * p->height, 0);
    GumpArtDraw(CopySpan, artId, 0, 0, p->pixels(), p->width, p->height);
    if (count > 0)
        GumpArtDrawClipped(CopySpan, filledArt(), Rect{0, 0, width, filledHeight(count - firstShownIndex)}, 0, 0,
                           p->pixels(), p->width, p->height);
}

template <class Line>
void EditList<Line>::AddLine(const Char* text, int32_t value)
{
    if (count >= maximumLines) return;
    // Taken before the count goes up, so it is the new line's place counted from the first shown
    // entry: with 5 entries and the third shown first, the place is 5 - 2 = 3.
    int lineY = lineYOf(count - firstShownIndex);
    ++count;
    // One entry after the first shown is enough for the down arrow, even when all lines fit, since
    // scrolling may go on until the last entry is at the top.
    if (firstShownIndex + 1 < count) downButton->visible = 1;
    Line* line = makeLine(lineY);
    if (mobileMode) line->editable = 0;
    auto* node = new EditListNode{line, nullptr, last};
    line->listNode = node;
    placeLine(line, rowHeightAdding());
    CGumpManager::AddGump(line, this);
    line->SetText(text);
    line->number = value;
    line->Redraw();
    if (last) last->next = node;
    else first = firstShownNode = node;
    last = node;
    DrawBackground();
}

template <class Line>
void EditList<Line>::RemoveLine(EditListNode* node)
{
    if (!node || !nodeOf(node->line)) return;
    const int rowHeight = rowHeightMoving();
    // Dropped before the field is deleted, because CommitSelection() and OnChildFocus() write the
    // saved hue to the selected field.
    if (selected == node) selected = nullptr;
    bool shownWasLast = false;
    if (firstShownNode == node) {
        // The next entry moves into the removed one's place, so firstShownIndex stays as it is.
        firstShownNode = node->next;
        shownWasLast = !node->next;
    }
    delete node->line;
    // The later rows close the gap. This runs while the node is still linked, as it starts from
    // node->next.
    for (EditListNode* n = node->next; n; n = n->next) {
        n->line->y -= rowHeight;
        placeLine(n->line, rowHeight);
    }
    if (node->prev) node->prev->next = node->next;
    else first = node->next;
    if (node->next) node->next->prev = node->prev;
    else last = node->prev;
    delete node;
    --count;
    if (shownWasLast && last) {
        // The first shown entry was the last one: the entry before it is shown first now.
        firstShownNode = last;
        // The entries left all lie above the band, so they move down by one row. With 3 entries
        // and the third shown first, removing it leaves a count of 2, an index of 1 and the second
        // entry at the top.
        firstShownIndex = count - 1;
        for (EditListNode* n = first; n; n = n->next) {
            n->line->y += rowHeight;
            placeLine(n->line, rowHeight);
        }
    }
    // The inner max keeps the bounds in order for an empty list, where the index becomes 0.
    firstShownIndex = std::clamp(firstShownIndex, 0, std::max(count - 1, 0));
    if (firstShownIndex + 1 >= count) downButton->visible = 0;
    if (firstShownIndex == 0) upButton->visible = 0;
    DrawBackground();
    // The parent is told last, when the links, the count and the arrows agree again.
    if (parent) parent->OnChildChanged(this);
}

template <class Line>
void EditList<Line>::scrollUp()
{
    if (firstShownIndex <= 0 || !firstShownNode || !firstShownNode->prev) return;
    --firstShownIndex;
    firstShownNode = firstShownNode->prev;
    const int rowHeight = rowHeightMoving();
    for (EditListNode* n = first; n; n = n->next) {
        n->line->y += rowHeight;
        placeLine(n->line, rowHeight);
    }
    if (firstShownIndex == 0) upButton->visible = 0;
    downButton->visible = 1;
    DrawBackground();
}

template <class Line>
void EditList<Line>::scrollDown()
{
    // Scrolling stops with the last entry at the top, not when the last row comes into view.
    if (firstShownIndex + 1 >= count || !firstShownNode || !firstShownNode->next) return;
    ++firstShownIndex;
    firstShownNode = firstShownNode->next;
    const int rowHeight = rowHeightMoving();
    for (EditListNode* n = first; n; n = n->next) {
        n->line->y -= rowHeight;
        placeLine(n->line, rowHeight);
    }
    if (firstShownIndex >= count - 1) downButton->visible = 0;
    upButton->visible = 1;
    DrawBackground();
}

template <class Line>
void EditList<Line>::ScrollUpButton(CGump* list)
{
    // The arrows are children of the list and a button passes its parent to its callback, so the
    // cast holds.
    static_cast<EditList*>(list)->scrollUp();
}

template <class Line>
void EditList<Line>::ScrollDownButton(CGump* list)
{
    static_cast<EditList*>(list)->scrollDown();
}

template <class Line>
void EditList<Line>::CommitSelection()
{
    if (!selected) return;
    Line* line = lineOf(selected);
    selected = nullptr;
    line->hue = savedHue;
    line->Redraw();
}

template <class Line>
void EditList<Line>::OnChildFocus(CGump* child)
{
    EditListNode* node = nodeOf(child);
    if (!node) return;
    // The old hue goes back before the new one is saved. When the same line is focused again,
    // savedHue would otherwise take kSelectedHue and the line would keep that hue after the
    // selection ends.
    if (selected) {
        Line* before = lineOf(selected);
        before->hue = savedHue;
        before->Redraw();
    }
    selected = node;
    Line* line = lineOf(node);
    savedHue = line->hue;
    line->hue = kSelectedHue;
    line->Redraw();
    CGumpManager::SetFocusGump(this);
}

template <class Line>
void EditList<Line>::OnChildChanged(CGump* child)
{
    if (EditListNode* node = nodeOf(child)) {
        Line* line = lineOf(node);
        bool empty = line->GetText()[0] == 0;
        // Filling the last line appends a fresh one to type into. In a full list AddLine() does
        // nothing, and the filled line stays the last.
        if (node == last && !empty) {
            static const Char kNew[] = {'(', 'n', 'e', 'w', ')', 0};
            static const Char kEmpty[] = {0};
            AddLine(mobileMode ? kNew : kEmpty, 0);
            setHue(line, kLineHue);
        } else if (node == last || !empty) {
            setHue(line, kLineHue);
        } else {
            // An emptied line goes; the caret goes to the end of the line above (below, for the first).
            EditListNode* to = node->prev ? node->prev : node->next;
            // An emptied line that gets here is not the last, so it has a next entry and `to` is
            // not null.
            if (Line* target = lineOf(to)) {
                // The focus moves before RemoveLine() deletes the field, which may be the one that
                // holds it.
                CGumpManager::ReleaseFocus();
                CGumpManager::SetFocusGump(target);
                target->OnKeyPress(inputkey::End);
                target->Redraw();
                // The target may lie above the band, and one step up brings the row before the
                // first shown one into view.
                if (target->y < kScrollUpBelowY) scrollUp();
            }
            RemoveLine(node);
        }
    }
    if (parent) parent->OnChildChanged(this);
}

template <class Line>
void EditList<Line>::OnKeyPress(uint32_t key)
{
    // The last entry is left alone, since it is the line that takes new text.
    if (mobileMode && key == inputkey::Delete && selected && selected != last) RemoveLine(selected);
}

template <class Line>
void EditList<Line>::OnTab()
{
    // Tab works only from a line of this list that has a following entry; otherwise the focus
    // stays where it is.
    EditListNode* node = nodeOf(CGumpManager::focusGump());
    if (!node || !node->next) return;
    Line* next = lineOf(node->next);
    CGumpManager::ReleaseFocus();
    CGumpManager::SetFocusGump(next);
    next->Redraw();
    // The next line runs past the foot of the list, so everything moves up by one row.
    if (next->y + next->height > height) scrollDown();
}

template <class Line>
bool EditList<Line>::IsPointInside(int px, int py)
{
    return px >= 0 && px < width && py >= 0 && py < height;
}

template <class Line>
void EditList<Line>::OnLButtonDown(int px, int py)
{
    dragAnchorX = px;
    dragAnchorY = py;
    BringToFront(false);
    clicks.press(px, py);
}

template <class Line>
void EditList<Line>::OnMouseDrag(int px, int py)
{
    if (!clicks.held()) return;
    clicks.moved(px, py);  // more than the drag threshold ends a pending click
    // The offset is measured from the press point, which is not updated: the list moves along with
    // its parent, so after the move the mouse is over the same point of the list again.
    int dx = px - dragAnchorX, dy = py - dragAnchorY;
    if (parent && (dx != 0 || dy != 0)) parent->MoveBy(dx, dy, true);
}

template <class Line>
void EditList<Line>::OnMouseUpdate()
{
    clicks.tick();  // held past the double-click time: a drag
}

template <class Line>
void EditList<Line>::OnLButtonUp(int, int)
{
    clicks.release();
    ReleaseCaptureHandler();
}

template <class Line>
void EditList<Line>::OnRButtonUp(int, int)
{
    if (parent) parent->OnRButtonUp(0, 0);
}

// The member functions are defined in this file only, so a list with another kind of line needs
// its own instantiation here.
template class EditList<CInputControlGump>;
template class EditList<CUnicodeInputControlGump>;

// ---- the two kinds

CEditListGump::CEditListGump(int px, int py, int, int, int32_t art, int maxLines)
    : EditList(px, py, art, maxLines, kLineMaximum, true, "edit list gump")
{
}

int CEditListGump::rowHeightMoving() const
{
    int w, h;
    GumpArtGetSize(kRowArt, &w, &h);
    // The extra pixel is the gap between rows, so a change of the row art also changes the scroll
    // step.
    return h + 1;
}

int CEditListGump::lineYOf(int k) const
{
    // The formula alone gives 3, 20, 37, 54, 71 and 88 for rows 0 to 5; rows 2 to 4 are set one or
    // two pixels lower than that.
    switch (k) {
    case 2: return 38;
    case 3: return 55;
    case 4: return 73;
    default: return 17 * k + 3;
    }
}

CInputControlGump* CEditListGump::makeLine(int lineY)
{
    auto* line = new CInputControlGump(kGivenSizeField, lineX, lineY, this, kLineWidth, 17, kInputText,
                                       lineMaximumLength, kLineFont, kLineHue, true, false, false);
    if (mobileMode) line->mobileTarget = 1;
    return line;
}

CUnicodeEditListGump::CUnicodeEditListGump(int px, int py, int, int, int32_t art, int maxLines, int lineMax)
    : EditList(px, py, art, maxLines, lineMax, false, "unicode edit list gump")
{
}

CUnicodeInputControlGump* CUnicodeEditListGump::makeLine(int lineY)
{
    return new CUnicodeInputControlGump(lineX, lineY, this, kLineWidth, 29, kInputText, lineMaximumLength, kLineFont,
                                        kLineHue, true, false, false);
}

void CUnicodeEditListGump::AddLineNarrow(const char* text, int32_t value)
{
    char16_t wide[kMaxNarrowLine + 1];
    size_t n = 0;
    // Each byte becomes the character of the same number; without the unsigned cast 0xE9 could be
    // sign-extended to 0xFFE9. Text beyond 1023 characters is cut, which leaves room for the final
    // zero, and null gives an empty line.
    if (text)
        for (; n < kMaxNarrowLine && text[n]; ++n) wide[n] = static_cast<unsigned char>(text[n]);
    wide[n] = 0;
    AddLine(wide, value);
}
