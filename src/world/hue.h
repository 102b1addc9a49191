// The hue manager: the hue table of the game's colour ramps, and colour texts of the configuration.
#pragma once

#include <cstdint>

class HueManager {
public:
    // A colour text to a 5-5-5 colour: "#RRGGBB", or a decimal 0xRRGGBB; a text that starts with a
    // minus sign gives its (negative) value unchanged, read by callers as a hue number.
    static int32_t ParseColor(const char* text);
};
