#include "datafiles.h"

#include "base/options.h"
#include "base/report.h"
#include "config/config.h"
#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"

#include <climits>
#include <openssl/evp.h>

namespace {
// The cache the inspector makes when a second folder is given (megabytes).
constexpr int32_t kInspectCacheSize = 8;
}  // namespace

namespace {
bool parseInt32(const std::string& text, int32_t& out)
{
    long long v = 0;
    if (!parseInteger(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}
}  // namespace

bool parseFileArguments(const InspectArgs& given, const char* verb, DataFolders& folders, int32_t& fileId,
                        int32_t& n)
{
    InspectArgs args = given;
    folders.data = takeOption(args, "--data");
    folders.cd = takeOption(args, "--cd");
    if (folders.data.empty()) {
        badArguments(verb, "--data DIR is required");
        return false;
    }
    if (args.size() != 2 || !parseInt32(args[0], fileId) || !parseInt32(args[1], n)) {
        badArguments(verb, "wants FILE_ID and N");
        return false;
    }
    return true;
}

void openDataFiles(const DataFolders& folders)
{
    // The client's own start-up of its data folders: the options name the install folder (the
    // language and configuration files are found through them), the file manager searches it.
    ClientOptions options = clientOptions();
    options.dataDir = folders.data;
    setClientOptions(options);
    ZQReport::start();
    FileManager::useInstallFolder(folders.data);
    if (!folders.cd.empty()) {
        // Files missing from the install folder come from the second one through the cache.
        FileManager::useCdFolder(folders.cd);
        dataSettings().hdConfig = HdConfig::CachedHD;
        dataSettings().CacheSize = kInspectCacheSize;
    }
    FileManager::startup();
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();
}

void closeDataFiles()
{
    CDHDCache::shutdown();
    FileManager::shutdown();
    ZQReport::stop();
}

std::string sha256Hex(const uint8_t* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    static const uint8_t none = 0;
    if (EVP_Digest(bytes ? bytes : &none, length, digest, &size, EVP_sha256(), nullptr) != 1) return std::string();
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}
