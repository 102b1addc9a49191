/*
 * Keeps a growable C string together with its length, and searches, compares and cuts text by
 * bytes. Constructors, assignment and both `+=` operators end in one counted copy, Assign or
 * Append, which reuse the buffer while text and terminator fit and otherwise move to a larger one.
 * The case-blind search hands a shared template its folding function and a table of 256 shifts,
 * while the good-suffix table is worked out here for patterns already widened to 32-bit units.
 */
#include "base/simplestring.h"

#include <cstdio>
#include <cstring>
#include <iterator>

SimpleString::SimpleString(const char* text)
{
    if (text == nullptr) return;
    m_length = std::strlen(text);
    // The growth step also pays for the terminator, so it must be at least 1.
    m_capacity = m_length + m_growthStep;
    m_text = new char[m_capacity];
    std::memcpy(m_text, text, m_length + 1);
}

SimpleString::SimpleString(const SimpleString& other) : SimpleString(other.m_text) {}

SimpleString& SimpleString::operator=(const SimpleString& other) { return Assign(other.m_text); }

SimpleString::~SimpleString() { delete[] m_text; }

SimpleString& SimpleString::Assign(const char* text)
{
    if (text == nullptr) {
        // Null empties the string but keeps the buffer for the next text.
        if (m_text) m_text[0] = '\0';
        m_length = 0;
        return *this;
    }
    const size_t length = std::strlen(text);
    if (m_capacity < length + 1) {
        // The new buffer is filled before the old one goes, in case the text lies in it.
        char* buffer = new char[length + m_growthStep];
        std::memcpy(buffer, text, length + 1);
        delete[] m_text;
        m_text = buffer;
        m_capacity = length + m_growthStep;
    } else {
        // The text may be this very buffer, as in self-assignment, so the copy has to allow
        // overlap.
        std::memmove(m_text, text, length + 1);
    }
    m_length = length;
    return *this;
}

char* SimpleString::Append(const char* text)
{
    if (text == nullptr || text[0] == '\0') return m_text;
    const size_t added = std::strlen(text);
    const size_t total = m_length + added;
    if (m_capacity < total + 1) {
        char* buffer = new char[total + m_growthStep];
        if (m_length) std::memcpy(buffer, m_text, m_length);
        std::memcpy(buffer + m_length, text, added);
        buffer[total] = '\0';
        delete[] m_text;
        m_text = buffer;
        m_capacity = total + m_growthStep;
    } else {
        std::memmove(m_text + m_length, text, added);
        // The terminator is written apart from the text: when a string is appended to itself, the
        // move has already overwritten the one it ended with.
        m_text[total] = '\0';
    }
    m_length = total;
    return m_text;
}

SimpleString& SimpleString::operator+=(const char* text)
{
    Append(text);
    return *this;
}

SimpleString& SimpleString::operator+=(int32_t number)
{
    char scratch[256];
    std::snprintf(scratch, sizeof scratch, "%d", static_cast<int>(number));
    Append(scratch);
    return *this;
}

// Hands out the live buffer, not a copy: a later call that grows the string frees it, and a
// terminator written through it leaves m_length unchanged.
char* GetFirstMember(SimpleString& value) { return value.m_text; }

const char* GetFirstMember(const SimpleString& value) { return value.m_text; }

namespace {

uint32_t foldByte(char c)
{
    // Without the unsigned step, bytes from 128 up could turn negative and index outside a
    // 256-entry table.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? u + 0x20u : u;
}

// Bad-character shifts over the 256 byte values.
class ByteShifts {
public:
    ByteShifts(const uint32_t* pattern, ptrdiff_t m)
    {
        std::fill(std::begin(m_shift), std::end(m_shift), m);
        // Later positions overwrite earlier ones, so the rightmost occurrence counts: "abca" gives
        // a 0, b 2, c 1, and 4 for every other byte.
        for (ptrdiff_t i = 0; i < m; ++i) m_shift[pattern[i]] = m - 1 - i;
    }
    ptrdiff_t operator()(uint32_t unit) const { return m_shift[unit]; }

private:
    ptrdiff_t m_shift[256];
};

}  // namespace

// Needs m of at least 1. The result is indexed by how many units matched from the right: "abab"
// has suffix lengths 0, 2, 0, 4 and yields shifts 1, 4, 2, 2.
void stringsearch::goodSuffixShifts(const uint32_t* p, ptrdiff_t m, ptrdiff_t* shifts)
{
    // suffix[i]: length of the longest suffix of p[0..i] that is also a suffix of p.
    std::vector<ptrdiff_t> suffix(static_cast<size_t>(m));
    suffix[static_cast<size_t>(m - 1)] = m;
    ptrdiff_t f = m - 1, g = m - 1;
    for (ptrdiff_t i = m - 2; i >= 0; --i) {
        // p[g+1..f] is known to equal the pattern's end, so a length found there earlier can be
        // reused, but only if it stops short of g; otherwise the match might run further and is
        // compared on.
        if (i > g && suffix[static_cast<size_t>(i + m - 1 - f)] < i - g) {
            suffix[static_cast<size_t>(i)] = suffix[static_cast<size_t>(i + m - 1 - f)];
        } else {
            if (i < g) g = i;
            f = i;
            while (g >= 0 && p[g] == p[g + m - 1 - f]) --g;
            suffix[static_cast<size_t>(i)] = f - g;
        }
    }

    // byMismatch[j]: the shift after a mismatch at pattern position j.
    std::vector<ptrdiff_t> byMismatch(static_cast<size_t>(m), m);
    // A prefix of the pattern that is also its suffix serves every mismatch left of that suffix.
    ptrdiff_t j = 0;
    for (ptrdiff_t i = m - 1; i >= 0; --i) {
        if (suffix[static_cast<size_t>(i)] != i + 1) continue;
        for (; j < m - 1 - i; ++j) {
            if (byMismatch[static_cast<size_t>(j)] == m) byMismatch[static_cast<size_t>(j)] = m - 1 - i;
        }
    }
    // An earlier copy of the matched suffix preceded by another unit; later copies give smaller shifts.
    for (ptrdiff_t i = 0; i <= m - 2; ++i) {
        byMismatch[static_cast<size_t>(m - 1 - suffix[static_cast<size_t>(i)])] = m - 1 - i;
    }
    for (ptrdiff_t l = 0; l < m; ++l) shifts[l] = byMismatch[static_cast<size_t>(m - 1 - l)];
}

// Returns the characters copied, without the terminator: "hello" into capacity 4 gives "hel" and
// 3. A null source gives an empty string.
size_t CopyTerminated(char* dst, size_t capacity, const char* src)
{
    if (!dst || capacity == 0) return 0;
    size_t n = 0;
    if (src) {
        while (n < capacity - 1 && src[n]) ++n;
        std::memmove(dst, src, n);
    }
    dst[n] = 0;
    return n;
}

int32_t FindNoCase(const char* pattern, const char* text)
{
    return static_cast<int32_t>(stringsearch::findFolded<ByteShifts>(pattern, text, foldByte));
}

const char* StripParenthesized(const char* text)
{
    // The result lives in one shared buffer, so the next call overwrites it.
    static char buffer[kStripParenthesizedMax + 1];
    size_t before = 0;
    while (text && text[before] != '\0' && text[before] != '(') ++before;
    // The character just before the parenthesis goes too: for "Name (x)" the scan stops at 5 and 4
    // are kept.
    const size_t kept = std::min(before > 0 ? before - 1 : 0, kStripParenthesizedMax);
    if (kept) std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    return buffer;
}

bool equalsNoCase(const char* a, const char* b)
{
    // Null equals only null, not an empty string.
    if (!a || !b) return a == b;
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        if (x == 0) return true;
    }
}
