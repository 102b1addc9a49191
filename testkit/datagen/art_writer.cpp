#include "datagen/art_writer.h"

#include <algorithm>

namespace datagen {

std::vector<uint8_t> encodeStaticArtRuns(int width, int height, const std::vector<std::vector<ArtRun>>& rows)
{
    // Rows as 16-bit words first, to know the row table.
    std::vector<uint16_t> words;
    std::vector<uint16_t> offsets;
    for (int r = 0; r < height; ++r) {
        offsets.push_back(static_cast<uint16_t>(words.size()));
        if (r < static_cast<int>(rows.size()))
            for (const ArtRun& run : rows[static_cast<size_t>(r)]) {
                words.push_back(run.skip);
                words.push_back(static_cast<uint16_t>(run.pixels.size()));
                words.insert(words.end(), run.pixels.begin(), run.pixels.end());
            }
        words.push_back(0);  // the closing run header: skip 0, count 0
        words.push_back(0);
    }
    std::vector<uint8_t> out;
    putLe32(out, static_cast<int32_t>(words.size() * 2));
    putLe16(out, static_cast<uint16_t>(width));
    putLe16(out, static_cast<uint16_t>(height));
    for (uint16_t o : offsets) putLe16(out, o);
    for (uint16_t w : words) putLe16(out, w);
    return out;
}

std::vector<uint8_t> encodeStaticArt(const Picture& picture)
{
    std::vector<std::vector<ArtRun>> rows(static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        int last = 0;  // the end of the previous run
        for (int x = 0; x < picture.width;) {
            if (picture.at(x, y) == 0) {
                ++x;
                continue;
            }
            ArtRun run;
            run.skip = static_cast<uint16_t>(x - last);
            while (x < picture.width && picture.at(x, y) != 0) run.pixels.push_back(picture.at(x++, y));
            last = x;
            rows[static_cast<size_t>(y)].push_back(std::move(run));
        }
    }
    return encodeStaticArtRuns(picture.width, picture.height, rows);
}

std::vector<uint8_t> encodeLandArt(const Picture& picture)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < 44; ++y) {
        int count = y < 22 ? 2 * (y + 1) : 2 * (44 - y);
        int first = 22 - count / 2;
        for (int x = first; x < first + count; ++x)
            putLe16(out, x < picture.width && y < picture.height ? picture.at(x, y) : uint16_t{0});
    }
    return out;
}

Picture landDiamond(uint16_t colour)
{
    Picture p(44, 44);
    int r = (colour >> 10) & 31, g = (colour >> 5) & 31, b = colour & 31;
    uint16_t rim = rgb555(std::min(31, r + 6), std::min(31, g + 6), std::min(31, b + 6));
    for (int y = 0; y < 44; ++y) {
        int count = y < 22 ? 2 * (y + 1) : 2 * (44 - y);
        int first = 22 - count / 2;
        for (int x = first; x < first + count; ++x) p.set(x, y, (y < 22 && (x == first || x == first + count - 1)) ? rim : colour);
    }
    return p;
}

GumpArtItemBytes encodeGumpArt(const Picture& picture)
{
    std::vector<uint32_t> runs;
    std::vector<uint32_t> rowStarts;
    for (int y = 0; y < picture.height; ++y) {
        rowStarts.push_back(static_cast<uint32_t>(runs.size()));
        for (int x = 0; x < picture.width;) {
            uint16_t p = picture.at(x, y);
            int length = 1;
            while (x + length < picture.width && picture.at(x + length, y) == p && length < 0x7FFF) ++length;
            runs.push_back(static_cast<uint32_t>(p) | (static_cast<uint32_t>(length) << 16));
            x += length;
        }
    }
    GumpArtItemBytes item;
    for (uint32_t start : rowStarts) putLe32(item.bytes, static_cast<int32_t>(start + static_cast<uint32_t>(picture.height)));
    for (uint32_t run : runs) putLe32(item.bytes, static_cast<int32_t>(run));
    item.extra = static_cast<int32_t>((static_cast<uint32_t>(picture.width) << 16) | static_cast<uint32_t>(picture.height));
    return item;
}

std::vector<uint8_t> encodeHues(const std::vector<HueEntry>& entries)
{
    std::vector<uint8_t> out;
    for (int group = 0; group < 375; ++group) {
        std::array<HueEntry, 8> g{};
        for (int i = 0; i < 8; ++i) {
            size_t n = static_cast<size_t>(group * 8 + i);
            if (n < entries.size()) g[static_cast<size_t>(i)] = entries[n];
        }
        std::vector<uint8_t> bytes = encodeHueGroup(g, 0);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

namespace {
// The hues the client shows by their number with a meaning of their own: the highlight colours'
// defaults (innocent blue, friend green, can-be-attacked and criminal grey, enemy orange, murderer
// red), the front screens' label hue (light gold, read on their dark panels), the selected line's
// hue of lists (a red that reads on parchment and on dark panels), the demo merchant's speech
// (a light orange, read over the hall's blue roof and the grass) and the disabled buttons' hue (a
// grey: a disabled button shows greyed, its word still readable, where a red ramp made red words on
// a red ground).
struct NamedHue {
    int number;
    int r, g, b;
};
constexpr NamedHue kNamedHues[] = {
    {89, 12, 18, 31}, {63, 4, 28, 6}, {946, 22, 22, 22}, {144, 31, 18, 2}, {34, 31, 4, 4}, {1153, 31, 27, 14},
    {33, 26, 4, 4},  {53, 31, 22, 10}, {960, 31, 31, 31},
};
}  // namespace

HueEntry standardHue(int i)
{
    // A fully saturated colour on the wheel, six sectors of 32 steps.
    int step = (i * 7) % 192;
    int sector = step / 32, t = step % 32;
    int r = 0, g = 0, b = 0;
    for (const NamedHue& n : kNamedHues)
        if (n.number == i + 1) sector = -1, r = n.r, g = n.g, b = n.b;
    switch (sector) {
    case -1: break;
    case 0: r = 31, g = t; break;
    case 1: r = 31 - t, g = 31; break;
    case 2: g = 31, b = t; break;
    case 3: g = 31 - t, b = 31; break;
    case 4: b = 31, r = t; break;
    default: b = 31 - t, r = 31; break;
    }
    // The ramp climbs from a dark shade of the colour (a quarter of it) to the colour itself, as a
    // game's hues do: screens that show a hue by its first colour then show a colour, not black.
    return rampHue(r, g, b, 8, "Hue " + std::to_string(i + 1));
}

HueEntry rampHue(int r, int g, int b, int lowest, const std::string& name)
{
    HueEntry e;
    for (int k = 0; k < 32; ++k) {
        const int level = lowest + k * (31 - lowest) / 31;
        e.colors[static_cast<size_t>(k)] = rgb555(r * level / 31, g * level / 31, b * level / 31);
    }
    e.startColor = e.colors[0];
    e.endColor = e.colors[31];
    e.name = name;
    return e;
}

std::vector<HueEntry> standardHues()
{
    std::vector<HueEntry> hues;
    for (int i = 0; i < 3000; ++i) hues.push_back(standardHue(i));
    return hues;
}

std::vector<uint8_t> encodePalette(const std::array<uint8_t, 768>& rgb) { return {rgb.begin(), rgb.end()}; }

std::vector<uint8_t> encodeAnimInfo(const std::vector<std::array<uint8_t, 2>>& speeds)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < 1000; ++i) {
        std::array<uint8_t, 2> s = i < speeds.size() ? speeds[i] : std::array<uint8_t, 2>{0, 0};
        out.push_back(s[0]);
        out.push_back(s[1]);
    }
    return out;
}

}  // namespace datagen
