// CFightingGump: the small window in which the player picks one of two fighting styles and, for the
// adjustable one, sets two values (0-100) with sliders. Apply and OK store the choice as the
// process-wide fighting-style state (CApp::warExtra: style, value 1, value 2) and send it in the
// war-mode message 0x72; Default picks the fixed style without sending. At most one is open.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>

class CButtonGump;
class CThumbGump;

class CFightingGump : public CGump {
public:
    static constexpr const char* kDebugName = "fightingstyle gump";
    static constexpr int32_t kArt = 2110, kMinimizedArt = 2131;
    static constexpr int32_t kAdjustableArt = 2111, kFixedArt = 2114, kSliderArt = 2117;
    static constexpr int32_t kCloseArt = 2119, kApplyArt = 2122, kDefaultArt = 2125, kOkArt = 2128;
    static constexpr int kSliderX = 92, kSlider1Y = 107, kSlider2Y = 150, kTrackEnd = 197;
    static constexpr int kAdjustableStyle = 1;

    CFightingGump(int x, int y);
    ~CFightingGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnChildChanged(CGump* child) override;
    bool IsFightingGump() const override { return true; }

    // The toggles and sliders show the process-wide state (a new window, and a war-mode message
    // that changed it).
    void ShowState();
    // Slider k (1 or 2): its value as Apply computes it, from its place on the track.
    int sliderValue(int k) const;
    // Slider k moves one pixel left or right, within its track, while it is shown.
    void NudgeSlider(int k, int step);

    CThumbGump* slider(int k) const { return k == 1 ? m_slider1 : m_slider2; }
    CButtonGump* fixedToggle() const { return m_fixed; }
    CButtonGump* adjustableToggle() const { return m_adjustable; }

    // The button callbacks (each gets the window).
    static void Apply(CGump* window);
    static void Ok(CGump* window);
    static void Default(CGump* window);

    // The open window, or null.
    static CFightingGump* open();

private:
    ClickTracker m_clicks;
    CThumbGump* m_slider1 = nullptr;
    CThumbGump* m_slider2 = nullptr;
    CButtonGump* m_fixed = nullptr;
    CButtonGump* m_adjustable = nullptr;
};

// Sends 0x72 with the player's war flag, the style and the two values.
void SendFightingStyle(int style, int value1, int value2);
// A fighting-style value as the client keeps it: within 0-100.
int ClampFightingValue(int value);
// Opens the window at (x, y), or raises the one that is open.
CFightingGump* OpenFightingGump(int x, int y);
// The same, centred over the game view.
CFightingGump* OpenFightingGumpCentred();
