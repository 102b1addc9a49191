// zq-inspect text: one text of a language section, as the client finds it.
#include "datafiles.h"
#include "verbs.h"

#include "base/unicode.h"
#include "language/language.h"

#include <cstdio>

namespace {
// A section that does not load and a number the section lacks both end in "no text" with exit 0;
// bad arguments are refused before any data file is opened.
int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    folders.data = takeOption(args, "--data");
    std::string lang = takeOption(args, "--lang");
    if (folders.data.empty()) return badArguments("text", "--data DIR is required");
    if (args.size() != 2) return badArguments("text", "SECTION and N are required");
    long long n = 0;
    if (!parseInteger(args[1], n)) return badArguments("text", "N must be a number");
    openDataFiles(folders);
    LanguageManager::startup();
    // Without --lang the language is passed as null and the last flag as false; with it, the code
    // is passed and the flag is true.
    LanguageSection* section =
        LanguageManager::loadSection(args[0].c_str(), lang.empty() ? nullptr : lang.c_str(), args[0].c_str(), false,
                                     false, !lang.empty());
    const UnicodeString* text = section ? section->getStr(static_cast<int>(n), true) : nullptr;
    // The text is reached through a pointer got from the section, so it is printed before the
    // language manager shuts down.
    if (text) std::printf("%s\n", unicodeToUtf8(GetFirstMember(*text)).c_str());
    else std::printf("no text\n");
    LanguageManager::shutdown();
    closeDataFiles();
    return 0;
}

ZqInspectVerb verb("text", "--data DIR [--lang CODE] SECTION N", run);
}  // namespace
