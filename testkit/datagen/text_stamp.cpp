#include "datagen/text_stamp.h"

#include "datagen/font_writer.h"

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

void labelButton(Picture& p, const std::string& word, uint16_t ink, uint16_t halo, bool pressed)
{
    static Stamp ten(10), nine(9);
    Stamp* sizes[] = {&stamp(), &ten, &nine};
    Stamp* s = sizes[2];
    int size = 11;
    for (Stamp* candidate : sizes) {
        if (candidate->width(word) <= p.width - 4) {
            s = candidate;
            break;
        }
        --size;
    }
    if (size < 9) size = 9;
    Picture text(p.width, p.height);
    const int shift = pressed ? 1 : 0;
    // The baseline sits so that a capital's height is centred on the face.
    const int capital = size * 3 / 4;
    s->draw(text, word, (p.width - s->width(word)) / 2 + shift, (p.height + capital) / 2 + shift, 1);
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
