/*
 * Builds and runs the framed help popup: four borders, a scroll bar and a text box laid out inside
 * one window. ShowTextPopup is the way in; it settles once whether help is wanted, deals with a
 * popup already open, then builds a new one and fits it to the screen. The constructor registers
 * the window as the current help gump and the destructor withdraws it. Scroll events pass between
 * the text box and the bar through the window's handlers.
 */
#include "ingame/text_popup_gump.h"

#include "chat/chat_text_box.h"
#include "config/config.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/gump_manager.h"
#include "gump/core/mouse.h"
#include "gump/desktop/desktop.h"
#include "language/language.h"

#include "window/surfaces.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr int32_t kHorizontalArt = 2700, kVerticalArt = 2701, kArrowArt = 252;
bool g_languageChecked = false;

}  // namespace

CTextPopupGump::CTextPopupGump(int px, int py, int w, int h, const char16_t* text) : ChatFrameGump(px, py, w, h)
{
    debugName = kDebugName;
    PopupFontMode font;
    // The layout derives from the art sizes: the side borders and the scroll bar fit between the
    // top and bottom borders, and the text box gets the width left after both sides and the bar.
    const int bh = ChatArtHeight(kHorizontalArt), vw = ChatArtWidth(kVerticalArt), sw = ChatArtWidth(kArrowArt);
    top = new ChatBorder(this);
    bottom = new ChatBorder(this);
    left = new ChatBorder(this);
    right = new ChatBorder(this);
    top->SetLayout(ChatBorder::kHorizontal, kHorizontalArt, 0, 0, width);
    bottom->SetLayout(ChatBorder::kHorizontal, kHorizontalArt, 0, height - bh, width);
    left->SetLayout(ChatBorder::kVertical, kVerticalArt, 0, bh, height - 2 * bh);
    right->SetLayout(ChatBorder::kVertical, kVerticalArt, width - vw, bh, height - 2 * bh);
    scrollBar = new ChatScrollBar(this);
    scrollBar->SetPosition(vw, bh, height - 2 * bh);
    textBox = new ChatTextBox(this, true, false, 1, 0, 0);
    textBox->SetRect(vw + sw, bh, width - 2 * vw - sw, height - 2 * bh);
    textBox->AddLine(text ? text : u"", config().PopupHelpTextColor, 0, -1, -1, nullptr);
    textBox->SetScrollPos(0);
    CGumpManager::AddGump(this);
    // The remembered place replaces the one passed in, and ShowTextPopup then skips centring on
    // the pointer.
    if (config().PopupHelpSticky) {
        int32_t sx = 0, sy = 0;
        textPopupPosition(sx, sy);
        x = sx;
        y = sy;
    }
    CGumpManager::setHelpTextGump(this);
}

CTextPopupGump::~CTextPopupGump()
{
    // Only its own registration is cleared, so the entry of another help gump is left alone.
    if (CGumpManager::helpTextGump() == this) CGumpManager::setHelpTextGump(nullptr);
}

void CTextPopupGump::OnLButtonDown(int px, int py)
{
    dragging = 1;
    anchorX = px;
    anchorY = py;
}

void CTextPopupGump::OnLButtonUp(int, int) { dragging = 0; }

void CTextPopupGump::OnMouseDrag(int px, int py)
{
    // The anchor stays at the press point: each move shifts the window by the pointer's distance
    // from it, which brings the same spot back under the pointer.
    if (dragging) MoveBy(px - anchorX, py - anchorY, true);
    setTextPopupPosition(x, y);
}

void CTextPopupGump::OnScrollInfo(int o, int t, int)
{
    if (scrollBar) SetScrollBarPosition(scrollBar->thumb, std::max(o, 0), std::max(t, 0));
}

void CTextPopupGump::OnScrollTo(int position, int range, CGump*)
{
    PopupFontMode font;
    if (textBox) textBox->ScrollTo(position, range);
}

void CTextPopupGump::OnScrollStep(int direction, CGump*)
{
    PopupFontMode font;
    if (textBox) textBox->ScrollStep(direction == 1);
}

CTextPopupGump* OpenTextPopup()
{
    CGump* g = CGumpManager::helpTextGump();
    // The registered gump is a plain CGump, so its family and name are checked before the cast.
    return g && g->IsChatFamily() && g->debugName == CTextPopupGump::kDebugName ? static_cast<CTextPopupGump*>(g)
                                                                                : nullptr;
}

void CheckClientLanguage()
{
    if (g_languageChecked) return;
    g_languageChecked = true;
    // This runs before the configuration test, so the language manager is started even when the
    // setting was given explicitly.
    if (!LanguageManager::isStarted()) LanguageManager::startup();
    if (config().PopupHelpEnabledGiven) return;
    // A missing language name becomes an empty string, which differs from "english" and so turns
    // help on.
    std::string name = LanguageManager::getLanguageName() ? LanguageManager::getLanguageName() : "";
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    config().PopupHelpEnabled = name != "english";
}

void ResetClientLanguageCheck() { g_languageChecked = false; }

void ShowTextPopup(const char16_t* text)
{
    CheckClientLanguage();
    if (!config().PopupHelpEnabled) return;
    if (CGump* open = CGumpManager::helpTextGump()) {
        // A persistent popup stays and the new text is dropped. Otherwise the old window is
        // deleted first, so that its destructor clears the registration before the new one sets
        // it.
        if (config().PopupHelpPersistant) return;
        delete open;
    }
    int mx = 0, my = 0;
    MouseManager::GetMousePos(mx, my);
    auto* popup = new CTextPopupGump(mx, my, CTextPopupGump::kWidth, CTextPopupGump::kHeight, text);
    if (!config().PopupHelpSticky) popup->MoveBy(-popup->width / 2, -popup->height / 2, true);
    // The help is read whole: centred on a pointer near an edge (a villager's head at the top of
    // the view), it comes in wholly onto the screen rather than being cut by the edge.
    const ScreenSurfaces& screen = screenSurfaces();
    if (screen.width > 0 && screen.height > 0) {
        // On a screen 640 wide, a popup 160 wide at x 560 is brought back to 480. The outer max
        // wins when the popup is larger than the screen, so its left edge shows.
        const int nx = std::max(std::min(popup->x, screen.width - popup->width), 0);
        const int ny = std::max(std::min(popup->y, screen.height - popup->height), 0);
        if (nx != popup->x || ny != popup->y) popup->MoveBy(nx - popup->x, ny - popup->y, false);
    }
}
