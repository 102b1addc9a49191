// ChatListBox: the chat family's pop-up list (four borders, a scroll bar and a selectable text box
// of the entries), sized to its entries and cut to its parent; a chosen line reaches the parent
// with the list as its source. ChatDialog: the small input dialog of one or two fields with a
// title, Cancel and OK, which reports its result to its owner when it goes (or, without an owner,
// asks the server for chat with the entered name).
#pragma once

#include "chat/chat_frame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CButtonGump;
class ChatTextBox;

class ChatListBox : public ChatFrameGump {
public:
    static constexpr const char* kDebugName = "ChatListBox";
    static constexpr int32_t kHorizontalArt = 2700, kVerticalArt = 2701;
    static constexpr int kMaxRows = 11;
    static constexpr int kRowHeight = 18;

    // Linked as the window's first child; filled with the entries (each a line in
    // ChatColorMenuOption) and laid out.
    ChatListBox(CGump* window, const std::vector<std::u16string>& entries, int32_t background);
    ~ChatListBox() override;

    void SetItems(const std::vector<std::u16string>& entries);
    // Cut again to a parent that shrank, and laid out again.
    void FitToParent();
    void Layout();

    void Draw(const Rect& rect) override { DrawFamilyChildren(rect); }
    bool IsPointInside(int x, int y) override;
    void OnScrollInfo(int offset, int total, int boxId) override;
    void OnScrollTo(int position, int range, CGump* source) override;
    void OnScrollStep(int direction, CGump* source) override;

    // The size its entries ask for (before the parent's cut).
    static void WantedSize(const std::vector<std::u16string>& entries, int& width, int& height);

    ChatBorder* borders[4] = {nullptr, nullptr, nullptr, nullptr};
    ChatTextBox* textBox = nullptr;
    ChatScrollBar* scrollBar = nullptr;
    int32_t wantedWidth = 0;
    int32_t wantedHeight = 0;
    // Told when the list goes (the chat window forgets its pop-up).
    std::function<void(ChatListBox*)> onClosed;

private:
    void cutToParent();
};

class ChatDialog : public ChatFrameGump {
public:
    static constexpr const char* kDebugName = "ChatDialog";
    static constexpr int kWidth = 200;
    static constexpr int kRowHeight = 18;
    static constexpr int32_t kCancelArt = 2708, kCancelDownArt = 2709, kOkArt = 2714, kOkDownArt = 2715;
    static constexpr int32_t kTitleColour = 0x7C1F, kLabelColour = 0x7FE0, kInputColour = 0x7FFF;
    enum Button { kCancel = 0, kOk = 1 };

    // With a parent: its first child, centred on it (the parent receives the result); without one:
    // at the top of the gump list, centred on a 640 x 480 screen. The first input has the focus.
    ChatDialog(CGump* parent, int32_t value, const char16_t* title, const char16_t* firstLabel,
               const char16_t* secondLabel);
    ~ChatDialog() override;

    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnKeyPress(uint32_t key) override;
    void HandleButtonPress(int32_t value) override;
    int OnTextEntered(const char16_t* text, CGump* source) override;
    void KillFocus() override;
    // A dialog passes no update on: it is a window of its own.
    void OnMouseUpdate() override {}

    int32_t value = -1;
    int32_t cancelled = 1;
    int32_t dragging = 0;
    int32_t clickState = 0;
    ChatTextBox* title = nullptr;
    ChatTextBox* firstLabel = nullptr;
    ChatTextBox* firstInput = nullptr;
    ChatTextBox* secondLabel = nullptr;
    ChatTextBox* secondInput = nullptr;
    ChatTextBox* focused = nullptr;
    ChatBorder* borders[7] = {};
    int borderCount = 0;
    CButtonGump* cancelButton = nullptr;
    CButtonGump* okButton = nullptr;

private:
    void layout();
    ChatTextBox* makeBox(int32_t colour, const char16_t* text);
    int32_t m_background = 0;
};

