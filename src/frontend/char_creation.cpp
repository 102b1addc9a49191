/*
 * Runs the screen where a new character gets a name, sex, styles and hues, and keeps those choices
 * in the gump's own fields. Child controls report through OnChildChanged, which stores the choice
 * and calls RedrawPreview; that repaints the whole frame picture and both selectors from the
 * fields. ShowCreationScreen keeps one instance in frontScreens().creationScreen, and the button
 * handlers ignore a gump that is not that instance. Next and Back hide the screen instead of
 * deleting it, so the choices are still there when it is shown again.
 */
#include "frontend/char_creation.h"

#include "appstate/app.h"
#include "frontend/front_end.h"
#include "frontend/new_character.h"
#include "frontend/profession_gump.h"
#include "frontend/start_city.h"
#include "gfx/bitmap.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/hue_gump.h"
#include "gump/controls/list_box.h"
#include "gump/controls/scroll_choice.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/text/input_control.h"

#include <algorithm>
#include <string>

// The row number is what a drop-down choice returns, so the order matters: the row only a female
// may take must stay last, since the male list simply stops one row earlier. The item numbers
// follow no order and can't be derived from the row.
const StyleEntry kHairStyleTable[kHairStyles] = {
    {"NONE", 0},      {"Short", 8251},   {"Long", 8252},     {"Pony Tail", 8253}, {"Mohawk", 8260}, {"Pageboy", 8261},
    {"Topknot", 8266}, {"Curly", 8263}, {"Receding", 8264}, {"2 Tails", 8265},   {"Buns", 8262},
};
// Row 0 carries item 0, which RedrawPreview takes as no facial hair to draw.
const StyleEntry kFacialHairTable[kFacialHairStyles] = {
    {"NONE", 0},           {"Goatee", 8256},          {"Long beard", 8254},         {"Short beard", 8255},
    {"Moustache", 8257},   {"Short beard/moustache", 8267}, {"Long beard/moustache", 8268}, {"Vandyke", 8269},
};

// For a selector 121 wide whose arrow art is 16 wide, the room is 121 - 21 = 100 pixels less the
// left margin. A negative art width counts as 0, so the arrow then takes only the 5 clear pixels.
int SelectorTextRoom(const CLoginInputGump& selector)
{
    // The text starts at the left margin; the arrow stands 3 pixels in from the right edge, and two
    // pixels stay clear before it.
    const int arrow = selector.iconArt == -1 ? 0 : std::max(GumpArtWidth(selector.iconArt), 0) + 3 + 2;
    return selector.width - selector.leftMargin - arrow;
}

// Hair and facial hair share this one lookup because their item numbers don't overlap. Item 8251
// gives 1875 for a male and 1847 for a female, while facial hair has the same art in both columns.
// The 0 for an unknown item makes drawLayer skip the layer.
int32_t HairPreviewArt(uint16_t item, int sex)
{
    struct Art {
        uint16_t item;
        int32_t male, female;
    };
    static const Art kArts[] = {
        {8251, 1875, 1847}, {8252, 1876, 1842}, {8253, 1879, 1845}, {8260, 1877, 1843}, {8261, 1871, 1844},
        {8262, 1841, 1841}, {8263, 1873, 1839}, {8264, 1880, 1846}, {8265, 1870, 1836}, {8266, 1874, 1840},
        {8254, 1883, 1883}, {8255, 1885, 1885}, {8256, 1881, 1881}, {8257, 1884, 1884}, {8267, 1886, 1886},
        {8268, 1882, 1882}, {8269, 1887, 1887},
    };
    for (const Art& a : kArts)
        if (a.item == item) return sex ? a.female : a.male;
    return 0;
}

namespace {

constexpr int kFieldHue = 902, kLabelHue = 1153;
// The colour panels and the swatches painted on the frame use the same left edge and row step, so
// they stay aligned. A swatch starts 14 pixels below the top of its panel: row 3 has its panel at
// 275 and its swatch from 289 to 313.
constexpr int kSwatchLeft = 490, kSwatchRight = 610, kSwatchTop = 154, kSwatchHeight = 24, kRowStep = 45;
// The constructor and the destructor must pass the same two tags, one for the frame table and one
// for its picture.
constexpr const char* kTableTag = "CharCreation framedata";
constexpr const char* kPictureTag = "CharCreation frame0 pBMP";

// Null while no creation screen is registered; the cast relies on ShowCreationScreen being what
// fills this pointer.
CCharCreationGump* creation() { return static_cast<CCharCreationGump*>(frontScreens().creationScreen); }

CInputControlGump* addLabel(CGump* parent, int x, int y, int font, int hue, const char* text, int32_t tip)
{
    auto* label = new CInputControlGump(kGivenSizeField, x, y, parent, 160, 30, kInputText, 64, font, hue, false,
                                        false, false);
    label->SetText(text);
    label->tooltip = tip;
    label->Redraw();
    CGumpManager::AddGump(label, parent);
    return label;
}

CLoginInputGump* addSelector(CGump* parent, int x, int y, int font, const char* text, int32_t tip)
{
    auto* s = new CLoginInputGump(x, y, parent, 121, 24, kInputList, 40, font, kFieldHue, false, false, false);
    // The arrow art has to be set for SelectorTextRoom to reserve space for it; with -1 a long
    // name would get the full width.
    s->iconArt = 253;
    s->tooltip = tip;
    s->SetText(text);
    s->Redraw();
    CGumpManager::AddGump(s, parent);
    return s;
}

// The row k sets only the height: row 0 stands at 140 and row 4 at 320. Two panels may share a row
// as long as only one of them is visible, as pants and skirt do in row 2.
CPanelChoiceGump* addPanel(CGump* parent, int k, const char* text, int32_t tip)
{
    auto* panel = new CPanelChoiceGump(kSwatchLeft, 140 + kRowStep * k, 130, 40, parent, nullptr, 3500, false);
    // The panel's picture may be missing; the art is then left out, but the panel is still made
    // and added.
    if (GumpBitmap* p = panel->framePicture(0)) GumpArtDraw(CopySpan, 3500, 0, 0, p->pixels(), p->width, p->height);
    panel->AddItem(0, text, 0);
    panel->tooltip = tip;
    panel->Redraw();
    CGumpManager::AddGump(panel, parent);
    return panel;
}

CButtonGump* addButton(CGump* parent, int x, int y, int32_t up, int32_t down, int32_t hover, int32_t tip,
                       CButtonGump::Callback cb)
{
    auto* b = new CButtonGump(x, y, parent, CButtonGump::kPush, 0, std::move(cb), up, down, 0);
    b->hoverArt = hover;
    b->tooltip = tip;
    CGumpManager::AddGump(b, parent);
    return b;
}

// A layer of the preview through the hue's table entry, or copied as it is when `plain`.
void drawLayer(GumpBitmap* p, int32_t art, int hue, bool plain)
{
    // Lets callers pass the 0 that HairPreviewArt returns for an unknown item without checking it
    // first.
    if (art <= 0) return;
    const int x = CCharCreationGump::kPreviewX, y = CCharCreationGump::kPreviewY;
    if (!plain) {
        // The span function gets its hue from this call and not from an argument of GumpArtDraw,
        // so the hue must be set before each hued draw.
        SetSpanHue(hue);
        GumpArtDraw(HueKeyedSpan, art, x, y, p->pixels(), p->width, p->height);
    } else {
        GumpArtDraw(CopySpan, art, x, y, p->pixels(), p->width, p->height);
    }
}

// A hue without a table entry gives 0, so its swatch is filled with black.
uint16_t firstColour(int hue)
{
    const HueEntry* e = HueManager::GetHueEntry(hue);
    return e ? e->colors[0] : 0;
}

// The style's name as its selector shows it: whole when it fits left of the drop-down arrow, else
// cut and ended with "..." (the field draws its arrow over the text, which would hide the letters
// under it: "Short beard/moustache" is wider than the field).
std::string selectorText(const CLoginInputGump* selector, const char* name)
{
    const int room = SelectorTextRoom(*selector);
    // Measures in the selector's own font, since the two selectors use different ones (9 for hair,
    // 1 for facial hair).
    auto width = [selector](const std::string& t) {
        return FontManager::GetStringWidthN(selector->font, static_cast<int>(t.size()), t.c_str());
    };
    std::string text = name ? name : "";
    // The dots are counted only for a name that is too wide, so a name that just fits is not cut
    // to make room for them.
    if (width(text) <= room) return text;
    while (!text.empty() && width(text + "...") > room) text.pop_back();
    while (!text.empty() && (text.back() == ' ' || text.back() == '/')) text.pop_back();
    // Spaces and slashes at the cut are already gone: a name cut to "Short beard/" is shown as
    // "Short beard...". When not even the dots fit, the text has run empty and the dots alone are
    // returned.
    return text + "...";
}

void show(CGump* g, bool shown)
{
    if (g) g->visible = shown ? 1 : 0;
}

}  // namespace

// The order matters: the pickers come first because they supply the starting hues, and the preview
// is drawn last because it uses both selectors without a null check.
CCharCreationGump::CCharCreationGump()
{
    debugName = kDebugName;
    tooltip = -1;
    MakeFrontScreenFrame(this, kArt, kTableTag, kPictureTag);

    // Each row's position equals its mode and its value in the Picker enum, which lets the same
    // index serve pickers and hues everywhere else.
    const struct {
        int mode;
        int32_t tip;
    } kPickers[5] = {{0, 100039}, {1, 100035}, {2, 100037}, {3, 100040}, {4, 100041}};
    for (int i = 0; i < 5; ++i) {
        // All five pickers stand at the same place, over the colour panels, and stay hidden until
        // their panel is used.
        pickers[i] = new CHueControl(489, 138, 125, 280, kPickers[i].mode, this, 3604, false);
        pickers[i]->tooltip = kPickers[i].tip;
        pickers[i]->visible = 0;
        CGumpManager::AddGump(pickers[i], this);
        // The starting hue is whatever the picker has selected, so picker and preview agree before
        // the first choice.
        hues[i] = pickers[i]->selectedValue;
    }

    nameField = new CInputControlGump(kGivenSizeField, 250, 63, this, 210, 30, kInputText, 16, 5, kFieldHue, true,
                                      false, false);
    nameField->leftMargin = 7;
    nameField->topMargin = 2;
    nameField->tooltip = 100043;
    nameField->Redraw();
    CGumpManager::AddGump(nameField, this);

    addLabel(this, 97, 140, 9, kLabelHue, "Hair Style", 100036);
    hairSelector = addSelector(this, 97, 154, 9, "Short", 100036);
    // Matches the defaults in the class: row 1, "Short", item 8251.
    hairSelector->number = 8251;
    facialHairLabel = addLabel(this, 97, 185, 9, kLabelHue, "Facial Hair Style", 100037);
    facialHairSelector = addSelector(this, 97, 199, 1, "NONE", 100037);

    skinPanel = addPanel(this, 0, "Skin Tone", 100039);
    shirtPanel = addPanel(this, 1, "Shirt Color", 100040);
    pantsPanel = addPanel(this, 2, "Pants Color", 100041);
    // Shares row 2 with the pants panel and starts hidden because sex starts at 0, which is male.
    skirtPanel = addPanel(this, 2, "Skirt Color", 100042);
    skirtPanel->visible = 0;
    hairPanel = addPanel(this, 3, "Hair Color", 100035);
    facialHairPanel = addPanel(this, 4, "Facial Hair Color", 100037);

    // The two sex buttons lie on the same spot and call the same toggle; the visible one shows the
    // current sex.
    maleButton = addButton(this, 310, 408, 1808, 1810, 1809, 100038, CharCreationSexToggle);
    femaleButton = addButton(this, 310, 408, 1805, 1807, 1806, 100038, CharCreationSexToggle);
    femaleButton->visible = 0;
    addButton(this, 610, 445, 5540, 5542, 5541, 100045, CharCreationNextButton);
    addButton(this, 586, 445, 5537, 5539, 5538, 100044, CharCreationBackButton);
    AddFrontScreenButtons(this);
    // Draws the preview from the defaults and the hues read above; both selectors exist by now.
    RedrawPreview();
}

CCharCreationGump::~CCharCreationGump()
{
    // Only the registered screen clears the pointer, so deleting another instance can't unregister
    // the one in use.
    if (frontScreens().creationScreen == this) frontScreens().creationScreen = nullptr;
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

// The whole rectangle counts as the screen, even where the picture holds 0 and nothing is seen.
// The right and bottom edges are outside: at width 640, px 639 is in and 640 is not.
bool CCharCreationGump::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CCharCreationGump::OnLButtonDown(int px, int py)
{
    // Keeps the point where the press began; OnLButtonUp passes the dragging flag on to end the
    // drag.
    dragAnchorX = px;
    dragAnchorY = py;
    dragging = true;
}

// Paints from back to front, since each layer covers the ones before it: panels and scenery, body,
// clothes, hair, facial hair, then the swatches. It reads only the stored fields, so they must be
// set before the call.
void CCharCreationGump::RedrawPreview()
{
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    // Layers from the last drawing would otherwise show through, for instance long hair behind a
    // shorter style. The cast makes the product of width and height a size_t.
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    const int32_t body = sex ? kFemaleBody : kMaleBody;
    // Without the body's art there is no preview to draw: the update stops at the cleared picture.
    if (GumpArtWidth(body) <= 0) return;
    {
        // The left background lies under the style selectors and the right one under the colour
        // panels.
        DrawGumpBackgroundRect(82, 125, 151, 310, 3600, p, true);
        DrawGumpBackgroundRect(475, 125, 151, 310, 3600, p, true);
        auto art = [p](int32_t id, int x, int y) { GumpArtDraw(CopySpan, id, x, y, p->pixels(), p->width, p->height); };
        art(1800, 238, 98);
        art(1801, 280, 53);
        art(1802, 240, 73);
        art(1803, 247, 73);
        art(1804, 463, 73);
        // The hues are table entries (0 is the first): the body is copied as it is for entry 0,
        // the hair and facial hair only for -1 (none); the clothes take every entry.
        drawLayer(p, body, hues[kSkin], hues[kSkin] <= 0);
        // This layer takes no chosen hue; it is copied as it is for both sexes.
        drawLayer(p, sex ? kFemaleUnder : kMaleUnder, 0, true);
        // Pants and skirt use one hue, so the colour carries over when the sex is changed.
        drawLayer(p, sex ? kSkirt : kPants, hues[kPantsPicker], hues[kPantsPicker] < 0);
        drawLayer(p, sex ? kFemaleShirt : kMaleShirt, hues[kShirt], hues[kShirt] < 0);
        if (hairItem) drawLayer(p, HairPreviewArt(static_cast<uint16_t>(hairItem), sex), hues[kHair], hues[kHair] < 0);
        // A female is drawn without facial hair, but the stored item stays, so it comes back when
        // the sex is switched back to male.
        if (!sex && facialHairItem)
            drawLayer(p, HairPreviewArt(static_cast<uint16_t>(facialHairItem), 0), hues[kFacialHair],
                      hues[kFacialHair] < 0);
        // Maps panel rows to hue indices, which differ in order: row 1 is the shirt, whose index
        // is 3. It must follow the rows given to addPanel.
        const int swatch[5] = {kSkin, kShirt, kPantsPicker, kHair, kFacialHair};
        // Facial hair is the last row, so leaving out one step for a female drops just that
        // swatch.
        for (int k = 0; k < (sex ? 4 : 5); ++k) {
            const int top = kSwatchTop + kRowStep * k;
            BitmapFillRect(kSwatchLeft, top, kSwatchRight, top + kSwatchHeight, firstColour(hues[swatch[k]]), p);
        }
    }
    hairSelector->SetText(selectorText(hairSelector, kHairStyleTable[std::clamp(hairStyle, 0, kHairStyles - 1)].name).c_str());
    // The number now holds an item again. After a drop-down choice it held a row, so
    // OnChildChanged has to read the row before it calls this method.
    hairSelector->number = hairItem;
    hairSelector->Redraw();
    facialHairSelector->SetText(
        selectorText(facialHairSelector, kFacialHairTable[std::clamp(facialHairStyle, 0, kFacialHairStyles - 1)].name)
            .c_str());
    facialHairSelector->number = facialHairItem;
    facialHairSelector->Redraw();
}

// Opens the drop-down over the selector that asked for it. The list rows are added in table order,
// so the chosen index can be used directly on the style table.
void CCharCreationGump::OnChildListRequest(CGump* selector)
{
    CDropDownListBoxGump* list = nullptr;
    if (selector == hairSelector) {
        list = new CDropDownListBoxGump(97, 154, 3000, 130, 30, this, 1, kFieldHue, 0);
        for (int i = 0; i < (sex ? kHairStyles : kMaleHairStyles); ++i) list->AddItem(i, kHairStyleTable[i].name);
    } else if (selector == facialHairSelector && !sex) {
        // Offered to a male only; for a female the list stays null and nothing opens.
        list = new CDropDownListBoxGump(100, 199, 3000, 170, 30, this, 1, kFieldHue, 0);
        for (int i = 0; i < kFacialHairStyles; ++i) list->AddItem(i, kFacialHairTable[i].name);
    }
    if (!list) return;
    list->Redraw(-1);
    list->visible = 1;
    CGumpManager::AddGump(list);
    // Ties the list to the selector it was opened for. The cast is sound because the selector was
    // matched above against one of the two style fields.
    list->ownerField = static_cast<CInputControlGump*>(selector);
    // The list takes the mouse at once, so one press can open it, move over the rows and choose.
    MouseManager::SetCapture(list);
    int mx = 0, my = 0;
    CGumpManager::MousePosition(mx, my);
    list->ScreenToGumpCoords(mx, my);
    // Feeds in the present mouse position, turned into the list's own coordinates, so the list
    // needn't wait for the mouse to move first.
    list->OnMouseDrag(mx, my);
}

void CCharCreationGump::OnChildChanged(CGump* child)
{
    // Another picker may still be open at the same place, so the new one is brought to the front.
    auto open = [](CHueControl* picker) {
        picker->visible = 1;
        picker->Render();
        picker->BringToFront(false);
    };
    if (child == hairPanel) return open(pickers[kHair]);
    if (child == facialHairPanel) {
        if (!sex) open(pickers[kFacialHair]);
        return;
    }
    if (child == skinPanel) return open(pickers[kSkin]);
    if (child == shirtPanel) return open(pickers[kShirt]);
    // Both panels open the one picker, as pants and skirt share a hue.
    if (child == pantsPanel || child == skirtPanel) return open(pickers[kPantsPicker]);
    for (int i = 0; i < 5; ++i)
        if (child == pickers[i]) {
            hues[i] = pickers[i]->selectedValue;
            return RedrawPreview();
        }
    // The selectors hold the chosen row's index in their number after a drop-down choice.
    if (child == hairSelector) {
        // The upper limit depends on the sex: for a male, 10 becomes 9, so the last row can't be
        // reached.
        const int row = std::clamp(hairSelector->number, 0, (sex ? kHairStyles : kMaleHairStyles) - 1);
        hairStyle = row;
        hairItem = kHairStyleTable[row].item;
        return RedrawPreview();
    }
    if (child == facialHairSelector) {
        const int row = std::clamp(facialHairSelector->number, 0, kFacialHairStyles - 1);
        facialHairStyle = row;
        facialHairItem = kFacialHairTable[row].item;
        return RedrawPreview();
    }
}

void CCharCreationGump::OnEnter() { CharCreationNextButton(this); }
void CCharCreationGump::OnEscape() { CharCreationBackButton(this); }

// Reuses the hidden screen when there is one, with its name and choices, and makes a new one
// otherwise.
bool ShowCreationScreen()
{
    CCharCreationGump* screen = creation();
    if (!screen) {
        screen = new CCharCreationGump();
        // The button handlers compare their gump with this pointer and would do nothing if it
        // weren't set.
        frontScreens().creationScreen = screen;
        CGumpManager::AddGump(screen);
    }
    screen->visible = 1;
    // The name is the one thing typed here: the field takes the keys from the moment the screen
    // shows, so letters typed before a click on it are not lost. Giving the focus draws nothing, and
    // the field's picture was last drawn while it had none (made, or left when the screen went): it
    // is drawn again so that its caret shows where the keys go.
    CGumpManager::SetFocusGump(screen->nameField);
    screen->nameField->Redraw();
    return true;
}

void CharCreationSexToggle(CGump* g)
{
    auto* s = static_cast<CCharCreationGump*>(g);
    // Leaves the fields alone when called with null or with a screen that is no longer the
    // registered one.
    if (!s || s != creation()) return;
    s->sex = s->sex ? 0 : 1;
    const bool male = s->sex == 0;
    show(s->maleButton, male);
    show(s->femaleButton, !male);
    // Row 10 is open to females only. A character with "Buns" (item 8262) who turns male gets row
    // 0 and item 0; other styles are kept.
    if (male && s->hairStyle == 10) {
        s->hairStyle = 0;
        s->hairItem = 0;
    }
    show(s->facialHairSelector, male);
    show(s->facialHairPanel, male);
    show(s->facialHairLabel, male);
    show(s->pantsPanel, male);
    show(s->skirtPanel, !male);
    // The facial hair picker may still be open when its panel goes, so it is closed too.
    if (!male) show(s->pickers[CCharCreationGump::kFacialHair], false);
    s->RedrawPreview();
}

void CharCreationNextButton(CGump* g)
{
    auto* s = static_cast<CCharCreationGump*>(g);
    if (!s || s != creation()) return;
    const std::string name = s->nameField->GetText();
    // An empty name or a single character is refused; two characters are enough to go on to the
    // name check.
    if (name.size() < 2) {
        s->visible = 0;
        CGumpManager::OpenWaitingGump("Your character name is too short.", s);
        return;
    }
    if (CApp::IsNameRejected(name.c_str())) {
        s->visible = 0;
        CGumpManager::OpenWaitingGump("Unacceptable name.", s);
        return;
    }
    s->visible = 0;
    // Only the name is copied here. Sex, styles and hues stay in this screen, which is passed on
    // to the start city screen, so it must be hidden and not deleted.
    newCharacter().name = name;
    ShowStartCityScreen(s);
}

void CharCreationBackButton(CGump* g)
{
    auto* s = static_cast<CCharCreationGump*>(g);
    if (!s || s != creation()) return;
    CGump* profession = frontScreens().professionScreen;
    // The profession screen may be gone by now; a new one is then made and registered, otherwise
    // the existing one is shown again.
    if (!profession) {
        profession = new CProfessionGump();
        frontScreens().professionScreen = profession;
        CGumpManager::AddGump(profession);
    }
    profession->visible = 1;
    s->visible = 0;
}
