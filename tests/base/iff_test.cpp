// The IFF reader against files built by the test kit's IFF writer, and the writer against bytes
// laid out by hand.
#include "base/iff.h"
#include "base/report.h"
#include "datagen/iff_writer.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using datagen::IffWriter;

// Tags are compile-time values that compare directly with what getCurrentTag returns. DATA and
// LANG are form types, which stand after a form's length and go to enterForm; the other three are
// chunk tags.
constexpr IffTag kData = makeIffTag("DATA");
constexpr IffTag kLang = makeIffTag("LANG");
constexpr IffTag kInfo = makeIffTag("INFO");
constexpr IffTag kText = makeIffTag("TEXT");
constexpr IffTag kColr = makeIffTag("COLR");

// The lines the report log received after the mark was made.
class LogMark {
public:
    // Starts the shared report log if it is not running, then keeps its path and present length.
    // Make the mark before the call under test, since whatever was logged earlier is left out.
    LogMark()
    {
        if (!ZQReport::log().started()) ZQReport::start();
        m_path = ZQReport::log().currentPath();
        m_offset = testkit::readTextFile(m_path).size();
    }
    std::vector<std::string> lines() const
    {
        // The file is read again on each call, so lines logged since the last call show up. The
        // length check also covers a file that is now shorter than the mark, where substr would
        // throw.
        std::string text = testkit::readTextFile(m_path);
        return testkit::splitLines(text.size() > m_offset ? text.substr(m_offset) : std::string());
    }
    std::vector<std::string> linesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        // A line shorter than the prefix compares unequal, so it needs no length check of its own.
        for (const std::string& line : lines())
            if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
        return out;
    }
    // The whole line must match, with its ZQReport prefix and the function name at its end.
    bool has(const std::string& line) const
    {
        for (const std::string& l : lines())
            if (l == line) return true;
        return false;
    }

private:
    std::string m_path;
    // Byte offset into the file at m_path where the lines of interest begin.
    size_t m_offset = 0;
};

// The terminator is left out, so a chunk made from this holds just the letters; a zero byte inside
// the text would end it early.
std::vector<uint8_t> bytesOf(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// A language section: FORM DATA { FORM LANG { INFO, TEXT (odd length), COLR } }.
std::vector<uint8_t> sectionForm()
{
    // INFO comes to 26 bytes: "enu" with its terminator 4, two integers 8, "intro" with its
    // terminator 6, two more integers 8. readSection must read the same fields in the same order,
    // because it leaves INFO with the unread-data check on.
    std::vector<uint8_t> info;
    datagen::appendString(info, "enu");
    datagen::appendInt32Le(info, 1);
    datagen::appendInt32Le(info, 7);
    datagen::appendString(info, "intro");
    datagen::appendInt32Le(info, 0);
    datagen::appendInt32Le(info, 3);
    std::vector<uint8_t> text;
    // With their terminators the strings take 2, 3 and 4 bytes, 9 in all, so a pad byte comes
    // before COLR.
    for (const char* s : {"a", "bc", "def"}) datagen::appendString(text, s);
    std::vector<uint8_t> colr;
    for (int v : {0x10, 0x20, 0x30}) datagen::appendInt32Le(colr, v);

    // Headers and the pad byte included, the length of LANG is 4 + 34 + 18 + 20 = 76 and that of
    // DATA is 4 + 8 + 76 = 88, which makes a file of 96 bytes.
    IffWriter w;
    w.beginForm("DATA");
    w.beginForm("LANG");
    w.chunk("INFO", info);
    w.chunk("TEXT", text);
    w.chunk("COLR", colr);
    w.endForm();
    w.endForm();
    return w.bytes();
}

// Block positions in sectionForm(): FORM DATA at 0, FORM LANG after DATA's 12-byte header, and
// CHUNK INFO after LANG's header. A length field follows each tag.
constexpr size_t kDataAt = 0;
constexpr size_t kLangAt = 12;
constexpr size_t kInfoAt = 24;

// Reads a section the way the language loader does; true when every step worked.
bool readSection(Iff& iff)
{
    char code[4];
    char name[32];
    // The chain stops at the first step that fails, so code and name are compared at the end only
    // when both were filled. The numbers are those sectionForm writes, and the last exitChunk also
    // demands that INFO was read to its end.
    bool ok = iff.enterForm(kData) && iff.enterForm(kLang) && iff.enterChunk(kInfo) &&
              iff.readString(code, sizeof code) && iff.readInt32(false) == 1 && iff.readInt32(false) == 7 &&
              iff.readString(name, sizeof name) && iff.readInt32(false) == 0 && iff.readInt32(false) == 3 &&
              iff.exitChunk(kInfo, true);
    // Walks the remaining chunks by whatever tag comes next; a tag of 0 means there is no block to
    // enter. TEXT has 9 bytes, so two integers are read and one byte stays behind, which is why
    // this exitChunk runs without the unread-data check.
    while (ok && !iff.atEnd()) {
        IffTag tag = iff.getCurrentTag();
        if (tag == 0) return false;
        ok = iff.enterChunk(tag);
        while (ok && iff.charsLeft() >= 4) iff.readInt32(false);
        ok = ok && iff.exitChunk(tag, false);
    }
    ok = ok && iff.exitForm(kLang) && iff.exitForm(kData);
    return ok && !iff.failed() && std::strcmp(code, "enu") == 0 && std::strcmp(name, "intro") == 0;
}

TEST(IffWriter, WritesBlocksAndFieldsAsLaidOut)
{
    IffWriter w;
    w.beginForm("DATA");
    w.chunk("ODD1", {1, 2, 3});
    // INTS is built field by field to cover both byte orders. Its data is 4 + 4 + 3 bytes, as
    // appendString adds a terminator; the header and one pad byte bring the block to 20.
    w.beginChunk("INTS");
    w.appendInt32(0x01020304, false);
    w.appendInt32(-2, true);
    w.appendString("ab");
    EXPECT_TRUE(w.endChunk());
    // A close without a matching open block returns false and must write nothing, which the
    // comparison of all bytes below confirms.
    EXPECT_FALSE(w.endChunk());
    EXPECT_TRUE(w.endForm());
    EXPECT_FALSE(w.endForm());
    const std::vector<uint8_t> expected = {
        'F', 'O', 'R', 'M', 0, 0, 0, 36, 'D', 'A', 'T', 'A',   // FORM, 4 + 12 + 20 bytes
        'O', 'D', 'D', '1', 0, 0, 0, 3,  1,   2,   3,   0,     // odd chunk and its pad byte
        'I', 'N', 'T', 'S', 0, 0, 0, 11, 4,   3,   2,   1,     // little-endian int32
        0xFF, 0xFF, 0xFF, 0xFE, 'a', 'b', 0, 0,                // big-endian -2, "ab", pad
    };
    EXPECT_EQ(w.bytes(), expected);
    EXPECT_EQ(w.openBlocks(), 0u);
}

TEST(Iff, NestedBlocksLeftInReverseOrderEndAfterOuterForm)
{
    std::vector<uint8_t> file = sectionForm();
    const size_t formSize = file.size();
    IffWriter tail;
    tail.chunk("TAIL", {9, 9});
    // The extra chunk lies after the outer form, so a reader that left the form at the wrong byte
    // would not find TAIL there.
    file.insert(file.end(), tail.bytes().begin(), tail.bytes().end());

    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(kData));
    ASSERT_TRUE(iff.enterForm(kLang));
    ASSERT_TRUE(iff.enterChunk(kInfo));
    EXPECT_EQ(iff.depth(), 3u);
    // A chunk's data begins 8 bytes after its start, past the tag and the length, here at byte 32.
    EXPECT_EQ(iff.getCurrentPosition(), file.data() + kInfoAt + 8);
    // Nothing of INFO has been read. With the check off, leaving it still moves to its end, and
    // leaving LANG skips TEXT and COLR, which were never entered.
    EXPECT_TRUE(iff.exitChunk(kInfo, false));
    EXPECT_TRUE(iff.exitForm(kLang));
    EXPECT_TRUE(iff.exitForm(kData));
    EXPECT_EQ(iff.depth(), 0u);
    EXPECT_EQ(iff.getCurrentPosition(), file.data() + formSize);
    EXPECT_EQ(iff.getCurrentTag(), makeIffTag("TAIL"));
    EXPECT_FALSE(iff.failed());

    Iff whole(file.data(), file.size());
    EXPECT_TRUE(readSection(whole));
}

TEST(Iff, QueriesTheBlockAtTheCurrentPosition)
{
    const std::vector<uint8_t> file = sectionForm();
    Iff iff(file.data(), file.size());
    // A form has two names, the FORM tag at its start and the type after its length. isForm
    // compares the type and takes 0 for any form; isChunk compares the leading tag, so it accepts
    // kIffTagForm but not kData, and 0 is no wildcard for it. These queries neither move the
    // reader nor make it fail.
    EXPECT_EQ(iff.getCurrentTag(), kIffTagForm);
    EXPECT_TRUE(iff.isForm(0));
    EXPECT_TRUE(iff.isForm(kData));
    EXPECT_FALSE(iff.isForm(kLang));
    EXPECT_TRUE(iff.isChunk(kIffTagForm));
    EXPECT_FALSE(iff.isChunk(kData));
    EXPECT_FALSE(iff.isChunk(0));
    ASSERT_TRUE(iff.enterForm(0));
    EXPECT_TRUE(iff.isForm(kLang));
    ASSERT_TRUE(iff.enterForm(kLang));
    // Inside LANG the reader stands at INFO, a plain chunk, so even the wildcard query is false.
    EXPECT_FALSE(iff.isForm(0));
    EXPECT_TRUE(iff.isChunk(kInfo));
    EXPECT_FALSE(iff.failed());
}

TEST(Iff, OddChunkIsLeftPastItsPadByte)
{
    IffWriter w;
    w.beginForm("PADS");
    w.chunk("ODD1", {1, 2, 3});
    w.chunk("NEXT", {4, 3, 2, 1});
    w.endForm();
    const std::vector<uint8_t>& file = w.bytes();

    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(makeIffTag("PADS")));
    ASSERT_TRUE(iff.enterChunk(makeIffTag("ODD1")));
    // The length is the stored one, without the pad byte. exitChunk has to add the pad itself and
    // move on by 4 bytes, or NEXT would be looked for one byte too early.
    EXPECT_EQ(iff.lastChunkLength(), 3u);
    EXPECT_TRUE(iff.exitChunk(makeIffTag("ODD1"), false));
    EXPECT_TRUE(iff.isChunk(makeIffTag("NEXT")));
    ASSERT_TRUE(iff.enterChunk(makeIffTag("NEXT")));
    EXPECT_EQ(iff.readInt32(false), 0x01020304);
    EXPECT_TRUE(iff.exitChunk(makeIffTag("NEXT"), true));
    EXPECT_TRUE(iff.atEnd());
}

TEST(Iff, FormEndIsTheSameForAtEndCharsLeftAndExitForm)
{
    IffWriter w;
    // The length of WALK is 4 + 10 + 14 = 28, so the form ends at byte 36.
    w.beginForm("WALK");
    w.chunk("ONE ", {1, 2});
    w.chunk("TWO ", {1, 2, 3, 4, 5});  // odd: the form ends after its pad byte
    w.endForm();
    std::vector<uint8_t> file = w.bytes();
    const size_t formSize = file.size();
    IffWriter next;
    next.chunk("NEXT", {});  // a block after the form, which must not count as part of it
    file.insert(file.end(), next.bytes().begin(), next.bytes().end());

    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(makeIffTag("WALK")));
    // Inside a form charsLeft counts up to the form's end, chunk headers and pad bytes included:
    // here 24 bytes from position 12.
    const uint8_t* end = iff.getCurrentPosition() + iff.charsLeft();
    EXPECT_EQ(end, file.data() + formSize);
    int chunks = 0;
    while (!iff.atEnd()) {
        IffTag tag = iff.getCurrentTag();
        ASSERT_TRUE(iff.enterChunk(tag));
        ASSERT_TRUE(iff.exitChunk(tag, false));
        // Bounds the loop: if atEnd missed the form's end, the walk would run on into NEXT and
        // count a third chunk.
        ASSERT_LE(++chunks, 2);
    }
    EXPECT_EQ(chunks, 2);
    EXPECT_EQ(iff.getCurrentPosition(), end);
    EXPECT_EQ(iff.charsLeft(), 0u);
    EXPECT_EQ(iff.getCurrentTag(), 0u);  // the next block's tag lies outside the form
    EXPECT_TRUE(iff.exitForm(makeIffTag("WALK")));
    // Leaving the form moves nothing, since the walk already stands at its end. Only the limit
    // changes, and with it the tag of NEXT comes into view.
    EXPECT_EQ(iff.getCurrentPosition(), end);
    EXPECT_EQ(iff.getCurrentTag(), makeIffTag("NEXT"));
    EXPECT_FALSE(iff.failed());
}

TEST(Iff, ExitChunkChecksForUnreadDataOnlyWhenAsked)
{
    struct Case {
        bool check;
        int intsRead;
        bool expectOk;
    };
    // INFO holds 8 bytes, the integer 5 and the letters "abcd". After one integer the letters are
    // unread, which is a failure only with the check on; after two nothing is left and the check
    // passes.
    for (const Case& c : {Case{true, 1, false}, Case{false, 1, true}, Case{true, 2, true}}) {
        SCOPED_TRACE(testing::Message() << "check=" << c.check << " intsRead=" << c.intsRead);
        IffWriter w;
        w.beginForm("DATA");
        w.beginForm("LANG");
        w.beginChunk("INFO");
        w.appendInt32(5);
        w.append(bytesOf("abcd"));
        w.endChunk();
        w.chunk("NEXT", {});
        w.endForm();
        w.endForm();
        const std::vector<uint8_t>& file = w.bytes();

        // A mark for each case keeps the error lines of earlier cases out of the checks.
        LogMark log;
        Iff iff(file.data(), file.size());
        iff.setName("intro.enu");
        ASSERT_TRUE(iff.enterForm(kData) && iff.enterForm(kLang) && iff.enterChunk(kInfo));
        for (int i = 0; i < c.intsRead; ++i) iff.readInt32(false);
        EXPECT_EQ(iff.exitChunk(kInfo, c.check), c.expectOk);
        EXPECT_EQ(iff.failed(), !c.expectOk);
        if (c.expectOk) {
            EXPECT_TRUE(iff.isChunk(makeIffTag("NEXT")));
            EXPECT_TRUE(log.linesStartingWith("ZQReport::error:").empty());
        } else {
            EXPECT_TRUE(log.has("ZQReport::error: File:intro.enu, Path:/DATA/LANG/INFO: extra data in CHUNK "
                                "Tag at current position = 'abcd'. bool Iff::exitChunk (IffTag tag)"));
        }
    }
}

TEST(Iff, ReadStringStaysInsideTheChunkAndTheDestination)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        size_t capacity;
        std::vector<std::pair<bool, std::string>> reads;  // result and text of each read in turn
        const char* message;                              // the error, when the last read fails
    };
    // A read fails when the destination or the chunk runs out before the terminator. "enu" needs 4
    // bytes with its terminator and just fits. Of "enus" the first three characters are kept and
    // terminated, and the message counts its 4 characters without the terminator.
    const std::vector<Case> cases = {
        {"terminator is the chunk's last byte", {'a', 'b', 'c', 0}, 8, {{true, "abc"}}, nullptr},
        {"odd chunk, terminator last", {'a', 'b', 0}, 8, {{true, "ab"}}, nullptr},
        {"exactly fills the destination", {'e', 'n', 'u', 0}, 4, {{true, "enu"}}, nullptr},
        {"two strings in a row", {'a', 0, 'b', 'c', 0}, 4, {{true, "a"}, {true, "bc"}}, nullptr},
        {"empty string", {0}, 1, {{true, ""}}, nullptr},
        {"longer than the destination", {'e', 'n', 'u', 's', 0}, 4, {{false, "enu"}},
         "String of 4 characters does not fit in 4 bytes."},
        {"no terminator in the chunk", {'a', 'b', 'c', 'd'}, 16, {{false, "abcd"}},
         "String has no terminator inside the block."},
        {"nothing left", {'a', 0}, 8, {{true, "a"}, {false, ""}}, "At end of CHUNK. Not enough data ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IffWriter w;
        w.beginForm("DATA");
        w.chunk("STR ", c.data);
        w.chunk("NEXT", {});  // the bytes after the string chunk are readable, yet not part of it
        w.endForm();
        const std::vector<uint8_t>& file = w.bytes();
        LogMark log;
        Iff iff(file.data(), file.size());
        ASSERT_TRUE(iff.enterForm(kData) && iff.enterChunk(makeIffTag("STR ")));
        for (const auto& [ok, text] : c.reads) {
            // The filling shows that readString writes a terminator itself, after a failed read
            // too; without one the comparison below would run on into the X characters.
            std::vector<char> dest(c.capacity, 'X');
            EXPECT_EQ(iff.readString(dest.data(), dest.size()), ok);
            EXPECT_EQ(std::string(dest.data()), text);
        }
        if (c.message) {
            EXPECT_TRUE(iff.failed());
            std::vector<std::string> errors = log.linesStartingWith("ZQReport::error:");
            ASSERT_EQ(errors.size(), 1u);
            // A tag has four characters, so STR carries a trailing blank, which puts the space
            // before the colon in the path.
            EXPECT_NE(errors[0].find(std::string("Path:/DATA/STR : ") + c.message), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(" void Iff::readString"), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(iff.atEnd());
            // Tag 0 leaves whichever chunk is open. With the check on, this shows that the
            // terminator was consumed along with the text.
            EXPECT_TRUE(iff.exitChunk(0, true));
            EXPECT_TRUE(iff.isChunk(makeIffTag("NEXT")));
        }
    }
}

TEST(Iff, ReadInt32InEitherByteOrder)
{
    IffWriter w;
    w.beginForm("DATA");
    // Nine bytes: one integer in each byte order, then a single byte, too few for a third.
    w.chunk("INTS", {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0xFF, 0xFF, 0xAA});
    w.endForm();
    const std::vector<uint8_t>& file = w.bytes();
    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(kData) && iff.enterChunk(makeIffTag("INTS")));
    EXPECT_EQ(iff.readInt32(true), 0x01020304);
    EXPECT_EQ(iff.readInt32(false), -2);
    EXPECT_EQ(iff.charsLeft(), 1u);
    EXPECT_FALSE(iff.atEnd());
    LogMark log;
    // A failed read gives 0, a value the chunk could also hold, so a caller can tell the two apart
    // only by failed().
    EXPECT_EQ(iff.readInt32(false), 0);  // one byte left in the chunk, then its pad byte
    EXPECT_TRUE(iff.failed());
    std::vector<std::string> errors = log.linesStartingWith("ZQReport::error:");
    ASSERT_EQ(errors.size(), 1u);
    // The tag prints as question marks because fewer than four bytes are left in the chunk. The
    // backslashes keep two question marks and a quote from forming a trigraph.
    EXPECT_EQ(errors[0], "ZQReport::error: File:, Path:/DATA/INTS: At end of CHUNK. Not enough data ? "
                         "Tag at current position = '?\?\?\?'. int Iff::readInt32");
}

// Every level of a deep nesting is kept and named in reports; a path longer than the report
// buffer is cut at the buffer's end.
TEST(Iff, DeepNestingKeepsEveryLevel)
{
    for (int levels : {100, 300}) {
        SCOPED_TRACE(levels);
        // Gives each level a type of its own, such as L257 for level 257, so a lost or swapped
        // level would show in the path. Three digits are enough for up to 1000 levels.
        auto typeOf = [](int i) {
            return std::string{'L', char('0' + i / 100 % 10), char('0' + i / 10 % 10), char('0' + i % 10)};
        };
        IffWriter w;
        for (int i = 0; i < levels; ++i) w.beginForm(typeOf(i));
        w.chunk("LEAF", bytesOf("xyzw"));
        for (int i = 0; i < levels; ++i) w.endForm();
        const std::vector<uint8_t>& file = w.bytes();

        LogMark log;
        Iff iff(file.data(), file.size());
        iff.setName("deep.iff");
        for (int i = 0; i < levels; ++i) {
            std::string t = typeOf(i);
            ASSERT_TRUE(iff.enterForm(makeIffTag(t[0], t[1], t[2], t[3]))) << i;
        }
        ASSERT_TRUE(iff.enterChunk(makeIffTag("LEAF")));
        EXPECT_EQ(iff.depth(), size_t(levels) + 1);
        // With false as the last argument the report goes out as a warning and the reader does not
        // fail, so the walk back out can go on.
        iff.reportError("deep test", "here", false);
        EXPECT_FALSE(iff.failed());

        std::string text = "File:deep.iff, Path:";
        for (int i = 0; i < levels; ++i) text += "/" + typeOf(i);
        text += "/LEAF: here Tag at current position = 'xyzw'.";
        // One byte of the buffer goes to the terminator. Each level adds 5 characters, so 300
        // levels make 1500 before the leaf. A shorter text passes through substr whole, and the
        // function name is joined on after the cut, so it is not lost.
        text = text.substr(0, Iff::kReportBufferSize - 1);
        EXPECT_TRUE(log.has("ZQReport::warning: " + text + " deep test"));

        // A tag equals its four characters read as one big-endian integer.
        EXPECT_EQ(iff.readInt32(true), makeIffTag("xyzw"));
        EXPECT_TRUE(iff.exitChunk(makeIffTag("LEAF"), true));
        // Nothing follows the leaf or an inner form, so the levels share one end byte, and atEnd
        // must hold at each of them before it is left.
        for (int i = levels - 1; i >= 0; --i) {
            ASSERT_TRUE(iff.atEnd()) << i;
            ASSERT_TRUE(iff.exitForm(0)) << i;
        }
        EXPECT_EQ(iff.getCurrentPosition(), file.data() + file.size());
        EXPECT_FALSE(iff.failed());
    }
}

// Every cut of a valid file fails without reading past the cut: both as it is (the outer length
// runs past the end) and with the outer length made to fit the cut (an inner block runs past).
TEST(Iff, TruncatedFileFailsAtEveryLength)
{
    const std::vector<uint8_t> file = sectionForm();
    {
        Iff whole(file.data(), file.size());
        // The uncut section has to read well first, so that the failures below come from the cuts
        // alone.
        ASSERT_TRUE(readSection(whole));
    }
    for (size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        for (bool fitOuter : {false, true}) {
            std::vector<uint8_t> cut(file.begin(), file.begin() + size);  // exactly sized for ASan
            // The length counts what follows the first 8 bytes. Below 12 bytes the form's header
            // and type are incomplete, so it stays as it is and both passes see the same bytes.
            // For a cut at 95 the outer length becomes 87, and LANG, which ends at byte 96, is the
            // block that runs over.
            if (fitOuter && size >= 12) datagen::putBe32(cut, kDataAt + 4, uint32_t(size - 8));
            Iff iff(cut.data(), cut.size());
            EXPECT_FALSE(readSection(iff));
            EXPECT_TRUE(iff.failed());
        }
    }
}

TEST(Iff, DamagedLengthsAndTagsFailWithAnError)
{
    std::vector<uint8_t> good = sectionForm();
    // Taken before TAIL is added, so this is the outer form's own length, 88.
    const uint32_t dataLength = uint32_t(good.size() - 8);
    // Bytes after the outer form, so that an inner block running past its parent is still inside
    // the buffer and only the parent's end can catch it.
    IffWriter tail;
    tail.chunk("TAIL", bytesOf("0123456789ab"));
    good.insert(good.end(), tail.bytes().begin(), tail.bytes().end());
    // From 88 follow 76 for LANG and 64 for INFO. One more than either ends at byte 97, past the
    // parent's end at 96 but well inside the 116 bytes of the buffer.
    const uint32_t langMax = dataLength - 12;  // LANG fills DATA after its type and LANG's header
    const uint32_t infoMax = langMax - 12;

    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
        const char* message;
    };
    // The size now includes TAIL, so the first case asks for one byte more than the buffer holds.
    // The length 0xFFFFFFF8 plus the 8-byte header is 0 in 32 bits, so a check that added them in
    // that width would let it through. The zero tags overwrite a block's first four bytes and
    // leave its length intact.
    const std::vector<Case> cases = {
        {"outer length one past the buffer", kDataAt + 4, uint32_t(good.size() - 8 + 1), "FORM 'DATA' length"},
        {"outer length past the buffer", kDataAt + 4, 0xFFFFFFFFu,
         "FORM 'DATA' length 4294967295 runs past the end of its parent"},
        {"form length below its type", kLangAt + 4, 3, "FORM 'LANG' length 3 is too short for its type"},
        {"inner form past its parent", kLangAt + 4, langMax + 1, "runs past the end of its parent"},
        {"chunk past its parent", kInfoAt + 4, infoMax + 1, "CHUNK 'INFO' length"},
        {"chunk length wrapping around", kInfoAt + 4, 0xFFFFFFF8u, "CHUNK 'INFO' length 4294967288 runs past"},
        {"zero tag where the chunk is", kInfoAt, 0, "Cannot enter CHUNK 'INFO' Tag at current position = '?\?\?\?'."},
        {"zero tag where the form is", kDataAt, 0, "Cannot enter FORM 'DATA' Tag at current position = '?\?\?\?'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = good;
        datagen::putBe32(file, c.offset, c.value);
        LogMark log;
        Iff iff(file.data(), file.size());
        iff.setName("damaged.enu");
        EXPECT_FALSE(readSection(iff));
        EXPECT_TRUE(iff.failed());
        std::vector<std::string> errors = log.linesStartingWith("ZQReport::error: File:damaged.enu, Path:");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
}

TEST(Iff, FailedReaderReadsNothingMoreAndStaysQuiet)
{
    std::vector<uint8_t> file = sectionForm();
    datagen::putBe32(file, kInfoAt, 0);  // zero tag where INFO should be
    LogMark log;
    Iff iff(file.data(), file.size());
    ASSERT_TRUE(iff.enterForm(kData) && iff.enterForm(kLang));
    EXPECT_FALSE(iff.enterChunk(kInfo));
    ASSERT_TRUE(iff.failed());

    // Failure is lasting. From here the queries answer 0, false or null, reads give an empty
    // string or 0, and the exits fail although two forms were entered. atEnd turns true, so a loop
    // over the chunks stops. A caller can thus run through its steps and look at failed() once at
    // the end.
    char dest[8] = "XXXXXXX";
    EXPECT_EQ(iff.getCurrentTag(), 0u);
    EXPECT_FALSE(iff.isForm(0));
    EXPECT_FALSE(iff.isChunk(kText));
    EXPECT_FALSE(iff.enterForm(0));
    EXPECT_FALSE(iff.enterChunk(kColr));
    EXPECT_FALSE(iff.readString(dest, sizeof dest));
    EXPECT_STREQ(dest, "");
    EXPECT_EQ(iff.readInt32(false), 0);
    EXPECT_EQ(iff.charsLeft(), 0u);
    EXPECT_TRUE(iff.atEnd());
    EXPECT_EQ(iff.getCurrentPosition(), nullptr);
    EXPECT_FALSE(iff.exitChunk(kInfo, true));
    EXPECT_FALSE(iff.exitForm(kLang));
    // The one line is from the enterChunk that failed; the calls after it added none.
    EXPECT_EQ(log.linesStartingWith("ZQReport::error:").size(), 1u);
}

TEST(Iff, MisuseIsReportedWithTheExactText)
{
    struct Case {
        const char* name;
        std::function<bool(Iff&)> act;  // true when the call gave its failure value
        const char* line;
    };
    // These calls act on a reader that has entered nothing: the empty path gives the doubled
    // colon, and the current tag is the outer FORM. A tag of 0 is left out of the exit messages,
    // while enterChunk prints it as question marks. readInt32 fails with the text of charsLeft,
    // the check it stops at.
    const std::vector<Case> cases = {
        {"exit chunk at depth 0", [](Iff& i) { return !i.exitChunk(kInfo, false); },
         "File:t.iff, Path:: depth <= 0. Cannot exit CHUNK 'INFO' Tag at current position = 'FORM'. "
         "bool Iff::exitChunk (IffTag tag)"},
        {"exit untagged chunk at depth 0", [](Iff& i) { return !i.exitChunk(0, true); },
         "File:t.iff, Path:: depth <= 0. Cannot exit CHUNK Tag at current position = 'FORM'. "
         "bool Iff::exitChunk (IffTag tag)"},
        {"exit form at depth 0", [](Iff& i) { return !i.exitForm(kData); },
         "File:t.iff, Path:: depth <= 0. Cannot exit FORM 'DATA' Tag at current position = 'FORM'. "
         "bool Iff::exitForm (IffTag tag)"},
        {"exit untagged form at depth 0", [](Iff& i) { return !i.exitForm(0); },
         "File:t.iff, Path:: depth <= 0. Cannot exit FORM Tag at current position = 'FORM'. "
         "bool Iff::exitForm (IffTag tag)"},
        {"chars left at depth 0", [](Iff& i) { return i.charsLeft() == 0; },
         "File:t.iff, Path:: depth <= 0 Tag at current position = 'FORM'. unsigned int Iff::charsLeft (void)"},
        {"int at depth 0", [](Iff& i) { return i.readInt32(true) == 0; },
         "File:t.iff, Path:: depth <= 0 Tag at current position = 'FORM'. unsigned int Iff::charsLeft (void)"},
        {"form of another type", [](Iff& i) { return !i.enterForm(kLang); },
         "File:t.iff, Path:: Cannot enter FORM 'LANG' Tag at current position = 'FORM'. "
         "bool Iff::enterForm (IffTag tag)"},
        {"chunk with tag 0", [](Iff& i) { return !i.enterChunk(0); },
         "File:t.iff, Path:: Cannot enter CHUNK '?\?\?\?' Tag at current position = 'FORM'. "
         "bool Iff::enterChunk (IffTag tag)"},
    };
    const std::vector<uint8_t> file = sectionForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogMark log;
        // Each case needs a new reader, since one that has failed stays quiet and would log no
        // line for the next case.
        Iff iff(file.data(), file.size());
        iff.setName("t.iff");
        EXPECT_TRUE(c.act(iff));
        EXPECT_TRUE(iff.failed());
        std::vector<std::string> errors = log.linesStartingWith("ZQReport::error:");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], std::string("ZQReport::error: ") + c.line);
    }
}

TEST(Iff, MissingDataIsReportedOnce)
{
    LogMark log;
    // The size claims 16 bytes although there is no buffer. Asking for the tag gives 0 without a
    // report; the only error comes with enterForm and names isForm, the query it goes through.
    Iff iff(nullptr, 16);
    EXPECT_EQ(iff.getCurrentTag(), 0u);
    EXPECT_FALSE(iff.enterForm(kData));
    EXPECT_TRUE(iff.failed());
    std::vector<std::string> errors = log.linesStartingWith("ZQReport::error:");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ZQReport::error: FILE:Iff, Function:Iff::isForm: no current data!");
}

}  // namespace
