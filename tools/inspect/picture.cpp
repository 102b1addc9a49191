/*
 * Turns a command line into a checked picture request, opens the data files and the hue table,
 * picks the span callback to draw with, and writes the drawn 5-5-5 pixels as a PNG.
 * parsePictureArguments opens nothing, so a refused command line leaves nothing to close.
 * pictureSpan leaves the chosen hue in shared span state, so it must run before the drawing that
 * uses its callback.
 */
#include "picture.h"

#include "data/filemanager.h"
#include "gfx/hue.h"
#include "gfx/unicode_font.h"
#include "platform/png.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Decimal, or hexadecimal after "0x".
bool parseNumber(const std::string& text, long long& out)
{
    // A bare "0x" is too short to count as hexadecimal, so it is read as decimal and fails at the
    // x.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* start = text.c_str() + (hex ? 2 : 0);
    if (*start == '\0' || *start == '-' || *start == '+') return false;
    char* end = nullptr;
    out = std::strtoll(start, &end, hex ? 16 : 10);
    return end && *end == '\0';
}
}  // namespace

bool parsePictureArguments(const InspectArgs& given, const char* verb, bool allowPartial, PictureArguments& out)
{
    InspectArgs args = given;
    out.folders.data = takeOption(args, "--data");
    out.folders.cd = takeOption(args, "--cd");
    out.png = takeOption(args, "--png");
    std::string hue = takeOption(args, "--hue");
    out.partial = allowPartial && takeFlag(args, "--partial");
    long long v = 0;
    // The comma drops the exit code of badArguments, so the caller learns only that parsing
    // failed.
    if (out.folders.data.empty()) return badArguments(verb, "--data DIR is required"), false;
    if (out.png.empty()) return badArguments(verb, "--png OUT is required"), false;
    if (args.size() != 1 || !parseNumber(args[0], v) || v > 0xFFFF)
        return badArguments(verb, "wants one ID, 0 to 0xFFFF (decimal or 0x hex)"), false;
    out.id = static_cast<int32_t>(v);
    if (!hue.empty()) {
        long long h = 0;
        // The mask keeps the lookup within 16 bits; the last test then refuses 0x10001, which
        // would otherwise be looked up as 1.
        if (!parseNumber(hue, h) || HueManager::HueIndex(static_cast<int>(h & 0xFFFF)) < 0 || h > 0xFFFF)
            return badArguments(verb, "--hue wants a hue number 1 to 3000 (bit 15 asks for a partial hue)"), false;
        out.hue = static_cast<int>(h);
        if (h & 0x8000) out.partial = allowPartial;
    }
    if (out.partial && out.hue == 0) return badArguments(verb, "--partial needs --hue"), false;
    return true;
}

void openPictureData(const DataFolders& folders)
{
    openDataFiles(folders);
    HueManager::startup();
}

SpanCallback pictureSpan(const PictureArguments& a)
{
    if (!a.hue) return CopySpan;
    SetSpanHue(HueManager::HueIndex(a.hue));
    return a.partial ? PartialHueKeyedSpan : HueKeyedSpan;
}

int noItem()
{
    std::printf("no item\n");
    closeDataFiles();
    return 1;
}

bool openUnicodeFonts()
{
    // Opened and closed at once, only to prove that all three exist before LoadUnicodeFont runs.
    for (const char* name : {"unifont.mul", "unifont1.mul", "unifont2.mul"}) {
        std::FILE* f = FileManager::open(name, "rb");
        if (!f) return false;
        FileManager::close(f);
    }
    LoadUnicodeFont();
    return true;
}

bool writePicturePng(const std::string& path, const std::vector<uint16_t>& pixels, int width, int height)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(pixels.size() * 4);
    // Repeating the top bits in the low ones spreads 0-31 over 0-255: 31 gives 248 | 7 = 255, and
    // 16 gives 128 | 4 = 132.
    auto channel = [](int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
    for (uint16_t p : pixels) {
        rgba.push_back(channel((p >> 10) & 31));
        rgba.push_back(channel((p >> 5) & 31));
        rgba.push_back(channel(p & 31));
        rgba.push_back(p ? 255 : 0);
    }
    std::string error;
    // No length is passed along, so pixels must hold at least width * height entries.
    if (!platform::writePngRgba(path, rgba.data(), width, height, &error)) {
        std::fprintf(stderr, "zq-inspect: %s\n", error.c_str());
        return false;
    }
    return true;
}
