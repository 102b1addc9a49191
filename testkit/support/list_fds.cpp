// zq-list-fds OUT [SIGNALS]: writes every descriptor this process was started with to the file OUT,
// one a line as "N -> TARGET" (what /proc/self/fd says it refers to); with SIGNALS, also writes to
// that file each signal it was started with ignored ("ignored N") or blocked ("blocked N"). Tests
// start it through the client's process launcher to see what a child inherits.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zq-list-fds OUT [SIGNALS]\n");
        return 2;
    }
    // Listed before OUT is opened, so that its own descriptor is not among them.
    std::string lines;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return 1;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        if (fd == ::dirfd(dir)) continue;
        char target[1024] = {};
        ssize_t n = ::readlink((std::string("/proc/self/fd/") + e->d_name).c_str(), target, sizeof target - 1);
        lines += std::to_string(fd) + " -> " + (n > 0 ? target : "?") + "\n";
    }
    ::closedir(dir);
    std::string signals;
    if (argc == 3) {
        sigset_t blocked;
        sigemptyset(&blocked);
        ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
        for (int sig = 1; sig < NSIG; ++sig) {
            struct sigaction action {};
            if (::sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
                signals += "ignored " + std::to_string(sig) + "\n";
            if (sigismember(&blocked, sig) == 1) signals += "blocked " + std::to_string(sig) + "\n";
        }
    }
    auto write = [](const char* path, const std::string& text) {
        std::FILE* out = std::fopen(path, "we");
        if (!out) return false;
        std::fputs(text.c_str(), out);
        return std::fclose(out) == 0;
    };
    if (!write(argv[1], lines)) return 1;
    return argc == 3 && !write(argv[2], signals) ? 1 : 0;
}
