/*
 * Builds the bytes of an animation group from the inside out. Pictures are cut into runs of opaque
 * pixels, runs are packed behind headers into frames, and frames are joined behind a palette and
 * an offset table. Each stage is callable by itself, so a caller can supply its own runs or
 * encoded frames. The functions share no state.
 */
#include "datagen/anim_writer.h"

namespace datagen {

uint32_t animRunHeader(int dx, int dy, int count)
{
    // The masks keep negative offsets as 10-bit two's complement, so offsets must lie in -512..511
    // and the count in 0..4095 or they wrap: dx -2, dy -3, count 5 gives 0xFFBFD005.
    return (static_cast<uint32_t>(count) & 0xFFF) | ((static_cast<uint32_t>(dy) & 0x3FF) << 12) |
           ((static_cast<uint32_t>(dx) & 0x3FF) << 22);
}

std::vector<uint8_t> encodeAnimFrameRuns(int16_t centreX, int16_t centreY, uint16_t width, uint16_t height,
                                         const std::vector<AnimRunBytes>& runs, bool endMarker)
{
    std::vector<uint8_t> out;
    putLe16(out, static_cast<uint16_t>(centreX));
    putLe16(out, static_cast<uint16_t>(centreY));
    putLe16(out, width);
    putLe16(out, height);
    for (const AnimRunBytes& r : runs) {
        putLe32(out, static_cast<int32_t>(animRunHeader(r.dx, r.dy, static_cast<int>(r.pixels.size()))));
        out.insert(out.end(), r.pixels.begin(), r.pixels.end());
    }
    if (endMarker) putLe32(out, static_cast<int32_t>(kAnimEndMarker));
    return out;
}

std::vector<uint8_t> encodeAnimFrame(const AnimFrameImage& f)
{
    std::vector<AnimRunBytes> runs;
    for (int py = 0; py < f.height; ++py) {
        int px = 0;
        while (px < f.width) {
            if (f.at(px, py) < 0) {
                ++px;
                continue;
            }
            AnimRunBytes run;
            run.dx = px - f.centreX;
            // With centreY 0 and height 40, the top row gets -40 and the bottom row -1.
            run.dy = py - f.centreY - f.height;
            // The count field has 12 bits, so a longer stretch goes on in a new run: 5000 pixels
            // become 4095 and 905.
            while (px < f.width && f.at(px, py) >= 0 && run.pixels.size() < 0xFFF)
                run.pixels.push_back(static_cast<uint8_t>(f.at(px++, py)));
            runs.push_back(std::move(run));
        }
    }
    return encodeAnimFrameRuns(f.centreX, f.centreY, static_cast<uint16_t>(f.width), static_cast<uint16_t>(f.height), runs);
}

std::vector<uint8_t> encodeAnimGroupFrames(const std::array<uint16_t, 256>& palette,
                                           const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<uint8_t> out;
    for (uint16_t c : palette) putLe16(out, c);
    putLe32(out, static_cast<int32_t>(frames.size()));
    // Offsets count from the end of the palette, where the frame count starts.
    int32_t at = 4 + 4 * static_cast<int32_t>(frames.size());
    for (const auto& f : frames) {
        // A missing frame adds no bytes, so sizes 20, 0, 30 give offsets 16, 0, 36.
        putLe32(out, f.empty() ? 0 : at);
        at += static_cast<int32_t>(f.size());
    }
    for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
    return out;
}

std::vector<uint8_t> encodeAnimGroup(const AnimGroupImage& group)
{
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& f : group.frames) frames.push_back(f ? encodeAnimFrame(*f) : std::vector<uint8_t>{});
    return encodeAnimGroupFrames(group.palette, frames);
}

int32_t animItemNumber(int body, int action, int directionColumn)
{
    // The constants make the ranges meet: body 200 starts at group 4400, body 400 at 7000.
    int32_t group = body < 200 ? body * 22 + action : body < 400 ? 1800 + body * 13 + action : body * 35 - 7000 + action;
    return group * 5 + directionColumn;
}

}  // namespace datagen
