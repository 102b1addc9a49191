// The options window's tests: the text input fixture (test fonts, the client's wiring of keys,
// characters and the mouse) with the demo's art for the window, its controls, the hue picker and
// the message box, an "options" section written for each test, "zq.cfg", the key names, and the
// window's places as the mouse reaches them.
#pragma once

#include "../gump/input_fixture.h"

#include "base/unicode.h"
#include "config/config_file.h"
#include "datagen/demo_controls.h"
#include "datagen/demo_options.h"
#include "datagen/desktop_writer.h"
#include "datagen/language_files.h"
#include "gump/controls/hue_gump.h"
#include "gump/controls/simple_gumps.h"
#include "gump/desktop/macros.h"
#include "ingame/options_gump.h"
#include "language/language.h"

#include "support/files.h"
#include "support/test_env.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace optionstest {

using Lines = std::vector<std::string>;

// Tab 0 holds one item of every kind; tab 1 thirty check boxes; tab 2 a setting of the next start;
// tabs 4 and 9 their captions.
inline Lines standardLayout()
{
    Lines l = {"Restart to see it all.", "##", "#TAB0", "General", "Every kind",
               "Sound", "#CHECKBOX %Sound",
               "Tip", "#COLOR %ToolTipTextColor",
               "Innocent", "#HUE %HighlightColorInnocent",
               "Volume", "#SLIDER [0-255] %SoundVol",
               "Chat font", "#UNIFONT %ChatFontNumber",
               "Size", "#RADIO [640x480|800x600] %GamePlayWindowSize",
               "Caption", "#DUMMY",
               "##", "#TAB1", "Many", "Thirty boxes"};
    for (int i = 0; i < 30; ++i) l.insert(l.end(), {"Box " + std::to_string(i), "#CHECKBOX %Music"});
    l.insert(l.end(), {"##", "#TAB2", "Later", "At the next start", "Speakers", "#CHECKBOX %ReverseSpeakers$"});
    l.insert(l.end(), {"##", "#TAB4", "Macros", "Keys"});
    for (const char* c : {"Key", "with", "Shift", "Alt", "Ctrl", "Actions", "Seventh"})
        l.insert(l.end(), {c, "#DUMMY"});
    l.insert(l.end(), {"##", "#TAB9", "Filters", "Words"});
    for (const char* c : {"Filter", "Ignore", "Lock", "Change"}) l.insert(l.end(), {c, "#DUMMY"});
    l.push_back("#END");
    return l;
}

// The list's item tops on tab 0 (label lines 18 pixels high).
// The top of box i on tab 1.
constexpr int boxTop(int i) { return 104 + 19 * i; }
constexpr int kSoundTop = 104, kTipTop = 123, kInnocentTop = 142, kVolumeTop = 161, kFontTop = 200, kSizeTop = 294;

class OptionsTest : public gumptest::InputControlsTest {
public:
    Lines layout = standardLayout();
    std::string initialConfig = "Sound=on\nMusic=on\n";
    OptionsGump* window = nullptr;

    void SetUp() override
    {
        InputControlsTest::SetUp();
        config().TranslationServer = false;
        std::vector<int32_t> own = datagen::demoOptionsGumpIds();
        for (int32_t id : own) addGump(id, datagen::demoOptionsGumpPicture(id));
        for (int32_t id : datagen::demoControlGumpIds())
            if (std::find(own.begin(), own.end(), id) == own.end()) addGump(id, datagen::demoControlGumpPicture(id));
    }
    void TearDown() override
    {
        LanguageManager::shutdown();
        InputControlsTest::TearDown();
    }

    // The data files with the layout as the "options" section, the managers, "zq.cfg" and the
    // key names; an 800 x 600 screen.
    void start()
    {
        std::filesystem::create_directories(install.file("language"));
        extraFiles["language/langcode.iff"] = datagen::langCodeIff(datagen::standardLanguageCodes());
        datagen::SectionFile s;
        s.name = "options";
        for (const std::string& line : layout) s.texts.emplace_back(line.begin(), line.end());
        extraFiles["language/options.enu"] = datagen::sectionIff(s);
        startControls(800, 600);
        LanguageManager::startup();
        std::filesystem::create_directories(testkit::configDir());
        ASSERT_TRUE(writeClientFile("zq.cfg", initialConfig, false));
        ASSERT_TRUE(writeClientFile("keynames.txt", datagen::keyNamesText(datagen::pcKeyNames()), false));
        keyNames() = ParseKeyNames(datagen::keyNamesText(datagen::pcKeyNames()));
    }

    OptionsGump* open()
    {
        window = OpenOptionsGump();
        return window;
    }

    // The mouse at a point of the window's picture.
    void clickAt(int x, int y) { click(window->x + x, window->y + y); }
    void pressAt(int x, int y) { press(window->x + x, window->y + y); }
    void moveToAt(int x, int y) { moveTo(window->x + x, window->y + y); }
    void releaseAt(int x, int y) { release(window->x + x, window->y + y); }
    // A key pressed as the platform delivers it: its virtual key and its key message parameter.
    void pressKey(uint32_t vk)
    {
        platform::Event e;
        e.kind = platform::EventKind::KeyDown;
        e.wParam = vk;
        e.lParam = platform::keyMessageParam(vk, false, false, false);
        platform::postEvent(e);
        pump();
    }
    void cancel() { clickAt(170, 410); }
    void apply() { clickAt(264, 410); }
    void defaults() { clickAt(362, 410); }
    void okay() { clickAt(459, 410); }
    // The middle of tab i.
    void tab(int i) { clickAt(i < 5 ? 33 : window->width - 34, 45 + 66 * (i % 5) + 31); }

    static std::string cfg()
    {
        std::string text;
        readClientFile("zq.cfg", text);
        return text;
    }
    // The value of a key's line in "zq.cfg", or "(none)".
    static std::string cfgValue(const std::string& key)
    {
        for (const std::string& line : testkit::splitLines(cfg()))
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        return "(none)";
    }

    static CGump* modalBox() { return CGumpManager::modalGump(); }
    static std::string modalText()
    {
        CWaitingGump* box = CWaitingGump::From(CGumpManager::modalGump());
        return box ? std::string(box->text.data()) : std::string();
    }
    static void closeModal()
    {
        if (CGump* box = CGumpManager::modalGump()) delete box;
    }
    static std::string narrow(const char16_t* text) { return unicodeToUtf8(text); }
};

}  // namespace optionstest
