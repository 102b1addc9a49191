/*
 * Keeps the process's single set of key material and replaces it as a whole. The two folder
 * searches end in loadFile(), which reads the bytes, has parse() check them into a local object
 * and passes the result to install(); a search that finds nothing goes through missingFrom(). A
 * failed load changes only the recorded status: material installed earlier stays current and the
 * generation stays put. Code that derives data from current() compares generation() to learn that
 * it must derive it again.
 */
#include "net/key_material.h"

#include "base/report.h"
#include "data/filemanager.h"
#include "platform/file_io.h"

#include <iterator>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<NetKeyMaterial> g_material;
unsigned g_generation = 0;
KeyFileStatus g_lastStatus = KeyFileStatus::Missing;

constexpr char kMagic[8] = {'Z', 'Q', 'N', 'E', 'T', 'K', 'E', 'Y'};

// A failed read leaves p and left alone and clears ok, which nothing sets again, so a run of reads
// needs only one test at the end. u16() and u32() then yield 0.
struct LittleEndianReader {
    const uint8_t* p;
    size_t left;
    bool ok = true;

    void bytes(uint8_t* out, size_t n)
    {
        if (n > left) {
            ok = false;
            return;
        }
        for (size_t i = 0; i < n; ++i) out[i] = p[i];
        p += n;
        left -= n;
    }
    uint16_t u16()
    {
        uint8_t b[2] = {};
        bytes(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t u32()
    {
        uint8_t b[4] = {};
        bytes(b, 4);
        // Each byte is widened to unsigned before its shift; as a plain int, b[3] << 24 could
        // reach the sign bit.
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
               (static_cast<uint32_t>(b[3]) << 24);
    }
};

}  // namespace

namespace NetKeys {

bool parse(const uint8_t* data, size_t length, NetKeyMaterial& out, std::string& why)
{
    if (length != kKeyFileSize) {
        why = "it is " + std::to_string(length) + " bytes long, not " + std::to_string(kKeyFileSize);
        return false;
    }
    LittleEndianReader r{data, length};
    uint8_t magic[8];
    r.bytes(magic, sizeof magic);
    for (size_t i = 0; i < sizeof magic; ++i) {
        if (magic[i] != static_cast<uint8_t>(kMagic[i])) {
            why = "it does not begin with ZQNETKEY";
            return false;
        }
    }
    uint16_t version = r.u16();
    // Steps over the field after the version, so that the keys are read from offset 12; its value
    // is not examined.
    r.u16();
    if (version != 1) {
        why = "its version is " + std::to_string(version) + ", not 1";
        return false;
    }
    // Filled apart from out, which therefore keeps its old contents on every failure.
    NetKeyMaterial m;
    for (auto& key : m.keys) r.bytes(key, sizeof key);
    for (auto& iv : m.firstIv) r.bytes(iv, sizeof iv);
    for (auto& iv : m.secondIv) r.bytes(iv, sizeof iv);
    for (auto& mask : m.masks) mask = r.u16();
    for (auto& step : m.steps) step = r.u32();
    m.firstKey = r.u32();
    m.bytesPerKey = r.u32();
    m.keyStep = r.u32();
    m.keyCount = r.u32();
    m.leadIn = r.u32();
    // The reads add up to 12 + 150 + 800 + 8 + 12 + 20 = 1002 bytes, so after the length check
    // this fires only if the layout and kKeyFileSize drift apart.
    if (!r.ok) {
        why = "it is truncated";
        return false;
    }
    if (m.firstKey >= kGameStreamKeys) {
        why = "its first key index is out of range";
        return false;
    }
    // encipherGameStream() takes the key index modulo this, so 0 would divide by zero.
    if (m.keyCount < 1 || m.keyCount > kGameStreamKeys) {
        why = "its key count is out of range";
        return false;
    }
    // With 0 bytes per key encipherGameStream() would never advance; the upper limit keeps its
    // int32_t count from overflowing.
    if (m.bytesPerKey < 1 || m.bytesPerKey > 0x7FFFFFFFu) {
        why = "its byte count per key is out of range";
        return false;
    }
    out = m;
    return true;
}

KeyFileStatus loadFile(const std::string& path)
{
    // More than a key file holds is read only to be refused as damaged.
    std::vector<uint8_t> bytes;
    if (!platform::readWholeFile(path, bytes, 64 * 1024)) {
        ZQReport::warning("NetKeys::loadFile: there is no key file '%s'; the client cannot connect to a server.\n",
                          path.c_str());
        g_lastStatus = KeyFileStatus::Missing;
        return g_lastStatus;
    }
    NetKeyMaterial material;
    std::string why;
    if (!parse(bytes.data(), bytes.size(), material, why)) {
        ZQReport::error("NetKeys::loadFile: the key file '%s' is damaged: %s.\n", path.c_str(), why.c_str());
        g_lastStatus = KeyFileStatus::Damaged;
        return g_lastStatus;
    }
    install(material);
    ZQReport::message("NetKeys::loadFile: read the key file '%s'.\n", path.c_str());
    g_lastStatus = KeyFileStatus::Loaded;
    return g_lastStatus;
}

namespace {
KeyFileStatus missingFrom(const std::string& where)
{
    ZQReport::warning("NetKeys: there is no key file \"%s\" in %s; the client cannot connect to a server.\n",
                      kKeyFileName, where.c_str());
    g_lastStatus = KeyFileStatus::Missing;
    return g_lastStatus;
}
}  // namespace

KeyFileStatus loadFromInstallFolders()
{
    std::string path = FileManager::findInInstallFolders(kKeyFileName);
    if (path.empty()) return missingFrom(std::string("the install folder '") + FileManager::getHDPath() + "'");
    return loadFile(path);
}

KeyFileStatus loadFromInstallFolder(const std::string& installDir)
{
    std::string path = installDir.empty() ? std::string() : FileManager::findIgnoringCase(installDir, kKeyFileName);
    if (path.empty()) return missingFrom("'" + installDir + "'");
    return loadFile(path);
}

const NetKeyMaterial* current() { return g_material.get(); }

void install(const NetKeyMaterial& material)
{
    // The old object is freed here, so pointers obtained from current() before this call dangle
    // afterwards.
    g_material = std::make_unique<NetKeyMaterial>(material);
    g_lastStatus = KeyFileStatus::Loaded;
    ++g_generation;
}

void clear()
{
    g_material.reset();
    g_lastStatus = KeyFileStatus::Missing;
    ++g_generation;
}

unsigned generation() { return g_generation; }

KeyFileStatus lastStatus() { return g_lastStatus; }

}  // namespace NetKeys
