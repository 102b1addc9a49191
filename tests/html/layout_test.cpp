// The layout of HTML documents with test fonts whose letters are solid blocks: where glyphs land
// (fonts by style, wrapping, alignment, indents, single lines, three dots, Shrink), link pieces and
// anchors hit-tested at chosen pixels, visited colours, the selection and the caret, the
// character positions and caret places a box asks for, and lines kept while only the scroll moves.
#include "html/html_document.h"

#include "config/config.h"
#include "gfx/pixels.h"
#include "html_fixture.h"

namespace {

using htmltest::HtmlFontTest;
using htmltest::Picture;
using htmltest::u16;

constexpr int kRow = 6;   // a row through every letter of the first line
constexpr int kRow2 = kRow + kHTMLLineHeight;
constexpr int kRow3 = kRow2 + kHTMLLineHeight;

class HtmlLayout : public HtmlFontTest {
public:
    void SetUp() override
    {
        HtmlFontTest::SetUp();
        UnicodeSetSpaceWidth(8);
    }
    void TearDown() override
    {
        config() = ClientConfig{};
        HtmlFontTest::TearDown();
    }
    static HTMLDocument make(const std::string& text, uint32_t flags = 0)
    {
        std::u16string t = u16(text);
        return HTMLDocument(t.c_str(), flags);
    }
};

TEST_F(HtmlLayout, GlyphsStandInTheirCellsOneLineEvery18Pixels)
{
    HTMLDocument doc = make("ab cd\nef");
    Picture p(100, 40);
    EXPECT_EQ(p.layout(doc), 36);
    // Normal text: letters 5 wide with an advance of 6, the space 8.
    EXPECT_EQ(p.inked(kRow), std::make_pair(0, 30));
    EXPECT_EQ(p.at(0, kRow), 1) << "the default text colour";
    EXPECT_EQ(p.at(5, kRow), 0);
    EXPECT_EQ(p.at(12, kRow), 0);
    EXPECT_EQ(p.at(20, kRow), 1);
    EXPECT_EQ(p.at(0, htmltest::kInkTop - 1), 0);
    EXPECT_EQ(p.inked(kRow2), std::make_pair(0, 10));

    // Margins move the text; the height counts them.
    HTMLDocument margins = make("<BODY TOPMARGIN=3 BOTTOMMARGIN=4 LEFTMARGIN=10 TEXT=RED>ab\ncd");
    Picture q(100, 60);
    EXPECT_EQ(q.layout(margins), 3 + 4 + 36);
    EXPECT_EQ(q.inked(3 + kRow), std::make_pair(10, 20));
    EXPECT_EQ(q.at(10, 3 + kRow), 0x7C00);
    EXPECT_EQ(q.inked(3 + kRow2), std::make_pair(10, 20));
}

TEST_F(HtmlLayout, StylesPickFontsAndEffects)
{
    struct Case {
        const char* text;
        int lastInked;  // of "ab" on the first line
    };
    const Case cases[] = {
        {"ab", 10},                   // second font: 5 wide, advance 6
        {"<BIG>ab</BIG>", 14},        // first font: 7 wide, advance 8
        {"<H1>ab</H1>", 16},          // first font, bold: each pixel doubled, advance 9
        {"<H3>ab</H3>", 14},
        {"<SMALL>ab</SMALL>", 6},     // third font: 3 wide, advance 4
        {"<B>ab</B>", 12},            // bold: advance 7, the last pixel doubled
        {"<H4>ab</H4>", 12},
    };
    for (const Case& c : cases) {
        HTMLDocument doc = make(c.text);
        Picture p(100, 20);
        p.layout(doc);
        EXPECT_EQ(p.inked(kRow).second, c.lastInked) << c.text;
    }
    // Links and H1 are underlined on row 14 under the whole advance; U too.
    HTMLDocument linked = make("<A HREF=\"x\">ab</A> <U>c d</U>");
    Picture p(100, 20);
    p.layout(linked);
    EXPECT_EQ(p.inked(14), std::make_pair(0, 39)) << "the link, then c, the space and d";
    EXPECT_EQ(p.at(12, 14), 0) << "the plain space between them";
    EXPECT_EQ(p.at(0, 14), 31) << "links are drawn in the link colour";
}

TEST_F(HtmlLayout, LinesWrapAtSpacesAndAtBreakPoints)
{
    HTMLDocument doc = make("aaaa bbbb cccc");
    Picture p(60, 60);
    EXPECT_EQ(p.layout(doc), 36);
    EXPECT_EQ(p.inked(kRow), std::make_pair(0, 54)) << "aaaa bbbb";
    EXPECT_EQ(p.inked(kRow2), std::make_pair(0, 22)) << "cccc, the space taking no room";

    // No space: a line breaks only where the font service allows it (around CJK units).
    std::u16string cjk = u"aaaa\u4E00\u4E8C\u4E00";
    HTMLDocument ideographs(cjk.c_str(), 0);
    Picture q(30, 40);
    q.layout(ideographs);
    EXPECT_EQ(q.inked(kRow), std::make_pair(0, 22));
    EXPECT_EQ(q.inked(kRow2), std::make_pair(0, 16));

    // A single line (a newline passed over) and no wrapping keep one line.
    HTMLDocument single = make("ab\ncd efgh ijkl", HTMLOption::SingleLine);
    Picture s(40, 40);
    EXPECT_EQ(s.layout(single), 18);
    EXPECT_EQ(s.inked(kRow).first, 0);
    EXPECT_EQ(s.at(12, kRow), 1) << "c follows b on the same line";
    EXPECT_EQ(s.inked(kRow2), std::make_pair(-1, -1));
    HTMLDocument noWrap = make("aaaa bbbb cccc", HTMLOption::NoWrap);
    EXPECT_EQ(s.layout(noWrap), 18);
}

TEST_F(HtmlLayout, AlignedAndIndentedLines)
{
    // The first line is never aligned: a centred block that starts the document begins on the
    // second line.
    HTMLDocument centred = make("<CENTER>abc</CENTER>");
    Picture p(100, 60);
    EXPECT_EQ(p.layout(centred), 54);
    EXPECT_EQ(p.inked(kRow), std::make_pair(-1, -1));
    EXPECT_EQ(p.inked(kRow2), std::make_pair(40, 56)) << "(100 - 18 - 1) / 2";

    HTMLDocument right = make("<P ALIGN=RIGHT>ab</P>");
    Picture r(100, 60);
    r.layout(right);
    EXPECT_EQ(r.inked(kRow2), std::make_pair(87, 97)) << "100 - 12 - 1";

    // A line that also touches a run without an alignment is left-aligned.
    HTMLDocument mixed = make("x<CENTER>ab<B>cd</B></CENTER>");
    Picture m(100, 60);
    m.layout(mixed);
    EXPECT_EQ(m.inked(kRow2).first, 100 / 2 - (24 + 2) / 2 - 1) << "every run of the line is centred";
    HTMLDocument left = make("x<CENTER>ab</CENTER>cd");
    Picture l(100, 60);
    l.layout(left);
    EXPECT_EQ(l.inked(kRow3), std::make_pair(0, 10));

    // Quotations indent each line that begins in them, in their colour.
    HTMLDocument quote = make("x<BQ>ab</BQ>y");
    Picture q(100, 60);
    q.layout(quote);
    EXPECT_EQ(q.inked(kRow2), std::make_pair(kHTMLQuoteIndent, kHTMLQuoteIndent + 10));
    EXPECT_EQ(q.at(kHTMLQuoteIndent, kRow2), 0x1E0);
    EXPECT_EQ(q.inked(kRow3), std::make_pair(0, 4));
}

TEST_F(HtmlLayout, ACutLineEndsInThreeDots)
{
    HTMLDocument doc = make("abcdefghij", HTMLOption::Dots);
    Picture p(40, 20);
    EXPECT_EQ(p.layout(doc), 18);
    EXPECT_EQ(p.inked(kRow), std::make_pair(0, 22)) << "a to d, then dots";
    const int dotRow = htmltest::kInkBottom - 1;
    for (int x : {24, 26, 28}) EXPECT_EQ(p.at(x, dotRow), 1) << x;
    for (int x : {23, 25, 27, 29, 30, 35, 39}) EXPECT_EQ(p.at(x, dotRow), 0) << x;
    // A text that fits keeps its letters.
    HTMLDocument fits = make("abc", HTMLOption::Dots);
    Picture f(40, 20);
    f.layout(fits);
    EXPECT_EQ(f.inked(kRow), std::make_pair(0, 16));
}

TEST_F(HtmlLayout, ShrinkDropsBigTextThenTakesSmallText)
{
    struct Case {
        int width;
        uint32_t flags;
        int lastInked;
    };
    const Case cases[] = {
        {40, HTMLOption::Shrink, 30},  // fits in big text: 4 x 8
        {28, HTMLOption::Shrink, 22},  // normal text: 4 x 6
        {20, HTMLOption::Shrink, 14},  // small text: 4 x 4
        {28, 0, 27},                   // without Shrink: big text cut at the picture's edge
    };
    for (const Case& c : cases) {
        HTMLDocument doc = make("<BIG>abcd</BIG>", c.flags);
        Picture p(c.width, 20);
        p.layout(doc);
        EXPECT_EQ(p.inked(kRow).second, c.lastInked) << c.width;
    }
}

TEST_F(HtmlLayout, LinkPiecesAreHitOnEveryLineTheyCover)
{
    HTMLDocument doc = make("<A HREF=\"go.htm\">aaaa bbbb cccc</A>");
    Picture p(30, 60);
    p.layout(doc);
    ASSERT_EQ(doc.linkCount(), 1);
    EXPECT_EQ(doc.links()[0].pieceCount, 3);
    struct Point {
        int x, y, result;
    };
    const Point points[] = {{2, 5, 0}, {2, 20, 0}, {23, 53, 0}, {24, 5, -1}, {2, 54, -1}, {-1, 5, -1}};
    for (const Point& pt : points) {
        std::u16string target = u"left over";
        EXPECT_EQ(doc.GetLinkAt(pt.x, pt.y, &target), pt.result) << pt.x << "," << pt.y;
        EXPECT_EQ(target, pt.result == 0 ? u"go.htm" : u"") << pt.x << "," << pt.y;
    }
    EXPECT_TRUE(doc.links()[0].visited);
    EXPECT_TRUE(HTMLHistoryContains(u"GO.HTM"));

    // An internal link answers 1; a link without a target, or a target whose anchor is missing,
    // answers -1.
    HTMLDocument kinds = make("<A INT HREF=\"/p\">ab</A> <A NAME=\"n\">cd</A> <A HREF=\"#nowhere\">ef</A>");
    Picture k(200, 20);
    k.layout(kinds);
    std::u16string target;
    EXPECT_EQ(kinds.GetLinkAt(1, 5, &target), 1);
    EXPECT_EQ(target, u"/p");
    EXPECT_EQ(kinds.GetLinkAt(21, 5, &target), -1);
    EXPECT_EQ(kinds.GetLinkAt(41, 5, &target), -1);
    EXPECT_TRUE(kinds.links()[2].visited);

    // At most 50 pieces: the lines beyond them are not found.
    std::string many = "<A HREF=\"x\">";
    for (int i = 0; i < 60; ++i) many += "aaaa ";
    HTMLDocument tall = make(many + "</A>");
    Picture t(30, 20);
    t.layout(tall);
    EXPECT_EQ(tall.links()[0].pieceCount, kHTMLMaxPieces);
    EXPECT_EQ(tall.GetLinkAt(2, 18 * 49 + 5, &target), 0);
    EXPECT_EQ(tall.GetLinkAt(2, 18 * 55 + 5, &target), -1);
}

TEST_F(HtmlLayout, AnchorLinksGiveTheNamedLinesDocumentY)
{
    HTMLDocument doc = make("<BODY TOPMARGIN=2><A HREF=\"#End\">top</A>\n\n<A NAME=\"END\">here</A>");
    Picture p(100, 20);
    p.layout(doc, 10);
    ASSERT_EQ(doc.linkCount(), 2);
    EXPECT_EQ(doc.links()[1].anchorY, 2 + 36) << "document y, whatever the scroll";
    std::u16string target = u"x";
    // The top link's piece lies at picture y 2 - 10 after scrolling 10 pixels.
    EXPECT_EQ(doc.GetLinkAt(1, 0, &target), 38);
    EXPECT_EQ(target, u"");
    EXPECT_EQ(doc.GetLinkAt(1, 10, &target), -1);
}

TEST_F(HtmlLayout, VisitedLinksTakeTheVisitedColour)
{
    HTMLDocument doc = make("<BODY LINK=BLUE VLINK=LIME><A HREF=\"http://a.example/\">ab</A>");
    Picture p(100, 20);
    p.layout(doc);
    EXPECT_EQ(p.at(0, kRow), 0x1F);
    std::u16string target;
    doc.GetLinkAt(1, 5, &target);
    p.layout(doc);
    EXPECT_EQ(p.at(0, kRow), 0x3E0);
    // A target in the history is visited in every document.
    HTMLDocument other = make("<BODY LINK=BLUE VLINK=LIME><A HREF=\"HTTP://A.EXAMPLE/\">ab</A>");
    Picture q(100, 20);
    q.layout(other);
    EXPECT_EQ(q.at(0, kRow), 0x3E0);
}

TEST_F(HtmlLayout, TheSelectionIsInvertedAndTheCaretDrawnOnce)
{
    HTMLDocument doc = make("abcdefghij");
    // Anchor 3, end 7: the characters numbered 4 to 7 (d to g, cells 18 to 42) are inverted.
    Picture p(100, 20);
    p.layout(doc, 0, 3, 7);
    EXPECT_EQ(p.at(18, kRow), 0x7FFE) << "ink inverted";
    EXPECT_EQ(p.at(23, kRow), 1) << "an empty pixel becomes 1";
    EXPECT_EQ(p.at(23, 0), 1);
    EXPECT_EQ(p.at(41, 17), 1);
    EXPECT_EQ(p.at(17, 0), 0);
    EXPECT_EQ(p.at(42, 0), 0) << "no caret: the anchor's character is selected";
    // Anchor 7, end 3: the same characters, and the caret before character 8.
    Picture q(100, 20);
    q.layout(doc, 0, 7, 3);
    EXPECT_EQ(q.at(23, 0), 1);
    EXPECT_EQ(q.at(42, 0), 0x7FFF);
    EXPECT_EQ(q.at(42, 17), 0x7FFF);
    EXPECT_EQ(q.at(42, kRow), 0x7FFE) << "the caret inverts the glyph under it";
    EXPECT_EQ(q.at(43, 0), 0);

    // A caret alone, before a character and at the end of the text.
    Picture c(100, 20);
    c.layout(doc, 0, 2, 2);
    EXPECT_EQ(c.at(12, 0), 0x7FFF);
    EXPECT_EQ(c.at(11, 0), 0);
    Picture e(100, 20);
    e.layout(doc, 0, 10, 10);
    EXPECT_EQ(e.at(60, 0), 0x7FFF);
    // An empty editable text shows its caret at the left margin.
    HTMLDocument empty = make("");
    empty.leftMargin = 5;
    Picture z(100, 20);
    z.layout(empty, 0, 0, 0);
    EXPECT_EQ(z.at(5, 3), 0x7FFF);
    // A selected newline is a box 8 pixels wide.
    HTMLDocument lines = make("ab\ncd");
    Picture n(100, 40);
    n.layout(lines, 0, 0, 3);
    EXPECT_EQ(n.at(15, 0), 1);
    EXPECT_EQ(n.at(19, 17), 1);
    EXPECT_EQ(n.at(20, 0), 0);
}

TEST_F(HtmlLayout, PositionsAndCaretPlacesForTheBox)
{
    HTMLDocument doc = make("ab\ncd");
    const Rect area{0, 0, 100, 100};
    struct Point {
        int x, y, scroll, position;
    };
    const Point points[] = {
        {7, 5, 0, 1},   {0, 5, 0, 0},   {50, 5, 0, 2},   // past the line's end: its newline
        {-5, 5, 0, 0},  {7, 20, 0, 4},  {50, 20, 0, 5},  // past the text's end: its length
        {5, 80, 0, 5},  {5, -1, 0, -1}, {7, 2, 18, 4},
    };
    for (const Point& pt : points)
        EXPECT_EQ(doc.GetTextPosAt(pt.x, pt.y, &area, pt.scroll), pt.position) << pt.x << "," << pt.y << "," << pt.scroll;
    EXPECT_EQ(doc.GetTextPosAt(5, 5, nullptr, 0), -1);

    const Rect box{10, 20, 110, 120};
    struct Caret {
        int position, x, y;
    };
    const Caret carets[] = {{0, 10, 20}, {2, 22, 20}, {3, 10, 38}, {5, 22, 38}, {99, 22, 38}};
    for (const Caret& c : carets) {
        int x = -1, y = -1;
        EXPECT_TRUE(doc.GetCaretPos(c.position, &x, &y, &box, 0)) << c.position;
        EXPECT_EQ(x, c.x) << c.position;
        EXPECT_EQ(y, c.y) << c.position;
    }
    int x = 0, y = 0;
    EXPECT_TRUE(doc.GetCaretPos(3, &x, &y, &box, 5));
    EXPECT_EQ(y, 33);
    EXPECT_FALSE(doc.GetCaretPos(-1, &x, &y, &box, 0));
    EXPECT_FALSE(doc.GetCaretPos(0, &x, &y, nullptr, 0));

    // Wrapped lines: the space that ends a line takes no room.
    HTMLDocument wrapped = make("aaaa bbbb");
    const Rect narrow{0, 0, 30, 100};
    EXPECT_EQ(wrapped.GetTextPosAt(28, 5, &narrow, 0), 4);
    EXPECT_EQ(wrapped.GetTextPosAt(3, 20, &narrow, 0), 5);
    EXPECT_TRUE(wrapped.GetCaretPos(4, &x, &y, &narrow, 0));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(24, 0));
    EXPECT_TRUE(wrapped.GetCaretPos(7, &x, &y, &narrow, 0));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(12, 18));

    // A read-only document has no positions.
    HTMLDocument fixed = make("ab", HTMLOption::ReadOnly);
    EXPECT_EQ(fixed.GetTextPosAt(1, 1, &area, 0), -1);
    EXPECT_FALSE(fixed.GetCaretPos(0, &x, &y, &area, 0));
}

TEST_F(HtmlLayout, ScrollingDrawsTheKeptLinesAgain)
{
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::string(1, static_cast<char>('a' + i % 26)) + "\n";
    HTMLDocument doc = make(text);
    Picture p(100, 54);
    EXPECT_EQ(p.layout(doc), 31 * 18);
    EXPECT_EQ(doc.measureCount(), 1);
    Picture scrolled(100, 54);
    scrolled.layout(doc, 200, 3, 40);
    EXPECT_EQ(doc.measureCount(), 1) << "scrolling and selecting measure nothing";
    // What the kept lines draw is what a fresh layout at that scroll draws.
    HTMLDocument fresh = make(text);
    Picture direct(100, 54);
    direct.layout(fresh, 200, 3, 40);
    EXPECT_EQ(scrolled.px, direct.px);
    EXPECT_NE(scrolled.px, p.px);
    // A new text area, new text or new fonts break the lines again.
    Picture wider(120, 54);
    wider.layout(doc);
    EXPECT_EQ(doc.measureCount(), 2);
    doc.InsertRunText(0, 0, u"x", 1);
    wider.layout(doc);
    EXPECT_EQ(doc.measureCount(), 3);
    UnicodeUseFontData(1, UnicodeFontData{fonts[0].data(), fonts[0].size()});
    wider.layout(doc);
    EXPECT_EQ(doc.measureCount(), 4);
}

TEST_F(HtmlLayout, ClipBackgroundAndFiveSixFiveOutput)
{
    HTMLDocument doc = make("<BODY BGCOLOR=#000010 TEXT=RED>ab");
    Picture p(100, 40);
    const Rect clip{10, 5, 60, 30};
    EXPECT_EQ(p.layout(doc, 0, -1, -1, &clip, true), 18);
    EXPECT_EQ(p.at(9, 5), 0) << "outside the clip";
    EXPECT_EQ(p.at(59, 29), 0x10);
    EXPECT_EQ(p.at(10, 5 + kRow), 0x7C00) << "text starts at the clip's corner";

    config().use565 = true;
    Picture q(100, 40);
    q.layout(doc, 0, 0, 1, nullptr, true);
    EXPECT_EQ(q.at(50, 0), 0x10);
    EXPECT_EQ(q.at(8, kRow), Pixel555To565(0x7C00));
    EXPECT_EQ(q.at(0, kRow), static_cast<uint16_t>(~Pixel555To565(0x7C00) & 0xFFFF)) << "the 5-6-5 mask";
    EXPECT_EQ(q.at(5, 0), static_cast<uint16_t>(~0x10 & 0xFFFF));

    // No pixels or no runs: nothing drawn, height 0.
    EXPECT_EQ(doc.Layout(nullptr, 10, 10, nullptr, 0, -1, -1, false), 0);
    doc.Clear();
    EXPECT_EQ(q.layout(doc), 0);
}

TEST_F(HtmlLayout, HighlightedRectanglesAreInvertedAndNeverTransparent)
{
    Picture p(10, 6);
    p.px[0] = 0x7C00;
    p.px[11] = 0x0001;
    HTMLInvertRect(p.px.data(), p.w, p.h, Rect{-3, -3, 2, 2});  // held inside the picture
    EXPECT_EQ(p.at(0, 0), 0x03FF);
    EXPECT_EQ(p.at(1, 1), 0x7FFE);
    EXPECT_EQ(p.at(1, 0), 1) << "an unset pixel becomes 1";
    EXPECT_EQ(p.at(2, 0), 0);
    EXPECT_EQ(p.at(0, 2), 0);
    HTMLInvertRect(p.px.data(), p.w, p.h, Rect{8, 4, 40, 40});
    EXPECT_EQ(p.at(9, 5), 1);
    EXPECT_EQ(p.at(7, 5), 0);
}

}  // namespace
