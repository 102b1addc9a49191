/*
 * Converts whole strings between UTF-8, UTF-16 and Latin-1. Both functions that read UTF-8 loop
 * over decodeOne, which moves the index on by at least one byte on every path, so they end on
 * broken input too. Bad bytes are replaced and not reported, so a caller cannot tell them from a
 * real U+FFFD or '?'.
 */
#include "platform/text.h"

#include <cstdint>

namespace platform {

namespace {
// Decodes one character at text[i], advancing i; U+FFFD (one byte consumed) for a bad sequence.
char32_t decodeOne(const std::string& text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The shifted mask keeps the lead byte's payload bits: E2 82 AC starts as 2, then grows to
    // 0x82 and 0x20AC.
    char32_t c = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms are refused as well: C0 80 would give 0, below the two-byte minimum of 0x80.
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return c;
}
}  // namespace

std::u16string utf8ToUtf16(const std::string& utf8)
{
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = decodeOne(utf8, i);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600; its upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string latin1ToUtf8(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf8ToLatin1(const std::string& utf8)
{
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = decodeOne(utf8, i);
        out += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace platform
