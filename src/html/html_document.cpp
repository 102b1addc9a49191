// The parse of an HTMLDocument: the head (title and BODY attributes) and the body's tags into runs
// and links, and the edits of a run's text. Layout and hit tests are in html_layout.cpp.
#include "html/html_document.h"

#include "html/html_colors.h"
#include "html/html_text.h"

#include <algorithm>

namespace {

using htmltext::startsWithWord;

// The tags of the body, in the order they are tried: the first whose name is a prefix of the text
// after "<" (without regard to case) decides.
// Style and Block tags open a level whose closer is the tag's own name, clearing `clear` from the
// style word and setting `set`; a Block level begins and ends its lines.
enum class Tag { Basefont, Style, Block, Div, Bq, Br, A, Closer, Other };

struct TagName {
    const char* name;
    Tag tag;
    int32_t clear = 0;
    int32_t set = 0;
};

constexpr TagName kTags[] = {
    {"BASEFONT", Tag::Basefont},
    {"STRONG", Tag::Style, HTMLStyle::Emphasis, HTMLStyle::Strong},
    {"CENTER", Tag::Block, HTMLStyle::Right, HTMLStyle::Centre},
    {"SMALL", Tag::Style, HTMLStyle::Big, HTMLStyle::Small},
    {"BIG", Tag::Style, HTMLStyle::Small, HTMLStyle::Big},
    {"DIV", Tag::Div},
    {"BQ", Tag::Bq},
    {"BR", Tag::Br},
    {"EM", Tag::Style, HTMLStyle::Strong, HTMLStyle::Emphasis},
    {"H1", Tag::Style, HTMLStyle::Headings, HTMLStyle::H1},
    {"H2", Tag::Style, HTMLStyle::Headings, HTMLStyle::H1 << 1},
    {"H3", Tag::Style, HTMLStyle::Headings, HTMLStyle::H1 << 2},
    {"H4", Tag::Style, HTMLStyle::Headings, HTMLStyle::H1 << 3},
    {"H5", Tag::Style, HTMLStyle::Headings, HTMLStyle::H1 << 4},
    {"H6", Tag::Style, HTMLStyle::Headings, HTMLStyle::H1 << 5},
    {"B", Tag::Style, 0, HTMLStyle::Bold},
    {"I", Tag::Style, 0, HTMLStyle::Italic},
    {"U", Tag::Style, 0, HTMLStyle::Underline},
    {"P", Tag::Div},
    {"A", Tag::A},
    {"/", Tag::Closer},
};

const TagName* matchTag(const char16_t* name, const char16_t* end)
{
    for (const TagName& t : kTags)
        if (startsWithWord(name, end, t.name)) return &t;
    return nullptr;
}

// One level of nesting: the look of its text and the name of the tag that closes it.
struct Level {
    int32_t style = 0;
    int32_t colour = -1;
    int32_t link = -1;
    int32_t indent = 0;
    const char* closer = "";  // empty at the outermost level: every closer matches it
    bool basefont = false;    // a BASEFONT level: when it ends, the level that holds it ends too
};

// The position of the next "<" that starts a tag, at or after p (n when there is none): a backslash
// makes the character after it ordinary, and a double quote turns the quoted state, inside which
// "<" is ordinary too.
size_t nextTag(const char16_t* t, size_t n, size_t p, bool& quoted)
{
    for (; p < n; ++p) {
        if (t[p] == '\\') ++p;
        else if (t[p] == '"') quoted = !quoted;
        else if (t[p] == '<' && !quoted) return p;
    }
    return n;
}

// Closing tags whose "<" becomes a newline, so that the block they close ends its line.
bool closesBlock(const char16_t* at, const char16_t* end)
{
    return startsWithWord(at, end, "</CENTER") || startsWithWord(at, end, "</DIV") || startsWithWord(at, end, "</P") ||
           startsWithWord(at, end, "</BQ");
}

}  // namespace

HTMLDocument::HTMLDocument(const char16_t* text, uint32_t optionFlags) : flags(optionFlags), m_title(u"ORVANE ONLINE")
{
    std::u16string copy = text ? text : u"";
    size_t bodyStart = 0, bodyEnd = copy.size();
    if (!(flags & (HTMLOption::PlainText | HTMLOption::LinksOff))) ParseHead(copy, bodyStart, bodyEnd);
    ParseBody(copy.data() + bodyStart, bodyEnd - bodyStart);
}

void HTMLDocument::Clear()
{
    m_runs.clear();
    m_links.clear();
    topMargin = rightMargin = bottomMargin = leftMargin = 0;
    textColour = backgroundColour = linkColour = visitedLinkColour = 0;
    flags = 0;
    m_title.clear();
    m_cells.clear();
    m_lines.clear();
    m_faces.clear();
    m_measured = false;
    ++m_revision;
}

bool HTMLDocument::AddRun(const char16_t* start, const char16_t* end, int32_t style, int32_t colour, int32_t link,
                          int32_t indent)
{
    if (!start || !end || start > end || m_runs.size() >= static_cast<size_t>(kHTMLMaxRuns)) return false;
    if (flags & HTMLOption::AllBold) style |= HTMLStyle::Bold;
    else if (flags & HTMLOption::AllItalic) style |= HTMLStyle::Italic;
    m_runs.push_back(HTMLRun{std::u16string(start, end), colour, style, link, indent});
    ++m_revision;
    return true;
}

void HTMLDocument::AddLink(HTMLLink link)
{
    if (m_links.size() >= static_cast<size_t>(kHTMLMaxLinks)) return;
    m_links.push_back(std::move(link));
}

bool HTMLDocument::InsertRunText(int run, size_t at, const char16_t* text, size_t count)
{
    if (run < 0 || run >= runCount() || !text) return false;
    std::u16string& s = m_runs[static_cast<size_t>(run)].text;
    s.insert(std::min(at, s.size()), text, count);
    ++m_revision;
    return true;
}

bool HTMLDocument::EraseRunText(int run, size_t from, size_t count)
{
    if (run < 0 || run >= runCount()) return false;
    std::u16string& s = m_runs[static_cast<size_t>(run)].text;
    if (from < s.size()) s.erase(from, count);
    ++m_revision;
    return true;
}

// ---- the head

void HTMLDocument::ParseHead(const std::u16string& text, size_t& bodyStart, size_t& bodyEnd)
{
    const size_t n = text.size();
    const char16_t* t = text.data();
    const char16_t* end = t + n;
    bool quoted = false, titleOpen = false;
    size_t titleStart = 0;
    bodyStart = 0;
    bodyEnd = n;
    for (size_t p = 0; (p = nextTag(t, n, p, quoted)) < n;) {
        const char16_t* name = t + p + 1;
        if (startsWithWord(name, end, "TITLE")) {
            size_t gt = text.find(u'>', p + 1);
            if (gt == std::u16string::npos) break;
            titleStart = gt + 1;
            titleOpen = true;
            p = gt + 1;
        } else if (startsWithWord(name, end, "/TITLE")) {
            if (titleOpen) m_title.assign(t + titleStart, std::min(p - titleStart, kHTMLMaxValue));
            titleOpen = false;
            ++p;
        } else if (startsWithWord(name, end, "BODY")) {
            size_t gt = text.find(u'>', p + 1);
            const char16_t* attrEnd = gt == std::u16string::npos ? end : t + gt;
            // Each keyword makes its field the pending one; its value is taken wherever it starts
            // after the keyword (TEXT=#1F0000, TEXT = "RED" and TEXT RED alike).
            int32_t* pending = nullptr;
            bool pendingColour = false;
            for (const char16_t* q = name + 4; q < attrEnd;) {
                if (pending) {
                    // A value is read whole, whether it is taken or not (#FF0000 is no colour, and
                    // its "0000" is not read again as one).
                    size_t length = 0;
                    int32_t v = pendingColour ? HTMLColourValue(q, attrEnd, &length) : UnicodeParseColor(q, attrEnd, &length);
                    if (length > 0) {
                        if (pendingColour ? IsHTMLColour(v) : v >= 0) {
                            *pending = pendingColour ? v : std::min(v, kHTMLMaxMargin);
                            pending = nullptr;
                        }
                        q += length;
                        continue;
                    }
                }
                struct Keyword {
                    const char* word;
                    int32_t* field;
                    bool colour;
                };
                const Keyword keywords[] = {
                    {"TEXT", &textColour, true},         {"BGCOLOR", &backgroundColour, true},
                    {"LINK", &linkColour, true},         {"VLINK", &visitedLinkColour, true},
                    {"TOPMARGIN", &topMargin, false},    {"BOTTOMMARGIN", &bottomMargin, false},
                    {"LEFTMARGIN", &leftMargin, false},  {"RIGHTMARGIN", &rightMargin, false},
                };
                const Keyword* hit = nullptr;
                for (const Keyword& k : keywords)
                    if (startsWithWord(q, attrEnd, k.word)) {
                        hit = &k;
                        break;
                    }
                if (hit) {
                    pending = hit->field;
                    pendingColour = hit->colour;
                    q += std::char_traits<char>::length(hit->word);
                } else {
                    ++q;
                }
            }
            if (gt == std::u16string::npos) {
                bodyStart = bodyEnd = n;  // a BODY tag without ">": an empty body
                break;
            }
            bodyStart = gt + 1;
            p = gt + 1;
        } else if (startsWithWord(name, end, "/BODY")) {
            bodyEnd = p;
            break;
        } else {
            ++p;
        }
    }
    bodyStart = std::min(bodyStart, bodyEnd);
}

// ---- the body

void HTMLDocument::ParseBody(char16_t* t, size_t n)
{
    const char16_t* end = t + n;
    Level stack[kHTMLMaxDepth];
    int depth = 1;
    auto top = [&]() -> Level& { return stack[depth - 1]; };
    if (flags & HTMLOption::PlainText) {
        AddRun(t, t + n, 0, -1, -1, 0);
        return;
    }

    size_t pos = 0, runStart = 0;
    bool quoted = false;
    auto addPending = [&](size_t to) {
        const Level& l = top();
        AddRun(t + runStart, t + to, l.style, l.colour, l.link, l.indent);
    };
    // Ends the top level (and, for a BASEFONT level, the ones that hold it); the level below goes on
    // at `resume`. False when the outermost level ended: the parse is over.
    auto endLevel = [&](size_t resume) {
        bool chained;
        do {
            chained = top().basefont;
            --depth;
        } while (chained && depth > 0);
        runStart = pos = resume;
        return depth > 0;
    };
    // A new level on top; its text starts at `start` (after the tag, or at the ">" that became a
    // newline). A level beyond the depth limit is not opened: its tag is passed over.
    auto open = [&](const Level& l, size_t start, size_t gt) {
        if (depth >= kHTMLMaxDepth) {
            runStart = pos = gt + 1;
            return;
        }
        stack[depth++] = l;
        runStart = start;
        pos = gt + 1;
    };
    auto block = [&](const Level& l, size_t gt) {
        if (depth < kHTMLMaxDepth) t[gt] = '\n';
        open(l, gt, gt);
    };
    auto with = [&](int32_t clear, int32_t set) {
        Level l = top();
        l.style = (l.style & ~clear) | set;
        l.basefont = false;
        return l;
    };

    // The first double quote at or after a position, for A values ("the next double quote,
    // wherever it is"). The positions asked for only grow during the parse, so the answer for the
    // last one is kept and each stretch of text is searched once.
    size_t quoteAskedFrom = 0, quoteFound = 0;
    bool quoteKnown = false;
    auto quoteFrom = [&](size_t p) -> size_t {
        if (quoteKnown && p >= quoteAskedFrom && p <= quoteFound) return quoteFound;
        const char16_t* q = p < n ? std::char_traits<char16_t>::find(t + p, n - p, u'"') : nullptr;
        quoteAskedFrom = p;
        quoteFound = q ? static_cast<size_t>(q - t) : n;
        quoteKnown = true;
        return quoteFound;
    };
    // An A value after its keyword: the text between the next double quote and the following one
    // that no backslash escapes, at most kHTMLMaxValue units. Returns where the attributes go on:
    // after the closing quote, or past the tag when the value was cut or never closed.
    auto readValue = [&](size_t from, std::u16string& out) -> size_t {
        out.clear();
        size_t p = quoteFrom(from);
        if (p >= n) return n;
        for (++p; p < n && t[p] != '"';) {
            if (out.size() >= kHTMLMaxValue) return n;
            if (t[p] == '\\' && p + 1 < n) ++p;
            out.push_back(t[p++]);
        }
        return p < n ? p + 1 : n;
    };

    for (;;) {
        if (pos >= n) {
            addPending(n);
            if (!endLevel(n)) return;
            continue;
        }
        if ((pos = nextTag(t, n, pos, quoted)) >= n) continue;
        if (closesBlock(t + pos, end)) {
            t[pos] = '\n';
            addPending(pos + 1);
        } else {
            addPending(pos);
        }
        const char16_t* close = std::char_traits<char16_t>::find(t + pos + 1, n - pos - 1, u'>');
        if (!close) return;  // a tag without ">" ends the parse
        const size_t gt = static_cast<size_t>(close - t);
        const char16_t* name = t + pos + 1;
        const char16_t* tagEnd = t + gt;
        const TagName* tag = matchTag(name, tagEnd);
        const char16_t* attrs = tag ? name + std::char_traits<char>::length(tag->name) : name;
        switch (tag ? tag->tag : Tag::Other) {
        case Tag::Basefont: {
            if (depth > 1 && !top().basefont) break;  // only at the outermost level or in a BASEFONT
            int32_t size = 0, colour = top().colour;
            bool sizePending = false, colourPending = false;
            for (const char16_t* q = attrs; q < tagEnd;) {
                if (sizePending) {
                    size_t length = startsWithWord(q, tagEnd, "BIG") ? 3 : startsWithWord(q, tagEnd, "SMALL") ? 5 : 0;
                    if (length) size = length == 3 ? 7 : 1;
                    else if (htmltext::isDigit(*q)) size = UnicodeParseColor(q, tagEnd, &length);
                    if (length) {
                        sizePending = false;
                        q += length;
                        continue;
                    }
                }
                if (colourPending) {
                    size_t length = 0;
                    int32_t v = HTMLColourValue(q, tagEnd, &length);
                    if (length) {
                        if (IsHTMLColour(v)) {
                            colour = v;
                            colourPending = false;
                        }
                        q += length;
                        continue;
                    }
                }
                if (startsWithWord(q, tagEnd, "SIZE")) {
                    size = 4;
                    sizePending = true;
                    colourPending = false;
                    q += 4;
                } else if (startsWithWord(q, tagEnd, "COLOR")) {
                    colourPending = true;
                    sizePending = false;
                    q += 5;
                } else {
                    ++q;
                }
            }
            Level l = top();
            if (size > 0) {
                l.style &= ~(HTMLStyle::Small | HTMLStyle::Big);
                if (size >= 5) l.style |= HTMLStyle::Big;
                else if (size <= 3) l.style |= HTMLStyle::Small;
            }
            l.colour = colour;
            l.closer = "BASEFONT";
            l.basefont = true;
            open(l, gt + 1, gt);
            continue;
        }
        case Tag::Style:
        case Tag::Block: {
            Level l = with(tag->clear, tag->set);
            l.closer = tag->name;
            if (tag->tag == Tag::Block) block(l, gt);
            else open(l, gt + 1, gt);
            continue;
        }
        case Tag::Div: {
            bool aligned = false, centre = false, right = false;
            for (const char16_t* q = attrs; q < tagEnd;) {
                if (startsWithWord(q, tagEnd, "ALIGN")) {
                    aligned = true;
                    q += 5;
                    continue;
                }
                if (aligned && startsWithWord(q, tagEnd, "CENTE")) centre = true;
                if (aligned && startsWithWord(q, tagEnd, "RIGHT")) right = true;
                ++q;
            }
            Level l = with(0, 0);
            if (aligned) {
                l.style &= ~(HTMLStyle::Right | HTMLStyle::Centre);
                l.style |= centre ? HTMLStyle::Centre : right ? HTMLStyle::Right : 0;
            }
            l.closer = tag->name;
            block(l, gt);
            continue;
        }
        case Tag::Bq: {
            Level l = with(0, 0);
            l.colour = 0x1E0;
            l.indent += kHTMLQuoteIndent;
            l.closer = "BQ";
            block(l, gt);
            continue;
        }
        case Tag::Br:
            t[gt] = '\n';
            runStart = gt;
            pos = gt + 1;
            continue;
        case Tag::A: {
            if ((flags & HTMLOption::LinksOff) || top().link >= 0 || linkCount() >= kHTMLMaxLinks ||
                depth >= kHTMLMaxDepth)
                break;
            HTMLLink link;
            for (size_t q = static_cast<size_t>(attrs - t); q < gt;) {
                if (startsWithWord(t + q, tagEnd, "INT")) {
                    link.internal = true;
                    q += 3;
                } else if (startsWithWord(t + q, tagEnd, "NAME")) {
                    q = readValue(q + 4, link.name);
                } else if (startsWithWord(t + q, tagEnd, "HREF")) {
                    q = readValue(q + 4, link.target);
                } else {
                    ++q;
                }
            }
            Level l = with(0, link.target.empty() ? 0 : HTMLStyle::Link);
            l.link = linkCount();
            l.closer = "A";
            AddLink(std::move(link));
            open(l, gt + 1, gt);
            continue;
        }
        case Tag::Closer:
            if (startsWithWord(name + 1, tagEnd, top().closer)) {
                if (!endLevel(gt + 1)) return;
                continue;
            }
            break;
        case Tag::Other:
            break;
        }
        // Passed over: the level goes on after the tag.
        runStart = pos = gt + 1;
    }
}
