// The demo's fonts for the text benchmarks: made once, with the UTF-16 ones put in place of the
// font files.
#pragma once

#include "datagen/demo_fonts.h"
#include "gfx/unicode_font.h"

#include <cstdio>
#include <string>

namespace benchfonts {

// The demo's fonts with its three UTF-16 fonts in use; null (with the reason on stderr, under the
// benchmark's name) when a system font is missing.
inline const datagen::DemoFonts* useDemoFonts(const char* bench)
{
    const datagen::DemoFonts* fonts = nullptr;
    std::string error;
    if (!datagen::makeDemoFonts(fonts, &error)) {
        std::fprintf(stderr, "%s: %s\n", bench, error.c_str());
        return nullptr;
    }
    for (int i = 0; i < 3; ++i)
        UnicodeUseFontData(i, UnicodeFontData{fonts->unicodeFonts[i].data(), fonts->unicodeFonts[i].size()});
    return fonts;
}

}  // namespace benchfonts
