// ChatGump: the chat window the server opens (0xB2 type 1005): the conference and command menus,
// the text pane, the input line and the user list, framed by border strips, with two scroll bars,
// minimise and close buttons and two resize handles (the window and the divider between the pane
// and the list). At most one exists (ChatGump::instance()). Typed lines are matched against the
// slash-command table and sent as 0xB3; leaving sends "X". GetChatText and FormatChatText give the
// "chat" language section's texts and fill their placeholders.
#pragma once

#include "chat/chat_frame.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CButtonGump;
class ChatDialog;
class ChatListBox;
class ChatTextBox;

// The chat text of a number in the user's language, or null when the section or text is missing.
const char16_t* GetChatText(int number);
// The text with each "%" and its next unit replaced: "%1" by the first parameter, any other by the
// second; a "%" at the very end is kept as it is. Cut at `limit` units. When nameStart and nameEnd
// are given, they get the first and last unit index of the first parameter's first insertion (-1
// when it was not inserted).
std::u16string FormatChatText(const char16_t* text, const char16_t* first, const char16_t* second, size_t limit,
                              int* nameStart = nullptr, int* nameEnd = nullptr);

// The colour pair of a status class: {text colour, name colour}.
struct ChatColours {
    int32_t text;
    int32_t name;
};
ChatColours ChatColoursOfClass(int statusClass);

// The slash-command walk: the command code and the argument of a typed line.
struct ChatCommand {
    char16_t code = u'a';
    std::u16string argument;
};
ChatCommand ParseChatCommand(const std::u16string& line);
// The 28 rows of the walk: chat text number and command code.
struct ChatCommandRow {
    int text;
    char16_t code;
};
extern const ChatCommandRow kChatCommandRows[28];

class ChatGump : public ChatWindowGump {
public:
    static constexpr const char* kDebugName = "ChatGump";
    static constexpr int32_t kBorderArt = 2700, kSideArt = 2701, kHandleArt = 2703, kStripArt = 256;
    static constexpr int32_t kMinimizeArt = 2710, kMinimizeDownArt = 2711, kCloseArt = 2708, kCloseDownArt = 2709;
    static constexpr int32_t kMenuArt = 252, kMenuDownArt = 253;
    static constexpr int32_t kMinimizedArt = 2642, kAlertArt = 2643;
    static constexpr int kDefaultListWidth = 200, kDefaultLowerHeight = 120;
    enum Box { kConferenceLabel = 0, kCommandLabel = 1, kTextPane = 2, kInputLine = 3, kUserList = 4 };
    enum ButtonValue { kConferenceButton = 0, kCommandButton = 1, kCloseButton = 2, kMinimizeButton = 3 };
    static constexpr int kTextPaneLimit = 256, kInputLimit = 12, kUserListLimit = 3000;
    // The most conferences the menu lists beside its fixed first entry: more are dropped.
    static constexpr size_t kMaxConferences = 500;

    struct ConferenceEntry {
        std::u16string name;
        std::u16string menuText;
    };
    struct CommandEntry {
        int caption;
        int command;
    };
    static const CommandEntry kCommands[10];

    // The window at (x, y) of width x height, linked at the top of the gump list.
    ChatGump(int x, int y, int width, int height, const char16_t* ownName);
    ~ChatGump() override;
    static ChatGump* instance();

    void AddUserLine(const char16_t* text, int statusClass, int nameStart, int nameEnd, const char* language);
    void AddConference(const char16_t* name, bool passwordNeeded);
    void RemoveConference(const char16_t* name);
    // The index in `conferences` of the entry from 1 on with that name, or 0 when none has it.
    size_t FindConference(const std::u16string& name) const;
    // The minimised picture shows the alert (a private message came while minimised).
    void ShowAlert();

    void OnScrollInfo(int offset, int total, int boxId) override;
    void OnScrollTo(int position, int range, CGump* source) override;
    void OnScrollStep(int direction, CGump* source) override;
    int OnTextEntered(const char16_t* text, CGump* source) override;
    void OnItemChosen(const char16_t* text, CGump* source) override;
    void OnDialogResult(ChatDialog* dialog, const char16_t* first, const char16_t* second) override;
    void KillFocus() override;
    void HandleButtonPress(int32_t value) override;
    void OnKeyPress(uint32_t key) override;
    void Resize(int a, int b, int divider) override;
    void OnPopupClosed(ChatListBox* list);

    void OnLButtonUp(int x, int y) override;
    void Update() override;
    bool IsChatGump() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }

    int GetTextPaneWidth() const;
    int GetTextPaneHeight() const;
    // Lays the borders and controls out for the current size; open pop-ups are fitted.
    void Layout();
    void ToggleConferenceMenu();
    void ToggleCommandMenu();
    // Closes the open menus (true when one was open).
    bool CloseMenus();
    // The window's geometry into the remembered chat placement (the desktop writes it).
    void RememberPlacement() const;

    CButtonGump* minimizeButton = nullptr;
    CButtonGump* closeButton = nullptr;
    CButtonGump* conferenceButton = nullptr;
    CButtonGump* commandButton = nullptr;
    CButtonGump* windowHandle = nullptr;
    CButtonGump* dividerHandle = nullptr;
    ChatBorder* borders[9] = {};
    ChatScrollBar* paneScrollBar = nullptr;
    ChatScrollBar* listScrollBar = nullptr;
    ChatTextBox* conferenceLabel = nullptr;
    ChatTextBox* commandLabel = nullptr;
    ChatTextBox* textPane = nullptr;
    ChatTextBox* inputLine = nullptr;
    ChatTextBox* userList = nullptr;
    ChatListBox* conferenceMenu = nullptr;
    ChatListBox* commandMenu = nullptr;
    int32_t listWidth = kDefaultListWidth;
    int32_t lowerHeight = kDefaultLowerHeight;
    std::vector<ConferenceEntry> conferences;
    std::u16string ownName;

private:
    void drawMinimizedPicture() override;
    ChatTextBox* inputBox() const override { return inputLine; }
    void chooseConference(size_t index);
    void chooseCommand(size_t index);
    // A press anywhere: a menu closes unless the press is on it or on its own button or label.
    void onPress(CGump* target);
    int m_pressWatch = 0;
    // Beside `conferences`: each name of entries 1 on and its index there.
    std::unordered_map<std::u16string, size_t> m_conferenceAt;
};
