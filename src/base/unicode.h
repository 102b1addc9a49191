// UTF-16 text: free functions over zero-terminated char16_t arrays, the growable UnicodeString, case
// folding and the case-insensitive search, the line-break rule of the UTF-16 text layout, and two
// settings of the UTF-16 fonts (space width, anti-alias).
#pragma once

#include <string>

#include "base/simplestring.h"

#include <cstddef>
#include <cstdint>

// A unit is a character: surrogate pairs get no special treatment. A "narrow" text is 8-bit; each of
// its bytes stands for the unit of the same value (0 to 255). Missing (null) arrays count as empty
// texts for reading; a function given a missing destination writes nothing.

size_t UnicodeStrLen(const char16_t* text);
// -1, 0 or 1, comparing units as unsigned numbers.
int UnicodeStrCmp(const char16_t* a, const char16_t* b);
// As UnicodeStrCmp with A-Z (only) taken as a-z.
int UnicodeStrICmp(const char16_t* a, const char16_t* b);
// As UnicodeStrICmp over at most n units.
int UnicodeStrNICmp(const char16_t* a, const char16_t* b, size_t n);

// The unbounded copies: the destination must have room for the whole result.
char16_t* UnicodeStrCpy(char16_t* destination, const char16_t* source);
// Copies at most n units and always terminates (at most n + 1 units are written); nothing when either
// pointer is missing.
char16_t* UnicodeStrNCpy(char16_t* destination, const char16_t* source, size_t n);
// A new copy on the heap, to be freed with delete[]; null for a missing text.
char16_t* UnicodeStrDup(const char16_t* text);
char16_t* UnicodeStrCat(char16_t* destination, const char16_t* source);
char16_t* UnicodeWiden(char16_t* destination, const char* narrow);
char16_t* UnicodeStrCpyNarrow(char16_t* destination, const char* narrow);
char16_t* UnicodeStrCatNarrow(char16_t* destination, const char* narrow);
// Each unit's low byte.
char* UnicodeNarrow(char* destination, const char16_t* text);
// Units below 128 as bytes; the others are dropped.
char* UnicodeToAscii(char* destination, const char16_t* text);

// Bounded forms for fixed buffers. capacity counts the destination's elements including the
// terminator; the result is cut to fit and terminated whenever capacity > 0. Each returns the length
// the whole result would have, so a value >= capacity means the text was cut. UnicodeStrLCat writes
// nothing when the destination holds no terminator within capacity.
size_t UnicodeStrLCpy(char16_t* destination, const char16_t* source, size_t capacity);
size_t UnicodeStrLCat(char16_t* destination, const char16_t* source, size_t capacity);
size_t UnicodeWidenL(char16_t* destination, const char* narrow, size_t capacity);
size_t UnicodeStrLCatNarrow(char16_t* destination, const char* narrow, size_t capacity);
size_t UnicodeNarrowL(char* destination, const char16_t* text, size_t capacity);
size_t UnicodeToAsciiL(char* destination, const char16_t* text, size_t capacity);

// True for the space (32) only.
bool UnicodeIsSpace(char16_t unit);
// True for "0" to "9".
bool UnicodeIsDigit(char16_t unit);
// Whether a line may break between two units. Between two units that are not CJK it is always false:
// those breaks are left to the caller's space rule (UnicodeIsSpace).
bool UnicodeCanBreak(char16_t before, char16_t after);

// A signed decimal number read from the start: "+" is skipped, each "-" flips the sign, and the first
// unit that is none of these nor a digit ends the reading. Overflow wraps around.
int32_t UnicodeStrToInt(const char16_t* text);
// The same in hexadecimal (digits 0-9, a-f, A-F).
int32_t UnicodeHexStrToInt(const char16_t* text);
// The number as text, with a leading "-" when negative (the most negative number included); radixes 2
// to 36 are written with the digits 0-9 and a-z, any other radix as 10. The destination needs 12
// units for radix 10. Returns the destination.
char16_t* UnicodeIntToStr(int32_t number, char16_t* destination, int radix = 10);

// The unit folded to lower case: the code-page units 0x80-0x9A of the pair table first become their
// Latin-1 letters; then A-Z and 0xC0-0xDD gain 0x20, 0x100-0x176 set their lowest bit, and
// 0x179-0x17D become u + 1 with the lowest bit cleared (the Latin Extended-A case pairs).
char16_t UnicodeToLower(char16_t unit);
// Start of the first occurrence of the pattern in the text, comparing units folded by UnicodeToLower;
// 0 for an empty pattern; -1 when it does not occur.
int32_t UnicodeFindNoCase(const char16_t* pattern, const char16_t* text);

// The width of the space glyph of the UTF-16 fonts, in pixels (8 until set).
int UnicodeGetSpaceWidth();
// Stores the width. A width of 0 or less, or above 20, shows a box and keeps the previous width.
void UnicodeSetSpaceWidth(int width);
// The anti-alias flag of the UTF-16 fonts: when set, each glyph's advance is one pixel narrower.
void UnicodeSetAntiAlias(bool flag);
bool UnicodeGetAntiAlias();

// A growable zero-terminated UTF-16 text. Buffers grow to exactly what the new text needs.
class UnicodeString {
public:
    // An empty text with a buffer of one unit.
    UnicodeString();
    // A copy with capacity length + 1; a missing text gives no buffer and length 0.
    explicit UnicodeString(const char16_t* text);
    // One unit per byte; a missing text gives no buffer.
    explicit UnicodeString(const char* narrow);
    explicit UnicodeString(std::nullptr_t) {}
    UnicodeString(const UnicodeString& other);
    // Assign of the other value's text.
    UnicodeString& operator=(const UnicodeString& other);
    ~UnicodeString();

    // Replaces the text; a missing text empties the value and keeps its buffer.
    UnicodeString& Assign(const char16_t* text);
    // Appends the text; nothing for a missing or empty one.
    UnicodeString& Append(const char16_t* text);
    UnicodeString& operator+=(const UnicodeString& other);
    // Appends the number in decimal.
    UnicodeString& AppendNumber(uint32_t number);
    // Appends one unit; a zero unit would end the text early and is not appended.
    UnicodeString& AppendChar(char16_t unit);

    // Equality ignoring the case of A-Z (UnicodeStrICmp).
    bool operator==(const UnicodeString& other) const;
    bool operator!=(const UnicodeString& other) const;

    // True when the value is a prefix of the narrow text, unit against byte; false for a missing one.
    bool IsPrefixOf(const char* narrow) const;
    // True when the value begins with the narrow text's bytes; false for a missing one.
    bool StartsWith(const char* narrow) const;
    // The unit at the index; an index at or beyond the length gives a shared zero unit.
    const char16_t& At(size_t index) const;
    // The destination gets the text after the first delimiter, or an empty text when there is none (or
    // this value has no text). The destination may be this value.
    void TokenAfter(UnicodeString& destination, char16_t delimiter) const;
    // Reads "[first-second]": both start at 0 and stay 0 without a text or a "["; after the "[" every
    // unit up to "-" (or the end) accumulates value x 10 + (unit - "0") into first, then every unit
    // after the "-" up to "]" (or the end) the same into second.
    void ParseRange(int32_t& first, int32_t& second) const;
    // Removes the last unit when it is this one; true when it did.
    bool RemoveTrailing(char16_t unit);

    const char16_t* text() const { return m_text; }
    size_t length() const { return m_length; }
    size_t capacity() const { return m_capacity; }

private:
    friend char16_t* GetFirstMember(UnicodeString& value);
    friend const char16_t* GetFirstMember(const UnicodeString& value);

    // Makes a buffer of exactly capacity units holding the current text.
    void regrow(size_t capacity);

    char16_t* m_text = nullptr;  // owned, zero-terminated, or none
    size_t m_length = 0;         // units before the terminator
    size_t m_growthStep = 1;     // room beyond the text when the buffer grows: the terminator's unit
    size_t m_capacity = 0;       // units of the buffer, 0 without one
};

// The value's text array (null when it has none).
char16_t* GetFirstMember(UnicodeString& value);
const char16_t* GetFirstMember(const UnicodeString& value);

// Conversions between UTF-16 text and UTF-8 (the system's encoding of window titles, the clipboard
// and terminal output). Bad sequences become U+FFFD.
std::string unicodeToUtf8(const char16_t* text);
std::u16string utf8ToUnicode(const std::string& text);
