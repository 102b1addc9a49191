// TooltipText: the few text operations the tooltip gump draws its text with (the UTF-16 fonts'
// measuring, wrapping and drawing, and the outline of overhead text), behind one interface so that
// tests can give the tooltip a text of known metrics.
#pragma once

#include "base/rect.h"

#include <cstdint>

class TooltipText {
public:
    virtual ~TooltipText() = default;

    // The current UTF-16 font, and selecting one (0-2).
    virtual int getFont() = 0;
    virtual void setFont(int font) = 0;
    // The advances of the word that starts at the text (UnicodeWordWidth).
    virtual int wordWidth(const char16_t* text) = 0;
    // The widest line and the height (18 per line) of the text wrapped at wrapWidth (UnicodeCalcInfo).
    virtual void measure(const char16_t* text, int wrapWidth, int& width, int& height) = 0;
    // Selects a font and style for drawing, and puts the ones before back.
    virtual void pushStyle(int font, uint32_t style) = 0;
    virtual void popStyle() = 0;
    // Draws the text wrapped at wrapWidth with its first line's top-left at (x, y), in one colour,
    // cut to the clip rectangle and to the target of targetWidth x targetHeight pixels.
    virtual void drawWrapped(uint16_t* target, int wrapWidth, int targetWidth, int targetHeight, const char16_t* text,
                             int x, int y, uint16_t colour, const Rect& clip) = 0;
    // Gives drawn text a one-pixel rim of the colour (OutlineText).
    virtual void outline(uint16_t* pixels, int width, int height, uint16_t colour) = 0;
};

// The text the tooltips use (the client's fonts unless a test put another in place).
TooltipText& tooltipText();
// Puts an implementation in place of the client's (null restores it). The caller keeps ownership.
void setTooltipText(TooltipText* text);
