// The options window: its layout, picture, tabs, mouse, scrolling, buttons, Apply and Defaults, and
// the one hue picker of its colour items. The macro and filter tabs are options_tabs.cpp.
#include "ingame/options_gump.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config_tables.h"
#include "gfx/gump_art.h"
#include "gfx/gump_background.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/hue_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "language/language.h"
#include "window/surfaces.h"
#include "world/model/drawmanager.h"

#include <algorithm>

namespace {

// These two tags name the frame table and its picture when the constructor makes them and again
// when the destructor frees them, so both places must use the same strings.
constexpr const char* kTableTag = "framedata for OptionsGump";
constexpr const char* kPictureTag = "OptionsGump frame0";

// Tab i's art when selected and when not.
constexpr int32_t kTabArts[kOptionTabs][2] = {{217, 218}, {219, 220}, {221, 222}, {223, 224}, {236, 237},
                                              {225, 226}, {227, 228}, {229, 230}, {231, 232}, {234, 235}};

// One row of the bottom button line. The arts stand in the order up, down, hover, the same order
// in which addButton takes them.
struct ButtonRow {
    int x;
    int32_t up, down, hover;
    int32_t value;
};
constexpr int kButtonY = 405;
constexpr ButtonRow kButtons[] = {
    {164, 243, 241, 242, OptionsGump::kCancel},
    {258, 239, 240, 238, OptionsGump::kApply},
    {356, 246, 244, 245, OptionsGump::kDefaults},
    {453, 249, 248, 247, OptionsGump::kOkay},
};

// The one open hue picker and the colour item waiting for it.
CHueGump* g_picker = nullptr;
// Set and cleared together with g_picker. The pointer owns nothing: the item belongs to the
// window's items, so it must be nulled before those are destroyed.
ColorOptionItem* g_pendingItem = nullptr;

// An art whose width or height comes back as 0 counts as missing.
bool artExists(int32_t art)
{
    int w = 0, h = 0;
    GumpArtGetSize(art, &w, &h);
    return w > 0 && h > 0;
}

}  // namespace

OptionsGump* OptionsGump::Create() { return new OptionsGump(); }

// The order matters. The items, the frame picture, the panels and the scroll bar must be in place
// before SelectTab(0), which draws the picture, sets the thumb and picks the page. currentTab
// starts at -1, so that first call is not turned away as a repeat.
OptionsGump::OptionsGump()
{
    debugName = kDebugName;
    ParseLayout();
    int wa = 0, ha = 0, wb = 0, hb = 0;
    GumpArtGetSize(kWidthArtA, &wa, &ha);
    GumpArtGetSize(kWidthArtB, &wb, &hb);
    width = wa + wb + kWidthExtra;
    height = kHeight;
    pitch = width;
    const ScreenSurfaces& s = screenSurfaces();
    x = normalX = minimizedX = (s.width - width) / 2;
    y = normalY = minimizedY = (s.height - height) / 2;
    MakeFrameTable(this, 1, kTableTag);
    if (frames) frames[0].picture = NewFramePicture(width, height, kPictureTag);
    CreateButtons();
    BuildFilterTab();
    BuildMacroTab();
    // One existing art of the three is enough to make the bar. Otherwise scrollBar stays null,
    // which is why SelectTab and ScrollBy test it.
    if (artExists(OptScrollBar::kTopArt) || artExists(OptScrollBar::kMiddleArt) || artExists(OptScrollBar::kBottomArt)) {
        scrollBar = new OptScrollBar(this);
        scrollBar->Place(kScrollBarX, kScrollBarY, kScrollBarHeight);
    }
    SelectTab(0);
}

OptionsGump::~OptionsGump()
{
    // The picker goes with the window; its report then finds no item waiting.
    g_pendingItem = nullptr;
    // The global is cleared before the delete, so anything that runs while the picker is destroyed
    // already sees none open.
    if (CHueGump* picker = g_picker) {
        g_picker = nullptr;
        delete picker;
    }
    capturedItem = nullptr;
    items.clear();
    macros.clear();
    std::fill(filterPassword.begin(), filterPassword.end(), '\0');
    FreeFrameTable(this, {kPictureTag}, kTableTag);
}

void OptionsGump::ParseLayout()
{
    LanguageSection* section =
        LanguageManager::loadSection("options", LanguageManager::getUserLanguageCodeString(), "options");
    OptionsLayout layout = ReadOptionsLayout(section);
    notice = layout.notice;
    heading = layout.heading;
    description = layout.description;
    items.reserve(layout.items.size());
    // Items keep the order of the layout text; drawing, hit testing and scrolling all count
    // through them in this order.
    for (const OptionItemSpec& spec : layout.items) items.push_back(MakeOptionItem(spec, this));
}

CButtonGump* OptionsGump::addButton(int bx, int by, int32_t up, int32_t down, int32_t hover, int32_t value,
                                    bool autoRepeat, uint8_t buttonPage)
{
    auto* b = new CButtonGump(bx, by, this, autoRepeat ? CButtonGump::kAutoRepeat : CButtonGump::kPush, 0,
                              ForwardButtonValue, up, down, 0);
    b->hoverArt = hover;
    b->value = value;
    b->passValue = 1;
    b->page = buttonPage;
    CGumpManager::AddGump(b, this);
    return b;
}

void OptionsGump::CreateButtons()
{
    for (const ButtonRow& r : kButtons) addButton(r.x, kButtonY, r.up, r.down, r.hover, r.value, false, kListPage);
}

std::vector<OptionItem*> OptionsGump::tabItems(int tab) const
{
    // The pointers are borrowed from items and hold only as long as that vector keeps its
    // elements.
    std::vector<OptionItem*> out;
    for (const auto& item : items)
        if (item->tab == tab) out.push_back(item.get());
    return out;
}

// RedrawFrame and OnLButtonDown share this walk, so a click meets the item where it was drawn. It
// passes over the tab's first firstShown items, then stacks the rest downwards from kListTop. The
// walk ends when f returns false or at the first item that would cross kListBottom, even if a
// shorter one follows. With items 100 high, the spans 104-204 and 204-304 are visited, while
// 304-404 passes 400 and stops it.
template <class F>
void OptionsGump::forEachShownItem(F f) const
{
    if (currentTab < 0) return;
    int top = kListTop;
    int skipped = 0;
    for (const auto& item : items) {
        if (item->tab != currentTab) continue;
        if (skipped < firstShown) {
            ++skipped;
            continue;
        }
        int bottom = top + item->GetHeight();
        if (bottom > kListBottom) return;
        if (!f(item.get(), top, bottom)) return;
        top = bottom;
    }
}

void OptionsGump::RedrawFrame()
{
    PictureChanged();
    GumpBitmap* p = framePicture(0);
    if (!p) return;
    // The whole picture is wiped first, since the new tab's text and items would otherwise be
    // drawn over those of the last one.
    std::fill(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height, uint16_t{0});
    DrawGumpBackgroundRect(kBackgroundX, 0, kBackgroundWidth, kBackgroundHeight, kBackgroundArt, p, true);
    // Tabs 0-4 stand in the left column and 5-9 in the right. Tab 7 is row 2 on the right: y = 45
    // + 66 * 2 = 177. OnLButtonDown repeats this arithmetic for its hit test, so change both
    // together.
    for (int i = 0; i < kOptionTabs; ++i) {
        int tx = i < 5 ? kLeftTabX : width - kRightTabInset;
        GumpArtDraw(CopyWords, kTabArts[i][i == currentTab ? 0 : 1], tx, kTabTop + kTabStep * (i % 5), p->pixels(),
                    p->width, p->height);
    }
    if (currentTab < 0) return;
    OptionsTextStyle style;
    const Rect whole{0, 0, p->width, p->height};
    const size_t tab = static_cast<size_t>(currentTab);
    if (heading[tab].text())
        UnicodeDrawTextWrapped(TextTarget(p), width, heading[tab].text(), 0, kHeadingY, OptionsTextStyle::colour(), whole,
                               true);
    DrawOptionsText(p, description[tab].text(), kDescriptionX, kDescriptionY, width - 150, whole);
    forEachShownItem([&](OptionItem* item, int top, int) {
        item->Draw(p, top, whole);
        return true;
    });
}

void OptionsGump::Draw(const Rect& rect)
{
    // Children of other pages than the window's stay hidden (the base's rule); a minimised window
    // shows its picture alone.
    if (minimized) DrawFrameZeroAlone(rect);
    else DrawFrameZero(rect);
}

// Frame 0 is drawn keyed at the window's place, minimised or not, before the children.
Rect OptionsGump::OpaqueArea() { return OpaquePictureRect(framePicture(0)); }

void OptionsGump::SelectTab(int tab)
{
    // Choosing the current tab again changes nothing, so its scroll position is kept.
    if (tab == currentTab || tab < 0 || tab >= kOptionTabs) return;
    // The macro and filter tabs have pages of their own. Leaving one returns to the list page, and
    // the lines at the end set a special page again if the new tab needs it.
    if (currentTab == kMacroTab || currentTab == kFilterTab) page = kListPage;
    currentTab = tab;
    firstShown = 0;
    int count = static_cast<int>(tabItems(tab).size());
    // Scrolling may go on until the last item stands at the top: 12 items give 11, and an empty
    // tab gives 0. The macro and filter tabs do not scroll.
    lastFirst = tab == kMacroTab || tab == kFilterTab ? 0 : std::max(count - 1, 0);
    if (scrollBar) SetScrollBarPosition(scrollBar->thumb, 0, lastFirst);
    RedrawFrame();
    if (tab == kMacroTab) page = kMacroPage;
    // When a password entry was built, the filter tab comes up on its lock page instead of the
    // filter controls.
    if (tab == kFilterTab) page = filterPasswordEntry ? kFilterLockPage : kFilterPage;
}

void OptionsGump::ScrollBy(bool down)
{
    // At either end nothing moves, and the return below spares a redraw.
    if (down && firstShown < lastFirst) ++firstShown;
    else if (!down && firstShown > 0) --firstShown;
    else return;
    if (scrollBar) SetScrollBarPosition(scrollBar->thumb, firstShown, lastFirst);
    RedrawFrame();
}

void OptionsGump::ScrollToThumb(int position, int range)
{
    // The product is taken in 64 bits so that it cannot overflow before the division, which rounds
    // down. Position 50 of range 200 with lastFirst 11 gives 550 / 200 = 2. A range of 0 or less
    // shows the list from its start.
    int shown = range > 0 ? static_cast<int>(static_cast<int64_t>(position) * lastFirst / range) : 0;
    shown = std::clamp(shown, 0, lastFirst);
    // Small thumb movements often land on the same item, and the picture is then left alone. The
    // thumb itself is not set here, because it is the source of the position.
    if (shown == firstShown) return;
    firstShown = shown;
    RedrawFrame();
}

void OptionsGump::OnLButtonDown(int px, int py)
{
    // The press point is kept for OnMouseDrag, which moves the window by the distance from it when
    // no item has taken the press.
    anchorX = px;
    anchorY = py;
    dragging = 1;
    BringToFront(false);
    for (int i = 0; i < kOptionTabs; ++i) {
        const int32_t art = kTabArts[i][i == currentTab ? 0 : 1];
        int tx = i < 5 ? kLeftTabX : width - kRightTabInset, ty = kTabTop + kTabStep * (i % 5);
        int w = 0, h = 0;
        GumpArtGetSize(art, &w, &h);
        // The box test comes first, then the art's own pixels are asked, so a press on an empty
        // part of a tab's box falls through to the items.
        if (px >= tx && px < tx + w && py >= ty && py < ty + h && GumpArtHitTest(art, px - tx, py - ty) != 0) {
            SelectTab(i);
            return;
        }
    }
    capturedItem = nullptr;
    OptionsTextStyle style;
    OptionItem* hit = nullptr;
    int hitTop = 0;
    forEachShownItem([&](OptionItem* item, int top, int bottom) {
        if (py < top || py >= bottom) return true;
        hit = item;
        hitTop = top;
        return false;
    });
    // An item that returns true captures the mouse: later drags go to it with the same top,
    // wherever the pointer is. Without a capture the drag moves the window.
    if (hit && hit->HandleClick(px, py, hitTop)) {
        capturedItem = hit;
        capturedTop = hitTop;
    }
}

void OptionsGump::OnMouseDrag(int px, int py)
{
    if (!dragging) return;
    if (capturedItem) {
        OptionsTextStyle style;
        capturedItem->HandleClick(px, py, capturedTop);
        return;
    }
    // The anchor is not advanced, because px and py are relative to the window: once it has moved,
    // the pointer is back over the anchor. A drag from 100 to 110 moves it by 10.
    MoveBy(px - anchorX, py - anchorY, true);
}

void OptionsGump::OnLButtonUp(int, int)
{
    dragging = 0;
    capturedItem = nullptr;
    ReleaseCaptureHandler();
}

void OptionsGump::OnRButtonUp(int, int) { CloseOnRButtonUp(); }

void OptionsGump::HandleButtonPress(int32_t value)
{
    ZQReport::debug("OptionsGump::HandleButtonPress: begin. param=%d\n", value);
    switch (value) {
    case kUnlock:
    case kRevealWords:
    case kChangePassword:
    case kCancelPassword:
    case kConfirmPassword: filterButton(value); break;
    case kAddMacro:
    case kDeleteMacro:
    case kPreviousMacro:
    case kNextMacro: macroButton(value); break;
    // The window is gone after this, so nothing after the switch may touch a member. The same
    // holds for Okay.
    case kCancel: delete this; break;
    case kOkay:
        // Closed by Okay, the window is not written into the desktop as open.
        visible = 0;
        Apply();
        delete this;
        break;
    case kApply: Apply(); break;
    case kDefaults: ResetTabToDefaults(); break;
    default: break;
    }
}

void OptionsGump::Apply()
{
    ZQReport::debug("OptionsGump::Apply: begin.\n");
    // Lowered before the items are applied and read again at the end, so the notice answers to
    // this Apply and not to an earlier one.
    restartNoticeFlag() = false;
    ZQReport::debug("OptionsGump::Apply: handle generic items.\n");
    // This covers the items of all tabs, not just the one on show.
    for (const auto& item : items) item->Apply();
    ZQReport::debug("OptionsGump::Apply: handle macros.\n");
    applyMacros();
    ZQReport::debug("OptionsGump::Apply: save macros.\n");
    CApp::SaveMacros();
    ZQReport::debug("OptionsGump::Apply: handle filters.\n");
    applyFilters();
    ZQReport::debug("OptionsGump::Apply: save filters.\n");
    CApp::SaveLists(0);
    CApp::SaveLists(1);
    ZQReport::debug("OptionsGump::Apply: save config options.\n");
    // Out of the world there is no desktop to write, but the settings still go to their files.
    if (theApp().worldEntered()) CGumpManager::SaveDesktopAndSettings();
    else SaveConfigOptions();
    DrawManager::InvalidateAll();
    // The notice is a paragraph: the large box holds it.
    if (restartNoticeFlag()) CGumpManager::OpenWaitingGump(notice.text() ? notice.text() : u"", nullptr, true, false);
}

void OptionsGump::ResetTabToDefaults()
{
    // Works as a signal for the loop below: the picture is redrawn only if the flag was raised
    // while the items were being reset.
    defaultsChanged = 0;
    for (OptionItem* item : tabItems(currentTab)) item->ResetToDefault();
    if (defaultsChanged) RedrawFrame();
    if (currentTab == kFilterTab) resetFilterTab();
}

// ---- the hue picker -------------------------------------------------------------------------

bool OptionsGump::HuePickerOpen() { return g_picker != nullptr; }
CHueGump* OptionsGump::huePicker() { return g_picker; }

void OptionsGump::OpenHuePicker(ColorOptionItem* item, const char* settingName, int hue)
{
    // There is one picker at a time: a request made while one is open is dropped, and the first
    // item goes on waiting.
    if (g_picker || !item) return;
    CHueGump* picker = CHueGump::CHueGumpForOption(ColorOptionItem::kPickerX, ColorOptionItem::kPickerY, 0,
                                                   CHueGump::kPreviewName, settingName, hue);
    picker->report = true;
    // The callback captures nothing and finds its window through g_pendingItem. If no item is
    // waiting, it just forgets the picker.
    picker->onPicked = [](int picked) {
        if (g_pendingItem && g_pendingItem->owner) {
            g_pendingItem->owner->OnHuePicked(picked);
        } else {
            g_picker = nullptr;
            g_pendingItem = nullptr;
        }
    };
    g_picker = picker;
    g_pendingItem = item;
    CGumpManager::AddGump(picker);
}

void OptionsGump::OnHuePicked(int hue)
{
    // Both globals are cleared before the item gets the hue, so by then the picker no longer
    // counts as open. The picker is not deleted here; only the pointer to it is dropped.
    ColorOptionItem* item = g_pendingItem;
    g_pendingItem = nullptr;
    g_picker = nullptr;
    if (item) item->TakePickedHue(hue);
}

OptionsGump* OpenOptionsGump()
{
    CGump* g = CGumpManager::OpenGump(nullptr, gumpnumber::Options, nullptr, false);
    // OpenGump hands back a general CGump, so its kind is checked before the cast; null or another
    // kind of gump gives null.
    return g && g->IsOptionsGump() ? static_cast<OptionsGump*>(g) : nullptr;
}
