// ChatTextBox: the chat family's coloured multi-line text box, kept as a bounded list of lines
// (the oldest line is dropped and its record reused when the limit is reached), scrolled in pixels,
// optionally selectable (the line under the mouse is highlighted and reported when clicked); its
// last line can serve as an input line with a caret and editing keys. Adding a line measures that
// line only, and drawing walks up from the last line only as far as the box shows. A line is found
// by its text through a hash index beside the list.
#pragma once

#include "chat/chat_frame.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ChatTextBox : public ChatFrameGump {
public:
    static constexpr const char* kDebugName = "ChatTextBox";
    static constexpr int kMinLineHeight = 18;
    static constexpr int kScrollStep = 18;
    static constexpr size_t kMaxInputUnits = 1023;
    static constexpr uint16_t kCaretColour = 0x7FFF;

    struct Line {
        std::u16string text;
        int32_t textColour = 0;
        int32_t nameColour = 0;
        int32_t nameStart = -1;
        int32_t nameEnd = -1;
        int32_t height = kMinLineHeight;
        Line* next = nullptr;
        Line* prev = nullptr;
        char language[4] = {0, 0, 0, 0};
        size_t key = 0;  // the hash of the text under which the box's index holds the line
    };

    // An empty box with its caret hidden, linked as the parent's child. A negative background is
    // the negated art id of a tile; else a 5-5-5 colour.
    ChatTextBox(CGump* parent, bool wrap, bool selectable, int lineLimit, int boxId, int32_t background);
    ~ChatTextBox() override;

    void SetRect(int x, int y, int width, int height);
    void AddLine(const char16_t* text, int32_t textColour, int32_t nameColour, int nameStart, int nameEnd,
                 const char* language);
    // The first line of that text takes the colours, name range and language; without one it is added.
    void SetLine(const char16_t* text, int32_t textColour, int32_t nameColour, int nameStart, int nameEnd,
                 const char* language);
    void RemoveLine(const char16_t* text);
    void Clear();

    void SetScrollPos(int offset);
    void ScrollTo(int position, int range);
    void ScrollStep(bool down);

    // The input line (the last line). A text ending in "$" is entered (as Enter) without the "$".
    void SetInputText(const char16_t* text);
    void AppendInputText(const char16_t* text);
    // As AppendInputText, but a trailing "$" is kept as text: for texts that come from a peer.
    void AppendInputTextLiteral(const char16_t* text);
    const char16_t* GetInputText() const;
    void SetCaretToEnd();
    int GetLastLineHeight() const;
    int GetInputTextWidth() const;

    // The line under the mouse and its top in box coordinates, or null.
    const Line* GetLineAtMouse(int* top = nullptr) const;

    // The translation link's callback: `value` is the handle of the target box. The line is
    // prefix + ": " + text (just the text without a prefix) in ChatColorText with the user's
    // language; nothing when both are empty or the box is gone.
    static void AddTranslatedLine(void* userData, uint32_t value, const char16_t* prefix, const char16_t* text);
    // This box's handle for requests that answer later, and the live box of a handle (or null).
    uint32_t handle() const { return m_handle; }
    static ChatTextBox* FromHandle(uint32_t handle);

    void Relayout();
    void RelayoutLastLine();
    void Render();

    void OnKeyPress(uint32_t key) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void KillFocus() override { caret = -1; Render(); }

    const Line* firstLine() const { return m_first; }
    const Line* lastLine() const { return m_last; }
    // The text drawn wrapped at this width (box width - 4).
    int wrapWidth() const { return width - 4; }

    int32_t boxId = 0;
    int32_t wrap = 0;
    int32_t selectable = 0;
    int32_t lineLimit = 0;
    int32_t lineCount = 0;
    int32_t total = 0;
    int32_t offset = 0;
    int32_t caret = -1;
    int32_t background = 0;

protected:
    // The font state its measuring and drawing use (the staff chat's boxes have their own).
    ChatFontScope::Style fontStyle = ChatFontScope::kChat;

private:
    int measure(const std::u16string& text) const;  // at least kMinLineHeight; font already set
    void report();
    void enter();
    void editInput(const std::u16string& text, bool append, bool dollarEnters);
    void unlink(Line* line);
    // The index of the lines by the hash of their text, each bucket in the lines' order, so that
    // SetLine and RemoveLine find a line without walking the list.
    void indexLine(Line* line);
    void unindexLine(Line* line);
    void rekeyLast();  // after the input line's text changed
    Line* findLine(const std::u16string& text) const;
    bool mouseInside(int& mx, int& my) const;

    Line* m_last = nullptr;
    Line* m_first = nullptr;
    std::unordered_map<size_t, std::vector<Line*>> m_byText;
    uint32_t m_handle = 0;
    int32_t m_hoverTop = -1;  // the highlighted line's top when drawn, -1 none
};
