// The fighting-style window end to end, the test shard playing the server's side step by step. The
// player opens it from the own paperdoll's button, picks the adjustable style, drags the second
// slider past its track's end and nudges the first below its start, and applies: 0x72 carries the
// war flag, style 1 and the values 0 and 100. The server's war-mode answer with a value above 100
// shows in the open window clamped to 100. Default followed by Close sends nothing and keeps the
// stored state; the window reopened shows it, and OK sends it and closes the window. The window is
// written to the desktop and made again from it.
#include "window_fixture.h"

#include "appstate/app.h"
#include "gfx/gump_art.h"
#include "gump/controls/button_gump.h"
#include "gump/desktop/desktop.h"
#include "gump/controls/thumb_gump.h"
#include "gfx/graphic_manager.h"
#include "ingame/fighting_gump.h"
#include "ingame/paperdoll_gump.h"
#include "platform/display.h"
#include "shard/world_messages.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;

class FightingStyle : public ShardWindowTest {};

TEST_F(FightingStyle, ApplySendsTheChoiceTheServersValuesAreClampedAndDefaultSendsNothing)
{
    std::string steps = sendLine(shard::openPaperdoll(kPlayer, "Wanderer", 0)) + "expect 0x72 timeout=60000\n" +
                        sendLine(shard::warMode(0, 1, 250, 30)) + "expect 0x72 timeout=60000\nwait-close\n";
    start(steps);
    if (HasFatalFailure()) return;
    EXPECT_EQ(theApp().warExtra[0], 4) << "the start-up's fixed style";

    const int dollX = screenSurfaces().width - GumpArtWidth(CPaperdollGump::kOwnPlaceArt);
    const int styleX = dollX + 185 + 20, styleY = CPaperdollGump::kStyleButtonY + 10;
    int vx = 0, vy = 0;
    CGumpManager::GameViewOffset(vx, vy);
    const int fx = vx + (GraphicManager::getGameplayWindowPixelWidth() - GumpArtWidth(CFightingGump::kArt)) / 2;
    const int fy = vy + (GraphicManager::getGameplayWindowPixelHeight() - GumpArtHeight(CFightingGump::kArt)) / 2;
    const int thumbW = GumpArtWidth(CFightingGump::kSliderArt), thumbH = GumpArtHeight(CFightingGump::kSliderArt);
    const int slider2X = fx + CFightingGump::kSliderX + thumbW / 2, slider2Y = fy + CFightingGump::kSlider2Y + thumbH / 2;
    auto button = [&](int bx, int by) { return std::pair<int, int>{fx + bx + 20, fy + by + 10}; };
    const auto adjustable = button(151, 64), apply = button(88, 178), deflt = button(151, 177);
    const auto close = button(25, 177), ok = button(213, 177);

    std::string script = clickAt(800, styleX, styleY) + screenshotAt(1300, dir.file("fixed.png")) +
                         clickAt(1500, adjustable.first, adjustable.second) +
                         clickAt(2000, adjustable.first, adjustable.second) +  // the choice stays on
                         dragFromTo(2500, slider2X, slider2Y, fx + 280, slider2Y) +
                         clickAt(4200, fx + 86, fy + 114) +  // the first slider's left arrow, at its start
                         clickAt(4600, apply.first, apply.second) + screenshotAt(5600, dir.file("echoed.png")) +
                         clickAt(5800, deflt.first, deflt.second) + clickAt(6300, close.first, close.second) +
                         clickAt(6800, styleX, styleY) + clickAt(7400, ok.first, ok.second) + "8400 quit\n";
    dues = {{700, 0x88, 1}, {5000, 0x72, 1}};
    runScript(script);
    if (HasFatalFailure()) return;
    frame("fixed.png");
    frame("echoed.png");

    std::vector<shard::Bytes> sent = received({0x72});
    ASSERT_EQ(sent.size(), 2u) << "Apply and OK; Default and Close send nothing";
    EXPECT_EQ(sent[0], (shard::Bytes{0x72, 0, 1, 0, 100})) << "the adjustable style, the values 0 and 100";
    ASSERT_EQ(sent[1].size(), 5u);
    EXPECT_EQ(sent[1][1], 0);
    EXPECT_EQ(sent[1][2], 1) << "the stored style, shown by the reopened window";
    EXPECT_EQ(sent[1][3], 100) << "the server's 250, clamped";
    EXPECT_NEAR(sent[1][4], 30, 1) << "the server's 30, through the slider's pixels";
    EXPECT_EQ(CFightingGump::open(), nullptr) << "OK closed the window";
    EXPECT_EQ(theApp().warExtra[0], 1);
    EXPECT_EQ(theApp().warExtra[1], 100);
    finish();
}

TEST_F(FightingStyle, TheWindowShowsTheStateAndComesBackFromTheDesktop)
{
    start("wait-close\n");
    if (HasFatalFailure()) return;
    theApp().warExtra[0] = 1;
    theApp().warExtra[1] = 100;
    theApp().warExtra[2] = 0;
    CFightingGump* f = OpenFightingGump(40, 50);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(OpenFightingGump(0, 0), f) << "one window at a time";
    EXPECT_EQ(f->adjustableToggle()->currentFrame, 1);
    EXPECT_EQ(f->fixedToggle()->currentFrame, 0);
    EXPECT_EQ(f->slider(1)->x, f->slider(1)->maxX);
    EXPECT_EQ(f->slider(2)->x, f->slider(2)->minX);
    EXPECT_TRUE(f->slider(1)->visible && f->slider(2)->visible);
    EXPECT_EQ(f->sliderValue(1), 100);
    for (int i = 0; i < 5; ++i) f->NudgeSlider(1, 1);
    EXPECT_EQ(f->slider(1)->x, f->slider(1)->maxX) << "stops at the track's end";
    f->NudgeSlider(1, -1);
    EXPECT_EQ(f->slider(1)->x, f->slider(1)->maxX - 1);
    // Clicking the choice that is on leaves it on.
    f->adjustableToggle()->currentFrame = 0;
    f->OnChildChanged(f->adjustableToggle());
    EXPECT_EQ(f->adjustableToggle()->currentFrame, 1);
    CFightingGump::Default(f);
    EXPECT_EQ(f->fixedToggle()->currentFrame, 1);
    EXPECT_EQ(f->adjustableToggle()->currentFrame, 0);
    EXPECT_FALSE(f->slider(1)->visible || f->slider(2)->visible);
    EXPECT_EQ(theApp().warExtra[0], 1) << "Default stores nothing";

    // Written with the desktop and made from it where it stood.
    f->x = 70;
    f->y = 80;
    CGumpManager::SaveDesktopAndSettings();
    delete f;
    ASSERT_EQ(CFightingGump::open(), nullptr);
    CGumpManager::LoadDesktop();
    ASSERT_NE(CFightingGump::open(), nullptr) << "the desktop's kind 7 record";
    EXPECT_EQ(CFightingGump::open()->x, 70);
    EXPECT_EQ(CFightingGump::open()->y, 80);
    finish();
}

}  // namespace
