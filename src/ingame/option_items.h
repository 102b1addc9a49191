// The option items of the options window: one configuration key shown as a check box, a colour or
// hue swatch, a slider, a choice of the three UTF-16 fonts, a choice list or a caption only. Each
// draws itself into the window's picture at a given top, answers presses, holds the edited value
// until Apply and can go back to the key's built-in default. OptScrollBar is the window's scroll bar;
// OptionsTextStyle the text style everything in the window is measured and drawn in.
#pragma once

#include "base/rect.h"
#include "base/unicode.h"
#include "gfx/pixels.h"
#include "gump/controls/arrow_scroll_bar.h"
#include "gump/core/gump.h"
#include "ingame/options_layout.h"

#include <cstdint>
#include <memory>
#include <vector>

class CButtonGump;
class CThumbGump;
class OptionsGump;

// The window's text style for as long as it lives: UTF-16 font 0, space width 6, anti-aliasing off;
// the previous font, space width and anti-alias flag come back when it ends.
class OptionsTextStyle {
public:
    OptionsTextStyle();
    ~OptionsTextStyle();
    OptionsTextStyle(const OptionsTextStyle&) = delete;
    OptionsTextStyle& operator=(const OptionsTextStyle&) = delete;

    static constexpr uint16_t kColour = 0x0842;  // 5-5-5
    // The colour as the picture holds it (5-6-5 on a display that wants it).
    static uint16_t colour();

private:
    int m_font = 0;
    int m_spaceWidth = 0;
    bool m_antiAlias = false;
};

// The window's text drawn wrapped at (x, top) in the window's colour, cut to the clip.
void DrawOptionsText(GumpBitmap* picture, const char16_t* text, int x, int top, int wrapWidth, const Rect& clip);

class OptionItem {
public:
    static constexpr int kLabelWrap = 434;
    static constexpr int kWideLabelWrap = 460;
    static constexpr int kArtX = 70;
    static constexpr int kLabelX = 96;
    static constexpr int kRowStep = 25;

    OptionItem(const OptionItemSpec& spec, OptionsGump* owner);
    virtual ~OptionItem() = default;
    OptionItem(const OptionItem&) = delete;
    OptionItem& operator=(const OptionItem&) = delete;

    // The operations, in their table order.
    virtual int32_t GetHeight() = 0;
    virtual void Draw(GumpBitmap* picture, int32_t top, const Rect& clip) = 0;
    virtual void Apply() = 0;
    // x, y in the window's picture; non-zero keeps the item following the mouse while it is held.
    virtual int32_t HandleClick(int x, int y, int32_t top) = 0;
    virtual void ResetToDefault() {}

    // The height of the label wrapped at 434 (18 pixels a line), in the window's text style.
    int labelHeight() const;

    int32_t tab = 0;
    UnicodeString label;
    UnicodeString key;
    OptionsGump* owner = nullptr;

protected:
    // Takes the key's default for the held value when they differ, and tells the owner (it redraws
    // once after all items).
    template <class T>
    void takeDefault(T& held, const T& byDefault)
    {
        if (held == byDefault) return;
        held = byDefault;
        defaultTaken();
    }
    void defaultTaken();
    void redrawOwner();
};

class CheckboxOptionItem : public OptionItem {
public:
    static constexpr int32_t kOffArt = 210, kOnArt = 211;
    CheckboxOptionItem(const OptionItemSpec& spec, OptionsGump* owner);
    int32_t GetHeight() override;
    void Draw(GumpBitmap* picture, int32_t top, const Rect& clip) override;
    void Apply() override;
    int32_t HandleClick(int x, int y, int32_t top) override;
    void ResetToDefault() override;
    uint8_t ticked = 0;
};

class ColorOptionItem : public OptionItem {
public:
    static constexpr int32_t kSwatchArt = 212;
    static constexpr int kPickerX = 100, kPickerY = 100;
    static constexpr int kSwatchShade = 16;  // the colour of a hue's 32 that stands for it
    ColorOptionItem(const OptionItemSpec& spec, OptionsGump* owner);
    int32_t GetHeight() override;
    void Draw(GumpBitmap* picture, int32_t top, const Rect& clip) override;
    void Apply() override;
    int32_t HandleClick(int x, int y, int32_t top) override;
    void ResetToDefault() override;
    // The swatch's 5-5-5 colour: the value itself, or for the hue form colour 16 of the hue.
    uint16_t swatchColour() const;
    // The picker's answer (a hue number, or -1 when none was chosen).
    void TakePickedHue(int hue);
    int32_t value = 0;
    int32_t hueForm = 0;
};

class SliderOptionItem : public OptionItem {
public:
    static constexpr int32_t kLeftArt = 213, kMiddleArt = 214, kRightArt = 215, kThumbArt = 216;
    static constexpr int kMiddlePieces = 3;
    SliderOptionItem(const OptionItemSpec& spec, OptionsGump* owner);
    int32_t GetHeight() override;
    void Draw(GumpBitmap* picture, int32_t top, const Rect& clip) override;
    void Apply() override;
    int32_t HandleClick(int x, int y, int32_t top) override;
    void ResetToDefault() override;
    // The bar's width: its left piece, three middle pieces and its right piece.
    static int barWidth();
    int32_t value = 0, min = 0, max = 0;
};

// The rows of the font and choice items: art 209 marks the chosen row, 208 the others.
class RowsOptionItem : public OptionItem {
public:
    static constexpr int32_t kRowArt = 208, kChosenRowArt = 209;
    using OptionItem::OptionItem;

protected:
    // The row under y, held to 0 .. rows - 1.
    int rowAt(int y, int32_t top, int rows) const;
    // The row's mark at (70, y) and its text (in the current UTF-16 font) beside it.
    static void drawRow(GumpBitmap* picture, int y, bool chosen, const char16_t* text, const Rect& clip);
};

class UnifontOptionItem : public RowsOptionItem {
public:
    static constexpr int kFonts = 3;
    UnifontOptionItem(const OptionItemSpec& spec, OptionsGump* owner);
    int32_t GetHeight() override;
    void Draw(GumpBitmap* picture, int32_t top, const Rect& clip) override;
    void Apply() override;
    int32_t HandleClick(int x, int y, int32_t top) override;
    void ResetToDefault() override;
    int32_t value = 0;
};

class RadioOptionItem : public RowsOptionItem {
public:
    RadioOptionItem(const OptionItemSpec& spec, OptionsGump* owner);
    int32_t GetHeight() override;
    void Draw(GumpBitmap* picture, int32_t top, const Rect& clip) override;
    void Apply() override;
    int32_t HandleClick(int x, int y, int32_t top) override;
    void ResetToDefault() override;
    UnicodeString current;
    std::vector<UnicodeString> choices;  // at most 12
};

// A caption only: no height, nothing drawn (the macro and filter tabs place its label themselves).
class DummyOptionItem : public OptionItem {
public:
    using OptionItem::OptionItem;
    int32_t GetHeight() override { return 0; }
    void Draw(GumpBitmap*, int32_t, const Rect&) override {}
    void Apply() override {}
    int32_t HandleClick(int, int, int32_t) override { return 0; }
};

// The item of a layout line, its value read from the configuration.
std::unique_ptr<OptionItem> MakeOptionItem(const OptionItemSpec& spec, OptionsGump* owner);

// The options window's scroll bar: two auto-repeat arrows and a thumb over a three-piece column.
class OptScrollBar : public ArrowScrollBar<CGump> {
public:
    static constexpr const char* kDebugName = "OptScrollBar";
    static constexpr int32_t kUpArt = 250, kUpDownArt = 251, kDownArt = 252, kDownDownArt = 253;
    static constexpr int32_t kThumbArt = 254, kBottomArt = 255, kMiddleArt = 256, kTopArt = 257;
    enum Arrow { kUp = 0, kDown = 1 };

    // Links itself as a child of the window.
    explicit OptScrollBar(OptionsGump* window);
    ~OptScrollBar() override;

    // Moves the bar to (x, y), paints its column `height` high, puts the down arrow at its foot and
    // makes the thumb's track run between the arrows.
    void Place(int x, int y, int height);

    // A right click on the bar, its arrows or its thumb is the window's (which closes).
    void OnRButtonUp(int x, int y) override;
    void OnThumbDrag(int position, int range, CGump* thumbGump) override;
    void HandleButtonPress(int32_t value) override;

private:
    OptionsGump* window() const;
};
