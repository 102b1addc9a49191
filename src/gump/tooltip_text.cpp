/*
 * Keeps the one current tooltip text renderer behind a getter and a setter. While none is set, or
 * after null is set, the getter answers with a built-in fallback that counts fixed cells, so
 * callers can measure without a null check.
 */
#include "gump/tooltip_text.h"

namespace {

// Stands in until the UTF-16 fonts join the client: every unit one 8-pixel cell, lines 18 high,
// and nothing drawn. The tooltip's frame and size follow these metrics.
class NoFontText final : public TooltipText {
public:
    int getFont() override { return m_font; }
    void setFont(int font) override { m_font = font; }
    int wordWidth(const char16_t* text) override
    {
        int w = 0;
        for (; text && *text && *text != u' '; ++text) w += kCell;
        return w;
    }
    void measure(const char16_t* text, int wrapWidth, int& width, int& height) override
    {
        width = 0;
        height = kLine;
        int line = 0;
        for (; text && *text; ++text) {
            // The break comes before the cell that would overflow, but not on an empty line, so a
            // very narrow width still places one cell per line. Five units at wrap width 20 give
            // lines of two, two and one: 16 wide, 54 high.
            if (line + kCell > wrapWidth && line > 0) {
                height += kLine;
                line = 0;
            }
            line += kCell;
            if (line > width) width = line;
        }
    }
    void pushStyle(int font, uint32_t) override
    {
        // One font is remembered, so a second push before the pop loses the first one.
        m_saved = m_font;
        m_font = font;
    }
    void popStyle() override { m_font = m_saved; }
    void drawWrapped(uint16_t*, int, int, int, const char16_t*, int, int, uint16_t, const Rect&) override {}
    void outline(uint16_t*, int, int, uint16_t) override {}

private:
    static constexpr int kCell = 8;
    static constexpr int kLine = 18;
    int m_font = 1;
    int m_saved = 1;
};

NoFontText g_default;
TooltipText* g_text = nullptr;

}  // namespace

TooltipText& tooltipText() { return g_text ? *g_text : g_default; }
void setTooltipText(TooltipText* text) { g_text = text; }
