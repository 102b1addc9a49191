// zq-layering SRC_DIR: checks the includes of the client's sources against their layer table
// (SRC_DIR/layers.txt); prints every include that breaks it and exits with 1 when there is one.
#include "layering.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zq-layering SRC_DIR\n");
        return 2;
    }
    std::string src = argv[1];
    std::ifstream in(src + "/layers.txt");
    if (!in) {
        std::fprintf(stderr, "zq-layering: cannot read %s/layers.txt\n", src.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    layering::Layers layers;
    std::vector<std::string> errors;
    if (!layering::parseLayers(text.str(), layers, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    std::vector<layering::Violation> found = layering::checkTree(src, layers);
    for (const layering::Violation& v : found) std::printf("%s\n", layering::format(v).c_str());
    if (!found.empty()) {
        std::printf("%zu include(s) break the layer order of src/layers.txt\n", found.size());
        return 1;
    }
    std::printf("the layer order of src/layers.txt holds (%zu folders)\n", layers.folders.size());
    return 0;
}
