// zq-inspect: a maintainer's command that shows what the client reads, through the client's own code.
// Each verb lives in a file of its own and registers itself with a static ZqInspectVerb.
#pragma once

#include <string>
#include <vector>

using InspectArgs = std::vector<std::string>;

struct ZqInspectVerb {
    // usage: the verb's arguments, as shown by --help; run: exit 0 for every answer (also "no item"),
    // non-zero only for bad arguments.
    ZqInspectVerb(const char* name, const char* usage, int (*run)(const InspectArgs& args));
};

// Looks for "--flag VALUE" in args, removes both and returns the value (or the fallback).
std::string takeOption(InspectArgs& args, const std::string& flag, const std::string& fallback = std::string());
// Removes "--flag" from args; true when it was there.
bool takeFlag(InspectArgs& args, const std::string& flag);
// Parses a decimal (or 0x hex) integer; false when the text is not one.
bool parseInteger(const std::string& text, long long& out);
// Prints "zq-inspect VERB: message" and the verb's usage to stderr; returns the bad-argument code 2.
int badArguments(const char* verb, const std::string& message);
