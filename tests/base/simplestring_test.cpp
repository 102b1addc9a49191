/*
 * Pins down the narrow-string helpers: the growing SimpleString, the case-blind search FindNoCase,
 * and two functions that copy text into bounded buffers. The string tests watch the text pointer
 * and the capacity, because a buffer is replaced only when the new text and its terminator do not
 * fit, and a new one gets 64 bytes beyond the text. The search is tried on chosen cases and then
 * compared with a plain search on random texts. Its shift table is compared with a direct reading
 * of the definition.
 */
#include "base/simplestring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string textOf(const SimpleString& s) { return s.text() ? std::string(s.text()) : std::string("<none>"); }

TEST(SimpleString, ConstructionGivesTextWithSixtyFourBytesOfRoom)
{
    SimpleString none;
    EXPECT_EQ(none.text(), nullptr);
    EXPECT_EQ(none.length(), 0u);
    EXPECT_EQ(none.capacity(), 0u);
    EXPECT_EQ(none.growthStep(), 64u);

    SimpleString hello("hello");
    EXPECT_EQ(textOf(hello), "hello");
    EXPECT_EQ(hello.length(), 5u);
    // 5 characters + 64 = 69. The terminator takes one of the 64, so 63 more characters fit before
    // the buffer must grow.
    EXPECT_EQ(hello.capacity(), 69u);
    EXPECT_EQ(GetFirstMember(hello), hello.text());

    SimpleString missing(nullptr);
    EXPECT_EQ(missing.text(), nullptr);
    EXPECT_EQ(missing.capacity(), 0u);
}

TEST(SimpleString, AppendGrowsOnlyWhenTheTextNoLongerFits)
{
    SimpleString s;
    // There is no buffer yet, so this append makes one of 0 + 3 + 64 = 67 bytes.
    const char* returned = s.Append("abc");
    EXPECT_EQ(returned, s.text());
    EXPECT_EQ(textOf(s), "abc");
    EXPECT_EQ(s.capacity(), 67u);

    // 3 + 63 characters and the terminator fill the 67 bytes exactly: no new buffer.
    const char* before = s.text();
    s.Append(std::string(63, 'x').c_str());
    EXPECT_EQ(s.text(), before);
    EXPECT_EQ(s.length(), 66u);
    EXPECT_EQ(s.capacity(), 67u);

    // One more character does not fit: old + new length + 64.
    s.Append("y");
    // 67 characters need 68 bytes and only 67 are there, so the new capacity is 66 + 1 + 64 = 131.
    EXPECT_EQ(s.length(), 67u);
    EXPECT_EQ(s.capacity(), 131u);
    EXPECT_EQ(textOf(s), "abc" + std::string(63, 'x') + "y");
}

TEST(SimpleString, AppendOfMissingOrEmptyTextChangesNothing)
{
    SimpleString none;
    // Appending nothing to a string without a buffer must not create one, so the null pointer
    // comes back.
    EXPECT_EQ(none.Append(nullptr), nullptr);
    EXPECT_EQ(none.Append(""), nullptr);
    EXPECT_EQ(none.capacity(), 0u);

    SimpleString s("ab");
    const char* buffer = s.text();
    EXPECT_EQ(s.Append(""), buffer);
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(textOf(s), "ab");
    EXPECT_EQ(s.capacity(), 66u);
}

TEST(SimpleString, AppendOfItsOwnTextDoublesIt)
{
    // The source lies in the buffer being written. The 7 bytes needed fit into 67, so the copy
    // runs in place, and it must not look for the old terminator after writing over it.
    SimpleString inPlace("abc");
    inPlace.Append(inPlace.text());
    EXPECT_EQ(textOf(inPlace), "abcabc");

    std::string long70(70, 'q');
    SimpleString growing(long70.c_str());  // capacity 134: doubling needs a new buffer
    // 141 bytes do not fit into 134, so the buffer is replaced while its text is the source. The
    // old one must live until that text has been copied.
    growing.Append(growing.text());
    EXPECT_EQ(textOf(growing), long70 + long70);
    EXPECT_EQ(growing.capacity(), 140u + 64u);
}

TEST(SimpleString, AssignReplacesAndReallocatesOnlyWhenTooSmall)
{
    SimpleString s("short");  // capacity 69
    const char* buffer = s.text();
    s.Assign(std::string(68, 'a').c_str());  // 68 + 1 fits exactly
    EXPECT_EQ(s.text(), buffer);
    EXPECT_EQ(s.length(), 68u);

    // 69 characters and a terminator exceed 69 bytes. The new size comes from the new text alone,
    // 69 + 64 = 133; the old length is not added as it is in an append.
    s.Assign(std::string(69, 'b').c_str());
    EXPECT_EQ(s.capacity(), 69u + 64u);
    EXPECT_EQ(textOf(s), std::string(69, 'b'));

    buffer = s.text();
    // A shorter text does not shrink the buffer, so pointer and capacity stay.
    s.Assign("tiny");
    EXPECT_EQ(s.text(), buffer);
    EXPECT_EQ(s.capacity(), 133u);
    EXPECT_EQ(textOf(s), "tiny");

    // Part of its own text.
    s.Assign(s.text() + 2);
    // Source and destination overlapped here, two bytes apart in one buffer, so the copy has to
    // allow for overlap.
    EXPECT_EQ(textOf(s), "ny");

    SimpleString empty;
    // Unlike Append, Assign makes a buffer even for an empty text: 0 + 64 bytes.
    empty.Assign("");
    EXPECT_EQ(textOf(empty), "");
    EXPECT_EQ(empty.capacity(), 64u);
}

TEST(SimpleString, AssignOfMissingTextKeepsTheBufferEmpty)
{
    SimpleString s("something");
    const char* buffer = s.text();
    // Null empties the text but keeps the 9 + 64 = 73 bytes. Where there is no buffer, as below,
    // none is made.
    s.Assign(nullptr);
    EXPECT_EQ(s.text(), buffer);
    EXPECT_EQ(textOf(s), "");
    EXPECT_EQ(s.length(), 0u);
    EXPECT_EQ(s.capacity(), 73u);

    SimpleString none;
    none.Assign(nullptr);
    EXPECT_EQ(none.text(), nullptr);
}

TEST(SimpleString, CopiesOwnTheirText)
{
    SimpleString a("first");
    SimpleString b(a);
    SimpleString c;
    c = a;
    // The new text fits the buffer of a and is written over the old one, so a copy sharing that
    // buffer would now read "changed".
    a.Assign("changed");
    EXPECT_EQ(textOf(b), "first");
    EXPECT_EQ(textOf(c), "first");
    EXPECT_NE(b.text(), a.text());
    SimpleString& same = c;
    // An assignment that freed its own buffer before copying would lose the source here.
    c = same;  // self-assignment keeps the text
    EXPECT_EQ(textOf(c), "first");
}

TEST(SimpleString, AppendsNumbersInDecimal)
{
    struct Case {
        int32_t number;
        const char* text;
    };
    // INT32_MIN is the hard case: 2147483648 does not fit an int32_t, so the sign cannot simply be
    // turned first.
    const Case cases[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        SimpleString s("n=");
        s += c.number;
        EXPECT_EQ(textOf(s), std::string("n=") + c.text);
    }
    // The text form of += must return the string itself; with a copy, the 12 would be lost with a
    // temporary.
    SimpleString chained;
    (chained += "x") += 12;
    EXPECT_EQ(textOf(chained), "x12");
}

// One search; expected is the byte index of the first match, or -1.
struct FindCase {
    const char* pattern;
    const char* text;
    int32_t expected;
};

TEST(FindNoCase, FindsTheFirstOccurrenceIgnoringCase)
{
    // A null or empty pattern is found at 0, while a non-empty one in a null text gives -1. "ABAB"
    // fails at 0 of "abaabab" on its fourth letter and must still be found at 3, so a shift after
    // a mismatch may not jump too far.
    const FindCase cases[] = {
        {"DOG", "hotdog", 3},
        {"bab", "aabab", 2},
        {"hot", "HOTDOG", 0},
        {"abc", "xxabcxxABC", 2},
        {"aaa", "aaaa", 0},
        {"ABAB", "abaabab", 3},
        {"", "abc", 0},
        {"", "", 0},
        {"abcd", "abc", -1},
        {"x", "abc", -1},
        {"a", "", -1},
        {"[", "{", -1},     // only A-Z fold: 0x5B is not 0x7B
        {"@", "`", -1},     // nor 0x40 and 0x60
        {"\xC9", "\xE9", -1},  // bytes above 127 are compared as they are
        {"\xE9t\xE9", "x\xE9T\xE9", 1},
        {nullptr, "abc", 0},
        {"a", nullptr, -1},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(FindNoCase(c.pattern, c.text), c.expected)
            << "pattern '" << (c.pattern ? c.pattern : "<none>") << "' in '" << (c.text ? c.text : "<none>") << "'";
    }
}

// The reference for the random test: it tries each start from the left. The bound adds the
// pattern's size instead of subtracting it, since an unsigned difference would wrap when the
// pattern is the longer one.
int32_t naiveFindNoCase(const std::string& pattern, const std::string& text)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    for (size_t s = 0; s + pattern.size() <= text.size(); ++s) {
        size_t i = 0;
        while (i < pattern.size() && lower(pattern[i]) == lower(text[s + i])) ++i;
        if (i == pattern.size()) return static_cast<int32_t>(s);
    }
    return -1;
}

TEST(FindNoCase, AgreesWithANaiveSearchOnRandomTexts)
{
    std::mt19937 rng(12345);
    const char alphabet[] = "abAB\xC1";
    auto randomText = [&](size_t maxLength) {
        std::string s(std::uniform_int_distribution<size_t>(0, maxLength)(rng), ' ');
        // sizeof counts the terminator, so the last real index is 6 - 2 = 4, the byte 0xC1.
        // Drawing the terminator would cut the texts short once they are passed as C strings.
        for (char& c : s) c = alphabet[std::uniform_int_distribution<size_t>(0, sizeof alphabet - 2)(rng)];
        return s;
    };
    // Few letters and short texts make partial and overlapping matches frequent, and patterns
    // longer than their text occur as well.
    for (int round = 0; round < 30000; ++round) {
        const std::string pattern = randomText(7);
        const std::string text = randomText(16);
        ASSERT_EQ(FindNoCase(pattern.c_str(), text.c_str()), naiveFindNoCase(pattern, text))
            << "pattern '" << pattern << "' in '" << text << "'";
    }
}

// The smallest shift d >= 1 after a mismatch with l units matched that agrees with every matched unit
// it moves over and does not put the mismatched unit's equal under the mismatch.
ptrdiff_t goodSuffixByDefinition(const std::vector<uint32_t>& p, ptrdiff_t l)
{
    const ptrdiff_t m = static_cast<ptrdiff_t>(p.size());
    // The mismatched unit stands just left of the l matched ones: with m = 5 and l = 2, j is 2.
    const ptrdiff_t j = m - 1 - l;
    // For 0 1 0 1 with one unit matched, j is 2. A shift of 1 or 3 puts a 0 where the matched 1
    // was, and a shift of 2 puts an equal 0 under the mismatch, so the result is 4.
    for (ptrdiff_t d = 1; d < m; ++d) {
        // A negative index means that the shifted pattern no longer covers that place, so nothing
        // there can disagree.
        bool ok = j - d < 0 || p[j - d] != p[j];
        for (ptrdiff_t i = j + 1; ok && i < m; ++i) ok = i - d < 0 || p[i - d] == p[i];
        if (ok) return d;
    }
    return m;
}

TEST(FindNoCase, GoodSuffixShiftsAreTheSmallestSafeShifts)
{
    // Every pattern over {0, 1} up to 10 units and over {0, 1, 2} up to 6 units.
    for (uint32_t alphabet = 2; alphabet <= 3; ++alphabet) {
        const size_t maxLength = alphabet == 2 ? 10 : 6;
        for (size_t m = 1; m <= maxLength; ++m) {
            std::vector<uint32_t> p(m, 0);
            for (;;) {
                std::vector<ptrdiff_t> shifts(m);
                // shifts[l] is the shift after l matched units, with l from 0 to m - 1; a full
                // match has no entry.
                stringsearch::goodSuffixShifts(p.data(), static_cast<ptrdiff_t>(m), shifts.data());
                for (size_t l = 0; l < m; ++l) {
                    ASSERT_EQ(shifts[l], goodSuffixByDefinition(p, static_cast<ptrdiff_t>(l)))
                        << "pattern of length " << m << ", " << l << " matched";
                }
                // Counts p up like a number whose lowest digit comes first: a digit that reaches
                // the base falls to 0 and carries, so 1 1 0 in base 2 becomes 0 0 1. k reaches m
                // when the carry leaves the last digit, after the last pattern.
                size_t k = 0;
                while (k < m && ++p[k] == alphabet) p[k++] = 0;
                if (k == m) break;
            }
        }
    }
}

TEST(StripParenthesized, CutsTheNameOutOfASpellEntry)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The cut falls one character before the first "(", which also drops the space: in "Clumsy
    // (Uus Jux)" the "(" is at 7, so 6 characters stay. With the "(" at 0 there is nothing to drop
    // and the result is empty. Null gives an empty text, not null.
    const Case cases[] = {
        {"Clumsy (Uus Jux)", "Clumsy"},
        {"Magic Arrow (In Por Ylem)", "Magic Arrow"},
        {"ab (c) (d)", "ab"},
        {"abc", "ab"},  // no "(": the last character goes all the same
        {"a", ""},
        {"(x)", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(StripParenthesized(c.text), c.expected) << (c.text ? c.text : "<none>");
    }
}

TEST(StripParenthesized, CutsALongNameToItsBuffer)
{
    const std::string entry = std::string(400, 'n') + " (words)";
    const char* result = StripParenthesized(entry.c_str());
    EXPECT_EQ(std::string(result), std::string(kStripParenthesizedMax, 'n'));
    // The same buffer serves the next call.
    EXPECT_EQ(StripParenthesized("Heal (In Mani)"), result);
    // The pointer from the first call now reads the second result, so a caller that needs a result
    // for longer must copy it.
    EXPECT_STREQ(result, "Heal");
}

// The bounded copy: a text that fits whole, one exactly as long as the room, one longer (cut), a
// missing one; the byte after the room is never written, and the copy always ends with a 0.
TEST(CopyTerminated, CopiesWhatFitsAndAlwaysTerminates)
{
    // capacity counts the terminator, so 17 leaves room for 16 characters and 1 leaves room for
    // none.
    struct Case {
        const char* text;
        size_t capacity;
        const char* expected;
    } const cases[] = {
        {"Miner", 17, "Miner"}, {"sixteen chars ok", 17, "sixteen chars ok"},
        {"a name far too long for it", 17, "a name far too l"}, {nullptr, 17, ""}, {"x", 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::memset(buffer, '#', sizeof buffer);
        // The return value is the length written, not that of the source: the long name gives 16.
        EXPECT_EQ(CopyTerminated(buffer, c.capacity, c.text), std::strlen(c.expected));
        EXPECT_STREQ(buffer, c.expected) << (c.text ? c.text : "<none>");
        EXPECT_EQ(buffer[c.capacity], '#') << "nothing past the room";
    }
    char untouched = '#';
    // With no room at all, not even the terminator may be written.
    EXPECT_EQ(CopyTerminated(&untouched, 0, "text"), 0u);
    EXPECT_EQ(untouched, '#');
}

}  // namespace
