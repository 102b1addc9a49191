/*
 * Turns configuration keys into editable rows of the options window. MakeOptionItem builds the
 * item for a layout line, whose constructor reads the key's value; clicks and ResetToDefault
 * change that held copy, and Apply writes it back to the configuration. Items paint into the
 * window's picture and ask the owner to redraw after a change. Heights and text depend on the
 * current font settings, so measuring, drawing and hit testing must happen under the same
 * OptionsTextStyle. The scroll bar at the end holds no scroll position of its own here and passes
 * arrow presses and thumb drags to the window.
 */
#include "ingame/option_items.h"

#include "base/report.h"
#include "config/config.h"
#include "config/config_hooks.h"
#include "config/config_tables.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "ingame/options_gump.h"
#include "window/surfaces.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* kBarTableTag = "OptScrollBar framedata";
constexpr const char* kBarPictureTag = "OptScrollBar frame0";
constexpr int kSpaceWidth = 6;

void artSize(int32_t art, int& w, int& h)
{
    // Zeroed first, so a lookup that writes nothing yields an empty size.
    w = h = 0;
    GumpArtGetSize(art, &w, &h);
}
int artWidth(int32_t art)
{
    int w, h;
    artSize(art, w, h);
    return w;
}

// With whole set, the art's full rectangle is copied word for word; otherwise CopySpan decides
// which pixels are written. A null picture draws nothing.
void drawArt(GumpBitmap* p, int32_t art, int x, int y, bool whole)
{
    if (p) GumpArtDraw(whole ? CopyWords : CopySpan, art, x, y, p->pixels(), p->width, p->height);
}

// The colour a 5-5-5 value is written into the picture with.
uint16_t shown(uint16_t colour) { return config().use565 ? Pixel555To565(colour) : colour; }

// Keeps the low byte of each UTF-16 unit, so plain Latin text survives while U+0141 turns into
// 0x41, the letter A.
std::string narrowText(const UnicodeString& text)
{
    std::string out;
    for (size_t i = 0; i < text.length(); ++i) out += static_cast<char>(text.At(i) & 0xFF);
    return out;
}

}  // namespace

// ---- the text style -------------------------------------------------------------------------

OptionsTextStyle::OptionsTextStyle()
    : m_font(UnicodeGetFont()), m_spaceWidth(UnicodeGetSpaceWidth()), m_antiAlias(UnicodeGetAntiAlias())
{
    // The old settings were saved in the initialiser list, before these calls overwrite them.
    // Styles may nest, as each restores what it found.
    UnicodeSetFont(0);
    UnicodeSetSpaceWidth(kSpaceWidth);
    UnicodeSetAntiAlias(false);
}

OptionsTextStyle::~OptionsTextStyle()
{
    UnicodeSetFont(m_font);
    UnicodeSetSpaceWidth(m_spaceWidth);
    UnicodeSetAntiAlias(m_antiAlias);
}

uint16_t OptionsTextStyle::colour() { return shown(kColour); }

void DrawOptionsText(GumpBitmap* picture, const char16_t* text, int x, int top, int wrapWidth, const Rect& clip)
{
    if (!picture || !text) return;
    UnicodeDrawTextWrapped(TextTarget(picture), wrapWidth, text, x, top, OptionsTextStyle::colour(), clip, false);
}

// ---- the base -------------------------------------------------------------------------------

OptionItem::OptionItem(const OptionItemSpec& spec, OptionsGump* o) : tab(spec.tab), label(spec.label), key(spec.key), owner(o)
{
}

// Measures in whatever font and spacing are set at the moment, so the caller needs a live
// OptionsTextStyle. A label without text is measured as an empty string.
int OptionItem::labelHeight() const
{
    int w = 0, h = 0, zero = 0;
    UnicodeCalcInfo(label.text() ? label.text() : u"", kLabelWrap, &w, &h, &zero);
    return h;
}

// Raises a flag and does not redraw, so resetting many items costs the window one repaint.
void OptionItem::defaultTaken()
{
    if (owner) owner->defaultsChanged = 1;
}

void OptionItem::redrawOwner()
{
    if (owner) owner->RedrawFrame();
}

// ---- check box ------------------------------------------------------------------------------

CheckboxOptionItem::CheckboxOptionItem(const OptionItemSpec& spec, OptionsGump* o) : OptionItem(spec, o)
{
    ticked = GetBoolOptionValue(key.text()) ? 1 : 0;
}

int32_t CheckboxOptionItem::GetHeight()
{
    // Sets the style itself, so this height is right even when the caller has not set it.
    OptionsTextStyle style;
    return labelHeight() + 1;
}

void CheckboxOptionItem::Draw(GumpBitmap* p, int32_t top, const Rect& clip)
{
    drawArt(p, ticked ? kOnArt : kOffArt, kArtX, top, true);
    DrawOptionsText(p, label.text(), kLabelX, top, kLabelWrap, clip);
}

void CheckboxOptionItem::Apply()
{
    ZQReport::debug("CheckboxOptionItem::Apply: begin.\n");
    // The value is stored before the hook runs, because the hook's reader takes it from the
    // configuration.
    SetBoolOptionValue(key.text(), ticked != 0);
    // Automatic translation of received speech and translation on demand are one switch: the
    // speech path reads both again, as it does when the configuration is read.
    if (key == UnicodeString("TranslationServerAutomatic") && configHooks().translationChanged)
        configHooks().translationChanged();
}

// The box is hit from its left and top edge up to, but not including, its right and bottom edge:
// 20 pixels wide at 70 covers 70 to 89. The off art's size serves both states. Returning 0 keeps a
// held button from toggling the box again and again.
int32_t CheckboxOptionItem::HandleClick(int x, int y, int32_t top)
{
    int w, h;
    artSize(kOffArt, w, h);
    if (x >= kArtX && x < kArtX + w && y >= top && y < top + h) ticked = ticked ? 0 : 1;
    redrawOwner();
    return 0;
}

// The cast gives both arguments the same type, which takeDefault's template needs to deduce T.
void CheckboxOptionItem::ResetToDefault() { takeDefault(ticked, static_cast<uint8_t>(GetBoolOptionDefault(key.text()) ? 1 : 0)); }

// ---- colour and hue -------------------------------------------------------------------------

ColorOptionItem::ColorOptionItem(const OptionItemSpec& spec, OptionsGump* o) : OptionItem(spec, o)
{
    // Decides what value means from here on: a hue number when set, otherwise a 5-5-5 colour.
    hueForm = spec.kind == OptionItemKind::Hue ? 1 : 0;
    value = GetColorOptionValue(key.text());
}

int32_t ColorOptionItem::GetHeight() { return labelHeight() + 1; }

uint16_t ColorOptionItem::swatchColour() const
{
    if (!hueForm) return static_cast<uint16_t>(value & 0x7FFF);
    // A hue number from the file may lie outside the table: the first entry stands in for it.
    const uint16_t* colours = HueManager::HueColors(value);
    if (!colours) colours = HueManager::HueColors(1);
    return colours ? colours[kSwatchShade] : 0;
}

void ColorOptionItem::Draw(GumpBitmap* p, int32_t top, const Rect& clip)
{
    drawArt(p, kSwatchArt, kArtX, top, true);
    if (p) {
        int w, h;
        artSize(kSwatchArt, w, h);
        // The low bit keeps the fill from being zero, which the loop below treats as a hole: black
        // 0x0000 is written as 0x0001.
        const uint16_t fill = static_cast<uint16_t>(shown(swatchColour()) | 1);
        // Writes straight into the rows, so it must cut the swatch to the picture itself; a
        // scrolled item can start above row 0 or end below the last one. Pixels still zero after
        // the art was copied are the hole that takes the colour.
        for (int y = std::max(top, 0); y < std::min(top + h, static_cast<int>(p->height)); ++y)
            for (int x = kArtX; x < std::min(kArtX + w, static_cast<int>(p->width)); ++x)
                if (p->row(y)[x] == 0) p->row(y)[x] = fill;
    }
    DrawOptionsText(p, label.text(), kLabelX, top, kLabelWrap, clip);
}

void ColorOptionItem::Apply()
{
    ZQReport::debug("ColorOptionItem::Apply: begin.\n");
    SetColorOptionValue(key.text(), value);
}

int32_t ColorOptionItem::HandleClick(int x, int y, int32_t top)
{
    // One picker at a time: a click while it is open is ignored.
    if (OptionsGump::HuePickerOpen()) return 0;
    int w, h;
    artSize(kSwatchArt, w, h);
    if (x < kArtX || x >= kArtX + w || y < top || y >= top + h) return 0;
    if (!owner) return 0;
    // The picker works in hue numbers, so a plain colour opens it at the closest hue. The held
    // value stays as it was until TakePickedHue gets an answer.
    int hue = hueForm ? value : HueManager::FindNearestHue(static_cast<uint16_t>(value & 0x7FFF));
    owner->OpenHuePicker(this, narrowText(label).c_str(), hue);
    return 0;
}

void ColorOptionItem::TakePickedHue(int hue)
{
    if (hue == -1) return;
    int32_t picked = hue;
    if (!hueForm) {
        const uint16_t* colours = HueManager::HueColors(hue);
        if (!colours) return;  // no such hue: nothing to take
        // The colour form stores the hue's representative shade, not the hue number.
        picked = colours[kSwatchShade];
    }
    if (picked == value) return;
    value = picked;
    redrawOwner();
}

// The default comes in the same form as value, hue number or colour, so the two compare directly.
void ColorOptionItem::ResetToDefault() { takeDefault(value, GetColorOptionDefault(key.text())); }

// ---- slider ---------------------------------------------------------------------------------

SliderOptionItem::SliderOptionItem(const OptionItemSpec& spec, OptionsGump* o)
    : OptionItem(spec, o), min(spec.min), max(spec.max)
{
    value = GetIntOptionValue(key.text());
}

// With side pieces of 10 pixels and middle pieces of 50, the bar is 10 + 3 * 50 + 10 = 170 wide.
// Draw and HandleClick both rely on this figure, so the pieces drawn must add up to it.
int SliderOptionItem::barWidth()
{
    return artWidth(kLeftArt) + kMiddlePieces * artWidth(kMiddleArt) + artWidth(kRightArt);
}

// The bar sits below the label and gets 21 pixels: a one-line label of 18 makes the item 39 high.
int32_t SliderOptionItem::GetHeight() { return labelHeight() + 21; }

void SliderOptionItem::Draw(GumpBitmap* p, int32_t top, const Rect& clip)
{
    DrawOptionsText(p, label.text(), kArtX, top, kWideLabelWrap, clip);
    const int barY = top + labelHeight();
    int x = kArtX;
    drawArt(p, kLeftArt, x, barY, false);
    x += artWidth(kLeftArt);
    for (int i = 0; i < kMiddlePieces; ++i, x += artWidth(kMiddleArt)) drawArt(p, kMiddleArt, x, barY, false);
    drawArt(p, kRightArt, x, barY, false);
    x += artWidth(kRightArt);
    // Room for the longest 32-bit number, -2147483648: eleven characters and the terminator.
    char16_t number[12];
    UnicodeIntToStr(value, number);
    // Prints the held value itself, even when the thumb below is held to the range.
    DrawOptionsText(p, number, x + 6, barY, kWideLabelWrap, clip);
    // An empty range has no place for a thumb, and the division below would be by zero.
    if (max > min) {
        // A value from the file outside the range puts the thumb at the bar's end.
        int64_t held = std::clamp<int64_t>(value, min, max);
        // The thumb's left edge travels the bar less the thumb's own width, so the thumb never
        // sticks out on the right unless it is wider than the bar.
        int64_t span = std::max(barWidth() - artWidth(kThumbArt), 0);
        // In 64 bits, so a wide range cannot overflow the product. For range 0 to 100, value 50,
        // bar 170 and thumb 10, the thumb lands at 70 + 50 * 160 / 100 = 150.
        int64_t at = kArtX + (held - min) * span / (static_cast<int64_t>(max) - min);
        drawArt(p, kThumbArt, static_cast<int>(at), barY, false);
    }
}

void SliderOptionItem::Apply()
{
    ZQReport::debug("SliderOptionItem::Apply: begin.\n");
    SetIntOptionValue(key.text(), value);
}

// Maps x over the full bar and rounds toward min: with range 0 to 100 and a bar of 170, x = 155
// gives 100 * 85 / 170 = 50. Positions past either end give min or max. The height of the mouse is
// ignored and 1 returned, so a drag continues when the pointer strays off the bar.
int32_t SliderOptionItem::HandleClick(int x, int, int32_t)
{
    const int bar = barWidth();
    int32_t v;
    if (x <= kArtX) v = min;
    else if (x >= kArtX + bar) v = max;
    else v = static_cast<int32_t>(min + (static_cast<int64_t>(max) - min) * (x - kArtX) / bar);
    if (v != value) {
        value = v;
        redrawOwner();
    }
    return 1;
}

void SliderOptionItem::ResetToDefault() { takeDefault(value, GetIntOptionDefault(key.text())); }

// ---- rows -----------------------------------------------------------------------------------

int RowsOptionItem::rowAt(int y, int32_t top, int rows) const
{
    // With top 100 and a label of 18, y = 170 gives 52 / 25 = row 2.
    int row = (y - top - labelHeight()) / kRowStep;
    // Clicks on the label count as the first row and clicks below the list as the last. With no
    // rows the result is still 0, so a caller with an empty list must check before indexing.
    return std::clamp(row, 0, std::max(rows - 1, 0));
}

void RowsOptionItem::drawRow(GumpBitmap* p, int y, bool chosen, const char16_t* text, const Rect& clip)
{
    drawArt(p, chosen ? kChosenRowArt : kRowArt, kArtX, y, false);
    // The text starts 6 pixels right of the mark at 70. The plain mark's width is used for chosen
    // rows too, so the text does not shift when the choice changes.
    DrawOptionsText(p, text, artWidth(kRowArt) + 76, y, kWideLabelWrap, clip);
}

// ---- fonts ----------------------------------------------------------------------------------

UnifontOptionItem::UnifontOptionItem(const OptionItemSpec& spec, OptionsGump* o) : RowsOptionItem(spec, o)
{
    value = GetFontOptionValue(key.text());
}

// Three rows of 25 pixels and one pixel to spare.
int32_t UnifontOptionItem::GetHeight() { return labelHeight() + 76; }

void UnifontOptionItem::Draw(GumpBitmap* p, int32_t top, const Rect& clip)
{
    DrawOptionsText(p, label.text(), kArtX, top, kWideLabelWrap, clip);
    // Measured before the loop changes the font; otherwise the rows would start where rowAt does
    // not expect them.
    const int first = top + labelHeight();
    const int font = UnicodeGetFont();
    for (int i = 0; i < kFonts; ++i) {
        UnicodeSetFont(i);
        drawRow(p, first + kRowStep * i, i == value, u"This Font", clip);
    }
    // Puts the window's font back for the items drawn after this one.
    UnicodeSetFont(font);
}

void UnifontOptionItem::Apply()
{
    ZQReport::debug("UnifontOptionItem::Apply: begin.\n");
    SetFontOptionValue(key.text(), value);
}

// Returns 1, so dragging over the rows moves the choice along; redraws happen just when the row
// changes.
int32_t UnifontOptionItem::HandleClick(int, int y, int32_t top)
{
    int row = rowAt(y, top, kFonts);
    if (row != value) {
        value = row;
        redrawOwner();
    }
    return 1;
}

void UnifontOptionItem::ResetToDefault() { takeDefault(value, GetFontOptionDefault(key.text())); }

// ---- choices --------------------------------------------------------------------------------

RadioOptionItem::RadioOptionItem(const OptionItemSpec& spec, OptionsGump* o) : RowsOptionItem(spec, o), choices(spec.choices)
{
    current = UnicodeString(GetChoiceOptionValue(key.text()).c_str());
    bool known = false;
    for (const UnicodeString& c : choices) known = known || c == current;
    // A configured value that is not on the list gives way to the first choice, and Apply would
    // then store that one. An empty list leaves the value as read.
    if (!known && !choices.empty()) current = choices.front();
}

int32_t RadioOptionItem::GetHeight() { return labelHeight() + kRowStep * static_cast<int>(choices.size()) + 1; }

void RadioOptionItem::Draw(GumpBitmap* p, int32_t top, const Rect& clip)
{
    DrawOptionsText(p, label.text(), kArtX, top, kWideLabelWrap, clip);
    const int first = top + labelHeight();
    // The mark goes by comparing text, as the item holds the chosen string and not its index.
    for (size_t i = 0; i < choices.size(); ++i)
        drawRow(p, first + kRowStep * static_cast<int>(i), choices[i] == current, choices[i].text(), clip);
}

void RadioOptionItem::Apply()
{
    ZQReport::debug("RadioOptionItem::Apply: begin.\n");
    // A string without text is passed on as an empty one, not as null.
    SetSavedRadioConfigOption(key.text(), current.text() ? current.text() : u"");
}

int32_t RadioOptionItem::HandleClick(int, int y, int32_t top)
{
    if (choices.empty()) return 0;  // only a label: nothing to choose
    // Indexing is in range here: the list is not empty and rowAt holds its result to the last row.
    const UnicodeString& chosen = choices[static_cast<size_t>(rowAt(y, top, static_cast<int>(choices.size())))];
    if (chosen != current) {
        current = chosen;
        redrawOwner();
    }
    return 1;
}

void RadioOptionItem::ResetToDefault()
{
    UnicodeString d(GetChoiceOptionDefault(key.text()).c_str());
    if (d == current) return;
    // The choice's own spelling when the default is one of them.
    for (const UnicodeString& c : choices)
        if (c == d) d = c;
    // A default that is not on the list is taken as it stands, and no row is marked then.
    current = d;
    defaultTaken();
}

// Never returns null: a kind without a case of its own ends as a caption. Colours and hues share
// one class, which tells them apart by the spec's kind.
std::unique_ptr<OptionItem> MakeOptionItem(const OptionItemSpec& spec, OptionsGump* owner)
{
    switch (spec.kind) {
    case OptionItemKind::Checkbox: return std::make_unique<CheckboxOptionItem>(spec, owner);
    case OptionItemKind::Colour:
    case OptionItemKind::Hue: return std::make_unique<ColorOptionItem>(spec, owner);
    case OptionItemKind::Radio: return std::make_unique<RadioOptionItem>(spec, owner);
    case OptionItemKind::Unifont: return std::make_unique<UnifontOptionItem>(spec, owner);
    case OptionItemKind::Slider: return std::make_unique<SliderOptionItem>(spec, owner);
    case OptionItemKind::Dummy: break;
    }
    return std::make_unique<DummyOptionItem>(spec, owner);
}

// ---- the scroll bar -------------------------------------------------------------------------

namespace {
CButtonGump* makeArrow(CGump* bar, int y, int32_t up, int32_t down, int value)
{
    auto* b = new CButtonGump(0, y, bar, CButtonGump::kAutoRepeat, 0, ForwardButtonValue, up, down, 0);
    // This number comes back in HandleButtonPress and tells the two arrows apart.
    b->value = value;
    b->passValue = 1;
    CGumpManager::AddGump(b, bar);
    return b;
}
}  // namespace

// Starts with no size and both arrows at the top; Place must follow to give it a picture and a
// layout. The children are attached before the bar itself is linked to the window.
OptScrollBar::OptScrollBar(OptionsGump* w) : ArrowScrollBar<CGump>(0, 0, nullptr, nullptr, 0, 0, 0)
{
    debugName = kDebugName;
    MakeFrameTable(this, 1, kBarTableTag);
    upArrow = makeArrow(this, 0, kUpArt, kUpDownArt, kUp);
    downArrow = makeArrow(this, 0, kDownArt, kDownDownArt, kDown);
    thumb = new CThumbGump(0, 0, true, 0, this, kThumbArt);
    CGumpManager::AddGump(thumb, this);
    CGumpManager::AddGump(this, w);
}

OptScrollBar::~OptScrollBar() { FreeFrameTable(this, {kBarPictureTag}, kBarTableTag); }

// Null when the bar has no parent or the parent is another kind of gump; drags and presses then do
// nothing.
OptionsGump* OptScrollBar::window() const
{
    return parent && parent->IsOptionsGump() ? static_cast<OptionsGump*>(parent) : nullptr;
}

void OptScrollBar::Place(int px, int py, int h)
{
    x = px;
    y = py;
    int topW, topH, bottomW, bottomH, middleW, middleH;
    artSize(kTopArt, topW, topH);
    artSize(kBottomArt, bottomW, bottomH);
    artSize(kMiddleArt, middleW, middleH);
    width = topW;
    height = std::max(h, 0);
    pitch = width;
    if (frames) {
        // Place can run again for a new height, so the old picture is freed before its pointer is
        // overwritten.
        FreeGumpBitmap(frames[0].picture, kBarPictureTag);
        frames[0].picture = NewFramePicture(width, height, kBarPictureTag);
    }
    if (GumpBitmap* p = framePicture(0)) {
        drawArt(p, kTopArt, 0, 0, true);
        const int foot = height - bottomH;
        // Tiles the middle between top and foot. With top 20, foot 180 and pieces of 50, they
        // start at 20, 70, 120 and 170, and the clip cuts the last at 180. The middleH test
        // prevents an endless loop when the art has no height.
        for (int at = topH; middleH > 0 && at < foot; at += middleH)
            GumpArtDrawClipped(CopyWords, kMiddleArt, Rect{0, at, width, foot}, 0, at, p->pixels(), p->width, p->height);
        drawArt(p, kBottomArt, 0, foot, true);
    }
    // Comes last, since the layout depends on the size set above.
    placeArrowsAndThumb(kThumbArt);
}

void OptScrollBar::OnRButtonUp(int px, int py)
{
    ReleaseCaptureHandler();  // a press on the bar itself gave it the capture
    // The window closes on this and may take the bar with it, so nothing may follow the call.
    if (parent) parent->OnRButtonUp(px, py);
}

// Hands on the thumb's place and its range unscaled; the window turns them into a scroll position.
void OptScrollBar::OnThumbDrag(int position, int range, CGump*)
{
    if (OptionsGump* w = window()) w->ScrollToThumb(position, range);
}

void OptScrollBar::HandleButtonPress(int32_t value)
{
    // True scrolls down; kUp, or any other value, scrolls up.
    if (OptionsGump* w = window()) w->ScrollBy(value == kDown);
}
