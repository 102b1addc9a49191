// The speech input line: CInputWindow (up to 128 typed characters, the speech modes and their
// prefixes, walking keys while empty, recall, Enter to speak or to answer a server prompt, the
// command mode's table) and CInputGump, the one-line gump at the bottom of the game view that
// shows it; the pending server prompt (PromptState) and its answers, the help request and
// NextWord, the word splitter of the server's gump layouts.
#pragma once

#include "gump/core/gump.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A server's text prompt that the next typed line answers (set by the prompt messages).
struct PromptState {
    bool active = false;
    bool unicode = false;  // a UTF-16 prompt: answered with the UTF-16 prompt answer
    uint32_t serial = 0;
    uint32_t id = 0;
};
PromptState& promptState();

// What the speech line asks of parts above it, filled when they join. Empty entries: see each.
struct InputLinks {
    // Sends UTF-16 speech within the allowance (SendUnicodeSpeech). Empty: nothing is said.
    std::function<void(const char16_t* text, int mode)> sendUnicodeSpeech;
    // The player's position and the name of the area it is in. Empty or false: "where" shows nothing.
    std::function<bool(int& x, int& y, int& z, std::string& area)> playerLocation;
};
InputLinks& inputLinks();

class CInputGump : public CGump {
public:
    // Draws the text and links itself as a top-level gump.
    CInputGump(const char* text, int hue, int font);
    CInputGump(const char16_t* text, int hue, int font);
    ~CInputGump() override;

    // Raises the line to the top and draws the 8-bit text (with the frame rate first while
    // "FrameCounter" is on) at the bottom of the game view.
    void Redraw(const char* text, int hue, int font);
    // The same for UTF-16 text, in the bark font with an outline.
    void RedrawUnicode(const char16_t* text, int hue, int font);

    void OnLButtonDown(int, int) override { ReleaseCaptureHandler(); }
    void OnLButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnRButtonDown(int, int) override { ReleaseCaptureHandler(); }
    void OnRButtonUp(int, int) override { ReleaseCaptureHandler(); }
    bool IsGameAreaRelative() const override { return true; }
    bool IsInputGump() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }

private:
    CInputGump();
    // The shared picture at least w x h (grown, never shrunk), sized w x h and cleared.
    GumpBitmap* prepare(int w, int h, const char* caller);

    size_t m_capacity = 0;
    uint32_t m_lastRedraw = 0;
    bool m_drawn = false;
};

class CInputWindow {
public:
    static constexpr int kMaxLength = 128;
    static constexpr int kMaxWidth = 600;  // pixels: no character is added to a line this wide
    static constexpr int kMeasureFont = 3;
    static constexpr int kPromptModeHue = 995;
    enum Mode { Say = 0, Broadcast = 1, Emote = 2, Command = 5, Whisper = 8, Yell = 9 };

    CInputWindow();
    virtual ~CInputWindow();
    CInputWindow(const CInputWindow&) = delete;
    CInputWindow& operator=(const CInputWindow&) = delete;

    // Gives the keyboard focus to the main window.
    void SetFocus();
    // Walking and recall keys while the line is empty; true when the key was used or swallowed.
    bool OnKeyDown(uint32_t key, int64_t keyData);
    // Editing, the mode prefixes and Enter.
    void OnChar(int code);
    void SetMode(int mode) { m_mode = mode; }
    // Rebuilds the shown text (prompt of the mode, caret while no gump has the focus) and redraws
    // the input gump, making it the first time.
    void Redraw();
    // The raw line alone in the speech hue and font (the frame counter's redraw of every frame).
    void RedrawRaw();
    // Answers the pending prompt with 8-bit text: type 0 cancels, 1 answers. The prompt closes and
    // the line empties.
    void SendPromptReply(int type, const char* text);
    // The same with UTF-16 text: the UTF-16 prompt answer for a UTF-16 prompt, else the 8-bit one
    // with the units below 128.
    void SendUnicodePromptReply(int type, const char16_t* text);

    const std::u16string& line() const { return m_line; }
    int mode() const { return m_mode; }
    const std::u16string& previousLine() const { return m_previous; }
    CInputGump* gump() const { return m_gump; }
    // Called by the input gump's destructor.
    void gumpGone(const CInputGump* g)
    {
        if (m_gump == g) m_gump = nullptr;
    }

private:
    static bool unicodeMode();
    bool accepts(int code) const;
    void enter();
    void runCommand(const std::string& text);
    void closeLine();
    void show(const std::u16string& text, int hue, int font);

    std::u16string m_line;
    int m_mode = Say;
    std::u16string m_previous;
    int m_previousMode = Say;
    CInputGump* m_gump = nullptr;
    bool m_swallowNext = false;
};

// The one speech line (null before start-up made it and after it was deleted).
CInputWindow* inputWindow();
void CreateInputWindow();
void DeleteInputWindow();

// Sends the help request with type 0 and an empty text.
void SendHelpRequest();
// Skips spaces, copies the next word (to a space or the end, A-Z lowered, cut to capacity - 1)
// into target and returns the position after the word and one space following it.
const char* NextWord(const char* source, char* target, size_t capacity);
