#include "platform/credential_store.h"

#include "platform/system.h"

#include <cstdlib>
#include <mutex>

#include <libsecret/secret.h>

namespace platform {

namespace {
std::mutex g_mutex;
std::map<CredentialStore::Attributes, std::string> g_memory;
CredentialStore::MemoryMode g_memoryMode = CredentialStore::MemoryMode::Works;

const SecretSchema* schema()
{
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

bool useMemory() { return backendKind() == BackendKind::Headless; }

// Without a session bus libsecret would try to start one; a client without a desktop session
// simply has no store.
bool sessionBusPresent()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus && *bus;
}

GHashTable* toTable(const CredentialStore::Attributes& id)
{
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    for (const auto& [k, v] : id) g_hash_table_insert(table, const_cast<char*>(k.c_str()), const_cast<char*>(v.c_str()));
    return table;
}

// One probe per run: a store that did not answer once is not asked again.
bool g_probed = false;
bool g_secretServiceWorks = false;

bool secretServiceWorks()
{
    if (g_probed) return g_secretServiceWorks;
    g_probed = true;
    if (!sessionBusPresent()) return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) g_error_free(error);
    if (service) g_object_unref(service);
    g_secretServiceWorks = service != nullptr;
    return g_secretServiceWorks;
}
}  // namespace

bool CredentialStore::available()
{
    std::lock_guard<std::mutex> lock(g_mutex);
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
    GHashTable* attrs = toTable(id);
    GError* error = nullptr;
    gboolean ok = secret_password_storev_sync(schema(), attrs, SECRET_COLLECTION_DEFAULT, "Orvane Online password",
                                              secret.c_str(), nullptr, &error);
    g_hash_table_unref(attrs);
    if (error) g_error_free(error);
    return ok;
}

std::optional<std::string> CredentialStore::lookup(const Attributes& id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (useMemory()) {
        if (g_memoryMode == MemoryMode::Absent) return std::nullopt;
        auto it = g_memory.find(id);
        if (it == g_memory.end()) return std::nullopt;
        return it->second;
    }
    if (!secretServiceWorks()) return std::nullopt;
    GHashTable* attrs = toTable(id);
    GError* error = nullptr;
    gchar* found = secret_password_lookupv_sync(schema(), attrs, nullptr, &error);
    g_hash_table_unref(attrs);
    if (error) g_error_free(error);
    if (!found) return std::nullopt;
    std::string value(found);
    secret_password_free(found);
    return value;
}

bool CredentialStore::erase(const Attributes& id)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (useMemory()) {
        if (g_memoryMode != MemoryMode::Works) return false;
        g_memory.erase(id);
        return true;
    }
    if (!secretServiceWorks()) return false;
    GHashTable* attrs = toTable(id);
    GError* error = nullptr;
    secret_password_clearv_sync(schema(), attrs, nullptr, &error);
    g_hash_table_unref(attrs);
    bool ok = error == nullptr;
    if (error) g_error_free(error);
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
