// zq-list-fds OUT: writes every descriptor this process was started with to the file OUT, one a
// line as "N -> TARGET" (what /proc/self/fd says it refers to). Tests start it through the
// client's process launcher to see what a child inherits.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zq-list-fds OUT\n");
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
    std::FILE* out = std::fopen(argv[1], "we");
    if (!out) return 1;
    std::fputs(lines.c_str(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
