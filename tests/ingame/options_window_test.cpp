// The options window through the mouse: each kind of item changes its setting only on Apply (the
// configuration file after Cancel and after Apply), sliders and rows follow the mouse, the list
// scrolls by the bar's arrows and thumb, Defaults and Cancel, the hue picker's answers and its end
// with the window, Apply's stages (the messenger stores kept, the notice of a setting of the next
// start, the desktop), the window deleting itself from its buttons and a right click, and the
// macro that opens it.
#include "options_fixture.h"
#include "base/report.h"

#include "appstate/app.h"
#include "config/config_tables.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gump/text/input_control.h"
#include "gump/controls/button_gump.h"
#include "gump/desktop/desktop.h"
#include "gump/controls/edit_list.h"
#include "gump/desktop/macro_editor.h"
#include "gump/desktop/desktop_file.h"
#include "gump/controls/thumb_gump.h"

#include <cstdio>
#include <functional>

namespace {

using optionstest::OptionsTest;
using namespace optionstest;

std::string colourText(int32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", (v >> 7) & 0xF8, (v >> 2) & 0xF8, (v & 0x1F) << 3);
    return buf;
}

class OptionsWindow : public OptionsTest {
public:
    // Picks a cell of the open hue picker and closes it with its OK button; the hue it chose.
    int pickHue(int row, int column)
    {
        CHueGump* picker = OptionsGump::huePicker();
        EXPECT_NE(picker, nullptr);
        if (!picker) return -1;
        click(picker->x + CHueGump::kGridLeft + 8 * column + 3, picker->y + CHueGump::kGridTop + 8 * row + 5);
        int hue = picker->selectedHue;
        click(picker->x + 212, picker->y + 142);  // OK
        EXPECT_EQ(OptionsGump::huePicker(), nullptr);
        return hue;
    }
    template <class T>
    T* item(int tab, size_t index)
    {
        return dynamic_cast<T*>(window->tabItems(tab).at(index));
    }
};

TEST_F(OptionsWindow, EachKindOfItemChangesItsSettingOnlyOnApply)
{
    start();
    struct Case {
        const char* what;
        const char* key;
        // Edits the item with the mouse; returns the value its line must hold after Apply.
        std::function<std::string(OptionsWindow&)> edit;
        std::function<std::string()> held;  // the setting in memory
    };
    const std::vector<Case> cases = {
        {"check box", "Sound",
         [](OptionsWindow& t) {
             t.clickAt(72, kSoundTop + 3);
             return std::string("off");
         },
         [] { return std::to_string(config().Sound); }},
        {"slider", "SoundVol",
         [](OptionsWindow& t) {
             t.clickAt(70 + SliderOptionItem::barWidth() / 2, kVolumeTop + 18 + 6);
             return std::string("127");
         },
         [] { return std::to_string(config().SoundVol); }},
        {"font", "ChatFontNumber",
         [](OptionsWindow& t) {
             t.clickAt(80, kFontTop + 18 + 5);
             return std::string("0");
         },
         [] { return std::to_string(config().ChatFontNumber); }},
        {"choice", "GamePlayWindowSize",
         [](OptionsWindow& t) {
             t.clickAt(80, kSizeTop + 18 + 25 + 5);
             return std::string("800x600");
         },
         [] { return config().GamePlayWindowSize; }},
        {"colour", "ToolTipTextColor",
         [](OptionsWindow& t) {
             t.clickAt(75, kTipTop + 5);
             int hue = t.pickHue(2, 7);
             return colourText(HueManager::HueColors(hue)[16]);
         },
         [] { return std::to_string(config().ToolTipTextColor); }},
        {"hue", "HighlightColorInnocent",
         [](OptionsWindow& t) {
             t.clickAt(75, kInnocentTop + 5);
             return std::to_string(t.pickHue(1, 3));
         },
         [] { return std::to_string(config().HighlightHue[1]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fileBefore = cfg(), heldBefore = c.held();
        ASSERT_NE(open(), nullptr);
        std::string expected = c.edit(*this);
        cancel();
        EXPECT_EQ(CGumpManager::optionsGump(), nullptr);
        EXPECT_EQ(cfg(), fileBefore) << "Cancel writes nothing";
        EXPECT_EQ(c.held(), heldBefore) << "and changes nothing";

        ASSERT_NE(open(), nullptr);
        c.edit(*this);
        EXPECT_EQ(c.held(), heldBefore) << "edits stay in the window";
        apply();
        EXPECT_EQ(cfgValue(c.key), expected);
        EXPECT_NE(c.held(), heldBefore);
        closeModal();  // the size of the game area tells of the next start
        cancel();
        EXPECT_EQ(CGumpManager::optionsGump(), nullptr);
    }
    EXPECT_EQ(cfgValue("FullScreenRes"), "800x600") << "the screen follows a game area of 800x600";
}

TEST_F(OptionsWindow, RowsAndSlidersFollowTheMouseWhileItIsHeld)
{
    start();
    open();
    auto* volume = item<SliderOptionItem>(0, 3);
    ASSERT_NE(volume, nullptr);
    const int barY = kVolumeTop + 18 + 6;
    pressAt(70 + 10, barY);
    moveToAt(window->width - 20, barY + 60);  // past the bar's end, and off it
    update();
    EXPECT_EQ(volume->value, 255);
    moveToAt(20, barY);
    update();
    EXPECT_EQ(volume->value, 0);
    releaseAt(20, barY);
    moveToAt(300, barY);
    update();
    EXPECT_EQ(volume->value, 0) << "released: the slider stays";

    auto* size = item<RadioOptionItem>(0, 5);
    pressAt(80, kSizeTop + 18 + 5);
    moveToAt(80, kSizeTop + 300);  // below the last row: the last choice
    update();
    EXPECT_EQ(narrow(size->current.text()), "800x600");
    releaseAt(80, kSizeTop + 300);

    // A check box press just right of its box changes nothing.
    auto* sound = item<CheckboxOptionItem>(0, 0);
    int w = 0, h = 0;
    GumpArtGetSize(CheckboxOptionItem::kOffArt, &w, &h);
    uint8_t before = sound->ticked;
    clickAt(70 + w, kSoundTop + 2);
    EXPECT_EQ(sound->ticked, before);
    clickAt(70 + w - 1, kSoundTop + 2);
    EXPECT_NE(sound->ticked, before);
}

TEST_F(OptionsWindow, TheListScrollsByTheArrowsAndTheThumb)
{
    start();
    open();
    tab(1);
    ASSERT_EQ(window->currentTab, 1);
    EXPECT_EQ(window->lastFirst, 29);
    std::vector<OptionItem*> boxes = window->tabItems(1);
    ASSERT_EQ(boxes.size(), 30u);

    // Fifteen boxes of 19 pixels fit above 400; a press where the sixteenth would be does nothing.
    auto* sixteenth = static_cast<CheckboxOptionItem*>(boxes[15]);
    uint8_t ticked = sixteenth->ticked;
    clickAt(72, boxTop(15) + 3);
    EXPECT_EQ(sixteenth->ticked, ticked);
    auto* fifteenth = static_cast<CheckboxOptionItem*>(boxes[14]);
    ticked = fifteenth->ticked;
    clickAt(72, boxTop(14) + 3);
    EXPECT_NE(fifteenth->ticked, ticked);

    ASSERT_NE(window->scrollBar, nullptr);
    CThumbGump* thumb = window->scrollBar->thumb;
    const int trackTop = thumb->y;
    const int down = OptScrollBar::kDownArt;
    int aw = 0, ah = 0;
    GumpArtGetSize(down, &aw, &ah);
    const int downX = OptionsGump::kScrollBarX + aw / 2, downY = OptionsGump::kScrollBarY + OptionsGump::kScrollBarHeight - ah / 2;
    clickAt(downX, downY);
    EXPECT_EQ(window->firstShown, 1);
    EXPECT_GT(thumb->y, trackTop);
    for (int i = 0; i < 40; ++i) clickAt(downX, downY);
    EXPECT_EQ(window->firstShown, 29) << "scrolling stops at the last item";
    EXPECT_EQ(thumb->y, thumb->maxY) << "the thumb at the end of its track";
    // Now the first drawn box is the thirtieth: a press at the list's top reaches it.
    auto* last = static_cast<CheckboxOptionItem*>(boxes[29]);
    ticked = last->ticked;
    clickAt(72, kSoundTop + 3);
    EXPECT_NE(last->ticked, ticked);

    // The thumb dragged: the first shown item follows its position, held to the list.
    window->ScrollToThumb(0, 100);
    EXPECT_EQ(window->firstShown, 0);
    window->ScrollToThumb(50, 100);
    EXPECT_EQ(window->firstShown, 14);
    window->ScrollToThumb(100, 100);
    EXPECT_EQ(window->firstShown, 29);
    window->ScrollToThumb(400, 100);
    EXPECT_EQ(window->firstShown, 29);
    window->ScrollToThumb(5, 0);
    EXPECT_EQ(window->firstShown, 0);

    // Held on the bar, the arrow on that side of the thumb repeats: here the up arrow, above the
    // thumb at the track's end.
    window->ScrollToThumb(100, 100);
    const int barX = OptionsGump::kScrollBarX + aw / 2, barY = OptionsGump::kScrollBarY + 60;
    ASSERT_LT(window->scrollBar->y + barY - OptionsGump::kScrollBarY, window->scrollBar->y + thumb->y);
    pressAt(barX, barY);
    EXPECT_EQ(window->firstShown, 28);
    for (int i = 0; i < 20; ++i) update();
    EXPECT_LT(window->firstShown, 24);
    releaseAt(barX, barY);
    int stopped = window->firstShown;
    for (int i = 0; i < 20; ++i) update();
    EXPECT_EQ(window->firstShown, stopped);

    // Tabs 4 and 9 have no list to scroll.
    tab(4);
    EXPECT_EQ(window->lastFirst, 0);
    clickAt(downX, downY);
    EXPECT_EQ(window->firstShown, 0);
}

TEST_F(OptionsWindow, DefaultsAreShownButKeptOnlyByApply)
{
    config().SoundVol = 100;
    config().ChatFontNumber = 0;
    config().Sound = false;
    initialConfig = "Sound=off\nSoundVol=100\nChatFontNumber=0\n";
    start();
    open();
    defaults();
    EXPECT_EQ(item<SliderOptionItem>(0, 3)->value, 255);
    EXPECT_EQ(item<UnifontOptionItem>(0, 4)->value, 2);
    EXPECT_EQ(item<CheckboxOptionItem>(0, 0)->ticked, 1);
    cancel();
    EXPECT_EQ(cfg(), initialConfig);
    EXPECT_EQ(config().SoundVol, 100);
    EXPECT_FALSE(config().Sound);

    open();
    defaults();
    apply();
    EXPECT_EQ(config().SoundVol, 255);
    EXPECT_EQ(cfgValue("SoundVol"), "(none)") << "a value back at its default has no line";
    EXPECT_EQ(cfgValue("Sound"), "on");

    // On a tab whose values all are their defaults nothing changes.
    tab(1);
    window->defaultsChanged = 7;
    defaults();
    EXPECT_EQ(window->defaultsChanged, 0);
}

TEST_F(OptionsWindow, TheHuePickersAnswers)
{
    start();
    open();
    auto* tip = item<ColorOptionItem>(0, 1);
    const int32_t before = tip->value;

    // Right-clicked away, the picker chose nothing.
    clickAt(75, kTipTop + 5);
    CHueGump* picker = OptionsGump::huePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->x, 100);
    EXPECT_EQ(picker->y, 100);
    rightClick(picker->x + 40, picker->y + 40);
    EXPECT_EQ(OptionsGump::huePicker(), nullptr);
    EXPECT_EQ(tip->value, before);

    // One picker at a time: a second swatch waits for the first picker.
    clickAt(75, kTipTop + 5);
    picker = OptionsGump::huePicker();
    ASSERT_NE(picker, nullptr);
    auto* innocent = item<ColorOptionItem>(0, 2);
    int32_t innocentBefore = innocent->value;
    clickAt(75, kInnocentTop + 5);
    EXPECT_EQ(OptionsGump::huePicker(), picker);

    // The window goes with the picker open: the picker goes too and no item changes.
    cancel();
    EXPECT_EQ(CGumpManager::optionsGump(), nullptr);
    EXPECT_EQ(OptionsGump::huePicker(), nullptr);
    for (CGump* g = CGumpManager::head(); g; g = g->next) EXPECT_FALSE(g->IsHueGump());
    EXPECT_EQ(config().ToolTipTextColor, before);
    EXPECT_EQ(config().HighlightHue[1], innocentBefore);
}

TEST_F(OptionsWindow, AHueFromTheFileOutsideTheTableShowsTheFirstHue)
{
    config().HighlightHue[1] = 40000;
    start();
    open();
    auto* innocent = item<ColorOptionItem>(0, 2);
    EXPECT_EQ(innocent->swatchColour(), HueManager::HueColors(1)[16]);
    // The swatch's inside shows it (with the lowest bit set).
    const GumpBitmap* p = window->framePicture(0);
    EXPECT_EQ(p->pixels()[static_cast<size_t>(kInnocentTop + 6) * p->width + 70 + 8],
              static_cast<uint16_t>(HueManager::HueColors(1)[16] | 1));
    // The picker opens on it all the same.
    clickAt(75, kInnocentTop + 5);
    ASSERT_NE(OptionsGump::huePicker(), nullptr);
    rightClick(OptionsGump::huePicker()->x + 40, OptionsGump::huePicker()->y + 40);
    EXPECT_EQ(innocent->value, 40000) << "cancelled: the value stays";
}

TEST_F(OptionsWindow, ApplyKeepsTheMessengerStoresAndLogsItsStages)
{
    start();
    theApp().setWorldEntered(true);
    int resets = 0;
    desktopLinks().resetMessengerStores = [&resets] { ++resets; };
    desktopLinks().playerSerial = [] { return 0x1234u; };
    open();
    ZQReport::setDebugging(true);  // the stages are told at the debug level
    apply();
    EXPECT_EQ(resets, 0) << "the session goes on with its mail";
    const char* const stages[] = {"begin.", "handle generic items.", "handle macros.", "save macros.",
                                  "handle filters.", "save filters.", "save config options."};
    size_t at = 0;
    std::string text = log();
    for (const char* s : stages) {
        size_t found = text.find(std::string("OptionsGump::Apply: ") + s, at);
        ASSERT_NE(found, std::string::npos) << s;
        at = found;
    }
    EXPECT_EQ(modalBox(), nullptr) << "nothing waits for the next start";

    // The open window is part of the desktop; closed by Okay it is not.
    auto desktopKinds = [] {
        std::string bytes;
        readClientFile("desktop.zq1", bytes);
        DesktopFile file;
        std::vector<int> kinds;
        if (ReadDesktopFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file))
            for (const DesktopRecord& r : file.records) kinds.push_back(r.kind);
        return kinds;
    };
    std::vector<int> kinds = desktopKinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), DSK_CLIENTCFG), kinds.end());
    okay();
    EXPECT_EQ(CGumpManager::optionsGump(), nullptr);
    kinds = desktopKinds();
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), DSK_CLIENTCFG), kinds.end());

    CGumpManager::SaveDesktop();
    EXPECT_EQ(resets, 1) << "saving the desktop at log-out empties them";
    desktopLinks() = DesktopLinks{};
    theApp().setWorldEntered(false);
}

TEST_F(OptionsWindow, ASettingOfTheNextStartShowsTheNotice)
{
    start();
    open();
    tab(2);
    clickAt(72, kSoundTop + 3);
    apply();
    CWaitingGump* box = CWaitingGump::From(modalBox());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(narrow(box->unicodeText.data()), "Restart to see it all.");
    EXPECT_TRUE(GetBoolOptionValue(u"ReverseSpeakers$"));
    closeModal();
    apply();
    EXPECT_EQ(modalBox(), nullptr) << "applied again, nothing changed";
}

TEST_F(OptionsWindow, ButtonsAndARightClickCloseTheWindow)
{
    start();
    open();
    rightClick(window->x + 300, window->y + 300);
    EXPECT_EQ(CGumpManager::optionsGump(), nullptr);
    EXPECT_EQ(OpenOptionsGump(), OpenOptionsGump()) << "one window at a time";
    window = static_cast<OptionsGump*>(CGumpManager::optionsGump());
    okay();
    EXPECT_EQ(CGumpManager::optionsGump(), nullptr);

    // A right click on a control passes to the window, which goes with the control.
    ReplaceMacros({KeyMacro{}});  // a macro shows its (empty) row
    struct Place {
        int tab;
        std::function<CGump*(OptionsGump*)> control;
    };
    const Place places[] = {
        {OptionsGump::kMacroTab, [](OptionsGump* w) -> CGump* { return w->actionList->rows().at(0); }},
        {OptionsGump::kFilterTab, [](OptionsGump* w) -> CGump* { return w->ignoreList; }},
        {0, [](OptionsGump* w) -> CGump* { return w->scrollBar->thumb; }},
        {0, [](OptionsGump* w) -> CGump* { return w->scrollBar->downArrow; }},
        {0, [](OptionsGump* w) -> CGump* { return w->scrollBar; }},
    };
    for (const Place& p : places) {
        ASSERT_NE(open(), nullptr);
        tab(p.tab);
        CGump* control = p.control(window);
        // The bar itself is hit below its thumb (its top is the up arrow).
        int cx = 4, cy = control == window->scrollBar ? window->scrollBar->thumb->y + window->scrollBar->thumb->height + 8 : 4;
        control->GumpToScreenCoords(cx, cy);
        ASSERT_NE(CGumpManager::GetGumpAt(cx, cy, nullptr, false), window) << "the control is under the mouse";
        rightClick(cx, cy);
        EXPECT_EQ(CGumpManager::optionsGump(), nullptr) << "tab " << p.tab;
    }
}

TEST_F(OptionsWindow, TheMacroOfTheConfigurationOpensIt)
{
    start();
    theApp().inGame = true;  // macros open windows in the game
    KeyMacro m;
    m.actionCount = 1;
    m.actions[0] = MacroAction{macro::Open, macro::Configuration, ""};
    ReplaceMacros({m});
    CApp::StartMacro(0);
    CApp::StepMacro();
    CGump* g = CGumpManager::optionsGump();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->IsOptionsGump());
    EXPECT_EQ(g->x, (800 - g->width) / 2);
    EXPECT_EQ(g->y, (600 - 480) / 2);
}

TEST_F(OptionsWindow, TabsAndTheirPages)
{
    start();
    open();
    EXPECT_EQ(window->currentTab, 0);
    EXPECT_EQ(window->page, OptionsGump::kListPage);
    tab(4);
    EXPECT_EQ(window->currentTab, 4);
    EXPECT_EQ(window->page, OptionsGump::kMacroPage);
    tab(7);
    EXPECT_EQ(window->currentTab, 7);
    EXPECT_EQ(window->page, OptionsGump::kListPage);
    tab(9);
    EXPECT_EQ(window->page, OptionsGump::kFilterPage) << "no password lock";

    // The captions of tab 4 at their places, the seventh without one.
    int captions = 0;
    for (CGump* c = window->firstChild; c; c = c->next)
        if (c->debugName == std::string(CDumbGump::kDebugName) && c->page == OptionsGump::kMacroPage) ++captions;
    EXPECT_EQ(captions, 6);

    // A child of another page is neither drawn nor hit: the key entry shows on tab 4 only.
    tab(0);
    CGump* entry = window->keyEntry;
    int ex = 0, ey = 0;
    entry->GumpToScreenCoords(ex, ey);
    EXPECT_NE(CGumpManager::GetGumpAt(ex + 3, ey + 3, nullptr, false), entry);
    tab(4);
    EXPECT_EQ(CGumpManager::GetGumpAt(ex + 3, ey + 3, nullptr, false), entry);
}

}  // namespace
