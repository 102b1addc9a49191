#include "links.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace links {

namespace {

Counts g_counts;

struct Tok {
    std::string s;
    int line = 0;
};

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isIdent(const std::string& s) { return !s.empty() && isIdentStart(s[0]); }

// The tokens of a source file, without comments, literals' contents and preprocessor lines. A
// string or character literal becomes one token "\"".
std::vector<Tok> tokenize(const std::string& text)
{
    static const char* const kOps[] = {"::", "->", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=",
                                       "*=", "/=", "%=", "&=", "|=", "^=", "++", "--"};
    std::vector<Tok> out;
    size_t i = 0, n = text.size();
    int line = 1;
    bool lineStart = true;
    while (i < n) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '#' && lineStart) {
            // A preprocessor line, with its continuations.
            while (i < n && text[i] != '\n') {
                if (text[i] == '\\' && i + 1 < n && text[i + 1] == '\n') {
                    ++line;
                    ++i;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            i += 2;
            while (i < n && !(text[i] == '*' && i + 1 < n && text[i + 1] == '/')) {
                if (text[i] == '\n') ++line;
                ++i;
            }
            i = std::min(n, i + 2);
            continue;
        }
        if (isIdentStart(c)) {
            size_t b = i;
            while (i < n && isIdentChar(text[i])) ++i;
            std::string id = text.substr(b, i - b);
            if (i < n && text[i] == '"' && !id.empty() && id.back() == 'R' &&
                (id == "R" || id == "u8R" || id == "uR" || id == "UR" || id == "LR")) {
                // A raw string: R"delim( ... )delim".
                size_t open = text.find('(', i);
                if (open == std::string::npos) return out;
                std::string end = ")" + text.substr(i + 1, open - i - 1) + "\"";
                size_t close = text.find(end, open);
                if (close == std::string::npos) return out;
                for (size_t k = i; k < close; ++k)
                    if (text[k] == '\n') ++line;
                i = close + end.size();
                out.push_back({"\"", line});
                continue;
            }
            out.push_back({id, line});
            continue;
        }
        if (c >= '0' && c <= '9') {
            size_t b = i;
            while (i < n && (isIdentChar(text[i]) || text[i] == '.' || text[i] == '\'')) ++i;
            out.push_back({text.substr(b, i - b), line});
            continue;
        }
        if (c == '"' || c == '\'') {
            int at = line;
            ++i;
            while (i < n && text[i] != c && text[i] != '\n') {
                if (text[i] == '\\' && i + 1 < n) ++i;
                ++i;
            }
            ++i;
            out.push_back({"\"", at});
            continue;
        }
        std::string op(1, c);
        for (const char* o : kOps)
            if (text.compare(i, 2, o) == 0) op = o;
        i += op.size();
        out.push_back({op, line});
    }
    return out;
}

struct DataLink {
    std::string owner, name, file;
    int line = 0;
    bool initialised = false;
};

struct VirtualLink {
    std::string owner, name, file;
    int line = 0;
};

struct SourceFile {
    std::string rel;
    bool header = false;
    std::vector<Tok> toks;
};

// What the parse of all files gathers.
struct Gathered {
    std::set<std::string> functionAliases;                    // using X = std::function<...>
    std::map<std::string, std::set<std::string>> accessors;   // accessor name -> types it returns by reference
    std::set<std::string> accessorTypes;
    std::vector<DataLink> data;
    std::vector<VirtualLink> virtuals;                        // candidates; kept when the owner is an accessor type
    struct Override {
        std::string cls, site;
    };
    std::map<std::string, std::vector<Override>> overrides;   // name -> the overrides of that name, by class
    std::set<std::string> classes;                            // every struct and class named in src/
    std::map<std::string, std::set<std::string>> bases;       // class -> the classes it derives from
    std::map<std::string, std::vector<std::string>> fields;   // struct -> its non-static data members in order
    std::map<std::string, std::set<std::string>> memberTypes; // data member name -> the types it is declared with
    std::map<std::string, std::map<std::string, std::string>> classMembers;  // class -> member -> its type
    std::map<std::string, std::set<std::string>> functions;   // `T& name()` anywhere -> T (receivers' accessors)
};

// Index of the token that closes the bracket at `open` (the size of toks when it is not closed).
size_t matching(const std::vector<Tok>& toks, size_t open)
{
    const std::string o = toks[open].s;
    const std::string c = o == "{" ? "}" : o == "(" ? ")" : o == "[" ? "]" : ">";
    int depth = 0;
    for (size_t i = open; i < toks.size(); ++i) {
        if (toks[i].s == o) ++depth;
        else if (toks[i].s == c && --depth == 0) return i;
    }
    return toks.size();
}

// The first pass: function aliases and accessors (`T& name();`).
void gatherNames(const SourceFile& f, Gathered& g)
{
    const std::vector<Tok>& t = f.toks;
    for (size_t i = 0; i + 5 < t.size(); ++i) {
        if (t[i].s == "using" && isIdent(t[i + 1].s) && t[i + 2].s == "=" && t[i + 3].s == "std" &&
            t[i + 4].s == "::" && t[i + 5].s == "function")
            g.functionAliases.insert(t[i + 1].s);
        if (isIdent(t[i].s) && t[i + 1].s == "&" && isIdent(t[i + 2].s) && t[i + 3].s == "(" && t[i + 4].s == ")" &&
            (i == 0 || t[i - 1].s != "::"))
            g.functions[t[i + 2].s].insert(t[i].s);
        if (f.header && isIdent(t[i].s) && t[i + 1].s == "&" && isIdent(t[i + 2].s) && t[i + 3].s == "(" &&
            t[i + 4].s == ")" && (i == 0 || t[i - 1].s != "::")) {
            g.accessors[t[i + 2].s].insert(t[i].s);
            g.accessorTypes.insert(t[i].s);
        }
    }
}

// The top-level "(" of a member statement that makes it a function (before any top-level "="),
// or npos.
size_t functionParen(const std::vector<Tok>& t, const std::vector<size_t>& stmt)
{
    int angle = 0;
    for (size_t k = 0; k < stmt.size(); ++k) {
        const std::string& s = t[stmt[k]].s;
        if (s == "<" && k > 0 && isIdent(t[stmt[k - 1]].s)) ++angle;
        else if (s == ">" && angle > 0) --angle;
        else if (angle == 0 && s == "=") return std::string::npos;
        else if (angle == 0 && s == "(") return k;
        else if (s == "(") {
            // inside template arguments: skip the group
            int depth = 0;
            for (; k < stmt.size(); ++k) {
                if (t[stmt[k]].s == "(") ++depth;
                else if (t[stmt[k]].s == ")" && --depth == 0) break;
            }
        }
    }
    return std::string::npos;
}

// The value given to a link leaves it empty: nothing, "nullptr", "NULL", "{}", "{nullptr}",
// "std::function<...>()" or a lambda whose body is empty.
bool emptyFill(const std::vector<std::string>& v)
{
    if (v.empty()) return true;
    if (v.size() == 1) return v[0] == "nullptr" || v[0] == "NULL";
    if (v.size() == 2 && v[0] == "{" && v[1] == "}") return true;
    if (v.size() == 3 && v[0] == "{" && v[1] == "nullptr" && v[2] == "}") return true;
    if (v.size() >= 3 && v[0] == "std" && v[1] == "::" && v[2] == "function") {
        // std::function<...>() or {}: an empty one made in place.
        return (v[v.size() - 2] == "(" && v.back() == ")") || (v[v.size() - 2] == "{" && v.back() == "}");
    }
    if (v[0] != "[") return false;
    // A lambda: its captures, parameters and specifiers, then its body.
    size_t k = 0;
    int depth = 0;
    for (; k < v.size(); ++k) {
        if (v[k] == "[") ++depth;
        else if (v[k] == "]" && --depth == 0) break;
    }
    for (++k; k < v.size() && v[k] != "{"; ++k) {
        if (v[k] != "(") continue;
        int parens = 0;
        for (; k < v.size(); ++k) {
            if (v[k] == "(") ++parens;
            else if (v[k] == ")" && --parens == 0) break;
        }
    }
    return k + 2 == v.size() && v[k] == "{" && v[k + 1] == "}";
}

// The names a member statement declares (its declarators), in order: the last name before each
// declarator's initialiser, array bound or end.
void recordFields(const std::vector<Tok>& t, const std::vector<size_t>& stmt, std::vector<std::string>& out,
                  std::map<std::string, std::set<std::string>>& memberTypes, std::map<std::string, std::string>& typed)
{
    if (stmt.empty()) return;
    const std::string& first = t[stmt[0]].s;
    if (first == "using" || first == "typedef" || first == "friend" || first == "template" || first == "enum" ||
        first == "static_assert" || first == "struct" || first == "class" || first == "union")
        return;
    std::string name, type;
    int depth = 0;
    bool inValue = false, firstDeclarator = true;
    auto done = [&] {
        if (name.empty()) return;
        out.push_back(name);
        firstDeclarator = false;
        if (type.empty()) return;
        memberTypes[name].insert(type);
        typed[name] = type;
    };
    for (size_t k = 0; k < stmt.size(); ++k) {
        const std::string& s = t[stmt[k]].s;
        if (s == "<" && k > 0 && isIdent(t[stmt[k - 1]].s) && !inValue) ++depth;
        else if (s == ">" && depth > 0 && !inValue) --depth;
        else if (s == "(" || s == "[") ++depth;
        else if (s == ")" || s == "]") --depth;
        if (depth == 0 && s == ",") {
            done();
            name.clear();
            inValue = false;
            continue;
        }
        if (depth == 0 && (s == "=" || s == "{")) inValue = true;
        if (!inValue && depth == 0 && isIdent(s) && s != "const" && s != "unsigned" && s != "signed") {
            // The name before it is its type (the first declarator's; later ones share it).
            if (!name.empty() && firstDeclarator) type = name;
            name = s;
        }
        if (s == "[" && depth == 1 && !inValue) inValue = true;  // an array bound ends the name
    }
    done();
}

struct Scope {
    bool isClass = false;
    std::string name;
    bool publicAccess = true;
};

void handleMember(const SourceFile& f, const Scope& scope, const std::vector<size_t>& stmtIn, Gathered& g)
{
    const std::vector<Tok>& t = f.toks;
    std::vector<size_t> stmt;
    bool isVirtual = false, hasOverride = false, isStatic = false;
    for (size_t k : stmtIn) {
        const std::string& s = t[k].s;
        if (stmt.empty() && (s == "static" || s == "inline" || s == "mutable" || s == "constexpr")) {
            isStatic = isStatic || s == "static";
            continue;
        }
        if (s == "virtual") {
            isVirtual = true;
            continue;
        }
        if (s == "override") hasOverride = true;
        stmt.push_back(k);
    }
    if (stmt.empty()) return;
    const std::string& first = t[stmt[0]].s;
    if (first == "using" || first == "typedef" || first == "friend" || first == "template" || first == "enum" ||
        first == "static_assert")
        return;
    size_t paren = functionParen(t, stmt);
    if (paren != std::string::npos) {
        if (paren == 0 || !isIdent(t[stmt[paren - 1]].s)) return;
        const Tok& name = t[stmt[paren - 1]];
        if (paren >= 2 && t[stmt[paren - 2]].s == "~") return;
        if (hasOverride) g.overrides[name.s].push_back({scope.name, f.rel + ":" + std::to_string(name.line)});
        if (!isVirtual || !f.header || scope.name.empty()) return;
        size_t close = paren;
        int depth = 0;
        for (; close < stmt.size(); ++close) {
            if (t[stmt[close]].s == "(") ++depth;
            else if (t[stmt[close]].s == ")" && --depth == 0) break;
        }
        for (size_t k = close; k + 1 < stmt.size(); ++k)
            if (t[stmt[k]].s == "=" && t[stmt[k + 1]].s == "0") return;  // pure: the implementer must fill it
        g.virtuals.push_back({scope.name, name.s, f.rel, name.line});
        return;
    }
    if (!isStatic && !scope.name.empty()) recordFields(t, stmt, g.fields[scope.name], g.memberTypes, g.classMembers[scope.name]);
    if (!f.header || !scope.publicAccess || scope.name.empty()) return;
    // The type: std::function<...>, or an alias of it (qualified or not).
    size_t k = 0;
    if (first == "const") ++k;
    if (k + 3 < stmt.size() && t[stmt[k]].s == "std" && t[stmt[k + 1]].s == "::" && t[stmt[k + 2]].s == "function" &&
        t[stmt[k + 3]].s == "<") {
        k += 3;
        int angle = 0;
        for (; k < stmt.size(); ++k) {
            const std::string& s = t[stmt[k]].s;
            if (s == "<") ++angle;
            else if (s == ">" && --angle == 0) break;
        }
        ++k;
    } else {
        while (k + 2 < stmt.size() && isIdent(t[stmt[k]].s) && t[stmt[k + 1]].s == "::") k += 2;
        if (k >= stmt.size() || !g.functionAliases.count(t[stmt[k]].s)) return;
        ++k;
    }
    // The declarators: name [initialiser] {, name [initialiser]}.
    while (k < stmt.size()) {
        if (!isIdent(t[stmt[k]].s)) return;
        DataLink d{scope.name, t[stmt[k]].s, f.rel, t[stmt[k]].line, false};
        ++k;
        int depth = 0;
        std::vector<std::string> value;  // the initialiser's tokens ("{" stands for a braced one whole)
        bool braced = false;
        for (; k < stmt.size(); ++k) {
            const std::string& s = t[stmt[k]].s;
            if (depth == 0 && value.empty() && !braced && s == "=") {
                d.initialised = true;
                continue;
            }
            if (depth == 0 && value.empty() && !d.initialised && s == "{") {
                d.initialised = braced = true;
                const size_t close = matching(t, stmt[k]);
                for (size_t m = stmt[k] + 1; m < close; ++m) value.push_back(t[m].s);
                continue;
            }
            if (s == "(" || s == "[" || s == "<") ++depth;
            else if (s == ")" || s == "]" || s == ">") --depth;
            else if (s == "," && depth == 0) break;
            if (d.initialised && !braced) {
                if (s == "{") {
                    const size_t close = matching(t, stmt[k]);
                    for (size_t m = stmt[k]; m <= close && m < t.size(); ++m) value.push_back(t[m].s);
                } else {
                    value.push_back(s);
                }
            }
        }
        // An initialiser that leaves the link empty (nullptr, {}, an empty lambda) is no fill.
        if (d.initialised && emptyFill(value)) d.initialised = false;
        g.data.push_back(d);
        ++k;
    }
}

// The second pass: the members of every struct and class, and the overrides.
void gatherMembers(const SourceFile& f, Gathered& g)
{
    const std::vector<Tok>& t = f.toks;
    std::vector<Scope> scopes{Scope{}};
    std::vector<size_t> stmt;
    for (size_t i = 0; i < t.size(); ++i) {
        const std::string& s = t[i].s;
        Scope& cur = scopes.back();
        if (cur.isClass && (s == "public" || s == "private" || s == "protected") && i + 1 < t.size() &&
            t[i + 1].s == ":") {
            cur.publicAccess = s == "public";
            ++i;
            stmt.clear();
            continue;
        }
        if (s == "{") {
            // Which kind of brace: a class body, an enum, a function body, or an initialiser.
            size_t lead = 0;
            if (!stmt.empty() && t[stmt[0]].s == "template" && stmt.size() > 1 && t[stmt[1]].s == "<") {
                size_t close = matching(t, stmt[1]);
                while (lead < stmt.size() && stmt[lead] <= close) ++lead;
            }
            bool hasEnum = false, hasAssign = false;
            for (size_t k : stmt) {
                hasEnum = hasEnum || t[k].s == "enum";
                hasAssign = hasAssign || t[k].s == "=";
            }
            bool classHead = lead < stmt.size() && !hasEnum && !hasAssign &&
                             (t[stmt[lead]].s == "struct" || t[stmt[lead]].s == "class" || t[stmt[lead]].s == "union");
            if (classHead) {
                Scope c;
                c.isClass = true;
                c.publicAccess = t[stmt[lead]].s != "class";
                if (lead + 1 < stmt.size() && isIdent(t[stmt[lead + 1]].s)) c.name = t[stmt[lead + 1]].s;
                if (!c.name.empty()) {
                    g.classes.insert(c.name);
                    g.fields[c.name];
                    // The bases: the last name of each entry after the ":".
                    size_t colon = lead + 2;
                    while (colon < stmt.size() && t[stmt[colon]].s != ":") ++colon;
                    std::string last;
                    for (size_t k = colon + 1; k < stmt.size(); ++k) {
                        const std::string& b = t[stmt[k]].s;
                        if (b == "<") {
                            k = std::lower_bound(stmt.begin(), stmt.end(), matching(t, stmt[k])) - stmt.begin();
                            continue;
                        }
                        if (b == ",") {
                            if (!last.empty()) g.bases[c.name].insert(last);
                            last.clear();
                        } else if (isIdent(b) && b != "public" && b != "private" && b != "protected" && b != "virtual") {
                            last = b;
                        }
                    }
                    if (colon < stmt.size() && !last.empty()) g.bases[c.name].insert(last);
                }
                scopes.push_back(c);
                stmt.clear();
                continue;
            }
            if (!cur.isClass) {
                scopes.push_back(Scope{});
                stmt.clear();
                continue;
            }
            size_t close = matching(t, i);
            if (hasEnum) {
                i = close;
                continue;
            }
            size_t paren = functionParen(t, stmt);
            bool body = paren != std::string::npos;
            if (body) {
                // A constructor's initialiser list: a brace after a name is a member's initialiser.
                bool initList = false;
                int depth = 0;
                for (size_t k = paren; k < stmt.size(); ++k) {
                    if (t[stmt[k]].s == "(") ++depth;
                    else if (t[stmt[k]].s == ")") --depth;
                    else if (depth == 0 && t[stmt[k]].s == ":") initList = true;
                }
                if (initList && i > 0 && (isIdent(t[i - 1].s) || t[i - 1].s == ">")) body = false;
            }
            if (body) {
                handleMember(f, cur, stmt, g);
                stmt.clear();
            } else {
                stmt.push_back(i);  // an initialiser: its "{" stands for the whole of it
            }
            i = close;
            continue;
        }
        if (s == "}") {
            if (scopes.size() > 1) scopes.pop_back();
            stmt.clear();
            continue;
        }
        if (s == ";") {
            if (cur.isClass) handleMember(f, cur, stmt, g);
            stmt.clear();
            continue;
        }
        stmt.push_back(i);
    }
}

std::string site(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// The tokens of the value that starts at `from`: up to the ";", or the "," or closing bracket
// that ends it at its own depth.
std::vector<std::string> valueAt(const std::vector<Tok>& t, size_t from)
{
    std::vector<std::string> out;
    int depth = 0;
    for (size_t k = from; k < t.size(); ++k) {
        const std::string& s = t[k].s;
        if (s == "(" || s == "[" || s == "{") ++depth;
        else if (s == ")" || s == "]" || s == "}") {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && (s == ";" || s == ",")) break;
        out.push_back(s);
    }
    return out;
}

// The type named just before a brace that opens a struct's value: "T{", "T v{", "T v = {"
// (empty when the brace opens no such value).
std::string braceType(const std::vector<Tok>& t, size_t open, const Gathered& g)
{
    auto known = [&g](const std::string& s) { return g.classes.count(s) > 0; };
    std::string type;
    if (open >= 1 && known(t[open - 1].s)) type = t[open - 1].s;
    else if (open >= 2 && isIdent(t[open - 1].s) && known(t[open - 2].s)) type = t[open - 2].s;
    else if (open >= 3 && t[open - 1].s == "=" && isIdent(t[open - 2].s) && known(t[open - 3].s)) type = t[open - 3].s;
    if (type.empty()) return type;
    // Not the head of a class (its name, or a base in its base list).
    for (size_t k = open; k-- > 0;) {
        const std::string& s = t[k].s;
        if (s == ";" || s == "{" || s == "}" || s == "(" || s == ")" || s == "=") break;
        if (s == "struct" || s == "class" || s == "union" || s == "enum") return std::string();
    }
    return type;
}

// The class whose member function (or class body) holds the token at `pos`: "X::f(...) {" or
// "struct X {" around it; empty when there is none.
std::string enclosingClass(const std::vector<Tok>& t, size_t pos)
{
    int depth = 0;
    for (size_t k = pos; k-- > 0;) {
        if (t[k].s == "}") {
            ++depth;
            continue;
        }
        if (t[k].s != "{") continue;
        if (depth > 0) {
            --depth;
            continue;
        }
        // An enclosing brace: what stands before it, back to the previous statement.
        size_t head = k;
        while (head > 0 && t[head - 1].s != ";" && t[head - 1].s != "{" && t[head - 1].s != "}") --head;
        for (size_t m = head; m + 1 < k; ++m) {
            if ((t[m].s == "struct" || t[m].s == "class") && isIdent(t[m + 1].s)) return t[m + 1].s;
            if (isIdent(t[m].s) && t[m + 1].s == "::" && m + 3 < k && (isIdent(t[m + 2].s) || t[m + 2].s == "~") &&
                (t[m + 3].s == "(" || (t[m + 2].s == "~" && m + 4 < k && t[m + 4].s == "(")))
                return t[m].s;
        }
    }
    return std::string();
}

// The struct types an assignment's receiver names: `accessor().x`, `v.x` / `v->x` with v declared
// in the file as `T& v`, `T* v`, `T v` or `auto& v = accessor()`, `T::x`, a designated `.x` in
// `T{...}`. `resolved` is false when the receiver cannot be tied to a struct.
std::set<std::string> receiverTypes(const std::vector<Tok>& t, size_t member, const Gathered& g,
                                    const std::set<std::string>& owners, bool& resolved)
{
    std::set<std::string> out;
    resolved = false;
    if (member < 2) return out;
    const std::string& sep = t[member - 1].s;
    const std::string& r = t[member - 2].s;
    if (sep == "::") {
        out.insert(r);
        resolved = true;
        return out;
    }
    if (sep == "." && (r == "{" || r == ",")) {
        // A designated initialiser: the type before its brace.
        int depth = 0;
        for (size_t k = member - 1; k-- > 0;) {
            const std::string& s = t[k].s;
            if (s == ")" || s == "]" || s == "}") ++depth;
            else if (s == "(" || s == "[") --depth;
            else if (s == "{" && depth-- == 0) {
                std::string type = braceType(t, k, g);
                if (!type.empty()) {
                    out.insert(type);
                    resolved = true;
                }
                return out;
            }
        }
        return out;
    }
    auto named = [&](const std::string& type) {
        out.insert(type);
        resolved = true;
    };
    if (r == ")") {
        int depth = 0;
        size_t k = member - 2;
        for (;; --k) {
            if (t[k].s == ")") ++depth;
            else if (t[k].s == "(" && --depth == 0) break;
            if (k == 0) return out;
        }
        if (k == 0) return out;
        if (t[k - 1].s == ">") {
            // A cast: static_cast<T*>(x)->member.
            for (size_t m = k - 1; m-- > 1;) {
                if (t[m].s != "<") continue;
                const std::string& cast = t[m - 1].s;
                if (cast == "static_cast" || cast == "dynamic_cast" || cast == "reinterpret_cast" || cast == "const_cast")
                    for (size_t n = k - 2; n > m; --n)
                        if (isIdent(t[n].s) && t[n].s != "const") {
                            named(t[n].s);
                            break;
                        }
                break;
            }
            return out;
        }
        auto it = g.functions.find(t[k - 1].s);
        if (it != g.functions.end()) {
            out.insert(it->second.begin(), it->second.end());
            resolved = true;
        }
        return out;
    }
    if (r == "this") return out;
    if (!isIdent(r) || (member >= 3 && (t[member - 3].s == "." || t[member - 3].s == "->"))) return out;
    // The nearest declaration of the receiver in scope: blocks closed before the use are skipped.
    static const std::set<std::string> kNotTypes = {"return", "case", "goto", "else", "delete", "new", "throw",
                                                    "typename", "sizeof", "co_return", "co_yield", "operator"};
    int closed = 0;
    for (size_t k = member - 2; k-- > 1;) {
        const std::string& s = t[k].s;
        if (s == "}") ++closed;
        else if (s == "{" && closed > 0) --closed;
        if (closed > 0 || s != r) continue;
        const std::string& before = t[k - 1].s;
        std::string type = (before == "&" || before == "*") && k >= 2 ? t[k - 2].s : before;
        if ((before == "&" || before == "*") && k >= 3 && (type == "&" || type == "*")) type = t[k - 3].s;
        if (type == "const" && k >= 3) type = t[k - 3].s;
        const std::string after = k + 1 < t.size() ? t[k + 1].s : "";
        if (type == "auto") {
            if (after == "=" && k + 3 < t.size() && t[k + 2].s == "new" && isIdent(t[k + 3].s)) {
                named(t[k + 3].s);
            } else if (after == "=" && k + 3 < t.size() && isIdent(t[k + 2].s) && t[k + 3].s == "(") {
                auto it = g.functions.find(t[k + 2].s);
                if (it != g.functions.end()) {
                    out.insert(it->second.begin(), it->second.end());
                    resolved = true;
                }
            }
            return out;
        }
        if (owners.count(type) || g.accessorTypes.count(type) || g.classes.count(type)) {
            named(type);
            return out;
        }
        // A declaration with a type from outside src/ (a system struct): no link of src/.
        if (isIdent(type) && !kNotTypes.count(type) &&
            (after == ";" || after == "{" || after == "=" || after == "," || after == ")" || after == "(" || after == "[")) {
            named(type);
            return out;
        }
    }
    // A data member of the class whose function this is (m_links, a window's field), else of the
    // one class that has a member of that name: the type it is declared with.
    const std::string cls = enclosingClass(t, member);
    auto members = g.classMembers.find(cls);
    if (members != g.classMembers.end()) {
        auto typed = members->second.find(r);
        if (typed != members->second.end()) {
            named(typed->second);
            return out;
        }
    }
    auto member_ = g.memberTypes.find(r);
    if (member_ != g.memberTypes.end() && member_->second.size() == 1) named(*member_->second.begin());
    return out;
}

// At a brace that opens a positional value of a struct with links ("T{a, b}"), credits each
// element that fills a link with the member in its place. False when the brace opens no such value.
template <typename Credit>
bool ownersWithFields(const std::vector<Tok>& t, size_t open, const Gathered& g, const std::set<std::string>& owners,
                      const std::string& file, Credit&& credit)
{
    const std::string type = braceType(t, open, g);
    if (type.empty() || !owners.count(type)) return false;
    if (open + 1 < t.size() && t[open + 1].s == ".") return false;  // designated: each ".x =" is seen alone
    auto fields = g.fields.find(type);
    if (fields == g.fields.end()) return false;
    size_t at = open + 1;
    for (size_t index = 0; at < t.size() && t[at].s != "}"; ++index) {
        std::vector<std::string> element = valueAt(t, at);
        if (index < fields->second.size() && !emptyFill(element))
            credit(type + "::" + fields->second[index], site(file, t[at].line));
        at += element.size();
        if (at < t.size() && t[at].s == ",") ++at;
        if (element.empty()) break;
    }
    return true;
}

}  // namespace

bool parseTable(const std::string& text, std::vector<TableLine>& out, std::vector<std::string>& errors)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind, link;
        if (!(words >> kind) || kind[0] == '#') continue;
        std::string reason;
        words >> link;
        std::getline(words, reason);
        reason.erase(0, reason.find_first_not_of(" \t"));
        TableLine entry;
        entry.line = number;
        entry.link = link;
        entry.reason = reason;
        if (kind == "waiting") entry.kind = TableLine::Waiting;
        else if (kind == "empty") entry.kind = TableLine::Empty;
        else {
            errors.push_back("links.txt:" + std::to_string(number) + ": a line starts with \"waiting\" or \"empty\", not \"" +
                             kind + "\"");
            continue;
        }
        if (link.find("::") == std::string::npos || link.find("::") == 0 || reason.empty()) {
            errors.push_back("links.txt:" + std::to_string(number) + ": the form is \"" + kind +
                             " <Struct::member> <" + (kind == "waiting" ? "what fills it" : "what stands in") + ">\"");
            continue;
        }
        out.push_back(entry);
    }
    return errors.empty();
}

std::vector<Finding> checkTree(const std::string& srcDir, const std::vector<TableLine>& table)
{
    std::vector<SourceFile> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(srcDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string ext = it->path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        SourceFile f;
        f.rel = fs::relative(it->path(), srcDir).generic_string();
        f.header = ext == ".h";
        f.toks = tokenize(text.str());
        files.push_back(std::move(f));
    }
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.rel < b.rel; });

    Gathered g;
    for (const SourceFile& f : files) gatherNames(f, g);
    for (const SourceFile& f : files) gatherMembers(f, g);

    // The links, by "Owner::name", with where each is declared and where it is filled.
    struct Link {
        std::string file;
        int line = 0;
        std::string filledAt;  // empty: filled nowhere
    };
    std::map<std::string, Link> all;
    std::map<std::string, std::set<std::string>> ownersOf;  // member name -> owners with a data link of that name
    std::set<std::string> owners;
    for (const DataLink& d : g.data) {
        Link& l = all[d.owner + "::" + d.name];
        l.file = d.file;
        l.line = d.line;
        if (d.initialised) l.filledAt = site(d.file, d.line);
        ownersOf[d.name].insert(d.owner);
        owners.insert(d.owner);
    }
    // A class derives from another, directly or through its bases.
    auto derives = [&g](const std::string& cls, const std::string& base) {
        std::set<std::string> seen;
        std::vector<std::string> todo{cls};
        while (!todo.empty()) {
            std::string c = todo.back();
            todo.pop_back();
            if (!seen.insert(c).second) continue;
            auto it = g.bases.find(c);
            if (it == g.bases.end()) continue;
            for (const std::string& b : it->second) {
                if (b == base) return true;
                todo.push_back(b);
            }
        }
        return false;
    };
    for (const VirtualLink& v : g.virtuals) {
        if (!g.accessorTypes.count(v.owner)) continue;
        Link& l = all[v.owner + "::" + v.name];
        l.file = v.file;
        l.line = v.line;
        auto o = g.overrides.find(v.name);
        if (o == g.overrides.end()) continue;
        for (const Gathered::Override& each : o->second)
            if (derives(each.cls, v.owner)) {
                l.filledAt = each.site;
                break;
            }
    }
    std::vector<Finding> found;
    auto credit = [&all](const std::string& link, const std::string& at) {
        auto it = all.find(link);
        if (it != all.end() && it->second.filledAt.empty()) it->second.filledAt = at;
    };
    for (const SourceFile& f : files) {
        const std::vector<Tok>& t = f.toks;
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            // Positional aggregates: "Owner{a, b}", "Owner x{a, b}", "Owner x = {a, b}" fill the
            // owner's members in their order.
            if (t[i].s == "{" && ownersWithFields(t, i, g, owners, f.rel, credit)) continue;
            if (t[i + 1].s != "=" || (t[i - 1].s != "." && t[i - 1].s != "->" && t[i - 1].s != "::")) continue;
            auto named = ownersOf.find(t[i].s);
            if (named == ownersOf.end()) continue;
            if (emptyFill(valueAt(t, i + 2))) continue;  // nullptr, {} or an empty lambda fills nothing
            bool resolved = false;
            std::set<std::string> types = receiverTypes(t, i, g, owners, resolved);
            if (!resolved) {
                std::string names;
                for (const std::string& o : named->second) names += (names.empty() ? "" : ", ") + o;
                found.push_back({f.rel, t[i].line,
                                 "the fill of '" + t[i].s + "' here is not understood: its receiver names no struct (" +
                                     names + " has a link of that name). Write the receiver so that its struct shows "
                                     "(its accessor, or a variable declared with the struct's type in this file)"});
                continue;
            }
            for (const std::string& type : types)
                if (named->second.count(type)) credit(type + "::" + t[i].s, site(f.rel, t[i].line));
        }
    }

    std::map<std::string, const TableLine*> listed;
    g_counts = Counts{};
    for (const TableLine& e : table) {
        if (!listed.emplace(e.link, &e).second) {
            found.push_back({"links.txt", e.line, e.link + " is listed twice: remove this line"});
            continue;
        }
        auto it = all.find(e.link);
        if (it == all.end()) {
            found.push_back({"links.txt", e.line,
                             "no link " + e.link + " is declared in src/ (renamed or removed?): remove or mend this line"});
        } else if (!it->second.filledAt.empty()) {
            found.push_back({"links.txt", e.line,
                             e.link + " is filled (" + it->second.filledAt + "): remove this line"});
        }
        if (e.kind == TableLine::Waiting) ++g_counts.waiting;
        else ++g_counts.empty;
    }
    for (const auto& [name, l] : all) {
        ++g_counts.members;
        if (!l.filledAt.empty()) {
            ++g_counts.filled;
            continue;
        }
        if (listed.count(name)) continue;
        found.push_back({l.file, l.line,
                         name + " is filled nowhere in src/. Fill it, or add one of these lines to src/links.txt:\n"
                                "    waiting " + name + " <the window or manager that will fill it>\n"
                                "    empty " + name + " <what happens while it is empty, and why that is right>"});
    }
    return found;
}

Counts lastCounts() { return g_counts; }

std::string format(const Finding& f) { return f.file + ":" + std::to_string(f.line) + ": " + f.message; }

}  // namespace links
