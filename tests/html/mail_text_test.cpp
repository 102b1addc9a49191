// The mail date parser and the delimited-token extractor of the messenger's stores.
#include "html/mail_text.h"

#include "html_fixture.h"

#include <cstdlib>
#include <ctime>

namespace {

using htmltest::u16;

class MailDate : public testing::Test {
public:
    // Local time is UT in this test process, so that dates read back as they were written.
    void SetUp() override
    {
        // The 1 replaces a zone already set in the environment; otherwise the expected hours would
        // depend on the machine.
        setenv("TZ", "UTC", 1);
        // Makes the C library read the new TZ now; localtime_r, unlike localtime, is not required
        // to do so itself.
        tzset();
    }
};

// The result is 0 for a date, -1 where there is no text to read or no record to fill, and -2 for
// text that does not parse. The fields follow std::tm: years from 1900, months and days of the
// year from 0, weekdays from Sunday as 0.
TEST_F(MailDate, DatesAreReadAndMovedToLocalTime)
{
    struct Case {
        const char* text;
        int result;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0, yearDay = 0;
    };
    // The zone offset is subtracted to reach UT: 10:15 at -0130 becomes 11:45, at +0200 it becomes
    // 08:15. EST is five hours behind, so 23:30 on March 14 becomes 04:30 on the 15th, and the
    // weekday and day of the year move along: 31 + 29 + 15 - 1 = 74 in this leap year.
    const Case cases[] = {
        {"Mon, Feb 07 10:15:00 2000 -0130", 0, 100, 1, 7, 11, 45, 0, 1, 37},
        {"Mon, Feb 07 10:15:00 2000", 0, 100, 1, 7, 10, 15, 0, 1, 37},  // no zone: UT
        {"Mon, Feb 07 10:15:00 2000 +0200", 0, 100, 1, 7, 8, 15, 0, 1, 37},
        {"Mon, Feb 07 10:15:00 2000 x0200", 0, 100, 1, 7, 8, 15, 0, 1, 37},  // any sign but "-" counts as "+"
        {"Tue, Mar 14 23:30:00 2000 EST", 0, 100, 2, 15, 4, 30, 0, 3, 74},
        {"Tue, Mar 14 23:30:00 2000 EDT", 0, 100, 2, 15, 3, 30, 0, 3, 74},
        {"Tue, Mar 14 20:00:00 2000 PST", 0, 100, 2, 15, 4, 0, 0, 3, 74},
        {"Tue, Mar 14 20:00:00 2000 pdt", 0, 100, 2, 15, 3, 0, 0, 3, 74},
        {"Tue, Mar 14 20:00:00 2000 CST", 0, 100, 2, 15, 2, 0, 0, 3, 74},
        {"Tue, Mar 14 20:00:00 2000 MDT", 0, 100, 2, 15, 2, 0, 0, 3, 74},
        {"Tue, Mar 14 20:00:00 2000 GMT", 0, 100, 2, 14, 20, 0, 0, 2, 73},
        {"Tue, Mar 14 20:00:00 2000 UT", 0, 100, 2, 14, 20, 0, 0, 2, 73},
        {"Tue, Mar 14 20:00:00 2000 Z", 0, 100, 2, 14, 20, 0, 0, 2, 73},
        // The months by their first letters.
        {"Sat, Jan 01 00:00:00 2000", 0, 100, 0, 1, 0, 0, 0, 6, 0},
        {"Mon, Apr 03 00:00:00 2000", 0, 100, 3, 3, 0, 0, 0, 1, 93},
        {"Tue, May 02 00:00:00 2000", 0, 100, 4, 2, 0, 0, 0, 2, 122},
        {"Thu, Jun 01 00:00:00 2000", 0, 100, 5, 1, 0, 0, 0, 4, 152},
        {"Sat, Jul 01 00:00:00 2000", 0, 100, 6, 1, 0, 0, 0, 6, 182},
        {"Tue, Aug 01 00:00:00 2000", 0, 100, 7, 1, 0, 0, 0, 2, 213},
        {"Fri, Sep 01 00:00:00 2000", 0, 100, 8, 1, 0, 0, 0, 5, 244},
        {"Sun, Oct 01 00:00:00 2000", 0, 100, 9, 1, 0, 0, 0, 0, 274},
        {"Wed, Nov 01 00:00:00 2000", 0, 100, 10, 1, 0, 0, 0, 3, 305},
        {"Fri, Dec 01 00:00:00 2000", 0, 100, 11, 1, 0, 0, 0, 5, 335},
        // Failures.
        {"", -1},
        {"   \t", -1},
        {"Mon, Feb 07 10:15", -2},
        {"Mon, Xyz 07 10:15:00 2000", -2},
        {"Mon, Feb 07 10:15:00 2000 J", -2},
        {"Mon, Feb 07 10:15:00 2000 1", -2},
        {"Mon, Feb 07 10:15:00 2000 XST", -2},
        {"Mon, Feb 07 10:15:00 2000 +01x0", -2},
        {"Mon, Feb 07 10:15:00 2000 ABCDEF", -2},
        {"Mon, Feb 07 10:15:00 2000 ABCD", -2},
    };
    for (const Case& c : cases) {
        std::u16string text = u16(c.text);
        std::tm t{};
        // A marker that no successful row expects, so a failing call that touches the year shows
        // up.
        t.tm_year = -1;
        ASSERT_EQ(ParseMailDate(&t, text.c_str()), c.result) << c.text;
        if (c.result != 0) {
            EXPECT_EQ(t.tm_year, -1) << c.text << ": the record is only written on success";
            continue;
        }
        EXPECT_EQ(t.tm_year, c.year) << c.text;
        EXPECT_EQ(t.tm_mon, c.month) << c.text;
        EXPECT_EQ(t.tm_mday, c.day) << c.text;
        EXPECT_EQ(t.tm_hour, c.hour) << c.text;
        EXPECT_EQ(t.tm_min, c.minute) << c.text;
        EXPECT_EQ(t.tm_sec, c.second) << c.text;
        EXPECT_EQ(t.tm_wday, c.weekday) << c.text;
        EXPECT_EQ(t.tm_yday, c.yearDay) << c.text;
        // Zero even for EDT and PDT: the flag describes local time, which is UT here, not the zone
        // in the text.
        EXPECT_EQ(t.tm_isdst, 0) << c.text;
    }
    std::tm t{};
    EXPECT_EQ(ParseMailDate(nullptr, u"Mon, Feb 07 10:15:00 2000"), -1);
    EXPECT_EQ(ParseMailDate(&t, nullptr), -1);
}

// The opener also chooses the closer: '<' ends at '>', '(' at ')', and a quote at the next quote.
// Without a closer the token runs to the end of the line or text.
TEST(MailText, DelimitedTokensComeOutOfHeaderLines)
{
    struct Case {
        const char* source;
        char16_t opener;
        // Counts the terminating zero, so 4 leaves room for abc and 1 for the terminator alone.
        size_t capacity;
        const char* token;
    };
    const Case cases[] = {
        {"Kestrel \"The Bold\" <kestrel@orvane> (guild master)", '<', 256, "kestrel@orvane"},
        {"Kestrel \"The Bold\" <kestrel@orvane> (guild master)", '"', 256, "The Bold"},
        {"Kestrel \"The Bold\" <kestrel@orvane> (guild master)", '(', 256, "guild master"},
        {"a {b} [c]", '{', 256, "b"},
        {"a {b} [c]", '[', 256, "c"},
        {"no token here", '<', 256, ""},
        {"first line\r\n<after the line end>", '<', 256, ""},  // the search stops at the line's end
        {"<open to the end", '<', 256, "open to the end"},
        {"<cut\rhere>", '<', 256, "cut"},
        {"<abcdef>", '<', 4, "abc"},
        {"<abcdef>", '<', 1, ""},
    };
    for (const Case& c : cases) {
        std::u16string source = u16(c.source);
        char16_t out[256];
        // A call that wrote nothing would leave the question mark in front and fail the row.
        out[0] = u'?';
        ExtractDelimited(out, source.c_str(), c.opener, c.capacity);
        EXPECT_EQ(unicodeToUtf8(out), c.token) << c.source;
    }
    // Capacity 0 leaves no room even for the terminator, so x must survive.
    char16_t untouched[2] = {u'x', 0};
    ExtractDelimited(untouched, u"<a>", '<', 0);
    EXPECT_EQ(untouched[0], u'x');
    ExtractDelimited(nullptr, u"<a>", '<', 8);
    // A null source still terminates the buffer, which turns x into 0.
    ExtractDelimited(untouched, nullptr, '<', 2);
    EXPECT_EQ(untouched[0], 0);
}

}  // namespace
