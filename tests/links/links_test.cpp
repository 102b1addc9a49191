// The links check on small source trees: which link members it finds, which assignments fill them,
// and what it reports against the table.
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
        EXPECT_TRUE(links::parseTable(tableText, table, errors)) << (errors.empty() ? "" : errors.front());
        std::vector<std::string> out;
        for (const auto& f : links::checkTree(dir.path(), table)) out.push_back(links::format(f));
        return out;
    }
};

// The links a tree leaves unfilled, as the names in the check's findings.
std::vector<std::string> unfilled(const std::vector<std::string>& found)
{
    std::vector<std::string> names;
    for (const std::string& f : found) {
        size_t at = f.find(": ");
        size_t end = f.find(" is filled nowhere");
        if (at != std::string::npos && end != std::string::npos) names.push_back(f.substr(at + 2, end - at - 2));
    }
    return names;
}

const std::vector<std::string> kAllButDefaults = {"ALinks::answer", "ALinks::other", "ALinks::shared",
                                                  "ALinks::watch",  "BLinks::shared", "Hooks::count",
                                                  "Hooks::drop"};

TEST(LinksCheck, FindsEveryLinkOfTheStructsAndNothingElse)
{
    Tree tree;
    tree.write("a/links.h", kHeader);
    tree.write("a/links.cpp", "ALinks& aLinks() { static ALinks l; return l; }\n"
                              "void use() { if (aLinks().shared) aLinks().shared(); bool b = aLinks().answer == nullptr; }\n"
                              "const char* s = \"x.watch = 1\";\n");
    EXPECT_EQ(unfilled(tree.check("")), kAllButDefaults);
}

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
    for (const std::string& n : kAllButDefaults)
        if (n != c.filled) expected.push_back(n);
    EXPECT_EQ(unfilled(tree.check("")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, Fillings,
    ::testing::Values(
        Filling{"ThroughTheAccessor", "void f() { aLinks().answer = [](int, std::vector<int>) { return true; }; }\n",
                "ALinks::answer"},
        Filling{"ThroughAReference", "void f() {\n  ALinks& l = aLinks();\n  l.other = nullptr;\n}\n", "ALinks::other"},
        Filling{"ThroughAuto", "void f() {\n  auto& l = aLinks();\n  l.watch = [](int) {};\n}\n", "ALinks::watch"},
        Filling{"ThroughAPointer", "void f(ALinks* p) { p->watch = [](int) {}; }\n", "ALinks::watch"},
        Filling{"ASharedNameGoesToTheReceiversStruct", "void f() { BLinks& b = bLinks(); b.shared = [] {}; }\n",
                "BLinks::shared"},
        Filling{"ASharedNameThroughTheOtherAccessor", "void f() { aLinks().shared = [] {}; }\n", "ALinks::shared"},
        Filling{"ADesignatedInitialiser", "ALinks make() { return ALinks{.answer = nullptr}; }\n", "ALinks::answer"},
        Filling{"AnOverride", "class Mine : public Hooks {\n  int count() const override { return 1; }\n  void mustFill() override {}\n};\n",
                "Hooks::count"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinksCheck, AnAssignmentItCannotPlaceFillsEveryLinkOfThatName)
{
    Tree tree;
    tree.write("a/links.h", kHeader);
    tree.write("b/wiring.cpp", "void f(Holder& h) { h.get().shared = [] {}; }\n");
    std::vector<std::string> found = unfilled(tree.check(""));
    EXPECT_EQ(std::count(found.begin(), found.end(), "ALinks::shared"), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), "BLinks::shared"), 0);
}

TEST(LinksCheck, TellsWhereTheUnfilledLinkIsAndWhichLineToAdd)
{
    Tree tree;
    tree.write("a/links.h", kHeader);
    std::vector<std::string> found = tree.check("");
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
    tree.write("b/wiring.cpp", "void f() { aLinks().watch = [](int) {}; }\n");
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
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].link, "A::b");
    EXPECT_EQ(table[0].reason, "the window");
}

}  // namespace
