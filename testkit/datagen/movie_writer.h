// Writers of the intro movie format ("music\intro.wve"): tagged chunks, the audio header and data in
// the three codings (16-bit PCM, 4-bit ADPCM with XA prediction filters, headerless IMA stereo), and
// the four video frame kinds encoded from pictures drawn by our own code. Each encoder uses only the
// few codes it needs (literals and one match form of the LZ code, a handful of coefficient codes).
// The demo's intro movie: a few seconds with a title, every frame kind and every audio coding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// ---------------------------------------------------------------------------------------------------
// Chunks

// Appends tag (four characters as stored), the size (payload + 8, little-endian) and the payload.
void appendMovieChunk(std::vector<uint8_t>& file, const char* tag, const std::vector<uint8_t>& payload);

// An audio header payload: 4 bytes, an empty first list (0xFD), then bits (0x81), channels (0x82),
// compression (0x83) and rate (0x84, four bytes) ended by 0x8A.
std::vector<uint8_t> movieAudioHeader(int channels, int sampleRate, int compression, int bitsPerSample = 16);

// ---------------------------------------------------------------------------------------------------
// Audio data payloads. Samples are interleaved left, right for two channels.

std::vector<uint8_t> moviePcmData(const std::vector<int16_t>& samples, int channels);

// The XA-style coding: 28-frame units with the filter and shift of least error; the chunk starts
// with the predictors the decoder begins from (they carry on from the chunk before).
struct XaEncoder {
    int32_t s1[2] = {0, 0};
    int32_t s2[2] = {0, 0};
};
// The samples are cut to whole units of 28 frames.
std::vector<uint8_t> movieXaData(const std::vector<int16_t>& samples, int channels, XaEncoder& state);
// What the XA decoder makes of one nibble (the coding's own rule, for the encoder and for tests).
int32_t xaDecodeNibble(int nibble, int filter, int shift, int32_t& s1, int32_t& s2);

// IMA ADPCM, one stereo frame per byte (left in the high nibble); the state lasts the whole movie.
struct ImaEncoder {
    int32_t predictor[2] = {0, 0};
    int32_t index[2] = {0, 0};
};
std::vector<uint8_t> movieImaData(const std::vector<int16_t>& stereoSamples, ImaEncoder& state);

// ---------------------------------------------------------------------------------------------------
// Pictures

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row

    RgbPicture() = default;
    RgbPicture(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}
    uint8_t* at(int x, int y) { return rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3; }
    const uint8_t* at(int x, int y) const
    {
        return rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    }
};

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;                   // one byte a pixel
    std::vector<std::array<uint8_t, 3>> palette;  // at most 256 colours

    IndexedPicture() = default;
    IndexedPicture(int w, int h) : width(w), height(h), index(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    uint8_t& at(int x, int y) { return index[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// ---------------------------------------------------------------------------------------------------
// Video payloads

// The LZ code: a 2-byte header (bit 0 clear), the size as 24 bits big-endian, then literal runs,
// 2-byte matches (distance 1 to 1024, length 3 to 10, with up to 3 literals before them) and the end.
std::vector<uint8_t> lzPack(const std::vector<uint8_t>& data);

// Kind 1: width, height, palette and the LZ-packed indexes.
std::vector<uint8_t> movieKeyFrame(const IndexedPicture& picture);
// Kind 2 from the picture before it: each 4 x 4 block copied along the first of the vectors that
// reproduces it, else a packed block (4 colours or fewer), else a raw block.
std::vector<uint8_t> movieDeltaFrame(const IndexedPicture& previous, const IndexedPicture& next,
                                     const std::vector<std::pair<int, int>>& vectors);

// Kind 3: each macro-block a flat fill when its quarters are of one colour, else a DCT macro-block.
std::vector<uint8_t> movieDctFrame(const RgbPicture& picture, int quality);
// Kind 4: motion copies of macro-blocks that equal the picture before (displaced by one of the
// vectors) unless noMotion; second: the studio-range colour conversion.
struct MotionFrameOptions {
    int quality = 100;
    bool noMotion = false;
    bool secondConversion = false;
    const RgbPicture* previous = nullptr;
    std::vector<std::pair<int, int>> vectors{{0, 0}};
};
std::vector<uint8_t> movieMotionFrame(const RgbPicture& picture, const MotionFrameOptions& options);

// Bit writers of the two transform-coded kinds, for fixtures that need particular codes.
class LsbBitWriter {  // kind 3: bytes, least significant bit first
public:
    void put(uint32_t value, int bits);
    std::vector<uint8_t> bytes() const { return m_bytes; }
    size_t bitCount() const { return m_bits; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_bits = 0;
};
class WordBitWriter {  // kind 4: 32-bit little-endian words, most significant bit first
public:
    void put(uint32_t value, int bits);
    void putCode(const char* bits);  // a code given as "0100"
    std::vector<uint8_t> bytes() const;  // padded to whole words
    size_t bitCount() const { return m_bits.size(); }

private:
    std::vector<bool> m_bits;
};

// ---------------------------------------------------------------------------------------------------
// The demo's intro

struct DemoMovieInfo {
    int frames = 0;
    int framesPerSecond = 0;
    int sampleRate = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    std::vector<int> frameKinds;           // per frame
    std::vector<int> audioCompression;     // per audio block
};
const DemoMovieInfo& demoMovieInfo();
// The picture of frame n as drawn (before any coding), and the sound of the whole movie (stereo).
RgbPicture demoMoviePicture(int frame);
std::vector<int16_t> demoMovieSound();
// The whole file.
std::vector<uint8_t> demoIntroMovie();
// Writes dir/music/intro.wve.
bool writeDemoIntro(const std::string& dir, std::string* error = nullptr);

}  // namespace datagen
