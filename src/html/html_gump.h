// HTMLGump: the base of the web page and messenger windows: a resizable, draggable, minimisable
// window with a nine-piece frame, a title, an optional wrapped message, up to four mail header lines
// (TO, FROM, DATE, SUBJECT), up to fifteen standard buttons along its bottom and top-right edge and a
// content area that holds an HTML box (or a messenger view, which is an HTML box too). And the simple
// windows built on it: WebPageGump (pages fetched through the messenger, the history button),
// PromptGump, NoticeGump and EditDescriptionGump (the confirmations and edits of the messenger
// windows).
#pragma once

#include "chat/chat_frame.h"

#include <cstdint>
#include <functional>
#include <string>

class CButtonGump;
class HTMLBox;

// What the HTML windows ask of the messenger and the game (filled where they join the client;
// each empty entry does what its comment says).
struct HTMLWindowLinks {
    // The message store holds unread messages: a minimised window shows art 4000. Empty: none.
    std::function<bool()> unreadMessages;
    // The player is in the game (a closing web page says "leaving"). Empty: not in the game.
    std::function<bool()> inGame;
    // Opens the staff chat window (a prompt of id 51 without a parent). Empty: nothing opens.
    std::function<void()> openStaffChat;
};
HTMLWindowLinks& htmlWindowLinks();

// The content of a window that lists records (the messenger's message and address views): placed
// by the window's Layout.
class HTMLContentView : public ChatFrameGump {
public:
    HTMLContentView() : ChatFrameGump(0, 0, 1, 1) {}
    virtual void SetRect(int x, int y, int width, int height) = 0;
};

class HTMLGump : public ChatFrameGump {
public:
    static constexpr const char* kDebugName = "HTMLGump";
    static constexpr int kButtonTypes = 15;
    static constexpr int kHeaders = 4;
    static constexpr size_t kTextUnits = 255;  // title, message, header values and label
    static constexpr int32_t kFrameArt = 2600;       // 2600-2608, the nine pieces
    static constexpr int32_t kMinimizedArt = 4001;
    static constexpr int32_t kMinimizedUnreadArt = 4000;
    static constexpr int32_t kFieldFrameArt = 2700;  // its height sizes the one-line boxes
    static constexpr int kHeaderStep = 23;
    static constexpr int kLabelEnd = 120;  // header labels end here; values and fields start here
    static constexpr int kRestoreSound = 81;
    enum Header { kTo = 0, kFrom = 1, kDate = 2, kSubject = 3 };
    // The button types: 0 the resize handle, 1 minimise, 2 close; 3-13 the window's own; 14 a check
    // box.
    enum ButtonType { kResize = 0, kMinimize = 1, kClose = 2, kCheckBox = 14 };

    HTMLGump(int x, int y, int width, int height);
    ~HTMLGump() override;

    // Adds the standard button of the type (0-14) with its placement, once.
    void AddButton(int type, int placement);
    CButtonGump* button(int type) const { return type >= 0 && type < kButtonTypes ? buttons[type] : nullptr; }
    // The size (a value below 1 keeps the current one; the resize handle allows sizes below the
    // minimum, which only a new window is held to); RenderFrame and Layout.
    void SetSize(int width, int height);
    // The window's picture: frame, title, message and header lines.
    void RenderFrame();
    // Places the buttons, the header fields and the content; draws the check box label.
    void Layout();
    // The minimised picture from art 4001 (4000 with unread messages).
    void RenderMinimized(bool unread);

    // Set a text (cut at 255 units).
    void SetTitle(const std::u16string& text);
    void SetMessage(const std::u16string& text);
    void SetHeader(int header, bool shown, const std::u16string& value);
    void SetCheckBoxLabel(const std::u16string& text);
    const std::u16string& title() const { return m_title; }
    const std::u16string& message() const { return m_message; }
    const std::u16string& headerValue(int header) const { return m_headerValue[header >= 0 && header < kHeaders ? header : 0]; }

    // A child's notification (a prompt's confirmation, an edited description): true when the sender
    // may close. The base ignores every code.
    virtual bool OnNotify(int /*code*/, const char16_t* /*text*/, int /*index*/) { return true; }
    // Enables or disables buttons 3-13 before every draw. The base changes nothing.
    virtual void UpdateButtons() {}

    CGump* GetGumpAt(int x, int y, CGump* skip) override;
    void SaveUnder(const Rect& rect) override;
    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void Resize(int width, int height, int source) override;
    void OnKeyPress(uint32_t key) override;
    void HandleButtonPress(int32_t) override {}
    bool IsHTMLGump() const override { return true; }

    // Fields, in their order.
    CButtonGump* buttons[kButtonTypes] = {};
    int32_t placements[kButtonTypes] = {};
    bool titleCentred = false;
    bool oneLineBody = false;
    bool headerShown[kHeaders] = {};
    HTMLContentView* addressView = nullptr;
    HTMLContentView* messageView = nullptr;
    HTMLBox* recipientBox = nullptr;
    HTMLBox* subjectBox = nullptr;
    HTMLBox* bodyBox = nullptr;
    int32_t minWidth = 320;
    int32_t minHeight = 160;
    int32_t dragging = 0;
    int32_t clickState = 0;
    uint32_t firstClickTime = 0;
    int32_t moved = 0;

protected:
    // The size of the frame's edge pieces: E the top-right corner's width, T its height.
    static int edgeWidth();
    static int edgeHeight();
    // The y of the line after the shown header lines.
    int contentTop() const;

private:
    void placeButton(int type, int buttonWidth, int buttonHeight);
    std::u16string m_title;
    std::u16string m_message;
    std::u16string m_headerValue[kHeaders];
    std::u16string m_checkLabel;
};

// The in-game web browser: pages come from the messenger program ("/g" asks for one); its history
// button walks the visited history.
class WebPageGump : public HTMLGump {
public:
    static constexpr int kHistoryButton = 5;
    static constexpr const char16_t* kLoadingPage =
        u"<TITLE>LOADING</TITLE><BODY>Loading page, please wait...</BODY>";
    static constexpr const char16_t* kLoadFailedPage = u"Cannot load the requested page.";

    // At least the minimum size; the loading page; the start page in an empty history. Not linked.
    WebPageGump(int x, int y, int width, int height);
    ~WebPageGump() override;
    // The open web page window, or null (what the messenger's "/h" and "/f" answers go to).
    static WebPageGump* current();

    // Shows a page: the body box takes the text and the window its title.
    void SetPage(const char16_t* text);
    void HandleButtonPress(int32_t value) override;
    void UpdateButtons() override;
};

// A confirmation: the wrapped text with OK (3) and Cancel (4). OK tells the parent window (which it
// moves and closes with) the prompt's id; without a parent, id 51 opens the staff chat. It takes the
// keyboard when it opens: Enter presses OK and Escape Cancel, other keys do nothing. Closed by a
// button or a key, it gives the keyboard back to the part of its window that had it (without a
// window, or when that part has gone, the keyboard goes to the world's speech line).
class PromptGump : public HTMLGump {
public:
    static constexpr int kOk = 3, kCancel = 4;
    static constexpr int kStaffChatPrompt = 51;
    // Linked as the parent's child (or as a top-level window without one).
    PromptGump(HTMLGump* parent, int x, int y, int width, int height, int promptId, const std::u16string& text);
    void HandleButtonPress(int32_t value) override;
    void OnKeyPress(uint32_t key) override;
    int32_t promptId = 0;

protected:
    // Without a text and buttons, and without the keyboard.
    PromptGump(HTMLGump* parent, int x, int y, int width, int height, int promptId);

private:
    // Deletes the prompt, handing the keyboard back as above.
    void close();
    CGump* m_formerFocus = nullptr;  // compared, never followed, until found in the window again
};

// A notice: the wrapped text with one centred button (3) that tells the parent the id or closes.
class NoticeGump : public PromptGump {
public:
    NoticeGump(HTMLGump* parent, int x, int y, int width, int height, int id, const std::u16string& text);
    void HandleButtonPress(int32_t value) override;
};

// Edits a one-line description: OK (3) hands the text to the parent's OnNotify with the id.
class EditDescriptionGump : public PromptGump {
public:
    static constexpr uint32_t kBoxOptions = 0x135;
    EditDescriptionGump(HTMLGump* parent, int x, int y, int width, int height, int id, const std::u16string& prompt,
                        const std::u16string& text);
    void HandleButtonPress(int32_t value) override;
    // Keys go to the description's box.
    void OnKeyPress(uint32_t key) override { HTMLGump::OnKeyPress(key); }
};
