/*
 * Shows the map of start cities for a new character and turns the confirmed city into the
 * request's data. ShowStartCityScreen creates or reveals the map; mouse presses go through CityAt
 * to Select, which changes the choice and its description, and Redraw paints the picture again. A
 * double click or the next arrow runs CityChoiceNextButton, which completes the new character's
 * record, picks a slot and either opens the tutorial or creates the character. The city number
 * ties together the table here, the server's startCities and the blocks of the city texts.
 */
#include "frontend/start_city.h"

#include "appstate/app.h"
#include "base/report.h"
#include "base/unicode.h"
#include "config/config.h"
#include "config/config_file.h"
#include "data/filemanager.h"
#include "frontend/char_creation.h"
#include "frontend/char_select.h"
#include "frontend/front_end.h"
#include "frontend/new_character.h"
#include "frontend/tutorial.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "html/html_box.h"
#include "html/html_document.h"
#include "language/language.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "window/mainwindow.h"

#include <algorithm>
#include <cstdio>

// A row's position is the city number used for the server's list and the text blocks, so rows
// cannot be moved or inserted without changing those too.
const StartCityPlace kStartCityTable[kStartCities] = {
    {"Aldermoor", 101, 143, 101, 143, true}, {"Bracken", 247, 96, 247, 96, false},
    {"Cinderfall", 173, 203, 173, 203, false}, {"Dovecote", 335, 160, 395, 160, false},
    {"Emberwick", 200, 307, 200, 307, false}, {"Fallowmere", 335, 252, 335, 252, true},
    {"Greywater", 161, 396, 161, 396, true}, {"Hollowden", 99, 247, 99, 247, true},
    {"Ivyford", 277, 133, 277, 133, true},
};

namespace {

constexpr const char* kTableTag = "CorvMap framedata";
constexpr const char* kPictureTag = "CorvMap frame0 pBMP";
constexpr uint32_t kCityTextOptions = HTMLOption::SmallFrame | HTMLOption::ReadOnly;
constexpr size_t kNameChars = 63;

CCorvMapGump* current() { return static_cast<CCorvMapGump*>(frontScreens().startCityScreen); }

// Folds only the letters a to z, and the length must match too: ".end" equals ".END", ".ENDS" does
// not.
bool equalNoCase(const std::u16string& a, const char* b)
{
    size_t i = 0;
    for (; b[i]; ++i) {
        if (i >= a.size()) return false;
        char16_t c = a[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        char d = b[i];
        if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
        if (c != static_cast<char16_t>(static_cast<unsigned char>(d))) return false;
    }
    return i == a.size();
}

}  // namespace

CCorvMapGump::CCorvMapGump(CGump* creationScreen, int32_t mapArt) : creation(creationScreen)
{
    debugName = kDebugName;
    MakeFrontScreenFrame(this, mapArt, kTableTag, kPictureTag);
    nextArrow = new CButtonGump(610, 445, this, CButtonGump::kPush, 0, CityChoiceNextButton, 5540, 5542, 0);
    nextArrow->hoverArt = 5541;
    CGumpManager::AddGump(nextArrow, this);
    backArrow = new CButtonGump(586, 445, this, CButtonGump::kPush, 0, CityChoiceBackButton, 5537, 5539, 0);
    backArrow->hoverArt = 5538;
    CGumpManager::AddGump(backArrow, this);
    if (shown >= 0 && CityShown(shown)) selectedName = kStartCityTable[shown].name;
    ShowCityText();
    Redraw();
}

CCorvMapGump::~CCorvMapGump()
{
    if (frontScreens().startCityScreen == this) frontScreens().startCityScreen = nullptr;
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

// The server's list is matched by position. With six entries in it and no free choice, cities 1 to
// 4 are offered: 0 and 5 need the free choice, and 6 and up have no entry.
bool CCorvMapGump::CityShown(int city)
{
    if (city < 0 || city >= kStartCities) return false;
    if (kStartCityTable[city].freeChoiceOnly && !professionFreeChoice()) return false;
    // A city the server's list has no entry for is not offered: its value would not exist.
    return city < static_cast<int>(theApp().startCities.size());
}

// The hit area is the label, not the mark, and reaches one text height above and below its y. A
// label 40 wide and 12 high at 247, 96 takes x 247 to 287 and y 84 to 108; where areas overlap,
// the earlier table row wins.
int CCorvMapGump::CityAt(int px, int py)
{
    for (int i = 0; i < kStartCities; ++i) {
        if (!CityShown(i)) continue;
        int w = 0, h = 0, b = 0;
        if (!FontManager::GetStringExtent(kFont, kStartCityTable[i].name, &w, &h, &b)) continue;
        const StartCityPlace& c = kStartCityTable[i];
        if (px >= c.x && px <= c.x + w && py >= c.y - h && py <= c.y + h) return i;
    }
    return -1;
}

std::u16string CCorvMapGump::GetCityText(int city)
{
    if (city < 0) return {};
    LanguageSection* s = LanguageManager::loadSection("citytext", LanguageManager::getUserLanguageCodeString(), "citytext");
    if (!s) return {};
    int passed = 0, i = 0;
    const int n = s->getCount();
    // City 0 begins after the first .END, so city 2 needs three of them passed. The loop leaves i
    // on the entry after the last one counted.
    for (; i < n && passed < city + 1; ++i) {
        const UnicodeString* u = s->getStr(i, true);
        if (u && u->text() && equalNoCase(u->text(), ".END")) ++passed;
    }
    if (passed < city + 1) return {};
    std::u16string text;
    bool first = true;
    for (; i < n; ++i) {
        const UnicodeString* u = s->getStr(i, true);
        const std::u16string entry = u && u->text() ? std::u16string(u->text()) : std::u16string();
        if (equalNoCase(entry, ".END")) break;
        if (!first) text += u"\n\n";
        text += entry;
        first = false;
    }
    return text;
}

void CCorvMapGump::ShowCityText()
{
    if (shown < 0) return;
    const std::u16string text = GetCityText(shown);
    // With no text for the city the earlier description stays on screen; it is deleted only once
    // there is a replacement.
    if (text.empty()) return;
    delete description;
    description = new HTMLBox(this, 0, kCityTextOptions, false);
    description->SetRect(452, 60, 173, 367);
    description->SetHTML(text);
}

void CCorvMapGump::Redraw()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    GumpArtDraw(CopySpan, artId, 57, 49, p->pixels(), p->width, p->height);
    GumpArtDraw(CopySpan, 5536, 0, 4, p->pixels(), p->width, p->height);
    const Rect clip{0, 0, 640, 480};
    for (int i = 0; i < kStartCities; ++i) {
        if (!CityShown(i)) continue;
        const StartCityPlace& c = kStartCityTable[i];
        GumpArtDraw(CopySpan, i == selected ? 1210 : 1209, c.markX, c.markY, p->pixels(), p->width, p->height);
        const int hue = i == selected ? kSelectedHue : i == hovered ? kHoverHue : kHue;
        FontManager::DrawStringBufEllips(c.x, c.y, kFont, hue, c.name, p, clip);
    }
}

void CCorvMapGump::Select(int city)
{
    // A click beside the labels gives -1 and keeps the choice; the same city again returns early,
    // so a held button does not rebuild the text box on each pass.
    if (city < 0 || city == shown) return;
    selectedName = std::string(kStartCityTable[city].name).substr(0, kNameChars);
    selected = shown = city;
    ShowCityText();
}

bool CCorvMapGump::IsPointInside(int px, int py)
{
    const GumpBitmap* p = framePicture(0);
    const int w = p ? p->width : 0, h = p ? p->height : 0;
    return px >= 0 && py >= 0 && px < w + 200 && py < h + 150;
}

void CCorvMapGump::OnLButtonDown(int px, int py)
{
    Select(CityAt(px, py));
    Redraw();
    dragAnchorX = px;
    dragAnchorY = py;
    pressed = 1;
    tickToggle = 1;
    BringToFront(false);
    // clickState is 0 for no click, 1 after a first press and 2 after a second one in time; the
    // choice is confirmed when the button is released.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClick = platform::clock().ticks();
    }
}

void CCorvMapGump::OnMouseUpdate()
{
    // Once the double-click time has passed the next press counts as a first one; if the button is
    // still down, held makes its release end the click without confirming.
    if (clickState == 1 && platform::clock().ticks() - firstClick > platform::doubleClickTime()) {
        clickState = 0;
        if (pressed) held = 1;
    }
    if (!pressed) return;
    // OnLButtonDown sets the toggle to 1, so the first pass skips and the second acts: work is
    // done on every other pass.
    tickToggle = !tickToggle;
    if (!tickToggle) return;
    Select(CityAt(dragAnchorX, dragAnchorY));
    Redraw();
}

void CCorvMapGump::OnLButtonUp(int, int)
{
    pressed = 0;
    if (held) {
        held = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        ReleaseCaptureHandler();
        // Confirming may open the tutorial over the map or send the request; the map stays.
        CityChoiceNextButton(this);
        return;
    }
    ReleaseCaptureHandler();
}

void CCorvMapGump::HandleMouseMove(int px, int py)
{
    RestoreCursorType(0);
    const int city = CityAt(px, py);
    if (city == hovered) return;
    hovered = city;
    Redraw();
}

void ShowStartCityScreen(CGump* creationScreen)
{
    // A map that already exists is shown again with its choice kept, and creationScreen is then
    // unused.
    if (!current()) {
        auto* map = new CCorvMapGump(creationScreen, CCorvMapGump::kMapArt);
        frontScreens().startCityScreen = map;
        CGumpManager::AddGump(map);
        AddFrontScreenButtons(map);
    }
    current()->visible = 1;
}

int FirstFreeCharacterSlot()
{
    CLoginGump* list = frontScreens().characterList;
    // Ends after at most count + 1 tries, since count entries can occupy no more slots: 0, 1 and 3
    // in use give 2, and no list gives 0.
    for (int slot = 0;; ++slot) {
        bool used = false;
        for (int i = 0; list && i < list->count; ++i) used |= list->slots[i] == slot;
        if (!used) return slot;
    }
}

void CityChoiceNextButton(CGump* g)
{
    auto* map = static_cast<CCorvMapGump*>(g);
    if (!map || map != current()) return;
    NewCharacterRecord& n = newCharacter();
    // Without a creation screen the record keeps the looks it already has. Hues are stored one
    // higher than the screen's number, so 0 becomes 1.
    if (auto* c = static_cast<CCharCreationGump*>(frontScreens().creationScreen)) {
        n.sex = static_cast<uint8_t>(c->sex);
        n.skinHue = static_cast<uint16_t>(c->hues[CCharCreationGump::kSkin] + 1);
        n.hairItem = static_cast<uint16_t>(c->hairItem);
        n.hairHue = static_cast<uint16_t>(c->hues[CCharCreationGump::kHair] + 1);
        n.facialHairItem = c->sex ? 0 : static_cast<uint16_t>(c->facialHairItem);
        n.facialHairHue = static_cast<uint16_t>(c->hues[CCharCreationGump::kFacialHair] + 1);
        n.shirtHue = static_cast<uint16_t>(c->hues[CCharCreationGump::kShirt] + 1);
        n.pantsHue = static_cast<uint16_t>(c->hues[CCharCreationGump::kPantsPicker] + 1);
    }
    const std::vector<CApp::StartCity>& cities = theApp().startCities;
    const int s = map->shown < 0 ? 0 : map->shown;
    if (s < static_cast<int>(cities.size())) {
        n.startCity = cities[static_cast<size_t>(s)].value;
    } else {
        // No entry of the server's list stands for the city: the first value the server knows.
        ZQReport::warning("CityChoiceNextButton: the start-city list has no entry %d; start city 0 is asked for.\n", s);
        n.startCity = 0;
    }
    const int slot = FirstFreeCharacterSlot();
    n.slot = static_cast<uint32_t>(slot);
    CApp& app = theApp();
    ClientConfig& cfg = config();
    cfg.DefaultChar = slot;
    cfg.PlayerName = n.name;
    app.speechHue = 90;
    app.emoteHue = 549;
    // The slot can lie beyond the name array, as FirstFreeCharacterSlot has no upper limit.
    if (slot < CApp::kMaxCharacters) app.characterNames[slot] = n.name;
    saveConfigDirective("PlayerName", n.name.c_str());
    saveConfigDirective("DefaultChar", std::to_string(slot).c_str());

    char first[32];
    std::snprintf(first, sizeof first, "%s.tga", kTutorialPages[0]);
    // Opened only to see whether the first tutorial page exists. If it does, the tutorial comes up
    // and CreateCharacter is not called here.
    std::FILE* probe = FileManager::open(first, "rb");
    if (!probe) {
        CApp::CreateCharacter();
        return;
    }
    FileManager::close(probe);
    auto* tutorial = new CTutorialGump(0);
    frontScreens().tutorial = tutorial;
    CGumpManager::AddGump(tutorial);
}

void CityChoiceBackButton(CGump* g)
{
    auto* map = static_cast<CCorvMapGump*>(g);
    if (!map || map != current()) return;
    if (frontScreens().creationScreen) ShowCreationScreen();
    map->visible = 0;
    // Cleared before the delete so that current() no longer returns a map that is being destroyed.
    frontScreens().startCityScreen = nullptr;
    // The arrow that called this is the map's child: nothing of either is used afterwards.
    delete map;
}
