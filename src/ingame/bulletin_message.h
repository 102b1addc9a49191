// CBBMsgGump: one bulletin-board message, shown (the body the server sent for it, with Reply and,
// for the player's own message that nobody answered, Remove) or written (a subject field and a
// body editor of up to 79 lines, and Post). The window scrolls, and its height can be changed. It
// names its board and its message by serial: a shown message's window closes when the message
// leaves the world (its board closed); a window being written keeps its text.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <string>
#include <vector>

class CButtonGump;
class CInputControlGump;
class CThumbGump;

class CBBMsgGump : public CGump {
public:
    static constexpr const char* kDebugName = "bbmsg gump";
    static constexpr int32_t kStripArt = 2080, kHeadingArt = 2179, kRuleArt = 2091, kDividerArt = 2101;
    static constexpr int32_t kThumbArt = 2088, kResizeArt = 2094, kResizeHoverArt = 2095;
    static constexpr int32_t kUpArt = 2084, kDownArt = 2085, kReplyArt = 2180, kRemoveArt = 2181, kPostArt = 2182;
    static constexpr int kHeight = 300;
    static constexpr int kTextLeft = 30, kBodyTop = 120, kTextRight = 245;
    static constexpr int kLabelFont = 6, kLabelHue = 0, kFont = 9, kHue = 902, kCaretHue = 8, kSubjectHue = 8;
    static constexpr int kMaxShownLines = 80;   // of a body the server sends
    static constexpr int kMaxWrittenLines = 79;  // of a body the player writes
    static constexpr size_t kMaxLineChars = 80;
    static constexpr int kWrapWidth = 213, kJoinWrapWidth = 215;
    static constexpr size_t kPosterChars = 29, kSubjectChars = 79, kTimeChars = 41;
    static constexpr int kSubjectFieldChars = 60;
    // The windows of shown messages open at once: the one raised longest ago closes for a new one.
    static constexpr int kMostOpen = 4;

    // A shown message (compose false: `message` is its serial, `replyTo` the thread remembered with
    // the body request) or one being written (compose true: message 0, `replyTo` the message it
    // answers or 0). The caller links it at the top level.
    CBBMsgGump(int x, int y, uint32_t board, uint32_t message, uint32_t replyTo, const std::string& poster,
               const std::string& subject, const std::string& time, bool compose);
    ~CBBMsgGump() override;

    // A line of a shown body (the first 80 are kept, each cut to 80 characters).
    void AddBodyLine(const std::string& text);
    // The body again, from the first shown line, with the caret while the window holds the focus:
    // marked, and rendered when the window is drawn or its picture is asked for.
    void RedrawBody();
    // The shown picture (one: the background is painted under the body at each render), made at
    // the first draw so that a window that is never drawn costs no picture.
    GumpBitmap* picture();
    // The player's own message got a reply: it can no longer be removed.
    void DropRemoveButton();

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    void OnThumbRelease(int position, int range, CGump* thumb) override { OnThumbDrag(position, range, thumb); }
    void Resize(int width, int height, int source) override;
    // Writing, Tab moves the keyboard from the subject to the body and back; Enter in the subject
    // goes on to the body.
    void OnKeyPress(uint32_t key) override;
    void OnTab() override;
    void OnEnter() override;
    void CommitFocus() override { RedrawBody(); }
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return true; }
    bool IsBBMsgGump() const override { return true; }

    // The buttons (each gets the window).
    static void Post(CGump* window);
    static void Reply(CGump* window);
    static void Remove(CGump* window);
    void ScrollBy(int step);

    uint32_t boardSerial() const { return m_board; }
    uint32_t messageSerial() const { return m_message; }
    uint32_t replyTo() const { return m_replyTo; }
    bool compose() const { return m_compose; }
    const std::string& poster() const { return m_poster; }
    const std::string& subject() const { return m_subject; }
    const std::string& time() const { return m_time; }
    // The subject as it goes out: the field's text while writing.
    std::string subjectText() const;
    const std::vector<std::string>& bodyLines() const { return m_lines; }
    int firstLine() const { return m_firstLine; }
    int caretLine() const { return m_caretLine; }
    int caretColumn() const { return m_caretColumn; }
    int bodyBottom() const { return m_bodyBottom; }
    int lineHeight() const { return m_lineHeight; }
    // Lines the body area shows at once.
    int rowsShown() const;
    CInputControlGump* subjectField() const { return m_subjectField; }
    // Writing: gives the subject field the keyboard, its caret shown.
    void focusSubject();
    CButtonGump* removeButton() const { return m_removeButton; }
    CThumbGump* thumb() const { return m_thumb; }

    // The open window of a shown message, or null.
    static CBBMsgGump* OfMessage(uint32_t message);
    // The message left the world: its window closes.
    static void CloseViewsOf(uint32_t message);

private:
    void paintBackground(GumpBitmap* p) const;
    void render();
    void followCaret();
    void placeThumb();
    void wrapFrom(int line, int width);
    void insertChar(char c);
    void backspace();
    void enter();
    void moveCaret(uint32_t key);
    void clampCaret();
    void focusBody();

    uint32_t m_board = 0;
    uint32_t m_message = 0;
    uint32_t m_replyTo = 0;
    bool m_compose = false;
    bool m_buttonDown = false;
    std::string m_poster, m_subject, m_time;
    std::vector<std::string> m_lines;
    int m_firstLine = 0;
    int m_caretLine = 0, m_caretColumn = 0;
    int m_bodyBottom = 0;
    int m_lineHeight = 1, m_baseline = 0;
    // The caret's baseline below its line's top: its "_" ends on the line's last row.
    int m_caretDrop = 0;
    CInputControlGump* m_subjectField = nullptr;
    CThumbGump* m_thumb = nullptr;
    CButtonGump* m_removeButton = nullptr;
    bool m_stale = true;
};

// Where a new message window of the board stands: at the game view's right edge, a little below the
// board's top, so that the board's note and the left of its list stay free.
void PlaceBoardMessageWindow(uint32_t board, int width, int& x, int& y);
// Opens a window to write a message on the board: a new one (replyTo 0) or an answer.
CBBMsgGump* OpenBoardCompose(uint32_t board, uint32_t replyTo, const std::string& subject);
