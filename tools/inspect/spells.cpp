// zq-inspect spells --data DIR: the spell table as the spellbook windows read it from the install's
// "spells" language section: for each spell number its name, the whole text with its words of
// power, the initials and the reagents by name; a spell whose texts break the table's form shows as
// unnamed.
#include "datafiles.h"
#include "picture.h"
#include "verbs.h"

#include "ingame/spell_table.h"
#include "language/language.h"

#include <cstdio>
#include <string>

namespace {

const char* const kUsage = "--data DIR   the spell table: names, words of power, initials and reagents";

int run(const InspectArgs& given)
{
    InspectArgs args = given;
    DataFolders folders;
    folders.data = takeOption(args, "--data");
    if (folders.data.empty() || !args.empty()) return badArguments("spells", "--data DIR is required, and nothing else");
    openPictureData(folders);
    LanguageManager::startup();
    ResetSpellTable();
    const SpellTable& t = spellTable();
    std::printf("%d of %d spells named\n", t.named, kSpellCount);
    for (int i = 0; i < kSpellCount; ++i) {
        const SpellEntry& e = t.spells[static_cast<size_t>(i)];
        if (e.text.empty()) {
            std::printf("%2d  %-14s (unnamed)\n", i + 1, CircleName(i / 8));
            continue;
        }
        std::string reagents;
        for (char d : e.reagents) reagents += std::string(reagents.empty() ? "" : ", ") + ReagentName(d);
        std::printf("%2d  %-14s %-34s %-8s %s\n", i + 1, CircleName(i / 8), e.text.c_str(), e.initials.c_str(),
                    reagents.c_str());
    }
    ResetSpellTable();
    LanguageManager::shutdown();
    closeDataFiles();
    return 0;
}

const ZqInspectVerb kSpells("spells", kUsage, run);

}  // namespace
