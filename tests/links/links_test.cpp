// The links check on small source trees: which link members it finds, which assignments fill them
// (and which only look as if they did), what it cannot understand, and what it reports against the
// table.
#include "links.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A header of two link structs sharing a member name, a hooks class with virtual defaults, and
// members that are not links.
const char* kHeader =
    "#pragma once\n"
    "#include <functional>\n"
    "using Observer = std::function<void(int)>;\n"
    "struct ALinks {\n"
    "    using Call = std::function<void()>;\n"
    "    Call shared;\n"
    "    std::function<bool(int, std::vector<int>)> answer, other;\n"
    "    Observer watch;\n"
    "    Call withDefault = [] { int x = 0; (void)x; };\n"
    "    int notALink = 0;\n"
    "    static std::function<int()>& made();  // a function, not a member\n"
    "};\n"
    "ALinks& aLinks();\n"
    "struct BLinks {\n"
    "    std::function<void()> shared;\n"
    "    // std::function<void()> inAComment;\n"
    "};\n"
    "BLinks& bLinks();\n"
    "class Hooks {\n"
    "public:\n"
    "    virtual ~Hooks() = default;\n"
    "    virtual int count() const { return 0; }\n"
    "    virtual void drop(int n);\n"
    "    virtual void mustFill() = 0;\n"
    "private:\n"
    "    std::function<void()> m_private;\n"
    "};\n"
    "Hooks& hooks();\n"
    "class Plain {\n"
    "public:\n"
    "    virtual void notHooks() {}\n"  // no accessor hands it out: not a link
    "};\n";

// A throwaway source tree for the links check. check() takes the text of the table as its
// argument, so one tree can be judged with an empty table or with one that excuses links.
struct Tree {
    testkit::TempDir dir{"zqlinks"};
    void write(const std::string& rel, const std::string& text)
    {
        std::filesystem::path p = std::filesystem::path(dir.path()) / rel;
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(testkit::writeTextFile(p.string(), text));
    }
    std::vector<std::string> check(const std::string& tableText)
    {
        std::vector<links::TableLine> table;
        std::vector<std::string> errors;
        // The message is built only on failure, and the test for empty() covers a parse that fails
        // without giving an error.
        EXPECT_TRUE(links::parseTable(tableText, table, errors)) << (errors.empty() ? "" : errors.front());
        std::vector<std::string> out;
        // The findings keep the order of checkTree(). Several tests compare whole lists, so a
        // change of that order breaks them.
        for (const auto& f : links::checkTree(dir.path(), table)) out.push_back(links::format(f));
        return out;
    }
};

// The links a tree leaves unfilled, as the names in the check's findings.
std::vector<std::string> unfilled(const std::vector<std::string>& found)
{
    // Picks the link's name out of findings such as "a/links.h:7: ALinks::answer is filled nowhere
    // in src/". The first colon followed by a blank is the one after the line number, so the name
    // starts two characters on and runs up to " is filled nowhere".
    std::vector<std::string> names;
    for (const std::string& f : found) {
        size_t at = f.find(": ");
        size_t end = f.find(" is filled nowhere");
        // Findings of other kinds, such as stale table lines or fills not understood, lack one of
        // the two marks and are left out.
        if (at != std::string::npos && end != std::string::npos) names.push_back(f.substr(at + 2, end - at - 2));
    }
    return names;
}

// What kHeader leaves unfilled when no other file fills anything, sorted by name and not in the
// order of declaration; the tests compare with ==, so the order counts. ALinks::withDefault is
// absent because its own initialiser fills it. The pure virtual mustFill, the private member and
// the static function are not counted as links.
const std::vector<std::string> kAllButDefaults = {"ALinks::answer", "ALinks::other", "ALinks::shared",
                                                  "ALinks::watch",  "BLinks::shared", "Hooks::count",
                                                  "Hooks::drop"};

TEST(LinksCheck, FindsEveryLinkOfTheStructsAndNothingElse)
{
    Tree tree;
    tree.write("a/links.h", kHeader);
    // Uses that must not pass for fills: a test of the link, a call through it, a comparison with
    // ==, and an assignment that stands only inside a string literal.
    tree.write("a/links.cpp", "ALinks& aLinks() { static ALinks l; return l; }\n"
                              "void use() { if (aLinks().shared) aLinks().shared(); bool b = aLinks().answer == nullptr; }\n"
                              "const char* s = \"x.watch = 1\";\n");
    // With an empty table nothing is excused, so every unfilled link shows up.
    EXPECT_EQ(unfilled(tree.check("")), kAllButDefaults);
}

// One way of filling a link, which has to take exactly one name off kAllButDefaults.
struct Filling {
    const char* name;
    const char* code;    // a file of the tree
    const char* filled;  // the one link it fills
};

class Fillings : public ::testing::TestWithParam<Filling> {};

TEST_P(Fillings, FillExactlyTheirLink)
{
    const Filling& c = GetParam();
    Tree tree;
    tree.write("a/links.h", kHeader);
    tree.write("b/wiring.cpp", c.code);
    std::vector<std::string> expected;
    // The expected list is kAllButDefaults without the one name, its order kept. Comparing the
    // whole list also catches a fill credited to a second link, such as BLinks::shared when only
    // ALinks::shared was set.
    for (const std::string& n : kAllButDefaults)
        if (n != c.filled) expected.push_back(n);
    EXPECT_EQ(unfilled(tree.check("")), expected);
}

// The snippets call names like use, go and decide that no file of the tree declares, so the check
// has to work from the text and not from code that compiles. Both structs have a member "shared",
// and only the type of the receiver tells which one is filled. In AnOverride, mustFill is
// overridden too but takes nothing off the list, as it was never on it.
INSTANTIATE_TEST_SUITE_P(
    Links, Fillings,
    ::testing::Values(
        Filling{"ThroughTheAccessor", "void f() { aLinks().answer = [](int, std::vector<int>) { return true; }; }\n",
                "ALinks::answer"},
        Filling{"ThroughAReference",
                "void f() {\n  ALinks& l = aLinks();\n  l.other = [](int, std::vector<int>) { return false; };\n}\n",
                "ALinks::other"},
        Filling{"ThroughAuto", "void f() {\n  auto& l = aLinks();\n  l.watch = [](int n) { use(n); };\n}\n", "ALinks::watch"},
        Filling{"ThroughAPointer", "void f(ALinks* p) { p->watch = [](int n) { use(n); }; }\n", "ALinks::watch"},
        Filling{"ASharedNameGoesToTheReceiversStruct", "void f() { BLinks& b = bLinks(); b.shared = [] { go(); }; }\n",
                "BLinks::shared"},
        Filling{"ASharedNameThroughTheOtherAccessor", "void f() { aLinks().shared = [] { go(); }; }\n", "ALinks::shared"},
        Filling{"ADesignatedInitialiser", "ALinks make() { return ALinks{.answer = decide}; }\n", "ALinks::answer"},
        Filling{"AnOverride", "class Mine : public Hooks {\n  int count() const override { return 1; }\n  void mustFill() override {}\n};\n",
                "Hooks::count"}),
    [](const auto& info) { return std::string(info.param.name); });

// The links whose fills the check did not understand, as the member names in its findings.
std::vector<std::string> notUnderstood(const std::vector<std::string>& found)
{
    std::vector<std::string> names;
    for (const std::string& f : found) {
        // The mark "the fill of '" is 13 characters long, which is the 13 added and subtracted
        // when the member's name is cut out. The name comes without its struct, since the check
        // could not tell which struct it belongs to.
        size_t at = f.find("the fill of '");
        size_t end = f.find("' here is not understood");
        if (at != std::string::npos && end != std::string::npos) names.push_back(f.substr(at + 13, end - at - 13));
    }
    return names;
}

// Each row is a file of a tree beside the header and the check's verdict on it: the links it fills
// (the others of kAllButDefaults stay unfilled) and the fills it reports as not understood.
struct Verdict {
    // Printed with a failed expectation, as the rows share one test and have no test names of
    // their own.
    const char* name;
    const char* file;
    const char* code;
    // Full names as they stand in kAllButDefaults, in any order, since they are only looked up. A
    // name that is not in that list would have no effect.
    std::vector<std::string> filled;
    // Bare member names, compared as a whole list, so here their order counts.
    std::vector<std::string> notUnderstood;
};

TEST(LinksCheck, VerdictsOnFillsThatOnlyLookLikeFills)
{
    // Three outcomes are told apart: a fill, no fill, and a receiver whose type cannot be found,
    // which is reported and fills nothing. Positional values go by the order of declaration in
    // kHeader (shared, answer, other, watch), so ALinks x{nullptr, decide, decide} leaves shared
    // empty and fills answer and other.
    const Verdict rows[] = {
        // Values that leave the link empty.
        {"nullptr", "b/w.cpp", "void f() { aLinks().answer = nullptr; }\n", {}, {}},
        {"braces", "b/w.cpp", "void f() { aLinks().answer = {}; }\n", {}, {}},
        {"an empty lambda", "b/w.cpp", "void f() { aLinks().shared = [] {}; }\n", {}, {}},
        {"an empty lambda with parameters", "b/w.cpp", "void f() { aLinks().watch = [&](int) mutable {}; }\n", {}, {}},
        {"an empty std::function", "b/w.cpp", "void f() { aLinks().shared = std::function<void()>(); }\n", {}, {}},
        {"a designated nullptr", "b/w.cpp", "ALinks make() { return ALinks{.answer = nullptr}; }\n", {}, {}},
        {"a lambda with a body", "b/w.cpp", "void f() { aLinks().shared = [] { go(); }; }\n", {"ALinks::shared"}, {}},
        // Receivers.
        {"a receiver it cannot place", "b/w.cpp", "void f(Holder& h) { h.get().shared = [] { go(); }; }\n", {},
         {"shared"}},
        {"a member of that name in another struct", "b/w.cpp",
         "struct State { bool shared = false; };\nvoid f(State& s) { s.shared = true; }\n", {}, {}},
        {"a struct from outside the tree", "b/w.cpp", "void f() { SDL_Spec want{}; want.shared = &play; }\n", {}, {}},
        {"a name shadowed in a closed block", "b/w.cpp",
         "void f() {\n  ALinks& l = aLinks();\n  auto g = [] { BLinks l; (void)l; };\n  l.watch = [](int n) { use(n); };\n}\n",
         {"ALinks::watch"}, {}},
        {"a data member of the function's class", "b/w.cpp",
         "class Holder {\n  ALinks m_links;\n  void f();\n};\nvoid Holder::f() { m_links.watch = [](int n) { use(n); }; }\n",
         {"ALinks::watch"}, {}},
        {"a cast", "b/w.cpp", "void f(void* p) { static_cast<BLinks*>(p)->shared = [] { go(); }; }\n",
         {"BLinks::shared"}, {}},
        {"auto from new", "b/w.cpp", "void f() { auto* b = new BLinks; b->shared = [] { go(); }; }\n",
         {"BLinks::shared"}, {}},
        // Positional aggregates fill the members in their order; an empty element fills nothing.
        {"a positional aggregate", "b/w.cpp",
         "ALinks make() { return ALinks{[] { go(); }, [](int, std::vector<int>) { return true; }}; }\n",
         {"ALinks::answer", "ALinks::shared"}, {}},
        {"a positional declaration with nullptr first", "b/w.cpp",
         "void f() { ALinks x{nullptr, decide, decide}; (void)x; }\n", {"ALinks::answer", "ALinks::other"}, {}},
        {"a positional copy-list declaration", "b/w.cpp", "void f() { static BLinks b = {go}; (void)b; }\n",
         {"BLinks::shared"}, {}},
        {"a class head is no aggregate", "b/w.cpp", "struct Mine : ALinks {\n  int n = 0;\n};\n", {}, {}},
        // Overrides count only in a class derived from the hooks class.
        {"an override in an unrelated class", "b/w.cpp",
         "class Other : public Plain {\n  int count() const override { return 1; }\n  void drop(int) override {}\n};\n",
         {}, {}},
        {"an override through a base", "b/w.cpp",
         "class Mid : public Hooks {};\nclass Leaf final : public Mid {\n  void drop(int n) override { use(n); }\n};\n",
         {"Hooks::drop"}, {}},
    };
    for (const Verdict& row : rows) {
        // A fresh tree for each row, or the files of earlier rows would go on filling links in the
        // later ones.
        Tree tree;
        tree.write("a/links.h", kHeader);
        tree.write(row.file, row.code);
        const std::vector<std::string> found = tree.check("");
        std::vector<std::string> expected;
        for (const std::string& n : kAllButDefaults)
            if (std::find(row.filled.begin(), row.filled.end(), n) == row.filled.end()) expected.push_back(n);
        // EXPECT lets the loop go on, so one run shows every row that fails.
        EXPECT_EQ(unfilled(found), expected) << row.name;
        EXPECT_EQ(notUnderstood(found), row.notUnderstood) << row.name;
    }
}

// A link's own initialiser fills it unless it leaves it empty.
TEST(LinksCheck, AnInitialiserThatLeavesTheLinkEmptyFillsNothing)
{
    // The first declaration holds the four ways to leave a std::function empty or without effect:
    // nullptr, empty braces, a lambda with no body and an empty std::function. The second holds
    // two real fills, one with "=" and one with braces, and neither may appear below.
    Tree tree;
    tree.write("c/links.h", "#pragma once\n#include <functional>\nstruct CLinks {\n"
                            "    std::function<void()> none = nullptr, braced{}, lambda = [] {}, made = std::function<void()>();\n"
                            "    std::function<void()> given = [] { go(); }, kept{go};\n"
                            "};\nCLinks& cLinks();\n");
    EXPECT_EQ(unfilled(tree.check("")),
              (std::vector<std::string>{"CLinks::braced", "CLinks::lambda", "CLinks::made", "CLinks::none"}));
}

TEST(LinksCheck, TellsWhereTheUnfilledLinkIsAndWhichLineToAdd)
{
    Tree tree;
    tree.write("a/links.h", kHeader);
    std::vector<std::string> found = tree.check("");
    // The count shows that the tree gives findings on unfilled links and nothing more, and it
    // keeps found[0] within the vector.
    ASSERT_EQ(found.size(), kAllButDefaults.size());
    EXPECT_EQ(found[0], "a/links.h:7: ALinks::answer is filled nowhere in src/. Fill it, or add one of these lines to "
                        "src/links.txt:\n"
                        "    waiting ALinks::answer <the window or manager that will fill it>\n"
                        "    empty ALinks::answer <what happens while it is empty, and why that is right>");
}

TEST(LinksCheck, TheTableExcusesItsLinksAndGoesStaleWhenOneIsFilledOrGone)
{
    Tree tree;
    tree.write("a/links.h", kHeader);
    // Fills one link that the table below still lists as waiting, which makes that line stale.
    tree.write("b/wiring.cpp", "void f() { aLinks().watch = [](int n) { use(n); }; }\n");
    std::vector<std::string> found = tree.check(
        "# the table\n"
        "waiting ALinks::answer the answer window\n"
        "waiting ALinks::other the other window\n"
        "empty ALinks::shared nothing happens\n"
        "empty BLinks::shared nothing happens\n"
        "waiting Hooks::count the counter\n"
        "empty Hooks::drop the default drops nothing\n"
        "waiting ALinks::watch the watcher\n"
        "waiting ALinks::gone a renamed link\n"
        "empty Hooks::drop listed again\n");
    // The finding on a filled link also names the place of the fill, b/wiring.cpp:1, while the one
    // on an unknown link has no such place to give.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "links.txt:8: ALinks::watch is filled (b/wiring.cpp:1): remove this line",
                         "links.txt:9: no link ALinks::gone is declared in src/ (renamed or removed?): remove or mend this line",
                         "links.txt:10: Hooks::drop is listed twice: remove this line"}));
}

TEST(LinksTable, RejectsAnUnknownKindAndALineWithoutItsReason)
{
    std::vector<links::TableLine> table;
    std::vector<std::string> errors;
    EXPECT_FALSE(links::parseTable("waiting A::b the window\nfilled A::c x\nempty A::d\nempty noStruct reason\n", table,
                                   errors));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("links.txt:2:"), std::string::npos);
    EXPECT_NE(errors[1].find("links.txt:3:"), std::string::npos);
    EXPECT_NE(errors[2].find("links.txt:4:"), std::string::npos);
    // A failed parse still hands over the lines it could read, so the return value and not the
    // size of the table tells whether the text was good.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].link, "A::b");
    // The reason is all the text after the link's name, blanks included.
    EXPECT_EQ(table[0].reason, "the window");
}

}  // namespace
