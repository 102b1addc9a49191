/*
 * Dispatches the command line to one of the verbs, which register themselves: each ZqInspectVerb
 * object adds its name, usage and function to one shared table while it is constructed, before
 * main runs. main looks up the first argument there and returns the verb's result as the exit
 * code. The option helpers remove what they match from the list, so a verb takes its options first
 * and treats the rest as positional.
 */
#include "verbs.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {
struct Verb {
    const char* usage;
    int (*run)(const InspectArgs&);
};
// A function-local static is built on first use, so a registering object in another source file
// finds the table ready whatever the initialisation order.
std::map<std::string, Verb>& verbs()
{
    static std::map<std::string, Verb> table;
    return table;
}

void usage(std::FILE* out)
{
    std::fprintf(out, "usage: zq-inspect VERB [arguments]\n\nverbs:\n");
    for (const auto& [name, verb] : verbs()) std::fprintf(out, "  %s %s\n", name.c_str(), verb.usage);
}
}  // namespace

ZqInspectVerb::ZqInspectVerb(const char* name, const char* usage, int (*run)(const InspectArgs& args))
{
    // The usage pointer is stored as is, so its text must live as long as the program. A repeated
    // name replaces the earlier entry.
    verbs()[name] = Verb{usage, run};
}

std::string takeOption(InspectArgs& args, const std::string& flag, const std::string& fallback)
{
    // The bound leaves room for a value: a flag standing last is not matched and stays in the
    // list.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == flag) {
            std::string value = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return value;
        }
    }
    return fallback;
}

bool takeFlag(InspectArgs& args, const std::string& flag)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

bool parseInteger(const std::string& text, long long& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    // Base 0 accepts prefixes: "0x10" gives 16 and "010" gives 8. Trailing characters make the
    // result false.
    out = std::strtoll(text.c_str(), &end, 0);
    return end && *end == '\0';
}

int badArguments(const char* verb, const std::string& message)
{
    std::fprintf(stderr, "zq-inspect %s: %s\n", verb, message.c_str());
    auto it = verbs().find(verb);
    if (it != verbs().end()) std::fprintf(stderr, "usage: zq-inspect %s %s\n", verb, it->second.usage);
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    auto it = verbs().find(argv[1]);
    if (it == verbs().end()) {
        std::fprintf(stderr, "zq-inspect: unknown verb '%s'\n", argv[1]);
        usage(stderr);
        return 2;
    }
    return it->second.run(InspectArgs(argv + 2, argv + argc));
}
