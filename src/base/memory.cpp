/*
 * Wraps malloc, calloc and free with size checks and reports, and tells live objects from released
 * ones by a validation word. Starting and stopping only set flags and write log lines; allocation
 * does not depend on them. The debug object list is separate state, a head pointer and a flag.
 */
#include "base/memory.h"

#include "base/report.h"

#include <cstdlib>

namespace {
bool g_started = false;
bool g_everStarted = false;

bool isFreedPattern(const void* p)
{
    // Compares the address itself, so nothing is dereferenced.
    return reinterpret_cast<uintptr_t>(p) == MemoryManager::FREED_BIT_PATTERN;
}
}  // namespace

void MemoryManager::start()
{
    ZQReport::debug("MemoryManager::start\n");
    // Logged once per process, because shutdown does not clear g_everStarted.
    if (!g_everStarted) ZQReport::debug("MemoryManager::started\n");
    g_everStarted = true;
    g_started = true;
}

void MemoryManager::shutdown()
{
    ZQReport::debug("MemoryManager::shutdown: stopping...\n");
    if (g_started) {
        ZQReport::debug("MemoryManager::report:\n");
        ZQReport::debug(" MemoryManager__OVERLOAD_GLOBAL_NEW_AND_DELETE not defined. nothing to report.\n");
        ZQReport::debug("MemoryManager::stopped.\n");
    }
    g_started = false;
}

bool MemoryManager::isStarted() { return g_started; }

void* MemoryManager::GetMem(long size, const char* /*tag*/)
{
    if (size <= 0) {
        ZQReport::error("MemoryManager::GetMem: size <= 0\n");
        size = 1;  // a negative size must never reach the allocator as a huge unsigned one
    }
    void* m = std::malloc(static_cast<size_t>(size));
    if (m == nullptr) ZQReport::fatal("MemoryManager::GetMem: m == 0\n");
    return m;
}

void* MemoryManager::GetZeroedMem(long size, const char* /*tag*/)
{
    if (size <= 0) {
        ZQReport::error("MemoryManager::GetZeroedMem: size <= 0\n");
        // calloc may return null for zero bytes, which the check below would take for a failed
        // allocation.
        size = 1;
    }
    void* m = std::calloc(1, static_cast<size_t>(size));
    if (m == nullptr) ZQReport::fatal("MemoryManager::GetZeroedMem: m == 0\n");
    return m;
}

void MemoryManager::FreeMem(void* pointer, const char* /*tag*/)
{
    // free accepts null by itself, but the freed pattern is no address from malloc and has to be
    // stopped here.
    if (!IsValidPointer(pointer)) return;
    std::free(pointer);
}

bool MemoryManager::validateRawPointer(const void* pointer, const uint32_t* validationWord, const char* sourceFile,
                                       int line)
{
    if (pointer == nullptr) {
        ZQReport::warning("MemoryManager::validateRawPointer: p == 0, from file '%s', line '%d'\n", sourceFile, line);
        return false;
    }
    // A word holding the freed pattern means the object's storage was released and filled.
    uint32_t word = (!isFreedPattern(pointer) && validationWord) ? *validationWord : FREED_BIT_PATTERN;
    // A pointer equal to the pattern and a missing validation word both arrive here as the
    // pattern, so neither is read through.
    if (word == FREED_BIT_PATTERN) {
        ZQReport::warning("MemoryManager::validateRawPointer: p == 0xdddddddd, from file '%s', line '%d'\n",
                          sourceFile, line);
        return false;
    }
    // Any other value means the word was overwritten or the pointer does not lead to a validated
    // object.
    if (word != VALID_OBJECT_BIT_PATTERN) {
        ZQReport::warning("MemoryManager::validateRawPointer: validation_code != "
                          "MemoryManager::VALID_OBJECT_BIT_PATTERN, from file '%s', line '%d'\n",
                          sourceFile, line);
        return false;
    }
    return true;
}

bool IsValidPointer(const void* pointer) { return pointer != nullptr && !isFreedPattern(pointer); }

namespace {
struct DebugObjectNode {
    DebugObjectNode* next;
    const void* object;
};
DebugObjectNode* g_debugObjects = nullptr;
bool g_debugListExists = false;
}  // namespace

void DebugObjectList::create()
{
    // Resets the head without deleting nodes, so a list with entries must go through release
    // first.
    g_debugObjects = nullptr;
    g_debugListExists = true;
}

void DebugObjectList::release()
{
    while (g_debugObjects) {
        // The link is read before the delete, as the node is gone afterwards.
        DebugObjectNode* next = g_debugObjects->next;
        delete g_debugObjects;
        g_debugObjects = next;
    }
    g_debugListExists = false;
}

bool DebugObjectList::exists() { return g_debugListExists; }
