// The second screen of character creation, CCharCreationGump: the character's name, sex, hair and
// facial-hair styles (drop-down lists) and the hues of skin, shirt, pants or skirt, hair and facial
// hair (hue pickers opened from colour panels), with a layered preview of the result. Next checks
// the name and opens the start-city map; back returns to the profession screen.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>

class CButtonGump;
class CHueControl;
class CInputControlGump;
class CLoginInputGump;
class CPanelChoiceGump;

struct StyleEntry {
    const char* name;
    uint16_t item;
};
// The hair styles (a male chooses from 0-9, a female from 0-10) and the facial-hair styles.
constexpr int kHairStyles = 11, kMaleHairStyles = 10, kFacialHairStyles = 8;
extern const StyleEntry kHairStyleTable[kHairStyles];
extern const StyleEntry kFacialHairTable[kFacialHairStyles];
// The width a style selector's text has left of its drop-down arrow; a longer name is shown cut,
// ended with "...".
int SelectorTextRoom(const CLoginInputGump& selector);
// The preview art of a hair or facial-hair item for a sex (0 when none).
int32_t HairPreviewArt(uint16_t item, int sex);

class CCharCreationGump : public CGump {
public:
    static constexpr const char* kDebugName = "CharCreation gump";
    static constexpr int32_t kArt = 1260;
    static constexpr int kPreviewX = 238, kPreviewY = 98;
    static constexpr int32_t kMaleBody = 1889, kFemaleBody = 1888, kMaleUnder = 1890, kFemaleUnder = 1891;
    static constexpr int32_t kPants = 1848, kSkirt = 1892, kMaleShirt = 1849, kFemaleShirt = 1812;
    enum Picker { kSkin = 0, kHair = 1, kFacialHair = 2, kShirt = 3, kPantsPicker = 4 };

    CCharCreationGump();
    ~CCharCreationGump() override;

    void RefreshPreview() { RedrawPreview(); }
    void RedrawPreview();

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int, int) override { DragGumpOnLButtonUp(dragging); }
    void OnRButtonUp(int, int) override { ReleaseCaptureHandler(); }
    void OnChildChanged(CGump* child) override;
    void OnEnter() override;
    void OnEscape() override;
    void OnChildListRequest(CGump* selector) override;
    int32_t GetTooltipNumber(int, int) override { return -1; }
    bool IsGameAreaRelative() const override { return true; }
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }
    bool IsCharCreationGump() const override { return true; }

    CLoginInputGump* hairSelector = nullptr;
    CLoginInputGump* facialHairSelector = nullptr;
    CInputControlGump* nameField = nullptr;
    CButtonGump* maleButton = nullptr;
    CButtonGump* femaleButton = nullptr;
    CHueControl* pickers[5] = {};
    // Hair, facial hair, skin, shirt, pants, skirt.
    CPanelChoiceGump* hairPanel = nullptr;
    CPanelChoiceGump* facialHairPanel = nullptr;
    CPanelChoiceGump* skinPanel = nullptr;
    CPanelChoiceGump* shirtPanel = nullptr;
    CPanelChoiceGump* pantsPanel = nullptr;
    CPanelChoiceGump* skirtPanel = nullptr;
    CInputControlGump* facialHairLabel = nullptr;
    // Hue table indices as the pickers give them (the hue number is one more).
    int32_t hues[5] = {};
    int32_t hairStyle = 1, facialHairStyle = 0;
    int32_t hairItem = 8251, facialHairItem = 0;
    int32_t sex = 0;
    bool dragging = false;
};

// The creation screen shown (made when there is none); false when it cannot be made.
bool ShowCreationScreen();

void CharCreationNextButton(CGump* screen);
void CharCreationBackButton(CGump* screen);
void CharCreationSexToggle(CGump* screen);
