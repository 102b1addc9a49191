// Fuzz target for the macro files (gump/desktop/macros.h): the input up to its first byte 0 is
// "keynames.txt" and the rest "macros.txt"; what was read is written again with the same key names
// and must read back to the same macros.
#include "gump/desktop/macros.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t keyBytes = split ? static_cast<size_t>(split - data) : 0;
    KeyNameTable names = ParseKeyNames(std::string(reinterpret_cast<const char*>(data), keyBytes));
    size_t rest = split ? keyBytes + 1 : 0;
    std::string text(reinterpret_cast<const char*>(data) + rest, size - rest);
    std::vector<KeyMacro> macros = ParseMacros(text, names, "fuzz");
    for (const KeyMacro& m : macros)
        if (m.actionCount < 0 || m.actionCount > kMacroActions) std::abort();
    // A header longer than a line holds cannot be read back: only lists of short key names must.
    for (const KeyMacro& m : macros)
        if (MacroKeyName(names, m.scanCode >> 16).size() > 300) return 0;
    std::vector<KeyMacro> again = ParseMacros(WriteMacros(macros, names), names, "fuzz");
    if (again.size() != macros.size()) std::abort();
    // Every action reads back in its slot; one the table does not name is written as its line was
    // read, so it reads back as that same line.
    for (size_t i = 0; i < macros.size(); ++i) {
        if (MacroKeyName(names, again[i].scanCode >> 16) != MacroKeyName(names, macros[i].scanCode >> 16) ||
            again[i].ctrl != macros[i].ctrl || again[i].actionCount != macros[i].actionCount)
            std::abort();
        for (int j = 0; j < macros[i].actionCount; ++j) {
            const MacroAction& read = macros[i].actions[j];
            const MacroAction& back = again[i].actions[j];
            if (back.kind != read.kind) std::abort();
            if (read.kind == 0 && back.text != read.text) std::abort();
        }
    }
    return 0;
}
