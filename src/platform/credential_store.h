// The protected per-user credential store for remembered passwords: the desktop's Secret Service
// (libsecret) in the sdl backend when one answers, memory only in the headless backend (tests).
// When no store answers nothing is remembered.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

class CredentialStore {
public:
    // What identifies one stored secret, e.g. {"key": "AcctPassword", "account": "name"}.
    using Attributes = std::map<std::string, std::string>;

    // True when secrets can be kept; false means nothing is remembered.
    static bool available();
    static bool store(const Attributes& id, const std::string& secret);
    static std::optional<std::string> lookup(const Attributes& id);
    static bool erase(const Attributes& id);

    // Tests: how the headless backend's memory store behaves (it works until told otherwise).
    enum class MemoryMode { Works, Absent, Refuses };
    static void setMemoryMode(MemoryMode mode);
    // Tests: the memory store as at the start of the process, empty and working.
    static void resetMemoryStore();
};

}  // namespace platform
