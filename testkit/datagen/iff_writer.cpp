/*
 * Builds nested blocks in one growing byte buffer. Opening a block notes its start on a stack and
 * writes its tag with a zero length; closing it measures what was appended since and patches that
 * length in place. Blocks are therefore closed innermost first, and the bytes are complete only
 * once the stack is empty. The free functions append single fields to a byte vector and serve the
 * class as well as its callers.
 */
#include "datagen/iff_writer.h"

namespace datagen {

void appendString(std::vector<uint8_t>& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void appendInt32Le(std::vector<uint8_t>& out, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

void appendInt32Be(std::vector<uint8_t>& out, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putBe32(std::vector<uint8_t>& out, size_t offset, uint32_t value)
{
    // Testing the offset first keeps the subtraction from wrapping below zero. A value that would
    // not fit whole is dropped and the buffer stays as it was.
    if (offset > out.size() || out.size() - offset < 4) return;
    out[offset] = static_cast<uint8_t>(value >> 24);
    out[offset + 1] = static_cast<uint8_t>(value >> 16);
    out[offset + 2] = static_cast<uint8_t>(value >> 8);
    out[offset + 3] = static_cast<uint8_t>(value);
}

void IffWriter::writeTag(std::string_view tag)
{
    for (size_t i = 0; i < 4; ++i) m_out.push_back(i < tag.size() ? static_cast<uint8_t>(tag[i]) : uint8_t(' '));
}

void IffWriter::closeBlock(const Open& block)
{
    // The length counts everything after the length field, without the chunk's pad byte.
    size_t length = m_out.size() - block.start - 8;
    putBe32(m_out, block.start + 4, static_cast<uint32_t>(length));
    // A chunk begun at 0 with 5 data bytes ends at 13: length 13 - 0 - 8 = 5, then a zero byte
    // makes the size 14. The pad is in the buffer before the enclosing form closes, so that form's
    // length includes it.
    if (block.chunk && (length & 1)) m_out.push_back(0);
}

void IffWriter::beginForm(std::string_view type)
{
    m_open.push_back(Open{m_out.size(), false});
    writeTag("FORM");
    appendInt32Be(m_out, 0);
    // The type comes after the length field and counts towards it: a form with nothing inside has
    // length 4.
    writeTag(type);
}

bool IffWriter::endForm()
{
    if (m_open.empty() || m_open.back().chunk) return false;
    closeBlock(m_open.back());
    m_open.pop_back();
    return true;
}

void IffWriter::beginChunk(std::string_view tag)
{
    m_open.push_back(Open{m_out.size(), true});
    writeTag(tag);
    appendInt32Be(m_out, 0);
}

bool IffWriter::endChunk()
{
    if (m_open.empty() || !m_open.back().chunk) return false;
    closeBlock(m_open.back());
    m_open.pop_back();
    return true;
}

void IffWriter::chunk(std::string_view tag, const std::vector<uint8_t>& data)
{
    beginChunk(tag);
    append(data);
    endChunk();
}

void IffWriter::append(const std::vector<uint8_t>& data) { m_out.insert(m_out.end(), data.begin(), data.end()); }
void IffWriter::appendString(std::string_view text) { datagen::appendString(m_out, text); }
void IffWriter::appendInt32(int32_t value, bool bigEndian)
{
    if (bigEndian)
        appendInt32Be(m_out, value);
    else
        appendInt32Le(m_out, value);
}

void IffWriter::raw(const std::vector<uint8_t>& data) { append(data); }

}  // namespace datagen
