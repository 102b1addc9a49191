// zq-doclinks ROOT: checks that every path and `path:Symbol` the repository's documents name
// (README.md, docs/*.md, every folder's README.md) exists; prints each one that does not and exits
// with 1 when there is one. Every folder of src/ and testkit/ must also have its README.md.
#include "doclinks.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zq-doclinks ROOT\n");
        return 2;
    }
    std::string root = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(root) / "README.md", ec)) {
        std::fprintf(stderr, "zq-doclinks: %s/README.md not found: not the repository's root\n", root.c_str());
        return 2;
    }
    int checked = 0;
    std::vector<doclinks::Finding> found = doclinks::checkTree(root, &checked);
    for (doclinks::Finding& f : doclinks::foldersWithoutReadme(root)) found.push_back(std::move(f));
    for (const doclinks::Finding& f : found) std::printf("%s\n", doclinks::format(f).c_str());
    size_t docs = doclinks::documents(root).size();
    if (!found.empty()) {
        std::printf("%zu name(s) in the documents do not exist\n", found.size());
        return 1;
    }
    std::printf("every path and symbol the documents name exists (%zu documents, %d names)\n", docs, checked);
    return 0;
}
