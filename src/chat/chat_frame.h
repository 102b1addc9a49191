// ChatFrameGump: the base of the chat family (the chat window's parts, the staff chat, the HTML
// windows, the text popup), with the eight operations by which a child tells its parent about
// chosen items, scrolling, entered text, dialog results and lost focus; ChatBorder, the tiled strip
// that drags its window; ChatScrollBar, the vertical bar with two repeating arrows and a thumb; and
// ChatFontScope, the UTF-16 font state every chat text box measures and draws with.
#pragma once

#include "gump/controls/arrow_scroll_bar.h"
#include "gump/core/gump.h"

#include <cstdint>

class CButtonGump;
class CThumbGump;
class ChatDialog;

class ChatFrameGump : public CGump {
public:
    ChatFrameGump(int x, int y, int width, int height) : CGump(x, y, nullptr, nullptr, 0, width, height) {}

    // The child-to-parent operations, with their defaults.
    // A chosen text goes on to the parent, with this gump as its source.
    virtual void OnItemChosen(const char16_t* text, CGump* source);
    virtual void OnScrollInfo(int /*offset*/, int /*total*/, int /*boxId*/) {}
    // An input line's Enter: non-zero lets the line start a new one.
    virtual int OnTextEntered(const char16_t* /*text*/, CGump* /*source*/) { return 1; }
    virtual void OnScrollTo(int /*position*/, int /*range*/, CGump* /*source*/) {}
    virtual void OnScrollStep(int /*direction*/, CGump* /*source*/) {}
    virtual void OnDialogCancelled(ChatDialog* /*dialog*/) {}
    virtual void OnDialogResult(ChatDialog* /*dialog*/, const char16_t* /*first*/, const char16_t* /*second*/) {}
    virtual void KillFocus() {}

    // The periodic mouse update goes to the parent.
    void OnMouseUpdate() override;
    // The framework's focus loss is the family's KillFocus.
    void CommitFocus() override { KillFocus(); }
    bool IsChatFamily() const override { return true; }
    // The family's pictures are opaque: a black background is drawn, not seen through.
    bool HasColorKey() const override { return false; }

    // The parent as a member of the family, or null.
    ChatFrameGump* chatParent() const;

protected:
    // The children, bottom-up (the family's own pictures are children).
    void DrawFamilyChildren(const Rect& rect) { DrawChildren(rect); }
    // Some visible child holds the point (the windows' hit rule).
    bool AnyChildContains(int x, int y);
};

class ChatTextBox;

// A top-level window of the family (the chat window and the staff chat): a press on its own
// pictures starts a drag of the window, and a release without a drag is a click; minimised, it
// shows its minimised picture, and a double click restores it. A press held longer than the
// double-click time counts as a drag.
class ChatWindowGump : public ChatFrameGump {
public:
    using ChatFrameGump::ChatFrameGump;

    // Its children, or minimised its minimised picture (frame 1), which alone it is then hit on
    // (where the picture is not transparent).
    CGump* GetGumpAt(int x, int y, CGump* skip) override;
    bool IsPointInside(int x, int y) override;
    void Draw(const Rect& rect) override;
    void OnLButtonDown(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    // Gives the window the keyboard, with the caret at the end of its input line.
    void FocusInput();

    int32_t dragging = 0;
    int32_t clickState = 0;  // 0 none, 1 one click, 2 a double click (while minimised)
    uint32_t firstClickTick = 0;
    int32_t dragged = 0;
    int32_t alert = 0;  // the minimised picture's alert; cleared on restore

protected:
    // Ends a press (the release's first part): true for a click on the open window, which the
    // window then takes; false after a drag or on the minimised window, which a double click has
    // restored.
    bool EndPress();
    // The point (in the window's coordinates) lies on the box.
    bool overBox(const ChatTextBox* box, int x, int y) const;
    // Draws frame 1: the minimised picture, with the alert where the window shows one.
    virtual void drawMinimizedPicture() = 0;
    // The line the window's keys go to.
    virtual ChatTextBox* inputBox() const = 0;

private:
    uint32_t m_pressTick = 0;
    bool m_pressed = false;
};

// A parent of the family found from any gump (null when it is not one): the chat family's members
// and the staff chat's parts.
ChatFrameGump* AsChatFrame(CGump* gump);

// A strip of one gump art tiled along its length; presses, releases and drags on it are its
// parent's (in the parent's coordinates), so a border drags its window.
class ChatBorder : public ChatFrameGump {
public:
    static constexpr const char* kDebugName = "ChatBorder";
    enum Orientation { kHorizontal = 0, kVertical = 1 };

    // Linked as the parent's child.
    explicit ChatBorder(CGump* parent);
    ~ChatBorder() override;

    // Places the strip: the art's size with the length along the orientation; the art tiled from 0.
    void SetLayout(int orientation, int32_t art, int x, int y, int length);

    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
};

// The vertical scroll bar: up arrow (250/251, value 0), down arrow (252/253, value 1), both
// repeating, and a thumb (254) between them; art 256 tiled as its column. It tells its parent of
// arrow steps (OnScrollStep) and thumb drags (OnScrollTo).
class ChatScrollBar : public ArrowScrollBar<ChatFrameGump> {
public:
    static constexpr const char* kDebugName = "ChatScrollBar";
    static constexpr int32_t kUpArt = 250, kUpDownArt = 251, kDownArt = 252, kDownDownArt = 253;
    static constexpr int32_t kThumbArt = 254, kColumnArt = 256;
    enum Arrow { kUp = 0, kDown = 1 };

    explicit ChatScrollBar(CGump* parent);
    ~ChatScrollBar() override;

    // Moves the bar to (x, y) with the height; the width is art 256's. A new thumb runs between the
    // arrows.
    void SetPosition(int x, int y, int height);

    void OnThumbDrag(int position, int range, CGump* thumbGump) override;
    void HandleButtonPress(int32_t value) override;

    // Columns beyond art 256's width (drawn black): the staff chat's bar is 2 pixels wider.
    int extraWidth = 0;
};

// While it lives, the UTF-16 font is the chat's (ChatFontNumber, ChatSpaceWidth, ChatAntiAlias);
// in the text popup's font mode the font is PopupHelpTextFont and the space width and
// anti-aliasing stay as they are. The staff chat's style takes the same font but always has a
// space width of 6 and no anti-aliasing, whatever the configuration says (in the text popup's font
// mode too). The old state comes back when it ends.
class ChatFontScope {
public:
    enum Style { kChat, kStaffChat };
    static constexpr int kStaffSpaceWidth = 6;
    explicit ChatFontScope(Style style = kChat);
    ~ChatFontScope();
    ChatFontScope(const ChatFontScope&) = delete;
    ChatFontScope& operator=(const ChatFontScope&) = delete;

private:
    int m_font;
    int m_spaceWidth;
    bool m_antiAlias;
};

// The text popup's font mode, on while a PopupFontMode lives (nests).
class PopupFontMode {
public:
    PopupFontMode();
    ~PopupFontMode();
    PopupFontMode(const PopupFontMode&) = delete;
    PopupFontMode& operator=(const PopupFontMode&) = delete;
    static bool active();
};

// Sizes of gump art (0 for a missing one).
int ChatArtWidth(int32_t art);
int ChatArtHeight(int32_t art);
// A 5-5-5 colour as the display's pictures hold it.
uint16_t ChatShownColour(int32_t colour);
// Paints a chat background over the whole picture: a 5-5-5 colour when 0 or more, else the negated
// gump art id of a tile (a missing tile's background becomes 0, filled).
void FillChatBackground(GumpBitmap* picture, int32_t& background);
