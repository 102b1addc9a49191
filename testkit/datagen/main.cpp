/*
 * Runs the command-line tool: the first argument picks a registered function by name, the rest are
 * passed to it, and its result becomes the exit code. Functions enter the table as DatagenVerb
 * objects are constructed, so those objects must exist before main looks a name up.
 */
#include "datagen/verbs.h"

#include <cstdio>
#include <map>
#include <string>

namespace datagen {
namespace {
struct Verb {
    const char* usage;
    int (*run)(const VerbArgs&);
};
std::map<std::string, Verb>& verbs()
{
    // Created on first use, since registration may run while static objects are being set up, in
    // an order not fixed between source files.
    static std::map<std::string, Verb> table;
    return table;
}
}  // namespace

DatagenVerb::DatagenVerb(const char* name, const char* usage, int (*run)(const VerbArgs& args))
{
    // A name registered twice keeps the later entry.
    verbs()[name] = Verb{usage, run};
}

static void usage(std::FILE* out)
{
    std::fprintf(out, "usage: zq-datagen VERB [arguments]\n\nverbs:\n");
    for (const auto& [name, verb] : verbs()) std::fprintf(out, "  %s %s\n", name.c_str(), verb.usage);
}

}  // namespace datagen

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        datagen::usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    auto& table = datagen::verbs();
    auto it = table.find(argv[1]);
    if (it == table.end()) {
        std::fprintf(stderr, "zq-datagen: unknown verb '%s'\n", argv[1]);
        datagen::usage(stderr);
        return 2;
    }
    // argc is at least 2 here, so a verb given alone gets an empty list.
    return it->second.run(datagen::VerbArgs(argv + 2, argv + argc));
}
