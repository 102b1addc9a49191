#include "platform/mapped_file.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::MappedFile;

TEST(MappedFile, ReadOnlyMappingShowsTheWholeFile)
{
    testkit::TempDir dir;
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(testkit::writeBinaryFile(dir.file("a.mul"), bytes));

    auto m = MappedFile::openReadOnly(dir.file("a.mul"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), bytes.size());
    EXPECT_FALSE(m->writable());
    EXPECT_EQ(m->writableData(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(m->data(), m->data() + m->size()), bytes);
    EXPECT_FALSE(m->damaged());
}

TEST(MappedFile, FailuresNameTheirStage)
{
    testkit::TempDir dir;
    ASSERT_TRUE(testkit::writeBinaryFile(dir.file("empty.mul"), {}));
    struct Case {
        std::string path;
        MappedFile::Stage stage;
        int error;
    } cases[] = {
        {dir.file("missing.mul"), MappedFile::Stage::Open, ENOENT},
        {dir.path(), MappedFile::Stage::Open, EISDIR},
        {dir.file("empty.mul"), MappedFile::Stage::Map, EINVAL},  // an empty file cannot be mapped
    };
    for (const Case& c : cases) {
        MappedFile::Failure failure;
        EXPECT_FALSE(MappedFile::openReadOnly(c.path, &failure)) << c.path;
        EXPECT_EQ(failure.stage, c.stage) << c.path;
        EXPECT_EQ(failure.error, c.error) << c.path;
        EXPECT_FALSE(failure.outOfMemory);
    }
}

TEST(MappedFile, WritableMappingReservesItsBlocksAndWritesBack)
{
    testkit::TempDir dir;
    const uint64_t size = 3 * 1000 * 1000;
    std::string path = dir.file("cache0.zq");
    {
        auto m = MappedFile::openReadWrite(path, size);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->size(), size);
        ASSERT_NE(m->writableData(), nullptr);
        // New space reads as zeros, and it is really allocated: not a sparse file.
        EXPECT_EQ(m->data()[0], 0);
        EXPECT_EQ(m->data()[size - 1], 0);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(static_cast<uint64_t>(st.st_size), size);
        EXPECT_GE(static_cast<uint64_t>(st.st_blocks) * 512, size);

        m->writableData()[17] = 0x5A;
        m->writableData()[size - 1] = 0xA5;
        EXPECT_TRUE(m->flush());
    }
    std::vector<uint8_t> back = testkit::readBinaryFile(path);
    ASSERT_EQ(back.size(), size);
    EXPECT_EQ(back[17], 0x5A);
    EXPECT_EQ(back[size - 1], 0xA5);
}

TEST(MappedFile, FileThatShrinksUnderTheMappingReadsAsZerosInsteadOfCrashing)
{
    testkit::TempDir dir;
    long page = ::sysconf(_SC_PAGESIZE);
    std::vector<uint8_t> bytes(static_cast<size_t>(page) * 4, 0xAB);
    std::string path = dir.file("shrinks.mul");
    ASSERT_TRUE(testkit::writeBinaryFile(path, bytes));
    auto m = MappedFile::openReadOnly(path);
    ASSERT_TRUE(m);
    const volatile uint8_t* p = m->data();
    EXPECT_EQ(p[0], 0xAB);

    // Another program cuts the file to one page while it is mapped.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(page));
    EXPECT_EQ(p[3 * page + 5], 0);  // without the repair this access is a SIGBUS
    EXPECT_TRUE(m->damaged());
    EXPECT_EQ(p[0], 0xAB);          // what the file still holds reads as before
    EXPECT_EQ(p[2 * page], 0);
}

TEST(MappedFile, UnrelatedBusErrorsStillEndTheProcess)
{
    // The repair covers only the layer's own mappings; any other bus error goes to the handler
    // that was there before (the default action, or a sanitizer's report) and ends the process.
    auto keep = MappedFile::openReadOnly("/proc/self/exe");
    ASSERT_TRUE(keep);
    EXPECT_DEATH(::raise(SIGBUS), "");
}

}  // namespace
