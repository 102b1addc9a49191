// The whole client in this process in the demo world: the tip window's "Don't show again" label
// (font 9 in hue 648, the blue the spellbook's list and the skills' total use on parchment) reads
// on the demo's tip scroll. Contrast is measured as a screen reader of colours would: the ratio of
// the relative luminances of the letters and their ground, which tells a dark blue on a near-black
// sheet (a large distance in RGB, yet faint to the eye) from the same blue on parchment.
#include "demo_world_fixture.h"

#include "gfx/gump_art.h"
#include "gump/core/gump_manager.h"
#include "gump/core/tooltip_gump.h"
#include "gump/controls/toggle_control.h"
#include "ingame/tips_gump.h"

#include <cmath>
#include <map>

namespace {

// The relative luminance of a 5-5-5 colour (sRGB channels made linear).
double luminance(uint16_t c)
{
    auto linear = [](int v) {
        double s = v / 31.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((c >> 10) & 31) + 0.7152 * linear((c >> 5) & 31) + 0.0722 * linear(c & 31);
}

// The contrast ratio of two luminances, 1 (the same) to 21 (black and white).
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

class DemoTipLabel : public shardclient::DemoWorldTest {};

TEST_F(DemoTipLabel, DontShowAgainReadsOnTheTipScroll)
{
    startGame();
    if (HasFatalFailure()) return;
    auto* tip = new CTipsGump({"Double-click a chest to look inside it."}, true);
    CGumpManager::AddGump(tip);
    ASSERT_NE(tip->dontShowAgain, nullptr);
    CToggleControlGump* tick = tip->dontShowAgain;
    GumpBitmap* label = tick->framePicture(0);
    GumpBitmap* window = tip->framePicture(0);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(window, nullptr);
    // The label's letters: the pixels the label drew right of the tick's box; their ground: the
    // window's picture under the label (its most common colour there).
    const int boxWidth = GumpArtWidth(tick->artId);
    std::map<uint16_t, int> ground;
    double inkSum = 0;
    int ink = 0;
    for (int y = 0; y < label->height; ++y)
        for (int x = boxWidth; x < label->width; ++x) {
            const int wx = tick->x + x, wy = tick->y + y;
            ASSERT_LT(wx, window->width);
            ASSERT_LT(wy, window->height);
            ++ground[window->row(wy)[wx]];
            if (uint16_t c = label->row(y)[x]) ++ink, inkSum += luminance(c);
        }
    ASSERT_GT(ink, 60) << "the label's letters are drawn";
    uint16_t sheet = 0;
    int most = 0;
    for (const auto& [colour, n] : ground)
        if (n > most) most = n, sheet = colour;
    const double ratio = contrast(inkSum / ink, luminance(sheet));
    EXPECT_GE(ratio, 3.0) << "the label's letters on the ground of colour " << sheet;
    DestroyGump(tip);
    endGame();
}

}  // namespace
