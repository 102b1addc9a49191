// What the demo's window art writers draw their labels and edges with: text stamped into a picture
// in DejaVu Sans at a pixel size (nothing where the system lacks the font), and a one-pixel rim.
#pragma once

#include "datagen/art_writer.h"

#include <memory>
#include <string>

namespace datagen {

class FontRasterizer;

class Stamp {
public:
    explicit Stamp(int pixelSize);
    ~Stamp();
    Stamp(const Stamp&) = delete;
    Stamp& operator=(const Stamp&) = delete;

    // The text's advance in pixels.
    int width(const std::string& text);
    // Draws the text from x with its baseline at `baseline`: the pixels the glyphs cover enough.
    void draw(Picture& p, const std::string& text, int x, int baseline, uint16_t colour);
    // Draws the text centred across the picture, its baseline 4 + dy below the middle.
    void centred(Picture& p, const std::string& text, uint16_t colour, int dy = 0);

private:
    std::unique_ptr<FontRasterizer> m_raster;
};

// The labels' stamp: 11 pixels.
Stamp& stamp();

// Writes a button's word across its face: its ink centred, in the largest of the label sizes (11,
// 10, 9, 8 pixels) whose ink and halo keep a pixel of the face clear of the one-pixel border on each
// side, a pixel lower and to the right when the look is the pressed one, and in `ink` with a
// one-pixel halo of `halo`, so that the word reads on any face. Only the face's opaque pixels take
// the word.
void labelButton(Picture& p, const std::string& word, uint16_t ink, uint16_t halo, bool pressed = false);

// A one-pixel edge round the picture.
void rim(Picture& p, uint16_t colour);

}  // namespace datagen
