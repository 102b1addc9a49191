// Fuzz target for the HTML documents of pages and mail (html/html_document.h): byte 0 and the low
// five bits of byte 1 are the owning box's option word; bit 5 of byte 1 reads the rest as UTF-16
// (little-endian pairs, every unit possible) instead of UTF-8 (tags readable in the corpus); bits 6-7
// and byte 2 pick the width, scroll and selection. The text is parsed and checked against the
// limits, laid out into a small picture at two widths and scrolls with a selection and a clip,
// hit-tested over the picture, asked for positions and caret places, its first run edited and laid
// out again; its text also goes through the colour readers, the mail date parser, the delimited
// token extractor and the link address check of every link target. Last, a box holds the text and
// takes the bytes as a run of keys and mouse presses, drags and releases. The links the input
// visited leave the process-wide history afterwards, so that every input starts with none.
#include "fuzz_picture.h"

#include "base/unicode.h"
#include "datagen/font_writer.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump.h"
#include "html/external_link.h"
#include "html/html_box_core.h"
#include "html/html_colors.h"
#include "html/html_document.h"
#include "html/mail_text.h"
#include "html/visited_history.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

volatile unsigned g_sink;

datagen::UnicodeGlyphBits glyph(int w, int h, int xOffset, int yOffset)
{
    datagen::UnicodeGlyphBits g;
    g.xOffset = static_cast<int8_t>(xOffset);
    g.yOffset = static_cast<int8_t>(yOffset);
    g.width = static_cast<int8_t>(w);
    g.height = static_cast<int8_t>(h);
    for (int i = 0; i < w * h; ++i) g.ink.push_back((i * 7) % 3 != 0);
    return g;
}

// Three fonts of different sizes, with glyphs that reach above and below their line, a glyph of no
// width and CJK units, made once.
void useFonts()
{
    static std::vector<uint8_t> fonts[3];
    static bool made = false;
    if (!made) {
        for (int f = 0; f < 3; ++f) {
            std::map<char16_t, datagen::UnicodeGlyphBits> glyphs;
            for (char16_t c = '!'; c <= '~'; ++c) glyphs[c] = glyph(3 + (c + f) % 6, 5 + c % 9, c % 3 - 1, 2 + c % 7);
            glyphs[0xE9] = glyph(5, 10, 0, -3);      // above its line
            glyphs[0xFC] = glyph(4, 30, 0, 12);      // far below it
            glyphs[0x300] = glyph(0, 0, 0, 0);       // no width
            glyphs[0x4E00] = glyph(9, 9, 0, 4);
            glyphs[0x4E8C] = glyph(9, 9, 0, 4);
            glyphs[0x3002] = glyph(3, 3, 0, 10);
            fonts[f] = datagen::encodeUnicodeFont(glyphs);
        }
        made = true;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    for (int f = 0; f < 3; ++f) UnicodeUseFontData(f, UnicodeFontData{fonts[f].data(), fonts[f].size()});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzdraw::startReportOnce();
    if (size < 3) return 0;
    useFonts();
    const uint32_t flags = data[0] | (static_cast<uint32_t>(data[1] & 0x1F) << 8);
    const bool wide = data[1] & 0x20;
    const int pick = (data[1] >> 6) | (data[2] << 2);
    std::u16string text;
    if (wide) {
        for (size_t i = 3; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        text.erase(std::find(text.begin(), text.end(), u'\0'), text.end());
    } else {
        text = utf8ToUnicode(std::string(reinterpret_cast<const char*>(data + 3), size - 3));
    }
    UnicodeSetAntiAlias(pick & 1);

    HTMLDocument doc(text.c_str(), flags);
    unsigned sum = static_cast<unsigned>(doc.runCount() + doc.linkCount());
    if (doc.runCount() > kHTMLMaxRuns || doc.linkCount() > kHTMLMaxLinks || doc.title().size() > kHTMLMaxValue) std::abort();
    for (const HTMLRun& r : doc.runs())
        if (r.link >= doc.linkCount() || r.indent > kHTMLMaxDepth * kHTMLQuoteIndent) std::abort();

    GumpBitmap* picture = fuzzdraw::picture(64, 48);
    uint16_t* pixels = picture->pixels();
    const int widths[] = {64, 23, 7, 1};
    const int scroll = (pick >> 1) % 5 * 13 - 6;
    const int anchor = (pick >> 3) % 9 - 1, end = (pick >> 5) % 11 - 1;
    const Rect clips[] = {{-5, -5, 70, 60}, {4, 3, 50, 40}, {30, 30, 10, 10}};
    for (int pass = 0; pass < 2; ++pass) {
        int w = widths[(pick + pass) % 4];
        const Rect& clip = clips[(pick + pass) % 3];
        sum += static_cast<unsigned>(doc.Layout(pixels, w, 48, pass ? &clip : nullptr, scroll + pass * 20, anchor, end, pass == 0));
        // The pieces of a link lie where the layout drew, at most 50 of them.
        for (const HTMLLink& l : doc.links())
            if (l.pieceCount < 0 || l.pieceCount > kHTMLMaxPieces) std::abort();
        for (int y = -4; y < 52; y += 7)
            for (int x = -3; x < 68; x += 9) {
                std::u16string target;
                sum += static_cast<unsigned>(doc.GetLinkAt(x, y, &target));
                std::string url;
                if (HTMLExternalLinkUrl(target.c_str(), &url)) sum += static_cast<unsigned>(url.size());
            }
        const Rect area{clip.left, clip.top, clip.left + w, clip.top + 40};
        for (int p : {-1, 0, 3, 17, 9999}) {
            int x = 0, y = 0;
            if (doc.GetCaretPos(p, &x, &y, &area, scroll)) sum += static_cast<unsigned>(x) + static_cast<unsigned>(y);
            sum += static_cast<unsigned>(doc.GetTextPosAt(p, p / 2, &area, scroll));
        }
        // The box's edits of its first run, then a layout of the changed text.
        if (doc.runCount() > 0) {
            doc.InsertRunText(0, static_cast<size_t>(pick % 7), u"ab \n\u4E00", 5);
            doc.EraseRunText(0, static_cast<size_t>(pick % 5), static_cast<size_t>(pick % 4));
        }
    }
    sum += static_cast<unsigned>(doc.Layout(pixels, 64, 48, nullptr, 0, 2, 40, false));

    // The text through the small readers.
    size_t length = 0;
    for (size_t i = 0; i < text.size() && i < 64; ++i) {
        sum += static_cast<unsigned>(UnicodeColorByName(text.c_str() + i, nullptr, &length)) + static_cast<unsigned>(length);
        sum += static_cast<unsigned>(UnicodeParseColor(text.c_str() + i, nullptr, &length)) + static_cast<unsigned>(length);
    }
    std::tm t{};
    sum += static_cast<unsigned>(ParseMailDate(&t, text.c_str())) + static_cast<unsigned>(t.tm_hour);
    char16_t token[16];
    for (char16_t opener : {u'<', u'"', u'(', u'[', u'{', u'x'}) {
        ExtractDelimited(token, text.c_str(), opener, sizeof token / sizeof token[0]);
        sum += UnicodeStrLen(token);
    }
    std::string url;
    if (HTMLExternalLinkUrl(text.c_str(), &url)) sum += static_cast<unsigned>(url.size());

    // A box of the same options over the text, driven by the input's bytes: keys (editing,
    // moving, the cut buffer) and mouse presses, drags and releases over and beyond its picture.
    static const uint32_t kKeys[] = {'\r', '\t', '\b', 27, 'a', ' ', 0x4E00, kExtendedKeyCode + 0x25,
                                     kExtendedKeyCode + 0x26, kExtendedKeyCode + 0x27, kExtendedKeyCode + 0x28,
                                     kExtendedKeyCode + 0x24, kExtendedKeyCode + 0x23, kExtendedKeyCode + 0x2E,
                                     kExtendedKeyCode + 0x2D, '\n'};
    // (A page with a web link gets its links off: every opened address is recorded for good.)
    const bool web = std::any_of(doc.links().begin(), doc.links().end(), [](const HTMLLink& l) {
        return !l.target.empty() && (l.target[0] == 'h' || l.target[0] == 'H');
    });
    HTMLBoxCore box(1, web ? flags | HTMLOption::LinksOff : flags, (pick & 2) != 0, nullptr);
    box.SetPicture(pixels, 64, 48);
    // Each of its steps lays the text out again: the box takes the text's first 512 units (pages
    // of some fifty lines at its width), the document above took it whole.
    box.SetHTML(text.substr(0, 512).c_str());
    box.placeholder = (pick & 4) != 0;
    for (size_t i = 3; i < size && i < 3 + 96; ++i) {
        const uint8_t b = data[i];
        const int x = (b * 7) % 80 - 8, y = (b * 13) % 64 - 8;
        switch (b >> 6) {
        case 0: box.KeyPress(kKeys[b & 15], static_cast<uint16_t>((b >> 4) & 3)); break;
        case 1: box.LButtonDown(x, y); break;
        case 2: box.MouseDrag(x, y); break;
        default:
            if (b & 1) box.ScrollStep(b & 2);
            else box.LButtonUp(x, y);
            break;
        }
        if (box.anchor < -1 || box.end < -1 || box.scrollOffset < 0 || box.scrollOffset > std::max(box.scrollRange, 0))
            std::abort();
    }
    sum += static_cast<unsigned>(box.firstRunText().size());

    sum += pixels[0] + pixels[64 * 48 - 1];
    UnicodeSetAntiAlias(false);
    HTMLHistoryClear();
    g_sink = g_sink + sum;
    return 0;
}
