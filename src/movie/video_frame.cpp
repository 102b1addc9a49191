/*
 * Decodes one movie chunk into the player's current frame, choosing the path by the chunk's kind.
 * The indexed kinds decode into VideoIndexedState, whose two index pictures trade places on a
 * delta frame, and the result is then drawn through the converted palette. The transform kinds
 * have their header checked here and hand the movie frames to the DCT decoder. VideoInitOutput
 * must have succeeded first, and a delta frame needs an earlier key frame. Both paths call
 * VideoPrepareFrames before decoding, and a later failure copies the previous frame over the
 * current one.
 */
#include "movie/video_frame.h"

#include "base/bytes.h"
#include "base/report.h"
#include "movie/movie_player.h"
#include "movie/video_dct.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kKeyHeaderBytes = 12;
constexpr size_t kDeltaHeaderBytes = 12;
constexpr size_t kDctHeaderBytes = 8;
constexpr int kMaxCodeWidth = 25;

// Reads a 10-bit two's complement number: 0x1FF gives 511, 0x200 gives -512 and 0x3FF gives 1023 -
// 1024 = -1.
int32_t signExtend10(uint32_t v) { return (v & 0x200) ? static_cast<int32_t>(v) - 0x400 : static_cast<int32_t>(v); }

bool refuse(const char* what, const char* why)
{
    ZQReport::error("%s: %s; the frame is refused.\n", what, why);
    return false;
}

// The header of a key frame, checked against the payload.
struct KeyHeader {
    int width = 0;
    int height = 0;
    int paletteCount = 0;
};
bool readKeyHeader(const uint8_t* p, size_t length, KeyHeader& h)
{
    if (length < kKeyHeaderBytes) return refuse("VideoReadKeyFrameHeader", "the payload is shorter than its header");
    h.width = readLe16(p);
    h.height = readLe16(p + 2);
    h.paletteCount = readLe16(p + 6);
    // Sides in multiples of 8 and 4 let the 4 x 4 blocks of a delta frame cover the picture
    // exactly; the limit also bounds what the decoder allocates.
    if (h.width <= 0 || h.height <= 0 || h.width % 8 != 0 || h.height % 4 != 0 || h.width > kMovieMaxPictureSide ||
        h.height > kMovieMaxPictureSide)
        return refuse("VideoReadKeyFrameHeader", "the picture size is not a positive multiple of 8 x 4 within the limit");
    if (h.paletteCount > 256) return refuse("VideoReadKeyFrameHeader", "the palette has more than 256 entries");
    if (kKeyHeaderBytes + 3 * static_cast<size_t>(h.paletteCount) > length)
        return refuse("VideoReadKeyFrameHeader", "the palette runs past the payload");
    return true;
}

}  // namespace

// Each turn of the loop reads one command, copies its literals from the source, then its match
// from the output already written. The first command byte selects the form and length of the
// command. With unpack false only the header is read and dst may be null.
long VideoUnpackLz(const uint8_t* src, size_t length, uint8_t* dst, size_t capacity, bool unpack)
{
    if (!src || length < 5) return -1;
    size_t pos = 2;
    // Bit 0 of the first byte announces three more header bytes, which are skipped; the size
    // follows as 24 bits, high byte first.
    if (src[0] & 1) pos += 3;
    if (pos + 3 > length) return -1;
    size_t size = static_cast<size_t>(src[pos]) << 16 | static_cast<size_t>(src[pos + 1]) << 8 | src[pos + 2];
    pos += 3;
    if (!unpack) return static_cast<long>(size);
    if (!dst || size > capacity) return -1;
    size_t out = 0;
    for (;;) {
        if (pos >= length) return -1;  // the data ends without its end command
        uint8_t b0 = src[pos];
        size_t literals = 0, matchLength = 0, distance = 0;
        bool end = false;
        if (b0 < 0x80) {
            // Two-byte form: 0 to 3 literals, a match of 3 to 10 bytes, a distance of 1 to 1024.
            // For 0x25 0x10 that is 1 literal, a match of 1 + 3 = 4 and a distance of 0x110 + 1 =
            // 273.
            if (pos + 2 > length) return -1;
            uint8_t b1 = src[pos + 1];
            literals = b0 & 3;
            matchLength = ((b0 >> 2) & 7) + 3;
            distance = (static_cast<size_t>(b0 >> 5) << 8 | b1) + 1;
            pos += 2;
        } else if (b0 < 0xC0) {
            if (pos + 3 > length) return -1;
            uint8_t b1 = src[pos + 1], b2 = src[pos + 2];
            literals = b1 >> 6;
            matchLength = (b0 & 0x3F) + 4;
            distance = (static_cast<size_t>(b1 & 0x3F) << 8 | b2) + 1;
            pos += 3;
        } else if (b0 < 0xE0) {
            // Four-byte form: the match runs from 5 to 1028 bytes, and bit 4 of b0 becomes bit 16
            // of the distance, which reaches 131072.
            if (pos + 4 > length) return -1;
            uint8_t b1 = src[pos + 1], b2 = src[pos + 2], b3 = src[pos + 3];
            literals = b0 & 3;
            matchLength = (static_cast<size_t>((b0 >> 2) & 3) << 8 | b3) + 5;
            distance = (static_cast<size_t>(b0 & 0x10) << 12 | static_cast<size_t>(b1) << 8 | b2) + 1;
            pos += 4;
        } else if (b0 < 0xFC) {
            literals = (static_cast<size_t>(b0 & 0x1F) + 1) * 4;
            pos += 1;
        } else {
            // The end command can still carry up to 3 literals, so the loop leaves only after
            // copying them.
            literals = b0 & 3;
            end = true;
            pos += 1;
        }
        // pos never passes length and out never passes size, so neither subtraction can wrap.
        if (literals > length - pos || literals > size - out) return -1;
        std::memcpy(dst + out, src + pos, literals);
        pos += literals;
        out += literals;
        if (matchLength) {
            // The literals just copied count in out, so a match can reach back into them; a larger
            // distance would read before dst.
            if (distance > out || matchLength > size - out) return -1;
            // Byte by byte: a match may overlap what it writes.
            for (size_t i = 0; i < matchLength; ++i, ++out) dst[out] = dst[out - distance];
        }
        // This is the header's size even when the commands wrote less; VideoDecodeKeyFrame zeroes
        // its picture first, so such a rest reads as index 0.
        if (end) return static_cast<long>(size);
    }
}

bool VideoReadBitFields(uint32_t* dst, const uint8_t* src, size_t length, size_t count, int width)
{
    if (width < 1 || width > kMaxCodeWidth) return false;
    if (count == 0) return true;
    // Dividing avoids overflow in count times width, and the bound keeps the byte loads below
    // inside src.
    if (!dst || !src || count > (length * 8) / static_cast<size_t>(width)) return false;
    uint64_t bits = 0;
    int have = 0;
    size_t pos = 0;
    uint32_t mask = (1u << width) - 1;
    for (size_t i = 0; i < count; ++i) {
        // Width 10 with bytes 0x34 0x12: two loads give 0x1234, the value is 0x234, and 6 bits
        // holding 4 stay for the next field. At most 32 bits are held at once.
        while (have < width) {
            bits |= static_cast<uint64_t>(src[pos++]) << have;
            have += 8;
        }
        dst[i] = static_cast<uint32_t>(bits) & mask;
        bits >>= width;
        have -= width;
    }
    return true;
}

// Rebuilds the state for the payload's size before unpacking the indexes. haveKeyFrame goes down
// first, so a failed unpack leaves delta frames refused until a key frame succeeds.
bool VideoDecodeKeyFrame(VideoIndexedState& s, const uint8_t* payload, size_t length, int brightness)
{
    KeyHeader h;
    if (!readKeyHeader(payload, length, h)) return false;
    // Brightness is a percentage: 200 at 150 gives 300, held to 255. Entries from paletteCount
    // upward keep their old colours.
    for (int i = 0; i < h.paletteCount; ++i)
        for (int c = 0; c < 3; ++c)
            s.palette[i][c] = static_cast<uint8_t>(std::min(255, payload[kKeyHeaderBytes + 3 * i + c] * brightness / 100));
    s.paletteCount = h.paletteCount;

    size_t pixels = static_cast<size_t>(h.width) * static_cast<size_t>(h.height);
    size_t rounded = (pixels + 15) & ~size_t{15};
    s.current.assign(rounded, 0);
    s.previous.assign(rounded, 0);
    s.rowOffsets.resize(2 * static_cast<size_t>(h.height));
    // Turns a vertical move into an index offset: at width 320 and height 200, dy = -3 reads entry
    // 197, which is -960.
    for (int r = 0; r < 2 * h.height; ++r) s.rowOffsets[static_cast<size_t>(r)] = (r - h.height) * h.width;
    s.codes.assign(pixels / 16, 0);
    s.width = h.width;
    s.height = h.height;
    s.haveKeyFrame = false;

    size_t start = kKeyHeaderBytes + 3 * static_cast<size_t>(h.paletteCount);
    if (VideoUnpackLz(payload + start, length - start, s.current.data(), pixels, true) < 0)
        return refuse("VideoDecodeKeyFrame", "the packed picture leaves its bounds");
    s.haveKeyFrame = true;
    return true;
}

// Parses and checks the vectors, block table and codes first, then swaps the pictures and rebuilds
// the blocks. A refusal can therefore happen only before the swap, with both index pictures
// intact.
bool VideoDecodeDeltaFrame(VideoIndexedState& s, const uint8_t* payload, size_t length)
{
    const char* what = "VideoDecodeDeltaFrame";
    if (!s.haveKeyFrame) return refuse(what, "no key frame came before it");
    if (length < kDeltaHeaderBytes) return refuse(what, "the payload is shorter than its header");
    size_t nv = readLe16(payload), nr = readLe16(payload + 2), np = readLe16(payload + 4);
    int b = readLe16(payload + 6);
    if (b > kMaxCodeWidth) return refuse(what, "the code width is above 25 bits");
    // A vector takes 20 bits and the run is padded to 4 bytes: 3 vectors are 60 bits, (60 + 31) /
    // 8 = 11, cut down to 8 bytes.
    size_t vectorBytes = ((20 * nv + 31) / 8) & ~size_t{3};
    size_t rawAt = kDeltaHeaderBytes + vectorBytes;
    size_t packedAt = rawAt + 16 * nr;
    size_t codesAt = packedAt + 8 * np;
    if (codesAt > length) return refuse(what, "its vectors and blocks run past the payload");
    const int w = s.width, h = s.height;

    s.vectors.resize(2 * nv);
    s.vectorOffsets.resize(nv);
    std::vector<uint32_t> numbers(2 * nv);
    if (!VideoReadBitFields(numbers.data(), payload + kDeltaHeaderBytes, vectorBytes, 2 * nv, 10))
        return refuse(what, "its vectors run past their bytes");
    for (size_t i = 0; i < nv; ++i) {
        int32_t dx = signExtend10(numbers[2 * i]), dy = signExtend10(numbers[2 * i + 1]);
        // Keeps h + dy inside the 2h entries of rowOffsets.
        if (dy < -h || dy >= h) return refuse(what, "a vector leaves the picture");
        s.vectors[2 * i] = dx;
        s.vectors[2 * i + 1] = dy;
        s.vectorOffsets[i] = s.rowOffsets[static_cast<size_t>(h + dy)] + dx;
    }

    s.blocks.resize(16 * (nr + np));
    if (nr) std::memcpy(s.blocks.data(), payload + rawAt, 16 * nr);
    for (size_t i = 0; i < np; ++i) {
        const uint8_t* p = payload + packedAt + 8 * i;
        uint32_t word = readLeU32(p + 4);
        uint8_t* block = s.blocks.data() + 16 * (nr + i);
        // A packed block is 4 palette indexes and 16 two-bit selectors, top bits first: 0x1B000000
        // picks entries 0, 1, 2, 3 for the first row and entry 0 for the rest.
        for (int j = 0; j < 16; ++j) block[j] = p[(word >> (30 - 2 * j)) & 3];
    }

    int perRow = w / 4, rows = h / 4;
    size_t count = static_cast<size_t>(perRow) * static_cast<size_t>(rows);
    if (b != 0 && count != 0 &&
        !VideoReadBitFields(s.codes.data(), payload + codesAt, length - codesAt, count, b))
        return refuse(what, "its block codes run past the payload");

    // Every code is checked before any block is written.
    size_t tableBlocks = nr + np;
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < perRow; ++bx) {
            uint32_t c = s.codes[static_cast<size_t>(by * perRow + bx)];
            // Codes below nv choose a vector, the others a table block: with nv = 10 and 5 blocks,
            // 10 to 14 are blocks and 15 is refused. A vector is tested at each block that uses
            // it, since a move that fits mid-picture can fail at an edge.
            if (c < nv) {
                int x = bx * 4 + s.vectors[2 * c], y = by * 4 + s.vectors[2 * c + 1];
                if (x < 0 || y < 0 || x + 4 > w || y + 4 > h) return refuse(what, "a vector moves a block out of the picture");
            } else if (c - nv >= tableBlocks) {
                return refuse(what, "a block code lies past the block table");
            }
        }
    }

    // The last picture becomes the copy source. Stale indexes in the new current picture do not
    // matter, because the blocks cover every pixel.
    std::swap(s.current, s.previous);
    const uint8_t* previous = s.previous.data();
    uint8_t* current = s.current.data();
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < perRow; ++bx) {
            uint32_t c = s.codes[static_cast<size_t>(by * perRow + bx)];
            size_t at = static_cast<size_t>(by * 4) * static_cast<size_t>(w) + static_cast<size_t>(bx * 4);
            if (c < nv) {
                const uint8_t* from = previous + static_cast<int64_t>(at) + s.vectorOffsets[c];
                for (int r = 0; r < 4; ++r) std::memcpy(current + at + static_cast<size_t>(r * w), from + r * w, 4);
            } else {
                const uint8_t* block = s.blocks.data() + 16 * (c - nv);
                for (int r = 0; r < 4; ++r) std::memcpy(current + at + static_cast<size_t>(r * w), block + 4 * r, 4);
            }
        }
    }
    return true;
}

// Draws the part that both the picture and the frame hold. When doubled, one converted entry
// carries two pixels, the low half going to the left one.
void VideoOutputIndexedFrame(const VideoIndexedState& s, MovieFrame& d, bool doubled)
{
    if (!d.pixels || s.current.empty()) return;
    int rows = std::min(s.height, d.height);
    int columns = std::min(s.width, doubled ? d.width / 2 : d.width);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* from = s.current.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width);
        uint16_t* to = d.pixels + static_cast<size_t>(y) * static_cast<size_t>(d.pitch);
        if (doubled) {
            for (int x = 0; x < columns; ++x) {
                uint32_t p = s.converted[from[x]];
                to[2 * x] = static_cast<uint16_t>(p);
                to[2 * x + 1] = static_cast<uint16_t>(p >> 16);
            }
        } else {
            for (int x = 0; x < columns; ++x) to[x] = static_cast<uint16_t>(s.converted[from[x]]);
        }
    }
}

void VideoResetDecoder(MoviePlayer& player)
{
    VideoIndexedState fresh;
    // The old vectors move into fresh and are freed with it on return.
    std::swap(player.indexed, fresh);
}

void VideoRestartDecoder(MoviePlayer& player)
{
    VideoIndexedState& s = player.indexed;
    std::memset(s.palette, 0, sizeof s.palette);
    std::memset(s.converted, 0, sizeof s.converted);
    s.paletteCount = 0;
    s.width = s.height = 0;
    s.haveKeyFrame = false;
    s.current.clear();
    s.previous.clear();
    s.rowOffsets.clear();
    s.codes.clear();
    s.vectors.clear();
    s.vectorOffsets.clear();
    s.blocks.clear();
}

namespace {
// A refused frame leaves the picture the one before it.
void keepPreviousPicture(MovieControl& c)
{
    // Frames that share their pixels need no copy, and memcpy must not be given overlapping rows.
    if (!c.currentFrame || !c.previousFrame || c.currentFrame->pixels == c.previousFrame->pixels) return;
    const MovieFrame& from = *c.previousFrame;
    MovieFrame& to = *c.currentFrame;
    if (from.width != to.width || from.height != to.height) return;
    for (int y = 0; y < to.height; ++y)
        std::memcpy(to.pixels + static_cast<size_t>(y) * static_cast<size_t>(to.pitch),
                    from.pixels + static_cast<size_t>(y) * static_cast<size_t>(from.pitch),
                    static_cast<size_t>(to.width) * sizeof(uint16_t));
}

bool decodeIndexed(MoviePlayer& player, int kind, const uint8_t* payload, size_t length)
{
    MovieControl& c = *player.control;
    VideoIndexedState& s = player.indexed;
    bool doubled = (c.flags & movieflag::DoubleWidth) != 0;
    if (kind == 1) {
        KeyHeader h;
        // The size is needed to prepare the frames before VideoDecodeKeyFrame parses the same
        // header again.
        if (!readKeyHeader(payload, length, h)) return false;
        if (!VideoPrepareFrames(player, h.width, h.height)) return false;
        c.pictureWidth = h.width;
        c.pictureHeight = h.height;
        if (!VideoDecodeKeyFrame(s, payload, length, c.brightness)) {
            keepPreviousPicture(c);
            return false;
        }
        // Done once per key frame; the delta frames that follow reuse the converted colours.
        VideoConvertPalette(s.palette, player.output.format, doubled, s.converted);
    } else {
        if (!s.haveKeyFrame) return refuse("VideoDecodeFrame", "a delta frame came before any key frame");
        if (!VideoPrepareFrames(player, s.width, s.height)) return false;
        c.pictureWidth = s.width;
        c.pictureHeight = s.height;
        if (!VideoDecodeDeltaFrame(s, payload, length)) {
            keepPreviousPicture(c);
            return false;
        }
    }
    VideoOutputIndexedFrame(s, *c.currentFrame, doubled);
    return true;
}

bool decodeTransformed(MoviePlayer& player, int kind, const uint8_t* payload, size_t length)
{
    MovieControl& c = *player.control;
    if (length < kDctHeaderBytes) return refuse("VideoDecodeFrame", "the payload is shorter than its header");
    // Read as signed, so a side of 0x8000 or more turns negative and fails the size check.
    int width = static_cast<int16_t>(readLe16(payload));
    int height = static_cast<int16_t>(readLe16(payload + 2));
    int quality = payload[4];
    int flags = kind == 4 ? payload[7] : 0;
    if (width <= 0 || height <= 0 || width % 16 != 0 || height % 16 != 0 || width > kMovieMaxPictureSide ||
        height > kMovieMaxPictureSide)
        return refuse("VideoDecodeFrame", "the picture size is not a positive multiple of 16 within the limit");
    if (!VideoPrepareFrames(player, width, height)) return false;
    c.pictureWidth = width;
    c.pictureHeight = height;
    int32_t table[64];
    VideoBuildDequantTable(kind, quality, table);
    VideoDctPicture picture;
    picture.width = width;
    picture.height = height;
    picture.doubled = (c.flags & movieflag::DoubleWidth) != 0;
    picture.noMotion = (flags & 1) != 0;
    picture.secondConversion = (flags & 2) != 0;
    const uint8_t* data = payload + kDctHeaderBytes;
    size_t dataLength = length - kDctHeaderBytes;
    bool ok = kind == 3 ? VideoDecodeDctFrame(data, dataLength, picture, table, player.output.tables, *c.currentFrame)
                        : VideoDecodeMotionFrame(data, dataLength, picture, table, player.output.tables, *c.currentFrame,
                                                 *c.previousFrame);
    if (!ok) keepPreviousPicture(c);
    return ok;
}
}  // namespace

bool VideoDecodeFrame(MoviePlayer& player, int kind, const uint8_t* payload, size_t length)
{
    // ready is set by VideoInitOutput, which also builds the colour tables and pixel format used
    // from here on.
    if (!player.output.ready || !payload) return false;
    switch (kind) {
    case 1:
    case 2:
        return decodeIndexed(player, kind, payload, length);
    case 3:
    case 4:
        return decodeTransformed(player, kind, payload, length);
    default:
        return refuse("VideoDecodeFrame", "the frame kind is unknown");
    }
}
