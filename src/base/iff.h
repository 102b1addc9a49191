// The IFF reader: walks FORM and CHUNK blocks of a file held whole in memory, reads strings and
// 32-bit integers from the current chunk, and reports format errors with the file's tag path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A block tag as a 32-bit value; the first character of the tag is the most significant byte.
using IffTag = uint32_t;

constexpr IffTag makeIffTag(char a, char b, char c, char d)
{
    return (IffTag(static_cast<unsigned char>(a)) << 24) | (IffTag(static_cast<unsigned char>(b)) << 16) |
           (IffTag(static_cast<unsigned char>(c)) << 8) | IffTag(static_cast<unsigned char>(d));
}

// makeIffTag("DATA"): the four characters of a string literal.
constexpr IffTag makeIffTag(const char (&text)[5])
{
    return makeIffTag(text[0], text[1], text[2], text[3]);
}

constexpr IffTag kIffTagForm = makeIffTag("FORM");

// Reads an IFF file held in memory; it never owns the bytes, which must outlive the reader.
//
// Every block is checked against the block that holds it (and the buffer's end) when it is
// entered, so no length in the file makes the reader look outside the buffer. A format error
// (a report with the fatal flag) is logged at the error level and puts the reader into a failed
// state: from then on every operation returns false, 0 or nothing without reading, atEnd() is
// true, and the caller skips the file.
class Iff {
public:
    Iff(const uint8_t* data, size_t size);
    ~Iff() = default;
    Iff(const Iff&) = delete;
    Iff& operator=(const Iff&) = delete;

    // The file name used in messages (copied).
    void setName(const char* name);

    // The 4 bytes at the current position as a tag; 0 when fewer than 4 bytes are left in the
    // innermost block (or in the buffer at depth 0).
    IffTag getCurrentTag();
    // True when the current block is a FORM of the given type (any type for 0).
    bool isForm(IffTag tag = 0);
    // True when the 4 bytes at the current position equal the tag; false for tag 0.
    bool isChunk(IffTag tag);

    // Enter the FORM at the current position (of the given type, any type for 0) and move to its
    // first block.
    bool enterForm(IffTag tag = 0);
    // Enter the CHUNK with the given tag at the current position and move to its data.
    bool enterChunk(IffTag tag);
    // Leave the innermost block and move past it (and past the pad byte of an odd chunk). The tag
    // only names the block in messages; with check set, unread data is an error.
    bool exitChunk(IffTag tag = 0, bool check = false);
    bool exitForm(IffTag tag = 0);

    // True when the current position is the end of the innermost block; false at depth 0.
    bool atEnd();
    // Bytes from the current position to the end of the innermost block.
    unsigned int charsLeft();

    // Copies the zero-terminated string at the current position into dest (capacity bytes,
    // terminator included) and moves past it. The string must end inside the innermost block and
    // fit dest; dest is always terminated (when capacity > 0). True when the whole string was read.
    bool readString(char* dest, size_t capacity);
    // The next 32-bit integer, big-endian when the flag is set and little-endian otherwise.
    int32_t readInt32(bool bigEndian);

    // The address of the current position (null when there is none or the reader has failed).
    // Callers reading directly from there stay within charsLeft() bytes.
    const uint8_t* getCurrentPosition() const;

    // Writes one report line: the file name, the tag path, the message, the tag at the current
    // position and the function text. Fatal reports are errors and put the reader into the failed
    // state; the others are warnings.
    void reportError(const char* function, const char* message, bool fatal);

    bool failed() const { return m_failed; }
    size_t depth() const { return m_levels.size(); }
    // The length field of the last FORM and of the last CHUNK entered.
    uint32_t lastFormLength() const { return m_lastFormLength; }
    uint32_t lastChunkLength() const { return m_lastChunkLength; }

    static constexpr size_t kInitialLevels = 64;
    static constexpr size_t kReportBufferSize = 1024;

private:
    struct Level {
        size_t start;     // position of the block's tag
        uint32_t length;  // the block's length field
        IffTag name;      // the form's type, or the chunk's tag
    };

    bool hasData();
    size_t blockEnd(const Level& level) const { return level.start + 8 + level.length; }
    // The end of the innermost block, or the end of the buffer at depth 0.
    size_t limit() const { return m_levels.empty() ? m_size : blockEnd(m_levels.back()); }
    uint32_t peekBe32(size_t at) const;
    void pushLevel(size_t start, uint32_t length, IffTag name);
    void reportFatal(const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));

    std::string m_name;
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    uint32_t m_lastFormLength = 0;
    uint32_t m_lastChunkLength = 0;
    std::vector<Level> m_levels;
    bool m_failed = false;
};
