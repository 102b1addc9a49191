// The user's language as the system names it (for example "de_DE.UTF-8"), from the locale
// environment; empty when none is set or it is the plain "C"/"POSIX" locale.
#pragma once

#include <string>

namespace platform {

std::string systemLocale();

}  // namespace platform
