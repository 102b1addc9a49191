/*
 * Checks the two kinds of file view: one opened on an existing file for reading, the other created
 * with a given size and written back. A view is made with a path, mapped by Open, which returns
 * its first byte or null, and released by Close or its destructor. Failures to open also leave a
 * message box, which the platform layer records for the test to read.
 */
#include "data/mmf.h"

#include "base/report.h"
#include "platform/message_box.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

std::string log() { return testkit::readTextFile(ZQReport::log().currentPath()); }

TEST(CMMF, EmptyNameGivesNullWithoutABox)
{
    CMMF m("");
    EXPECT_EQ(m.Open(), nullptr);
    EXPECT_TRUE(platform::recordedMessageBoxes().empty());
    m.Close();  // never mapped: nothing to do
}

TEST(CMMF, FailuresShowTheMmfErrorBox)
{
    testkit::TempDir dir;
    // A file of no bytes exists but cannot be mapped, so it fails one step later than the missing
    // file: error 2 is ENOENT, 22 is EINVAL.
    ASSERT_TRUE(testkit::writeBinaryFile(dir.file("empty.mul"), {}));
    CMMF missing(dir.file("missing.mul").c_str());
    EXPECT_EQ(missing.Open(), nullptr);
    CMMF empty(dir.file("empty.mul").c_str());
    EXPECT_EQ(empty.Open(), nullptr);
    auto boxes = platform::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "MMF Error");
    EXPECT_EQ(boxes[0].text, "Failed to open mmf " + dir.file("missing.mul") + ": Error 2.");
    EXPECT_EQ(boxes[1].text, "Failed to create mapping for mmf " + dir.file("empty.mul") + ": Error 22.");
}

TEST(CMMF, ReadCopiesOnlyWhatIsInsideTheFile)
{
    ZQReport::start();
    testkit::TempDir dir;
    ASSERT_TRUE(testkit::writeBinaryFile(dir.file("a.mul"), {1, 2, 3, 4, 5, 6, 7, 8}));
    CMMF m(dir.file("a.mul").c_str());
    ASSERT_NE(m.Open(), nullptr);
    EXPECT_EQ(m.Size(), 8u);
    uint8_t out[8] = {};
    // Offset 5 and length 3 cover the last three bytes, 6, 7 and 8, ending exactly at the file's
    // size.
    EXPECT_EQ(m.Read(5, 3, out), 3);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[2], 8);
    // Each range is refused whole: 6 + 3 ends one byte past the end, 9 starts beyond it even for
    // no bytes, and 1 + INT64_MAX would overflow if simply added.
    for (auto [offset, length] : {std::pair<int64_t, int64_t>{6, 3}, {-1, 2}, {0, -1}, {9, 0}, {1, INT64_MAX}})
        EXPECT_EQ(m.Read(offset, length, out), 0) << offset << " " << length;
    EXPECT_NE(log().find("CMMF::Read: 3 bytes at 6 are not inside"), std::string::npos);

    // A view can be opened again after Close (the data cache does so around its writes).
    m.Close();
    EXPECT_EQ(m.Base(), nullptr);
    // The file grows from 8 to 10 bytes while unmapped, so Open has to measure it again.
    ASSERT_TRUE(testkit::writeBinaryFile(dir.file("a.mul"), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
    ASSERT_NE(m.Open(), nullptr);
    EXPECT_EQ(m.Size(), 10u);
}

TEST(CMMF_Wr, DestroyingItWritesTheViewBackToTheFile)
{
    testkit::TempDir dir;
    std::string path = dir.file("scratch.zq");
    {
        // The inner scope ends the view's life before the file is read back.
        CMMF_Wr w(path.c_str(), 100000);
        uint8_t* p = w.Open();
        ASSERT_NE(p, nullptr);
        p[0] = 0x11;
        p[99999] = 0x22;
    }
    std::vector<uint8_t> back = testkit::readBinaryFile(path);
    ASSERT_EQ(back.size(), 100000u);
    EXPECT_EQ(back[0], 0x11);
    EXPECT_EQ(back[99999], 0x22);
    // Bytes never written read as zero.
    EXPECT_EQ(back[500], 0);
}

TEST(CMMF_Wr, FolderThatCannotHoldTheFileShowsTheBox)
{
    CMMF_Wr w("/nonexistent-folder/scratch.zq", 1000);
    EXPECT_EQ(w.Open(), nullptr);
    auto boxes = platform::recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to open mmf_wr /nonexistent-folder/scratch.zq: Error 2.");
}

}  // namespace
