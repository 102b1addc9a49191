// The staff chat: a session a staff member opens with the player over the messenger link ("/i"
// asks, the player accepts in a prompt), carried by GMChatGump: a title row, a text pane and an
// input line. Lines go out as "/m" and come back as "/m"; "/e" ends it from either side. Lines and
// ends for another session than the open window's are ignored.
#pragma once

#include "chat/chat_frame.h"

#include <cstdint>
#include <string>

class ChatTextBox;

class GMChatGump : public ChatFrameGump {
public:
    static constexpr const char* kDebugName = "GMChatGump";
    static constexpr size_t kNameUnits = 256;  // the one limit of the staff member's name
    static constexpr int kLowerHeight = 120;
    enum { kMinimizeButton = 1, kCloseButton = 2 };

    // Linked as a top-level window by its opener.
    GMChatGump(int x, int y, int width, int height, int32_t session, const std::u16string& name);
    ~GMChatGump() override;
    static GMChatGump* current();

    void AddMessage(const std::u16string& text);
    int OnTextEntered(const char16_t* text, CGump* source) override;
    void OnItemChosen(const char16_t* text, CGump* source) override;
    void KillFocus() override;
    void OnKeyPress(uint32_t key) override;
    void HandleButtonPress(int32_t value) override;
    void Resize(int width, int height, int source) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int, int) override {}
    bool IsGMChatGump() const override { return true; }
    bool IsGMChatPart() const override { return true; }
    void Layout();

    int32_t session = 0;
    std::u16string name;
    ChatTextBox* title = nullptr;
    ChatTextBox* pane = nullptr;
    ChatTextBox* input = nullptr;
    ChatScrollBar* scrollBar = nullptr;
};

// The session a request stored (for the window's opener and its command 10).
int32_t StaffChatSession();
const std::u16string& StaffChatName();
// The incoming lines' arguments.
void StaffChatRequest(const std::u16string& argument);
void StaffChatLine(const std::u16string& argument);
void StaffChatEnd(const std::u16string& argument);
