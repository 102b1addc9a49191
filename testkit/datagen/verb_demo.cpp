// zq-datagen demo OUT: writes the demo install that the client starts on.
#include "datagen/demo.h"
#include "datagen/verbs.h"

#include <cstdio>

namespace {

int runDemo(const datagen::VerbArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zq-datagen demo OUT\n");
        return 2;
    }
    std::string error;
    if (!datagen::writeDemoInstall(args[0], &error)) {
        std::fprintf(stderr, "zq-datagen demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote the demo install to %s\n", args[0].c_str());
    return 0;
}

const datagen::DatagenVerb kDemo("demo", "OUT   write a minimal install folder the client starts on", runDemo);

}  // namespace
