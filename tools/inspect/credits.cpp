// zq-inspect credits --data DIR [--cd DIR] [--png OUT [--scroll N]]: "credits.dat" as the credits
// roll reads it: its songs in order, and each line of the roll with its UTF-16 font, colour and
// measured size; the defaults a "defaultcolor" or "defaultfont" left for later rolls. With --png,
// the roll's picture after scrolling N pixels from its start (300 unless given) as an RGBA PNG.
// "no credits" and exit 1 when the file is missing or holds no line of the roll.
#include "base/unicode.h"
#include "data/filemanager.h"
#include "frontend/credits.h"
#include "gfx/unicode_font.h"
#include "picture.h"

#include <cstdio>
#include <string>

namespace {

const char* const kUsage = "--data DIR [--cd DIR] [--png OUT [--scroll N]]   credits.dat as the credits roll reads it";

constexpr long long kDefaultScroll = 300;

bool fontFilesPresent()
{
    for (const char* name : {"unifont.mul", "unifont1.mul", "unifont2.mul"}) {
        std::FILE* f = FileManager::open(name, "rb");
        if (!f) return false;
        FileManager::close(f);
    }
    return true;
}

int runCredits(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    folders.data = takeOption(args, "--data");
    folders.cd = takeOption(args, "--cd");
    std::string png = takeOption(args, "--png");
    std::string scrollText = takeOption(args, "--scroll");
    if (folders.data.empty()) return badArguments("credits", "--data DIR is required");
    long long scroll = kDefaultScroll;
    if (!scrollText.empty() && (!parseInteger(scrollText, scroll) || scroll < 0 || scroll > 1000000))
        return badArguments("credits", "--scroll wants 0 to 1000000 pixels");
    if (!scrollText.empty() && png.empty()) return badArguments("credits", "--scroll goes with --png");
    if (!args.empty()) return badArguments("credits", "unexpected '" + args[0] + "'");

    openPictureData(folders);
    // The client stops when a UTF-16 font file is missing; the inspector measures without fonts.
    bool fonts = fontFilesPresent();
    if (fonts) LoadUnicodeFont();
    else
        for (int font = 0; font < kUnicodeFonts; ++font) UnicodeUseFontData(font, UnicodeFontData{});

    CCredits credits;
    if (!credits.Load()) {
        std::printf("no credits\n");
        UnicodeFontsUnload();
        closeDataFiles();
        return 1;
    }
    const IntRing& songs = credits.songs();
    std::printf("credits.dat: %zu lines, %d songs%s\n", credits.lines().size(), songs.count(),
                fonts ? "" : " (no UTF-16 fonts: sizes are 0)");
    // The ring plays its songs from the first, round and round.
    IntRing order = songs;
    std::printf("songs:");
    for (int i = 0; i < order.count(); ++i) std::printf(" %d", i == 0 ? order.Current() : order.Next());
    std::printf("\n");
    std::printf("defaults: colour 0x%04x font %d\n", CCredits::DefaultColour(), CCredits::DefaultFont());
    int n = 0;
    for (const CreditLine& line : credits.lines())
        std::printf("line %d: font %d colour 0x%04x size %dx%d \"%s\"\n", n++, line.font, line.colour, line.width,
                    line.height, unicodeToUtf8(line.text.text()).c_str());

    int code = 0;
    if (!png.empty()) {
        credits.Advance(static_cast<int>(scroll));
        credits.Draw();
        if (writePicturePng(png, credits.screen(), CCredits::kScreenWidth, CCredits::kScreenHeight))
            std::printf("picture after %lld pixels: first line %d at offset %d%s\n", scroll, credits.firstLine(),
                        credits.offset(), credits.done() ? " (the roll has ended)" : "");
        else
            code = 2;
    }
    UnicodeFontsUnload();
    closeDataFiles();
    return code;
}

const ZqInspectVerb kCredits("credits", kUsage, runCredits);

}  // namespace
