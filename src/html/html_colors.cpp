/*
 * Turns the start of a UTF-16 text into a 15-bit colour or a plain number, without allocating or
 * changing the text. HTMLColourValue tries the name table first and falls back to the number
 * parser; the two cannot both match, since a name starts with a letter and a number with a digit
 * or "#". Each parser resets *length before its checks, so a length of 0 means that nothing was
 * read.
 */
#include "html/html_colors.h"

#include "html/html_text.h"

#include <string>

namespace {

struct NamedColour {
    const char* name;
    int32_t colour;
};

constexpr NamedColour kColourNames[] = {
    {"BLACK", 0x0001},      {"RED", 0x7C00},       {"LIME", 0x03E0},      {"BLUE", 0x001F},
    {"YELLOW", 0x7FE0},     {"MAGENTA", 0x7C1F},   {"FUCHSIA", 0x7C1F},   {"CYAN", 0x03FF},
    {"AQUA", 0x03FF},       {"WHITE", 0x7BDE},     {"DARKRED", 0x3C00},   {"MAROON", 0x3C00},
    {"GREEN", 0x01E0},      {"DARKGREEN", 0x0168}, {"DARKBLUE", 0x000F},  {"NAVY", 0x000F},
    {"DARKYELLOW", 0x3DE0}, {"OLIVE", 0x3DE0},     {"DARKMAGENTA", 0x3C0F}, {"PURPLE", 0x3C0F},
    {"DARKCYAN", 0x01EF},   {"TEAL", 0x01EF},      {"GRAY", 0x3DEF},      {"GREY", 0x3DEF},
};

constexpr size_t kMaxNumberTail = 16;  // characters read after the first

int hexDigit(char16_t u)
{
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

int32_t UnicodeColorByName(const char16_t* text, const char16_t* end, size_t* length)
{
    if (length) *length = 0;
    if (!text) return -1;
    char16_t first = htmltext::upper(text != end ? text[0] : 0);
    if (first < 'A' || first > 'Z') return -1;
    // No name here is a prefix of another, so table order does not matter; a longer name that
    // extends an existing one would have to stand before it.
    for (const NamedColour& c : kColourNames)
        if (c.name[0] == first && htmltext::startsWithWord(text, end, c.name)) {
            if (length) *length = std::char_traits<char>::length(c.name);
            return c.colour;
        }
    return -1;
}

int32_t HTMLColourValue(const char16_t* text, const char16_t* end, size_t* length)
{
    int32_t v = UnicodeColorByName(text, end, length);
    return v >= 0 ? v : UnicodeParseColor(text, end, length);
}

int32_t UnicodeParseColor(const char16_t* text, const char16_t* end, size_t* length)
{
    if (length) *length = 0;
    if (!text || text == end || !text[0]) return -1;
    const bool hex = text[0] == '#';
    if (!hex && !htmltext::isDigit(text[0])) return -1;
    uint32_t value = 0;
    int digits = 0;
    bool negative = false;
    size_t i = hex ? 1 : 0;
    // With a null end the pointer test never stops the loop, so the terminating 0 or the limit
    // does.
    for (; i <= kMaxNumberTail && text + i != end && text[i]; ++i) {
        char16_t u = text[i];
        if (u == '+') continue;
        if (u == '-') {
            negative = !negative;
            continue;
        }
        int d = hex ? hexDigit(u) : (htmltext::isDigit(u) ? u - '0' : -1);
        if (d < 0) break;
        if (hex) {
            // digits counts leading zeros too and keeps growing, so the value stays at the maximum
            // from the ninth digit on.
            value = ++digits > 8 ? 0xFFFFFFFFu : value * 16 + static_cast<uint32_t>(d);
        } else {
            uint64_t next = static_cast<uint64_t>(value) * 10 + static_cast<uint64_t>(d);
            value = next > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<uint32_t>(next);
        }
    }
    if (length) *length = i;
    if (negative) value = 0u - value;
    // "0-1" gives -1 with length 3, so only the length tells it from a failure.
    if (!hex) return static_cast<int32_t>(value);  // two's complement: -v for a negative sign
    // #002000 gives 0x400: green 0x20 overflows into the lowest red bit. The sum is never
    // negative.
    uint32_t packed = ((value >> 6) & 0x3FC00u) + ((value >> 3) & 0x1FE0u) + (value & 0xFFu);
    return static_cast<int32_t>(packed);
}
