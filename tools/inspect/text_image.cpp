// zq-inspect text-image --data DIR --font N [--unicode] [--width W] [--hue H] TEXT --png OUT: the
// text (given in UTF-8) drawn as the client draws it, with bitmap font N of "fonts.mul" (as the
// patch file leaves it; characters above 255 are dropped) or with --unicode UTF-16 font N (0-2),
// on one line or wrapped at W pixels, into a picture of the size the client measures; written as an
// RGBA PNG in which pixels left 0 are transparent. "no font" and exit 1 for a missing font.
#include "base/unicode.h"
#include "gfx/font_manager.h"
#include "gfx/hue.h"
#include "gfx/unicode_font.h"
#include "picture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "--data DIR --font N [--unicode] [--width W] [--hue H] TEXT --png OUT   text as the client draws it";

struct TextImageArguments {
    DataFolders folders;
    std::string png;
    std::string text;
    int font = 0;
    int width = 0;  // 0: one line
    int hue = 0;
    bool unicode = false;
};

bool parse(const InspectArgs& given, TextImageArguments& a)
{
    InspectArgs args = given;
    a.folders.data = takeOption(args, "--data");
    a.folders.cd = takeOption(args, "--cd");
    a.png = takeOption(args, "--png");
    std::string font = takeOption(args, "--font");
    std::string width = takeOption(args, "--width");
    std::string hue = takeOption(args, "--hue");
    a.unicode = takeFlag(args, "--unicode");
    long long v = 0;
    if (a.folders.data.empty()) return badArguments("text-image", "--data DIR is required"), false;
    if (a.png.empty()) return badArguments("text-image", "--png OUT is required"), false;
    int fonts = a.unicode ? kUnicodeFonts : kFontSlots;
    if (font.empty() || !parseInteger(font, v) || v < 0 || v >= fonts)
        return badArguments("text-image", a.unicode ? "--font wants 0 to 2" : "--font wants 0 to 24"), false;
    a.font = static_cast<int>(v);
    if (!width.empty()) {
        if (!parseInteger(width, v) || v < 1 || v > 4096)
            return badArguments("text-image", "--width wants 1 to 4096 pixels"), false;
        a.width = static_cast<int>(v);
    }
    if (!hue.empty()) {
        if (!parseInteger(hue, v) || HueManager::HueIndex(static_cast<int>(v)) < 0 || v > 0xFFFF)
            return badArguments("text-image", "--hue wants a hue number 1 to 3000"), false;
        a.hue = static_cast<int>(v);
    }
    if (args.size() != 1) return badArguments("text-image", "wants one TEXT"), false;
    a.text = args[0];
    return true;
}

int noFont()
{
    std::printf("no font\n");
    closeDataFiles();
    return 1;
}

// A picture of the measured size (at least 1 x 1), written when it was drawn.
int finish(const TextImageArguments& a, const std::vector<uint16_t>& pixels, int w, int h)
{
    bool ok = writePicturePng(a.png, pixels, w, h);
    if (ok) std::printf("text %dx%d\n", w, h);
    closeDataFiles();
    return ok ? 0 : 2;
}

int drawBitmapText(const TextImageArguments& a)
{
    FontManager::startup();
    if (!FontManager::IsFontLoaded(a.font)) {
        FontManager::shutdown();
        return noFont();
    }
    // The bitmap fonts draw 8-bit text: each character is one byte.
    std::string bytes;
    for (char16_t u : utf8ToUnicode(a.text))
        if (u <= 255) bytes.push_back(static_cast<char>(u));
    int w = 0, h = 0, baseline = 0;
    if (a.width) FontManager::CalcInfoWrap(a.font, bytes.c_str(), a.width, &w, &h, &baseline, 0);
    else FontManager::GetStringExtent(a.font, bytes.c_str(), &w, &h, &baseline);
    w = std::max({w, a.width, 1});
    h = std::max(h, 1);
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, 0);
    TextTarget target(pixels.data(), w, h);
    Rect clip{0, 0, w, h};
    if (a.width) FontManager::DrawstringBuf(0, 0, a.font, a.hue, bytes.c_str(), a.width, target, clip, 0, 0, false);
    else FontManager::Drawstring(0, baseline, a.font, a.hue, bytes.c_str(), target, clip);
    FontManager::shutdown();
    return finish(a, pixels, w, h);
}

int drawUnicodeText(const TextImageArguments& a)
{
    if (!openUnicodeFonts()) return noFont();
    UnicodeSetFont(a.font);
    if (UnicodeGetFont() != a.font) {
        UnicodeFontsUnload();
        return noFont();
    }
    std::u16string text = utf8ToUnicode(a.text);
    // UTF-16 text is drawn in colour 30 of its hue; white without one.
    const uint16_t* colours = a.hue ? HueManager::HueColors(a.hue) : nullptr;
    uint16_t colour = colours ? colours[30] : 0x7FFF;
    int w = 0, h = 0, zero = 0;
    if (a.width) UnicodeCalcInfo(text.c_str(), a.width, &w, &h, &zero);
    else UnicodeCalcInfoSimple(text.c_str(), &w, &h, &zero);
    w = std::max({w, a.width, 1});
    h = std::max(h, 1);
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, 0);
    TextTarget target(pixels.data(), w, h);
    Rect clip{0, 0, w, h};
    if (a.width) UnicodeDrawTextWrapped(target, a.width, text.c_str(), 0, 0, colour, clip, false);
    else UnicodeDrawText(target, text.c_str(), 0, 0, colour, clip);
    UnicodeFontsUnload();
    return finish(a, pixels, w, h);
}

int runTextImage(const InspectArgs& given)
{
    TextImageArguments a;
    if (!parse(given, a)) return 2;
    openPictureData(a.folders);
    return a.unicode ? drawUnicodeText(a) : drawBitmapText(a);
}

const ZqInspectVerb kTextImage("text-image", kUsage, runTextImage);

}  // namespace
