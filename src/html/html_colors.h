// The colours of the HTML attributes: the colour-name table and the colour-number parser, both
// reading at the start of a UTF-16 text. Colours are 15-bit 5-5-5 values; 0 is the transparent
// pixel of the pictures, so black is 1.
#pragma once

#include <cstddef>
#include <cstdint>

// The colour of the name at the start of [text, end) (end null: up to the terminating 0): the
// names BLACK, RED, LIME, BLUE, YELLOW, MAGENTA, FUCHSIA, CYAN, AQUA, WHITE, DARKRED, MAROON, GREEN,
// DARKGREEN, DARKBLUE, NAVY, DARKYELLOW, OLIVE, DARKMAGENTA, PURPLE, DARKCYAN, TEAL, GRAY and GREY,
// compared without regard to ASCII case over the name's length (so "REDDISH" is red); -1 for
// anything else. *length (when given) gets the length of the name matched, or 0.
int32_t UnicodeColorByName(const char16_t* text, const char16_t* end = nullptr, size_t* length = nullptr);

// A number or "#" colour at the start of [text, end), or -1 when the text starts with neither.
// - A digit: digits, "+" (skipped) and "-" (each flips the sign) are read; the value is sign times
//   the decimal number ("12-3" gives -123), a raw 5-5-5 colour, margin or size.
// - "#": hexadecimal digits, "+" and "-" likewise; the value v is packed as
//   ((v >> 6) & 0x3FC00) + ((v >> 3) & 0x1FE0) + (v & 0xFF), so that each pair of digits lands on
//   one 5-bit channel: #1F001F gives 0x7C1F, pairs above 1F spill into the next channel.
// Values accumulate unsigned: a decimal number stops growing at 0x7FFFFFFF, and more than eight
// hexadecimal digits give the largest value (callers drop anything above 0x7FFF). At most 16
// characters after the first are read. *length (when given) gets the number of characters read.
int32_t UnicodeParseColor(const char16_t* text, const char16_t* end = nullptr, size_t* length = nullptr);

// A colour attribute's value at the start of [text, end): a colour name, else a colour number.
// *length gets the characters the name or number took (0 when there is neither); the result is -1
// for neither, and may lie outside 0-0x7FFF (IsHTMLColour tells).
int32_t HTMLColourValue(const char16_t* text, const char16_t* end, size_t* length);

// True for a value the attributes accept as a colour: 0 to 0x7FFF.
constexpr bool IsHTMLColour(int32_t value) { return value >= 0 && value <= 0x7FFF; }
