// The text tests' world: the gump framework on a 640 x 480 screen with test fonts (every bitmap
// font a 5 x 7 block per printable character, a tall one in slot 20; the UTF-16 fonts a 5 x 10
// block two rows down), the hue table, the text manager, and objects that exist only as the
// answers the links give about them.
#pragma once

#include "gump_fixture.h"

#include "datagen/art_writer.h"
#include "datagen/font_writer.h"
#include "gfx/font_manager.h"
#include "gfx/hue.h"
#include "gfx/unicode_font.h"
#include "gump/text/bark_gump.h"
#include "gump/text/input_window.h"
#include "gump/text/text_gump.h"
#include "gump/text/text_manager.h"

#include <map>
#include <set>

namespace gumptest {

constexpr uint16_t kInk = 0x7FFF;  // the bitmap glyphs' grey
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kSpaceWidth = 3;
constexpr int kTallFont = 20;     // glyphs 5 x 150
constexpr int kTallHeight = 150;

inline datagen::FontGlyph blockGlyph(int w, int h, uint16_t ink)
{
    datagen::FontGlyph g;
    g.width = static_cast<uint8_t>(w);
    g.height = static_cast<uint8_t>(h);
    g.descent = 0;
    g.pixels.assign(static_cast<size_t>(w * h), ink);
    return g;
}

inline datagen::BitmapFont blockFont(int height)
{
    datagen::BitmapFont f(datagen::kBitmapFontGlyphs);
    for (int c = 33; c < 127; ++c) f[static_cast<size_t>(c - 32)] = blockGlyph(kGlyphWidth, height, kInk);
    f[0] = blockGlyph(kSpaceWidth, 1, 0);
    return f;
}

inline std::vector<uint8_t> testFontsFile()
{
    std::vector<std::optional<datagen::BitmapFont>> slots(datagen::kBitmapFontSlots, blockFont(kGlyphHeight));
    slots[kTallFont] = blockFont(kTallHeight);
    return datagen::encodeFontsFile(slots);
}

inline std::vector<uint8_t> testUnicodeFont()
{
    std::map<char16_t, datagen::UnicodeGlyphBits> glyphs;
    for (char16_t c = 33; c < 127; ++c) {
        datagen::UnicodeGlyphBits g;
        g.yOffset = 2;
        g.width = 5;
        g.height = 10;
        g.ink.assign(50, true);
        glyphs[c] = g;
    }
    glyphs[u'\u00e9'] = glyphs[u'e'];
    glyphs[u'\u013a'] = glyphs[u'l'];
    return datagen::encodeUnicodeFont(glyphs);
}

// Objects the tests speak about: addresses that the links answer for and nothing dereferences.
struct FakeWorld {
    alignas(16) unsigned char storage[8][32] = {};
    std::map<const CObj*, Rect> bounds;
    std::set<const CObj*> mobiles;
    std::set<const CObj*> corpses;
    std::map<const CObj*, CObj*> containers;
    std::map<const CObj*, CGump*> openGumps;
    std::vector<std::pair<CObj*, void*>> forgotten;
    int scrollX = 0, scrollY = 0;

    CObj* object(int i) { return reinterpret_cast<CObj*>(storage[i]); }

    void install()
    {
        GumpLinks& g = gumpLinks();
        InstallBarkGumpLinks(g);
        g.isMobile = [this](const CObj* o) { return mobiles.count(o) > 0; };
        g.isCorpse = [this](const CObj* o) { return corpses.count(o) > 0; };
        g.containerOf = [this](const CObj* o) -> CObj* {
            auto it = containers.find(o);
            return it == containers.end() ? nullptr : it->second;
        };
        g.viewScroll = [this](int& x, int& y) {
            x = scrollX;
            y = scrollY;
        };
        BarkLinks& b = barkLinks();
        b.ownerBounds = [this](const CObj* o, Rect& r) {
            auto it = bounds.find(o);
            if (it == bounds.end()) return false;
            r = it->second;
            return true;
        };
        b.containerGump = [this](const CObj* c) -> CGump* {
            auto it = openGumps.find(c);
            return it == openGumps.end() ? nullptr : it->second;
        };
        b.forgetText = [this](CObj* o, void* bark) { forgotten.emplace_back(o, bark); };
    }
};

class TextTest : public GumpTest {
public:
    std::vector<uint8_t> unicodeFont = testUnicodeFont();
    FakeWorld world;

    void SetUp() override
    {
        GumpTest::SetUp();
        extraFiles["fonts.mul"] = testFontsFile();
        extraFiles["hues.mul"] = datagen::encodeHues(datagen::standardHues());
        for (int f = 0; f < kUnicodeFonts; ++f) UnicodeUseFontData(f, UnicodeFontData{unicodeFont.data(), unicodeFont.size()});
        barkLinks() = BarkLinks{};
        journalControls() = JournalControls{};
        inputLinks() = InputLinks{};
        promptState() = PromptState{};
    }
    void TearDown() override
    {
        // The gumps go while the links they report to still answer.
        forgetTestActions(CGumpManager::head());
        while (CGump* g = CGumpManager::head()) delete g;
        DeleteInputWindow();
        TextManager::shutdown();
        FontManager::shutdown();
        UnicodeFontsUnload();
        barkLinks() = BarkLinks{};
        journalControls() = JournalControls{};
        inputLinks() = InputLinks{};
        promptState() = PromptState{};
        GumpTest::TearDown();
    }
    void startText(int w = 640, int h = 480)
    {
        startGumps(w, h);
        HueManager::startup();
        FontManager::startup();
        TextManager::startup();
        world.install();
    }

    // The journal's lines, oldest first.
    static std::vector<std::string> journal()
    {
        std::vector<std::string> lines;
        for (const JournalEntry* e = TextManager::oldest(); e; e = e->newer)
            lines.push_back(e->kind == JournalEntry::Wide ? unicodeToUtf8(e->wide.c_str()) : e->text);
        return lines;
    }
    static std::vector<CBarkGump*> barks()
    {
        std::vector<CBarkGump*> out;
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsBarkGump()) out.push_back(static_cast<CBarkGump*>(g));
        return out;
    }
};

}  // namespace gumptest
