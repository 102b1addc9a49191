#include "base/iff.h"

#include "base/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Invariant: m_pos never passes limit(), and every stacked block lies inside the block below it
// and inside the buffer. Entering a block checks its length against the enclosing end; reading
// checks against the innermost end; leaving moves to an end that was checked on the way in.

namespace {

// The four characters of a tag for messages; bytes that are not printable show as '?', so that a
// damaged tag can neither cut the line short nor put control characters into the log.
struct TagText {
    char text[5];
};

char printable(unsigned value)
{
    return (value >= 0x20 && value < 0x7F) ? static_cast<char>(value) : '?';
}

TagText tagText(IffTag tag)
{
    TagText t;
    t.text[0] = printable((tag >> 24) & 0xFF);
    t.text[1] = printable((tag >> 16) & 0xFF);
    t.text[2] = printable((tag >> 8) & 0xFF);
    t.text[3] = printable(tag & 0xFF);
    t.text[4] = '\0';
    return t;
}

// Appends formatted text at *used within a buffer of size bytes; once the buffer is full the text
// is cut at its last byte and later appends add nothing.
void appendf(char* buffer, size_t size, size_t* used, const char* format, ...) __attribute__((format(printf, 4, 5)));
void appendf(char* buffer, size_t size, size_t* used, const char* format, ...)
{
    if (*used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer + *used, size - *used, format, args);
    va_end(args);
    if (n < 0) return;
    *used += static_cast<size_t>(n);
    if (*used >= size) *used = size - 1;
}

}  // namespace

Iff::Iff(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0)
{
    m_levels.reserve(kInitialLevels);
}

void Iff::setName(const char* name)
{
    m_name = name ? name : "";
}

bool Iff::hasData()
{
    if (m_data) return true;
    if (!m_failed) {
        m_failed = true;
        ZQReport::error("FILE:%s, Function:Iff::isForm: no current data!\n", "Iff");
    }
    return false;
}

uint32_t Iff::peekBe32(size_t at) const
{
    return (uint32_t(m_data[at]) << 24) | (uint32_t(m_data[at + 1]) << 16) | (uint32_t(m_data[at + 2]) << 8) |
           uint32_t(m_data[at + 3]);
}

void Iff::pushLevel(size_t start, uint32_t length, IffTag name)
{
    // The stack starts with room for 64 levels and doubles its room when full.
    if (m_levels.size() == m_levels.capacity()) m_levels.reserve(m_levels.capacity() * 2);
    m_levels.push_back(Level{start, length, name});
}

void Iff::reportFatal(const char* function, const char* format, ...)
{
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    reportError(function, message, true);
}

IffTag Iff::getCurrentTag()
{
    if (m_failed || !hasData()) return 0;
    if (limit() - m_pos < 4) return 0;
    return peekBe32(m_pos);
}

bool Iff::isForm(IffTag tag)
{
    if (m_failed || !hasData()) return false;
    if (limit() - m_pos < 12 || peekBe32(m_pos) != kIffTagForm) return false;
    return tag == 0 || peekBe32(m_pos + 8) == tag;
}

bool Iff::isChunk(IffTag tag)
{
    if (m_failed || !hasData() || tag == 0) return false;
    return getCurrentTag() == tag;
}

bool Iff::enterForm(IffTag tag)
{
    static const char* const kFunction = "bool Iff::enterForm (IffTag tag)";
    if (m_failed || !hasData()) return false;
    if (!isForm(tag)) {
        reportFatal(kFunction, "Cannot enter FORM '%s'", tagText(tag).text);
        return false;
    }
    uint32_t length = peekBe32(m_pos + 4);
    IffTag type = peekBe32(m_pos + 8);
    if (length < 4) {
        reportFatal(kFunction, "FORM '%s' length %u is too short for its type", tagText(type).text, length);
        return false;
    }
    if (length > limit() - m_pos - 8) {
        reportFatal(kFunction, "FORM '%s' length %u runs past the end of its parent", tagText(type).text, length);
        return false;
    }
    pushLevel(m_pos, length, type);
    m_lastFormLength = length;
    m_pos += 12;
    return true;
}

bool Iff::enterChunk(IffTag tag)
{
    static const char* const kFunction = "bool Iff::enterChunk (IffTag tag)";
    if (m_failed || !hasData()) return false;
    if (tag == 0 || limit() - m_pos < 8 || peekBe32(m_pos) != tag) {
        reportFatal(kFunction, "Cannot enter CHUNK '%s'", tagText(tag).text);
        return false;
    }
    uint32_t length = peekBe32(m_pos + 4);
    if (length > limit() - m_pos - 8) {
        reportFatal(kFunction, "CHUNK '%s' length %u runs past the end of its parent", tagText(tag).text, length);
        return false;
    }
    pushLevel(m_pos, length, tag);
    m_lastChunkLength = length;
    m_pos += 8;
    return true;
}

bool Iff::exitChunk(IffTag tag, bool check)
{
    static const char* const kFunction = "bool Iff::exitChunk (IffTag tag)";
    if (m_failed) return false;
    if (m_levels.empty()) {
        if (tag)
            reportFatal(kFunction, "depth <= 0. Cannot exit CHUNK '%s'", tagText(tag).text);
        else
            reportError(kFunction, "depth <= 0. Cannot exit CHUNK", true);
        return false;
    }
    Level level = m_levels.back();
    size_t end = blockEnd(level);
    if (check && m_pos != end) reportError(kFunction, "extra data in CHUNK", true);
    m_levels.pop_back();
    m_pos = end;
    // The pad byte after an odd chunk is skipped when it lies inside the enclosing block; a file
    // whose last odd chunk lacks it is still read, and the position never passes the parent's end.
    if ((level.length & 1) && end < limit()) ++m_pos;
    return !m_failed;
}

bool Iff::exitForm(IffTag tag)
{
    static const char* const kFunction = "bool Iff::exitForm (IffTag tag)";
    if (m_failed) return false;
    if (m_levels.empty()) {
        if (tag)
            reportFatal(kFunction, "depth <= 0. Cannot exit FORM '%s'", tagText(tag).text);
        else
            reportError(kFunction, "depth <= 0. Cannot exit FORM", true);
        return false;
    }
    m_pos = blockEnd(m_levels.back());
    m_levels.pop_back();
    return true;
}

bool Iff::atEnd()
{
    // A failed reader has nothing left, so that loops walking to a block's end stop.
    if (m_failed) return true;
    if (m_levels.empty()) return false;
    return m_pos == limit();
}

unsigned int Iff::charsLeft()
{
    if (m_failed) return 0;
    if (m_levels.empty()) {
        reportError("unsigned int Iff::charsLeft (void)", "depth <= 0", true);
        return 0;
    }
    return static_cast<unsigned int>(limit() - m_pos);
}

bool Iff::readString(char* dest, size_t capacity)
{
    static const char* const kFunction = "void Iff::readString";
    if (dest && capacity > 0) dest[0] = '\0';
    if (m_failed || !hasData()) return false;
    unsigned int left = charsLeft();
    if (m_failed) return false;
    if (left == 0) {
        reportError(kFunction, "At end of CHUNK. Not enough data ?", true);
        return false;
    }
    const uint8_t* start = m_data + m_pos;
    const void* zero = std::memchr(start, 0, left);
    size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) : left;
    if (dest && capacity > 0) {
        size_t copied = length < capacity ? length : capacity - 1;
        std::memcpy(dest, start, copied);
        dest[copied] = '\0';
    }
    if (!zero) {
        reportError(kFunction, "String has no terminator inside the block.", true);
        return false;
    }
    if (!dest || length >= capacity) {
        reportFatal(kFunction, "String of %zu characters does not fit in %zu bytes.", length, dest ? capacity : 0);
        return false;
    }
    m_pos += length + 1;
    return true;
}

int32_t Iff::readInt32(bool bigEndian)
{
    if (m_failed || !hasData()) return 0;
    unsigned int left = charsLeft();
    if (m_failed) return 0;
    if (left < 4) {
        reportError("int Iff::readInt32", "At end of CHUNK. Not enough data ?", true);
        return 0;
    }
    const uint8_t* p = m_data + m_pos;
    uint32_t value = bigEndian
                       ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3])
                       : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
    m_pos += 4;
    return static_cast<int32_t>(value);
}

const uint8_t* Iff::getCurrentPosition() const
{
    if (m_failed || !m_data) return nullptr;
    return m_data + m_pos;
}

void Iff::reportError(const char* function, const char* message, bool fatal)
{
    char buffer[kReportBufferSize];
    size_t used = 0;
    buffer[0] = '\0';
    appendf(buffer, sizeof buffer, &used, "File:%s, Path:", m_name.c_str());
    for (const Level& level : m_levels) appendf(buffer, sizeof buffer, &used, "/%s", tagText(level.name).text);
    // The tag at the current position is shown from the buffer's bytes only; missing bytes show
    // as '?'.
    IffTag here = 0x3F3F3F3F;  // "????"
    if (m_data) {
        here = 0;
        for (size_t i = 0; i < 4; ++i) here = (here << 8) | (m_pos + i < m_size ? m_data[m_pos + i] : 0x3F);
    }
    appendf(buffer, sizeof buffer, &used, ": %s Tag at current position = '%s'.", message ? message : "",
            tagText(here).text);
    if (!function) function = "";
    if (fatal) {
        m_failed = true;
        ZQReport::error("%s %s\n", buffer, function);
    } else {
        ZQReport::warning("%s %s\n", buffer, function);
    }
}
