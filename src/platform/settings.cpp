/*
 * Keeps string pairs in two maps under one mutex: stored values, loaded from a text file on first
 * need, and overrides, which lookups consult first and saving ignores. A change to the stored map
 * rewrites the whole file, one key=value line per pair. The functions ending in Locked expect the
 * caller to hold the mutex, since a std::mutex must not be locked twice by one thread. Unless the
 * sdl backend runs, loading and saving touch no file.
 */
#include "platform/settings.h"

#include "platform/atomic_file.h"
#include "platform/dirs.h"
#include "platform/file_io.h"
#include "platform/system.h"

#include <cstdio>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace platform {

namespace {
std::mutex g_mutex;
bool g_loaded = false;
std::map<std::string, std::string> g_values;
std::map<std::string, std::string> g_overrides;

bool persistent() { return backendKind() == BackendKind::Sdl; }

std::string storePath()
{
    std::string dir = userDir(UserDir::Config);
    return dir.empty() ? std::string() : joinPath(dir, "settings");
}

// Values are kept on one line: backslash, newline and carriage return are escaped.
std::string escape(const std::string& v)
{
    std::string out;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Undoes escape() pairwise, so an escaped backslash followed by a plain n comes back as those two
// characters, not as a newline. A lone backslash at the end is kept as it is.
std::string unescape(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

void loadLocked()
{
    if (g_loaded) return;
    // Set before reading, so a missing or unreadable file counts as an empty store and is not
    // tried again until reload().
    g_loaded = true;
    g_values.clear();
    if (!persistent()) return;
    std::string text;
    readWholeFile(storePath(), text);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        // The first equals sign splits the line: "a=b=c" is key "a" with value "b=c". Lines
        // without one, or with an empty key, are skipped.
        if (eq == std::string::npos || eq == 0) continue;
        g_values[line.substr(0, eq)] = unescape(line.substr(eq + 1));
    }
}

// Writes the store to a temporary file beside it and renames it over the old one.
bool saveLocked()
{
    if (!persistent()) return true;
    std::string path = storePath();
    if (path.empty()) return false;
    std::string text;
    for (const auto& [k, v] : g_values) text += k + '=' + escape(v) + '\n';
    return writeFileAtomic(path, text);
}

// Keys go to the file unescaped, so one holding an equals sign or a newline would read back as
// something else.
bool validKey(const std::string& key)
{
    return !key.empty() && key.find('=') == std::string::npos && key.find('\n') == std::string::npos;
}
}  // namespace

std::optional<std::string> Settings::get(const std::string& key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (auto it = g_overrides.find(key); it != g_overrides.end()) return it->second;
    loadLocked();
    if (auto it = g_values.find(key); it != g_values.end()) return it->second;
    return std::nullopt;
}

bool Settings::set(const std::string& key, const std::string& value)
{
    if (!validKey(key)) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    loadLocked();
    g_values[key] = value;
    return saveLocked();
}

bool Settings::remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    loadLocked();
    if (g_values.erase(key) == 0) return true;
    return saveLocked();
}

void Settings::setOverride(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_overrides[key] = value;
}

std::map<std::string, std::string> Settings::all()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    loadLocked();
    return g_values;
}

void Settings::reload()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The old values stay until the next loadLocked() clears them. In memory-only mode nothing is
    // read back, so they are then gone.
    g_loaded = false;
}

void Settings::forgetOverrides()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_overrides.clear();
}

}  // namespace platform
