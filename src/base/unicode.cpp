/*
 * Measures, compares, converts, searches and stores zero-terminated UTF-16 text. The copy and
 * append functions mostly hand writeBounded a capacity, a starting position and a one-element
 * conversion, so cutting and terminating are settled in one place. UnicodeString keeps buffer,
 * length and capacity in step, and its Assign and Append accept text that lies in the value's own
 * buffer. Two notions of case live side by side: comparison lowers A-Z alone, while the search
 * folds through UnicodeToLower. The space width and the anti-alias flag are globals shared by the
 * whole program.
 */
#include "base/unicode.h"

#include "platform/message_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Units 0x80-0x9A that come from an 8-bit code page, and the Latin-1 letters they stand for.
constexpr char16_t kCaseFoldPairs[20][2] = {
    {0x80, 0xC7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x83, 0xE3}, {0x84, 0xE4}, {0x85, 0xE0}, {0x87, 0xE7},
    {0x88, 0xEA}, {0x89, 0xEB}, {0x8A, 0xE8}, {0x8B, 0xEF}, {0x8C, 0xEE}, {0x8E, 0xC4}, {0x90, 0xEB},
    {0x93, 0xF4}, {0x94, 0xF6}, {0x96, 0xFB}, {0x97, 0xF9}, {0x99, 0xD6}, {0x9A, 0xDC},
};

// Units after which no line may end (opening brackets, quotes, currency signs).
constexpr char16_t kNoBreakAfter[] = {
    0x22,   0x24,   0x27,   0x28,   0x5B,   0x5C,   0x7B,   0xA3,   0xA5,   0x3008, 0x300A,
    0x300C, 0x300E, 0x3010, 0x3014, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFF62, 0xFFE1, 0xFFE5,
};

// Units before which no line may end (closing brackets, punctuation, iteration and sound marks).
constexpr char16_t kNoBreakBefore[] = {
    0x21,   0x22,   0x25,   0x27,   0x29,   0x2C,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,   0x7D,   0xA2,
    0xB0,   0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FB, 0x30FD, 0x30FE, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F, 0xFFE0,
};

constexpr int kDefaultSpaceWidth = 8;
// Inclusive: a width of 20 is accepted, 21 is refused.
constexpr int kMaxSpaceWidth = 20;

int g_spaceWidth = kDefaultSpaceWidth;
bool g_antiAlias = false;

// Stands in for a missing text, so that a loop finds a terminator at once and needs no null test
// of its own.
const char16_t kEmpty[1] = {0};
// At returns a reference, so its answer for an index past the end needs an object that outlives
// the call.
const char16_t kZeroUnit = 0;

template <size_t N>
bool contains(const char16_t (&list)[N], char16_t unit)
{
    return std::find(std::begin(list), std::end(list), unit) != std::end(list);
}

// The ranges run from CJK punctuation through kana to the unified ideographs, then the Hangul
// syllables, then the compatibility ideographs. Fullwidth forms such as 0xFF08 lie outside them.
bool isCjk(char16_t u)
{
    return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF);
}

char16_t asciiLower(char16_t u) { return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 0x20) : u; }

char16_t sameUnit(char16_t u) { return u; }

// The order is that of the first differing pair after folding, so a text that ends early is the
// smaller one: its 0 is below the other's unit. A fold must not turn a nonzero unit into 0, which
// would end the comparison there.
template <class Fold>
int compareUnits(const char16_t* a, const char16_t* b, size_t n, Fold fold)
{
    if (a == nullptr) a = kEmpty;
    if (b == nullptr) b = kEmpty;
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = fold(a[i]);
        const char16_t y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
        // Both texts end here. Without this stop an unbounded n would run past the terminators,
        // and past the single unit of kEmpty.
        if (x == 0) break;
    }
    return 0;
}

// Conversions of one source element into one destination element; -1 drops the element.
int32_t unitOf(char16_t u) { return u; }
// The cast matters where char is signed: byte 0xE9 would otherwise become -23, and writeBounded
// would drop it as a negative value.
int32_t unitOfByte(char c) { return static_cast<unsigned char>(c); }
int32_t lowByteOf(char16_t u) { return u & 0xFF; }
// A dropped unit is not counted either: for "a", 0xE9, "b" the bounded form returns 2.
int32_t asciiOf(char16_t u) { return u < 0x80 ? u : -1; }

// Writes the converted elements of source at destination[used...], cut to capacity elements including
// the terminator, and terminates. Returns used + the number of elements the whole result holds.
template <class Out, class In, class Convert>
size_t writeBounded(Out* destination, size_t capacity, size_t used, const In* source, Convert convert)
{
    // Counting starts at the text already there, so the first new element lands on the old
    // terminator and the return value covers both parts.
    size_t total = used;
    for (; source && *source; ++source) {
        const int32_t v = convert(*source);
        if (v < 0) continue;
        // One element stays reserved for the terminator, and counting goes on after the room is
        // used up. With capacity 4 and "hello", "hel" is written, the 0 goes to index min(5, 3) =
        // 3, and 5 is returned. A null destination makes this a pure measurement.
        if (destination && total + 1 < capacity) destination[total] = static_cast<Out>(v);
        ++total;
    }
    if (destination && capacity > 0) destination[std::min(total, capacity - 1)] = 0;
    return total;
}

constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

// Gives capacity itself when no terminator lies within it, which the appending functions take as
// the sign that there is nowhere to append. The bound is tested before the unit is read, so
// nothing at or beyond capacity is touched.
size_t terminatedLength(const char16_t* text, size_t capacity)
{
    size_t length = 0;
    while (text && length < capacity && text[length]) ++length;
    return length;
}

// Signs are handled wherever they occur before the stopping unit, not just in front: "--5" gives
// 5, and "1-2" gives -12. Without a single digit the result is 0. The digit function returns -1
// for a unit that is not a digit of the radix.
template <class Digit>
int32_t parseSigned(const char16_t* text, uint32_t radix, Digit digit)
{
    bool negative = false;
    uint32_t value = 0;  // unsigned, so that an overlong number wraps instead of overflowing
    for (; text && *text; ++text) {
        if (*text == u'+') continue;
        if (*text == u'-') {
            negative = !negative;
            continue;
        }
        const int d = digit(*text);
        if (d < 0) break;
        value = value * radix + static_cast<uint32_t>(d);
    }
    // Negating in unsigned arithmetic also covers 2147483648, whose negative fits an int32_t while
    // its positive does not.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

int decimalDigit(char16_t u) { return (u >= u'0' && u <= u'9') ? u - u'0' : -1; }

int hexDigit(char16_t u)
{
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Bad-character shifts of a UTF-16 pattern: its distinct units, sorted, each with the distance of its
// last occurrence from the pattern's end. Absent units shift by the pattern's length.
class UnitShifts {
public:
    // For "abca" the pairs are a:3, b:2, c:1, a:0. Sorting puts a:0 ahead of a:3 and the erase
    // keeps the first, leaving a:0, b:2, c:1. The pattern must already be folded, since lookups
    // use folded units.
    UnitShifts(const uint32_t* pattern, ptrdiff_t m) : m_length(m)
    {
        m_entries.reserve(static_cast<size_t>(m));
        for (ptrdiff_t i = 0; i < m; ++i) m_entries.emplace_back(pattern[i], m - 1 - i);
        // Sorted by unit and then distance, the first entry of each unit is its last occurrence.
        std::sort(m_entries.begin(), m_entries.end());
        auto sameUnitEntry = [](const Entry& a, const Entry& b) { return a.first == b.first; };
        m_entries.erase(std::unique(m_entries.begin(), m_entries.end(), sameUnitEntry), m_entries.end());
    }

    ptrdiff_t operator()(uint32_t unit) const
    {
        // Distances are not negative, so searching for the pair (unit, 0) lands on the unit's
        // entry whatever its distance, or on the next larger unit when it is absent.
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), Entry(unit, 0));
        return (it != m_entries.end() && it->first == unit) ? it->second : m_length;
    }

private:
    using Entry = std::pair<uint32_t, ptrdiff_t>;
    std::vector<Entry> m_entries;
    // The pattern's length, the shift for a unit that does not occur in it.
    ptrdiff_t m_length;
};

uint32_t foldUnit(char16_t u) { return UnicodeToLower(u); }

}  // namespace

size_t UnicodeStrLen(const char16_t* text) { return terminatedLength(text, kUnbounded); }

int UnicodeStrCmp(const char16_t* a, const char16_t* b) { return compareUnits(a, b, kUnbounded, sameUnit); }

int UnicodeStrICmp(const char16_t* a, const char16_t* b) { return compareUnits(a, b, kUnbounded, asciiLower); }

int UnicodeStrNICmp(const char16_t* a, const char16_t* b, size_t n) { return compareUnits(a, b, n, asciiLower); }

// A missing source leaves the destination as it was, whereas UnicodeStrLCpy empties it.
char16_t* UnicodeStrCpy(char16_t* destination, const char16_t* source)
{
    if (destination && source) writeBounded(destination, kUnbounded, 0, source, unitOf);
    return destination;
}

// Here n does not count the terminator, unlike the capacity of the bounded forms: n = 3 with
// "hello" writes "hel" and a 0, so the destination needs four units.
char16_t* UnicodeStrNCpy(char16_t* destination, const char16_t* source, size_t n)
{
    if (!destination || !source) return destination;
    size_t i = 0;
    for (; i < n && source[i]; ++i) destination[i] = source[i];
    destination[i] = 0;
    return destination;
}

char16_t* UnicodeStrDup(const char16_t* text)
{
    if (text == nullptr) return nullptr;
    const size_t length = UnicodeStrLen(text);
    auto* copy = new char16_t[length + 1];
    std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
    return copy;
}

// The source must not be the destination itself: the first unit written replaces the terminator
// that the reading loop relies on to stop.
char16_t* UnicodeStrCat(char16_t* destination, const char16_t* source)
{
    if (destination && source) writeBounded(destination, kUnbounded, UnicodeStrLen(destination), source, unitOf);
    return destination;
}

char16_t* UnicodeWiden(char16_t* destination, const char* narrow)
{
    if (destination && narrow) writeBounded(destination, kUnbounded, 0, narrow, unitOfByte);
    return destination;
}

char16_t* UnicodeStrCpyNarrow(char16_t* destination, const char* narrow) { return UnicodeWiden(destination, narrow); }

char16_t* UnicodeStrCatNarrow(char16_t* destination, const char* narrow)
{
    if (destination && narrow) writeBounded(destination, kUnbounded, UnicodeStrLen(destination), narrow, unitOfByte);
    return destination;
}

char* UnicodeNarrow(char* destination, const char16_t* text)
{
    if (destination && text) writeBounded(destination, kUnbounded, 0, text, lowByteOf);
    return destination;
}

char* UnicodeToAscii(char* destination, const char16_t* text)
{
    if (destination && text) writeBounded(destination, kUnbounded, 0, text, asciiOf);
    return destination;
}

size_t UnicodeStrLCpy(char16_t* destination, const char16_t* source, size_t capacity)
{
    return writeBounded(destination, capacity, 0, source, unitOf);
}

size_t UnicodeStrLCat(char16_t* destination, const char16_t* source, size_t capacity)
{
    const size_t used = terminatedLength(destination, capacity);
    // No terminator within capacity, or a capacity of 0: nothing is written, and the sum is at
    // least capacity, so the caller's usual test reports a cut text.
    if (used == capacity) return capacity + UnicodeStrLen(source);
    return writeBounded(destination, capacity, used, source, unitOf);
}

size_t UnicodeWidenL(char16_t* destination, const char* narrow, size_t capacity)
{
    return writeBounded(destination, capacity, 0, narrow, unitOfByte);
}

size_t UnicodeStrLCatNarrow(char16_t* destination, const char* narrow, size_t capacity)
{
    const size_t used = terminatedLength(destination, capacity);
    // The null test is needed because strlen, unlike UnicodeStrLen, does not accept a missing
    // text.
    if (used == capacity) return capacity + (narrow ? std::strlen(narrow) : 0);
    return writeBounded(destination, capacity, used, narrow, unitOfByte);
}

size_t UnicodeNarrowL(char* destination, const char16_t* text, size_t capacity)
{
    return writeBounded(destination, capacity, 0, text, lowByteOf);
}

size_t UnicodeToAsciiL(char* destination, const char16_t* text, size_t capacity)
{
    return writeBounded(destination, capacity, 0, text, asciiOf);
}

bool UnicodeIsSpace(char16_t unit) { return unit == 32; }

bool UnicodeIsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The tests run from general to specific, and their order matters. A CJK unit next to 0 (no
// neighbour) may break before the lists are consulted; after that either list can forbid it.
// Between 0x4E00 and "a" a break is allowed; between 0x4E00 and 0x3002 it is not, because 0x3002
// may not begin a line.
bool UnicodeCanBreak(char16_t before, char16_t after)
{
    if (!isCjk(before) && !isCjk(after)) return false;
    if (before == 0 || after == 0) return true;
    if (contains(kNoBreakAfter, before)) return false;
    if (contains(kNoBreakBefore, after)) return false;
    return true;
}

int32_t UnicodeStrToInt(const char16_t* text) { return parseSigned(text, 10, decimalDigit); }

int32_t UnicodeHexStrToInt(const char16_t* text) { return parseSigned(text, 16, hexDigit); }

char16_t* UnicodeIntToStr(int32_t number, char16_t* destination, int radix)
{
    if (destination == nullptr) return nullptr;
    const uint32_t base = (radix >= 2 && radix <= 36) ? static_cast<uint32_t>(radix) : 10;
    // The magnitude in unsigned arithmetic, so that the most negative number has one.
    uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    // Radix 2 is the longest case, with 32 digits for a 32-bit magnitude; sign and terminator go
    // straight to the destination, which therefore needs up to 34 units for that radix.
    char16_t digits[32];
    size_t count = 0;
    // Digits come out lowest first and are copied back in reverse. The test stands at the end so
    // that 0 still yields one digit. With -255 in radix 16, 255 gives "f" and 15 gives "f",
    // written as "-ff".
    do {
        const uint32_t d = magnitude % base;
        digits[count++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + (d - 10));
        magnitude /= base;
    } while (magnitude != 0);
    size_t out = 0;
    if (number < 0) destination[out++] = u'-';
    while (count > 0) destination[out++] = digits[--count];
    destination[out] = 0;
    return destination;
}

// The table step does not return, because some of its letters are capitals that still need
// lowering: 0x8E becomes 0xC4 and then 0xE4, while 0x82 becomes 0xE9 and stays.
char16_t UnicodeToLower(char16_t unit)
{
    char16_t u = unit;
    if (u >= 0x80 && u <= 0x9A) {
        for (const auto& pair : kCaseFoldPairs) {
            if (pair[0] == u) {
                u = pair[1];
                break;
            }
        }
    }
    if ((u >= 0x41 && u <= 0x5A) || (u >= 0xC0 && u <= 0xDD)) return static_cast<char16_t>(u + 0x20);
    if (u >= 0x100 && u <= 0x176) return static_cast<char16_t>(u | 1);
    // In this range the capital is the odd unit and its small letter the next even one: 0x179 and
    // 0x17A both give 0x17A.
    if (u >= 0x179 && u <= 0x17D) return static_cast<char16_t>((u + 1) & ~1);
    return u;
}

// Searching "LO" in "Hello" compares "o" with "e" at start 0 and moves by 2, as "e" is not in the
// pattern; at start 2 it meets "l" and moves by 1; start 3 matches and is returned.
int32_t UnicodeFindNoCase(const char16_t* pattern, const char16_t* text)
{
    return static_cast<int32_t>(stringsearch::findFolded<UnitShifts>(pattern, text, foldUnit));
}

int UnicodeGetSpaceWidth() { return g_spaceWidth; }

void UnicodeSetSpaceWidth(int width)
{
    if (width <= 0 || width > kMaxSpaceWidth) {
        // A zero or negative width would break the text layout, so the previous width stays.
        platform::messageBox("Unreasonable width of space character.", "UnicodeSetSpaceWidth()");
        return;
    }
    g_spaceWidth = width;
}

void UnicodeSetAntiAlias(bool flag) { g_antiAlias = flag; }

bool UnicodeGetAntiAlias() { return g_antiAlias; }

// ---- UnicodeString

UnicodeString::UnicodeString() : m_text(new char16_t[1]), m_capacity(1) { m_text[0] = 0; }

// The growth step of 1 is the terminator's room, so the capacity comes to length + 1. The step
// must not drop below 1, or the copy would overrun the buffer.
UnicodeString::UnicodeString(const char16_t* text)
{
    if (text == nullptr) return;
    m_length = UnicodeStrLen(text);
    m_capacity = m_length + m_growthStep;
    m_text = new char16_t[m_capacity];
    std::memcpy(m_text, text, (m_length + 1) * sizeof(char16_t));
}

UnicodeString::UnicodeString(const char* narrow)
{
    if (narrow == nullptr) return;
    m_length = std::strlen(narrow);
    m_capacity = m_length + m_growthStep;
    m_text = new char16_t[m_capacity];
    UnicodeWiden(m_text, narrow);
}

// Copies the text but not any spare capacity; a value without a buffer yields another without one.
UnicodeString::UnicodeString(const UnicodeString& other) : UnicodeString(other.m_text) {}

// Self-assignment is harmless: the text fits its own buffer and is moved onto itself.
UnicodeString& UnicodeString::operator=(const UnicodeString& other) { return Assign(other.m_text); }

UnicodeString::~UnicodeString() { delete[] m_text; }

// The capacity must exceed m_length, as the terminator is written at that index. A value without a
// buffer is accepted and gets an empty text. The old buffer goes last, so a failed allocation
// leaves the value unchanged.
void UnicodeString::regrow(size_t capacity)
{
    auto* buffer = new char16_t[capacity];
    if (m_text) std::memcpy(buffer, m_text, m_length * sizeof(char16_t));
    buffer[m_length] = 0;
    delete[] m_text;
    m_text = buffer;
    m_capacity = capacity;
}

UnicodeString& UnicodeString::Assign(const char16_t* text)
{
    if (text == nullptr) {
        if (m_text) m_text[0] = 0;
        m_length = 0;
        return *this;
    }
    const size_t length = UnicodeStrLen(text);
    if (m_capacity < length + 1) {
        // The new buffer is filled before the old one goes, in case the text lies in it.
        auto* buffer = new char16_t[length + m_growthStep];
        std::memcpy(buffer, text, (length + 1) * sizeof(char16_t));
        delete[] m_text;
        m_text = buffer;
        m_capacity = length + m_growthStep;
    } else {
        // The text may be a tail of this same buffer, as when TokenAfter writes into its own
        // value, so the ranges can overlap and memcpy would not do.
        std::memmove(m_text, text, (length + 1) * sizeof(char16_t));
    }
    m_length = length;
    return *this;
}

// Appending a value to itself works because the length is measured before anything is written and
// the old buffer is freed only after both copies. With "ab" appended to itself, total is 4 and a
// new buffer of 5 units is filled. Growth leaves no spare room, so a run of appends to a full
// buffer reallocates each time.
UnicodeString& UnicodeString::Append(const char16_t* text)
{
    if (text == nullptr || text[0] == 0) return *this;
    const size_t added = UnicodeStrLen(text);
    const size_t total = m_length + added;
    if (m_capacity < total + 1) {
        auto* buffer = new char16_t[total + m_growthStep];
        // A value without a buffer has length 0 and a null m_text, which must not reach memcpy.
        if (m_length) std::memcpy(buffer, m_text, m_length * sizeof(char16_t));
        std::memcpy(buffer + m_length, text, added * sizeof(char16_t));
        delete[] m_text;
        m_text = buffer;
        m_capacity = total + m_growthStep;
    } else {
        std::memmove(m_text + m_length, text, added * sizeof(char16_t));
    }
    m_text[total] = 0;
    m_length = total;
    return *this;
}

UnicodeString& UnicodeString::operator+=(const UnicodeString& other) { return Append(other.m_text); }

UnicodeString& UnicodeString::AppendNumber(uint32_t number)
{
    // The largest number, 4294967295, takes ten digits and a terminator, so 16 elements are enough
    // here and in the wide copy.
    char narrow[16];
    std::snprintf(narrow, sizeof narrow, "%u", static_cast<unsigned>(number));
    char16_t wide[16];
    UnicodeWiden(wide, narrow);
    return Append(wide);
}

UnicodeString& UnicodeString::AppendChar(char16_t unit)
{
    if (unit == 0) return *this;
    // Room for the new unit and the terminator. This also gives a value without a buffer its first
    // one, of 2 units.
    if (m_capacity < m_length + 2) regrow(m_length + 2);
    m_text[m_length++] = unit;
    m_text[m_length] = 0;
    return *this;
}

// A value without a buffer equals an empty one. Letters beyond A-Z must match exactly: 0xC9 and
// 0xE9 differ here, although UnicodeFindNoCase treats them as the same.
bool UnicodeString::operator==(const UnicodeString& other) const { return UnicodeStrICmp(m_text, other.m_text) == 0; }

bool UnicodeString::operator!=(const UnicodeString& other) const { return !(*this == other); }

// The reverse direction of StartsWith, with case respected: "ab" is a prefix of "abc", "abc" is
// not one of "ab", and an empty value is a prefix of every narrow text given.
bool UnicodeString::IsPrefixOf(const char* narrow) const
{
    if (narrow == nullptr) return false;
    // A unit differs from the narrow text's terminator before it is read past.
    for (size_t i = 0; i < m_length; ++i) {
        if (m_text[i] != static_cast<unsigned char>(narrow[i])) return false;
    }
    return true;
}

bool UnicodeString::StartsWith(const char* narrow) const
{
    if (narrow == nullptr) return false;
    for (size_t i = 0; narrow[i] != '\0'; ++i) {
        // The length test comes first, so a value shorter than the narrow text, or one without a
        // buffer, fails without being read past its end.
        if (i >= m_length || m_text[i] != static_cast<unsigned char>(narrow[i])) return false;
    }
    return true;
}

const char16_t& UnicodeString::At(size_t index) const { return index < m_length ? m_text[index] : kZeroUnit; }

void UnicodeString::TokenAfter(UnicodeString& destination, char16_t delimiter) const
{
    for (size_t i = 0; i < m_length; ++i) {
        if (m_text[i] == delimiter) {
            // When the destination is this value, Assign changes the buffer and length the loop is
            // using, so nothing may be read afterwards. From "name:value" with ":" the match is at
            // index 4 and "value" is assigned.
            destination.Assign(m_text + i + 1);
            return;
        }
    }
    destination.Assign(kEmpty);
}

// With "x[3-12]" the scan stops at "[", reads 3 into first, steps over the "-", then builds 1 and
// 1 x 10 + 2 = 12 for second and stops at "]".
void UnicodeString::ParseRange(int32_t& first, int32_t& second) const
{
    first = 0;
    second = 0;
    if (m_text == nullptr) return;
    const char16_t* p = m_text;
    while (*p && *p != u'[') ++p;
    if (*p == 0) return;
    ++p;
    // Unsigned accumulation: every unit counts, and overlong numbers wrap instead of overflowing.
    uint32_t value = 0;
    for (; *p && *p != u'-'; ++p) value = value * 10 + static_cast<uint32_t>(*p - u'0');
    first = static_cast<int32_t>(value);
    if (*p == u'-') ++p;
    value = 0;
    for (; *p && *p != u']'; ++p) value = value * 10 + static_cast<uint32_t>(*p - u'0');
    second = static_cast<int32_t>(value);
}

// Takes off one unit per call; a caller that wants a whole run removed repeats the call until it
// returns false.
bool UnicodeString::RemoveTrailing(char16_t unit)
{
    if (m_length == 0 || m_text[m_length - 1] != unit) return false;
    m_text[--m_length] = 0;
    return true;
}

// Gives direct access to the buffer. Writing through it must not change the text's length, because
// m_length is not recomputed, and the pointer goes stale once the value reallocates.
char16_t* GetFirstMember(UnicodeString& value) { return value.m_text; }

const char16_t* GetFirstMember(const UnicodeString& value) { return value.m_text; }

std::string unicodeToUtf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text) {
        uint32_t cp = *text;
        // Reading text[1] is within bounds, since the current unit is not the terminator. The pair
        // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step below then
        // skips the second half.
        if (cp >= 0xD800 && cp <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(text[1]) - 0xDC00);
            ++text;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate half without its partner has no UTF-8 form.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // U+20AC shows the split into 4, 6 and 6 bits: 0xE2, 0x82, 0xAC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::u16string utf8ToUnicode(const std::string& text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0xFFFD;
        // The lead byte's top bits give the sequence length. Length 0 marks a byte that cannot
        // start one: a stray continuation byte (0x80-0xBF) or 0xF8 and above.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text fails here, before its missing bytes would be
        // read.
        bool ok = len > 0 && i + len <= text.size();
        if (ok) {
            cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (size_t k = 1; k < len && ok; ++k) {
                unsigned char c = static_cast<unsigned char>(text[i + k]);
                ok = (c >> 6) == 2;
                cp = (cp << 6) | (c & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are not characters.
            static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            // The bytes 0xC0 0x80, for example, decode to 0, below the two-byte minimum of 0x80,
            // and are refused.
            if (ok && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a valid character right after a broken lead byte
            // survives: 0xC3 0x41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            // The inverse of the pairing in unicodeToUtf8: 0x1F600 leaves 0xF600, whose upper bits
            // 0x3D and lower ten bits 0x200 give 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}
