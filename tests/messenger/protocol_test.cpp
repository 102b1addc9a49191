// The line protocol: the reader that cuts received bytes into lines, the command table, the
// arguments of incoming lines, the program's arguments and private input, and the mail text.
#include "messenger/messenger_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace messenger;

namespace {

// Gives the wire form of one line: AppendLineBytes adds to the end of the vector, each unit low
// byte first, then a zero unit that ends the line. "/p" becomes six bytes. It adds no CR LF of its
// own.
std::vector<uint8_t> bytes(const std::u16string& line)
{
    std::vector<uint8_t> out;
    AppendLineBytes(out, line);
    return out;
}

// Takes lines until next() finds no further complete one, so a partial line stays in the reader
// for the following append. Over-long lines never reach the result; they are counted only if the
// caller passes tooLong, and otherwise vanish without a trace.
std::vector<std::u16string> drain(LineReader& r, size_t* tooLong = nullptr)
{
    std::vector<std::u16string> out;
    std::u16string line;
    bool overLong = false;
    while (r.next(line, overLong)) {
        if (overLong && tooLong) ++*tooLong;
        if (!overLong) out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(MessengerLines, JoinedAndSplitLinesComeOutWhole)
{
    std::vector<uint8_t> stream = bytes(u"/s first");
    std::vector<uint8_t> second = bytes(u"/b \u00e9t\u00e9");  // units above 0xFF keep both bytes
    stream.insert(stream.end(), second.begin(), second.end());
    stream.push_back(0);  // extra zero units between lines are skipped, even in a read of their own
    stream.push_back(0);
    std::vector<uint8_t> third = bytes(u"/p");
    // The three lines and the extra zero unit make 18 + 14 + 2 + 6 = 40 bytes, so cuts 0 to 40 are
    // tried. Cut 5 parts the two bytes of the space after "/s"; cut 33 parts the extra zero unit.
    // The cuts at either end make one of the reads empty.
    stream.insert(stream.end(), third.begin(), third.end());
    // Every cut of the stream into two reads, odd ones (inside a unit) included.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        LineReader r;
        r.append(stream.data(), cut);
        std::vector<std::u16string> lines = drain(r);
        r.append(stream.data() + cut, stream.size() - cut);
        std::vector<std::u16string> rest = drain(r);
        lines.insert(lines.end(), rest.begin(), rest.end());
        ASSERT_EQ(lines, (std::vector<std::u16string>{u"/s first", u"/b \u00e9t\u00e9", u"/p"})) << "cut " << cut;
        // Nothing may be left behind once the last terminator is read: a stray odd byte here would
        // shift every later unit by one byte.
        EXPECT_EQ(r.buffered(), 0u);
    }
}

TEST(MessengerLines, OverLongLinesAreDroppedAndTheStreamGoesOn)
{
    struct Case {
        const char* name;
        size_t units;      // of the long line, before its terminator
        size_t tooLong;    // reported too long (held whole, over the work buffer)
        size_t dropped;    // dropped by the full area
    };
    // Two separate limits are tried. A line over kWorkUnits that still fits the area is held
    // whole, and next() reports it as too long. A line that fills the area before its terminator
    // arrives is dropped and counted by droppedLines() instead. Units are two bytes, so kAreaSize
    // / 2 of them already fill the area. The last case, six times the area in bytes, must still
    // count as one dropped line, not one per refill.
    const Case cases[] = {
        {"fits the work buffer", kWorkUnits, 0, 0},
        {"over the work buffer", kWorkUnits + 1, 1, 0},
        {"fills the area", kAreaSize / 2, 0, 1},
        {"runs far past the area", 3 * kAreaSize, 0, 1},
    };
    for (const Case& c : cases) {
        LineReader r;
        std::vector<uint8_t> stream = bytes(std::u16string(c.units, u'x'));
        std::vector<uint8_t> next = bytes(u"/s after");
        stream.insert(stream.end(), next.begin(), next.end());
        size_t tooLong = 0;
        std::vector<std::u16string> lines;
        for (size_t at = 0; at < stream.size();) {
            // append() returns how many bytes it took, which can be fewer than offered, so the
            // position moves by that value. Draining after each piece makes room for the next; if
            // neither made progress, this loop would not end.
            at += r.append(stream.data() + at, std::min<size_t>(stream.size() - at, 1000));
            std::vector<std::u16string> got = drain(r, &tooLong);
            lines.insert(lines.end(), got.begin(), got.end());
        }
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines.back(), u"/s after") << c.name;
        // Only the first case keeps its long line, giving two lines; in the others "/s after"
        // stands alone.
        EXPECT_EQ(lines.size(), c.tooLong || c.dropped ? 1u : 2u) << c.name;
        EXPECT_EQ(tooLong, c.tooLong) << c.name;
        EXPECT_EQ(r.droppedLines(), c.dropped) << c.name;
    }
}

TEST(MessengerLines, CommandTable)
{
    struct Case {
        int command;
        std::u16string argument;
        std::u16string line;
    };
    // Commands 2, 9 and 13 discard their argument but keep the space after the letter. Command 7
    // puts a line break there instead, so the mail text starts on its own line. Numbers outside 1
    // to 15, tried here with 0 and 16, fall back to the ECHO form.
    const Case cases[] = {
        {1, u"/news.htm", u"/g /news.htm\r\n"},   {2, u"ignored", u"/b \r\n"},
        {3, u"<a> \"b\" (c)", u"/a <a> \"b\" (c)\r\n"}, {4, u"e", u"/d e\r\n"},
        {5, u"e", u"/v e\r\n"},                  {6, u"17", u"/r 17\r\n"},
        {7, u"To: x", u"/x\r\nTo: x\r\n"},       {8, u"17", u"/o 17\r\n"},
        {9, u"anything", u"/s \r\n"},            {10, u"42 Staff", u"/i 42 Staff\r\n"},
        {11, u"42 Staff", u"/e 42 Staff\r\n"},   {12, u"42 Staff hi", u"/m 42 Staff hi\r\n"},
        {13, u"x", u"/y \r\n"},                  {14, u"17 1", u"/j 17 1\r\n"},
        {15, u"card", u"/q card\r\n"},           {0, u"leaving", u"ECHO: leaving\r\n"},
        {16, u"leaving", u"ECHO: leaving\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatMessengerCommand(c.command, c.argument), c.line) << c.command;
    // Pins the byte layout itself, which the reader tests can't do since they build their input
    // with the same function: four units and the zero terminator, ten bytes.
    EXPECT_EQ(bytes(u"/p\r\n"), (std::vector<uint8_t>{'/', 0, 'p', 0, '\r', 0, '\n', 0, 0, 0}));
}

// An argument ends at its first CR or LF, whichever command carries it: a link target or any other
// text a stranger wrote cannot add a command line. Only the mail text keeps its lines.
TEST(MessengerLines, AnArgumentEndsAtItsFirstLineBreak)
{
    struct Case {
        int command;
        std::u16string argument;
        std::u16string line;
    };
    // A lone CR or a lone LF cuts as well as the pair. An argument that starts with a break
    // becomes empty, yet the command still goes out as "/g " with its own line end. Commands 2, 9
    // and 13 have no row because they send no argument at all.
    const Case cases[] = {
        {1, u"page\r\n/o 1\r\n/x\r\nTo: <1@x>", u"/g page\r\n"},
        {1, u"page\n/o 1", u"/g page\r\n"},
        {1, u"page\r/o 1", u"/g page\r\n"},
        {1, u"\r\n/o 1", u"/g \r\n"},
        {3, u"<a> \"b\" (c)\r\n/v <a>", u"/a <a> \"b\" (c)\r\n"},
        {4, u"e\n/o 2", u"/d e\r\n"},
        {5, u"e\r/o 2", u"/v e\r\n"},
        {6, u"17\r\n/o 17", u"/r 17\r\n"},
        {8, u"17\r\n/o 18", u"/o 17\r\n"},
        {10, u"42 Staff\r\n/y", u"/i 42 Staff\r\n"},
        {11, u"42 Staff\n/y", u"/e 42 Staff\r\n"},
        {12, u"42 Staff hi\r\n/o 1", u"/m 42 Staff hi\r\n"},
        {14, u"17 1\r\n/o 17", u"/j 17 1\r\n"},
        {15, u"card\r\n/o 1", u"/q card\r\n"},
        {0, u"leaving\r\n/o 1", u"ECHO: leaving\r\n"},
        {7, u"To: <1@x>\r\n\r\nline one\r\nline two", u"/x\r\nTo: <1@x>\r\n\r\nline one\r\nline two\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatMessengerCommand(c.command, c.argument), c.line) << c.command;
}

TEST(MessengerLines, IncomingPrefixesAndArguments)
{
    struct Case {
        std::u16string line;
        const char* prefix;
        bool matches;
        std::u16string argument;
    };
    // The prefix is compared without regard to case, and the argument starts at the fifth unit
    // whatever the first four hold: a CR LF or two spaces serve equally as the gap. The last row
    // shows that LineArgument does not check the prefix, so a caller must test that first.
    const Case cases[] = {
        {u"/s\r\n1\r\nTo: x", "/s", true, u"1\r\nTo: x"},
        {u"/S  1", "/s", true, u"1"},
        {u"/p", "/p", true, u""},       // shorter than 4 units: an empty argument
        {u"/b ", "/b", true, u""},
        {u"/b x", "/b", true, u""},     // exactly 4 units: still empty
        {u"/", "/s", false, u""},
        {u"xs  1 2", "/s", false, u"1 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineHasPrefix(c.line, c.prefix), c.matches);
        EXPECT_EQ(LineArgument(c.line), c.argument);
    }
    // With a start of 3 the argument follows a single space; the default would lose the "n".
    EXPECT_EQ(LineArgument(u"/K notice", 3), u"notice");
}

TEST(MessengerProgram, ArgumentsCarryNoPassword)
{
    struct Case {
        const char* code;
        bool ping;
        std::vector<std::string> args;
    };
    // The -D: value depends on the language code, and "esp" gets the same one as "enu". A false
    // ping adds "-Q:" at the end.
    const Case cases[] = {
        {"enu", true, {"-U:77@m.invalid", "-O:5300", "-D:8818"}},
        {"deu", true, {"-U:77@m.invalid", "-O:5300", "-D:8871"}},
        {"jpn", false, {"-U:77@m.invalid", "-O:5300", "-D:8870", "-Q:"}},
        {"fra", true, {"-U:77@m.invalid", "-O:5300", "-D:8872"}},
        {"kor", true, {"-U:77@m.invalid", "-O:5300", "-D:8873"}},
        {"esp", true, {"-U:77@m.invalid", "-O:5300", "-D:8818"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramArguments(77, "m.invalid", 5300, c.code, c.ping), c.args) << c.code;
    // Each private value takes one line, so the password loses its CR and LF but keeps its inner
    // space. A break left in it would start a line that could pass for a "T:" or "C:" entry.
    EXPECT_EQ(PrivateInput("se same\r\n", "abc", "def"), "P:se same\nT:abc\nC:def\n");
    EXPECT_EQ(TokenLine("abc"), u"/t abc");
    // Only the client's token line carries CR LF; the other one ends at the bare token.
    EXPECT_EQ(ClientTokenLine("def"), u"/t def\r\n");
}

TEST(MessengerMail, HeaderValuesCannotBreakTheirLines)
{
    // Each value is stripped of what could end its place in the header: CR and LF everywhere,
    // angle brackets in the address, quotes in the name. The subject stands inside neither, so its
    // brackets stay. The body keeps its breaks, and no final CR LF is added here because command 7
    // appends one.
    MailParts p;
    p.recipientAddress = u"12@m.invalid>\r\nBcc: <evil";
    p.recipientName = u"Ann \"the\" Bold";
    p.senderNumber = u"77";
    p.domain = u"m.invalid";
    p.senderName = u"Kit of Nowhere\r\nX: y";
    p.subject = u"Hello\r\nFrom: <1@m.invalid>";
    p.body = u"line one\r\nline two";
    EXPECT_EQ(MailText(p), u"To: <12@m.invalidBcc: evil> \"Ann the Bold\" (dummy)\r\n"
                           u"From: <77@m.invalid> \"Kit of NowhereX: y\"\r\n"
                           u"Subject: HelloFrom: <1@m.invalid>\r\n\r\n"
                           u"line one\r\nline two");
    // An empty last argument is written as "Nowhere", and the recipient's name is "Unknown" in
    // both cards since only a number is passed for them.
    EXPECT_EQ(GreetingCardText(12, 77, u"m.invalid", "Kit", ""),
              u"\"Unknown\"<12@m.invalid> \"Kit of Nowhere\"<77@m.invalid>");
    EXPECT_EQ(GreetingCardText(12, 77, u"m.invalid", "Kit", "Lakeside"),
              u"\"Unknown\"<12@m.invalid> \"Kit of Lakeside\"<77@m.invalid>");
}
