// The journal window's picture, pixel for pixel, after every kind of change: its background with
// each shown line drawn over it glyph by glyph, as the window is documented to draw it. Lines are
// added while it follows the newest and while it is scrolled back, cut at the top of the text area,
// wrapped over several rows, in several hues (an unknown hue among them), between UTF-16 lines, in
// a font whose glyphs differ in size, descent and colour and have transparent holes, after that
// font is replaced, and after a resize; each with 5-5-5 and 5-6-5 pixels and with a partly hued
// font. The window keeps what it drew of each line, so these checks are what holds it to the
// glyph-by-glyph drawing.
#include "text_fixture.h"

#include "config/config.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"

#include <cctype>
#include <string>
#include <vector>

namespace gumptest {
namespace {

// Glyphs of widths 3-8, heights 4-11 and descents 0-3 in colours that change from glyph to glyph
// and row to row, every third pixel of a row left transparent; `seed` changes all of them.
CFont* patternFont(int seed, bool partialHue)
{
    auto* font = new CFont();
    font->partialHue = partialHue;
    for (int code = kFirstGlyphCode; code < 256; ++code) {
        const int w = code == ' ' ? 3 : 3 + (code * 7 + seed) % 6;
        const int h = code == ' ' ? 0 : 4 + (code * 5 + seed) % 8;
        GumpBitmap* picture = h > 0 ? NewGumpBitmap(w, h, "CFont glyph") : nullptr;
        for (int y = 0; picture && y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = (code * 31 + y * 7 + x * 3 + seed * 11) % 32;
                // Grey pixels (the partial hue recolours only those) and coloured ones.
                const uint16_t grey = static_cast<uint16_t>(v << 10 | v << 5 | v);
                const uint16_t colour = static_cast<uint16_t>(v << 10 | ((v * 3) % 32) << 5 | (31 - v));
                picture->row(y)[x] = (x + y + code) % 3 == 0 ? 0 : ((x + code) % 2 ? grey : colour) | 1;
            }
        font->SetGlyph(code, w, picture, (code + seed) % 4);
    }
    return font;
}

datagen::Picture patternArt(int w, int h, int seed)
{
    datagen::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set(x, y, static_cast<uint16_t>(((x * 3 + y * 5 + seed * 17) % 0x7FFF) | 1));
    return p;
}

struct Setting {
    const char* name;
    bool use565;
    bool partialHue;
};

class JournalPixels : public TextTest, public ::testing::WithParamInterface<Setting> {
public:
    CTextGump* window = nullptr;
    CFont* font = nullptr;  // the journal's font, owned by the font table

    void open(const Setting& s)
    {
        // The window's art: the strip (top, two middles, bottom), the title and the rule.
        addGump(CTextGump::kFrameArt, patternArt(280, 40, 1));
        addGump(CTextGump::kFrameArt + 1, patternArt(270, 23, 2));
        addGump(CTextGump::kFrameArt + 2, patternArt(270, 29, 3));
        addGump(CTextGump::kFrameArt + 3, patternArt(280, 35, 4));
        addGump(CTextGump::kTitleArt, patternArt(60, 12, 5));
        addGump(CTextGump::kRuleArt, patternArt(200, 3, 6));
        addGump(CTextGump::kMinimizeArt, patternArt(20, 14, 7));
        addGump(CTextGump::kResizeArt, patternArt(20, 12, 8));
        config().use565 = s.use565;
        startText();
        font = patternFont(1, s.partialHue);
        FontManager::SetFont(TextManager::kJournalFont, font);
        window = new CTextGump(10, 20);
        CGumpManager::AddGump(window);
    }

    // The window's picture as documented: the background (the strip, the title and two rules), then
    // each entry from the top entry down, drawn glyph by glyph into the text area.
    std::vector<uint16_t> expected() const
    {
        const GumpBitmap* p = window->framePicture(0);
        GumpBitmap* b = NewGumpBitmap(p->width, p->height, "expected journal");
        const int h93 = GumpArtHeight(CTextGump::kMinimizeArt), h94 = GumpArtHeight(CTextGump::kResizeArt);
        DrawVerticalStrip(CTextGump::kFrameArt, 2, b, h93 - 1, h94);
        GumpArtDraw(CopySpan, CTextGump::kTitleArt, 111, h93 + 10, b->pixels(), b->width, b->height);
        GumpArtDraw(CopySpan, CTextGump::kRuleArt, 30, h93 + 34, b->pixels(), b->width, b->height);
        GumpArtDraw(CopySpan, CTextGump::kRuleArt, 31, window->height - h94 - 48, b->pixels(), b->width, b->height);
        const int wrap = window->textRight - window->textLeft + 1;
        const Rect clip{window->textLeft, window->textTop, window->textRight + 1, window->textBottom + 1};
        int y = window->textTop - window->topOffset;
        for (const JournalEntry* e = window->topEntry; e && y <= window->textBottom; e = e->newer) {
            if (e->kind == JournalEntry::Wide) {
                UnicodeDrawTextWrapped(b, wrap, e->wide.c_str(), window->textLeft, y, UnicodeTextColour(e->hue), clip, false);
                int w = 0, h = 0, zero = 0;
                UnicodeCalcInfo(e->wide.c_str(), wrap, &w, &h, &zero);
                y += h;
            } else {
                y += FontManager::DrawstringBuf(window->textLeft, y, TextManager::kJournalFont, e->hue, e->text.c_str(),
                                                wrap, b, clip, 2, 0, false);
            }
        }
        std::vector<uint16_t> want(b->pixels(), b->pixels() + static_cast<size_t>(b->width) * b->height);
        FreeGumpBitmap(b, "expected journal");
        return want;
    }

    ::testing::AssertionResult asDocumented() const
    {
        const GumpBitmap* p = window->framePicture(0);
        if (!p) return ::testing::AssertionFailure() << "no picture";
        const std::vector<uint16_t> want = expected();
        size_t inText = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            const int x = static_cast<int>(i % p->width), y = static_cast<int>(i / p->width);
            if (p->pixels()[i] != want[i])
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << p->pixels()[i]
                                                     << ", want " << want[i];
            if (x >= window->textLeft && x <= window->textRight && y >= window->textTop && y <= window->textBottom)
                inText += want[i] != 0;
        }
        if (inText == 0) return ::testing::AssertionFailure() << "the text area is empty";
        return ::testing::AssertionSuccess();
    }
};

const Setting kSettings[] = {
    {"5-5-5", false, false},
    {"5-6-5", true, false},
    {"a partly hued font", false, true},
};

// Hue 0, ordinary hues, a high one and one past the table (the grey ramp).
const int kHues[] = {0, 0x21, 0x35, 0x3B2, 2999, 5000};

TEST_P(JournalPixels, TheTextAreaIsTheBackgroundWithEveryShownLineDrawnOverIt)
{
    {
        const Setting& s = GetParam();
        open(s);
        ASSERT_TRUE(window->framePicture(0));
        int n = 0;
        auto add = [&](const std::string& text) {
            TextManager::AddJournalText(text.c_str(), kHues[n % std::size(kHues)]);
            ++n;
        };
        // Followed line by line, past the journal's length (the oldest lines go).
        for (int i = 0; i < TextManager::kMaxJournal + 12; ++i) {
            if (i % 9 == 4) TextManager::AddJournalUnicode(u"A line in the UTF-16 font", 0x35);
            else if (i % 7 == 3) add("The guard says: halt! Who goes there? State thy business in the village or be gone " + std::to_string(i));
            else add("line " + std::to_string(i) + " {Mira} says: the market opens at dawn");
            ASSERT_TRUE(asDocumented()) << "after line " << i;
        }
        // Scrolled back six pixels at a time: lines cut at the top; new lines while held there.
        for (int i = 0; i < 9; ++i) {
            JournalScrollUp(window);
            ASSERT_TRUE(asDocumented()) << "scrolled up " << i + 1;
            if (i % 3 == 2) {
                add("a line while scrolled back " + std::to_string(i));
                ASSERT_TRUE(asDocumented()) << "a new line while scrolled back " << i;
            }
        }
        JournalScrollDown(window);
        ASSERT_TRUE(asDocumented()) << "scrolled down";
        window->setScrollLock(false);
        JournalFollowToggle(window);
        ASSERT_TRUE(asDocumented()) << "following again";
        // Glyphs of the font changed in place, then another font in the journal's slot: every line
        // is drawn with the glyphs it has now.
        for (int code = 'a'; code <= 'z'; ++code) {
            GumpBitmap* g = NewGumpBitmap(4, 9, "CFont glyph");
            for (int i = 0; i < 36; ++i) g->pixels()[i] = static_cast<uint16_t>(i % 5 ? 0x1234 + code * 3 : 0);
            font->SetGlyph(code, 4, g, 2);
        }
        window->Refresh();
        ASSERT_TRUE(asDocumented()) << "after the glyphs changed";
        FontManager::SetFont(TextManager::kJournalFont, patternFont(2, s.partialHue));
        window->Refresh();
        ASSERT_TRUE(asDocumented()) << "after the font changed";
        add("a line in the new font");
        ASSERT_TRUE(asDocumented()) << "a new line in the new font";
        // Taller, then narrower.
        window->Resize(window->width, window->height + 37, 0);
        ASSERT_TRUE(asDocumented()) << "taller";
        window->Resize(window->width - 40, window->height, 0);
        ASSERT_TRUE(asDocumented()) << "narrower";
        add("a line after the resize");
        ASSERT_TRUE(asDocumented()) << "a new line after the resize";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, JournalPixels, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
}  // namespace gumptest
