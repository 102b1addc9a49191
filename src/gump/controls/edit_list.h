// The edit lists: fixed panels holding a column of one-line input fields, one per entry, with
// scroll arrows and an always empty last entry where a new line starts. CEditListGump holds 8-bit
// lines and, as its constructor makes it, is a list of mobiles (lines picked by a double click, the
// last entry "(new)"); CUnicodeEditListGump holds UTF-16 lines the player types. A line that becomes
// empty is removed, a filled last entry gets a new one after it, and a pressed line is highlighted.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"
#include "gump/text/input_control.h"
#include "gump/text/unicode_input_control.h"

#include <cstdint>

// One entry of an edit list: its line control and its neighbours.
struct EditListNode {
    CGump* line = nullptr;
    EditListNode* next = nullptr;
    EditListNode* prev = nullptr;
};

template <class Line>
class EditList : public CGump {
public:
    using Char = typename Line::Char;
    static constexpr int kLineX = 10;
    static constexpr int kLineWidth = 136;
    static constexpr int kLineFont = 1;
    static constexpr int kLineHue = 902;
    static constexpr int kSelectedHue = 88;

    // Frees every entry; the base deletes the line controls with the other children.
    ~EditList() override;

    // Appends a line (its text cut to the line's buffer) unless the list holds its maximum.
    void AddLine(const Char* text, int32_t value);
    // Removes the entry and its line; the lines after it move up a row.
    void RemoveLine(EditListNode* node);
    // The art over the whole picture, then the filled-rows art down to the last line.
    void DrawBackground();
    // The selected line gets its hue back and is redrawn; nothing is selected afterwards.
    void CommitSelection();
    void CommitFocus() override { CommitSelection(); }

    void Draw(const Rect& rect) override { DrawFrameZeroClipped(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnKeyPress(uint32_t key) override;
    void OnChildChanged(CGump* child) override;
    void OnChildFocus(CGump* child) override;
    void OnTab() override;

    // The arrows' callbacks.
    static void ScrollUpButton(CGump* list);
    static void ScrollDownButton(CGump* list);

    static Line* lineOf(const EditListNode* node) { return node ? static_cast<Line*>(node->line) : nullptr; }

    // Fields, in their order (the base art id is the background art).
    CGump* upButton = nullptr;
    CGump* downButton = nullptr;
    ClickTracker clicks;
    int32_t mobileMode = 0;
    EditListNode* first = nullptr;
    EditListNode* last = nullptr;
    EditListNode* firstShownNode = nullptr;
    EditListNode* selected = nullptr;
    uint16_t savedHue = 0;  // the selected line's hue before it was highlighted
    uint16_t lineX = kLineX;
    int32_t count = 0;
    int32_t maximumLines = 0;
    int32_t firstShownIndex = 0;
    int32_t lineMaximumLength = 0;

protected:
    // The art's size, the art drawn into the picture, the two hidden arrows.
    EditList(int x, int y, int32_t art, int maximumLines, int lineMaximumLength, bool mobileMode, const char* name);

    // The layout of the list kind.
    virtual int rowHeightAdding() const = 0;
    virtual int rowHeightMoving() const = 0;
    virtual int lineYOf(int k) const = 0;  // the y of entry k rows below the first shown one
    virtual int bandTop() const = 0;       // lines above this y are not shown
    virtual int32_t filledArt() const = 0;
    virtual int filledHeight(int rows) const = 0;
    virtual Line* makeLine(int y) = 0;

private:
    EditListNode* nodeOf(const CGump* child) const;
    void placeLine(CGump* line, int rowHeight) const;  // shown inside the band, hidden outside
    void setHue(Line* line, int hue);
    void scrollUp();
    void scrollDown();
};

extern template class EditList<CInputControlGump>;
extern template class EditList<CUnicodeInputControlGump>;

class CEditListGump : public EditList<CInputControlGump> {
public:
    static constexpr int kLineMaximum = 29;
    // A list of mobiles: its lines cannot be typed into, a double click on one picks a mobile.
    CEditListGump(int x, int y, int, int, int32_t art, int maximumLines);
    bool IsEditListGump() const override { return true; }

protected:
    int rowHeightAdding() const override { return 17; }
    int rowHeightMoving() const override;
    int lineYOf(int k) const override;
    int bandTop() const override { return 3; }
    int32_t filledArt() const override { return artId + 1; }
    int filledHeight(int rows) const override { return 17 * rows + 9; }
    CInputControlGump* makeLine(int y) override;
};

class CUnicodeEditListGump : public EditList<CUnicodeInputControlGump> {
public:
    CUnicodeEditListGump(int x, int y, int, int, int32_t art, int maximumLines, int lineMaximumLength);
    bool IsUnicodeEditListGump() const override { return true; }
    // The 8-bit text (at most 1023 characters) widened unit by unit, each byte as its own code
    // (0x80-0xFF stay 0x0080-0x00FF), then AddLine.
    void AddLineNarrow(const char* text, int32_t value);

protected:
    int rowHeightAdding() const override { return 29; }
    int rowHeightMoving() const override { return 29; }
    int lineYOf(int k) const override { return 29 * k + 7; }
    int bandTop() const override { return 7; }
    int32_t filledArt() const override { return artId - 1; }
    int filledHeight(int rows) const override { return 29 * rows + 13; }
    CUnicodeInputControlGump* makeLine(int y) override;
};
