// The parse of HTML documents: each tag's effect on the runs, the head (title and BODY attributes),
// quoting and escapes, the limits, deep and hostile nesting, the outermost-closer rule, the option
// flags that change the parse, and the edits of a run's text.
#include "html/html_document.h"

#include "html_fixture.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using htmltest::u16;

// The runs as `"text" s=STYLE c=COLOUR l=LINK i=INDENT`, each field only when it is not the default,
// newlines written as \n.
std::string runsOf(const HTMLDocument& doc)
{
    std::string out;
    for (const HTMLRun& r : doc.runs()) {
        if (!out.empty()) out += ", ";
        std::string text = unicodeToUtf8(r.text.c_str());
        out += '"';
        for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
        out += '"';
        char buf[64];
        if (r.style) std::snprintf(buf, sizeof buf, " s=0x%X", static_cast<unsigned>(r.style)), out += buf;
        if (r.colour != -1) std::snprintf(buf, sizeof buf, " c=0x%X", static_cast<unsigned>(r.colour)), out += buf;
        if (r.link != -1) std::snprintf(buf, sizeof buf, " l=%d", r.link), out += buf;
        if (r.indent) std::snprintf(buf, sizeof buf, " i=%d", r.indent), out += buf;
    }
    return out;
}

std::string parse(const std::string& body, uint32_t flags = 0)
{
    std::u16string text = u16(body);
    HTMLDocument doc(text.c_str(), flags);
    return runsOf(doc);
}

struct TagCase {
    const char* body;
    const char* runs;
};

TEST(HtmlDocument, EachTagChangesTheRunsItOpens)
{
    const TagCase cases[] = {
        {"plain text", R"("plain text")"},
        {"<B>x</B>y", R"("", "x" s=0x10, "y")"},
        {"<I>x</I>", R"("", "x" s=0x8, "")"},
        {"<U>x</U>", R"("", "x" s=0x20, "")"},
        {"<STRONG>x</STRONG>", R"("", "x" s=0x80, "")"},
        {"<EM>x</EM>", R"("", "x" s=0x40, "")"},
        // Emphasis and strong, small and big, and the headings exclude each other.
        {"<STRONG><EM>x</EM></STRONG>", R"("", "" s=0x80, "x" s=0x40, "" s=0x80, "")"},
        {"<BIG><SMALL>x</SMALL></BIG>", R"("", "" s=0x4, "x" s=0x2, "" s=0x4, "")"},
        {"<SMALL><BIG>x</BIG></SMALL>", R"("", "" s=0x2, "x" s=0x4, "" s=0x2, "")"},
        {"<H1>a</H1><H2>b</H2><H3>c</H3>", R"("", "a" s=0x100, "", "b" s=0x200, "", "c" s=0x400, "")"},
        {"<H4>a</H4><H5>b</H5><H6>c</H6>", R"("", "a" s=0x800, "", "b" s=0x1000, "", "c" s=0x2000, "")"},
        {"<H1><H3>x</H3></H1>", R"("", "" s=0x100, "x" s=0x400, "" s=0x100, "")"},
        {"<B><I>x</I></B>", R"("", "" s=0x10, "x" s=0x18, "" s=0x10, "")"},
        // Blocks begin and end their lines: their ">" and their closer's "<" become newlines.
        {"<CENTER>T</CENTER>", R"("", "\nT\n" s=0x8000, "")"},
        {"<DIV ALIGN=RIGHT>x</DIV>", R"("", "\nx\n" s=0x4000, "")"},
        {"<DIV>x</DIV>", R"("", "\nx\n", "")"},
        {"<P ALIGN=\"center\">x</P>", R"("", "\nx\n" s=0x8000, "")"},
        {"<CENTER><P ALIGN=LEFT>x</P></CENTER>", R"("", "\n" s=0x8000, "\nx\n", "\n" s=0x8000, "")"},
        {"<CENTER><P>x</P></CENTER>", R"("", "\n" s=0x8000, "\nx\n" s=0x8000, "\n" s=0x8000, "")"},
        {"<BQ>q</BQ>", R"("", "\nq\n" c=0x1E0 i=20, "")"},
        {"<BQ><BQ>q</BQ></BQ>", R"("", "\n" c=0x1E0 i=20, "\nq\n" c=0x1E0 i=40, "\n" c=0x1E0 i=20, "")"},
        {"a<BR>b", R"("a", "\nb")"},
        {"<B>a<BR>b</B>", R"("", "a" s=0x10, "\nb" s=0x10, "")"},
        // Links: a target gives the link style, a name alone only the link index.
        {"<A HREF=\"#top\">up</A>", R"("", "up" s=0x10000 l=0, "")"},
        {"<A NAME=\"top\">x</A>", R"("", "x" l=0, "")"},
        {"<A HREF=\"a\">x</A><A HREF=\"b\">y</A>", R"("", "x" s=0x10000 l=0, "", "y" s=0x10000 l=1, "")"},
        {"<A HREF=\"a\"><B>x</B></A>", R"("", "" s=0x10000 l=0, "x" s=0x10010 l=0, "" s=0x10000 l=0, "")"},
        // An A inside a link is passed over: its text stays in the link.
        {"<A HREF=\"a\">x<A HREF=\"b\">y</A>z", R"("", "x" s=0x10000 l=0, "y" s=0x10000 l=0, "z")"},
        // BASEFONT: only at the outermost level or in another BASEFONT; its level ends the one
        // that holds it.
        {"<BASEFONT SIZE=6 COLOR=RED>big red</BASEFONT>rest", R"("", "big red" s=0x4 c=0x7C00)"},
        {"<BASEFONT SIZE=2>s</BASEFONT>", R"("", "s" s=0x2)"},
        {"<BASEFONT SIZE=4 COLOR=#1F>n</BASEFONT>", R"("", "n" c=0x1F)"},
        {"<BASEFONT SIZE=BIG>b<BASEFONT SIZE=SMALL>s", R"("", "b" s=0x4, "s" s=0x2)"},
        {"<B>x<BASEFONT SIZE=5>y</B>z", R"("", "x" s=0x10, "y" s=0x10, "z")"},
        // Prefix rules: closers match the level's name as a prefix, and BIG, IMG, UL, PRE, ADDRESS
        // are taken for the tags they begin with.
        {"<B>x</BIG>y", R"("", "x" s=0x10, "y")"},
        {"<IMG SRC=x>y", R"("", "y" s=0x8, "")"},
        {"<UL>y", R"("", "y" s=0x20, "")"},
        {"<PRE>y</PRE>", R"("", "\ny\n", "")"},
        {"<ADDRESS>y</ADDRESS>", R"("", "y" l=0, "")"},
        // Unknown tags and closers that do not close the level are passed over.
        {"<B><FONT COLOR=RED>x</FONT>y</B>", R"("", "" s=0x10, "x" s=0x10, "y" s=0x10, "")"},
        {"<TABLE><TR><TD>cell", R"("", "", "", "cell")"},
        {"<!-- note -->x", R"("", "x")"},
        // Quotes make tags plain text, a backslash makes the next character ordinary; entities stay.
        {"\"<B>\"x", R"(""<B>"x")"},
        {"\"<B>x", R"(""<B>x")"},
        {"\\<B>x", R"("\<B>x")"},
        {"a&amp;b", R"("a&amp;b")"},
        // A tag without ">" ends the parse.
        {"a<B", R"("a")"},
        {"a<B>b<I", R"("a", "b" s=0x10)"},
        // The outermost level's closer is empty, so any closer there ends the parse.
        {"a</B>b", R"("a")"},
        {"<B>x</B></I>lost", R"("", "x" s=0x10, "")"},
    };
    for (const TagCase& c : cases) EXPECT_EQ(parse(c.body), c.runs) << c.body;
}

TEST(HtmlDocument, LinksKeepTheirNameTargetAndKind)
{
    std::u16string text = u16("<A NAME=\"n1\" HREF=\"http://x.example/a b\">a</A><A INT HREF = \"/page\\\"q\">b</A>"
                              "<A HREF=x>see \"quoted\"</A>");
    HTMLDocument doc(text.c_str(), 0);
    ASSERT_EQ(doc.linkCount(), 3);
    const HTMLLink& a = doc.links()[0];
    EXPECT_EQ(a.name, u"n1");
    EXPECT_EQ(a.target, u"http://x.example/a b");
    EXPECT_FALSE(a.internal);
    EXPECT_FALSE(a.visited);
    EXPECT_EQ(a.anchorY, 0);
    EXPECT_EQ(a.pieceCount, 0);
    const HTMLLink& b = doc.links()[1];
    EXPECT_TRUE(b.internal);
    EXPECT_EQ(b.target, u"/page\"q");  // a backslash takes the quote into the value
    // The value starts at the next double quote wherever it is: here in the link's own text.
    EXPECT_EQ(doc.links()[2].target, u"quoted");
}

TEST(HtmlDocument, TheHeadGivesTitleColoursAndMargins)
{
    struct Case {
        const char* text;
        const char* title;
        int32_t textColour, background, link, visited, top, right, bottom, left;
        const char* runs;
    };
    const Case cases[] = {
        {"just text", "ORVANE ONLINE", 1, 0, 31, 0x7C00, 0, 0, 0, 0, R"("just text")"},
        {"<TITLE>Hello</TITLE><BODY>x</BODY>tail", "Hello", 1, 0, 31, 0x7C00, 0, 0, 0, 0, R"("x")"},
        {"<BODY TEXT=#1F0000>x", "ORVANE ONLINE", 0x7C00, 0, 31, 0x7C00, 0, 0, 0, 0, R"("x")"},
        {"<BODY TEXT=#FF0000>x", "ORVANE ONLINE", 1, 0, 31, 0x7C00, 0, 0, 0, 0, R"("x")"},
        {"<body text = \"red\" bgcolor=BLUE link 992 vlink=#00001F>x", "ORVANE ONLINE", 0x7C00, 0x1F, 992, 0x1F, 0, 0, 0, 0,
         R"("x")"},
        {"<BODY TOPMARGIN=5 RIGHTMARGIN=6 BOTTOMMARGIN=7 LEFTMARGIN=8>x", "ORVANE ONLINE", 1, 0, 31, 0x7C00, 5, 6, 7, 8,
         R"("x")"},
        // A margin beyond the picture sizes is held at the largest one.
        {"<BODY LEFTMARGIN=99999999>x", "ORVANE ONLINE", 1, 0, 31, 0x7C00, 0, 0, 0, 0x7FFF, R"("x")"},
        // A later BODY starts the body again; /BODY ends it; without ">" the body is empty.
        {"<BODY TEXT=RED>a<BODY TEXT=BLUE>b", "ORVANE ONLINE", 0x1F, 0, 31, 0x7C00, 0, 0, 0, 0, R"("b")"},
        {"<BODY>a</body>b", "ORVANE ONLINE", 1, 0, 31, 0x7C00, 0, 0, 0, 0, R"("a")"},
        {"<BODY TEXT=RED", "ORVANE ONLINE", 0x7C00, 0, 31, 0x7C00, 0, 0, 0, 0, R"("")"},
        // Quotes hide tags from the head as from the body; a TITLE without its closer keeps the
        // default.
        {"\"<BODY>\"x", "ORVANE ONLINE", 1, 0, 31, 0x7C00, 0, 0, 0, 0, R"(""<BODY>"x")"},
        {"<TITLE>open", "ORVANE ONLINE", 1, 0, 31, 0x7C00, 0, 0, 0, 0, R"("", "open")"},
        // Without BODY the title's tags stay in the body, where /TITLE is a closer at the outermost
        // level.
        {"<TITLE>t</TITLE>rest", "t", 1, 0, 31, 0x7C00, 0, 0, 0, 0, R"("", "t")"},
    };
    for (const Case& c : cases) {
        std::u16string text = u16(c.text);
        HTMLDocument doc(text.c_str(), 0);
        EXPECT_EQ(unicodeToUtf8(doc.title().c_str()), c.title) << c.text;
        EXPECT_EQ(doc.textColour, c.textColour) << c.text;
        EXPECT_EQ(doc.backgroundColour, c.background) << c.text;
        EXPECT_EQ(doc.linkColour, c.link) << c.text;
        EXPECT_EQ(doc.visitedLinkColour, c.visited) << c.text;
        EXPECT_EQ(doc.topMargin, c.top) << c.text;
        EXPECT_EQ(doc.rightMargin, c.right) << c.text;
        EXPECT_EQ(doc.bottomMargin, c.bottom) << c.text;
        EXPECT_EQ(doc.leftMargin, c.left) << c.text;
        EXPECT_EQ(runsOf(doc), c.runs) << c.text;
    }
}

TEST(HtmlDocument, OptionFlagsChangeTheParse)
{
    // Plain text: no tag and no head; links off: no head and no A tag.
    EXPECT_EQ(parse("<TITLE>t</TITLE><B>x</B>", HTMLOption::PlainText), R"("<TITLE>t</TITLE><B>x</B>")");
    std::u16string titled = u16("<TITLE>t</TITLE><BODY>x");
    EXPECT_EQ(HTMLDocument(titled.c_str(), HTMLOption::LinksOff).title(), u"ORVANE ONLINE");
    EXPECT_EQ(parse("<A HREF=\"x\">y</A>z", HTMLOption::LinksOff), R"("", "y")");
    // Without the head, BODY is a tag of the body, taken for B.
    EXPECT_EQ(parse("<BODY>x", HTMLOption::LinksOff), R"("", "x" s=0x10, "")");
    // Every run bold, or italic (bold wins).
    EXPECT_EQ(parse("a<I>b</I>", HTMLOption::AllBold), R"("a" s=0x10, "b" s=0x18, "" s=0x10)");
    EXPECT_EQ(parse("a<B>b</B>", HTMLOption::AllItalic), R"("a" s=0x8, "b" s=0x18, "" s=0x8)");
    EXPECT_EQ(parse("a", HTMLOption::AllBold | HTMLOption::AllItalic), R"("a" s=0x10)");
    // The caller's text is not changed by the parse's newlines.
    std::u16string text = u16("<CENTER>T</CENTER>");
    const std::u16string before = text;
    HTMLDocument doc(text.c_str(), 0);
    EXPECT_EQ(text, before);
}

TEST(HtmlDocument, LimitsDropWhatIsBeyondThem)
{
    std::string many;
    for (int i = 0; i < 1500; ++i) many += "<B>x</B>";
    std::u16string text = u16(many);
    HTMLDocument runs(text.c_str(), 0);
    EXPECT_EQ(runs.runCount(), kHTMLMaxRuns);

    std::string links;
    for (int i = 0; i < 600; ++i) links += "<A HREF=\"t\">" + std::to_string(i) + "</A>";
    text = u16(links);
    HTMLDocument linked(text.c_str(), 0);
    EXPECT_EQ(linked.linkCount(), kHTMLMaxLinks);
    // The text of an A tag beyond the limit stays in the level around it, the outermost one here,
    // where its closer then ends the parse.
    const HTMLRun& last = linked.runs().back();
    EXPECT_EQ(last.text, u"500");
    EXPECT_EQ(last.link, -1);
    EXPECT_EQ(last.style, 0);

    // Title, NAME and HREF values are cut at 255 units.
    std::string longValue(400, 'v');
    text = u16("<TITLE>" + longValue + "</TITLE><BODY><A NAME=\"" + longValue + "\" HREF=\"" + longValue + "\">x</A>");
    HTMLDocument cut(text.c_str(), 0);
    EXPECT_EQ(cut.title().size(), kHTMLMaxValue);
    ASSERT_EQ(cut.linkCount(), 1);
    EXPECT_EQ(cut.links()[0].name.size(), kHTMLMaxValue);
    EXPECT_EQ(cut.links()[0].target, u"") << "the cut NAME ends the tag's attributes";
}

TEST(HtmlDocument, DeepNestingStopsAtTheLimitAndGoesOnFlat)
{
    // 63 quotation levels stack on the outermost one; the rest are passed over.
    std::string quotes;
    for (int i = 0; i < 200; ++i) quotes += "<BQ>";
    std::u16string text = u16(quotes + "deep");
    HTMLDocument doc(text.c_str(), 0);
    auto deepest = std::find_if(doc.runs().begin(), doc.runs().end(), [](const HTMLRun& r) { return r.text == u"deep"; });
    ASSERT_NE(deepest, doc.runs().end());
    EXPECT_EQ(deepest->indent, (kHTMLMaxDepth - 1) * kHTMLQuoteIndent);
    // At the end of the text every level adds its (empty) pending run as it ends.
    EXPECT_EQ(doc.runs().end() - deepest, kHTMLMaxDepth);

    // A hostile page: far more levels than any stack frame budget, each kind of level, and
    // closers for all of them.
    std::string hostile;
    const char* opens[] = {"<B>", "<BASEFONT SIZE=5>", "<CENTER>", "<A HREF=\"x\">", "<P ALIGN=RIGHT>", "<H1>", "<BQ>"};
    for (int i = 0; i < 60000; ++i) hostile += opens[i % 7];
    hostile += "core";
    for (int i = 0; i < 60000; ++i) hostile += "</B></CENTER></A></P></H1></BQ>";
    text = u16(hostile);
    HTMLDocument deep(text.c_str(), 0);
    EXPECT_LE(deep.runCount(), kHTMLMaxRuns);
    EXPECT_GT(deep.runCount(), 0);
    for (const HTMLRun& r : deep.runs()) EXPECT_LE(r.indent, (kHTMLMaxDepth - 1) * kHTMLQuoteIndent);
}

TEST(HtmlDocument, AddRunAndTheEditsOfARun)
{
    std::u16string text = u16("hello");
    HTMLDocument doc(text.c_str(), 0);
    const char16_t* s = u"world";
    EXPECT_FALSE(doc.AddRun(nullptr, s, 0, -1, -1, 0));
    EXPECT_FALSE(doc.AddRun(s + 3, s + 1, 0, -1, -1, 0));
    EXPECT_TRUE(doc.AddRun(s + 1, s + 1, 0, -1, -1, 0));
    EXPECT_TRUE(doc.AddRun(s, s + 3, 0x20, 5, -1, 7));
    EXPECT_EQ(runsOf(doc), R"("hello", "", "wor" s=0x20 c=0x5 i=7)");

    EXPECT_TRUE(doc.InsertRunText(0, 2, u"XY", 2));
    EXPECT_TRUE(doc.InsertRunText(0, 99, u"!", 1));  // beyond the end: appended
    EXPECT_EQ(doc.runs()[0].text, u"heXYllo!");
    EXPECT_TRUE(doc.EraseRunText(0, 1, 3));
    EXPECT_EQ(doc.runs()[0].text, u"hllo!");
    EXPECT_TRUE(doc.EraseRunText(0, 3, 99));
    EXPECT_EQ(doc.runs()[0].text, u"hll");
    EXPECT_FALSE(doc.InsertRunText(5, 0, u"x", 1));
    EXPECT_FALSE(doc.InsertRunText(0, 0, nullptr, 1));

    doc.Clear();
    EXPECT_EQ(doc.runCount(), 0);
    EXPECT_EQ(doc.textColour, 0);
    EXPECT_EQ(doc.linkColour, 0);
    EXPECT_EQ(doc.title(), u"");
}

}  // namespace
