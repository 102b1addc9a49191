// The hue manager: the hue table of the game's colour ramps, and colour texts of the configuration.
#pragma once

#include "base/color_text.h"

#include <cstdint>

class HueManager {
public:
    // A colour text to a 5-5-5 colour (see parseColorText, which the configuration below this
    // folder calls directly).
    static int32_t ParseColor(const char* text) { return parseColorText(text); }
};
