// CTipsGump: a text the server sends to read: a tip (with Previous and Next, which ask the server
// for the tip before or after, and a "Don't show again" tick) or a notice (shown once for each
// notice number). The text is broken into lines of 214 pixels in font 6 when it arrives; the
// window scrolls a page of them by its thumb or a press in its track.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <string>
#include <vector>

class CThumbGump;
class CToggleControlGump;

class CTipsGump : public CGump {
public:
    static constexpr const char* kDebugName = "tips gump";
    static constexpr int32_t kStripArt = 2080, kMinimizeArt = 2093, kResizeArt = 2094, kResizeHoverArt = 2095;
    static constexpr int32_t kThumbArt = 31, kUpArt = 2084, kDownArt = 2085, kRuleArt = 2091;
    static constexpr int32_t kTipHeadingArt = 2506, kNoticeHeadingArt = 2514;
    static constexpr int32_t kTipMinimizedArt = 2507, kNoticeMinimizedArt = 2515;
    static constexpr int32_t kPreviousArt = 2508, kNextArt = 2509, kTickOffArt = 2510, kTickOnArt = 2511;
    static constexpr int kHeight = 300;
    static constexpr int kFont = 6;
    static constexpr int kLineWidth = 214;
    static constexpr int kLineStep = 14;
    static constexpr int kMaxLines = 100;
    static constexpr size_t kMaxLineChars = 79;

    CTipsGump(std::vector<std::string> lines, bool isTip);
    ~CTipsGump() override;

    void Redraw();
    // A press in the thumb track at (x, y): a page of up to 10 lines back or forward.
    void TrackPress(int x, int y);

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    void OnThumbRelease(int position, int range, CGump* thumb) override { OnThumbDrag(position, range, thumb); }
    void Resize(int width, int height, int source) override;

    CToggleControlGump* dontShowAgain = nullptr;
    int32_t textLeft = 38, textTop = 68, textRight = 0, textBottom = 0;
    CThumbGump* slider = nullptr;
    std::vector<std::string> lines;
    int32_t topLine = 0;
    int32_t repeatPhase = 0;
    int32_t isTip = 0;

private:
    void placeSlider();
    ClickTracker m_clicks;
    bool m_trackHeld = false;
};

// The text's lines as the window shows them: paragraphs end at carriage returns; a paragraph wider
// than 214 pixels in font 6 is cut after its last whole word that fits (the space dropped), a word
// wider than the line inside it (keeping every letter); no line holds more than 79 characters;
// at most 100 lines.
std::vector<std::string> BreakTipLines(const std::string& text);

// The last tip shown (for Previous and Next): the setting LastTip.
int32_t& lastTipNumber();
