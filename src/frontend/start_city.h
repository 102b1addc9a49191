// The third screen of character creation, CCorvMapGump: the world's map with the start cities
// marked and named. A click on a name selects the city and shows its description (the "citytext"
// texts); a double click or the next arrow confirms it, completes the new character and either
// opens the tutorial pictures or sends the create-character request. Only cities the server's
// start-city list has an entry for are offered; five of the nine only for the free choice.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <string>

class CButtonGump;
class HTMLBox;

struct StartCityPlace {
    const char* name;
    int x, y;          // the label
    int markX, markY;  // the marker
    bool freeChoiceOnly;
};
constexpr int kStartCities = 9;
extern const StartCityPlace kStartCityTable[kStartCities];

class CCorvMapGump : public CGump {
public:
    static constexpr const char* kDebugName = "map gump";
    static constexpr int32_t kMapArt = 5528;
    static constexpr int kFont = 3;
    static constexpr int kSelectedHue = 1153, kHoverHue = 153, kHue = 88;

    CCorvMapGump(CGump* creationScreen, int32_t mapArt);
    ~CCorvMapGump() override;

    // Whether city i is offered: the free choice (or a profession) allows it, and the server's
    // start-city list has an entry for it.
    static bool CityShown(int city);
    // The city whose name is under the point, -1 for none.
    static int CityAt(int x, int y);
    // The "citytext" description of city n, "" when the section has none.
    static std::u16string GetCityText(int city);
    void ShowCityText();
    void Redraw();
    void Select(int city);

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override {}
    void OnMouseUpdate() override;
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return true; }

    int32_t held = 0;
    uint32_t firstClick = 0;
    int32_t clickState = 0;
    int32_t tickToggle = 0;
    int32_t pressed = 0;
    int32_t selected = 2;
    HTMLBox* description = nullptr;
    int32_t shown = 2;
    int32_t hovered = 2;
    std::string selectedName;
    CButtonGump* backArrow = nullptr;
    CButtonGump* nextArrow = nullptr;
    CGump* creation = nullptr;
};

// Builds the map (when there is none) over the creation screen, shown and with the side buttons.
void ShowStartCityScreen(CGump* creationScreen);
void CityChoiceNextButton(CGump* screen);
void CityChoiceBackButton(CGump* screen);

// The lowest slot that no character of the list uses.
int FirstFreeCharacterSlot();
