// CBBGump: a bulletin board, a container item whose contents are its messages: the board's name and
// a scrolling list of message lines (CBBLineGump), each reply indented under the message it answers
// and folded away until the player opens the thread. A double-click on a line asks the server for
// the message's body (0x71 sub-command 3), one request at a time; the board's note opens a message
// window to post a new message. The board names its item by serial and the lines name their
// messages by serial; closing the board lets its messages go (the server sends them again when it
// opens the board again).
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CBBLineGump;
class CContainerObj;
class CDynamicObj;
class CThumbGump;

// The one body request the boards may have under way: set when a body is asked for, cleared when a
// body arrives (for any message), when the board it was asked on closes, and once it is older than
// kTimeoutMs (a server that never answers cannot block the boards for the session).
struct BoardBodyRequest {
    static constexpr uint32_t kTimeoutMs = 10000;
    bool pending = false;
    uint32_t board = 0;
    uint32_t message = 0;
    uint32_t since = 0;  // the tick of the request
    // The thread the requested message belongs to: its line's parent message, 0 for a top-level
    // message. The message window made for the body keeps it as its reply-to.
    uint32_t replyTo = 0;
    // True while a request is under way (a stale one is dropped first).
    bool busy();
    void clear() { *this = BoardBodyRequest{}; }
};
BoardBodyRequest& boardBodyRequest();

class CBBGump : public CGump {
public:
    static constexpr const char* kDebugName = "bulletinboard gump";
    static constexpr int32_t kArt = 2170, kThumbArt = 2088;
    static constexpr int kLineHeight = 18;
    static constexpr int kListLeft = 109, kListTop = 159, kListRight = 354, kListBottom = 324;
    // The most message lines a board lists; a summary of a new message past them is dropped, with a
    // log line once for the board.
    static constexpr int kMaxLines = 500;
    static constexpr int kNameFont = 2, kNameHue = 902, kNameCentreX = 240, kNameY = 47;
    static constexpr size_t kMaxNameChars = 79;

    // The board of `board` with its name, centred on the game view. The item's contents window
    // link points at it (a container item only).
    CBBGump(CContainerObj* board, const char* name);
    ~CBBGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    void OnThumbRelease(int position, int range, CGump* thumb) override { OnThumbDrag(position, range, thumb); }
    void Update() override { layout(); }
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return true; }
    bool IsBBGump() const override { return true; }

    // A summary of `message`: a new line, or the line the message has already, updated. A reply
    // whose parent has no line on this board stands at the top level. Null, past kMaxLines, for a
    // message without a line.
    CBBLineGump* AddLine(CDynamicObj& message, uint32_t parentSerial, const std::string& poster,
                         const std::string& subject, const std::string& time);
    // The message of the line left the board (nothing while the board is closing).
    void RemoveLine(CBBLineGump* line);
    // The line of a message, or null.
    CBBLineGump* lineOf(uint32_t message) const;
    // Folds or unfolds the line's replies (a line with replies).
    void ToggleExpand(CBBLineGump* line);
    // The first shown line moves one shown line up or down.
    void ScrollUp();
    void ScrollDown();

    // The lines in list order, laid out (places and visibility follow the folds and the scroll).
    const std::vector<CBBLineGump*>& lines();
    // The shown lines (those whose thread is open) and the index of the first among them.
    int shownCount();
    int firstShownIndex();
    uint32_t boardSerial() const { return m_board; }
    const std::string& name() const { return m_name; }
    CThumbGump* thumb() const { return m_thumb; }
    bool closing() const { return m_closing; }

    // The top-level board of an item, or null.
    static CBBGump* OfBoard(uint32_t board);
    // The board's item (the window's owner), or null once it left the world.
    CContainerObj* boardItem() const;
    // The board lets go of its item (the item left the world): nothing is released at the close.
    void Forget()
    {
        m_board = 0;
        owner = nullptr;
    }

private:
    friend class CBBLineGump;
    void layout();
    void placeThumb();
    bool isShown(const CBBLineGump* line) const;
    int indexOf(const CBBLineGump* line) const;
    // The message window of the message, if one is open, loses its remove button.
    static void dropRemoveButton(uint32_t message);

    uint32_t m_board = 0;
    std::string m_name;
    bool m_buttonDown = false;
    bool m_closing = false;
    bool m_dirty = true;
    CBBLineGump* m_first = nullptr;  // the first shown line (the scroll position)
    std::vector<CBBLineGump*> m_lines;
    std::unordered_map<uint32_t, CBBLineGump*> m_byMessage;
    CThumbGump* m_thumb = nullptr;
    bool m_fullReported = false;  // the list reached kMaxLines and said so
};

class CBBLineGump : public CGump {
public:
    static constexpr const char* kDebugName = "bbline gump";
    static constexpr int32_t kBoxArt = 5401, kFoldedArt = 55, kOpenArt = 56, kNoteArt = 5411;
    static constexpr int kFont = 9, kHue = 902;
    static constexpr int kNoReplies = -1, kFolded = 0, kOpen = 1;
    static constexpr int kReplyIndent = 20;

    CBBLineGump(int x, int y, int width, CDynamicObj& message, uint32_t parentSerial, const std::string& poster,
                const std::string& subject, const std::string& time);
    ~CBBLineGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return true; }
    bool IsBBLineGump() const override { return true; }

    // The text again (a second summary for the message).
    void SetText(const std::string& poster, const std::string& subject, const std::string& time);
    // The fold box again (the expand state changed). Both only mark the picture: it is rendered when
    // the line is drawn, so that lines never shown (past the list's end, folded away) hold none.
    void RedrawBox();
    // The line's picture, rendered first when it is stale (null until a render could make it).
    const GumpBitmap* picture();

    uint32_t messageSerial() const { return m_message; }
    uint32_t parentSerial() const { return m_parent; }
    int expand() const { return m_expand; }
    bool shown() const { return m_shown; }
    const std::string& poster() const { return m_poster; }
    const std::string& subject() const { return m_subject; }
    const std::string& text() const { return m_text; }

private:
    friend class CBBGump;
    CBBGump* board() const;
    void redraw();
    void render();
    void drawBox(GumpBitmap* p) const;
    void requestBody();
    void foldAt(int x, int y);

    uint32_t m_message = 0;
    uint32_t m_parent = 0;  // 0: a top-level message
    int m_expand = kNoReplies;
    bool m_shown = true;    // its thread is open (or it is top-level)
    bool m_buttonDown = false;
    bool m_pressHeld = false;
    ClickTracker m_clicks;
    std::string m_poster, m_subject, m_time, m_text;
    bool m_stale = true;
};

// The board's post button: a message window to write a new message.
void BBPostButton(CGump* board);
// The object code: a message entered the board's item while its window is open; the summary is
// asked for (0x71 sub-command 4).
void RequestBoardSummary(uint32_t board, uint32_t message);
