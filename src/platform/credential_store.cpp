// libsecret (with GLib, GIO and libgcrypt) is loaded with dlopen at the first question to the
// Secret Service, so a start that never asks does not pay for linking it; without it nothing is
// remembered, as without a store.
#include "platform/credential_store.h"

#include "platform/system.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <string>

#include <libsecret/secret.h>

#ifndef ZQ_LIBSECRET_SONAME
// The build may name another library file.
#define ZQ_LIBSECRET_SONAME "libsecret-1.so.0"
#endif

namespace platform {

namespace {

// One list drives both the member declarations and the lookups, so a function added here is
// declared, looked up and required in one step.
#define ZQ_SECRET_FUNCTIONS(X)                                                                               \
    X(secret_service_get_sync) X(secret_password_storev_sync) X(secret_password_lookupv_sync)               \
    X(secret_password_clearv_sync) X(secret_password_free) X(g_error_free) X(g_object_unref) X(g_hash_table_new) \
    X(g_hash_table_insert) X(g_hash_table_unref) X(g_str_hash) X(g_str_equal)

// The functions of libsecret and GLib the store calls, looked up once per process (GLib's through
// libsecret, which links it).
struct SecretApi {
// Taking the type from the header's declaration keeps each pointer's signature exact without
// linking the library.
#define ZQ_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
    ZQ_SECRET_FUNCTIONS(ZQ_SECRET_MEMBER)
#undef ZQ_SECRET_MEMBER
};

// Null when libsecret or one of the functions is missing.
const SecretApi* secretApi()
{
    static std::once_flag once;
    static SecretApi api;
    static bool loaded = false;
    // A failed load is final too: call_once does not run this again, and later calls get null.
    std::call_once(once, [] {
        // RTLD_NOW makes an unresolved symbol fail here instead of in a later call.
        void* handle = dlopen(ZQ_LIBSECRET_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        bool complete = true;
#define ZQ_SECRET_LOOKUP(name)                                                \
    api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));    \
    complete = complete && api.name;
        ZQ_SECRET_FUNCTIONS(ZQ_SECRET_LOOKUP)
#undef ZQ_SECRET_LOOKUP
        loaded = complete;  // the library stays loaded for the rest of the process
    });
    // With one name missing the table is partly filled, so it is handed out only when complete.
    return loaded ? &api : nullptr;
}

// Guards the memory store, its mode and the probe results. The public methods take it and hold it
// through the Secret Service calls; the helpers here expect it to be held already.
std::mutex g_mutex;
std::map<CredentialStore::Attributes, std::string> g_memory;
CredentialStore::MemoryMode g_memoryMode = CredentialStore::MemoryMode::Works;

const SecretSchema* schema()
{
    // libsecret checks attribute names against this list, so a new name used in Attributes must be
    // added here. The null name ends the list.
    static const SecretSchema s = {"org.orvane.zq.Password",
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"shard", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"character", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Asked on every call, so a headless run does not reach the user's real store.
bool useMemory() { return backendKind() == BackendKind::Headless; }

// Without a session bus libsecret would try to start one; a client without a desktop session
// simply has no store.
bool sessionBusPresent()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus && *bus;
}

GHashTable* toTable(const SecretApi& api, const CredentialStore::Attributes& id)
{
    GHashTable* table = api.g_hash_table_new(api.g_str_hash, api.g_str_equal);
    // The table borrows the map's strings and has no functions to free them, so id must outlive
    // the table. Binding by reference matters: pointers into copies would dangle after each turn.
    for (const auto& [k, v] : id)
        api.g_hash_table_insert(table, const_cast<char*>(k.c_str()), const_cast<char*>(v.c_str()));
    return table;
}

// One probe per run: a store that did not answer once is not asked again.
bool g_probed = false;
bool g_secretServiceWorks = false;

bool secretServiceWorks()
{
    if (g_probed) return g_secretServiceWorks;
    // Set before the checks, so that each early return below is remembered as a no.
    g_probed = true;
    if (!sessionBusPresent()) return false;
    const SecretApi* api = secretApi();
    if (!api) return false;
    GError* error = nullptr;
    SecretService* service = api->secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) api->g_error_free(error);
    // Only the answer is kept; the password calls pass no service of their own.
    if (service) api->g_object_unref(service);
    g_secretServiceWorks = service != nullptr;
    return g_secretServiceWorks;
}
}  // namespace

bool CredentialStore::available()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Refuses still counts as available: the store is there but rejects writes.
    if (useMemory()) return g_memoryMode != MemoryMode::Absent;
    return secretServiceWorks();
}

bool CredentialStore::store(const Attributes& id, const std::string& secret)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (useMemory()) {
        if (g_memoryMode != MemoryMode::Works) return false;
        g_memory[id] = secret;
        return true;
    }
    if (!secretServiceWorks()) return false;
    // Not null here: the probe succeeds only after secretApi returned the table.
    const SecretApi& api = *secretApi();
    GHashTable* attrs = toTable(api, id);
    GError* error = nullptr;
    // An item with the same attributes is replaced, as in the memory store.
    gboolean ok = api.secret_password_storev_sync(schema(), attrs, SECRET_COLLECTION_DEFAULT, "Orvane Online password",
                                                  secret.c_str(), nullptr, &error);
    api.g_hash_table_unref(attrs);
    if (error) api.g_error_free(error);
    return ok;
}

std::optional<std::string> CredentialStore::lookup(const Attributes& id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (useMemory()) {
        // Refuses does not stop reading, so secrets kept before the switch can still be found.
        if (g_memoryMode == MemoryMode::Absent) return std::nullopt;
        auto it = g_memory.find(id);
        if (it == g_memory.end()) return std::nullopt;
        return it->second;
    }
    if (!secretServiceWorks()) return std::nullopt;
    const SecretApi& api = *secretApi();
    GHashTable* attrs = toTable(api, id);
    GError* error = nullptr;
    gchar* found = api.secret_password_lookupv_sync(schema(), attrs, nullptr, &error);
    api.g_hash_table_unref(attrs);
    if (error) api.g_error_free(error);
    // Null stands for a failure as well as for no match; the caller sees no difference.
    if (!found) return std::nullopt;
    std::string value(found);
    // libsecret's own buffer goes back through its matching free function, after the copy was
    // made.
    api.secret_password_free(found);
    return value;
}

bool CredentialStore::erase(const Attributes& id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (useMemory()) {
        if (g_memoryMode != MemoryMode::Works) return false;
        // Erasing an id that is not there also succeeds.
        g_memory.erase(id);
        return true;
    }
    if (!secretServiceWorks()) return false;
    const SecretApi& api = *secretApi();
    GHashTable* attrs = toTable(api, id);
    GError* error = nullptr;
    api.secret_password_clearv_sync(schema(), attrs, nullptr, &error);
    api.g_hash_table_unref(attrs);
    // The call's return value is false when nothing matched as well, so success is judged by the
    // error alone. That agrees with the memory store.
    bool ok = error == nullptr;
    if (error) api.g_error_free(error);
    return ok;
}

void CredentialStore::setMemoryMode(MemoryMode mode)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_memoryMode = mode;
}

void CredentialStore::resetMemoryStore()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_memory.clear();
    g_memoryMode = MemoryMode::Works;
}

}  // namespace platform
