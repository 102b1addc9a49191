// The README's table of options and the client's --help text name the same options.
#include "base/options.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> optionsIn(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

TEST(Options, TheReadmesTableListsEveryOptionOfTheHelpTextAndNoOther)
{
    std::ifstream in(std::string(ZQ_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md";
    std::stringstream readme;
    readme << in.rdbuf();
    // The table's rows: "| `--data DIR` | ..." and "| `--game-server A:P`, `--game-key N` | ...".
    std::set<std::string> table;
    std::istringstream lines(readme.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `--", 0) != 0) continue;
        const std::string cell = line.substr(0, line.find(" |", 2));
        for (const std::string& o : optionsIn(cell, std::regex("`(--[a-z-]+)"))) table.insert(o);
    }
    // The help text's lines: two blanks, then the option.
    const std::set<std::string> help = optionsIn(clientUsage(), std::regex("\n  (--[a-z-]+)"));
    ASSERT_GT(help.size(), 10u);
    EXPECT_EQ(table, help);
}

}  // namespace
