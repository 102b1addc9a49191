// The demo install's intro movie: 48 frames of a 320 x 240 title scene at 15 frames a second, in all
// four frame kinds, with a little tune in the three audio codings.
#include "datagen/movie_writer.h"

#include "datagen/datafiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace datagen {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 48;
constexpr int kFps = 15;
constexpr int kRate = 22050;
constexpr int kFramesPerBlock = kRate / kFps;  // 1470 sound frames a picture

// Frame kinds: indexed 0-11 (key frames at 0 and 6), the first transform kind 12-23, the second
// 24-47 (first colour conversion to 35, then the studio-range one).
int kindOf(int frame)
{
    if (frame < 12) return frame % 6 == 0 ? 1 : 2;
    return frame < 24 ? 3 : 4;
}
// Audio codings: PCM for frames 0-15, XA-style ADPCM 16-31, IMA 32-47.
int codingOf(int frame) { return frame < 16 ? 0 : frame < 32 ? 7 : 10; }

// A 5 x 7 font of the title's letters.
const char* glyph(char c)
{
    switch (c) {
    case 'A': return ".###.#...##...#######...##...##...#";
    case 'E': return "######....#....####.#....#....#####";
    case 'I': return "#####..#....#....#....#....#..#####";
    case 'L': return "#....#....#....#....#....#....#####";
    case 'N': return "#...###..##.#.##..###...##...##...#";
    case 'O': return ".###.#...##...##...##...##...#.###.";
    case 'R': return "####.#...##...#####.#.#..#..#.#...#";
    case 'V': return "#...##...##...##...##...#.#.#...#..";
    default: return "...................................";
    }
}

template <class Put>
void drawText(const char* text, int x, int y, int scale, Put put)
{
    for (int i = 0; text[i]; ++i) {
        const char* g = glyph(text[i]);
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (g[gy * 5 + gx] == '#')
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx) put(x + (i * 6 + gx) * scale + sx, y + gy * scale + sy);
    }
}

constexpr int kTitleScale = 8;
int titleX(int frame) { return std::min(16, -40 + 4 * std::min(frame, 14)); }  // slides in, 4 pixels a frame

// The indexed scene: palette 0-31 the sky's bands, 32-33 the ground's light checks, 40 the title, 41 its
// shadow.
IndexedPicture indexedScene(int frame)
{
    IndexedPicture p(kWidth, kHeight);
    for (int i = 0; i < 32; ++i)
        p.palette.push_back({static_cast<uint8_t>(16 + i * 6), static_cast<uint8_t>(8 + i * 3), static_cast<uint8_t>(96 - i * 2)});
    // The ground is light, so that the subtitles' dark blue reads on it.
    p.palette.push_back({200, 196, 160});
    p.palette.push_back({220, 214, 178});
    while (p.palette.size() < 40) p.palette.push_back({0, 0, 0});
    p.palette.push_back({250, 210, 60});
    p.palette.push_back({90, 40, 10});
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (y >= 192) p.at(x, y) = static_cast<uint8_t>(32 + ((x / 16 + y / 16) & 1));
            else p.at(x, y) = static_cast<uint8_t>(y / 6);
        }
    }
    int tx = titleX(frame);
    drawText("ORVANE", tx + 3, 43, kTitleScale, [&](int x, int y) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) p.at(x, y) = 41;
    });
    drawText("ORVANE", tx, 40, kTitleScale, [&](int x, int y) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) p.at(x, y) = 40;
    });
    return p;
}

void fill(RgbPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    uint8_t* c = p.at(x, y);
    c[0] = r;
    c[1] = g;
    c[2] = b;
}

// The true-colour scene: a dark band, a sky gradient, a sun that rises 2 pixels a frame, a paved
// ground, the title and "ONLINE" under it.
RgbPicture rgbScene(int frame)
{
    RgbPicture p(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (y < 32) fill(p, x, y, 16, 16, 64);
            else if (y < 192) {
                int t = (y - 32) * 255 / 160;
                fill(p, x, y, static_cast<uint8_t>(30 + t * 3 / 4), static_cast<uint8_t>(20 + t / 3), static_cast<uint8_t>(110 - t / 3));
            } else {
                uint8_t stone = ((x / 16 + y / 16) & 1) != 0 ? 190 : 210;  // light grey checks of one chroma
                fill(p, x, y, stone, stone, stone);
            }
        }
    }
    int sunY = 176 - 2 * (frame - 12);
    for (int y = -20; y <= 20; ++y)
        for (int x = -20; x <= 20; ++x)
            if (x * x + y * y <= 400 && sunY + y < 192) fill(p, 240 + x, sunY + y, 250, 180, 60);
    drawText("ORVANE", 19, 43, kTitleScale, [&](int x, int y) { fill(p, x, y, 90, 40, 10); });
    drawText("ORVANE", 16, 40, kTitleScale, [&](int x, int y) { fill(p, x, y, 250, 210, 60); });
    drawText("ONLINE", 106, 112, 3, [&](int x, int y) { fill(p, x, y, 230, 230, 230); });
    return p;
}

RgbPicture toRgb(const IndexedPicture& p)
{
    RgbPicture out(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto& c = p.palette[p.index[static_cast<size_t>(y * p.width + x)]];
            fill(out, x, y, c[0], c[1], c[2]);
        }
    return out;
}

}  // namespace

const DemoMovieInfo& demoMovieInfo()
{
    static const DemoMovieInfo info = [] {
        DemoMovieInfo i;
        i.frames = kFrames;
        i.framesPerSecond = kFps;
        i.sampleRate = kRate;
        i.pictureWidth = kWidth;
        i.pictureHeight = kHeight;
        for (int f = 0; f < kFrames; ++f) {
            i.frameKinds.push_back(kindOf(f));
            i.audioCompression.push_back(codingOf(f));
        }
        return i;
    }();
    return info;
}

RgbPicture demoMoviePicture(int frame) { return frame < 12 ? toRgb(indexedScene(frame)) : rgbScene(frame); }

std::vector<int16_t> demoMovieSound()
{
    // A tune of eighth notes, the right channel a fifth above the left, each note faded in and out.
    static const double notes[] = {392.0, 440.0, 493.9, 523.3, 587.3, 659.3, 587.3, 523.3};
    const int total = kFrames * kFramesPerBlock;
    const int noteFrames = kRate / 5;
    std::vector<int16_t> s(static_cast<size_t>(total) * 2);
    for (int i = 0; i < total; ++i) {
        int note = i / noteFrames, within = i % noteFrames;
        double f = notes[note % 8];
        double envelope = std::min({1.0, within / 400.0, (noteFrames - within) / 400.0});
        double t = static_cast<double>(i) / kRate;
        s[static_cast<size_t>(2 * i)] = static_cast<int16_t>(std::lround(6000 * envelope * std::sin(2 * M_PI * f * t)));
        s[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(std::lround(5000 * envelope * std::sin(2 * M_PI * 1.5 * f * t)));
    }
    return s;
}

std::vector<uint8_t> demoIntroMovie()
{
    std::vector<uint8_t> file;
    appendMovieChunk(file, "SCHl", movieAudioHeader(2, kRate, 0));
    std::vector<uint8_t> count;
    putLe32(count, kFrames * kFramesPerBlock);
    appendMovieChunk(file, "SCCl", count);  // the sound's length: read and dropped

    std::vector<int16_t> sound = demoMovieSound();
    XaEncoder xa;
    ImaEncoder ima;
    size_t soundAt = 0;  // in frames
    IndexedPicture previousIndexed;
    RgbPicture previousRgb;
    for (int f = 0; f < kFrames; ++f) {
        if (f == 16) appendMovieChunk(file, "SCHl", movieAudioHeader(2, kRate, 7));
        if (f == 32) appendMovieChunk(file, "SEAD", std::vector<uint8_t>(8, 0));

        switch (kindOf(f)) {
        case 1:
            previousIndexed = indexedScene(f);
            appendMovieChunk(file, "kVGT", movieKeyFrame(previousIndexed));
            break;
        case 2: {
            IndexedPicture next = indexedScene(f);
            appendMovieChunk(file, "fVGT", movieDeltaFrame(previousIndexed, next, {{0, 0}, {-4, 0}}));
            previousIndexed = next;
            break;
        }
        case 3: {
            RgbPicture picture = rgbScene(f);
            appendMovieChunk(file, "pQGT", movieDctFrame(picture, f < 18 ? 100 : 75));
            previousRgb = picture;
            break;
        }
        default: {
            RgbPicture picture = rgbScene(f);
            MotionFrameOptions o;
            o.quality = f < 30 || (f >= 36 && f < 42) ? 100 : 80;
            o.noMotion = f == 27;
            o.secondConversion = f >= 36;
            o.previous = &previousRgb;
            o.vectors = {{0, 0}, {0, -2}};
            appendMovieChunk(file, "pIQT", movieMotionFrame(picture, o));
            previousRgb = picture;
            break;
        }
        }

        // The sound of this picture: 1470 frames (XA blocks of 52 and 53 units keep the same pace).
        size_t frames = kFramesPerBlock;
        if (codingOf(f) == 7) frames = (f % 2 == 0 ? 52 : 53) * 28;
        frames = std::min(frames, sound.size() / 2 - soundAt);
        std::vector<int16_t> block(sound.begin() + static_cast<long>(2 * soundAt),
                                   sound.begin() + static_cast<long>(2 * (soundAt + frames)));
        soundAt += frames;
        switch (codingOf(f)) {
        case 0: appendMovieChunk(file, "SCDl", moviePcmData(block, 2)); break;
        case 7: appendMovieChunk(file, "SCDl", movieXaData(block, 2, xa)); break;
        default: appendMovieChunk(file, "SCDl", movieImaData(block, ima)); break;
        }
    }
    appendMovieChunk(file, "SCEl", {});
    return file;
}

bool writeDemoIntro(const std::string& dir, std::string* error)
{
    std::filesystem::path music = std::filesystem::path(dir) / "music";
    std::error_code ec;
    std::filesystem::create_directories(music, ec);
    std::string path = (music / "intro.wve").string();
    if (!writeFile(path, demoIntroMovie())) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace datagen
