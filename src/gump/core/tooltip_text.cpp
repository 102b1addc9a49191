/*
 * Forwards the tooltip's text operations to the client's UTF-16 font functions, and holds the
 * pointer through which another implementation can take their place. Without one, tooltipText()
 * falls back to a static object, so it has something to return at any time.
 */
#include "gump/core/tooltip_text.h"

#include "gfx/outline_text.h"
#include "gfx/unicode_font.h"

namespace {

// The client's UTF-16 fonts.
class FontText final : public TooltipText {
public:
    int getFont() override { return UnicodeGetFont(); }
    void setFont(int font) override { UnicodeSetFont(font); }
    int wordWidth(const char16_t* text) override { return UnicodeWordWidth(text); }
    void measure(const char16_t* text, int wrapWidth, int& width, int& height) override
    {
        int zero = 0;
        UnicodeCalcInfo(text, wrapWidth, &width, &height, &zero);
    }
    // The style is pushed first (which selects a font of its own), then the font is chosen.
    void pushStyle(int font, uint32_t style) override
    {
        UnicodePushStyle(style);
        UnicodeSetFont(font);
    }
    void popStyle() override { UnicodePopStyle(); }
    void drawWrapped(uint16_t* target, int wrapWidth, int targetWidth, int targetHeight, const char16_t* text, int x,
                     int y, uint16_t colour, const Rect& clip) override
    {
        UnicodeDrawTextWrapped(TextTarget(target, targetWidth, targetHeight), wrapWidth, text, x, y, colour, clip, false);
    }
    void outline(uint16_t* pixels, int width, int height, uint16_t colour) override
    {
        OutlineText(pixels, width, height, colour);
    }
};

FontText g_fonts;
TooltipText* g_text = nullptr;

}  // namespace

// The pointer is looked up at each call, so a replacement takes effect with the next call, but not
// for a reference already fetched.
TooltipText& tooltipText() { return g_text ? *g_text : g_fonts; }
// Only the pointer is stored: the object must outlive its use, or null must be set before it goes.
void setTooltipText(TooltipText* text) { g_text = text; }
