// What an HTML box does with its document, apart from being a gump: the text rectangle inside its
// frame and scroll bar, the picture it renders (frame, then the document laid out with the scroll
// offset, the selection and the caret), scrolling, the caret, the selection, the editing of the
// document's first run, the keys, the mouse on the text and the following of links. HTMLBox (the
// chat-family control) holds one and gives it the picture of its frame; what the box must ask of the
// gump world around it (the scroll bar's thumb, the keyboard focus, its parent) goes through
// HTMLBoxHost.
//
// Positions are the layout's character positions: position p lies before character p + 1. The
// anchor is where the caret is drawn and typing inserts; the end is the other side of the selection,
// moved by dragging and the Shift-arrow keys. Both -1: no caret and no selection.
#pragma once

#include "base/rect.h"
#include "html/html_document.h"

#include <cstdint>
#include <memory>
#include <string>

// The gump side of a box, called by HTMLBoxCore. Each default does nothing.
class HTMLBoxHost {
public:
    virtual ~HTMLBoxHost() = default;
    // The scroll bar's thumb shows the offset of the range.
    virtual void ThumbMoved(int /*offset*/, int /*range*/) {}
    // The keyboard focus goes to the box (taken from whoever holds it) or is given up.
    virtual void TakeFocus() {}
    virtual void ReleaseFocus() {}
    // The parent's button is pressed with the box's id (option PressButton).
    virtual void PressParentButton(int32_t /*id*/) {}
    // Tab goes to the parent (a box made with tab to parent).
    virtual void TabToParent() {}
};

// The frame arts of a box: the small frame (single-line boxes and SmallFrame) or the large one.
constexpr int32_t kHTMLBoxSmallFrame = 3000;
constexpr int32_t kHTMLBoxLargeFrame = 3500;
constexpr int32_t kHTMLBoxScrollBarArt = 252;  // its width is the scroll bar's
constexpr size_t kHTMLBoxSingleLineLimit = 100;  // a longer first run takes no more text
constexpr size_t kHTMLBoxTextLimit = 30000;
constexpr int kHTMLBoxNewTextRange = 100;   // the scroll range right after new text

// The process-wide cut buffer that Shift+Delete fills and Shift+Insert inserts, shared by every box.
const std::u16string& HTMLCutBuffer();
void HTMLSetCutBuffer(std::u16string text);

// A nine-piece frame of the arts (top-left, top, top-right, left, centre, right, bottom-left, bottom,
// bottom-right) over the picture's columns [0, right), copied as the art holds it (transparent
// pixels included): corners at the corners, edges and centre tiled between them and cut there. With
// bottomRowOnly only the bottom corners and edge.
void HTMLDrawFrame(const int32_t arts[9], uint16_t* pixels, int width, int height, int right, bool bottomRowOnly);

class HTMLBoxCore {
public:
    HTMLBoxCore(int32_t id, uint32_t options, bool tabToParent, HTMLBoxHost* host);
    HTMLBoxCore(const HTMLBoxCore&) = delete;
    HTMLBoxCore& operator=(const HTMLBoxCore&) = delete;

    // The picture the box renders into (width x height pixels, rows `width` apart; it must live
    // until the next call): the text rectangle is worked out for that size. No render.
    void SetPicture(uint16_t* pixels, int width, int height);
    // Where the scroll bar stands in the picture (x, y; its height is the picture's): right of the
    // text rectangle. Only meaningful with a scroll bar.
    int scrollBarX() const;
    int scrollBarY() const;

    // A new document parsed from a copy of the text with the box's options; scroll range 100,
    // offset 0 (the thumb at 0 of 100); renders. The selection stays as it was.
    void SetHTML(const char16_t* text);
    // The frame, then the document; the scroll range follows the content and the thumb follows.
    void Render();
    // Inverts a rectangle of the picture (the highlighted rows of a view).
    void HighlightRect(const Rect& rect);

    // From the scroll bar: the thumb dragged to position of range; an arrow one line up or down.
    void ScrollTo(int position, int range);
    void ScrollStep(bool down);
    // Scrolls the least that shows the line of the selection end's caret inside the text area.
    void ScrollToCaret();

    // Editing of the first run (refused for a read-only box, without runs, or with no anchor).
    void InsertText(const char16_t* text, size_t count);
    void DeleteSelection(bool cut);
    void DeleteAtCaret();

    // The mouse at a point of the picture. Down and drag place the caret and the selection in an
    // editable box; up follows the link under the point.
    void LButtonDown(int x, int y);
    void MouseDrag(int x, int y);
    void LButtonUp(int x, int y);
    // A key as the gump framework delivers it (a character, or kExtendedKeyCode + a virtual key)
    // with the modifier bits (platform Modifier) held.
    void KeyPress(uint32_t key, uint16_t modifiers);

    // The field's value: the first run's text (empty without one).
    std::u16string firstRunText() const;
    HTMLDocument* document() const { return m_document.get(); }

    // Fields, in their order.
    int32_t id = 0;
    bool tabToParent = false;
    bool highlighted = false;
    bool placeholder = true;  // the first click or drag into an editable box empties the first run
    int32_t scrollRange = 0;
    int32_t scrollOffset = 0;
    int32_t anchor = -1;
    int32_t end = -1;
    int32_t frameArts[9] = {};
    uint32_t options = 0;
    Rect textRect{0, 0, 1, 1};

    bool editable() const { return !(options & HTMLOption::ReadOnly); }
    bool hasScrollBar() const { return !(options & HTMLOption::NoScrollBar); }
    bool inText(int x, int y) const
    {
        return x >= textRect.left && x < textRect.right && y >= textRect.top && y < textRect.bottom;
    }

private:
    size_t firstRunLength() const;
    bool canEdit() const;
    void emptyPlaceholder();
    void setOffset(int64_t offset);  // held in [0, scroll range]; the thumb follows
    void followLink(int x, int y);
    void moveVertically(bool down, bool shift);
    void drawFrame();

    HTMLBoxHost* m_host;
    HTMLBoxHost m_noHost;
    std::unique_ptr<HTMLDocument> m_document;
    uint16_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_insetX = 0;  // the frame's left piece, 0 without frame
    int m_insetY = 0;  // the frame's top piece
};
