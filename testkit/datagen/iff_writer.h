// The IFF writer: builds FORM and CHUNK blocks (4-character tag, 32-bit big-endian length, body,
// one pad byte after an odd chunk) in memory, plus helpers that append chunk data fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace datagen {

// Builds an IFF file front to back:
//   IffWriter w;
//   w.beginForm("DATA"); w.beginForm("LANG"); w.chunk("INFO", info); w.endForm(); w.endForm();
//   std::vector<uint8_t> out = w.bytes();
// Tags are the first four characters of the text given (padded with spaces when shorter); a
// string_view of four zero bytes writes a zero tag. Lengths are filled in when a block is closed.
class IffWriter {
public:
    // Opens a FORM of the given type; blocks written until endForm() go inside it.
    void beginForm(std::string_view type);
    // Closes the innermost open FORM; false when none is open (or a chunk is still open).
    bool endForm();

    // Writes a whole chunk (and its pad byte when its length is odd).
    void chunk(std::string_view tag, const std::vector<uint8_t>& data);
    // Writes a chunk piece by piece: beginChunk, any appends, endChunk.
    void beginChunk(std::string_view tag);
    void append(const std::vector<uint8_t>& data);
    void appendString(std::string_view text);
    void appendInt32(int32_t value, bool bigEndian = false);
    // Closes the open chunk and pads it; false when no chunk is open.
    bool endChunk();

    // Appends bytes as they are, outside any block structure (for trailing data or damage).
    void raw(const std::vector<uint8_t>& data);

    // Open FORMs (and the open chunk, if any).
    size_t openBlocks() const { return m_open.size(); }
    const std::vector<uint8_t>& bytes() const { return m_out; }

private:
    struct Open {
        size_t start;  // position of the block's tag
        bool chunk;
    };
    void writeTag(std::string_view tag);
    void closeBlock(const Open& block);

    std::vector<uint8_t> m_out;
    std::vector<Open> m_open;
};

// Chunk data fields.
void appendString(std::vector<uint8_t>& out, std::string_view text);  // the text and a zero byte
void appendInt32Le(std::vector<uint8_t>& out, int32_t value);
void appendInt32Be(std::vector<uint8_t>& out, int32_t value);
// Overwrites 4 bytes at offset with a big-endian value (to damage a length field in tests).
void putBe32(std::vector<uint8_t>& out, size_t offset, uint32_t value);

}  // namespace datagen
