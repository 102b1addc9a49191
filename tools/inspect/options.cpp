// zq-inspect options --data DIR [--tab N --png OUT]: the options window's layout as the client reads
// it from the install's "options" language section (the notice, each tab's heading, description and
// items with their kind, key, choices and range), and with --png the window's picture on tab N
// (background, tabs, heading, description and the tab's items, as the client draws them; the
// window's controls are its children and not part of it), as an RGBA PNG.
#include "datafiles.h"
#include "picture.h"
#include "verbs.h"

#include "app/winmain.h"
#include "base/unicode.h"
#include "data/filemanager.h"
#include "gfx/font_manager.h"
#include "gfx/unicode_font.h"
#include "ingame/options_gump.h"
#include "ingame/options_layout.h"
#include "language/language.h"

#include <cstdio>
#include <vector>

namespace {

const char* const kUsage = "--data DIR [--tab N --png OUT]   the options window's tabs and items, and its picture";

const char* kindName(OptionItemKind k)
{
    switch (k) {
    case OptionItemKind::Checkbox: return "checkbox";
    case OptionItemKind::Colour: return "colour";
    case OptionItemKind::Hue: return "hue";
    case OptionItemKind::Radio: return "radio";
    case OptionItemKind::Unifont: return "font";
    case OptionItemKind::Slider: return "slider";
    case OptionItemKind::Dummy: break;
    }
    return "caption";
}

std::string utf8(const UnicodeString& s) { return s.text() ? unicodeToUtf8(s.text()) : std::string(); }

void print(const OptionsLayout& l)
{
    std::printf("notice: %s\n", utf8(l.notice).c_str());
    for (int tab = 0; tab < kOptionTabs; ++tab) {
        std::printf("tab %d: %s\n  %s\n", tab, utf8(l.heading[static_cast<size_t>(tab)]).c_str(),
                    utf8(l.description[static_cast<size_t>(tab)]).c_str());
        for (const OptionItemSpec& i : l.items) {
            if (i.tab != tab) continue;
            std::printf("  %-8s %-30s %s", kindName(i.kind), utf8(i.key).c_str(), utf8(i.label).c_str());
            if (i.kind == OptionItemKind::Slider) std::printf("  [%d-%d]", i.min, i.max);
            if (i.kind == OptionItemKind::Radio) {
                std::printf("  [");
                for (size_t c = 0; c < i.choices.size(); ++c) std::printf("%s%s", c ? "|" : "", utf8(i.choices[c]).c_str());
                std::printf("]");
            }
            std::printf("\n");
        }
    }
}

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    folders.data = takeOption(args, "--data");
    std::string png = takeOption(args, "--png");
    std::string tabText = takeOption(args, "--tab", "0");
    if (folders.data.empty()) return badArguments("options", "--data DIR is required");
    long long tab = 0;
    if (!args.empty() || !parseInteger(tabText, tab) || tab < 0 || tab >= kOptionTabs)
        return badArguments("options", "--tab N must be 0-9");
    openPictureData(folders);
    LanguageManager::startup();
    LanguageSection* section =
        LanguageManager::loadSection("options", LanguageManager::getUserLanguageCodeString(), "options");
    int code = 0;
    if (!section) {
        std::printf("no section\n");
    } else {
        print(ReadOptionsLayout(section));
        if (!png.empty()) {
            FontManager::startup();
            LoadUnicodeFont();
            OptionsGump* window = OptionsGump::Create();
            window->SelectTab(static_cast<int>(tab));
            const GumpBitmap* p = window->framePicture(0);
            if (p) {
                std::vector<uint16_t> pixels(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height);
                if (writePicturePng(png, pixels, p->width, p->height)) std::printf("window %dx%d\n", p->width, p->height);
                else code = 2;
            }
            delete window;
            UnicodeFontsUnload();
            FontManager::shutdown();
        }
    }
    LanguageManager::shutdown();
    closeDataFiles();
    return code;
}

const ZqInspectVerb kOptions("options", kUsage, run);

}  // namespace
