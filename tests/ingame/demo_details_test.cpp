// Details of the demo world a player meets in the first minutes, the whole client against the test
// shard playing the demo world: the paperdoll's name is drawn whole on its strip, the windows the
// demo's keys open have tooltips in words or none (never an invented placeholder), and the guard's
// lamp is no weapon (walking, the guard takes the unarmed gait), and the animations the demo's short
// "anim.idx" lacks are said in words, as no error.
#include "window_fixture.h"

#include "base/report.h"
#include "base/unicode.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/pixels.h"
#include "gfx/spans.h"
#include "ingame/paperdoll_gump.h"
#include "world/model/mobileanim.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace windowtest;

using DemoDetails = ShardWindowTest;

TEST_F(DemoDetails, ThePaperdollsNameIsDrawnWholeOnItsStrip)
{
    start();
    if (HasFatalFailure()) return;
    dues = {{1200, 0x88, 1}};
    runScript("1000 key F3\n1600 quit\n");
    if (HasFatalFailure()) return;
    CPaperdollGump* doll = CObjectManager::player ? PaperdollOf(*CObjectManager::player) : nullptr;
    ASSERT_NE(doll, nullptr) << "F3 opened the paperdoll";
    ASSERT_STREQ(doll->name(), "Wanderer");
    doll->Draw(Rect{0, 0, 0, 0});  // renders the picture if it waits to be
    const GumpBitmap* picture = doll->framePicture(0);
    ASSERT_NE(picture, nullptr);

    // The background alone, and the background with the name drawn on it unclipped: every pixel
    // of the name's ink stands in the paperdoll's picture.
    GumpBitmap* plain = NewGumpBitmap(picture->width, picture->height, "test plain");
    GumpBitmap* named = NewGumpBitmap(picture->width, picture->height, "test named");
    ASSERT_TRUE(plain && named);
    for (GumpBitmap* b : {plain, named}) {
        std::fill(b->pixels(), b->pixels() + static_cast<size_t>(b->width) * b->height, uint16_t{0});
        GumpArtDraw(CopySpan, CPaperdollGump::kOwnArt, 0, 0, b->pixels(), b->width, b->height);
    }
    FontManager::DrawstringBuf(CPaperdollGump::kNameX, 264, CPaperdollGump::kNameFont, CPaperdollGump::kNameHue,
                               doll->name(), CPaperdollGump::kNameWrap, named, Rect{0, 0, named->width, named->height},
                               0, CPaperdollGump::kNameLine, false);
    int ink = 0, missing = 0, lowest = 0;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            const size_t at = static_cast<size_t>(y) * picture->width + x;
            if (named->pixels()[at] == plain->pixels()[at]) continue;
            ++ink;
            lowest = y;
            if (picture->pixels()[at] != named->pixels()[at]) ++missing;
        }
    FreeGumpBitmap(plain, "test plain");
    FreeGumpBitmap(named, "test named");
    EXPECT_GT(ink, 20) << "the name has ink";
    EXPECT_EQ(missing, 0) << "pixels of the name's " << ink << " are cut (its lowest row " << lowest << ")";
    finish();
}

TEST_F(DemoDetails, TheWindowsOfTheDemoKeysHaveTooltipsInWordsOrNone)
{
    start();
    if (HasFatalFailure()) return;
    dues = {{1200, 0x88, 1}, {1500, 0x11, 1}};
    runScript("1000 key F3\n1300 move 150 150\n1400 key F4\n1700 key F6\n1900 key F9\n2400 quit\n");
    if (HasFatalFailure()) return;
    // The generator's invented texts read "SECTION text N [CODE]".
    auto placeholder = [](const std::string& t) {
        return t.find(" text ") != std::string::npos && !t.empty() && t.back() == ']' && t.find(" [") != std::string::npos;
    };
    int windows = 0, worded = 0;
    std::function<void(CGump*, int)> visit = [&](CGump* g, int depth) {
        for (; g; g = g->next) {
            if (depth == 0) ++windows;
            const int32_t number = g->GetTooltipNumber(0, 0);
            if (const UnicodeString* text = CGumpManager::GetTooltipText(number); text && text->length() > 0) {
                const std::string words = unicodeToUtf8(text->text());
                EXPECT_FALSE(placeholder(words)) << "tooltip " << number << " of a " << g->debugName << ": " << words;
                ++worded;
            }
            visit(g->firstChild, depth + 1);
        }
    };
    visit(CGumpManager::head(), 0);
    EXPECT_GE(windows, 4) << "the keys opened their windows";
    EXPECT_GT(worded, 5) << "the paperdoll's buttons say what they do";
    finish();
}

TEST_F(DemoDetails, TheGuardsLampIsNoWeapon)
{
    start();
    if (HasFatalFailure()) return;
    runScript("600 quit\n");
    if (HasFatalFailure()) return;
    auto* guard = static_cast<CMobile*>(CObjectManager::FindObject(f::kGuard));
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->layers[2], nullptr) << "the guard holds his lamp";
    EXPECT_EQ(guard->layers[2]->graphic, w::kLamp);
    const int body = guard->graphic;
    auto walking = [&](bool running) {
        const int32_t wasStanding = guard->standing;
        guard->standing = 0;
        int32_t index = 0;
        int frame = 0;
        ChooseAnimation(body, 3, 0, -1, 0, running, guard, index, frame);
        guard->standing = wasStanding;
        return index;
    };
    EXPECT_EQ(walking(false), AnimationIndex(body, 0, 3)) << "he walks as one with empty hands";
    EXPECT_EQ(walking(true), AnimationIndex(body, 2, 3)) << "and runs so";
    finish();
}

// A short index is normal, so the line is at the debug level (on here).
TEST_F(DemoDetails, AnAnimationPastTheShortIndexIsSaidInWordsAndIsNoError)
{
    ZQReport::setDebugging(true);
    start();
    if (HasFatalFailure()) return;
    // The player's sword has a worn animation the demo's "anim.idx" does not reach.
    runScript("600 quit\n");
    if (HasFatalFailure()) return;
    std::ifstream file(ZQReport::log().currentPath());
    ASSERT_TRUE(file.is_open()) << ZQReport::log().currentPath();
    int said = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.find("'anim.idx'") == std::string::npos) continue;
        EXPECT_EQ(line.rfind("ZQReport::debug: ", 0), 0u) << line;
        said += line.find("so item") != std::string::npos;
    }
    EXPECT_GT(said, 0) << "the animation past the index is named";
    finish();
}

}  // namespace
