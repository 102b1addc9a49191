/*
 * Runs the file manager against real temporary folders: an install folder, a second ("CD") folder
 * and the config folder of the test environment. A test puts files down, brings the manager up on
 * those folders, opens files by relative name and compares the text read, the manager's record of
 * each name and the report log. The manager is reached through static calls, so its state would
 * carry over from one test to the next if the fixture did not shut it down. The folders are chosen
 * before startup, because the search paths are built from them.
 */
#include "data/filemanager.h"

#include "base/memory.h"
#include "base/report.h"

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_env.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class FileManagerTest : public testing::Test {
public:
    // gtest builds a new fixture object for each test, so both folders belong to one test and
    // nothing put there is seen by another.
    testkit::TempDir install{"zqinstall"};
    testkit::TempDir cd{"zqcd"};
    // Held without a closing "/", so the search path expected for it is this text plus "/".
    std::string config = testkit::configDir();

    // Starts the report log but not the manager: a test picks its folders first, and one test
    // depends on the manager still being down when it opens a file.
    void SetUp() override { ZQReport::start(); }
    // Also runs after a test that has shut the manager down itself, so shutdown has to accept a
    // second call.
    void TearDown() override { FileManager::shutdown(); }

    // Without the second folder, both that folder and its tutorial folder are absent from the
    // search paths.
    void start(bool withCd = true)
    {
        FileManager::useInstallFolder(install.path());
        if (withCd) FileManager::useCdFolder(cd.path());
        FileManager::startup();
    }
    // Makes the parent folders first, since opening a file for writing does not create them. The
    // ASSERT leaves this helper only; the calling test carries on with the failure recorded.
    static void put(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(testkit::writeTextFile(path, text));
    }
    // The whole content of a stream from its current position.
    static std::string slurp(std::FILE* f)
    {
        // Reads through the manager, so each call counts in the name's numreads, including the
        // last one that returns 0 and ends the loop. A file of 1 to 256 bytes therefore costs two
        // reads.
        std::string out;
        char buf[256];
        size_t n;
        while ((n = FileManager::read(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        return out;
    }
    static std::string readName(const char* name)
    {
        std::FILE* f = FileManager::open(name, "rb");
        if (!f) return "<none>";
        std::string text = slurp(f);
        FileManager::close(f);
        return text;
    }
    static std::string log() { return testkit::readTextFile(ZQReport::log().currentPath()); }
};

TEST_F(FileManagerTest, SearchPathsRunFromTheConfigFolderToTheTutorialFolders)
{
    start();
    // An ASSERT, because the lines below index the table up to 4.
    ASSERT_EQ(FileManager::numSearchPaths(), 5);
    EXPECT_EQ(FileManager::getSearchPath(0), config + "/");
    EXPECT_EQ(FileManager::getSearchPath(1), install.path() + "/");
    EXPECT_EQ(FileManager::getSearchPath(2), cd.path() + "/");
    EXPECT_EQ(FileManager::getSearchPath(3), install.path() + "/tutorial/");
    EXPECT_EQ(FileManager::getSearchPath(4), cd.path() + "/tutorial/");
    EXPECT_EQ(std::string(FileManager::getHDPath()), install.path() + "/");
    EXPECT_EQ(std::string(FileManager::getCDPath()), cd.path() + "/");

    // The names are spread so that the text read tells which path won: both.txt lies on paths 1
    // and 2, mine.txt on 0 and 1, t2.txt on 3 alone and t1.txt on 4 alone.
    put(install.file("both.txt"), "install");
    put(cd.file("both.txt"), "cd");
    put(cd.file("cdonly.txt"), "cd only");
    put(cd.file("tutorial/t1.txt"), "cd tutorial");
    put(install.file("tutorial/t2.txt"), "install tutorial");
    put(install.file("mine.txt"), "install");
    put(config + "/mine.txt", "config");
    EXPECT_EQ(readName("both.txt"), "install");
    EXPECT_EQ(readName("cdonly.txt"), "cd only");
    EXPECT_EQ(readName("t1.txt"), "cd tutorial");
    EXPECT_EQ(readName("t2.txt"), "install tutorial");
    EXPECT_EQ(readName("mine.txt"), "config");
    EXPECT_EQ(readName("nowhere.txt"), "<none>");
}

TEST_F(FileManagerTest, WithoutASecondFolderThereIsNoCdSearchPath)
{
    start(false);
    // The three left are the config folder, the install folder and the install's tutorial folder.
    EXPECT_EQ(FileManager::numSearchPaths(), 3);
    // An unset second folder reads as an empty string, not as null, and counts as a normal setup
    // that logs no error.
    EXPECT_STREQ(FileManager::getCDPath(), "");
    EXPECT_EQ(log().find("ZQReport::error"), std::string::npos) << log();
}

TEST_F(FileManagerTest, ConfiguredSearchPathsGetASeparatorAndTheTableHoldsTen)
{
    start();
    testkit::TempDir extra{"zqextra"};
    put(extra.file("x.txt"), "extra");
    FileManager::addSearchPath(extra.path().c_str());  // no trailing "/"
    EXPECT_EQ(FileManager::getSearchPath(5), extra.path() + "/");
    EXPECT_EQ(readName("x.txt"), "extra");
    // start() gave five paths and the extra folder made six, so i runs from 6 to 9 and fills the
    // table to exactly ten.
    for (int i = FileManager::numSearchPaths(); i < 10; ++i)
        FileManager::addSearchPath(("/tmp/p" + std::to_string(i)).c_str());
    EXPECT_EQ(FileManager::numSearchPaths(), 10);
    FileManager::addSearchPath("/tmp/one-too-many");
    EXPECT_EQ(FileManager::numSearchPaths(), 10);
    // The table is already full here, yet the message about the length is expected as well, so the
    // length has to be tested even when there is no room left.
    FileManager::addSearchPath(std::string(600, 'a').c_str());
    EXPECT_EQ(FileManager::numSearchPaths(), 10);
    EXPECT_NE(log().find("numSearchPaths >= MAX_SEARCH_PATHS"), std::string::npos);
    EXPECT_NE(log().find("strlen(new_path) >= SearchPathInfo::MAX_PATH_LENGTH"), std::string::npos);
}

TEST_F(FileManagerTest, NamesDifferingOnlyInCaseResolveDeterministically)
{
    start();
    put(install.file("Language/LangCode.IFF"), "one");
    put(install.file("Language/langcode.Iff"), "two");
    put(install.file("LANGUAGE/langcode.iff"), "three");
    // No exact match: the first name in sorted order at each step ("LANGUAGE" < "Language"); the
    // trace tells of the search.
    ZQReport::setDebugging(true);
    // Both parts need the search: no folder is spelled "language", and the backslash has to count
    // as a separator. Capital letters sort before small ones, so "LANGUAGE" is taken and its file
    // gives "three".
    EXPECT_EQ(readName("language\\langcode.iff"), "three");
    ZQReport::setDebugging(false);
    EXPECT_NE(log().find("ignoring case"), std::string::npos);
    // An exact match wins over any other spelling.
    put(install.file("Hues.MUL"), "capitals");
    // With both spellings present, sorted order alone would pick "Hues.MUL"; reading "exact" shows
    // that the exact name is tried before the sorted search.
    put(install.file("hues.mul"), "exact");
    EXPECT_EQ(readName("hues.mul"), "exact");
    // Takes a folder and a relative name and returns the full path as spelled on disk, or an empty
    // string when some part has no match.
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "language/LANGCODE.IFF"),
              install.file("LANGUAGE/langcode.iff"));
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "language/missing.iff"), "");
}

// The search that ignores case keeps a folder's names while the folder is unchanged: a name added,
// removed or renamed after a listing is seen by the next search, also when the listing was taken
// long after the folder's last change (and so was kept).
TEST_F(FileManagerTest, TheSearchIgnoringCaseSeesNamesAddedOrRemovedAfterItListedTheFolder)
{
    // The manager is not started in this test: the search works on the folder it is given and
    // needs no search paths.
    put(install.file("Skill01.ENU"), "one");
    const fs::path folder = install.path();
    // The folder last changed a minute ago: its listing is kept.
    auto settle = [&] { fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::minutes(1)); };
    // put() has just changed the folder, so its time is set back before the first listing is
    // taken.
    settle();
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "skill01.enu"), install.file("Skill01.ENU"));
    // A miss is asked for on purpose: the kept listing now lacks this name, and that answer must
    // not outlive the next change.
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "skill02.enu"), "");
    // Creating a file sets the folder's own modification time to now, which differs from the time
    // set by settle().
    put(install.file("SKILL02.enu"), "two");
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "skill02.enu"), install.file("SKILL02.enu"));
    // Set back again so that the next listing, which holds both names, is one that is kept and the
    // rename below has something to outdate.
    settle();
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "skill02.enu"), install.file("SKILL02.enu"));
    // The folder holds two names before and after a rename, so a count of names would not reveal
    // this change; the folder's time does.
    fs::rename(install.file("Skill01.ENU"), install.file("skill03.enu"));
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "SKILL01.enu"), "");
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "SKILL03.enu"), install.file("skill03.enu"));
    fs::remove(install.file("SKILL02.enu"));
    EXPECT_EQ(FileManager::findIgnoringCase(install.path(), "skill02.ENU"), "");
}

TEST_F(FileManagerTest, ANameOnceFoundIsReopenedFromTheSamePathWithAStreamOfItsOwn)
{
    start();
    put(install.file("hues.mul"), "install hues");
    std::FILE* first = FileManager::open("hues.mul", "rb");
    ASSERT_TRUE(first);
    put(config + "/hues.mul", "config hues");  // would now come first on the search paths
    // Another spelling of the name leads to the entry made by the first open, so the new copy in
    // the config folder is not considered.
    std::FILE* second = FileManager::open("Hues.MUL", "rb");
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // Counts names, not streams: two streams are open on one entry.
    EXPECT_EQ(FileManager::numOpenFiles(), 1);
    FileManager::FileInfo info;
    ASSERT_TRUE(FileManager::fileInfo("hues.mul", info));
    EXPECT_EQ(info.actualName, install.file("hues.mul"));
    EXPECT_EQ(info.timesOpened, 2);
    EXPECT_EQ(info.openStreams, 2);

    // The first holder's stream was not closed under it.
    EXPECT_EQ(slurp(first), "install hues");
    // Reading the first stream to its end and closing it must not move or close the second, which
    // still gives the whole text from its start.
    EXPECT_EQ(FileManager::close(first), 0);
    EXPECT_EQ(slurp(second), "install hues");
    FileManager::close(second);
    // The entry outlives its streams: after both are closed it still answers, with openStreams
    // back at 0.
    ASSERT_TRUE(FileManager::fileInfo("hues.mul", info));
    EXPECT_EQ(info.openStreams, 0);
    // Two slurps of two reads each: one that returns the 12 bytes of "install hues" and one that
    // returns 0.
    EXPECT_EQ(info.numreads, 4);
}

TEST_F(FileManagerTest, FileThatCannotBeReopenedIsAnError)
{
    start();
    put(install.file("gone.txt"), "x");
    std::FILE* f = FileManager::open("gone.txt", "rb");
    ASSERT_TRUE(f);
    // Closing the stream keeps the name's entry, which is what makes the next open a reopening
    // rather than a first search.
    FileManager::close(f);
    fs::remove(install.file("gone.txt"));
    EXPECT_EQ(FileManager::open("gone.txt", "rb"), nullptr);
    EXPECT_NE(log().find("was opened before, but cannot be opened again"), std::string::npos);
}

TEST_F(FileManagerTest, WrittenFilesGoToTheConfigFolderAndAreReadBackFromThere)
{
    start();
    put(install.file("zq.cfg"), "from the install");
    // This read ties the name to the install's file, so the write below has to move an existing
    // entry and not just create one.
    EXPECT_EQ(readName("zq.cfg"), "from the install");

    std::FILE* w = FileManager::open("zq.cfg", "wb");
    ASSERT_TRUE(w);
    FileManager::write("written", 1, 7, w);
    FileManager::close(w);
    // Read straight from disk, past the manager. The stream must be closed first, or the seven
    // bytes could still sit in its buffer.
    EXPECT_EQ(testkit::readTextFile(config + "/zq.cfg"), "written");
    EXPECT_EQ(testkit::readTextFile(install.file("zq.cfg")), "from the install");  // the data folder is untouched
    // The write moved the name to the config folder; a later read no longer goes to the path found
    // first.
    EXPECT_EQ(readName("zq.cfg"), "written");

    // An update of a file that only the install has works on a copy in the config folder.
    put(install.file("chardata.mul"), "0123456789");
    // "r+b" keeps the existing content, so the copy has to be complete before the write. Seeking
    // to 2 and writing "ab" replaces "23" and leaves the other eight bytes.
    std::FILE* u = FileManager::open("chardata.mul", "r+b");
    ASSERT_TRUE(u);
    FileManager::seek(u, 2, SEEK_SET);
    FileManager::write("ab", 1, 2, u);
    FileManager::close(u);
    EXPECT_EQ(testkit::readTextFile(config + "/chardata.mul"), "01ab456789");
    EXPECT_EQ(testkit::readTextFile(install.file("chardata.mul")), "0123456789");

    // Folders under the config folder are made as needed.
    std::FILE* d = FileManager::open("Desktop\\acct\\shard\\char\\layout.txt", "wb");
    ASSERT_TRUE(d);
    FileManager::close(d);
    // The backslashes of the given name became folder separators, and four levels of folders were
    // created for it.
    EXPECT_TRUE(testkit::fileExists(config + "/Desktop/acct/shard/char/layout.txt"));
}

TEST_F(FileManagerTest, NamesThatLeaveTheSearchPathsAreRefused)
{
    start();
    // The file really exists beside the install folder, so a null from open means that the name
    // was refused and not merely that nothing was found.
    put(install.path() + "/../secret.txt", "secret");
    // Covers both separators, a climb that starts below a subfolder, an absolute path and the
    // empty name.
    for (const char* name : {"../secret.txt", "..\\secret.txt", "a/../../secret.txt", "/etc/hostname", ""})
        EXPECT_EQ(FileManager::open(name, "rb"), nullptr) << name;
    // Writing is checked as well, since it takes its own route to the config folder.
    EXPECT_EQ(FileManager::open("../evil.txt", "wb"), nullptr);
    // This file lies outside the temporary folder, so it is removed by hand.
    fs::remove(install.path() + "/../secret.txt");
    // A "." part is harmless and is dropped, unlike the ".." parts above.
    EXPECT_EQ(FileManager::toRelativePath("language\\.\\x.iff"), "language/x.iff");
}

TEST_F(FileManagerTest, LoadKnowsItsBufferAndLeavesNoStreamOpen)
{
    start();
    put(install.file("ten.bin"), "0123456789");
    put(install.file("empty.bin"), "");

    // A null pointer asks load to allocate the buffer. The caller then owns it and gives it back
    // through MemoryManager.
    uint8_t* buffer = nullptr;
    EXPECT_EQ(FileManager::load("ten.bin", buffer), 10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "0123456789");
    MemoryManager::FreeMem(buffer, "FileManager::load");

    // With a buffer of its own the caller passes the size, and load compares it with the file's
    // length: 10 bytes do not fit in 4 but do fit in the 16 below.
    uint8_t small[4] = {};
    uint8_t* p = small;
    EXPECT_EQ(FileManager::load("ten.bin", p, sizeof small), 0);  // does not fit: nothing written
    EXPECT_EQ(small[0], 0);
    uint8_t big[16] = {};
    p = big;
    EXPECT_EQ(FileManager::load("ten.bin", p, sizeof big), 10);
    EXPECT_EQ(big[9], '9');

    // An empty file gives 0 and leaves the pointer null, so there is nothing to free. The return
    // value is the same for a missing file; the log line tells of the empty one.
    uint8_t* none = nullptr;
    EXPECT_EQ(FileManager::load("empty.bin", none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(log().find("FileManager::load: len=0.\n"), std::string::npos);
    EXPECT_EQ(FileManager::load("missing.bin", none), 0);

    // The stream must be closed on each way out of load, also when the file is empty or the buffer
    // is too small.
    for (const char* name : {"ten.bin", "empty.bin"}) {
        FileManager::FileInfo info;
        ASSERT_TRUE(FileManager::fileInfo(name, info));
        EXPECT_EQ(info.openStreams, 0) << name;
    }
}

TEST_F(FileManagerTest, ClosingAnUnknownStreamWarnsAndClosesNothing)
{
    start();
    // Opened with plain fopen, so the manager has no entry for this stream.
    std::FILE* own = std::fopen(install.file("own.txt").c_str(), "w");
    ASSERT_TRUE(own);
    EXPECT_EQ(FileManager::close(own), 0);
    EXPECT_NE(log().find("trying to close unopened or unknown file!"), std::string::npos);
    // Writing succeeds only if close() left the stream open. The test still owns it and closes it
    // itself.
    EXPECT_GT(std::fputs("still open", own), 0);
    std::fclose(own);
    EXPECT_EQ(FileManager::close(nullptr), 0);
}

TEST_F(FileManagerTest, ShutdownPrintsTheOpenFileTable)
{
    start();
    put(install.file("a.txt"), "12345");
    std::FILE* f = FileManager::open("a.txt", "rb");
    ASSERT_TRUE(f);
    char c;
    // One direct read instead of slurp, so that the numreads column below is 1.
    FileManager::read(&c, 1, 1, f);
    FileManager::close(f);
    ZQReport::setDebugging(true);  // the table is written at the debug level
    // Called here because the table is printed on shutdown; the report log keeps running and can
    // be read afterwards.
    FileManager::shutdown();
    std::string text = log();
    EXPECT_NE(text.find(" open timesOpened         size numreads            givenName actualName\n"),
              std::string::npos);
    // The row reads: not open now, opened once, 5 bytes for "12345", one read, then the name as
    // asked for and the path it led to.
    EXPECT_NE(text.find("   no           1            5        1                a.txt " + install.file("a.txt")),
              std::string::npos)
        << text;
    EXPECT_FALSE(FileManager::isStarted());
}

TEST_F(FileManagerTest, OpenStartsTheManagerWhenNobodyDid)
{
    // Only the install folder is chosen and startup is left out, so the open inside readName has
    // to do it.
    FileManager::useInstallFolder(install.path());
    put(install.file("early.txt"), "early");
    EXPECT_EQ(readName("early.txt"), "early");
    EXPECT_TRUE(FileManager::isStarted());
    EXPECT_NE(log().find("FileManager::open: had to startup FileManager."), std::string::npos);
}

TEST_F(FileManagerTest, DataFolderOptionBecomesTheInstallPath)
{
    // The ".." is folded away in the text, and a closing "/" is added where it is lacking but not
    // doubled.
    EXPECT_EQ(FileManager::exePathForFolder("/a/b/../c"), "/a/c/");
    EXPECT_EQ(FileManager::exePathForFolder("/a/b/"), "/a/b/");
    // A relative folder is taken from the current working folder, so the result is absolute.
    EXPECT_EQ(FileManager::exePathForFolder("rel"), fs::current_path().string() + "/rel/");
}

}  // namespace
