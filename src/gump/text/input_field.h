// InputField: the editing model the 8-bit and the UTF-16 text input controls share (caret, first
// shown character, password mask, filters, multi-line wrap, number fields, keys, mouse, hover and
// the focus), over the text operations of their font kind (NarrowFieldText: the bitmap fonts;
// WideFieldText: the UTF-16 fonts). CInputControlGump and CUnicodeInputControlGump are its two forms.
#pragma once

#include "base/rect.h"
#include "gfx/text_target.h"
#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>

struct EditListNode;

// What a field holds: text that is typed, a number, or a text chosen from a list its parent opens.
enum InputKind : uint8_t { kInputText = 0, kInputNumber = 1, kInputList = 2 };

// Keys as OnKeyPress receives them.
namespace inputkey {
constexpr uint32_t Backspace = 8, Tab = 9, Enter = 13, Escape = 27;
constexpr uint32_t End = kExtendedKeyCode + 0x23, Home = kExtendedKeyCode + 0x24, Left = kExtendedKeyCode + 0x25,
                   Up = kExtendedKeyCode + 0x26, Right = kExtendedKeyCode + 0x27, Down = kExtendedKeyCode + 0x28,
                   Delete = kExtendedKeyCode + 0x2E;
}  // namespace inputkey

// Hue of the caret "_" of every field.
constexpr int kCaretHue = 902;

// The text operations of a field's font kind: FieldText<char> (NarrowFieldText) draws with the
// bitmap fonts, lines from their baseline; FieldText<char16_t> (WideFieldText) with the UTF-16 fonts,
// the control's font selected around each use (FontScope), lines from their top, a hue number drawn
// as colour 1 of the hue table entry of that index.
template <class C>
struct FieldText {
    using Char = C;
    static constexpr bool kNarrow = sizeof(C) == 1;
    // The buffer with its terminating 0: 183 characters, or 181 UTF-16 units.
    static constexpr int kCapacity = kNarrow ? 184 : 182;
    static constexpr bool kNameFilter = kNarrow;
    class FontScope {
    public:
        explicit FontScope(int font);
        ~FontScope();
        FontScope(const FontScope&) = delete;
        FontScope& operator=(const FontScope&) = delete;

    private:
        int m_saved = 0;
    };
    static int baseline(int font);
    static int width(int font, const Char* text);
    static int widthN(int font, const Char* text, int count);
    static int charWidth(int font, Char c);
    static int charsInWidth(int font, const Char* text, int width);
    static bool hasGlyph(int font, uint32_t code);
    static int wrappedHeight(int font, const Char* text, int wrapWidth);
    static void wrapEnd(int font, const Char* text, int index, int wrapWidth, int& x, int& y);
    static int indexInBox(int font, const Char* text, int wrapWidth, int x, int y);
    static void drawLine(TextTarget target, int font, int hue, const Char* text, int x, int lineY, const Rect& clip);
    static void drawWrapped(TextTarget target, int font, int hue, const Char* text, int x, int top, int wrapWidth,
                            const Rect& clip);
    static void drawShortened(TextTarget target, int font, int hue, const Char* text, int x, int lineY,
                              const Rect& clip);
    static void formatNumber(int32_t number, Char* out, int capacity);
};
using NarrowFieldText = FieldText<char>;
using WideFieldText = FieldText<char16_t>;

template <class Text>
class InputField : public CGump {
public:
    using Char = typename Text::Char;
    static constexpr int kTextCapacity = Text::kCapacity;
    static constexpr int kMaxTextLength = Text::kCapacity - 1;

    ~InputField() override;

    // The hit test is the picture's rectangle; drawing is the base's (the picture, colour-keyed).
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void OnMouseUpdate() override;
    void OnKeyPress(uint32_t key) override;
    // Losing the focus redraws the field without its caret.
    void CommitFocus() override { Redraw(); }

    // Repaints the picture: background, text or number, caret while focused.
    virtual void Redraw();

    const Char* GetText() const { return m_text; }
    int TextLength() const;
    // Stores a text, cut to the buffer (kMaxTextLength units); the rest of the buffer is cleared.
    // The caret and the first shown character stay inside the new text.
    void SetText(const Char* text);
    // A maximum length above the buffer is cut to it; a number field's maximum is its largest value.
    void SetMaximum(int32_t value);
    bool focused() const;

    // Fields, in their order (the base art id is the background art).
    ClickTracker clicks;
    int32_t editable = 0;            // a click gives the field the keyboard focus
    int32_t password = 0;            // shown as one '*' per character
    int32_t disabled = 0;            // keys and clicks ignored; the disabled art is the background
    int32_t centred = 0;             // unfocused: centred, shortened with dots, a drop-down arrow
    int32_t lettersDigitsOnly = 0;   // accepts 0-9, a-z, A-Z
    int32_t nameCharsOnly = 0;       // letters, digits and name separators (8-bit fields only)
    int32_t stretched = 0;           // the background art as a three-piece bar across the width
    int32_t noBackground = 0;        // the picture is cleared instead of painted
    int32_t multiLine = 0;           // wraps at width - 6, the caret follows the wrapped text
    int32_t fixed = 0;               // the text must fit: no horizontal scrolling
    int32_t mobileTarget = 0;        // a double click picks a mobile (8-bit fields)
    int32_t hovered = 0;
    int32_t highlighted = 0;         // set by the owner
    uint16_t emptyArt = 0;           // background while the text is empty (0: none)
    uint16_t hoverArt = 0;
    uint16_t highlightArt = 0;
    uint8_t leftMargin = 3;
    uint8_t topMargin = 2;
    uint8_t kind = kInputText;
    int32_t number = 0;              // the number, a targeted mobile's serial or a list choice's id

private:
    Char m_text[kTextCapacity] = {};

public:
    int32_t disabledArt = 0;
    int32_t maximum = 0;             // longest text, or largest number
    int32_t caret = 0;               // index of the insertion point
    int32_t firstShown = 0;          // first character shown (horizontal scrolling)
    uint16_t font = 0;
    uint16_t hue = 0;
    EditListNode* listNode = nullptr;  // the edit list entry whose line this field is

protected:
    // Position, size, kind, maximum, font and hue; margins 3 and 2, caret 1 for a number field
    // (after its "0") else 0. The picture is made here; the deriving constructor calls Redraw.
    InputField(int x, int y, int width, int height, uint8_t kind, int32_t maximum, int font, int hue, bool editable,
               bool centred);

    // A field of the given size without a background art (optionally stretched), then drawn: the
    // rest of the given-size constructors.
    void initWithoutBackground(bool stretched);
    // The art the background is painted with (highlight, hover, empty, disabled or the art).
    int32_t chosenArt() const;
    // Clears the picture and paints the chosen art (nothing more without a background).
    virtual void paintBackground(GumpBitmap* picture);
    // The hue the text is drawn in.
    virtual int textHue() const { return hue; }
    // Drawn over the finished text (the log-in field's icon).
    virtual void drawOverText(GumpBitmap*) {}
    // Hovering changes the look: a hover art (the log-in field: or a hover hue).
    virtual bool hoverChangesLook() const { return hoverArt != 0; }
    // A double click on a field that picks mobiles starts the pick (8-bit fields).
    virtual void startMobilePick() {}

private:
    GumpBitmap* picture() const { return framePicture(0); }
    // The text as shown: the text itself, or its '*' mask for a password field.
    const Char* shown() const;
    void keepCaretVisible();
    void caretMovedLeft();
    void changed();
    void backspace();
    void deleteAtCaret();
    void insertDigit(uint32_t key);
    void insertChar(uint32_t key);
    bool admits(uint32_t key) const;
    int numberText(Char* out) const;  // the number's decimal; returns its length

    mutable Char m_mask[kTextCapacity] = {};
};

extern template class InputField<NarrowFieldText>;
extern template class InputField<WideFieldText>;
