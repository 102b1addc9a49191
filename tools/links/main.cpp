// zq-links SRC_DIR: checks that every link member of the client's sources is filled somewhere in
// SRC_DIR or named in SRC_DIR/links.txt; prints each one that is neither (with the table line to
// add) and each table line that no longer holds, and exits with 1 when there is one.
#include "links.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zq-links SRC_DIR\n");
        return 2;
    }
    std::string src = argv[1];
    std::ifstream in(src + "/links.txt");
    if (!in) {
        std::fprintf(stderr, "zq-links: cannot read %s/links.txt\n", src.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<links::TableLine> table;
    std::vector<std::string> errors;
    if (!links::parseTable(text.str(), table, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "src/%s\n", e.c_str());
        return 2;
    }
    std::vector<links::Finding> found = links::checkTree(src, table);
    for (const links::Finding& f : found) std::printf("src/%s\n", links::format(f).c_str());
    links::Counts c = links::lastCounts();
    if (!found.empty()) {
        std::printf("%zu finding(s) against src/links.txt\n", found.size());
        return 1;
    }
    std::printf("every link of src/ is filled or in src/links.txt: %d links, %d filled, %d waiting, %d empty\n",
                c.members, c.filled, c.waiting, c.empty);
    return 0;
}
