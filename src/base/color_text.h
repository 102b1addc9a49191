// The shared colour parser: a colour text of the configuration, the options window or a page to a
// 5-5-5 colour, or a hue number.
#pragma once

#include <cstdint>

// "#RRGGBB" (a character that is not a hex digit counts as 0), or a decimal 0xRRGGBB; a text that
// starts with a minus sign gives its (negative) value unchanged, read by callers as a hue number.
int32_t parseColorText(const char* text);
