/*
 * Settles passwords between the configuration in memory, its files and the credential store.
 * Values met while a file is read wait in g_seen between beginPasswordRead and endPasswordRead;
 * the latter moves a non-empty one to the store and fetches the stored one for an empty one.
 * Writers go through storePasswordForWrite, which unscrambles before storing. Both paths name the
 * store's entry from config(), so the account, shard and character must be set before they run.
 */
#include "config/passwords.h"

#include "appstate/app.h"
#include "base/report.h"
#include "base/simplestring.h"
#include "config/config.h"
#include "config/config_file.h"
#include "platform/credential_store.h"

#include <vector>

namespace {

struct Seen {
    PasswordKey key;
    std::string value;
};
std::vector<Seen> g_seen;
bool g_warnedNoStore = false;

std::string& field(PasswordKey key)
{
    switch (key) {
    case PasswordKey::AcctPassword: return config().AcctPassword;
    case PasswordKey::Password: return config().Password;
    case PasswordKey::FilterPassword: break;
    }
    return config().FilterPassword;
}

// Storing, looking up and erasing all build the entry's name here, so a changed attribute would
// leave entries already stored unfound. Only the character password also depends on shard and
// character.
platform::CredentialStore::Attributes identity(PasswordKey key)
{
    platform::CredentialStore::Attributes id{{"key", passwordKeyName(key)}, {"account", config().AcctID}};
    if (key == PasswordKey::Password) {
        id["shard"] = config().ShardName;
        id["character"] = config().PlayerName;
    }
    return id;
}

// One flag for all three keys: after the first refusal, later ones are not logged, even for
// another password.
bool g_warnedRefused = false;

bool storeAvailable()
{
    if (platform::CredentialStore::available()) return true;
    if (!g_warnedNoStore) {
        g_warnedNoStore = true;
        ZQReport::warning("Passwords: no credential store answers (is a Secret Service running?); passwords are "
                          "not remembered, and a configuration file that holds one keeps it.\n");
    }
    return false;
}

// Puts a password into the store; false (said once in the log) when there is none or it refuses.
bool storePassword(PasswordKey key, const std::string& clear)
{
    if (!storeAvailable()) return false;
    if (platform::CredentialStore::store(identity(key), clear)) return true;
    if (!g_warnedRefused) {
        g_warnedRefused = true;
        ZQReport::warning("Passwords: the credential store refused the %s; it is not remembered, and a "
                          "configuration file that holds it keeps it.\n",
                          passwordKeyName(key));
    }
    return false;
}
}  // namespace

const char* passwordKeyName(PasswordKey key)
{
    switch (key) {
    case PasswordKey::AcctPassword: return "AcctPassword";
    case PasswordKey::Password: return "Password";
    case PasswordKey::FilterPassword: break;
    }
    return "FilterPassword";
}

bool passwordKeyOf(const char* configKey, PasswordKey& out)
{
    for (PasswordKey k : {PasswordKey::AcctPassword, PasswordKey::Password, PasswordKey::FilterPassword}) {
        if (equalsNoCase(configKey, passwordKeyName(k))) {
            out = k;
            return true;
        }
    }
    return false;
}

void beginPasswordRead() { g_seen.clear(); }

void passwordValueRead(PasswordKey key, const std::string& fileValue) { g_seen.push_back({key, fileValue}); }

bool endPasswordRead(const std::string& relPath)
{
    std::vector<Seen> seen;
    // The swap empties the shared list before the values are settled, so none is handled twice.
    seen.swap(g_seen);
    bool allMoved = true;
    for (const Seen& s : seen) {
        if (!s.value.empty()) {
            // A value written by an older client: use it, move it to the store, and blank its line
            // once the store has it.
            std::string clear = s.value;
            CApp::UnscrambleText(clear);
            // Set before the store is tried, so the password works in this run even when the store
            // refuses it.
            field(s.key) = clear;
            if (!storePassword(s.key, clear)) {
                allMoved = false;
                // Skips the blanking: the file's line is then the only lasting copy.
                continue;
            }
            blankKeyInConfigFile(relPath, passwordKeyName(s.key));
            ZQReport::message("Passwords: moved the %s of '%s' to the credential store.\n", passwordKeyName(s.key),
                              relPath.c_str());
        } else if (storeAvailable()) {
            // The field keeps its value when the store has no entry. A key that the file lacks is
            // not looked up at all.
            if (auto stored = platform::CredentialStore::lookup(identity(s.key))) field(s.key) = *stored;
        }
    }
    return allMoved;
}

bool storePasswordForWrite(PasswordKey key, const std::string& scrambledValue)
{
    if (scrambledValue.empty()) {
        // Only the account password is forgotten through an empty value; for the other two the
        // stored entry stays.
        if (key == PasswordKey::AcctPassword) forgetAccountPassword();
        return true;
    }
    std::string clear = scrambledValue;
    CApp::UnscrambleText(clear);
    return storePassword(key, clear);
}

void forgetAccountPassword()
{
    // Asks the store directly and not through storeAvailable, so forgetting logs no warning. The
    // entry erased is that of the AcctID now in config().
    if (platform::CredentialStore::available()) platform::CredentialStore::erase(identity(PasswordKey::AcctPassword));
}
