// Every descriptor the client holds open is close-on-exec: the report log, files opened through
// the file manager, mapped files, the scratch cache, lock files, sockets, recordings.
#include "base/report.h"
#include "data/filemanager.h"
#include "data/mmf.h"
#include "platform/file_io.h"
#include "platform/named_lock.h"
#include "platform/system.h"
#include "platform/tcp_socket.h"
#include "platform/wav.h"

#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Lists the process's open descriptors from /proc/self/fd. If that directory can't be opened the
// set is empty, and an empty second listing fails the count at the end of the test.
std::set<int> openDescriptors()
{
    std::set<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return fds;
    while (dirent* e = ::readdir(dir)) {
        // Skips "." and "..", which atoi would turn into 0, the number of standard input.
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        // The listing includes the descriptor that reads it, which is closed before the set is
        // returned.
        if (fd != ::dirfd(dir)) fds.insert(fd);
    }
    ::closedir(dir);
    return fds;
}

std::string target(int fd)
{
    char buf[1024] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf) : "?";
}

TEST(Descriptors, EveryFileTheClientHoldsOpenIsCloseOnExec)
{
    // Taken before anything is opened, so that descriptors inherited from the test's runner are
    // not judged.
    const std::set<int> before = openDescriptors();
    platform::InitOptions opts;
    opts.backend = platform::BackendKind::Headless;
    ASSERT_TRUE(platform::init(opts, nullptr));
    testkit::TempDir dir{"zqcloexec"};
    ZQReport::message("Descriptors: the report log is open.\n");

    ASSERT_TRUE(testkit::writeTextFile(dir.file("data.txt"), "hello"));
    FileManager::useInstallFolder(dir.path());
    FileManager::startup();
    std::FILE* read = FileManager::open("data.txt", "rb");
    std::FILE* update = FileManager::open("data.txt", "r+b");
    std::FILE* written = FileManager::open("new.txt", "wb");
    ASSERT_TRUE(read && update && written);
    CMMF mapped(dir.file("data.txt").c_str());
    ASSERT_NE(mapped.Open(), nullptr);
    CMMF_Wr scratch(dir.file("scratch.zq").c_str(), 65536);
    ASSERT_NE(scratch.Open(), nullptr);
    auto lock = platform::NamedLock::tryAcquire("zq descriptor test");
    ASSERT_TRUE(lock);
    platform::TcpListener listener;
    // Port 0 lets the system choose a free port, which the client reads back below.
    ASSERT_TRUE(listener.listen(0));
    platform::TcpSocket client;
    ASSERT_TRUE(client.open());
    client.startConnect(platform::kLoopbackAddress, listener.port());
    auto accepted = listener.accept(testkit::hangGuardMs(5000u));
    ASSERT_TRUE(accepted);
    platform::WavWriter wav;
    ASSERT_TRUE(wav.open(dir.file("out.wav"), 22050, 2, nullptr));
    platform::LockedAppendFile appended;
    ASSERT_TRUE(appended.open(dir.file("data.txt")));

    std::set<int> now = openDescriptors();
    int checked = 0;
    bool sawLog = false;
    for (int fd : now) {
        std::string what = target(fd);
        // The log may already have been open at the first listing, so it is recognised by name as
        // well.
        bool ours = before.count(fd) == 0 || what.find("ZQReport") != std::string::npos;
        if (!ours) continue;
        sawLog = sawLog || what.find("ZQReport0.log") != std::string::npos;
        ++checked;
        int flags = ::fcntl(fd, F_GETFD);
        // A failed fcntl gives -1, which has the FD_CLOEXEC bit set, hence the sign test first.
        EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC)) << "descriptor " << fd << " (" << what << ")";
    }
    EXPECT_TRUE(sawLog) << "the report log was among them";
    // One log, three managed files, two mappings, one lock, three sockets, one recording and one
    // append file make 12.
    EXPECT_GE(checked, 12) << "every object above holds a descriptor";

    // The files go back to the manager before it shuts down.
    FileManager::close(read);
    FileManager::close(update);
    FileManager::close(written);
    FileManager::shutdown();
    platform::shutdown();
}

}  // namespace
