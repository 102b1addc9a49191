/*
 * Builds the 8-bit input fields in their art-sized, given-size and framed forms, and lets a field
 * be filled by picking a mobile in the world. A double click starts targeting and remembers the
 * field in one file-wide pointer; a successful pick stores the serial, moves the field to a second
 * pointer and asks the server for the name. Destroying a field clears both pointers if they name
 * it, so a late answer finds null. The framed form replaces the background, text hue and icon
 * steps of the shared redraw.
 */
#include "gump/text/input_control.h"

#include "appstate/app.h"
#include "base/report.h"
#include "gfx/bitmap.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "window/window_hooks.h"

#include <string>

namespace {

constexpr int32_t kLoginFrameArt = 3000;  // + 0..8: the nine pieces of the framed field
constexpr int kMobileTargetKind = 2;

CInputControlGump* g_targetField = nullptr;
CInputControlGump* g_nameField = nullptr;  // the field whose name request is pending

// A system text line of the journal (hue 0, font 3); logged while no journal is there.
void ShowControlSystemText(const char* text)
{
    if (windowHooks().addSystemText) windowHooks().addSystemText(text);
    else ZQReport::message("%s\n", text);
}


}  // namespace

CInputControlGump::CInputControlGump(ArtSizedField, int px, int py, CGump*, int32_t art, int32_t disabled, uint8_t k,
                                     int32_t max, int f, int hu, bool isEditable, bool isCentred, int w)
    : InputField(px, py, w != 0 ? w : GumpArtWidth(art), GumpArtHeight(art) + 1, k, max, f, hu, isEditable, isCentred)
{
    // The base constructor makes the picture without painting it, so the arts must be set before
    // Redraw chooses one. An art of 100 by 20 gives a 100 by 21 field; with w 150 it is 150 by 21
    // and stretched.
    artId = art;
    disabledArt = disabled;
    stretched = w != 0 ? 1 : 0;
    Redraw();
}

CInputControlGump::CInputControlGump(GivenSizeField, int px, int py, CGump*, int w, int h, uint8_t k, int32_t max,
                                     int f, int hu, bool isEditable, bool isCentred, bool isStretched)
    : InputField(px, py, w, h, k, max, f, hu, isEditable, isCentred)
{
    initWithoutBackground(isStretched);
}

CInputControlGump::~CInputControlGump()
{
    if (g_targetField == this) g_targetField = nullptr;
    if (g_nameField == this) g_nameField = nullptr;
}

CInputControlGump* CInputControlGump::targetField() { return g_targetField; }
CInputControlGump* CInputControlGump::nameRequestField() { return g_nameField; }
void CInputControlGump::ForgetNameRequest() { g_nameField = nullptr; }

bool CInputControlGump::TakeName(const char* name)
{
    CInputControlGump* field = g_nameField;
    if (!field) return false;
    // Cleared before the field is filled, so one answer serves one request and a second answer
    // returns false.
    g_nameField = nullptr;
    std::string text = name ? name : "";
    // A number field's maximum is a value, not a length, so it does not cut here. With maximum 5,
    // "Gwendolyn" becomes "Gwend".
    if (field->kind != kInputNumber && field->maximum > 0 && text.size() > static_cast<size_t>(field->maximum))
        text.resize(static_cast<size_t>(field->maximum));
    field->SetText(text.c_str());
    field->Redraw();
    return true;
}

void CInputControlGump::startMobilePick()
{
    CApp& app = theApp();
    if (!mobileTarget || app.targeting()) return;
    ShowControlSystemText("Select a player.");
    g_targetField = this;
    app.BeginTarget();
    app.targetKind = kMobileTargetKind;
    app.targetCallback = MobileTargetPicked;
}

void CInputControlGump::MobileTargetPicked(const TargetPick* pick)
{
    CInputControlGump* field = g_targetField;
    g_targetField = nullptr;
    if (pick && pick->isMobile && field) {
        uint32_t serial = pick->serial;
        field->number = static_cast<int32_t>(serial);
        field->SetText("(mobile)");
        field->Redraw();
        // Set before the parent is told: if its handler deletes the field, the destructor clears
        // this pointer. For the same reason the request below uses the local serial and not the
        // field.
        g_nameField = field;  // the server's name answer comes back to it (forgotten if it goes)
        if (field->parent) field->parent->OnChildChanged(field);  // may delete the field
        PacketStorage<kNameRequestLength> request;
        BuildNameRequest(request, serial);
        sendToCurrentConnection(request);
    } else {
        ShowControlSystemText("Not a mobile.");
    }
    CApp& app = theApp();
    app.CancelTarget();
    app.targetKind = 0;
}

// ---- the framed field

CLoginInputGump::CLoginInputGump(int px, int py, CGump* p, int w, int h, uint8_t k, int32_t max, int f, int hu,
                                 bool isEditable, bool isCentred, bool isStretched)
    : CInputControlGump(kGivenSizeField, px, py, p, w, h, k, max, f, hu, isEditable, isCentred, isStretched)
{
    // The base constructor's own Redraw cannot reach this class's overrides, so the frame is first
    // painted here.
    Redraw();
}

void CLoginInputGump::paintBackground(GumpBitmap* p)
{
    FillPixels(p->pixels(), static_cast<size_t>(p->width) * p->height, 0);
    // Without decorations: they are placed at random, and the field is repainted at every key.
    DrawGumpBackground(kLoginFrameArt, p, true);
}

int CLoginInputGump::textHue() const
{
    if (highlighted && highlightHue) return highlightHue;
    if (hovered && hoverHue) return hoverHue;
    return hue;
}

void CLoginInputGump::drawOverText(GumpBitmap* p)
{
    if (iconArt == -1) return;
    // Leaves three columns free at the right: a field 200 wide with an icon 20 wide draws it at
    // 177.
    GumpArtDraw(CopySpan, iconArt, width - GumpArtWidth(iconArt) - 3, 2, p->pixels(), p->width, p->height);
}
