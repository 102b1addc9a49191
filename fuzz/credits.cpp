// Fuzz target for "credits.dat": any bytes as the file, read by the credits roll's reader (directive
// lines, colours, fonts, songs, credit lines) with every default back at its start, measured in three
// small UTF-16 fonts of the target's own, and drawn at the start of the roll, further on and past
// its end; the song ring walked round once. Fonts stay within 0-2 and the ring within 32 songs.
#include "fuzz_picture.h"
#include "frontend/credits.h"
#include "gfx/unicode_font.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

volatile int g_sink;

// A font file whose every unit has one w x 12 glyph: the offset table, then the glyph.
std::vector<uint8_t> blockFont(int w)
{
    std::vector<uint8_t> bytes(kUnicodeOffsetTableBytes, 0);
    const uint32_t at = static_cast<uint32_t>(bytes.size());
    for (size_t unit = 33; unit < 65536; ++unit)
        for (int b = 0; b < 4; ++b) bytes[unit * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(at >> (8 * b));
    bytes.insert(bytes.end(), {0, 3, static_cast<uint8_t>(w), 12});
    bytes.insert(bytes.end(), static_cast<size_t>(12 * ((w + 7) / 8)), 0xFF);
    return bytes;
}

void useFontsOnce()
{
    static std::vector<uint8_t> fonts[kUnicodeFonts] = {blockFont(3), blockFont(6), blockFont(9)};
    static bool used = [] {
        for (int f = 0; f < kUnicodeFonts; ++f)
            UnicodeUseFontData(f, UnicodeFontData{fonts[f].data(), fonts[f].size()});
        return true;
    }();
    (void)used;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzdraw::startReportOnce();
    useFontsOnce();
    static CCredits credits;  // one roll for every input: its picture is made once
    CCredits::ResetDefaults();
    std::FILE* file = size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : nullptr;
    bool loaded = credits.Load(file);
    if (file) std::fclose(file);
    if (CCredits::DefaultFont() < 0 || CCredits::DefaultFont() > CCredits::kLastFont) __builtin_trap();
    if (credits.songs().count() > IntRing::kCapacity) __builtin_trap();
    for (const CreditLine& line : credits.lines())
        if (line.font < 0 || line.font > CCredits::kLastFont || line.height < 0) __builtin_trap();
    if (!loaded) return 0;

    credits.Draw();
    credits.Advance(300);
    credits.Draw();
    credits.Advance(static_cast<int>(credits.lines().size()) * 18 + 600);
    if (!credits.done()) __builtin_trap();
    credits.Draw();

    IntRing ring = credits.songs();
    // Song numbers are any the file names (the music manager refuses the bad ones): sum unsigned.
    uint32_t sum = static_cast<uint32_t>(ring.Current());
    for (int i = 0; i < ring.count(); ++i) sum += static_cast<uint32_t>(ring.Next());
    g_sink = static_cast<int>(sum + credits.screen()[0]);
    return 0;
}
