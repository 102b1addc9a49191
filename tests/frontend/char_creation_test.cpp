// Character creation end to end, the whole client against the serving shard on loopback: the
// character list's New, a profession of the demo's "prof.txt", the name typed on the creation
// screen, a start city chosen by a double click on its name, the tutorial's last Next; the shard
// reads the create request (its bytes are checked field by field), takes the name and enters the
// world with the new character. The creation screen's preview is checked by its pixels, and the
// map's cities by the rules of the free choice and of the server's list. The screens keep inside
// their frames at both window sizes, and a colour picked leaves the next click to the screen.
#include "front_client_fixture.h"

#include "datagen/demo_creation.h"
#include "datagen/demo_mobiles.h"
#include "shard/login_road.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "config/config.h"
#include "frontend/char_creation.h"
#include "frontend/new_character.h"
#include "frontend/profession_gump.h"
#include "frontend/start_city.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/skill_names.h"
#include "gfx/spans.h"
#include "gump/core/gump_manager.h"
#include "gump/controls/hue_gump.h"
#include "gump/controls/list_box.h"
#include "gump/controls/simple_gumps.h"
#include "gump/text/input_control.h"
#include "platform/display.h"
#include "platform/window.h"

#include "support/png_reader.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

class CharacterCreation : public fronttest::ServedFrontClient {
public:
    testkit::TempDir dir{"zqcreation"};

    testkit::RgbImage frame(const std::string& name)
    {
        if (const char* keep = std::getenv("ZQ_KEEP_FRAMES"))
            std::filesystem::copy_file(dir.file(name), std::string(keep) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        testkit::RgbImage image;
        EXPECT_TRUE(testkit::readPng(dir.file(name), image, nullptr));
        return image;
    }
    static bool pixelIs(const testkit::RgbImage& image, int x, int y, uint16_t colour555)
    {
        uint8_t rgb[3];
        platform::pixelToRgb(colour555, platform::PixelFormat::Rgb555, rgb);
        return x >= 0 && y >= 0 && x < image.width && y < image.height && std::memcmp(image.at(x, y), rgb, 3) == 0;
    }
    // The colour a pixel of gump art shows under a hue (0: as it is), through the client's own span.
    static uint16_t hued(int32_t art, int x, int y, int hue)
    {
        uint16_t source = GumpArtHitTest(art, x, y), out = 0;
        if (hue <= 0) return source;
        SetSpanHue(hue);
        HueKeyedSpan(&out, &source, 1);
        return out;
    }
    // The log-in, then New, the Scholar and next: the look screen stands from about 5.8 s.
    static std::string toTheLookScreen()
    {
        return logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) +
               "4000 click 234 358\n4600 click 530 209\n5200 click 616 456\n";
    }
    // The client run to the looks screen of the male default and left there; its creation screen.
    CCharCreationGump* atTheLookScreen()
    {
        startClient(serving->loginPort());
        runScript(toTheLookScreen() + "6200 quit\n");
        auto* creation = static_cast<CCharCreationGump*>(frontScreens().creationScreen);
        EXPECT_TRUE(creation && creation->sex == 0 && creation->framePicture(0)) << "the male default's looks screen";
        return creation && creation->sex == 0 && creation->framePicture(0) ? creation : nullptr;
    }
    // The first-shown hue of a picker of the mode, as the creation screen starts it.
    static int startHue(int mode) { return CHueControl(0, 0, 125, 280, mode, nullptr, 3604, false).selectedValue; }
};

TEST_F(CharacterCreation, NewLeadsThroughProfessionLookAndCityIntoTheWorld)
{
    // The character list's New (under its first corner), Scholar (the second top-level button),
    // next; the name typed, next; Cinderfall (city 2) double-clicked; the tutorial's next.
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword);
    script += "4000 click 234 358\n";
    script += "4600 click 530 209\n";
    script += "5000 screenshot " + dir.file("profession.png") + "\n";
    script += "5200 click 616 456\n";
    script += "5800 click 300 78\n";
    script += "6000 text Ravena\n";
    script += "6400 screenshot " + dir.file("creation.png") + "\n";
    script += "6600 click 616 456\n";
    script += "7200 screenshot " + dir.file("map.png") + "\n";
    script += "7400 click 180 200\n7500 click 180 200\n";
    script += "8200 screenshot " + dir.file("tutorial.png") + "\n";
    script += "8400 click 616 456\n";
    script += "11000 screenshot " + dir.file("world.png") + "\n11500 quit\n";
    startClient(serving->loginPort());
    runScript(script);
    ASSERT_TRUE(theApp().inGame) << "the new character entered the world";
    EXPECT_EQ(config().PlayerName, "Ravena");
    EXPECT_EQ(config().DefaultChar, 1) << "the demo account's character holds slot 0";
    const std::string title = platform::window()->title();
    EXPECT_NE(title.find("Ravena"), std::string::npos) << title;
    EXPECT_EQ(frontScreens().professionScreen, nullptr);
    EXPECT_EQ(frontScreens().creationScreen, nullptr);
    EXPECT_EQ(frontScreens().startCityScreen, nullptr);
    EXPECT_EQ(frontScreens().tutorial, nullptr);

    // The map offers only the cities of the choice and of the server's list.
    int w = 0, h = 0, b = 0;
    ASSERT_TRUE(FontManager::GetStringExtent(CCorvMapGump::kFont, kStartCityTable[0].name, &w, &h, &b));
    professionFreeChoice() = false;
    EXPECT_EQ(CCorvMapGump::CityAt(kStartCityTable[0].x + 1, kStartCityTable[0].y), -1) << "free choice only";
    EXPECT_EQ(CCorvMapGump::CityAt(kStartCityTable[2].x + 1, kStartCityTable[2].y), 2);
    professionFreeChoice() = true;
    EXPECT_EQ(CCorvMapGump::CityAt(kStartCityTable[0].x + 1, kStartCityTable[0].y), 0);
    const auto cities = theApp().startCities;
    theApp().startCities.resize(3);
    EXPECT_FALSE(CCorvMapGump::CityShown(4)) << "no entry of the server's list stands for it";
    EXPECT_EQ(CCorvMapGump::CityAt(kStartCityTable[4].x + 1, kStartCityTable[4].y), -1);
    theApp().startCities = cities;
    professionFreeChoice() = false;
    const int skin = startHue(0), hair = startHue(1), beard = startHue(2), shirt = startHue(3), pants = startHue(4);

    // The preview of the male default: the body in the skin hue, the shirt over it in its hue, the
    // short hair in the hair hue.
    testkit::RgbImage creation = frame("creation.png");
    const int px = CCharCreationGump::kPreviewX, py = CCharCreationGump::kPreviewY;
    EXPECT_TRUE(pixelIs(creation, px + 24, py + 100, hued(CCharCreationGump::kMaleBody, 24, 100, skin))) << "an arm";
    EXPECT_TRUE(pixelIs(creation, px + 45, py + 80, hued(CCharCreationGump::kMaleShirt, 45, 80, shirt))) << "the chest";
    EXPECT_TRUE(pixelIs(creation, px + 45, py + 180, hued(CCharCreationGump::kPants, 45, 180, pants))) << "a leg";
    const int32_t hairArt = HairPreviewArt(8251, 0);
    EXPECT_TRUE(pixelIs(creation, px + 45, py + 12, hued(hairArt, 45, 12, hair))) << "the hair";
    const uint16_t marker = GumpArtHitTest(1210, 3, 3), unselected = GumpArtHitTest(1209, 3, 3);
    const std::string scholarSkill = skillNames().count > 12 ? std::string(skillNames().names[12]) : std::string();

    // The character in the world is the one made: its body and skin, its hair and clothes in the
    // hues picked, at Cinderfall's place on the island.
    CPlayerMobile* player = CObjectManager::player;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->graphic, 400) << "the male body";
    EXPECT_EQ(player->hue, skin + 1);
    const shard::IslandSpot cinderfall = shard::startCitySpot(2);
    EXPECT_EQ(player->locX, cinderfall.x);
    EXPECT_EQ(player->locY, cinderfall.y);
    auto worn = [&](int layer) -> const CDynamicObj* { return player->layers[layer]; };
    ASSERT_NE(worn(datagen::demomobiles::kHairLayer), nullptr);
    EXPECT_EQ(worn(datagen::demomobiles::kHairLayer)->graphic, 8251) << "the short hair";
    EXPECT_EQ(worn(datagen::demomobiles::kHairLayer)->hue, hair + 1);
    ASSERT_NE(worn(datagen::demomobiles::kTunicLayer), nullptr);
    EXPECT_EQ(worn(datagen::demomobiles::kTunicLayer)->hue, shirt + 1);
    ASSERT_NE(worn(datagen::demomobiles::kTrousersLayer), nullptr);
    EXPECT_EQ(worn(datagen::demomobiles::kTrousersLayer)->hue, pants + 1);
    EXPECT_EQ(worn(datagen::demomobiles::kFacialHairLayer), nullptr) << "no facial hair chosen";
    stopClient();

    // The request the shard read, field by field.
    std::vector<shard::Bytes> received = serving->game().received();
    const shard::Bytes* create = nullptr;
    for (const shard::Bytes& m : received)
        if (!m.empty() && m[0] == 0x00) create = &m;
    ASSERT_NE(create, nullptr);
    const shard::Bytes& m = *create;
    ASSERT_EQ(m.size(), kCreateCharacterLength);
    auto be16 = [&m](size_t at) { return static_cast<int>(m[at] << 8 | m[at + 1]); };
    EXPECT_EQ(be16(5), 0xFFFF);
    EXPECT_EQ(be16(7), 0xFFFF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[10])), "Ravena");
    for (size_t i = 16; i < 40; ++i) EXPECT_EQ(m[i], 0) << "the name's field is padded with zeros";
    // Sex, the Scholar's statistics and skills (the file's Cartography 12, Inscription 23 and
    // EvaluateIntelligence 16).
    EXPECT_EQ(shard::Bytes(m.begin() + 70, m.begin() + 80), (shard::Bytes{0, 10, 15, 40, 12, 50, 23, 30, 16, 20}));
    EXPECT_EQ(be16(80), skin + 1);
    EXPECT_EQ(be16(82), 8251) << "the short hair";
    EXPECT_EQ(be16(84), hair + 1);
    EXPECT_EQ(be16(86), 0) << "no facial hair";
    EXPECT_EQ(be16(88), beard + 1);
    EXPECT_EQ(m[90], 0) << "the demo shard's id";
    EXPECT_EQ(m[91], 2) << "Cinderfall's value in the shard's list";
    EXPECT_EQ(shard::Bytes(m.begin() + 92, m.begin() + 96), (shard::Bytes{0, 0, 0, 1})) << "slot 1";
    EXPECT_EQ(be16(100), shirt + 1);
    EXPECT_EQ(be16(102), pants + 1);

    // The screens as the player saw them.
    testkit::RgbImage map = frame("map.png"), tutorial = frame("tutorial.png"), world = frame("world.png");
    EXPECT_TRUE(pixelIs(map, kStartCityTable[2].markX + 3, kStartCityTable[2].markY + 3, marker))
        << "the selected city's marker";
    EXPECT_TRUE(pixelIs(map, kStartCityTable[3].markX + 3, kStartCityTable[3].markY + 3, unselected));
    EXPECT_FALSE(pixelIs(map, kStartCityTable[0].markX + 3, kStartCityTable[0].markY + 3, unselected))
        << "a free-choice city is not drawn for a profession";
    // The Scholar's first skill by the name the skills data gives it, at its row.
    ASSERT_FALSE(scholarSkill.empty());
    testkit::RgbImage profession = frame("profession.png");
    int ink = 0;
    for (int y = 258; y < 276; ++y)
        for (int x = 360; x < 440; ++x) ink += profession.at(x, y)[0] > profession.at(x, y)[1] + 60;
    EXPECT_GT(ink, 20) << "the name of " << scholarSkill;
    int green = 0;
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x) green += world.at(x, y)[1] > world.at(x, y)[0] + 16;
    EXPECT_GT(green, world.width * world.height / 4) << "the island";
    // The first tutorial page with its heading laid over the picture in the text's colour.
    int heading = 0;
    for (int y = 40; y < 70; ++y)
        for (int x = 40; x < 300; ++x) heading += pixelIs(tutorial, x, y, MakeColor16(255, 240, 160));
    EXPECT_GT(heading, 20);
}

// The creation screens at both window sizes stay inside their frames: right of the profession
// screen's parchment (x 626 on) the screens show what the character list showed there (no slider
// track, no profession button, nothing left behind by one), and the side buttons down the left
// edge leave the creation screen's left panel and the start-city map clear.
class CreationLayout : public CharacterCreation, public testing::WithParamInterface<const char*> {};

TEST_P(CreationLayout, TheScreensStayInsideTheirFrames)
{
    const std::string size = GetParam();
    const std::string cfg = testkit::configDir() + "/zq.cfg";
    ASSERT_TRUE(testkit::writeTextFile(cfg, testkit::readTextFile(cfg) + "GamePlayWindowSize=" + size + "\r\n"));
    // The list; New and the top level; Scholar (its sliders); next and the name; next to the map.
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword);
    script += "3900 screenshot " + dir.file("list.png") + "\n";
    script += "4000 click 234 358\n";
    script += "4500 screenshot " + dir.file("top.png") + "\n";
    script += "4600 click 530 209\n";
    script += "5000 screenshot " + dir.file("leaf.png") + "\n";
    script += "5200 click 616 456\n";
    script += "5800 click 300 78\n6000 text Ravena\n";
    script += "6400 screenshot " + dir.file("creation.png") + "\n";
    script += "6600 click 616 456\n";
    script += "7200 screenshot " + dir.file("map.png") + "\n7400 quit\n";
    startClient(serving->loginPort());
    runScript(script);
    ASSERT_NE(frontScreens().startCityScreen, nullptr) << "the creation screens led to the map";
    // The edge pixels the side buttons would cover, as the art draws them.
    const uint16_t panelEdge = GumpArtHitTest(3603, 1, 4);
    uint16_t mapEdge[4] = {};
    const int sideRows[4] = {156, 215, 278, 420};
    for (int i = 0; i < 4; ++i) mapEdge[i] = GumpArtHitTest(CCorvMapGump::kMapArt, 1, sideRows[i] - 49);
    stopClient();

    const testkit::RgbImage list = frame("list.png");
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%dx%d", &w, &h), 2);
    ASSERT_EQ(list.width, w);
    for (const char* name : {"top.png", "leaf.png", "creation.png", "map.png"}) {
        const testkit::RgbImage shown = frame(name);
        ASSERT_EQ(shown.width, list.width) << name;
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 90; y < 440; ++y)
            for (int x = 627; x < list.width; ++x)
                if (std::memcmp(shown.at(x, y), list.at(x, y), 3) != 0 && differing++ == 0) firstX = x, firstY = y;
        EXPECT_EQ(differing, 0) << name << " at " << size << ": drawn right of the frame first at " << firstX << ","
                                << firstY;
    }
    const testkit::RgbImage creation = frame("creation.png"), map = frame("map.png");
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(pixelIs(creation, 83, sideRows[i], panelEdge)) << "the left panel's edge at y " << sideRows[i];
        EXPECT_TRUE(pixelIs(map, 58, sideRows[i], mapEdge[i])) << "the map's left edge at y " << sideRows[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CreationLayout, testing::Values("640x480", "800x600"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// A colour picked on the creation screen leaves the mouse to the next press: the name field takes
// the typing, the sex button toggles and next opens the map.
TEST_F(CharacterCreation, APickedColourLeavesTheNextClickToTheScreen)
{
    std::string script = toTheLookScreen();
    // The "Skin Tone" panel opens the skin picker; a press on its grid picks and hides it.
    script += "5800 ldown 550 160\n5950 lup 550 160\n";
    script += "6200 ldown 540 250\n6350 lup 540 250\n";
    script += "6600 click 300 78\n6700 text Ravena\n";
    script += "7000 click 340 420\n";
    script += "7400 click 616 456\n";
    script += "8000 quit\n";
    startClient(serving->loginPort());
    runScript(script);
    auto* creation = static_cast<CCharCreationGump*>(frontScreens().creationScreen);
    ASSERT_NE(creation, nullptr);
    CHueControl grid(489, 138, 125, 280, 0, nullptr, 3604, false);
    grid.visible = 1;
    grid.OnLButtonDown(540 - 489, 250 - 138);
    EXPECT_EQ(creation->hues[CCharCreationGump::kSkin], grid.selectedValue) << "the cell pressed";
    EXPECT_FALSE(creation->pickers[CCharCreationGump::kSkin]->visible);
    EXPECT_EQ(std::string(creation->nameField->GetText()), "Ravena") << "the click after the pick focused the name field";
    EXPECT_EQ(creation->sex, 1) << "the sex button toggled";
    EXPECT_FALSE(creation->visible);
    ASSERT_NE(frontScreens().startCityScreen, nullptr) << "next opened the map";
    EXPECT_TRUE(frontScreens().startCityScreen->visible);
    EXPECT_EQ(newCharacter().name, "Ravena");
    stopClient();
}

// A right click on the tutorial's picture, which does nothing with it, leaves the mouse free: one
// click on its Next then leads into the world.
TEST_F(CharacterCreation, ARightClickOnTheTutorialLeavesOneClickToItsNext)
{
    // The name typed, next; Cinderfall double-clicked on the map; a right click on the tutorial.
    std::string script = toTheLookScreen() + "5800 click 300 78\n6000 text Ravena\n6600 click 616 456\n";
    script += "7400 click 180 200\n7500 click 180 200\n";
    script += "8200 rclick 320 240\n";
    script += "8400 click 616 456\n";
    script += "11000 quit\n";
    startClient(serving->loginPort());
    runScript(script);
    const bool tutorialShown = frontScreens().tutorial != nullptr;
    const bool inWorld = theApp().inGame;
    stopClient();
    EXPECT_FALSE(tutorialShown) << "the one click on Next left the tutorial";
    EXPECT_TRUE(inWorld) << "and the new character entered the world";
}

// The hair styles' drop-down list goes with its screen: Escape on the looks screen (back to the
// professions) closes it, and a later click where its rows stood changes no hair; the screen
// shown again by Next has no list over it and the hair it had.
class CreationList : public fronttest::WaitingFrontClient {
public:
    static int openLists()
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) n += dynamic_cast<CDropDownListBoxGump*>(g) != nullptr;
        return n;
    }
};

TEST_F(CreationList, TheStyleListGoesWhenItsScreenGoesBack)
{
    std::string script = CharacterCreation::toTheLookScreen() + "6000 click 206 164\n";
    script += "6400 key Esc\n6800 click 112 190\n7200 click 616 456\n7800 quit\n";
    int whileOpen = -1, afterEscape = -1;
    waits.push_back({6200, [&] {
        if (whileOpen < 0) whileOpen = openLists();
        return true;
    }});
    waits.push_back({6600, [&] {
        if (afterEscape < 0) afterEscape = openLists();
        return true;
    }});
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    auto* creation = static_cast<CCharCreationGump*>(frontScreens().creationScreen);
    ASSERT_NE(creation, nullptr);
    EXPECT_EQ(whileOpen, 1) << "the click on the selector's arrow opened the list";
    EXPECT_EQ(afterEscape, 0) << "Escape took the list with its screen";
    EXPECT_EQ(openLists(), 0);
    EXPECT_TRUE(creation->visible) << "Next showed the looks screen again";
    EXPECT_EQ(creation->hairItem, 8251) << "the click after Escape picked no style";
    EXPECT_EQ(std::string(creation->hairSelector->GetText()), "Short");
    stopClient();
}

// The free choice starts its three skills unchosen (-1, not skill 0): Next with a slot left as
// "Click here" asks for three unique skills and opens nothing, where a slot that became 0 would
// send the first skill of the table that the player never picked.
TEST_F(CharacterCreation, TheFreeChoiceLeavesNoSkillChosenUntilThePlayerPicksOne)
{
    startClient(serving->loginPort());
    runScript(logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) +
              "4000 click 234 358\n4600 click 530 288\n5200 quit\n");
    auto* screen = static_cast<CProfessionGump*>(frontScreens().professionScreen);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(professionFreeChoice()) << "the free-choice button";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->chosen[i], -1) << "slot " << i;
    screen->chosen[0] = 5;
    screen->chosen[1] = 7;
    CProfessionGump::NextButton(screen);
    EXPECT_EQ(frontScreens().creationScreen, nullptr) << "Next opened nothing";
    EXPECT_FALSE(screen->visible) << "hidden under the box";
    CGump* box = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsWaitingGump()) box = g;
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(static_cast<CWaitingGump*>(box)->text.data(), "You must have three unique skills chosen!");
    stopClient();
}

// The preview takes each hue as a table entry, the first (0) among them: the body is copied as it
// is for entry 0, the hair only for -1 (no hue); the shirt and the hair take entry 0's colours.
TEST_F(CharacterCreation, ThePreviewHuesEntryZeroAndLeavesOnlyNoHueUnhued)
{
    CCharCreationGump* creation = atTheLookScreen();
    ASSERT_NE(creation, nullptr);
    const GumpBitmap* p = creation->framePicture(0);
    auto entry = [](int32_t art, int x, int y, int index) {
        uint16_t source = GumpArtHitTest(art, x, y), out = 0;
        SetSpanHue(index);
        HueKeyedSpan(&out, &source, 1);
        return out;
    };
    const int px = CCharCreationGump::kPreviewX, py = CCharCreationGump::kPreviewY;
    const int32_t hairArt = HairPreviewArt(8251, 0);
    struct Case {
        const char* what;
        int picker, hue;
        int32_t art;
        int x, y;
        bool plain;
    };
    const Case cases[] = {
        {"hair, entry 0", CCharCreationGump::kHair, 0, hairArt, 45, 12, false},
        {"hair, no hue", CCharCreationGump::kHair, -1, hairArt, 45, 12, true},
        {"shirt, entry 0", CCharCreationGump::kShirt, 0, CCharCreationGump::kMaleShirt, 45, 80, false},
        {"body, entry 0", CCharCreationGump::kSkin, 0, CCharCreationGump::kMaleBody, 24, 100, true},
        {"body, entry 5", CCharCreationGump::kSkin, 5, CCharCreationGump::kMaleBody, 24, 100, false},
    };
    for (const Case& c : cases) {
        const int32_t keep = creation->hues[c.picker];
        creation->hues[c.picker] = c.hue;
        creation->RedrawPreview();
        const uint16_t got = p->pixels()[(py + c.y) * p->width + px + c.x];
        const uint16_t plain = GumpArtHitTest(c.art, c.x, c.y);
        ASSERT_NE(plain, 0) << c.what << ": a pixel of the art";
        EXPECT_EQ(got, c.plain ? plain : entry(c.art, c.x, c.y, c.hue)) << c.what;
        if (!c.plain) {
            EXPECT_NE(got, plain) << c.what << ": the hue shows";
        }
        creation->hues[c.picker] = keep;
    }
    stopClient();
}

// The hair selector (font 9) and the facial-hair selector (font 1) show every style, each name
// ending left of the drop-down arrow: whole where it fits, else cut and ended with "..." (the arrow
// is drawn over the field's text, and "Short beard/moustache" is wider than the field).
TEST_F(CharacterCreation, TheStyleSelectorsShowEachNameLeftOfTheirArrow)
{
    startClient(serving->loginPort());
    runScript(toTheLookScreen() + "6400 quit\n");
    auto* creation = static_cast<CCharCreationGump*>(frontScreens().creationScreen);
    ASSERT_NE(creation, nullptr);
    CLoginInputGump* hair = creation->hairSelector;
    CLoginInputGump* beard = creation->facialHairSelector;
    ASSERT_TRUE(hair && beard);
    EXPECT_EQ(hair->font, 9) << "the hair selector writes in font 9";
    EXPECT_EQ(beard->font, 1) << "the facial-hair selector in font 1";
    int shortened = 0;
    auto check = [&](CLoginInputGump* field, const char* name) {
        const std::string shown = field->GetText();
        const int arrowLeft = field->width - GumpArtWidth(field->iconArt) - 3;
        ASSERT_GT(GumpArtWidth(field->iconArt), 0) << name;
        const int right = field->leftMargin + FontManager::GetStringWidthN(field->font, static_cast<int>(shown.size()),
                                                                          shown.c_str());
        EXPECT_LE(right, arrowLeft) << name << " shown as \"" << shown << "\" runs under the arrow";
        if (shown != name) {
            ++shortened;
            ASSERT_GE(shown.size(), 4u) << name;
            EXPECT_EQ(shown.substr(shown.size() - 3), "...") << name;
            const std::string kept = shown.substr(0, shown.size() - 3);
            EXPECT_EQ(std::string(name).substr(0, kept.size()), kept) << name << " shown as \"" << shown << "\"";
            EXPECT_GE(kept.size(), 8u) << name << ": too little of it is left";
        }
    };
    for (int sex = 0; sex < 2; ++sex) {
        creation->sex = sex;
        for (int i = 0; i < (sex ? kHairStyles : kMaleHairStyles); ++i) {
            creation->hairStyle = i;
            creation->hairItem = kHairStyleTable[i].item;
            creation->RedrawPreview();
            check(hair, kHairStyleTable[i].name);
        }
    }
    creation->sex = 0;
    for (int i = 0; i < kFacialHairStyles; ++i) {
        creation->facialHairStyle = i;
        creation->facialHairItem = kFacialHairTable[i].item;
        creation->RedrawPreview();
        check(beard, kFacialHairTable[i].name);
    }
    // The two beard-and-moustache names are the ones too wide for the demo's font.
    EXPECT_GE(shortened, 1);
    stopClient();
}

// The five colour swatches show the hues picked for them, each in the first colour of its ramp: a
// visible shade, and no two alike. Every hue the five grids offer starts at a colour that is not black.
TEST_F(CharacterCreation, TheColourSwatchesShowTheirHuesInDistinctColours)
{
    std::string script = toTheLookScreen();
    // Each panel opens its picker over the panels; a press on the grid picks a cell and hides it:
    // an orange skin, a red shirt, cyan pants, yellow hair and a blue beard.
    const int pick[5][2] = {{528, 155}, {602, 170}, {584, 240}, {500, 183}, {521, 330}};
    int t = 5800;
    // A press at time t and its release 100 ms later, at one point.
    auto press = [](int t, int x, int y) {
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return std::to_string(t) + " ldown" + at + std::to_string(t + 100) + " lup" + at;
    };
    for (int k = 0; k < 5; ++k, t += 600) script += press(t, 550, 160 + 45 * k) + press(t + 300, pick[k][0], pick[k][1]);
    script += std::to_string(t - 100) + " move 400 450\n";  // the cursor off the swatches
    script += std::to_string(t) + " screenshot " + dir.file("swatches.png") + "\n";
    script += std::to_string(t + 200) + " quit\n";
    startClient(serving->loginPort());
    runScript(script);
    auto* creation = static_cast<CCharCreationGump*>(frontScreens().creationScreen);
    ASSERT_NE(creation, nullptr);
    // Swatch k shows skin, shirt, pants, hair and facial hair (a picker's mode is its index).
    const int order[5] = {CCharCreationGump::kSkin, CCharCreationGump::kShirt, CCharCreationGump::kPantsPicker,
                          CCharCreationGump::kHair, CCharCreationGump::kFacialHair};
    uint16_t expected[5] = {};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NE(creation->hues[order[k]], startHue(order[k]))
            << "swatch " << k << ": a cell other than the first was picked";
        const HueEntry* e = HueManager::GetHueEntry(creation->hues[order[k]]);
        ASSERT_NE(e, nullptr);
        expected[k] = e->colors[0];
    }
    int blackFirst = 0, offered = 0;
    for (int mode = 0; mode < 5; ++mode) {
        CHueControl grid(0, 0, 125, 280, mode, nullptr, 3604, false);
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c, ++offered) {
                const HueEntry* e = HueManager::GetHueEntry(grid.valueAt(r, c));
                const uint16_t first = e ? e->colors[0] : 0;
                blackFirst += ((first >> 10 & 31) < 4 && (first >> 5 & 31) < 4 && (first & 31) < 4);
            }
    }
    stopClient();

    EXPECT_GT(offered, 0);
    EXPECT_EQ(blackFirst, 0) << "hues of the grids that start at black";
    const testkit::RgbImage shown = frame("swatches.png");
    for (int k = 0; k < 5; ++k) {
        const int top = 154 + 45 * k;
        int off = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = 490; x < 610; ++x) off += !pixelIs(shown, x, y, expected[k]);
        EXPECT_EQ(off, 0) << "swatch " << k << " in its hue's first colour";
        const uint8_t* p = shown.at(550, top + 12);
        EXPECT_GE(std::max({p[0], p[1], p[2]}), 64) << "swatch " << k << " is a visible colour";
        for (int j = 0; j < k; ++j) {
            const uint8_t* q = shown.at(550, 154 + 45 * j + 12);
            EXPECT_NE(std::memcmp(p, q, 3), 0) << "swatches " << j << " and " << k << " differ";
        }
    }
}

}  // namespace

// The looks screen gives its name field the keys as it shows: a name typed before any click lands in
// the field (the one place of the screen that takes typing), and so do letters typed after the map's
// back arrow has shown the screen again.
TEST_F(CharacterCreation, TheNameFieldTakesTheKeysAsTheScreenShows)
{
    std::string script = toTheLookScreen() + "6000 text Ravena\n";
    script += "6400 click 616 456\n7000 click 597 456\n7400 text x\n7800 quit\n";
    startClient(serving->loginPort());
    runScript(script);
    auto* creation = static_cast<CCharCreationGump*>(frontScreens().creationScreen);
    ASSERT_NE(creation, nullptr);
    EXPECT_TRUE(creation->visible) << "the map's back arrow showed the screen again";
    EXPECT_EQ(frontScreens().startCityScreen, nullptr);
    EXPECT_EQ(std::string(creation->nameField->GetText()), "Ravenax");
    EXPECT_EQ(CGumpManager::focusGump(), creation->nameField);
    stopClient();
}

// The name field that has the keys shows its caret: on the screen's first show, and when the screen
// shows again after its own Back and the professions' Next, or after the map's back arrow. The caret
// "_" stands right of the typed name, where nothing else is drawn in the field's picture.
struct CaretRoute {
    const char* name;
    const char* steps;  // after "Ravena" was typed on the first show
};
inline void PrintTo(const CaretRoute& r, std::ostream* os) { *os << r.name; }
class CreationCaret : public CharacterCreation, public testing::WithParamInterface<CaretRoute> {};

TEST_P(CreationCaret, TheNameFieldShowsItsCaretWheneverItHasTheKeys)
{
    startClient(serving->loginPort());
    runScript(toTheLookScreen() + "6000 text Ravena\n" + GetParam().steps + "7600 quit\n");
    auto* creation = static_cast<CCharCreationGump*>(frontScreens().creationScreen);
    ASSERT_NE(creation, nullptr);
    CInputControlGump* field = creation->nameField;
    EXPECT_TRUE(creation->visible);
    EXPECT_EQ(std::string(field->GetText()), "Ravena");
    ASSERT_EQ(CGumpManager::focusGump(), field);
    GumpBitmap* p = field->framePicture(0);
    ASSERT_NE(p, nullptr);
    const int textEnd = field->leftMargin + FontManager::GetStringWidthN(field->font, 6, "Ravena");
    const int caretWidth = FontManager::GetStringWidthN(field->font, 1, "_");
    int ink = 0;
    for (int y = 0; y < p->height; ++y)
        for (int x = textEnd; x < std::min(textEnd + caretWidth, static_cast<int>(p->width)); ++x) ink += p->row(y)[x] != 0;
    EXPECT_GT(ink, 0) << "the caret after the name";
    stopClient();
}
INSTANTIATE_TEST_SUITE_P(Routes, CreationCaret,
                         testing::Values(CaretRoute{"FirstShow", ""},
                                         CaretRoute{"BackThenNext", "6400 click 597 456\n7000 click 616 456\n"},
                                         CaretRoute{"MapBackArrow", "6400 click 616 456\n7000 click 597 456\n"}),
                         [](const testing::TestParamInfo<CaretRoute>& info) { return std::string(info.param.name); });

// Each colour swatch shows its hue as the figure wears it: the swatch's colour is within a few steps
// of the brightest pixel of the figure's part in that hue (the skin, the shirt, the pants, the hair,
// a beard), for every hue the screen's grids offer. The swatch is the hue's first colour, the figure
// its grey levels through the hue.
TEST_F(CharacterCreation, EachSwatchShowsItsHueAsTheFigureWearsIt)
{
    CCharCreationGump* creation = atTheLookScreen();
    ASSERT_NE(creation, nullptr);
    creation->facialHairStyle = 1;
    creation->facialHairItem = kFacialHairTable[1].item;
    const GumpBitmap* p = creation->framePicture(0);
    // The figure's parts, lowest first, with the picker whose hue each wears and its swatch's row.
    struct Part {
        const char* what;
        int32_t art;
        int picker, swatch;  // -1: not hued
    };
    const Part parts[] = {
        {"the skin", CCharCreationGump::kMaleBody, CCharCreationGump::kSkin, 0},
        {"the underwear", CCharCreationGump::kMaleUnder, -1, -1},
        {"the pants", CCharCreationGump::kPants, CCharCreationGump::kPantsPicker, 2},
        {"the shirt", CCharCreationGump::kMaleShirt, CCharCreationGump::kShirt, 1},
        {"the hair", HairPreviewArt(static_cast<uint16_t>(creation->hairItem), 0), CCharCreationGump::kHair, 3},
        {"the beard", HairPreviewArt(static_cast<uint16_t>(creation->facialHairItem), 0), CCharCreationGump::kFacialHair, 4},
    };
    constexpr int kParts = sizeof parts / sizeof parts[0];
    const int px = CCharCreationGump::kPreviewX, py = CCharCreationGump::kPreviewY;
    auto channels = [](uint16_t c) { return std::array<int, 3>{c >> 10 & 31, c >> 5 & 31, c & 31}; };
    int checked = 0, unlike = 0;
    std::string first;  // the first hue whose swatch and figure differ
    for (int i = 0; i < kParts; ++i) {
        const Part& part = parts[i];
        if (part.picker < 0) continue;
        ASSERT_GT(GumpArtWidth(part.art), 0) << part.what;
        // The art's pixels no later part covers.
        std::vector<std::pair<int, int>> shown;
        for (int y = 0; y < GumpArtHeight(part.art); ++y)
            for (int x = 0; x < GumpArtWidth(part.art); ++x) {
                if (!GumpArtHitTest(part.art, x, y)) continue;
                bool covered = false;
                for (int j = i + 1; j < kParts && !covered; ++j) covered = GumpArtHitTest(parts[j].art, x, y) != 0;
                if (!covered) shown.emplace_back(x, y);
            }
        ASSERT_FALSE(shown.empty()) << part.what;
        CHueControl grid(0, 0, 125, 280, part.picker, nullptr, 3604, false);
        std::set<int> offered;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c) offered.insert(grid.valueAt(r, c));
        const int keep = creation->hues[part.picker];
        for (int hue : offered) {
            creation->hues[part.picker] = hue;
            creation->RedrawPreview();
            uint16_t brightest = 0;
            int best = -1;
            for (const auto& [x, y] : shown) {
                const uint16_t c16 = p->pixels()[(py + y) * p->width + px + x];
                const auto ch = channels(c16);
                if (ch[0] + ch[1] + ch[2] > best) best = ch[0] + ch[1] + ch[2], brightest = c16;
            }
            const auto figure = channels(brightest);
            const auto swatch = channels(p->pixels()[(154 + 45 * part.swatch + 12) * p->width + 550]);
            bool alike = true;
            for (int k = 0; k < 3; ++k) alike = alike && std::abs(figure[k] - swatch[k]) <= 3;
            if (!alike && unlike++ == 0)
                first = std::string(part.what) + " in hue entry " + std::to_string(hue) + ": the swatch " +
                        std::to_string(swatch[0]) + "," + std::to_string(swatch[1]) + "," + std::to_string(swatch[2]) +
                        " and the figure " + std::to_string(figure[0]) + "," + std::to_string(figure[1]) + "," +
                        std::to_string(figure[2]) + " (of 31)";
            ++checked;
        }
        creation->hues[part.picker] = keep;
    }
    stopClient();
    EXPECT_GT(checked, 500) << "the hues of the five grids";
    EXPECT_EQ(unlike, 0) << "hues whose swatch is not the figure's colour, the first: " << first;
}

// Only a profession's picture takes a click (the title the screen writes beside it does nothing),
// so the picture shows the name on a plate across its foot: dark letters on a light plate in every
// button of the top level; a click there picks the profession, one on the title beside it nothing.
TEST_F(CharacterCreation, AProfessionsNameStandsOnItsPictureWhereAClickPicksIt)
{
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword);
    script += "4000 click 234 358\n4300 move 385 142\n4400 screenshot " + dir.file("top.png") + "\n";
    script += "4500 click 385 142\n";  // the title "Crafter"
    script += "4800 screenshot " + dir.file("title-clicked.png") + "\n";
    script += "5000 click 544 160\n";  // the plate on Crafter's picture
    script += "5400 quit\n";
    startClient(serving->loginPort());
    runScript(script);
    auto* screen = static_cast<CProfessionGump*>(frontScreens().professionScreen);
    ASSERT_NE(screen, nullptr);
    ASSERT_GE(screen->current, 0) << "the click on the plate picked a profession";
    EXPECT_EQ(screen->records[static_cast<size_t>(screen->current)].name, "Crafter");
    stopClient();

    const testkit::RgbImage top = frame("top.png"), titleClicked = frame("title-clicked.png");
    // The three buttons of the top level (Crafter, Scholar, the free choice) stand 79 pixels apart
    // from (500, 100); a plate is the foot of the 70 x 62 picture at (9, 8) of its button.
    for (int b = 0; b < 3; ++b) {
        const int left = 500 + 9 + 2, top0 = 100 + 79 * b + 8 + 62 - 17;
        int light = 0, dark = 0;
        for (int y = top0; y < top0 + 15; ++y)
            for (int x = left; x < left + 66; ++x) {
                const uint8_t* q = top.at(x, y);
                light += std::min({q[0], q[1], q[2]}) >= 150;
                dark += std::max({q[0], q[1], q[2]}) < 80;
            }
        EXPECT_GE(light, 300) << "button " << b << ": the plate";
        EXPECT_GE(dark, 25) << "button " << b << ": the name's letters on it";
    }
    int changed = 0;
    for (int y = 0; y < top.height; ++y)
        for (int x = 0; x < top.width; ++x) changed += std::memcmp(top.at(x, y), titleClicked.at(x, y), 3) != 0;
    EXPECT_EQ(changed, 0) << "a click on the title beside the picture changes nothing";
}

// On the start-city map a city is picked by its name; its pin is a round mark of the place (not a
// box, which read as one to press), and Dovecote's, which stands apart from its name, takes no click.
TEST_F(CharacterCreation, ACityIsPickedByItsNameBesideARoundPin)
{
    std::string script = toTheLookScreen() + "5800 click 300 78\n6000 text Ra\n6200 click 616 456\n";
    script += "6800 click 345 157\n7200 quit\n";  // Dovecote's name
    startClient(serving->loginPort());
    runScript(script);
    auto* map = static_cast<CCorvMapGump*>(frontScreens().startCityScreen);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->selected, 3) << "the click on Dovecote's name";
    const StartCityPlace& dovecote = kStartCityTable[3];
    EXPECT_EQ(CCorvMapGump::CityAt(dovecote.markX + 4, dovecote.markY + 4), -1) << "the pin apart from the name";
    for (int32_t pin : {1209, 1210}) {
        const int w = GumpArtWidth(pin), h = GumpArtHeight(pin);
        ASSERT_GT(w, 4) << pin;
        ASSERT_GT(h, 4) << pin;
        EXPECT_NE(GumpArtHitTest(pin, w / 2, h / 2), 0) << pin << ": the pin's middle";
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
            EXPECT_EQ(GumpArtHitTest(pin, x, y), 0) << pin << ": the corner " << x << "," << y << " of a round pin";
    }
    stopClient();
}
