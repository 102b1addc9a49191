// HTMLBox: the chat-family control that shows an HTML document inside a window: a picture of its
// own size with an optional nine-piece frame, an optional chat scroll bar at its right, link clicks
// and, unless it is read-only, a caret, a selection and the editing of the document's first run.
// It is the content of the HTML windows, the editable fields of the mail composers and the read-only
// description boxes of the character screens. Its behaviour on the document is HTMLBoxCore's; this
// class joins it to the gump framework (picture, drawing, mouse, focus, scroll bar, parent).
#pragma once

#include "chat/chat_frame.h"
#include "html/html_box_core.h"

#include <string>

class HTMLBox : public ChatFrameGump, private HTMLBoxHost {
public:
    static constexpr const char* kDebugName = "HTMLBox";

    // At (0, 0), 1 x 1, without a document; a scroll bar unless NoScrollBar; linked as the parent's
    // topmost child (a null parent leaves it unlinked).
    HTMLBox(CGump* parent, int32_t id, uint32_t options, bool tabToParent);
    ~HTMLBox() override;

    // Places and sizes the box (a size below 1 counts as 1), makes its picture, works out the text
    // rectangle, places the scroll bar and renders.
    void SetRect(int x, int y, int width, int height);
    // A new document from the text (see HTMLBoxCore::SetHTML).
    void SetHTML(const char16_t* text);
    void SetHTML(const std::u16string& text) { SetHTML(text.c_str()); }
    void Render() { core.Render(); }
    void ScrollToCaret() { core.ScrollToCaret(); }
    void InsertText(const char16_t* text, size_t count) { core.InsertText(text, count); }
    void DeleteSelection(bool cut) { core.DeleteSelection(cut); }
    void DeleteAtCaret() { core.DeleteAtCaret(); }
    void HighlightRect(const Rect& rect) { core.HighlightRect(rect); }
    // The field's value: the document's first run.
    std::u16string text() const { return core.firstRunText(); }
    HTMLDocument* document() const { return core.document(); }

    void Draw(const Rect& rect) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnKeyPress(uint32_t key) override;
    void OnScrollTo(int position, int range, CGump* source) override;
    void OnScrollStep(int direction, CGump* source) override;

    HTMLBoxCore core;
    ChatScrollBar* scrollBar = nullptr;

private:
    void ThumbMoved(int offset, int range) override;
    void TakeFocus() override;
    void ReleaseFocus() override;
    void PressParentButton(int32_t id) override;
    void TabToParent() override;
    // The point in the parent's coordinates, handed to a parent of the chat family.
    template <class F>
    void toChatParent(int px, int py, F f);
};
