// SimpleString, the growable 8-bit text; the case-insensitive 8-bit search and the Boyer-Moore search
// it shares with the UTF-16 one; the cutter of spell names out of spell table entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A growable zero-terminated 8-bit text. It has no buffer until text is first given to it; a buffer
// that must grow is made 64 bytes larger than the text it has to hold.
class SimpleString {
public:
    SimpleString() = default;
    // A copy of the text with 64 bytes of room beyond it; a missing text gives the value without buffer.
    explicit SimpleString(const char* text);
    SimpleString(const SimpleString& other);
    SimpleString& operator=(const SimpleString& other);
    ~SimpleString();

    // Replaces the text. A missing text empties the value and keeps its buffer.
    SimpleString& Assign(const char* text);
    // Appends the text (a missing or empty one changes nothing) and returns the buffer.
    char* Append(const char* text);
    SimpleString& operator+=(const char* text);
    // Appends the number in decimal.
    SimpleString& operator+=(int32_t number);
    // A single character would silently pick the number overload; append a text instead.
    SimpleString& operator+=(char) = delete;

    const char* text() const { return m_text; }
    size_t length() const { return m_length; }
    size_t capacity() const { return m_capacity; }
    size_t growthStep() const { return m_growthStep; }

private:
    friend char* GetFirstMember(SimpleString& value);
    friend const char* GetFirstMember(const SimpleString& value);

    char* m_text = nullptr;     // owned, zero-terminated, or none
    size_t m_length = 0;        // characters before the terminator
    size_t m_growthStep = 64;   // room added beyond the text when the buffer grows
    size_t m_capacity = 0;      // bytes of the buffer, 0 without one
};

// The value's text buffer (null when it has none).
char* GetFirstMember(SimpleString& value);
const char* GetFirstMember(const SimpleString& value);

// Index of the first occurrence of the pattern in the text, ignoring the case of A-Z; 0 for an empty
// pattern; -1 when the pattern does not occur. A missing pattern or text counts as an empty one.
int32_t FindNoCase(const char* pattern, const char* text);

// True when the two texts are equal ignoring the case of ASCII letters; a missing text equals only
// another missing one.
bool equalsNoCase(const char* a, const char* b);

// Copies at most capacity - 1 bytes of the text (up to its terminator) into dst and always ends
// them with a 0; a missing text copies nothing. Returns the bytes copied. Nothing happens when the
// capacity is 0.
size_t CopyTerminated(char* dst, size_t capacity, const char* src);

// The text before its first "(", without the one character just before the "(" (the space between a
// spell's name and its words of power). A text without "(" loses its last character the same way. The
// result lives in a static buffer reused by every call and holds at most kStripParenthesizedMax
// characters; a longer name is cut.
constexpr size_t kStripParenthesizedMax = 255;
const char* StripParenthesized(const char* text);

// The Boyer-Moore search behind FindNoCase and UnicodeFindNoCase. Units are compared after folding
// (to lower case) into 32-bit values.
namespace stringsearch {

// Good-suffix shifts for a folded pattern of m units (m >= 1): shifts[l], for 0 <= l < m, is the
// shift after a mismatch with l units matched: the smallest one that brings an earlier copy of the
// matched suffix, preceded by a different unit, under the matched text, or else the smallest one at
// which a prefix of the pattern matches the end of the matched suffix, or else m.
void goodSuffixShifts(const uint32_t* pattern, ptrdiff_t m, ptrdiff_t* shifts);

// Finds the first occurrence of pattern in text (both zero-terminated, either may be missing),
// comparing units folded by fold. BadShifts is built from the folded pattern and its length, and
// called with a folded unit it gives the distance of the unit's last occurrence from the pattern's end,
// or the pattern's length when the unit is absent.
template <class BadShifts, class Unit, class Fold>
ptrdiff_t findFolded(const Unit* pattern, const Unit* text, Fold fold)
{
    ptrdiff_t m = 0, n = 0;
    while (pattern && pattern[m]) ++m;
    while (text && text[n]) ++n;
    if (m == 0) return 0;
    if (m > n) return -1;

    std::vector<uint32_t> folded(static_cast<size_t>(m));
    for (ptrdiff_t i = 0; i < m; ++i) folded[static_cast<size_t>(i)] = fold(pattern[i]);
    std::vector<ptrdiff_t> good(static_cast<size_t>(m));
    goodSuffixShifts(folded.data(), m, good.data());
    const BadShifts bad(folded.data(), m);

    for (ptrdiff_t s = 0; s <= n - m;) {
        ptrdiff_t j = m - 1;
        uint32_t unit = 0;
        while (j >= 0 && (unit = fold(text[s + j])) == folded[static_cast<size_t>(j)]) --j;
        if (j < 0) return s;
        // Both rules give shifts that pass over no occurrence; take the larger one.
        const ptrdiff_t matched = m - 1 - j;
        s += std::max(good[static_cast<size_t>(matched)], bad(unit) - matched);
    }
    return -1;
}

}  // namespace stringsearch
