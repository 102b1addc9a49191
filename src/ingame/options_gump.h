// OptionsGump: the settings window. Its ten tabs and their option items come from the layout text
// of the "options" language section; the macro tab (4) and the filter tab (9) carry controls the
// window builds itself. Every edit stays in the window until Apply or Okay; Cancel, a right click or
// closing the window leaves every setting, macro, list and password as it was. One window exists at
// a time (CGumpManager::optionsGump()); it opens for gump number 5000.
#pragma once

#include "base/unicode.h"
#include "gump/core/gump.h"
#include "gump/desktop/macros.h"
#include "ingame/option_items.h"
#include "ingame/options_layout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButtonGump;
class CDumbGump;
class CEditListGump;
class CHueGump;
class CInputControlGump;
class CMacroListGump;
class CToggleControlGump;
class CUnicodeEditListGump;

class OptionsGump : public CGump {
public:
    static constexpr const char* kDebugName = "OptionsGump";
    static constexpr int kHeight = 480;
    static constexpr int32_t kWidthArtA = 202, kWidthArtB = 203;
    static constexpr int kWidthExtra = 555;
    static constexpr int32_t kBackgroundArt = 2600;
    static constexpr int kBackgroundX = 50, kBackgroundWidth = 550, kBackgroundHeight = 450;
    static constexpr int kHeadingY = 20;
    static constexpr int kDescriptionX = 70, kDescriptionY = 50;
    static constexpr int kListTop = 104, kListBottom = 400;
    static constexpr int kScrollBarX = 565, kScrollBarY = 45, kScrollBarHeight = 360;
    static constexpr int kTabStep = 66, kTabTop = 45, kLeftTabX = 10, kRightTabInset = 57;
    static constexpr int kMacroTab = 4, kFilterTab = 9;

    // The window's pages: its panels show their children on their page only.
    enum Page : uint8_t {
        kListPage = 0,
        kMacroPage = 4,
        kFilterPage = 9,
        kNewPasswordPage = 50,
        kFilterLockPage = 60,
        kHiddenPage = 99,
    };
    // The values of the window's buttons (HandleButtonPress).
    enum Button : int32_t {
        kUnlock = 1,
        kRevealWords = 2,
        kChangePassword = 3,
        kCancelPassword = 4,
        kConfirmPassword = 5,
        kAddMacro = 10,
        kDeleteMacro = 11,
        kPreviousMacro = 12,
        kNextMacro = 13,
        kCancel = 20,
        kOkay = 21,
        kApply = 22,
        kDefaults = 23,
    };

    // Makes the window (not yet linked; CGumpManager::OpenGump links it and records it).
    static OptionsGump* Create();
    ~OptionsGump() override;

    void Draw(const Rect& rect) override;
    // Its picture's largest rectangle without a transparent pixel.
    Rect OpaqueArea() override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnChildChanged(CGump* child) override;
    void HandleButtonPress(int32_t value) override;
    bool IsOptionsGump() const override { return true; }

    // Every item, the macros and the filters are stored and saved; the desktop and the settings are
    // written (the session goes on: the messenger stores keep their mail); a restart notice shows
    // when a setting takes effect only at the next start.
    void Apply();
    void SelectTab(int tab);
    // One item down (or up) when there is one; the thumb follows.
    void ScrollBy(bool down);
    // The dragged thumb's position of its range: the first shown item follows it.
    void ScrollToThumb(int position, int range);
    // Draws the window's picture afresh: background, tabs, heading, description, the tab's items.
    void RedrawFrame();
    // The current tab's items return to their defaults (shown, not applied); on the filter tab the
    // profanity filter goes off and its word list is emptied.
    void ResetTabToDefaults();
    // The hue picker's answer for the pending colour item: a hue number, or -1 for none.
    void OnHuePicked(int hue);
    // A colour item opens the one hue picker and waits for it.
    void OpenHuePicker(ColorOptionItem* item, const char* settingName, int hue);
    static bool HuePickerOpen();
    static CHueGump* huePicker();

    // The macro tab shows the macro shown.
    void ShowMacro();
    // The key entry holds the focus (the window procedure then gives it every key).
    bool keyEntryFocused() const;
    // The window procedure recorded a key for the key entry.
    void KeyCaptured();

    // The items of a tab, in layout order.
    std::vector<OptionItem*> tabItems(int tab) const;

    // Fields, in their order.
    std::vector<std::unique_ptr<OptionItem>> items;
    std::array<UnicodeString, kOptionTabs> heading;
    std::array<UnicodeString, kOptionTabs> description;
    UnicodeString notice;
    int32_t currentTab = -1;
    int32_t firstShown = 0;
    int32_t lastFirst = 0;
    int32_t dragging = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    OptionItem* capturedItem = nullptr;
    int32_t capturedTop = 0;
    OptScrollBar* scrollBar = nullptr;
    // The filter tab.
    CInputControlGump* filterPasswordEntry = nullptr;
    CInputControlGump* newPasswordEntry = nullptr;
    CInputControlGump* repeatPasswordEntry = nullptr;
    CButtonGump* unlockButton = nullptr;
    CButtonGump* revealButton = nullptr;
    CButtonGump* changePasswordButton = nullptr;
    CButtonGump* cancelPasswordButton = nullptr;
    CButtonGump* confirmPasswordButton = nullptr;
    CEditListGump* ignoreList = nullptr;
    CToggleControlGump* obscenityBox = nullptr;
    CToggleControlGump* passwordLockBox = nullptr;
    CUnicodeEditListGump* wordList = nullptr;
    CDumbGump* wordListCaption = nullptr;
    std::string filterPassword;       // the password as the window holds it until Apply
    bool filterPasswordChanged = false;
    // The macro tab: the window's own copy of the macros and the one shown (-1: none).
    std::vector<KeyMacro> macros;
    int32_t shownMacro = -1;
    CMacroListGump* actionList = nullptr;
    CToggleControlGump* ctrlBox = nullptr;
    CToggleControlGump* altBox = nullptr;
    CToggleControlGump* shiftBox = nullptr;
    CInputControlGump* keyEntry = nullptr;
    uint8_t defaultsChanged = 0;

private:
    OptionsGump();
    void ParseLayout();
    void CreateButtons();
    void BuildFilterTab();
    void BuildMacroTab();
    // The labels of the tab's items as pictures at the tab's fixed places.
    void placeCaptions(int tab, uint8_t page, const int (*places)[2], int count);
    // Walks the current tab's drawn items as the picture lays them out: f(item, top, bottom).
    template <class F>
    void forEachShownItem(F f) const;
    CButtonGump* addButton(int x, int y, int32_t up, int32_t down, int32_t hover, int32_t value, bool autoRepeat,
                           uint8_t buttonPage);
    void macroButton(int32_t value);
    void filterButton(int32_t value);
    void resetFilterTab();
    void applyMacros();
    void applyFilters();
    static std::string keyName(const KeyMacro& macro);
};

// Opens the options window or raises the open one (the paperdoll's options button, the macro's
// Open Configuration, the help command); null when its art is missing.
OptionsGump* OpenOptionsGump();
