#include "datagen/text_stamp.h"

#include "datagen/font_writer.h"

#include <algorithm>
#include <optional>

namespace datagen {

namespace {
// A glyph's pixel is stamped from this coverage up (of 255).
constexpr int kInked = 96;
}  // namespace

Stamp::Stamp(int pixelSize) : m_raster(std::make_unique<FontRasterizer>(systemFontPath("DejaVuSans.ttf"), pixelSize)) {}

Stamp::~Stamp() = default;

int Stamp::width(const std::string& text)
{
    int w = 0;
    for (char c : text)
        if (auto g = m_raster->ok() ? m_raster->render(static_cast<unsigned char>(c), false) : std::nullopt) w += g->advance;
    return w;
}

void Stamp::draw(Picture& p, const std::string& text, int x, int baseline, uint16_t colour)
{
    if (!m_raster->ok()) return;
    for (char c : text) {
        auto g = m_raster->render(static_cast<unsigned char>(c), false);
        if (!g) continue;
        for (int row = 0; row < g->rows; ++row)
            for (int col = 0; col < g->width; ++col)
                if (g->coverage[static_cast<size_t>(row) * g->width + col] >= kInked)
                    p.set(x + g->left + col, baseline - g->top + row, colour);
        x += g->advance;
    }
}

void Stamp::centred(Picture& p, const std::string& text, uint16_t colour, int dy)
{
    draw(p, text, (p.width - width(text)) / 2, p.height / 2 + 4 + dy, colour);
}

Stamp& stamp()
{
    static Stamp s(11);
    return s;
}

namespace {

// The box a text's ink fills when stamped from x 0 on the baseline 0: its first and last inked
// column and its top and bottom inked row (first > last: no ink).
struct InkBox {
    int first, last, top, bottom;
};
InkBox inkBox(Stamp& s, const std::string& word, int height)
{
    const int margin = 8 + height, wide = s.width(word) + 2 * margin, high = 3 * margin;
    Picture probe(wide, high);
    s.draw(probe, word, margin, 2 * margin, 1);
    InkBox b{wide, -1, high, -1};
    for (int y = 0; y < probe.height; ++y)
        for (int x = 0; x < probe.width; ++x)
            if (probe.at(x, y)) {
                b.first = std::min(b.first, x - margin), b.last = std::max(b.last, x - margin);
                b.top = std::min(b.top, y - 2 * margin), b.bottom = std::max(b.bottom, y - 2 * margin);
            }
    return b;
}

}  // namespace

void labelButton(Picture& p, const std::string& word, uint16_t ink, uint16_t halo, bool pressed)
{
    static Stamp ten(10), nine(9), eight(8);
    Stamp* sizes[] = {&stamp(), &ten, &nine, &eight};
    // The word's ink is centred; with its halo it keeps a pixel of the face clear of the border on
    // each side, in the pressed look (a pixel to the right and lower) too: border, face, halo, ink.
    constexpr int kClear = 3;
    int size = 11;
    Stamp* s = sizes[3];
    InkBox box{0, -1, 0, -1};
    for (Stamp* candidate : sizes) {
        box = inkBox(*candidate, word, p.height);
        s = candidate;
        if (box.last - box.first + 1 <= p.width - 2 * kClear - 1) break;
        if (candidate != sizes[3]) --size;
    }
    Picture text(p.width, p.height);
    const int shift = pressed ? 1 : 0;
    const int inkWidth = std::max(box.last - box.first + 1, 0);
    // The baseline sits so that a capital's height is centred on the face, raised or lowered as far
    // as a descender or an accent needs to keep clear of the border.
    const int capital = size * 3 / 4;
    int baseline = (p.height + capital) / 2;
    if (box.bottom >= box.top && box.bottom - box.top + 1 <= p.height - 2 * kClear - 1) {
        baseline = std::min(baseline, p.height - 2 - kClear - box.bottom);
        baseline = std::max(baseline, kClear - box.top);
    }
    s->draw(text, word, (p.width - 1 - inkWidth) / 2 - box.first + shift, baseline + shift, 1);
    Picture out = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, y) == 0) continue;
            if (text.at(x, y)) {
                out.set(x, y, ink);
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && text.at(nx, ny);
                }
            if (near) out.set(x, y, halo);
        }
    p = out;
}

void rim(Picture& p, uint16_t colour)
{
    for (int x = 0; x < p.width; ++x) p.set(x, 0, colour), p.set(x, p.height - 1, colour);
    for (int y = 0; y < p.height; ++y) p.set(0, y, colour), p.set(p.width - 1, y, colour);
}

}  // namespace datagen
