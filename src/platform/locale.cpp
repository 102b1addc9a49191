/*
 * Takes the first non-empty variable of LC_ALL, LC_MESSAGES and LANG; a plain C locale there ends
 * the search.
 */
#include "platform/locale.h"

#include <cstdlib>

namespace platform {

std::string systemLocale()
{
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        if (s == "C" || s == "POSIX" || s.rfind("C.", 0) == 0) return std::string();
        return s;
    }
    return std::string();
}

}  // namespace platform
