// The colour names and the colour numbers of the HTML attributes.
#include "html/html_colors.h"

#include "html_fixture.h"

namespace {

using htmltest::u16;

TEST(HtmlColours, NamesGiveTheirColours)
{
    struct Case {
        const char* name;
        int32_t colour;
    };
    const Case cases[] = {
        {"BLACK", 0x0001},      {"RED", 0x7C00},       {"LIME", 0x03E0},        {"BLUE", 0x001F},
        {"YELLOW", 0x7FE0},     {"MAGENTA", 0x7C1F},   {"FUCHSIA", 0x7C1F},     {"CYAN", 0x03FF},
        {"AQUA", 0x03FF},       {"WHITE", 0x7BDE},     {"DARKRED", 0x3C00},     {"MAROON", 0x3C00},
        {"GREEN", 0x01E0},      {"DARKGREEN", 0x0168}, {"DARKBLUE", 0x000F},    {"NAVY", 0x000F},
        {"DARKYELLOW", 0x3DE0}, {"OLIVE", 0x3DE0},     {"DARKMAGENTA", 0x3C0F}, {"PURPLE", 0x3C0F},
        {"DARKCYAN", 0x01EF},   {"TEAL", 0x01EF},      {"GRAY", 0x3DEF},        {"GREY", 0x3DEF},
        // Case does not matter, and a name is matched as a prefix of the text.
        {"red", 0x7C00},        {"Navy", 0x000F},      {"REDDISH", 0x7C00},     {"white\">", 0x7BDE},
        // Anything else is not a colour name.
        {"ORANGE", -1},         {"RE", -1},            {"", -1},                {"#7C00", -1},
        {" RED", -1},
    };
    for (const Case& c : cases) {
        std::u16string text = u16(c.name);
        EXPECT_EQ(UnicodeColorByName(text.c_str()), c.colour) << c.name;
    }
    EXPECT_EQ(UnicodeColorByName(nullptr), -1);
    // The end of a bounded text cuts the name.
    std::u16string red = u"RED";
    EXPECT_EQ(UnicodeColorByName(red.c_str(), red.c_str() + 2), -1);
}

TEST(HtmlColours, NumbersAreDecimalOrPackedHex)
{
    struct Case {
        const char* text;
        int32_t value;
        size_t length;
    };
    const Case cases[] = {
        {"31744", 0x7C00, 5},
        {"0", 0, 1},
        {"12-3", -123, 4},       // every "-" flips the sign, "+" is skipped
        {"1+2", 12, 3},
        {"5--5", 55, 4},
        {"42px", 42, 2},
        {"#1F001F", 0x7C1F, 7},  // each pair of digits on one channel
        {"#1F0000", 0x7C00, 7},
        {"#00001F", 0x001F, 7},
        {"#000100", 0x0020, 7},
        {"#ff", 0xFF, 3},        // a pair above 1F spills into the next channel
        {"#FFFFFF", 0x3FC00 + 0x1FE0 + 0xFF, 7},
        {"#", 0, 1},
        {"#zz", 0, 1},
        {"#-1", 0x3FC00 + 0x1FE0 + 0xFF, 3},
        // Unsigned with caps: more than eight hex digits is out of range, a decimal number stops
        // growing at the largest int.
        {"#123456789", 0x3FC00 + 0x1FE0 + 0xFF, 10},
        {"99999999999", 0x7FFFFFFF, 11},
        {"-5", -1, 0},
        {"x1", -1, 0},
        {"", -1, 0},
    };
    for (const Case& c : cases) {
        std::u16string text = u16(c.text);
        size_t length = 99;
        EXPECT_EQ(UnicodeParseColor(text.c_str(), nullptr, &length), c.value) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
    // A long text of digits is read at most 17 characters deep, wherever a caller tries it.
    std::u16string digits(5000, u'1');
    size_t length = 0;
    EXPECT_EQ(UnicodeParseColor(digits.c_str(), nullptr, &length), 0x7FFFFFFF);
    EXPECT_EQ(length, 17u);
    EXPECT_EQ(UnicodeParseColor(nullptr), -1);
}

TEST(HtmlColours, AttributesTakeOnlyFifteenBitColours)
{
    EXPECT_TRUE(IsHTMLColour(0));
    EXPECT_TRUE(IsHTMLColour(0x7FFF));
    EXPECT_FALSE(IsHTMLColour(0x8000));
    EXPECT_FALSE(IsHTMLColour(-1));
}

}  // namespace
