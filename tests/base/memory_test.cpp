/*
 * Exercises the memory manager, the validation of object pointers and the text monitor. Much of
 * the outcome shows only in the report log, so those tests start the log, note its path, act, stop
 * the log and then search the file. The log, manager and monitor are shared by the whole process,
 * so each test sets the state it needs.
 */
#include "base/memory.h"
#include "base/monitor.h"
#include "base/report.h"

#include "support/files.h"

#include <cstring>
#include <gtest/gtest.h>
#include <new>

namespace {

struct Probe : ValidatedObject {
    virtual ~Probe() = default;
    int payload = 7;
};

TEST(MemoryManager, FreeMemIgnoresNullAndTheFreedPattern)
{
    MemoryManager::FreeMem(nullptr, "test null");
    // This address is no real block but the value a pointer read out of freed memory would hold;
    // it must be ignored just as null is.
    MemoryManager::FreeMem(reinterpret_cast<void*>(uintptr_t{MemoryManager::FREED_BIT_PATTERN}), "test freed");
    void* p = MemoryManager::GetMem(16, "test block");
    ASSERT_NE(p, nullptr);
    MemoryManager::FreeMem(p, "test block");
}

TEST(MemoryManager, ValidateLiveAndDestroyedObjects)
{
    ZQReport::start();
    std::string path = ZQReport::log().currentPath();

    Probe* live = new Probe;
    EXPECT_TRUE(ZQ_VALIDATE(live));
    delete live;

    // A destroyed object in storage the test still owns: the destructor overwrote the word.
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    // The object is built in the test's own array, so it is ended by a direct destructor call and
    // its bytes can still be read afterwards, which is not so after delete.
    Probe* p = new (storage) Probe;
    p->~Probe();
    EXPECT_FALSE(ZQ_VALIDATE(p));

    // Memory filled the way a debug heap fills freed blocks.
    std::memset(storage, 0xDD, sizeof storage);
    EXPECT_FALSE(ZQ_VALIDATE(reinterpret_cast<Probe*>(storage)));

    // A block that never held such an object.
    std::memset(storage, 0, sizeof storage);
    EXPECT_FALSE(ZQ_VALIDATE(reinterpret_cast<Probe*>(storage)));

    const Probe* none = nullptr;
    EXPECT_FALSE(ZQ_VALIDATE(none));
    EXPECT_FALSE(IsValidPointer(nullptr));
    // Here the pointer itself carries the pattern, unlike above, where the memory behind it did.
    // The log tells them apart: one line names p, the other validation_code.
    EXPECT_FALSE(IsValidPointer(reinterpret_cast<void*>(uintptr_t{0xDDDDDDDD})));

    ZQReport::stop();
    std::string text = testkit::readTextFile(path);
    EXPECT_NE(text.find("validateRawPointer: p == 0xdddddddd, from file '"), std::string::npos);
    EXPECT_NE(text.find("validateRawPointer: validation_code != MemoryManager::VALID_OBJECT_BIT_PATTERN"),
              std::string::npos);
    EXPECT_NE(text.find("validateRawPointer: p == 0, from file '"), std::string::npos);
    EXPECT_NE(text.find("memory_test.cpp', line '"), std::string::npos);
}

TEST(MemoryManager, NonPositiveSizeIsAnErrorButStillAllocates)
{
    ZQReport::start();
    std::string path = ZQReport::log().currentPath();
    void* p = MemoryManager::GetMem(-5, "negative");
    // The caller gets a usable block in spite of the error, and has to free it like another.
    EXPECT_NE(p, nullptr);
    MemoryManager::FreeMem(p, "negative");
    ZQReport::stop();
    EXPECT_NE(testkit::readTextFile(path).find("ZQReport::error: MemoryManager::GetMem: size <= 0"),
              std::string::npos);
}

TEST(MemoryManager, StartAndShutdownLogTheirLines)
{
    ZQReport::start();
    std::string path = ZQReport::log().currentPath();
    ZQReport::setDebugging(true);  // the manager's lines are at the debug level
    MemoryManager::start();
    // The second start and the second shutdown must do nothing, so the log holds each line once.
    MemoryManager::start();
    MemoryManager::shutdown();
    MemoryManager::shutdown();
    ZQReport::stop();
    std::string text = testkit::readTextFile(path);
    size_t started = text.find("MemoryManager::started\n");
    ASSERT_NE(started, std::string::npos);
    EXPECT_EQ(text.find("MemoryManager::started\n", started + 1), std::string::npos);  // only the first time
    size_t report = text.find("MemoryManager::report:\n");
    ASSERT_NE(report, std::string::npos);
    EXPECT_EQ(text.find("MemoryManager::report:\n", report + 1), std::string::npos);  // only while started
}

TEST(MonochromeMonitor, ScrollsUpInModeTwoAndWrapsOtherwise)
{
    MonochromeMonitor::start();
    EXPECT_EQ(MonochromeMonitor::charAt(0, 0), ' ');
    EXPECT_EQ(MonochromeMonitor::cursorColumn(), 0);
    EXPECT_EQ(MonochromeMonitor::cursorLine(), 0);

    MonochromeMonitor::setMode(2);
    for (int line = 0; line < 25; ++line) {
        MonochromeMonitor::putchar(static_cast<char>('A' + line));
        MonochromeMonitor::putchar('\n');
    }
    // 25 lines written: the first scrolled off, the cursor sits on the last line.
    EXPECT_EQ(MonochromeMonitor::charAt(0, 0), 'B');
    EXPECT_EQ(MonochromeMonitor::charAt(0, 23), 'Y');
    EXPECT_EQ(MonochromeMonitor::charAt(0, 24), ' ');
    EXPECT_EQ(MonochromeMonitor::attributeAt(0, 0), 7);
    EXPECT_EQ(MonochromeMonitor::cursorLine(), 24);
    EXPECT_EQ(MonochromeMonitor::cursorColumn(), 0);

    MonochromeMonitor::setMode(1);
    MonochromeMonitor::putchar('\n');
    EXPECT_EQ(MonochromeMonitor::cursorLine(), 0);

    // 80 characters fill a line and move to the next one.
    for (int i = 0; i < 80; ++i) MonochromeMonitor::putchar('z');
    EXPECT_EQ(MonochromeMonitor::cursorLine(), 1);
    EXPECT_EQ(MonochromeMonitor::charAt(79, 0), 'z');
}

}  // namespace
