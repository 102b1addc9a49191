// zq-datagen language OUT [CODE...]: the language code list and every start-up section.
#include "datagen/language_files.h"
#include "datagen/verbs.h"

#include <cstdio>

namespace {
int run(const datagen::VerbArgs& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: zq-datagen language OUT [CODE...]\n");
        return 2;
    }
    std::vector<std::string> codes(args.begin() + 1, args.end());
    if (codes.empty()) codes.push_back("enu");
    if (!datagen::writeLanguageFiles(args[0], codes)) {
        std::fprintf(stderr, "zq-datagen language: cannot write into '%s'\n", args[0].c_str());
        return 1;
    }
    return 0;
}

datagen::DatagenVerb verb("language", "OUT [CODE...]", run);
}  // namespace
