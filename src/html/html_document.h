// HTMLDocument: a UTF-16 text in the client's small HTML subset parsed into styled text runs and
// links (the head's title and BODY attributes, the body's tags), laid out and drawn into a 16-bit
// picture with the UTF-16 fonts, and asked afterwards which link, which character position or which
// caret place lies where. It is the model of every HTML box: in-game web pages, mail, prompts and
// the editable fields of the mail composers.
//
// The parser is forgiving and minimal: tag names are recognised by case-insensitive prefix in a
// fixed order (so BODY inside the body counts as B, IMG as I, UL as U, PRE as P, ADDRESS as A),
// unknown tags are dropped, character entities are not decoded, a backslash makes the next
// character ordinary and double quotes hide tags. Levels of nesting carry a style word, a colour, a
// link and an indent; they are held on a stack of their own, at most kHTMLMaxDepth deep (a tag that
// would open a deeper level is passed over and its text stays in the level around it), so that no
// page can exhaust the call stack. A closer at the outermost level ends the parse: the text after a
// stray closing tag is not part of the document.
#pragma once

#include "base/rect.h"
#include "gfx/unicode_font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kHTMLMaxRuns = 2000;
constexpr int kHTMLMaxLinks = 500;
constexpr int kHTMLMaxPieces = 50;      // rectangles of one link's text
constexpr size_t kHTMLMaxValue = 255;   // units of the title and of a NAME or HREF value
constexpr int kHTMLMaxDepth = 64;       // levels of nesting, the outermost included
constexpr int kHTMLMaxMargin = 0x7FFF;  // a larger BODY margin is held at this
constexpr int kHTMLLineHeight = 18;
constexpr int kHTMLQuoteIndent = 20;    // pixels a BQ level adds to the indent

// The style word of a run. Small and big, emphasis and strong, the six headings and the two
// alignments exclude each other (the tag that sets one clears the others).
namespace HTMLStyle {
constexpr int32_t Small = 0x2;
constexpr int32_t Big = 0x4;
constexpr int32_t Italic = 0x8;
constexpr int32_t Bold = 0x10;
constexpr int32_t Underline = 0x20;
constexpr int32_t Emphasis = 0x40;
constexpr int32_t Strong = 0x80;
constexpr int32_t H1 = 0x100;  // H2 0x200 ... H6 0x2000
constexpr int32_t Headings = 0x3F00;
constexpr int32_t Right = 0x4000;
constexpr int32_t Centre = 0x8000;
constexpr int32_t Link = 0x10000;  // an A tag with a non-empty HREF
}  // namespace HTMLStyle

// The flag word of the box that owns a document. The document reads the bits marked (d); the box
// alone reads the others.
namespace HTMLOption {
constexpr uint32_t SingleLine = 0x1;    // (d) newlines do not break lines, no wrapping
constexpr uint32_t ReadOnly = 0x2;      // (d) no caret positions
constexpr uint32_t NoScrollBar = 0x4;
constexpr uint32_t NoWrap = 0x8;        // (d)
constexpr uint32_t Dots = 0x10;         // (d) one line, cut with three dots; no wrapping
constexpr uint32_t PlainText = 0x20;    // (d) no tag is recognised: the whole text is one run
constexpr uint32_t LinksOff = 0x40;     // (d) A tags are ignored
constexpr uint32_t NoFrame = 0x80;
constexpr uint32_t Shrink = 0x100;      // (d) runs that do not fit drop to normal, then small text
constexpr uint32_t PressButton = 0x200;
constexpr uint32_t FirstRunOnly = 0x400;  // (d) only the first run is laid out
constexpr uint32_t AllBold = 0x800;     // (d)
constexpr uint32_t AllItalic = 0x1000;  // (d) unless AllBold is set
constexpr uint32_t SmallFrame = 0x2000;
}  // namespace HTMLOption

// A stretch of text with one look.
struct HTMLRun {
    std::u16string text;   // may be empty
    int32_t colour = -1;   // -1: the document's text colour
    int32_t style = 0;     // HTMLStyle bits
    int32_t link = -1;     // index into the links, -1 for none
    int32_t indent = 0;    // pixels added to the left margin of each line that begins in this run
};

// An A tag: a target to follow (HREF) or an anchor to scroll to (NAME), or both.
struct HTMLLink {
    std::u16string name;     // the NAME value, may be empty
    std::u16string target;   // the HREF value, may be empty
    bool internal = false;   // the tag carried the word INT: followed through the messenger
    bool visited = false;    // set when the link is clicked
    // The document y of the line where the link's text starts (0 until laid out, -1 when the last
    // layout did not reach it). Document y is picture y plus the scroll offset.
    int32_t anchorY = 0;
    // Where the link's text lay in the last layout, in document coordinates (picture coordinates
    // at scroll offset 0), one rectangle per line piece; at most kHTMLMaxPieces.
    int pieceCount = 0;
    Rect pieces[kHTMLMaxPieces];
};

// The selection's inversion over a rectangle of a picture of width x height pixels (cut to it): a
// set pixel becomes its bitwise NOT kept to 15 bits (16 bits with 5-6-5 output), an unset one 1, so
// that it never turns transparent. The layout inverts selected characters with it; a box inverts
// its highlighted rows.
void HTMLInvertRect(uint16_t* pixels, int width, int height, const Rect& rect);

class HTMLDocument {
public:
    // Parses a private copy of the text (null counts as empty) with the owning box's flags: the
    // head first (unless PlainText or LinksOff), then the body. The caller's text is not changed.
    HTMLDocument(const char16_t* text, uint32_t flags);
    ~HTMLDocument() = default;
    HTMLDocument(const HTMLDocument&) = delete;
    HTMLDocument& operator=(const HTMLDocument&) = delete;

    // Frees the runs and links and sets every header field (the flags and the text colour
    // included) to 0 and the title to empty.
    void Clear();

    // Appends a run of the text [start, end) with the given look; AllBold adds bold to the style,
    // else AllItalic italic. False (nothing added) for a null pointer, start after end, or when
    // kHTMLMaxRuns runs exist; start == end gives an empty run.
    bool AddRun(const char16_t* start, const char16_t* end, int32_t style, int32_t colour, int32_t link,
                int32_t indent);

    // Header fields (BODY attributes and defaults). Changing one takes effect at the next Layout.
    int32_t topMargin = 0;
    int32_t rightMargin = 0;
    int32_t bottomMargin = 0;
    int32_t leftMargin = 0;
    int32_t textColour = 1;            // runs whose colour is -1
    int32_t backgroundColour = 0;      // the fill Layout makes when asked to clear
    int32_t linkColour = 31;           // links not visited
    int32_t visitedLinkColour = 0x7C00;
    uint32_t flags = 0;                // HTMLOption bits

    const std::u16string& title() const { return m_title; }
    const std::vector<HTMLRun>& runs() const { return m_runs; }
    int runCount() const { return static_cast<int>(m_runs.size()); }
    const std::vector<HTMLLink>& links() const { return m_links; }
    int linkCount() const { return static_cast<int>(m_links.size()); }

    // Editing a run's text (a box edits its first run): `count` units of `text` inserted before
    // unit `at` (held at the text's length), or `count` units removed from unit `from` on (as many
    // as there are). False for a run that does not exist or a null text.
    bool InsertRunText(int run, size_t at, const char16_t* text, size_t count);
    bool EraseRunText(int run, size_t from, size_t count);

    // Lays the document out and draws it into the picture (width x height pixels, rows `width`
    // apart) inside the clip rectangle (null: the whole picture; held inside the picture), the text
    // scrolled up by `scroll` pixels (a negative one counts as 0), with the selection between the
    // character positions `anchor` and `end` inverted and the caret at `anchor` (-1: none). A
    // position p lies before the character numbered p + 1, counted over all runs. With `clear`
    // the clip is first filled with the background colour. Returns the content height (top margin
    // + 18 per line + bottom margin); 0 without drawing for missing pixels or a size below 1, and 0
    // after the fill when the UTF-16 fonts cannot be opened or there are no runs.
    //
    // Lines are broken once for a given text area (its left, top and right edges), margins, flags,
    // text and fonts, and kept: a call that only scrolls, selects or changes colours draws the
    // kept lines that reach the clip again, without measuring anything.
    int32_t Layout(uint16_t* pixels, int width, int height, const Rect* clip, int scroll, int anchor, int end,
                   bool clear);

    // The link under a picture point of the last layout. -1 when no piece of a link holds it or the
    // link has no target. Otherwise the link is marked visited and: for a target "#name", the
    // anchor y of the first link of that name (-1 when none has it), with *target empty; for any
    // other target, 1 for an internal link and 0 for an external one, with the target in *target
    // and added to the visited history.
    int GetLinkAt(int x, int y, std::u16string* target);

    // The character position of the first run (the text a box edits) under a point, for a text
    // area `rect` scrolled by `scroll`; -1 without runs or rectangle, for a read-only document, or
    // above the text. A point beyond a line's end gives the position at its end; below the text,
    // the text's length.
    int GetTextPosAt(int x, int y, const Rect* rect, int scroll) const;
    // Where the caret of a position of the first run is drawn: the picture x and the line's top y.
    // False without runs or rectangle, for a read-only document or a negative position.
    bool GetCaretPos(int position, int* x, int* y, const Rect* rect, int scroll) const;

    // How many times the lines were broken since the document was made (kept lines not counted).
    int measureCount() const { return m_measures; }

    // What a measure keeps (html_layout.cpp): per character where its cell starts, how wide it is
    // and how it was laid out; per line its first character and where it starts; per laid-out run
    // the style it is drawn in (Shrink may change it) and that style's font.
    struct Cell {
        int32_t x;
        int16_t advance;
        uint8_t kind;
    };
    struct Line {
        uint32_t firstCell;
        int32_t startX;
    };
    struct RunFace {
        uint32_t firstCell;
        uint32_t style;
        UnicodeFontData font;
    };

private:
    struct LayoutKey {
        int32_t left = 0, top = 0, right = 0;
        int32_t margins[4] = {0, 0, 0, 0};
        uint32_t flags = 0;
        uint64_t revision = 0;
        uint32_t fonts = 0;
        int spaceWidth = 0;
        bool antiAlias = false;
        bool operator==(const LayoutKey&) const = default;
    };

    // The head's title and BODY attributes; [bodyStart, bodyEnd) of the text is the body.
    void ParseHead(const std::u16string& text, size_t& bodyStart, size_t& bodyEnd);
    // The body's runs and links; the parse writes newlines into the text where blocks begin and end.
    void ParseBody(char16_t* text, size_t length);
    void AddLink(HTMLLink link);

    void Measure(const Rect& clip);
    void Draw(uint16_t* pixels, int width, int height, const Rect& clip, int scroll, int anchor, int end);
    int32_t RunColour(const HTMLRun& run) const;

    std::u16string m_title;
    std::vector<HTMLRun> m_runs;
    std::vector<HTMLLink> m_links;

    // What the last measure kept (html_layout.cpp).
    std::vector<Cell> m_cells;        // one per character of the laid-out runs
    std::vector<Line> m_lines;
    std::vector<RunFace> m_faces;     // one per laid-out run
    LayoutKey m_key;
    bool m_measured = false;
    int32_t m_contentHeight = 0;
    int32_t m_firstLineY = 0;         // document y of the first line's top
    int32_t m_layoutScroll = 0;       // the scroll offset of the last layout
    uint64_t m_revision = 0;          // counts changes of the runs
    int m_measures = 0;
};
