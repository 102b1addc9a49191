// The settings store: a small key/value store in place of the registry keys of the install path
// ("ExePath", "InstCDPath") and the hardware profile ("HWProfile/<value>"). The sdl backend keeps it
// as the text file "settings" in the config folder; the headless backend keeps it in memory only.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform {

class Settings {
public:
    // The value of key, or nothing. An override (see setOverride) wins over the stored value.
    static std::optional<std::string> get(const std::string& key);
    // Stores the value; false when the store could not be written (the value is kept in memory).
    static bool set(const std::string& key, const std::string& value);
    static bool remove(const std::string& key);
    // A value for this run only, never written (the --data option sets "ExePath" this way).
    static void setOverride(const std::string& key, const std::string& value);
    // Every stored key with its value.
    static std::map<std::string, std::string> all();
    // Forgets what was loaded, so that the next call reads the store again (tests).
    static void reload();
    // Forgets every override (tests that share a process).
    static void forgetOverrides();
};

}  // namespace platform
