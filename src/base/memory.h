// The memory manager: tagged heap allocation with logged failures, and the validation word that
// every live gump and draw item carries.
#pragma once

#include <cstddef>
#include <cstdint>

class MemoryManager {
public:
    static constexpr uint32_t VALID_OBJECT_BIT_PATTERN = 0xFEEDBEEF;
    static constexpr uint32_t FREED_BIT_PATTERN = 0xDDDDDDDD;

    static void start();
    static void shutdown();

    // Allocates size bytes; the tag names the owner and use and is not stored. A size of 0 or less is
    // an error report (the allocation is still tried, as one byte); a failed allocation is fatal.
    static void* GetMem(long size, const char* tag = nullptr);
    // The same, the bytes all zero. A large block comes zero from the system and is not written
    // here, so that its pages are only made when something touches them.
    static void* GetZeroedMem(long size, const char* tag = nullptr);
    // Frees a block from GetMem or GetZeroedMem; null and the freed pattern are ignored.
    static void FreeMem(void* pointer, const char* tag = nullptr);

    // Checks a live object: not null, not the freed pattern, and its validation word intact.
    // Reports a warning naming the caller's file and line and returns false otherwise.
    static bool validateRawPointer(const void* pointer, const uint32_t* validationWord, const char* sourceFile,
                                   int line);

    static bool isStarted();
};

// True when the pointer is neither null nor the freed pattern.
bool IsValidPointer(const void* pointer);

// Base of every object that carries the validation word (gumps, draw items). The word is set while
// the object lives and overwritten by its destructor.
class ValidatedObject {
public:
    ValidatedObject() = default;
    ValidatedObject(const ValidatedObject&) : m_validationWord(MemoryManager::VALID_OBJECT_BIT_PATTERN) {}
    ValidatedObject& operator=(const ValidatedObject&) { return *this; }
    // A volatile store, so that the compiler cannot drop it as a write to a dying object.
    ~ValidatedObject() { *static_cast<volatile uint32_t*>(&m_validationWord) = MemoryManager::FREED_BIT_PATTERN; }

    const uint32_t* validationWordAddress() const { return &m_validationWord; }

private:
    uint32_t m_validationWord = MemoryManager::VALID_OBJECT_BIT_PATTERN;
};

// Validates a pointer to a ValidatedObject (or null) and names the calling line in the report.
template <class T>
bool validateObject(const T* p, const char* sourceFile, int line)
{
    const void* raw = p;
    return MemoryManager::validateRawPointer(raw, IsValidPointer(raw) ? p->validationWordAddress() : nullptr,
                                             sourceFile, line);
}
#define ZQ_VALIDATE(p) validateObject((p), __FILE__, __LINE__)

// The debug object list: a list of registered objects that a debugger can walk. It is made empty at
// start-up and released at exit; nothing in the client registers objects in it today.
class DebugObjectList {
public:
    static void create();
    static void release();
    static bool exists();
};
