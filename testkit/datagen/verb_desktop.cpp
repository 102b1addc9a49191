// zq-datagen desktop OUT [--serial S]: a sample desktop file (every window kind once or twice).
// zq-datagen macros OUT: a sample "macros.txt".   zq-datagen keynames OUT: "keynames.txt".
#include "datagen/datafiles.h"
#include "datagen/desktop_writer.h"
#include "datagen/verbs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Copies the characters one for one into the byte vector that writeFile takes.
bool writeText(const std::string& path, const std::string& text)
{
    return datagen::writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Takes the output path and the option in either order; returns 2 for bad usage and 1 when the
// file can't be written.
int runDesktop(const datagen::VerbArgs& args)
{
    std::string out;
    unsigned long serial = 0x11;
    for (size_t i = 0; i < args.size(); ++i) {
        // The bounds test ensures that a value follows before ++i steps onto it.
        if (args[i] == "--serial" && i + 1 < args.size()) {
            // Base 0 lets the prefix choose the radix: 0x11, 17 and 021 all give the same serial.
            serial = std::strtoul(args[++i].c_str(), nullptr, 0);
        } else if (out.empty()) {
            // The first argument that is not the option becomes the path; a second one is an
            // error.
            out = args[i];
        } else {
            std::fprintf(stderr, "zq-datagen desktop: unexpected argument '%s'\n", args[i].c_str());
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: zq-datagen desktop OUT [--serial S]\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    datagen::buildDesktop(static_cast<uint32_t>(serial), datagen::sampleDesktop(), bytes);
    if (!datagen::writeFile(out, bytes)) {
        std::fprintf(stderr, "zq-datagen desktop: cannot write '%s'\n", out.c_str());
        return 1;
    }
    return 0;
}

// A text file verb: one argument, the file written with the text.
int writeTextVerb(const char* verb, const datagen::VerbArgs& args, const std::string& text)
{
    // The text arrives ready made, so the callers build it even when this check then refuses the
    // arguments.
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zq-datagen %s OUT\n", verb);
        return 2;
    }
    if (!writeText(args[0], text)) {
        std::fprintf(stderr, "zq-datagen %s: cannot write '%s'\n", verb, args[0].c_str());
        return 1;
    }
    return 0;
}

int runMacros(const datagen::VerbArgs& args)
{
    // The verb name is passed along only for the usage and error messages.
    return writeTextVerb("macros", args, datagen::macrosText(datagen::sampleMacros()));
}

int runKeyNames(const datagen::VerbArgs& args)
{
    return writeTextVerb("keynames", args, datagen::keyNamesText(datagen::pcKeyNames()));
}

datagen::DatagenVerb desktop("desktop", "OUT [--serial S]   a sample desktop file", runDesktop);
datagen::DatagenVerb macros("macros", "OUT   a sample macros.txt", runMacros);
datagen::DatagenVerb keynames("keynames", "OUT   keynames.txt (the PC scan code names)", runKeyNames);

}  // namespace
