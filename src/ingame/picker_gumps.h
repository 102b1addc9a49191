// The server's choice windows. A server menu becomes a CObjPickerGump (a strip of item pictures to
// double-click one of, scrolled by its arrows) when its first entry has a graphic, else a modal
// CStringPickerGump (a question over a list of ticks, one of them chosen, with OK and Cancel); both
// answer with the picker choice (0x7D). A server text query becomes a modal CStringQueryGump (a
// caption, a description, optionally a text or number field, OK and, when allowed, Cancel) that
// answers with the query answer (0xAC). Modal windows stack: one opened over another hands the
// modal place back when it goes. None of them belongs to a world object.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <string>
#include <vector>

class CInputControlGump;
class CToggleControlGump;

// One entry of a server menu: its item graphic and hue and its text (may be empty).
struct PickerEntry {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    std::string text;
};

class CObjPickerGump : public CGump {
public:
    static constexpr const char* kDebugName = "object picker gump";
    static constexpr int32_t kArt = 2320;
    static constexpr int kFont = 1, kHue = 902;
    static constexpr int kStripLeft = 40, kStripTop = 47, kStripRight = 257, kStripBottom = 91;
    static constexpr int kQuestionChars = 79;
    static constexpr int kLabelChars = 30;
    static constexpr int kMaxEntries = 256;
    // The width a scroll assumes for an entry without a picture.
    static constexpr int kNoArtWidth = 44;
    // The strip's background, RGB(8, 8, 8).
    static constexpr uint16_t kStripColour = 1 << 10 | 1 << 5 | 1;

    // The picker at (x, y). Entries past kMaxEntries are dropped; an entry without text takes its
    // graphic's tile name.
    CObjPickerGump(int x, int y, const std::string& question, uint32_t menuSerial, uint16_t menuId,
                   std::vector<PickerEntry> entries);
    // Sends the answer (when connected): the chosen entry's number, graphic and hue, or 0, 0, 0.
    ~CObjPickerGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    // A running scroll takes its next step.
    void Update() override;

    // The arrows: the strip starts moving one entry back or on (nothing while it moves, or at
    // either end).
    void ScrollLeft();
    void ScrollRight();
    // The entry (0-based) under a point of the window, -1 for none (and none while scrolling).
    int EntryAt(int x, int y) const;

    uint32_t menuSerial() const { return m_menuSerial; }
    uint16_t menuId() const { return m_menuId; }
    const std::string& question() const { return m_question; }
    const std::vector<PickerEntry>& entries() const { return m_entries; }
    int firstShown() const { return m_first; }
    bool scrolling() const { return m_scrolling; }
    int scrollOffset() const { return m_offset; }
    int scrollSpeed() const { return m_speed; }
    int hovered() const { return m_hovered; }
    // 1-based; 0 while none is chosen.
    int chosen() const { return m_chosen; }
    CInputControlGump* label() const { return m_label; }
    // The width of an entry's picture, 0 when it shows none.
    int EntryWidth(int index) const;

private:
    void renderStrip();
    // The width a scroll of the entry moves by (kNoArtWidth without a picture).
    int scrollWidth(int index) const;
    void finishScroll();

    ClickTracker m_clicks;
    bool m_held = false;
    bool m_scrolling = false;
    uint32_t m_menuSerial = 0;
    int m_first = 0;
    int m_offset = 0;
    int m_speed = 0;       // pixels a step, at least 1
    bool m_leftward = false;
    int m_hovered = -1;
    int m_chosen = 0;
    uint16_t m_menuId = 0;
    std::vector<PickerEntry> m_entries;
    std::string m_question;
    CInputControlGump* m_label = nullptr;
};

class CStringPickerGump : public CGump {
public:
    static constexpr const char* kDebugName = "string picker gump";
    static constexpr int kFont = 1, kHue = 902;
    static constexpr int kWidth = 400;
    static constexpr int32_t kBackground = 5100;
    static constexpr int32_t kTickOff = 5002, kTickOn = 5003;
    static constexpr int32_t kCancelUp = 5200, kCancelDown = 5201, kOkUp = 5042, kOkDown = 5043;
    static constexpr int kMaxEntries = 256;
    static constexpr const char* kMustChoose = "Must choose one to continue.";
    // The arrows of a list taller than the screen (up and pressed, for each).
    static constexpr int32_t kUpArrow = 2435, kUpArrowDown = 2436, kDownArrow = 2437, kDownArrowDown = 2438;

    // Centred on the screen; the caller links it and makes it modal. A list too long for the screen
    // makes the window as tall as the screen, showing the entries that fit from the first shown one,
    // with arrows at the list's right that scroll it an entry at a time.
    CStringPickerGump(const std::string& question, uint32_t menuSerial, uint16_t menuId,
                      const std::vector<PickerEntry>& entries);
    ~CStringPickerGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    // The ticks are radio buttons.
    void OnChildChanged(CGump* child) override;

    // OK: the first tick that is on answers with its number and graphic and the picker goes; with
    // none on, the "Must choose one to continue." box opens over it and it stays.
    void Ok();
    // Cancel (and the right button): the answer "none" and the picker goes.
    void Cancel();

    uint32_t menuSerial() const { return m_menuSerial; }
    uint16_t menuId() const { return m_menuId; }
    const std::vector<CToggleControlGump*>& ticks() const { return m_ticks; }
    // Where the OK and Cancel buttons stand in the window.
    int buttonsY() const { return height - 44; }
    // Whether the list scrolls, its first shown entry (0-based) and the entries shown.
    bool scrolls() const { return m_scrolls; }
    int firstShown() const { return m_first; }
    int shownCount() const;
    // Moves the list by `rows` entries (back when negative), kept within the list; a list that
    // fits does not move.
    void Scroll(int rows);

private:
    // The picture (the frame, the question and the shown entries' texts) and the ticks' places:
    // the shown ticks in their rows, the others hidden.
    void layOut();

    ClickTracker m_clicks;
    bool m_held = false;
    std::vector<uint16_t> m_graphics;
    std::vector<CToggleControlGump*> m_ticks;
    std::string m_question;
    std::vector<std::string> m_texts;
    std::vector<int> m_rowHeights;
    int m_questionHeight = 0;
    bool m_scrolls = false;
    int m_first = 0;
    uint32_t m_menuSerial = 0;
    uint16_t m_menuId = 0;
};

class CStringQueryGump : public CGump {
public:
    static constexpr const char* kDebugName = "string query gump";
    static constexpr int32_t kArt = 1140, kFieldArt = 1141, kFieldHover = 1142, kFieldHighlight = 1143;
    static constexpr int32_t kOkUp = 1147, kOkDown = 1148, kOkHover = 1149;
    static constexpr int32_t kCancelUp = 1144, kCancelDown = 1145, kCancelHover = 1146;
    static constexpr int kX = 121, kY = 102;
    static constexpr int kTextFont = 2, kFieldFont = 1, kHue = 902;
    static constexpr int kCaptionX = 60, kCaptionY = 50, kDescriptionX = 60, kDescriptionBaseline = 125;
    static constexpr int kFieldX = 60, kFieldY = 130;
    static constexpr int kButtonsY = 190, kOkX = 117, kCancelX = 204, kLoneOkX = 161;
    // The longest text a field takes, whatever the server allows.
    static constexpr int kMaxText = 255;
    enum Style : uint8_t { kNoField = 0, kTextField = 1, kNumberField = 2 };
    static constexpr uint8_t kCancelAllowed = 1;

    // At its fixed place; it makes itself the modal gump and gives its field the keyboard focus (the
    // window itself takes the keys when there is no field). The caller links it.
    CStringQueryGump(uint32_t serial, uint16_t id, const std::string& caption, uint8_t flags, uint8_t style,
                     uint32_t maximum, const std::string& description);
    ~CStringQueryGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnKeyPress(uint32_t key) override;
    void OnEnter() override { Ok(); }
    void OnEscape() override;
    // Once modal again after a window over it went, its field takes the keys back.
    void Update() override;
    bool IsClosedByCloseGumps() const override { return false; }

    // OK (and Enter): the field's text (a number field's value in decimal; nothing without a field)
    // goes with 1 and the window goes.
    void Ok();
    // Cancel (and Escape, when Cancel is allowed): the same with 0.
    void Cancel();

    uint32_t serial() const { return m_serial; }
    uint16_t id() const { return m_id; }
    uint8_t style() const { return m_style; }
    bool cancelAllowed() const { return (m_flags & kCancelAllowed) != 0; }
    CInputControlGump* field() const { return m_field; }
    // What OK would send.
    std::string Reply() const;

private:
    void answer(uint8_t type);

    bool m_dragging = false;
    uint32_t m_serial = 0;
    uint16_t m_id = 0;
    uint8_t m_style = kNoField;
    uint8_t m_flags = 0;
    CInputControlGump* m_field = nullptr;
};
