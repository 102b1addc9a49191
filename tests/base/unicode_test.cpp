/*
 * Pins down the UTF-16 text functions and the UnicodeString class. The free functions come first:
 * comparing, copying with and without a bound, converting to and from bytes, line breaking,
 * numbers, lower-casing and searching. The class tests then follow its buffer, which is sized to
 * the text and its terminator with no spare room. Cases mostly stand in tables, often with null
 * and empty text among them. The line-break rule is also checked against typed lists for every
 * unit, and the search against a plain one on random texts.
 */
#include "base/unicode.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

std::u16string textOf(const UnicodeString& s) { return s.text() ? std::u16string(s.text()) : u"<none>"; }

TEST(UnicodeCompare, OrdersUnitsAsUnsignedAndFoldsOnlyAsciiLetters)
{
    // cmp is the result of the exact compare and icmp of the case-blind one. Both are exactly -1,
    // 0 or 1, not just any value of the right sign.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int cmp;
        int icmp;
    };
    // 0xFFFF sorts above "a" only if units are compared as unsigned. "[" and "{" lie 32 apart just
    // as "A" and "a" do, but they are no letters and stay different. Null compares as empty text.
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abd", -1, -1},
        {u"abd", u"abc", 1, 1},
        {u"A", u"a", -1, 0},
        {u"hELLo", u"HellO", 1, 0},
        {u"\u00C9", u"\u00E9", -1, -1},  // É and é differ
        {u"ab", u"abc", -1, -1},
        {u"abc", u"ab", 1, 1},
        {u"\uFFFF", u"a", 1, 1},
        {u"[", u"{", -1, -1},
        {u"Z", u"z", -1, 0},
        {u"", u"", 0, 0},
        {nullptr, u"", 0, 0},
        {nullptr, u"a", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeStrCmp(c.a, c.b), c.cmp);
        EXPECT_EQ(UnicodeStrICmp(c.a, c.b), c.icmp);
    }
    // The limit counts units: three agree, and the fourth, X against y, decides. A limit of 0
    // compares nothing, and one beyond both texts stops at their ends.
    EXPECT_EQ(UnicodeStrNICmp(u"abcX", u"ABCy", 3), 0);
    EXPECT_EQ(UnicodeStrNICmp(u"abcX", u"ABCy", 4), -1);
    EXPECT_EQ(UnicodeStrNICmp(u"x", u"y", 0), 0);
    EXPECT_EQ(UnicodeStrNICmp(u"ab", u"AB", 10), 0);
    EXPECT_EQ(UnicodeStrNICmp(u"ab", u"abc", 5), -1);
}

TEST(UnicodeCopy, CopiesJoinsAndDuplicates)
{
    char16_t buffer[32];
    EXPECT_EQ(UnicodeStrCpy(buffer, u"hello"), buffer);
    EXPECT_EQ(std::u16string(buffer), u"hello");
    UnicodeStrCat(buffer, u" \u4E16");
    EXPECT_EQ(std::u16string(buffer), u"hello \u4E16");
    // The length counts 16-bit units, not bytes: 5 letters, a space and one ideograph make 7.
    EXPECT_EQ(UnicodeStrLen(buffer), 7u);
    EXPECT_EQ(UnicodeStrLen(nullptr), 0u);

    char16_t* copy = UnicodeStrDup(buffer);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, buffer);
    EXPECT_EQ(std::u16string(copy), u"hello \u4E16");
    // The duplicate belongs to the caller, who frees it with delete[].
    delete[] copy;
    EXPECT_EQ(UnicodeStrDup(nullptr), nullptr);
}

TEST(UnicodeCopy, NCpyWritesAtMostNUnitsAndATerminator)
{
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    UnicodeStrNCpy(buffer, u"abcde", 3);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // The limit leaves out the terminator: copying 3 units writes 4, at 0 to 3, so a buffer needs
    // room for n + 1.
    EXPECT_EQ(buffer[4], u'#');

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    UnicodeStrNCpy(buffer, u"ab", 5);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    // A shorter source ends the copy at its terminator; the rest is not filled with zeros as
    // strncpy would do.
    EXPECT_EQ(buffer[3], u'#');

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    UnicodeStrNCpy(buffer, u"ab", 0);
    // A limit of 0 still writes the terminator.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], u'#');

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    UnicodeStrNCpy(buffer, nullptr, 3);
    // A null source writes nothing, not even a terminator, so the buffer keeps its old content.
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(UnicodeStrNCpy(nullptr, u"abc", 3), nullptr);
}

TEST(UnicodeCopy, BoundedFormsCutToTheBufferAndReportTheWholeLength)
{
    char16_t wide[5];
    std::fill(std::begin(wide), std::end(wide), u'#');
    // Here the capacity includes the terminator, unlike the limit of UnicodeStrNCpy, so 4 leaves
    // room for 3 units. The return value is the full source length, and a result not below the
    // capacity tells that the text was cut.
    EXPECT_EQ(UnicodeStrLCpy(wide, u"abcdef", 4), 6u);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_EQ(wide[4], u'#');

    EXPECT_EQ(UnicodeStrLCpy(wide, u"xy", 5), 2u);
    // The return value is the length the joined text would have had, 2 + 4 = 6; with 5 units of
    // room only two of the four are added.
    EXPECT_EQ(UnicodeStrLCat(wide, u"zwvu", 5), 6u);
    EXPECT_EQ(std::u16string(wide), u"xyzw");

    EXPECT_EQ(UnicodeStrLCpy(wide, u"abc", 0), 3u);
    EXPECT_EQ(wide[0], u'x');  // capacity 0 writes nothing

    // A destination with no terminator within the capacity is left alone.
    char16_t full[3] = {u'a', u'b', u'c'};
    // With no terminator found, the capacity counts as the length, so the result is 3 + 2 = 5 and
    // still reports that the text did not fit.
    EXPECT_EQ(UnicodeStrLCat(full, u"de", 3), 5u);
    EXPECT_EQ(full[2], u'c');

    // The literal is in two pieces because a hex escape takes in each hex digit after it, and a, b
    // and c are hex digits.
    EXPECT_EQ(UnicodeWidenL(wide, "\xE9\xFF" "abc", 4), 5u);
    EXPECT_EQ(std::u16string(wide), u"\u00E9\u00FFa");
    UnicodeWidenL(wide, "ab", 5);
    EXPECT_EQ(UnicodeStrLCatNarrow(wide, "\xE9zz", 4), 5u);
    EXPECT_EQ(std::u16string(wide), u"ab\u00E9");

    char narrow[4];
    // Narrowing keeps the low byte of each unit, so 0x1234 becomes 0x34, and all 5 units count
    // towards the length.
    EXPECT_EQ(UnicodeNarrowL(narrow, u"\u00E9\u1234xyz", 4), 5u);
    EXPECT_EQ(std::string(narrow), "\xE9\x34x");
    // Here units above 0x7F are dropped instead, and the length counts only what is kept: a, b, c
    // and d make 4, of which 2 fit beside the terminator.
    EXPECT_EQ(UnicodeToAsciiL(narrow, u"a\u00E9b\u4E00cd", 3), 4u);
    EXPECT_EQ(std::string(narrow), "ab");
}

TEST(UnicodeNarrowText, EveryByteBecomesTheUnitOfTheSameValue)
{
    std::string bytes;
    // Starts at 1, since a 0 would end the text. Where char is signed, the bytes from 128 on are
    // negative and must not be sign-extended: 0xE9 has to become 0x00E9, not 0xFFE9.
    for (int b = 1; b <= 255; ++b) bytes += static_cast<char>(b);
    std::u16string units;
    for (int b = 1; b <= 255; ++b) units += static_cast<char16_t>(b);

    char16_t buffer[600];
    EXPECT_EQ(std::u16string(UnicodeWiden(buffer, bytes.c_str())), units);
    EXPECT_EQ(std::u16string(UnicodeStrCpyNarrow(buffer, bytes.c_str())), units);
    UnicodeStrCpy(buffer, u"<");
    EXPECT_EQ(std::u16string(UnicodeStrCatNarrow(buffer, bytes.c_str())), u"<" + units);
    EXPECT_EQ(textOf(UnicodeString(bytes.c_str())), units);

    char narrow[600];
    EXPECT_EQ(std::string(UnicodeNarrow(narrow, units.c_str())), bytes);
    EXPECT_EQ(std::string(UnicodeNarrow(narrow, u"\u00E9\u1234\u0141")), "\xE9\x34\x41");
    // 0x7F is the last unit kept; 0x80 is already dropped.
    EXPECT_EQ(std::string(UnicodeToAscii(narrow, u"a\u00E9b\u4E00c\u007F\u0080")), "abc\x7F");
}

TEST(UnicodeClasses, SpaceIsOnlyThirtyTwoAndDigitsOnlyAscii)
{
    EXPECT_TRUE(UnicodeIsSpace(32));
    for (char16_t u : {u'\t', u'\n', u'\u00A0', u'\u3000', u'\0'}) EXPECT_FALSE(UnicodeIsSpace(u)) << int(u);
    for (char16_t u : {u'0', u'5', u'9'}) EXPECT_TRUE(UnicodeIsDigit(u)) << int(u);
    // Full-width and Arabic-Indic digits do not count, in line with the parser below, which reads
    // 0 from a full-width 1.
    for (char16_t u : {u'/', u':', u'\uFF10', u'\u0660'}) EXPECT_FALSE(UnicodeIsDigit(u)) << int(u);
}

// Typed from the line-break rule: no line ends after these units, nor before the second list's.
const std::vector<char16_t> kAfterNoEnd = {0x22,   0x24,   0x27,   0x28,   0x5B,   0x5C,   0x7B,   0xA3,
                                           0xA5,   0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0xFF04,
                                           0xFF08, 0xFF3B, 0xFF5B, 0xFF62, 0xFFE1, 0xFFE5};
// The quotation marks 0x22 and 0x27 stand in both lists, since the same character opens and
// closes.
const std::vector<char16_t> kBeforeNoEnd = {
    0x21,   0x22,   0x25,   0x27,   0x29,   0x2C,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,   0x7D,   0xA2,
    0xB0,   0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FB, 0x30FD, 0x30FE, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F, 0xFFE0};

bool listed(const std::vector<char16_t>& list, char16_t u) { return std::find(list.begin(), list.end(), u) != list.end(); }

TEST(UnicodeCanBreak, FollowsTheCjkLineBreakRule)
{
    const char16_t ideograph = 0x4E00;
    EXPECT_FALSE(UnicodeCanBreak(u'a', u'b'));
    EXPECT_FALSE(UnicodeCanBreak(u'a', u' '));
    EXPECT_FALSE(UnicodeCanBreak(u'a', 0));            // neither is CJK: left to the space rule
    EXPECT_FALSE(UnicodeCanBreak(u'a', 0xFF01));       // full-width forms are not CJK here
    EXPECT_FALSE(UnicodeCanBreak(ideograph, 0x3002));  // ideographic full stop
    EXPECT_TRUE(UnicodeCanBreak(ideograph, 0x4E8C));
    EXPECT_TRUE(UnicodeCanBreak(ideograph, 0));
    EXPECT_TRUE(UnicodeCanBreak(0, ideograph));
    EXPECT_TRUE(UnicodeCanBreak(ideograph, u'a'));
    EXPECT_TRUE(UnicodeCanBreak(0xAC00, 0xAC01));  // Hangul

    // Every unit before an ideograph, and after one, against the two lists.
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        const auto unit = static_cast<char16_t>(u);
        ASSERT_EQ(UnicodeCanBreak(unit, ideograph), !listed(kAfterNoEnd, unit)) << std::hex << u;
        ASSERT_EQ(UnicodeCanBreak(ideograph, unit), !listed(kBeforeNoEnd, unit)) << std::hex << u;
    }
}

TEST(UnicodeCanBreak, CjkRangesEndExactlyAtTheirBounds)
{
    struct Case {
        char16_t unit;
        bool cjk;
    };
    // The letter a stands in neither list, so a break depends only on whether the other unit
    // counts as CJK. The rows step across each bound: 0x3000 and 0x9FFF, 0xAC00 and 0xD7A3, 0xF900
    // and 0xFAFF.
    const Case cases[] = {{0x2FFF, false}, {0x3000, true},  {0x9FFF, true},  {0xA000, false},
                          {0xABFF, false}, {0xAC00, true},  {0xD7A3, true},  {0xD7A4, false},
                          {0xF8FF, false}, {0xF900, true},  {0xFAFF, true},  {0xFB00, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeCanBreak(u'a', c.unit), c.cjk) << std::hex << int(c.unit);
        EXPECT_EQ(UnicodeCanBreak(c.unit, u'a'), c.cjk) << std::hex << int(c.unit);
    }
}

TEST(UnicodeNumbers, ParseSignedDecimalAndHex)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
    // Each minus turns the sign, even between digits, and the digits go on: "--5" gives 5 and
    // "1-2" gives -12. A plus is passed over. Any other character ends the number, so "12 3" gives
    // 12 and "x1" gives 0.
    const Case decimal[] = {
        {u"-12x", -12}, {u"--5", 5},    {u"+7", 7},   {u"123", 123},  {u"", 0},
        {u"x1", 0},     {u"+-+3", -3}, {u"1-2", -12}, {u"12 3", 12}, {u"2147483647", INT32_MAX},
        {u"-2147483648", INT32_MIN},   {u"\uFF11", 0}, {nullptr, 0},
    };
    for (const Case& c : decimal) EXPECT_EQ(UnicodeStrToInt(c.text), c.value) << (c.text ? "" : "<none>");
    // No prefix is understood: "0x10" ends at the x after its first 0.
    const Case hex[] = {
        {u"ff", 255}, {u"-1A", -26}, {u"7fffffff", INT32_MAX}, {u"FG", 15}, {u"0x10", 0}, {u"--aB", 0xAB}, {u"g", 0},
    };
    for (const Case& c : hex) EXPECT_EQ(UnicodeHexStrToInt(c.text), c.value);
}

TEST(UnicodeNumbers, IntToStrWritesEveryInt32)
{
    struct Case {
        int32_t number;
        const char16_t* text;
    };
    const Case cases[] = {{0, u"0"},          {7, u"7"},   {-7, u"-7"}, {10, u"10"}, {1234567890, u"1234567890"},
                          {INT32_MAX, u"2147483647"},      {INT32_MIN, u"-2147483648"},  {-1000, u"-1000"}};
    for (const Case& c : cases) {
        // 12 units are just enough for the longest value, -2147483648: a minus, ten digits and the
        // terminator.
        char16_t buffer[12];
        EXPECT_EQ(UnicodeIntToStr(c.number, buffer, 10), buffer);
        EXPECT_EQ(std::u16string(buffer), c.text);
        EXPECT_EQ(UnicodeStrToInt(buffer), c.number);
    }
    char16_t buffer[40];
    EXPECT_EQ(std::u16string(UnicodeIntToStr(255, buffer, 16)), u"ff");
    // A negative number in another base is a minus and its magnitude, not its two's complement
    // bits.
    EXPECT_EQ(std::u16string(UnicodeIntToStr(-5, buffer, 2)), u"-101");
}

TEST(UnicodeToLower, FoldsTheCodePageUnitsThenTheLatinLetters)
{
    // Several units can fold to one: 0x82, 0xC9 and 0xE9 all end at 0xE9, which is what lets the
    // search below match them with each other.
    struct Case {
        char16_t from;
        char16_t to;
    };
    // The code-page units end as lower-case Latin-1 letters.
    const Case codePage[] = {
        {0x80, 0xE7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x83, 0xE3}, {0x84, 0xE4}, {0x85, 0xE0}, {0x87, 0xE7},
        {0x88, 0xEA}, {0x89, 0xEB}, {0x8A, 0xE8}, {0x8B, 0xEF}, {0x8C, 0xEE}, {0x8E, 0xE4}, {0x90, 0xEB},
        {0x93, 0xF4}, {0x94, 0xF6}, {0x96, 0xFB}, {0x97, 0xF9}, {0x99, 0xF6}, {0x9A, 0xFC},
        // Units of the range without a row stay.
        {0x86, 0x86}, {0x8D, 0x8D}, {0x8F, 0x8F}, {0x91, 0x91}, {0x92, 0x92}, {0x95, 0x95}, {0x98, 0x98},
        {0x9B, 0x9B}, {0x7F, 0x7F},
    };
    // In the rows from 0x100 to 0x177 an even unit moves up by one and an odd one stays; from
    // 0x179 to 0x17E it is the other way round. So 0x142 becomes 0x143 while 0x141 stays. In the
    // Latin-1 rows, units from 0xC0 to 0xDD move by 32, but 0xDE does not.
    const Case ranges[] = {
        {0x40, 0x40},   {0x41, 0x61},   {0x5A, 0x7A},   {0x5B, 0x5B},   {0x61, 0x61},   {0xBF, 0xBF},
        {0xC0, 0xE0},   {0xC9, 0xE9},   {0xDD, 0xFD},   {0xDE, 0xDE},   {0xE9, 0xE9},   {0xFF, 0xFF},
        {0x100, 0x101}, {0x101, 0x101}, {0x141, 0x141}, {0x142, 0x143}, {0x176, 0x177}, {0x177, 0x177},
        {0x178, 0x178}, {0x179, 0x17A}, {0x17A, 0x17A}, {0x17B, 0x17C}, {0x17D, 0x17E}, {0x17E, 0x17E},
        {0x17F, 0x17F}, {0x391, 0x391}, {0x4E00, 0x4E00},
    };
    for (const Case& c : codePage) EXPECT_EQ(UnicodeToLower(c.from), c.to) << std::hex << int(c.from);
    for (const Case& c : ranges) EXPECT_EQ(UnicodeToLower(c.from), c.to) << std::hex << int(c.from);
}

TEST(UnicodeFindNoCase, FindsFoldedUnits)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        int32_t expected;
    };
    // Pattern and text are both folded: 0x142 in the pattern meets 0x143 in the text because both
    // end at 0x143, while 0x141 stays as it is and does not match 0x142.
    const Case cases[] = {
        {u"\u00E9", u"caf\u00C9", 3},        // é in a text holding É
        {u"\u00C9T\u00C9", u"x\u00E9t\u0082", 1},  // 0x82 stands for é
        {u"bab", u"aabab", 2},
        {u"DOG", u"hotdog", 3},
        {u"\u0179\u0141", u"a\u017A\u0142", -1},  // 0x141 is not folded, 0x179 is
        {u"\u0179\u0142", u"a\u017A\u0143", 1},
        {u"abcd", u"abc", -1},
        {u"q", u"abc", -1},
        {u"", u"abc", 0},
        {nullptr, u"abc", 0},
        {u"a", nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(UnicodeFindNoCase(c.pattern, c.text), c.expected);
}

// The reference folds with UnicodeToLower too, so it checks the search alone; the folding has its
// own test above.
int32_t naiveUnicodeFindNoCase(const std::u16string& pattern, const std::u16string& text)
{
    for (size_t s = 0; s + pattern.size() <= text.size(); ++s) {
        size_t i = 0;
        while (i < pattern.size() && UnicodeToLower(pattern[i]) == UnicodeToLower(text[s + i])) ++i;
        if (i == pattern.size()) return static_cast<int32_t>(s);
    }
    return -1;
}

TEST(UnicodeFindNoCase, AgreesWithANaiveSearchOnRandomTexts)
{
    std::mt19937 rng(2024);
    // Holds groups that fold together, such as 0xC9, 0xE9 and 0x82, beside units that do not fold,
    // up to the largest, 0xFFFF.
    const char16_t alphabet[] = {u'a', u'A', u'b', 0xC9, 0xE9, 0x82, 0x100, 0x101, 0x4E00, 0xFFFF};
    auto randomText = [&](size_t maxLength) {
        std::u16string s(std::uniform_int_distribution<size_t>(0, maxLength)(rng), u' ');
        // This array has no terminator, unlike the literal in the narrow test, so its last index
        // is the size less 1.
        for (char16_t& c : s) c = alphabet[std::uniform_int_distribution<size_t>(0, std::size(alphabet) - 1)(rng)];
        return s;
    };
    for (int round = 0; round < 30000; ++round) {
        const std::u16string pattern = randomText(7);
        const std::u16string text = randomText(16);
        ASSERT_EQ(UnicodeFindNoCase(pattern.c_str(), text.c_str()), naiveUnicodeFindNoCase(pattern, text))
            << "round " << round;
    }
}

TEST(UnicodeFontSettings, UnreasonableSpaceWidthShowsABoxAndKeepsTheOldOne)
{
    // Expects the width of 8 that holds until someone sets another. The setting is shared by the
    // whole process, so the test must put it back at its end.
    EXPECT_EQ(UnicodeGetSpaceWidth(), 8);
    UnicodeSetSpaceWidth(12);
    EXPECT_EQ(UnicodeGetSpaceWidth(), 12);

    // Widths from 1 to 20 are accepted. 0 and 21 lie just outside, and the bounds themselves are
    // tried further down.
    for (int bad : {0, -3, 21}) {
        // The record of boxes is shared and keeps growing, so the test counts from where it stands
        // now.
        const size_t boxes = platform::recordedMessageBoxes().size();
        UnicodeSetSpaceWidth(bad);
        const auto shown = platform::recordedMessageBoxes();
        // Stops the test on a wrong count, since back() on an empty list would be undefined.
        ASSERT_EQ(shown.size(), boxes + 1) << bad;
        EXPECT_EQ(shown.back().text, "Unreasonable width of space character.");
        EXPECT_EQ(shown.back().caption, "UnicodeSetSpaceWidth()");
        EXPECT_EQ(UnicodeGetSpaceWidth(), 12) << bad;
    }
    const size_t boxes = platform::recordedMessageBoxes().size();
    for (int good : {1, 20}) {
        UnicodeSetSpaceWidth(good);
        EXPECT_EQ(UnicodeGetSpaceWidth(), good);
    }
    EXPECT_EQ(platform::recordedMessageBoxes().size(), boxes);
    UnicodeSetSpaceWidth(8);

    EXPECT_FALSE(UnicodeGetAntiAlias());
    UnicodeSetAntiAlias(true);
    EXPECT_TRUE(UnicodeGetAntiAlias());
    UnicodeSetAntiAlias(false);
    EXPECT_FALSE(UnicodeGetAntiAlias());
}

TEST(UnicodeString, ConstructionSizesTheBufferToTheText)
{
    UnicodeString empty;
    // A default string owns a buffer of one unit for its terminator, while one built from null
    // owns none; the two read alike through length() but not through text().
    ASSERT_NE(empty.text(), nullptr);
    EXPECT_EQ(textOf(empty), u"");
    EXPECT_EQ(empty.capacity(), 1u);

    UnicodeString none(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(none.text(), nullptr);
    EXPECT_EQ(none.length(), 0u);

    UnicodeString wide(u"h\u00E9llo");
    EXPECT_EQ(textOf(wide), u"h\u00E9llo");
    EXPECT_EQ(wide.length(), 5u);
    // 5 units and the terminator, with no spare room.
    EXPECT_EQ(wide.capacity(), 6u);
    EXPECT_EQ(GetFirstMember(wide), wide.text());

    UnicodeString narrow("caf\xE9");
    EXPECT_EQ(textOf(narrow), u"caf\u00E9");
    EXPECT_EQ(narrow.capacity(), 5u);

    UnicodeString copy(wide);
    EXPECT_NE(copy.text(), wide.text());
    EXPECT_EQ(textOf(copy), u"h\u00E9llo");
}

TEST(UnicodeString, AssignAndAppendGrowToExactlyWhatIsNeeded)
{
    UnicodeString s(u"abc");  // capacity 4
    const char16_t* buffer = s.text();
    s.Assign(u"xy");
    EXPECT_EQ(s.text(), buffer);
    EXPECT_EQ(s.capacity(), 4u);
    s.Assign(u"12345");
    EXPECT_EQ(s.capacity(), 6u);
    EXPECT_EQ(textOf(s), u"12345");

    buffer = s.text();
    // Null empties the text and keeps the buffer of 6 units, which the append below then uses.
    s.Assign(nullptr);
    EXPECT_EQ(s.text(), buffer);
    EXPECT_EQ(textOf(s), u"");
    EXPECT_EQ(s.length(), 0u);

    s.Append(u"ab");  // fits the 6 units
    EXPECT_EQ(s.text(), buffer);
    // 2 + 5 units and the terminator need 8 and only 6 are there; the new buffer gets exactly 8.
    s.Append(u"cdefg");
    EXPECT_EQ(textOf(s), u"abcdefg");
    EXPECT_EQ(s.capacity(), 8u);
    s.Append(nullptr);
    s.Append(u"");
    EXPECT_EQ(s.capacity(), 8u);

    s.AppendChar(u'h');  // 7 + 2 > 8: a buffer of length + 2
    EXPECT_EQ(s.capacity(), 9u);
    // A 0 is not added, as it would end the text: the length must not count a unit that no reader
    // of the text can see.
    s.AppendChar(0);
    EXPECT_EQ(textOf(s), u"abcdefgh");

    UnicodeString none(nullptr);
    // Without a buffer the length counts as 0, so the new one has 0 + 2 units.
    none.AppendChar(u'\u4E00');
    EXPECT_EQ(textOf(none), u"\u4E00");
    EXPECT_EQ(none.capacity(), 2u);
}

TEST(UnicodeString, SelfAssignAndSelfAppendKeepTheText)
{
    UnicodeString s(u"ab");
    UnicodeString& same = s;
    s = same;
    EXPECT_EQ(textOf(s), u"ab");
    // 2 + 2 units and the terminator do not fit into 3, so the buffer is replaced while its text
    // is the source; the old one must live until the copy is done.
    s += s;
    EXPECT_EQ(textOf(s), u"abab");
    // Moves three units down by one within the same buffer, so source and destination overlap.
    s.Assign(s.text() + 1);
    EXPECT_EQ(textOf(s), u"bab");

    UnicodeString other(u"zz");
    other = s;
    other += UnicodeString(u"!");
    EXPECT_EQ(textOf(other), u"bab!");
    EXPECT_EQ(textOf(s), u"bab");
}

TEST(UnicodeString, AppendNumberWritesUnsignedDecimal)
{
    UnicodeString s(u"#");
    // The calls chain on the string itself and put nothing between the numbers. The last one is
    // the largest 32-bit value and would come out as -1 if it were taken as signed.
    s.AppendNumber(0).AppendNumber(42).AppendNumber(4294967295u);
    EXPECT_EQ(textOf(s), u"#0424294967295");
}

TEST(UnicodeString, EqualityIgnoresOnlyAsciiCase)
{
    EXPECT_TRUE(UnicodeString(u"Abc") == UnicodeString(u"aBC"));
    EXPECT_FALSE(UnicodeString(u"Abc") != UnicodeString(u"aBC"));
    // Equality folds fewer letters than the search: UnicodeToLower makes these two units equal,
    // but here they differ.
    EXPECT_TRUE(UnicodeString(u"\u00C9") != UnicodeString(u"\u00E9"));
    EXPECT_TRUE(UnicodeString(u"ab") != UnicodeString(u"abc"));
    EXPECT_TRUE(UnicodeString(nullptr) == UnicodeString());
}

TEST(UnicodeString, PrefixTestsAgainstNarrowText)
{
    // isPrefixOf asks whether the narrow text begins with the value, and startsWith whether the
    // value begins with the narrow text.
    struct Case {
        const char16_t* value;
        const char* narrow;
        bool isPrefixOf;
        bool startsWith;
    };
    // A null narrow text gives false both ways, while a null value counts as empty and so begins
    // any of the narrow texts it is tried with. Case matters here, unlike in the equality test.
    const Case cases[] = {
        {u"ab", "abc", true, false},
        {u"abc", "ab", false, true},
        {u"abc", "abc", true, true},
        {u"Ab", "ab", false, false},
        {u"\u00E9", "\xE9x", true, false},
        {u"\u01E9", "\xE9", false, false},  // only the byte's own value matches
        {u"", "xyz", true, false},
        {u"xyz", "", false, true},
        {u"ab", nullptr, false, false},
        {nullptr, "", true, true},
        {nullptr, "a", true, false},
    };
    for (const Case& c : cases) {
        const UnicodeString value(c.value);
        EXPECT_EQ(value.IsPrefixOf(c.narrow), c.isPrefixOf) << (c.narrow ? c.narrow : "<none>");
        EXPECT_EQ(value.StartsWith(c.narrow), c.startsWith) << (c.narrow ? c.narrow : "<none>");
    }
}

TEST(UnicodeString, AtGivesZeroFromTheLengthOn)
{
    const UnicodeString s(u"ab");
    EXPECT_EQ(s.At(0), u'a');
    // Index 1 is the last unit of "ab"; from 2 on the answer is 0, so a loop can run until it
    // meets a 0 without asking for the length.
    EXPECT_EQ(s.At(1), u'b');
    EXPECT_EQ(s.At(2), 0);
    EXPECT_EQ(s.At(1000), 0);
    EXPECT_EQ(UnicodeString(nullptr).At(0), 0);
}

TEST(UnicodeString, TokenAfterTakesTheTextAfterTheFirstDelimiter)
{
    struct Case {
        const char16_t* value;
        const char16_t* token;
    };
    const Case cases[] = {
        {u"name=value", u"value"}, {u"a=b=c", u"b=c"}, {u"abc", u""}, {u"abc=", u""}, {u"=x", u"x"}, {nullptr, u""},
    };
    for (const Case& c : cases) {
        // The old text shows that a missing delimiter empties the token instead of leaving it as
        // it was.
        UnicodeString token(u"old");
        UnicodeString(c.value).TokenAfter(token, u'=');
        EXPECT_EQ(textOf(token), c.token);
    }
    UnicodeString self(u"key:rest");
    // Source and result are one object, so the rest must be taken before the old text is
    // overwritten.
    self.TokenAfter(self, u':');
    EXPECT_EQ(textOf(self), u"rest");
}

TEST(UnicodeString, ParseRangeReadsBracketedNumbers)
{
    struct Case {
        const char16_t* text;
        int32_t first;
        int32_t second;
    };
    // The first "[" starts the first number and the dash after it starts the second. The dash only
    // separates, so "[-3]" gives 0 and 3, not a negative number. A missing part gives 0, as in
    // "[7" and "[9-]", and a later pair of brackets is ignored.
    const Case cases[] = {
        {u"[12-34]", 12, 34}, {u"x [5-6] y", 5, 6}, {u"12-34", 0, 0}, {u"[7", 7, 0},
        {u"[-3]", 0, 3},      {u"[1-2]x[3-4]", 1, 2},   {nullptr, 0, 0}, {u"[9-]", 9, 0},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that both results are set in each case, even for a null text.
        int32_t first = 99, second = 99;
        UnicodeString(c.text).ParseRange(first, second);
        EXPECT_EQ(first, c.first) << (c.text ? "" : "<none>");
        EXPECT_EQ(second, c.second);
    }
}

TEST(UnicodeString, RemoveTrailingRemovesOnlyAMatchingLastUnit)
{
    UnicodeString s(u"ab:");
    // The b is in the text but not at its end, so it stays.
    EXPECT_FALSE(s.RemoveTrailing(u'b'));
    EXPECT_TRUE(s.RemoveTrailing(u':'));
    EXPECT_EQ(textOf(s), u"ab");
    // The stored length has to follow the removal, or a later append would start behind the old
    // end.
    EXPECT_EQ(s.length(), 2u);
    // At length 0 there is no last unit, and an unsigned length - 1 would wrap round.
    EXPECT_FALSE(UnicodeString().RemoveTrailing(u'a'));
    // Asking for a 0 must not match the end of the text either.
    EXPECT_FALSE(UnicodeString(nullptr).RemoveTrailing(0));
}

}  // namespace
