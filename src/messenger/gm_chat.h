// The staff chat: a session a staff member opens with the player over the messenger link ("/i"
// asks, the player accepts in a prompt), carried by GMChatGump: a title row, a text pane with its
// scroll bar and an input line inside seven border strips, with minimise and close buttons and a
// resize handle. It drags by its borders, minimises to a picture (art 2642) that a double click
// restores, and sends a pane line in another language for translation when it is clicked. Lines
// go out as "/m" and come back as "/m"; "/e" ends it from either side. Lines and ends for another
// session than the open window's are ignored.
//
// The window's parts are the chat widgets with the staff chat's own type (they answer the GM chat
// part query, not the chat family's): GMChatBorder, GMChatScrollBar (2 pixels wider than art 256)
// and GMChatTextBox (the chat font with a space width of 6 and no anti-aliasing, whatever
// ChatSpaceWidth and ChatAntiAlias say).
#pragma once

#include "chat/chat_frame.h"
#include "chat/chat_text_box.h"

#include <algorithm>
#include <cstdint>
#include <string>

class CButtonGump;

class GMChatBorder : public ChatBorder {
public:
    static constexpr const char* kDebugName = "GMChatBorder";
    explicit GMChatBorder(CGump* parent);
    bool IsChatFamily() const override { return false; }
    bool IsGMChatPart() const override { return true; }
};

class GMChatScrollBar : public ChatScrollBar {
public:
    static constexpr const char* kDebugName = "GMChatScrollBar";
    explicit GMChatScrollBar(CGump* parent);
    bool IsChatFamily() const override { return false; }
    bool IsGMChatPart() const override { return true; }
};

class GMChatTextBox : public ChatTextBox {
public:
    static constexpr const char* kDebugName = "GMChatTextBox";
    GMChatTextBox(CGump* parent, bool wrap, bool selectable, int lineLimit, int boxId, int32_t background);
    bool IsChatFamily() const override { return false; }
    bool IsGMChatPart() const override { return true; }
    // The translation link's callback for a pane line: as ChatTextBox's (the name, ": " and the
    // translated text in ChatColorText with the user's language), into the box of the handle.
    static void AddTranslatedLine(void* userData, uint32_t value, const char16_t* prefix, const char16_t* text);
};

class GMChatGump : public ChatWindowGump {
public:
    static constexpr const char* kDebugName = "GMChatGump";
    static constexpr size_t kNameUnits = 256;  // the one limit of the staff member's name
    static constexpr int kLowerHeight = 120;
    static constexpr int kMinWidth = 93, kMinHeight = 98;
    static constexpr int32_t kBorderArt = 2700, kSideArt = 2701, kHandleArt = 2703, kStripArt = 256;
    static constexpr int32_t kMinimizeArt = 2710, kMinimizeDownArt = 2711, kCloseArt = 2708, kCloseDownArt = 2709;
    static constexpr int32_t kMenuArt = 252, kMinimizedArt = 2642;
    static constexpr int kBorderCount = 7;
    enum { kMinimizeButton = 1, kCloseButton = 2 };
    enum Box { kTitleBox = 0, kTextPane = 1, kInputLine = 2 };

    // Linked as a top-level window by its opener.
    GMChatGump(int x, int y, int width, int height, int32_t session, const std::u16string& name);
    ~GMChatGump() override;
    static GMChatGump* current();

    // A pane line in the colour pair of a status class (0 and unknown classes plain).
    void AddMessage(const std::u16string& text, int statusClass = 0, int nameStart = -1, int nameEnd = -1,
                    const char* language = nullptr);
    int OnTextEntered(const char16_t* text, CGump* source) override;
    void OnItemChosen(const char16_t* text, CGump* source) override;
    void OnScrollInfo(int offset, int total, int boxId) override;
    void OnScrollTo(int position, int range, CGump* source) override;
    void OnScrollStep(int direction, CGump* source) override;
    void KillFocus() override;
    void OnKeyPress(uint32_t key) override;
    void HandleButtonPress(int32_t value) override;
    void Resize(int width, int height, int source) override;

    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int, int) override {}
    bool IsChatFamily() const override { return false; }
    bool IsGMChatGump() const override { return true; }
    bool IsGMChatPart() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }

    // The pane's height: the window's less the lower part, at least 90.
    int GetTextPaneHeight() const { return std::max(height - kLowerHeight, 90); }
    void Layout();

    int32_t session = 0;
    std::u16string name;
    CButtonGump* minimizeButton = nullptr;
    CButtonGump* closeButton = nullptr;
    CButtonGump* resizeHandle = nullptr;
    GMChatBorder* borders[kBorderCount] = {};
    GMChatScrollBar* scrollBar = nullptr;
    GMChatTextBox* title = nullptr;
    GMChatTextBox* pane = nullptr;
    GMChatTextBox* input = nullptr;

private:
    void drawMinimizedPicture() override;
    ChatTextBox* inputBox() const override { return input; }
};

// The session a request stored (for the window's opener and its command 10).
int32_t StaffChatSession();
const std::u16string& StaffChatName();
// The incoming lines' arguments.
void StaffChatRequest(const std::u16string& argument);
void StaffChatLine(const std::u16string& argument);
void StaffChatEnd(const std::u16string& argument);
