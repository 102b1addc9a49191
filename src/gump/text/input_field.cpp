/*
 * Implements one editable field for two kinds of text, 8-bit over the bitmap fonts and UTF-16 over
 * the Unicode fonts; the font-specific work sits in small specialised functions, so the editing
 * code is shared. A key or click changes the text, number or caret, the scroll position is
 * corrected where needed, and the field repaints its own picture. Changes of content made by keys
 * are then reported to the parent. Caret, first shown character and text have to stay in step, and
 * the UTF-16 font has to be selected before text is measured or drawn.
 */
#include "gump/text/input_field.h"

#include "appstate/app.h"
#include "base/unicode.h"
#include "gfx/bitmap.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/hue.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump_manager.h"
#include "window/mainwindow.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kPictureTag = "InputControl frame0 pBMP";
constexpr int kScrollRoom = 12;     // pixels kept free right of the caret when scrolling
constexpr int kMultiLineRoom = 6;   // a multi-line field wraps at its width less this
constexpr int kLeftJump = 8;        // characters shown again when the caret passes the left edge
constexpr int32_t kArtOfWideArrow = 2445, kArtOfNarrowArrow = 2446;
constexpr int32_t kListArrow = 2437, kPlainArrow = 5009;

template <class Char>
int lengthOf(const Char* text)
{
    int n = 0;
    while (text[n]) ++n;
    return n;
}

template <class Char>
const Char* caretMark();
template <>
const char* caretMark<char>()
{
    return "_";
}
template <>
const char16_t* caretMark<char16_t>()
{
    return u"_";
}

// Overwrites a buffer so that no freed memory keeps what it held (password text).
template <class Char>
void wipe(Char* buffer, int count)
{
    // The volatile pointer keeps the compiler from dropping these writes as useless when the
    // buffer is about to be freed.
    volatile Char* p = buffer;
    for (int i = 0; i < count; ++i) p[i] = 0;
}

// A hue number as UTF-16 text draws it: colour 1 of the hue table entry of that index.
uint16_t colourOfHue(int hue)
{
    const HueEntry* entry = HueManager::GetHueEntry(hue);
    return entry ? entry->colors[1] : 0x7FFF;  // without the hue table: white
}

}  // namespace

// ---- the bitmap fonts

template <>
NarrowFieldText::FontScope::FontScope(int)
{
}
template <>
NarrowFieldText::FontScope::~FontScope() = default;

template <>
int NarrowFieldText::baseline(int font)
{
    int h = 0, b = 0;
    FontManager::LineMetrics(font, h, b);
    return b;
}
template <>
int NarrowFieldText::width(int font, const char* text)
{
    int w = 0, h = 0, b = 0;
    FontManager::GetStringExtent(font, text, &w, &h, &b);
    return w;
}
template <>
int NarrowFieldText::widthN(int font, const char* text, int count)
{
    // A count of 0 or less measures 0, as when the caret stands left of the first shown character
    // and Redraw passes a negative difference.
    return count > 0 ? FontManager::GetStringWidthN(font, count, text) : 0;
}
// The cast keeps characters above 0x7F in 128 to 255; where char is signed they would otherwise
// reach the font as negative numbers.
template <>
int NarrowFieldText::charWidth(int font, char c) { return FontManager::GetCharWidth(font, static_cast<unsigned char>(c)); }
template <>
int NarrowFieldText::charsInWidth(int font, const char* text, int w)
{
    return w > 0 ? FontManager::GetCharsInWidth(font, text, w) : 0;
}
// A bitmap font character is one byte, so larger codes, the extended key codes among them, are
// refused before the font is asked.
template <>
bool NarrowFieldText::hasGlyph(int font, uint32_t code) { return code <= 0xFF && FontManager::HasChar(font, static_cast<int>(code)); }
template <>
int NarrowFieldText::wrappedHeight(int font, const char* text, int wrapWidth)
{
    int w = 0, h = 0, b = 0;
    FontManager::CalcInfoWrap(font, text, wrapWidth, &w, &h, &b, 0);
    return h;
}
template <>
void NarrowFieldText::wrapEnd(int font, const char* text, int index, int wrapWidth, int& x, int& y)
{
    x = y = 0;
    FontManager::GetStringWrapEndXY(font, index, text, wrapWidth, &x, &y);
}
template <>
int NarrowFieldText::indexInBox(int font, const char* text, int wrapWidth, int x, int y)
{
    return FontManager::GetCharIndexInBox(font, text, wrapWidth, x, y);
}
template <>
void NarrowFieldText::drawLine(TextTarget target, int font, int hue, const char* text, int x, int lineY, const Rect& clip)
{
    FontManager::Drawstring(x, lineY, font, hue, text, target, clip);
}
template <>
void NarrowFieldText::drawWrapped(TextTarget target, int font, int hue, const char* text, int x, int top, int wrapWidth,
                                  const Rect& clip)
{
    FontManager::DrawstringBuf(x, top, font, hue, text, wrapWidth, target, clip, 0, 0, false);
}
template <>
void NarrowFieldText::drawShortened(TextTarget target, int font, int hue, const char* text, int x, int lineY,
                                    const Rect& clip)
{
    FontManager::DrawStringBufEllips(x, lineY, font, hue, text, target, clip);
}
template <>
void NarrowFieldText::formatNumber(int32_t number, char* out, int capacity)
{
    std::snprintf(out, static_cast<size_t>(capacity), "%d", number);
}

// ---- the UTF-16 fonts

template <>
WideFieldText::FontScope::FontScope(int font) : m_saved(UnicodeGetFont())
{
    // The initialiser has already saved the font selected until now. Scopes can therefore nest, as
    // when OnKeyPress leads to Redraw, and each puts back what it found.
    UnicodeSetFont(font);
}
template <>
WideFieldText::FontScope::~FontScope()
{
    UnicodeSetFont(m_saved);
}

template <>
int WideFieldText::baseline(int)
{
    int w = 0, h = 0, zero = 0;
    UnicodeCalcInfoSimple(u"Aq", &w, &h, &zero);
    return zero;
}
template <>
int WideFieldText::width(int, const char16_t* text)
{
    int w = 0, h = 0, zero = 0;
    UnicodeCalcInfoSimple(text, &w, &h, &zero);
    return w;
}
template <>
int WideFieldText::widthN(int, const char16_t* text, int count) { return count > 0 ? UnicodeTextWidthN(count, text) : 0; }
template <>
int WideFieldText::charWidth(int, char16_t c) { return UnicodeGlyphWidth(c); }
template <>
int WideFieldText::charsInWidth(int, const char16_t* text, int w) { return w > 0 ? UnicodeCharsInWidth(text, w) : 0; }
template <>
bool WideFieldText::hasGlyph(int, uint32_t code)
{
    // The 0xE000 + virtual-key codes are keys, never characters, even where a font has a glyph there.
    if (code == 0 || code > 0xFFFF || (code >= kExtendedKeyCode && code <= kExtendedKeyCode + 0xFF)) return false;
    return UnicodeHasGlyph(static_cast<char16_t>(code));
}
template <>
int WideFieldText::wrappedHeight(int, const char16_t* text, int wrapWidth)
{
    int w = 0, h = 0, zero = 0;
    UnicodeCalcInfo(text, wrapWidth, &w, &h, &zero);
    return h;
}
template <>
void WideFieldText::wrapEnd(int, const char16_t* text, int index, int wrapWidth, int& x, int& y)
{
    UnicodeCalcInfoEx(index, text, wrapWidth, &x, &y);
}
template <>
int WideFieldText::indexInBox(int, const char16_t* text, int wrapWidth, int x, int y)
{
    return UnicodeCharIndexInBox(text, wrapWidth, x, y);
}
template <>
void WideFieldText::drawLine(TextTarget target, int, int hue, const char16_t* text, int x, int lineY, const Rect& clip)
{
    UnicodeDrawText(target, text, x, lineY, colourOfHue(hue), clip);
}
template <>
void WideFieldText::drawWrapped(TextTarget target, int, int hue, const char16_t* text, int x, int top, int wrapWidth,
                                const Rect& clip)
{
    UnicodeDrawTextWrapped(target, wrapWidth, text, x, top, colourOfHue(hue), clip, false);
}
template <>
void WideFieldText::drawShortened(TextTarget target, int font, int hue, const char16_t* text, int x, int lineY,
                                  const Rect& clip)
{
    // The bitmap font draws from a baseline: the line's top plus that font's baseline.
    FontManager::DrawUnicodeStringEllips(x, lineY + NarrowFieldText::baseline(font), font, hue, text, target, clip);
}
template <>
void WideFieldText::formatNumber(int32_t number, char16_t* out, int capacity)
{
    char16_t digits[16];
    UnicodeIntToStr(number, digits, 10);
    // One unit is kept for the terminating 0: with capacity 16 at most 15 digits are copied, and
    // the longest 32-bit value, -2147483648, needs 11.
    int n = std::min(lengthOf(digits), capacity - 1);
    std::copy(digits, digits + n, out);
    out[n] = 0;
}
// ---- the field

template <class Text>
InputField<Text>::InputField(int px, int py, int w, int h, uint8_t k, int32_t max, int f, int hu, bool isEditable,
                             bool isCentred)
    : CGump(px, py, nullptr, nullptr, 1, w, h)
{
    debugName = "InputControl gump";
    kind = k;
    // SetMaximum reads the kind to decide whether the value is a length or a number, so the kind
    // is stored first.
    SetMaximum(max);
    font = static_cast<uint16_t>(f);
    hue = static_cast<uint16_t>(hu);
    editable = isEditable ? 1 : 0;
    centred = isCentred ? 1 : 0;
    caret = kind == kInputNumber ? 1 : 0;
    pitch = width;
    // A field without a positive width and height gets no picture; Redraw then returns at once,
    // while the text can still be stored.
    if (frames && width > 0 && height > 0) frames[0].picture = NewGumpBitmap(width, height, kPictureTag);
}

template <class Text>
void InputField<Text>::initWithoutBackground(bool isStretched)
{
    artId = 0;
    noBackground = 1;
    stretched = isStretched ? 1 : 0;
    Redraw();
}

template <class Text>
InputField<Text>::~InputField()
{
    wipe(m_text, kTextCapacity);
    wipe(m_mask, kTextCapacity);
    if (frames) {
        // The field owns the picture it made and frees it under the same tag. The slot is nulled
        // so that the base destructor, which runs next, finds no stale pointer.
        FreeGumpBitmap(frames[0].picture, kPictureTag);
        frames[0].picture = nullptr;
    }
}

template <class Text>
int InputField<Text>::TextLength() const
{
    return lengthOf(m_text);
}

template <class Text>
void InputField<Text>::SetText(const Char* text)
{
    int n = 0;
    // A null text counts as an empty one: n stays 0 and the whole buffer is cleared below.
    if (text)
        for (; n < kMaxTextLength && text[n]; ++n) m_text[n] = text[n];
    // Writes the terminating 0 as well, since n is at most one less than the capacity. Clearing to
    // the end removes the tail of a longer earlier text.
    wipe(m_text + n, kTextCapacity - n);
    // The caret is only ever pulled back: at 7 with a new text of 3 characters it becomes 3, at 0
    // it stays at 0. Nothing is repainted here, so callers follow with Redraw.
    caret = std::min(caret, n);
    firstShown = std::min(firstShown, n);
}

template <class Text>
void InputField<Text>::SetMaximum(int32_t value)
{
    // For text, 500 is cut to 183 in an 8-bit field and 181 in a UTF-16 one; for a number field
    // 500 stays 500.
    maximum = kind == kInputNumber ? value : std::min(value, static_cast<int32_t>(kMaxTextLength));
}

template <class Text>
bool InputField<Text>::focused() const
{
    return CGumpManager::focusGump() == this;
}

template <class Text>
const typename Text::Char* InputField<Text>::shown() const
{
    if (!password) return m_text;
    int n = TextLength();
    // The mask is rebuilt at each call and has one '*' per character, so the caret and the first
    // shown index fit both strings. The result points into the field and lasts no longer than it.
    for (int i = 0; i < n; ++i) m_mask[i] = '*';
    m_mask[n] = 0;
    return m_mask;
}

template <class Text>
int InputField<Text>::numberText(Char* out) const
{
    // The 16 is the size of the buffer each caller provides; a smaller one would be overrun.
    Text::formatNumber(number, out, 16);
    return lengthOf(out);
}

template <class Text>
int32_t InputField<Text>::chosenArt() const
{
    // The first state that is set and has an art wins. A highlighted field without a highlight art
    // falls through to the hover art, but a disabled field takes its disabled art even when that
    // is 0. The empty art comes before the disabled one.
    if (highlighted && highlightArt) return highlightArt;
    if (hovered && hoverArt) return hoverArt;
    if (m_text[0] == 0 && emptyArt) return emptyArt;
    if (disabled) return disabledArt;
    return artId;
}

template <class Text>
void InputField<Text>::paintBackground(GumpBitmap* p)
{
    // Cleared even when an art follows: an art-sized field is one row higher than its art, and old
    // text would stay in the part the art does not cover.
    FillPixels(p->pixels(), static_cast<size_t>(p->width) * p->height, 0);
    if (noBackground) return;
    int32_t art = chosenArt();
    if (stretched) DrawThreePieceBar(art, p);
    else GumpArtDraw(CopySpan, art, 0, 0, p->pixels(), p->width, p->height);
}

template <class Text>
void InputField<Text>::Redraw()
{
    GumpBitmap* p = picture();
    if (!p) return;
    typename Text::FontScope scope(font);
    paintBackground(p);
    const int lm = leftMargin, tm = topMargin;
    // With width 100, height 20 and margins 3 and 2 the text is clipped to 3..97 by 2..18. The
    // caret uses the whole picture instead, so it still shows when it reaches into a margin.
    const Rect clip{lm, tm, width - lm, height - tm};
    const Rect whole{0, 0, p->width, p->height};
    const int lineY = tm + Text::baseline(font);
    const int textHueNow = textHue();
    const bool hasFocus = focused();
    auto drawCaret = [&](int cx, int cy) { Text::drawLine(p, font, kCaretHue, caretMark<Char>(), lm + cx, lineY + cy + 2, whole); };

    if (kind == kInputNumber) {
        Char digits[16];
        int n = numberText(digits);
        // The number may have fewer digits than the stored scroll position, so the start is kept
        // inside the string before it is used as an offset.
        int from = std::clamp(static_cast<int>(firstShown), 0, n);
        if (hasFocus) {
            Text::drawLine(p, font, textHueNow, digits + from, lm, lineY, clip);
            drawCaret(Text::widthN(font, digits + from, caret - from), 0);
        } else {
            // Without the focus the number is drawn from its first digit. Centred in a field 100
            // wide, a number 30 wide starts at 35.
            int x = centred ? (width - Text::width(font, digits)) / 2 : lm;
            Text::drawLine(p, font, textHueNow, digits, x, lineY, clip);
        }
        drawOverText(p);
        return;
    }

    const Char* text = shown();
    const int length = TextLength();
    const int from = std::clamp(static_cast<int>(firstShown), 0, length);
    // With the default margin of 3 this is the width less 6, the same wrap width the fit test and
    // the click use. They have to agree, or the caret lands on another line than the click.
    const int wrapWidth = width - 2 * lm;
    if (hasFocus) {
        int cx = 0, cy = 0;
        if (multiLine) {
            Text::drawWrapped(p, font, textHueNow, text, lm, tm, wrapWidth, clip);
            // A wrapped text is drawn from its start, so the caret position is measured from index
            // 0 and not from the first shown character.
            Text::wrapEnd(font, text, caret, wrapWidth, cx, cy);
        } else {
            Text::drawLine(p, font, textHueNow, text + from, lm, lineY, clip);
            cx = Text::widthN(font, text + from, caret - from);
        }
        drawCaret(cx, cy);
    } else if (centred && !password) {
        // Text that fits between the margins is centred, wider text is shortened. With width 100
        // and margin 3, a text 60 wide starts at 20, while one 94 wide is shortened, since 94 + 6
        // is not below 100. The disabled branch makes the same test but draws no arrow.
        int w = Text::width(font, text);
        if (!disabled) {
            if (w + 2 * lm < width) Text::drawLine(p, font, textHueNow, text, (width - w) / 2, lineY, clip);
            else Text::drawShortened(p, font, textHueNow, text, lm, lineY, clip);
            // The background art decides which arrow is drawn and where. With width 100 and margin
            // 3 the three cases put it at 86, 82 and 88.
            if (artId == kArtOfWideArrow)
                GumpArtDraw(CopySpan, kListArrow, width - lm - 11, tm + 2, p->pixels(), p->width, p->height);
            else if (artId == kArtOfNarrowArrow)
                GumpArtDraw(CopySpan, kListArrow, width - lm - 15, tm + 2, p->pixels(), p->width, p->height);
            else
                GumpArtDraw(CopySpan, kPlainArrow, width - lm - 9, 1, p->pixels(), p->width, p->height);
        } else if (w < clip.right - clip.left) {
            Text::drawLine(p, font, textHueNow, text, (width - w) / 2, lineY, clip);
        } else {
            Text::drawShortened(p, font, textHueNow, text, lm, lineY, clip);
        }
    } else if (multiLine) {
        Text::drawWrapped(p, font, textHueNow, text, lm, tm, wrapWidth, clip);
    } else {
        // The scroll position is kept when the focus goes, so a long text goes on showing the part
        // that was last edited.
        Text::drawLine(p, font, textHueNow, text + from, lm, lineY, clip);
    }
    // Comes last so that what a derived field adds lies on top of text that runs under it.
    drawOverText(p);
}

// ---- keys

template <class Text>
void InputField<Text>::keepCaretVisible()
{
    // A wrapped field shows its whole text from the start; one that must fit never scrolls.
    const int length = TextLength();
    if (multiLine) firstShown = 0;
    firstShown = std::min(static_cast<int>(firstShown), length);
    if (fixed || multiLine) return;
    const Char* text = shown();
    // Counts the characters that fit from the first shown one, with 12 pixels held back. A caret
    // inside that run needs no scrolling.
    int n = Text::charsInWidth(font, text + firstShown, width - kScrollRoom);
    if (caret < firstShown + n) return;
    // The pixels by which the caret lies beyond the fitting run. Characters are dropped at the
    // left until their widths cover it: with d 14 and characters 6 wide, d goes 8, 2, -4 and three
    // scroll out. The bound keeps at least the last character shown.
    int d = Text::widthN(font, text + firstShown + n, caret - (firstShown + n));
    while (d > 0 && firstShown < length - 1) {
        d -= Text::charWidth(font, text[firstShown]);
        ++firstShown;
    }
}

template <class Text>
void InputField<Text>::caretMovedLeft()
{
    // Moving by a jump and not by one brings earlier text back into view: with the first shown
    // character 10 and the caret at 9, it becomes 2.
    if (caret < firstShown) firstShown = std::max(0, static_cast<int>(firstShown) - kLeftJump);
    keepCaretVisible();
}

template <class Text>
void InputField<Text>::changed()
{
    // Repaints before telling the parent, because the parent's handler may delete the field. For
    // that reason callers must not touch a member after this returns.
    Redraw();
    if (parent) parent->OnChildChanged(this);
}

template <class Text>
void InputField<Text>::backspace()
{
    if (kind == kInputNumber) {
        if (number == 0) return;
        // Drops the last digit: 1234 becomes 123, and 7 becomes 0. The caret never goes below 1
        // here, the place after the "0" that is still shown.
        number = static_cast<int32_t>(static_cast<uint32_t>(number) / 10);
        if (caret > 1) --caret;
        changed();
        return;
    }
    int length = TextLength();
    int at = std::min(static_cast<int>(caret), length);
    if (at <= 0) return;
    // The range ends at length + 1 so that the terminating 0 moves too. With "abcd" and the caret
    // at 2, "cd" moves one to the left and gives "acd", caret 1.
    std::copy(m_text + at, m_text + length + 1, m_text + at - 1);
    m_text[length] = 0;
    caret = at - 1;
    caretMovedLeft();
    changed();
}

template <class Text>
void InputField<Text>::deleteAtCaret()
{
    int length = TextLength();
    // At the end of the text there is nothing to delete, so neither a repaint nor a notification
    // follows.
    if (caret < 0 || caret >= length) return;
    std::copy(m_text + caret + 1, m_text + length + 1, m_text + caret);
    m_text[length] = 0;
    // The caret keeps its index, but the text is shorter, so the first shown character may have to
    // be pulled back inside it.
    caretMovedLeft();
    changed();
}

template <class Text>
void InputField<Text>::insertDigit(uint32_t key)
{
    if (key < '0' || key > '9') return;
    int64_t value = static_cast<int64_t>(number) * 10 + (key - '0');  // 64 bits: no overflow before the test
    // A digit is always appended: 12 and the key 3 give 123. With maximum 100 that is refused and
    // 12 stays, without a notification. A value that passes is no larger than a 32-bit maximum, so
    // the cast below keeps it.
    if (value > maximum) return;
    number = static_cast<int32_t>(value);
    ++caret;
    changed();
}

template <class Text>
bool InputField<Text>::admits(uint32_t key) const
{
    bool digit = key >= '0' && key <= '9';
    bool letter = (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
    if (lettersDigitsOnly && !digit && !letter) return false;
    // Compiled for 8-bit text only. There the cast loses nothing, because insertChar asks hasGlyph
    // first and that refuses codes above 0xFF. A digit passes this filter whatever the name test
    // says.
    if constexpr (Text::kNameFilter) {
        if (nameCharsOnly) {
            char c = static_cast<char>(key);
            if (CApp::IsNameInvalidChar(c) && !CApp::IsNameSeparator(c) && !digit) return false;
        }
    }
    return true;
}

template <class Text>
void InputField<Text>::insertChar(uint32_t key)
{
    int length = TextLength();
    // A maximum of 0 lets nothing be typed. The test against the buffer length holds even if the
    // public maximum was set directly to a larger value.
    if (!Text::hasGlyph(font, key) || !admits(key) || length >= maximum || length >= kMaxTextLength) return;
    int at = std::clamp(static_cast<int>(caret), 0, length);
    // Opens a gap for the new character. The ranges overlap with the target to the right, so the
    // copy runs from the end; a forward copy would repeat the first character. The length test
    // above leaves room for the moved terminating 0.
    std::copy_backward(m_text + at, m_text + length + 1, m_text + length + 2);
    m_text[at] = static_cast<Char>(key);
    caret = at + 1;
    keepCaretVisible();
    if (fixed || multiLine) {
        // The text with the caret mark after it must fit the field.
        Char measured[kTextCapacity + 1];
        // Measures what is displayed, so a password field is tested by the width of its stars.
        const Char* text = shown();
        int n = length + 1;
        std::copy(text, text + n, measured);
        measured[n] = '_';
        measured[n + 1] = 0;
        bool fits = multiLine ? Text::wrappedHeight(font, measured, width - kMultiLineRoom) < height
                              : Text::width(font, measured) < width - kMultiLineRoom;
        if (!fits) {
            OnKeyPress(inputkey::Backspace);  // takes the character out again and notifies
            return;
        }
    }
    changed();
}

template <class Text>
void InputField<Text>::OnKeyPress(uint32_t key)
{
    // This comes before every key, so a disabled field does not pass Tab, Enter or Escape on to
    // its parent either.
    if (disabled) return;
    typename Text::FontScope scope(font);
    const bool isText = kind == kInputText;
    switch (key) {
    case inputkey::Backspace:
        backspace();
        return;
    case inputkey::Delete:
        // A number is edited at its end only, so Delete takes the last digit just as Backspace
        // does.
        if (kind == kInputNumber) backspace();
        else deleteAtCaret();
        return;
    case inputkey::Tab:
        if (parent) parent->OnTab();
        return;
    case inputkey::Enter:
        if (parent) parent->OnEnter();
        return;
    case inputkey::Escape:
        if (parent) parent->OnEscape();
        return;
    case inputkey::End:
        if (kind == kInputNumber) {
            Char digits[16];
            caret = numberText(digits);
        } else {
            caret = TextLength();
            keepCaretVisible();
        }
        Redraw();
        return;
    case inputkey::Home:
        // Home, Left and Right act on typed text alone; a number or list field keeps its caret.
        if (!isText) return;
        caret = firstShown = 0;
        Redraw();
        return;
    case inputkey::Left:
        if (!isText || caret <= 0) return;
        --caret;
        caretMovedLeft();
        Redraw();
        return;
    case inputkey::Right:
        if (!isText) return;
        // At the end of the text the caret stays where it is; otherwise the view scrolls once the
        // caret leaves the fitting run.
        caret = std::min(caret + 1, static_cast<int32_t>(TextLength()));
        keepCaretVisible();
        Redraw();
        return;
    // Taken without effect, in a wrapped field too, so they never reach the character insertion
    // below.
    case inputkey::Up:
    case inputkey::Down:
        return;
    // A list field that has the focus is typed into like a text field; only numbers take the digit
    // path.
    default:
        if (kind == kInputNumber) insertDigit(key);
        else insertChar(key);
        return;
    }
}

// ---- mouse

template <class Text>
bool InputField<Text>::IsPointInside(int px, int py)
{
    // The point is relative to the field and the far edges are outside: a width of 100 accepts 0
    // to 99.
    return px >= 0 && px < width && py >= 0 && py < height;
}

template <class Text>
void InputField<Text>::OnLButtonDown(int px, int py)
{
    if (parent) {
        parent->BringToFront(false);
        parent->OnChildFocus(this);
    }
    if (editable && !disabled) {
        CGumpManager::ReleaseFocus();
        CGumpManager::SetFocusGump(this);
        typename Text::FontScope scope(font);
        if (kind == kInputNumber) {
            Char digits[16];
            // Wherever a number is clicked, the caret goes behind its last digit, the one place it
            // is edited.
            caret = numberText(digits);
        } else if (multiLine) {
            caret = Text::indexInBox(font, shown(), width - kMultiLineRoom, px - 1, py);
        } else {
            // The count starts at the first shown character, so that index is added: scrolled by 4
            // with 3 characters left of the click, the caret becomes 7.
            caret = firstShown + Text::charsInWidth(font, shown() + firstShown, px - 1);
        }
        Redraw();
    } else if (kind == kInputList && !disabled && parent) {
        // Reached when the field is not editable; an editable list field takes the focus instead
        // and asks for no list here.
        parent->OnChildListRequest(this);
    }
    clicks.press(px, py);
    dragAnchorX = px;
    dragAnchorY = py;
}

template <class Text>
void InputField<Text>::OnMouseUpdate()
{
    clicks.tick();
}

template <class Text>
void InputField<Text>::OnLButtonUp(int, int)
{
    bool doubleClick = clicks.release();
    ReleaseCaptureHandler();
    if (!doubleClick) return;
    // Does nothing in the shared model; the 8-bit control overrides it and returns at once unless
    // the field picks mobiles. It runs before the parent hears of the double click.
    startMobilePick();
    if (parent) parent->OnChildActivate(this);
}

template <class Text>
void InputField<Text>::OnRButtonUp(int px, int py)
{
    ReleaseCaptureHandler();
    // Turned into the parent's coordinates by adding the field's position: 5 in a field at 40
    // becomes 45.
    if (parent) parent->OnRButtonUp(px + x, py + y);
}

template <class Text>
void InputField<Text>::HandleMouseMove(int, int)
{
    RestoreCursorType(0);
    if (hovered) return;
    // Set before the repaint, because the choice of art and text hue reads it. Further moves
    // return above, so entering the field repaints it at most once.
    hovered = 1;
    if (hoverChangesLook()) Redraw();
}

template <class Text>
void InputField<Text>::HandleMouseMoveAway()
{
    if (!hovered) return;
    hovered = 0;
    if (hoverChangesLook()) Redraw();
}

// The member definitions are in this source and the header declares both forms extern, so other
// sources link to these two. Another text kind would need its own line here and its own set of
// font operations.
template class InputField<NarrowFieldText>;
template class InputField<WideFieldText>;
