// The links check of src/: every link member that one folder declares for another to fill must be
// filled somewhere in src/, or be named in the links table (src/links.txt) with what will fill it
// or why it stays empty.
//
// A link member is
//   - a public data member of a struct or class whose type is std::function<...> or an alias of it
//     (`using Call = std::function<void()>;`); it is filled where src/ gives it a value (`x.name =
//     ...`, `x->name = ...`, `Class::name = ...`, a designated `.name = ...`, an element of a
//     positional `Struct{a, b}`) or where its declaration gives it one; or
//   - a virtual member function with a body of its own (not pure, not a destructor) of a class that
//     a function of src/ hands out by reference (`NetGumpHooks& netGumpHooks();`): a hooks object
//     whose defaults stand in; it is filled where a class derived from it overrides it.
// A value that leaves the link empty (nullptr, {}, an empty std::function, a lambda with an empty
// body) fills nothing. A value is credited only to the struct its receiver names (`gumpLinks().x`,
// `l.x` with `GumpLinks& l` or `auto& l = gumpLinks()` in scope in the same file, a cast, a data
// member of the class whose function it is); a receiver that names no struct is reported as not
// understood.
#pragma once

#include <string>
#include <vector>

namespace links {

// One line of the table: "waiting <Struct::member> <what fills it>" or "empty <Struct::member>
// <what stands in>".
struct TableLine {
    enum Kind { Waiting, Empty };
    Kind kind = Waiting;
    std::string link;    // "Struct::member"
    std::string reason;
    int line = 0;
};

// Parses the table's text; false with a message per bad line in `errors`.
bool parseTable(const std::string& text, std::vector<TableLine>& out, std::vector<std::string>& errors);

struct Finding {
    std::string file;  // relative to src/, or "links.txt"
    int line = 0;
    std::string message;
};

// Checks every .h and .cpp file under srcDir against the table.
std::vector<Finding> checkTree(const std::string& srcDir, const std::vector<TableLine>& table);

// How many link members the last checkTree found, and how many of them are filled (for the summary).
struct Counts {
    int members = 0, filled = 0, waiting = 0, empty = 0;
};
Counts lastCounts();

// "file:line: message".
std::string format(const Finding& f);

}  // namespace links
