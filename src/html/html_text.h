// Small helpers of the HTML readers over UTF-16 text: ASCII case folding and the case-insensitive
// prefix test that tag names, attribute keywords and colour names are matched with.
#pragma once

#include <cstddef>

namespace htmltext {

// a-z as A-Z; every other unit as it is.
constexpr char16_t upper(char16_t u) { return u >= 'a' && u <= 'z' ? static_cast<char16_t>(u - 32) : u; }
constexpr bool isDigit(char16_t u) { return u >= '0' && u <= '9'; }

// True when [text, end) begins with the word (upper-case ASCII) without regard to ASCII case. A null
// end means the text ends at its first 0 unit.
inline bool startsWithWord(const char16_t* text, const char16_t* end, const char* word)
{
    for (size_t i = 0; word[i]; ++i) {
        if (text + i == end || !text[i] || upper(text[i]) != static_cast<char16_t>(word[i])) return false;
    }
    return true;
}

}  // namespace htmltext
