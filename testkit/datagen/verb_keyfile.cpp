// zq-datagen keyfile OUT [--seed N] [--bytes-per-key B]: writes a network key file.
#include "datagen/keyfile_writer.h"
#include "datagen/verbs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Checks all arguments before anything is written, so bad usage returns 2 and leaves no file
// behind.
int run(const datagen::VerbArgs& args)
{
    std::string out;
    unsigned long seed = 1, bytesPerKey = 4096;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--seed" || args[i] == "--bytes-per-key") && i + 1 < args.size()) {
            char* end = nullptr;
            unsigned long v = std::strtoul(args[i + 1].c_str(), &end, 0);
            // A character left after the number, as in 12x, refuses the value. Bytes per key must
            // also lie in 1..0x7FFFFFFF, so its cast to 32 bits below loses nothing; the seed has
            // no such limit and keeps its low 32 bits.
            if (!end || *end || (args[i] == "--bytes-per-key" && (v == 0 || v > 0x7FFFFFFFul))) {
                std::fprintf(stderr, "zq-datagen keyfile: bad value '%s' for %s\n", args[i + 1].c_str(), args[i].c_str());
                return 2;
            }
            (args[i] == "--seed" ? seed : bytesPerKey) = v;
            // Steps over the value just read, which would otherwise be taken as the output path.
            ++i;
        } else if (out.empty()) {
            out = args[i];
        } else {
            std::fprintf(stderr, "zq-datagen keyfile: unexpected argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: zq-datagen keyfile OUT [--seed N] [--bytes-per-key B]\n");
        return 2;
    }
    if (!datagen::writeKeyFile(out, static_cast<uint32_t>(seed), static_cast<uint32_t>(bytesPerKey))) {
        std::fprintf(stderr, "zq-datagen keyfile: cannot write '%s'\n", out.c_str());
        return 1;
    }
    return 0;
}

datagen::DatagenVerb verb("keyfile", "OUT [--seed N] [--bytes-per-key B]   the network key file (zqkeys.dat)", run);

}  // namespace
