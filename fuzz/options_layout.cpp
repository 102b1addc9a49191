// Fuzz target for the options window's layout language (ingame/options_layout.h): byte 0 bit 0 clear
// makes the rest 8-bit lines, set UTF-16LE lines, split at line feeds; the layout is read (tabs 0-9,
// at most 12 choices, every slider's range not empty) and each item made with its value from the
// configuration, measured, drawn into a small picture, pressed across and around its rows and reset
// to its default.
#include "gfx/pixels.h"
#include "gfx/unicode_font.h"
#include "ingame/option_items.h"
#include "ingame/options_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
volatile int g_sink;

std::vector<UnicodeString> splitLines(const uint8_t* data, size_t size)
{
    std::vector<UnicodeString> lines;
    if (size == 0) return lines;
    const bool wide = data[0] & 1;
    std::u16string line;
    auto end = [&] {
        lines.emplace_back(line.c_str());
        line.clear();
    };
    for (size_t i = 1; i < size;) {
        char16_t u = data[i];
        if (wide) {
            u = static_cast<char16_t>(data[i] | (i + 1 < size ? data[i + 1] << 8 : 0));
            i += 2;
        } else {
            ++i;
        }
        if (u == u'\n') end();
        else if (u != 0) line.push_back(u);
    }
    end();
    return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<UnicodeString> lines = splitLines(data, size);
    OptionsLayout layout = ReadOptionsLayout([&lines](int n) -> const UnicodeString* {
        return n >= 0 && n < static_cast<int>(lines.size()) ? &lines[static_cast<size_t>(n)] : nullptr;
    });
    // UTF-16 fonts whose offset tables name no glyph: labels are measured and drawn empty.
    static const uint8_t kEmptyFont[4 * 256] = {};
    static GumpBitmap* picture = [] {
        for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{kEmptyFont, sizeof kEmptyFont});
        return NewGumpBitmap(160, 120, "fuzz picture");
    }();
    const Rect clip{0, 0, 160, 120};
    for (const OptionItemSpec& spec : layout.items) {
        if (spec.tab < 0 || spec.tab >= kOptionTabs || spec.choices.size() > static_cast<size_t>(kMaxOptionChoices))
            std::abort();
        if (spec.kind == OptionItemKind::Slider && spec.min >= spec.max) std::abort();
        std::unique_ptr<OptionItem> item = MakeOptionItem(spec, nullptr);
        int h = item->GetHeight();
        for (int top : {-40, 0, 60}) item->Draw(picture, top, clip);
        for (int x : {-5, 0, 70, 71, 150, 2000})
            for (int y : {-30, 0, 20, 45, 90, 400}) g_sink = g_sink + item->HandleClick(x, y, 0);
        item->ResetToDefault();
        g_sink = g_sink + h;
    }
    return 0;
}
