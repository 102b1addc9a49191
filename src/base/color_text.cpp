/*
 * Splits a colour text into 8-bit red, green and blue and packs the top five bits of each into one
 * value.
 */
#include "base/color_text.h"

#include <cstdlib>

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;  // a character that is not a hex digit counts as 0
}
}  // namespace

int32_t parseColorText(const char* text)
{
    if (!text) return 0;
    int r = 0, g = 0, b = 0;
    if (text[0] == '#') {
        int digits[6] = {0, 0, 0, 0, 0, 0};
        // Stops at the terminator, so the digits a short text lacks stay 0: "#FF" gives red 255,
        // green 0, blue 0.
        for (int i = 0; i < 6 && text[1 + i]; ++i) digits[i] = hexDigit(text[1 + i]);
        r = digits[0] * 16 + digits[1];
        g = digits[2] * 16 + digits[3];
        b = digits[4] * 16 + digits[5];
    } else if (text[0] == '-') {
        return static_cast<int32_t>(std::strtol(text, nullptr, 10));
    } else {
        long v = std::strtol(text, nullptr, 10);
        r = static_cast<int>((v >> 16) & 0xFF);
        g = static_cast<int>((v >> 8) & 0xFF);
        b = static_cast<int>(v & 0xFF);
    }
    // "#FF8000" becomes 31, 16 and 0, packed as 0x7E00.
    return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
}
