// The table of options in docs/running.md and the client's --help text name the same options.
#include "base/options.h"
#include "zq_test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace {

// The options ("--" and lower-case letters or "-") that follow each `lead` in the text.
std::set<std::string> optionsIn(const std::string& text, const std::string& lead)
{
    std::set<std::string> out;
    for (size_t at = text.find(lead + "--"); at != std::string::npos; at = text.find(lead + "--", at + 1)) {
        size_t begin = at + lead.size(), end = begin + 2;
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) ++end;
        out.insert(text.substr(begin, end - begin));
    }
    return out;
}

TEST(Options, TheRunningPagesTableListsEveryOptionOfTheHelpTextAndNoOther)
{
    std::ifstream in(std::string(ZQ_SOURCE_DIR) + "/docs/running.md");
    ASSERT_TRUE(in) << "docs/running.md";
    std::stringstream readme;
    readme << in.rdbuf();
    // The table's rows: "| `--data DIR` | ..." and "| `--game-server A:P`, `--game-key N` | ...".
    std::set<std::string> table;
    std::istringstream lines(readme.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `--", 0) != 0) continue;
        const std::string cell = line.substr(0, line.find(" |", 2));
        for (const std::string& o : optionsIn(cell, "`")) table.insert(o);
    }
    // The help text's lines: two blanks, then the option.
    const std::set<std::string> help = optionsIn(clientUsage(), "\n  ");
    ASSERT_GT(help.size(), 10u);
    EXPECT_EQ(table, help);
}

}  // namespace
