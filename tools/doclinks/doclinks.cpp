// The document check: reads each document's prose (fenced and indented code blocks are commands
// and pictures, not names), takes its backticked spans and link targets, and looks each name up.
#include "doclinks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace doclinks {

namespace {

// The top-level folders that hold the repository's sources; documents inside them are checked,
// and a name that starts with one of them is a path.
const char* const kSourceRoots[] = {"src", "tests", "testkit", "tools", "docs", "bench", "fuzz", "scripts", "cmake", ".ci"};

// A name with one of these endings is taken for a path even without a slash, so a bare
// `doclinks.h` is looked up too.
const char* const kExtensions[] = {".h", ".cpp", ".md", ".txt", ".sh", ".cmake", ".py"};

// A file that cannot be opened reads as empty text, without an error. Binary mode keeps any '\r',
// which the line readers strip themselves.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isIdentChar(char c)
{
    // The cast matters: passing a negative char to std::isalnum is undefined, and bytes of UTF-8
    // text can be negative.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Rejects empty parts and parts that start with a digit, so a line number is no symbol. A leading
// '~' is allowed for destructors when a name follows it.
bool isIdentifier(const std::string& s)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    if (s[0] == '~') return s.size() > 1 && isIdentifier(s.substr(1));
    return std::all_of(s.begin(), s.end(), isIdentChar);
}

// Finds `word` only where no identifier character touches it. Searching "running run" for "run"
// passes over the first hit, because 'n' follows, and accepts the second. The word must not be
// empty, or the search might never advance; the caller passes parts that isIdentifier has
// accepted.
bool containsWord(const std::string& text, const std::string& word)
{
    size_t from = 0;
    while ((from = text.find(word, from)) != std::string::npos) {
        bool before = from > 0 && isIdentChar(text[from - 1]);
        size_t end = from + word.size();
        bool after = end < text.size() && isIdentChar(text[end]);
        if (!before && !after) return true;
        from = end;
    }
    return false;
}

// "A::b" gives "A" and "b", and a name without "::" gives itself. A leading "::" gives an empty
// first part, which isIdentifier then rejects.
std::vector<std::string> splitQualified(const std::string& symbol)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t sep = symbol.find("::", start);
        parts.push_back(symbol.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) break;
        start = sep + 2;
    }
    return parts;
}

// The error_code overload does not throw: a path that cannot be examined counts as not being a
// directory.
bool isDirectory(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool pathExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

// Matches a name with "*" wildcards against a pattern.
bool wildcardMatch(const std::string& pattern, const std::string& name)
{
    // `star` is the position of the last '*' seen in the pattern, and `mark` is where the name
    // continues after the part that '*' has taken so far.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            // On a mismatch the last '*' takes one more character and matching resumes just after
            // it. For "*_test.cpp" against "walk_test.cpp" this happens four times, until '_'
            // meets '_'.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so it matches only if nothing but '*' was left of the pattern.
    return p == pattern.size();
}

// The GitHub form of a heading's anchor: lower case, punctuation dropped, spaces as hyphens.
std::string headingSlug(const std::string& heading)
{
    std::string slug;
    for (char c : heading) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so letters in UTF-8 survive. Each space becomes its own
        // hyphen: "Keys & mouse" gives "keys--mouse", because the '&' vanishes and both spaces
        // stay.
        if (u >= 0x80 || std::isalnum(u) || c == '-' || c == '_') slug += static_cast<char>(std::tolower(u));
        else if (c == ' ') slug += '-';
    }
    return slug;
}

std::vector<std::string> headingSlugs(const std::string& text)
{
    std::vector<std::string> slugs;
    std::istringstream in(text);
    std::string line;
    bool fence = false;
    while (std::getline(in, line)) {
        // Inside a fence a line starting with '#' is usually a shell comment or an include, so it
        // must not count as a heading.
        if (line.rfind("```", 0) == 0) fence = !fence;
        if (fence || line.empty() || line[0] != '#') continue;
        size_t i = line.find_first_not_of('#');
        // A heading needs a space after its '#' signs. "#include" and a line of only '#' are
        // passed over.
        if (i == std::string::npos || line[i] != ' ') continue;
        std::string h = line.substr(i + 1);
        // Backticks are removed before the slug is made, so a heading with a code span gives the
        // same anchor as its plain words.
        h.erase(std::remove(h.begin(), h.end(), '`'), h.end());
        while (!h.empty() && (h.back() == ' ' || h.back() == '\r')) h.pop_back();
        slugs.push_back(headingSlug(h));
    }
    return slugs;
}

// One paragraph of prose: its text (lines joined by '\n') and the document line it starts on.
struct Paragraph {
    std::string text;
    int firstLine = 0;
};

size_t leadingSpaces(const std::string& line)
{
    size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) n += line[n] == '\t' ? 4 : 1;
    return n;
}

bool isBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// The prose of a document, without its fenced blocks and its indented code blocks.
std::vector<Paragraph> paragraphs(const std::string& text)
{
    std::vector<Paragraph> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::string fence;  // the fence that opened the current block, or empty
    // Starts true, so that a document opening with an indented block has it taken as code.
    bool previousBlank = true;
    bool inIndentedCode = false;
    Paragraph current;
    // Ends the paragraph being gathered, if there is one. It may be called at any boundary, since
    // an empty paragraph is never stored.
    auto flush = [&] {
        if (!current.text.empty()) out.push_back(current);
        current = Paragraph{};
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // For a line of only spaces find_first_not_of gives npos. The std::min turns that into the
        // line's length, so substr returns an empty string and does not throw.
        std::string trimmed = line.substr(std::min(line.size(), line.find_first_not_of(' ')));
        if (!fence.empty()) {
            // The block is closed by a line that starts with the same three characters, so "~~~"
            // inside a "```" block does not end it.
            if (trimmed.rfind(fence, 0) == 0) fence.clear();
            previousBlank = false;
            continue;
        }
        if (leadingSpaces(line) < 4 && (trimmed.rfind("```", 0) == 0 || trimmed.rfind("~~~", 0) == 0)) {
            flush();
            fence = trimmed.substr(0, 3);
            continue;
        }
        if (isBlank(line)) {
            flush();
            previousBlank = true;
            continue;
        }
        // Indented text is code only after a blank line or within such a block. Directly below
        // prose it continues the paragraph, so names on wrapped lines are still checked.
        if (leadingSpaces(line) >= 4 && (previousBlank || inIndentedCode) && current.text.empty()) {
            inIndentedCode = true;
            previousBlank = false;
            continue;
        }
        inIndentedCode = false;
        previousBlank = false;
        // The line number is kept for the first line only. lineOf derives the others from the '\n'
        // characters joined in here.
        if (current.text.empty()) current.firstLine = number;
        else current.text += '\n';
        current.text += line;
    }
    // The last paragraph has no blank line after it when the text simply ends.
    flush();
    return out;
}

int lineOf(const Paragraph& p, size_t offset)
{
    return p.firstLine + static_cast<int>(std::count(p.text.begin(), p.text.begin() + static_cast<long>(offset), '\n'));
}

// Checks one document. run() splits the text into paragraphs, scan() takes each apart into code
// spans and links, and name() and link() look those up and report what fails. Findings, the count
// and the cached files build up in the object, so each document gets a Checker of its own.
class Checker {
public:
    Checker(const fs::path& root, const std::string& documentRel)
        : m_root(root), m_document(documentRel), m_docDir((root / documentRel).parent_path())
    {
    }

    std::vector<Finding> run(const std::string& text)
    {
        for (const Paragraph& p : paragraphs(text)) scan(p);
        return m_findings;
    }

    // Meaningful after run(). It counts the names and links that were looked up, whether found or
    // not.
    int checked() const { return m_checked; }

private:
    void report(int line, const std::string& message) { m_findings.push_back({m_document, line, message}); }

    // Code spans name things; the text outside them may hold links.
    void scan(const Paragraph& p)
    {
        const std::string& t = p.text;
        std::string outside = t;
        size_t i = 0;
        while (i < t.size()) {
            // An escaped character is skipped with its backslash, so an escaped backtick opens no
            // span.
            if (t[i] == '\\' && i + 1 < t.size()) {
                i += 2;
                continue;
            }
            if (t[i] != '`') {
                ++i;
                continue;
            }
            // The number of backticks in a row. The std::min covers a run that reaches the end of
            // the text, where the search gives npos.
            size_t run = std::min(t.find_first_not_of('`', i), t.size()) - i;
            size_t from = i + run;
            size_t close = std::string::npos;
            // A span closes at a run of exactly the same length. In "``a`b``" the single backtick
            // is passed over and the final pair closes.
            for (size_t j = from; (j = t.find('`', j)) != std::string::npos;) {
                size_t r = std::min(t.find_first_not_of('`', j), t.size()) - j;
                if (r == run) {
                    close = j;
                    break;
                }
                j += r;
            }
            // Without a closing run the backticks are ordinary text, and scanning goes on right
            // after them.
            if (close == std::string::npos) {
                i = from;
                continue;
            }
            std::string content = t.substr(from, close - from);
            std::replace(content.begin(), content.end(), '\n', ' ');
            // One space on each side is padding, needed to write a span that begins or ends with a
            // backtick.
            if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ')
                content = content.substr(1, content.size() - 2);
            name(content, lineOf(p, i));
            // Blanks the span so that a "](" inside code is not taken for a link. The length must
            // stay the same, since offsets in `outside` are turned into line numbers with the
            // original text.
            std::fill(outside.begin() + static_cast<long>(i), outside.begin() + static_cast<long>(close + run), ' ');
            i = close + run;
        }
        for (size_t at = 0; (at = outside.find("](", at)) != std::string::npos;) {
            size_t start = at + 2;
            // A space or a line break also ends the target, which leaves out a link's title.
            size_t end = outside.find_first_of(") \n", start);
            if (end == std::string::npos) break;
            link(outside.substr(start, end - start), lineOf(p, at));
            at = end;
        }
    }

    bool isBaseFolder(const std::string& first) const
    {
        for (const char* r : kSourceRoots)
            if (first == r) return true;
        // A path starting with '/' has an empty first part and is not taken as the repository's.
        // One starting with ".." is.
        if (first.empty() || first == "." || first == "..") return first == "..";
        // Beside a root document, only the source folders count: build trees live there too.
        bool besideTheDocument = m_docDir != m_root && isDirectory(m_docDir / first);
        return isDirectory(m_root / "src" / first) || isDirectory(m_root / "testkit" / first) || besideTheDocument;
    }

    static bool hasExtension(const std::string& last)
    {
        for (const char* e : kExtensions) {
            // The name must be longer than the ending, so a bare `.md` names a kind of file and is
            // not looked up.
            std::string ext = e;
            if (last.size() > ext.size() && last.compare(last.size() - ext.size(), ext.size(), ext) == 0) return true;
        }
        return false;
    }

    // Where a path stands: beside the document, from the root, from src/, from testkit/. Empty
    // when it is nowhere.
    fs::path resolve(const std::string& path, const std::vector<fs::path>& bases) const
    {
        // The path must not be empty, as back() needs a character. Both callers check this first.
        bool folder = path.back() == '/';
        std::string p = folder ? path.substr(0, path.size() - 1) : path;
        // The bases are tried in order and the first hit wins, so a file beside the document hides
        // one of the same name under src/.
        for (const fs::path& base : bases) {
            fs::path candidate = base / p;
            std::error_code ec;
            // Resolves ".." and links even when the end of the path does not exist, so a missing
            // file can still be placed.
            fs::path canon = fs::weakly_canonical(candidate, ec);
            fs::path rootCanon = fs::weakly_canonical(m_root, ec);
            std::string c = canon.string(), r = rootCanon.string();
            if (c.compare(0, r.size(), r) != 0) continue;  // outside the repository
            std::string last = candidate.filename().string();
            // Wildcards work in the last part only. One matching entry is enough, and with several
            // it is up to the directory's order which one is returned.
            if (last.find('*') != std::string::npos) {
                if (!isDirectory(candidate.parent_path())) continue;
                for (const auto& e : fs::directory_iterator(candidate.parent_path(), ec))
                    if (wildcardMatch(last, e.path().filename().string())) return e.path();
                continue;
            }
            // A trailing slash demands a folder. Without it either a file or a folder will do.
            if (folder ? isDirectory(candidate) : pathExists(candidate)) return candidate;
        }
        return {};
    }

    void name(const std::string& content, int line)
    {
        // A span with a space in it is a command or a phrase, not a name.
        if (content.empty() || content.find_first_of(" \t") != std::string::npos) return;
        // The first colon divides path and symbol: `world/walk.h:Walk::Reset` gives the symbol
        // Walk::Reset. For `std::string` the path is just "std", which is then dropped as no path.
        size_t colon = content.find(':');
        std::string path = content.substr(0, colon);
        std::string symbol = colon == std::string::npos ? "" : content.substr(colon + 1);
        if (path.empty() || path[0] == '-' || path.find("//") != std::string::npos) return;
        const std::string allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.+-*/";
        // Other characters, such as brackets or quotes, mean code rather than a path, so the span
        // is left alone and not counted.
        if (path.find_first_not_of(allowed) != std::string::npos) return;
        std::string first = path.substr(0, path.find('/'));
        std::string trimmed = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
        std::string last = trimmed.substr(trimmed.rfind('/') == std::string::npos ? 0 : trimmed.rfind('/') + 1);
        // A slash alone is not enough, or `and/or` would be reported as missing. The first folder
        // must be known or the ending must be that of a source or text file.
        bool isPath = (path.find('/') != std::string::npos && isBaseFolder(first)) || hasExtension(last);
        if (!isPath) return;
        ++m_checked;
        fs::path found = resolve(path, {m_docDir, m_root, m_root / "src", m_root / "testkit"});
        if (found.empty()) {
            report(line, "`" + content + "`: no " + path + " in the repository");
            return;
        }
        if (symbol.empty()) return;
        // `run()` is looked up as "run". The size test leaves a bare "()" as it is, to be reported
        // as no symbol.
        if (symbol.size() > 2 && symbol.compare(symbol.size() - 2, 2, "()") == 0) symbol.resize(symbol.size() - 2);
        std::vector<std::string> parts = splitQualified(symbol);
        // This is what turns down a line number after the colon, as in `walk.cpp:12`.
        if (!std::all_of(parts.begin(), parts.end(), isIdentifier)) {
            report(line, "`" + content + "`: '" + symbol + "' is not a symbol's name (name a symbol, not a line)");
            return;
        }
        if (isDirectory(found)) {
            report(line, "`" + content + "`: " + path + " is a folder; a symbol is named with its file");
            return;
        }
        const std::string& text = fileText(found);
        // Each part only has to occur somewhere in the file as a whole word. Whether one is really
        // declared inside the other is not checked. The first missing part ends the check, so a
        // name gives at most one finding.
        for (const std::string& part : parts) {
            if (!containsWord(text, part)) {
                report(line, "`" + content + "`: " + path + " does not mention " + part);
                return;
            }
        }
    }

    void link(const std::string& target, int line)
    {
        // Web and mail addresses are neither looked up nor counted.
        if (target.empty() || target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) return;
        ++m_checked;
        size_t hash = target.find('#');
        std::string path = target.substr(0, hash);
        std::string anchor = hash == std::string::npos ? "" : target.substr(hash + 1);
        // A target with only an anchor points into the document itself, so that is the file to
        // search.
        fs::path file = m_root / m_document;
        if (!path.empty()) {
            // Links are resolved from the document's folder alone, as a reader's click would be,
            // while names in code spans may also start from the root, src/ or testkit/.
            file = resolve(path, {m_docDir});
            if (file.empty()) {
                report(line, "link to " + target + ": no " + path + " beside the document");
                return;
            }
        }
        // Only Markdown files have headings to compare with. For other targets it is enough that
        // they exist.
        if (anchor.empty() || file.extension() != ".md") return;
        std::vector<std::string> slugs = headingSlugs(fileText(file));
        if (std::find(slugs.begin(), slugs.end(), anchor) == slugs.end())
            report(line, "link to " + target + ": no heading #" + anchor + " in " + (path.empty() ? m_document : path));
    }

    // Reads each file at most once per Checker. The returned reference stays valid when more files
    // are added, because a std::map never moves its elements.
    const std::string& fileText(const fs::path& p)
    {
        auto it = m_files.find(p.string());
        if (it == m_files.end()) it = m_files.emplace(p.string(), readFile(p)).first;
        return it->second;
    }

    fs::path m_root;
    std::string m_document;
    fs::path m_docDir;
    std::vector<Finding> m_findings;
    std::map<std::string, std::string> m_files;
    int m_checked = 0;
};

}  // namespace

std::vector<std::string> documents(const std::string& root)
{
    std::vector<std::string> docs;
    fs::path r(root);
    std::error_code ec;
    if (fs::is_regular_file(r / "README.md", ec)) docs.push_back("README.md");
    // Documents directly in docs/ count under any name. Deeper down, and in the other source
    // folders, only README.md files do.
    if (isDirectory(r / "docs"))
        for (const auto& e : fs::directory_iterator(r / "docs", ec))
            if (e.is_regular_file() && e.path().extension() == ".md")
                docs.push_back(fs::relative(e.path(), r).generic_string());
    for (const char* top : kSourceRoots) {
        if (!isDirectory(r / top)) continue;
        for (auto it = fs::recursive_directory_iterator(r / top, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // An error while advancing ends the walk of this folder, without an exception. What
            // was found before it is kept.
            if (ec) break;
            if (it->is_regular_file() && it->path().filename() == "README.md")
                docs.push_back(fs::relative(it->path(), r).generic_string());
        }
    }
    // docs/README.md is found by both searches above. Sorting brings the two entries together,
    // which std::unique needs to drop one.
    std::sort(docs.begin(), docs.end());
    docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
    return docs;
}

// Takes the text from the caller, but looks up the files it names under `root` on disk.
std::vector<Finding> checkDocument(const std::string& root, const std::string& documentRel, const std::string& text)
{
    return Checker(root, documentRel).run(text);
}

// `checked` may be null when the caller does not want the number of names and links looked up.
std::vector<Finding> checkTree(const std::string& root, int* checked)
{
    std::vector<Finding> all;
    int count = 0;
    for (const std::string& doc : documents(root)) {
        Checker c(root, doc);
        std::vector<Finding> f = c.run(readFile(fs::path(root) / doc));
        all.insert(all.end(), f.begin(), f.end());
        count += c.checked();
    }
    if (checked) *checked = count;
    return all;
}

std::vector<Finding> foldersWithoutReadme(const std::string& root)
{
    std::vector<Finding> out;
    for (const char* top : {"src", "testkit"}) {
        fs::path base = fs::path(root) / top;
        std::error_code ec;
        // A repository without one of the two folders is accepted and gives no finding for it.
        if (!fs::is_directory(base, ec)) continue;
        std::vector<std::string> folders;
        // The folders of src/ at any depth (gump/core is a folder of its own); those of testkit/
        // one level down, since a program's folder inside one (peers/transerv) is told of there.
        bool deep = std::string(top) == "src";
        for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_directory(ec)) continue;
            // Depth 0 means directly inside the base. The base folder itself is never in the list,
            // so src/ and testkit/ need no README here.
            if (deep || it.depth() == 0) folders.push_back(fs::relative(it->path(), root, ec).generic_string());
        }
        std::sort(folders.begin(), folders.end());
        for (const std::string& f : folders) {
            // The line is 0 because the finding is about a file that does not exist.
            if (!fs::is_regular_file(fs::path(root) / f / "README.md", ec))
                out.push_back({f + "/README.md", 0, "missing: every folder says what it holds"});
        }
    }
    return out;
}

std::string format(const Finding& f)
{
    // The "file:line: message" form is the one compilers use, so editors can jump to the place.
    return f.document + ":" + std::to_string(f.line) + ": " + f.message;
}

}  // namespace doclinks
