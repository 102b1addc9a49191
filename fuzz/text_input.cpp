// Fuzz target for what the text input controls and lists take from outside: pasted clipboard text
// and typed characters (any codes, extended keys among them), texts stored into fields, and entry
// texts of the choice lists (server and shard names). Byte 0 picks the field (8-bit or UTF-16;
// text, number or list; password, wrapped, fixed, filtered) and its maximum; every further byte is
// a character or an operation: an extended key, a click, a stored text, a redraw, a focus change,
// a list entry. After each step the field must hold at most its buffer and maximum, with the caret
// and the first shown character inside the text.
#include "fuzz_picture.h"
#include "gfx/font_manager.h"
#include "gfx/unicode_font.h"
#include "gump/controls/edit_list.h"
#include "gump/controls/list_box.h"
#include "gump/controls/scroll_choice.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "gump/text/unicode_input_control.h"

#include <cstdint>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A bitmap font in slots 1 and 9: every code 32-255 a glyph of 1 + code % 7 pixels, 8 rows high.
void installBitmapFont()
{
    for (int slot : {1, 9}) {
        auto* font = new CFont();
        for (int code = 32; code < 256; ++code) {
            int w = 1 + code % 7;
            GumpBitmap* glyph = NewGumpBitmap(w, 8, "fuzz glyph");
            for (int i = 0; i < w * 8; ++i) glyph->pixels()[i] = static_cast<uint16_t>(0x4210 + code);
            font->SetGlyph(code, w, glyph, code % 3 == 0 ? 2 : 0);
        }
        FontManager::SetFont(slot, font);
    }
}

// A UTF-16 font: glyphs for the units 32-0x17F and two CJK units, 1 + unit % 5 wide.
const std::vector<uint8_t>& unicodeFontBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(65536 * 4, 0);
        auto glyph = [&](uint32_t unit) {
            uint32_t at = static_cast<uint32_t>(b.size());
            for (int i = 0; i < 4; ++i) b[unit * 4 + i] = static_cast<uint8_t>(at >> (8 * i));
            uint8_t w = static_cast<uint8_t>(1 + unit % 5);
            b.insert(b.end(), {0, 4, w, 7});
            b.insert(b.end(), 7, 0xFF);
        };
        for (uint32_t u = 32; u < 0x180; ++u) glyph(u);
        glyph(0x4E00);
        glyph(0x4E8C);
        return b;
    }();
    return bytes;
}

void startOnce()
{
    static bool started = [] {
        fuzzdraw::startReportOnce();
        installBitmapFont();
        const std::vector<uint8_t>& u = unicodeFontBytes();
        for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{u.data(), u.size()});
        return true;
    }();
    (void)started;
}

template <class Field>
void check(const Field& f)
{
    int n = f.TextLength();
    bool ok = n <= Field::kMaxTextLength && f.maximum >= 0 && f.caret >= 0 && f.firstShown >= 0 && f.firstShown <= n;
    if (f.kind == kInputNumber) ok = ok && f.number >= 0 && f.number <= f.maximum;
    else ok = ok && f.maximum <= Field::kMaxTextLength && f.caret <= n;
    if (!ok) std::abort();
}

constexpr size_t kMaxSteps = 512;

const uint32_t kKeys[] = {inputkey::Backspace, inputkey::Delete, inputkey::Tab, inputkey::Enter, inputkey::Escape,
                          inputkey::End,       inputkey::Home,   inputkey::Left, inputkey::Right, inputkey::Up,
                          inputkey::Down,      kExtendedKeyCode + 0x2D, kExtendedKeyCode + 0x21, 0, 0xE0E0, 0x10041};

template <class Field, class Char>
void run(Field& field, const uint8_t* data, size_t size, CListBoxControlGump& box, CScrollChoiceGump& list,
         CUnicodeEditListGump& words)
{
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        auto next = [&]() -> uint8_t { return i + 1 < size ? data[++i] : 0; };
        if (b < 0xE0) {
            uint32_t code = b;
            if (sizeof(Char) == 2 && b == 0xDF) code = static_cast<uint32_t>(next()) << 8 | next();
            field.OnKeyPress(code);
        } else if (b < 0xF0) {
            field.OnKeyPress(kKeys[b - 0xE0]);
        } else if (b == 0xF0) {
            int x = next() - 16, y = next() - 16;
            field.OnLButtonDown(x, y);
            field.OnLButtonUp(x, y);
        } else if (b == 0xF1 || b == 0xF5 || b == 0xF6) {
            // A text of the following bytes (zero bytes end it early).
            size_t n = next();
            std::string narrow;
            std::u16string wide;
            for (size_t k = 0; k < n && i + 1 < size; ++k) {
                uint8_t c = next();
                narrow.push_back(static_cast<char>(c));
                wide.push_back(static_cast<char16_t>(c * 131));
            }
            if (b == 0xF1) {
                if constexpr (sizeof(Char) == 1) field.SetText(narrow.c_str());
                else field.SetText(wide.c_str());
            } else if (b == 0xF5) {
                box.AddItem(static_cast<int32_t>(n), narrow.c_str());
                list.AddItem(static_cast<int32_t>(n), narrow.c_str(), static_cast<uint16_t>(n * 97));
                list.entries.SetUnicodeText(list.count - 1, wide.c_str());
                box.Redraw(-1);
                box.OnMouseDrag(static_cast<int>(n) - 8, static_cast<int>(n) * 3 - 20);
                list.Redraw();
                list.HandleMouseMove(static_cast<int>(n), static_cast<int>(n));
            } else {
                words.AddLineNarrow(narrow.c_str(), static_cast<int32_t>(n));
            }
        } else if (b == 0xF2) {
            uint8_t flags = next();
            field.password = flags & 1;
            field.multiLine = flags >> 1 & 1;
            field.fixed = flags >> 2 & 1;
            field.centred = flags >> 3 & 1;
            field.disabled = flags >> 4 & 1;
        } else if (b == 0xF3) {
            field.Redraw();
        } else if (b == 0xF4) {
            CGumpManager::ReleaseFocus();
        } else {
            field.number = static_cast<int32_t>(next() * 1000);
            if (field.number > field.maximum) field.number = 0;
        }
        check(field);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOnce();
    if (size < 2) return 0;
    // Nearly every step redraws the whole field, so an input costs what its length does: only the
    // first 512 bytes of steps are read, room to fill a field's 184 units twice over by typing.
    size = std::min<size_t>(size, 2 + kMaxSteps);
    uint8_t pick = data[0];
    uint8_t kind = static_cast<uint8_t>(pick % 3);
    int32_t maximum = data[1] * 3;  // up to 765: above the buffers
    if (kind == kInputNumber) maximum = static_cast<int32_t>(std::min<int64_t>(int64_t{data[1]} * 10000000, INT32_MAX));
    int width = 20 + (pick >> 2) * 5, height = 12 + (pick & 3) * 14;

    CListBoxControlGump box(0, 0, 1, 0, 0, 1, 0, pick & 4 ? 3 : 0);
    CScrollChoiceGump list(nullptr, 1, 0, 0, 120, 100, nullptr, false, (pick & 16) != 0);
    CUnicodeEditListGump words(0, 0, 0, 0, 1, 8, 12);
    if (pick & 0x80) {
        CUnicodeInputControlGump field(0, 0, nullptr, width, height, kind, maximum, 1, 902, true, pick & 0x40, false);
        field.lettersDigitsOnly = pick & 0x20;
        run<CUnicodeInputControlGump, char16_t>(field, data + 2, size - 2, box, list, words);
    } else {
        CInputControlGump field(kGivenSizeField, 0, 0, nullptr, width, height, kind, maximum, 1, 0, true, pick & 0x40,
                                false);
        field.nameCharsOnly = pick & 0x20;
        field.lettersDigitsOnly = pick & 0x10;
        run<CInputControlGump, char>(field, data + 2, size - 2, box, list, words);
    }
    return 0;
}
