// zq-fake-transerv: a stand-in for the local translation server program. Started as the client
// starts its server ("TranServ -p=PORT -d=INSTALL_FOLDER"), it holds the server's named lock while
// it runs, listens on 127.0.0.1:PORT, reads requests and answers each with
// "[<source>><target>] " and the text in capitals. Options, on the command line or one a line in
// "fake-transerv.txt" in the install folder (tests write that file, since the client passes only
// the two arguments above):
//   --log=FILE          one line per event: start, listening, accepted, request, reply, closed
//   --port-file=FILE    write the port listened on (useful with -p=0)
//   --delay-ms=N        answer a request N ms after it came
//   --batch=N           answer only when N replies are due, then all N together
//   --reverse           answer a batch newest first
//   --join              write a batch's replies with one write
//   --split=N           write each reply (or joined batch) in N pieces, --split-pause-ms apart
//   --split-pause-ms=N  (default 20)
//   --garbage=N         write N bytes without a zero unit before the first reply
//   --silent            read requests, never answer
//   --close-after=N     close the connection once N requests came (and were answered)
//   --no-listen         hold the lock but never listen
//   --squat             listen (and answer) without taking the lock: another program that took
//                       the port
//   --daemon            leave the process the client started at once: a child of it takes the
//                       lock and serves (a server that puts itself in the background); this and
//                       --squat end after a minute without a client
//   --lock-then-daemon  take the lock, then leave the process the client started: its child
//                       keeps the locked descriptor it inherited and serves (the lock's taker,
//                       as /proc/locks names it, is then a process that has ended); ends as
//                       --daemon does
//   --flood=N           on each connection, first write N replies for ids no request carries
//   --flood-garbage=N   on each connection, first write N bytes without a zero unit
//   --ignore-term       ignore SIGTERM (a server that does not end when asked)
//   --log-fds           at start, log every descriptor it was started with ("fd N -> target")
#include "peers/transerv/transerv_wire.h"

#include "base/unicode.h"
#include "platform/named_lock.h"
#include "platform/tcp_socket.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kLockName = "Orvane Online Local Translation Server";
constexpr const char* kOptionsFile = "fake-transerv.txt";

struct Options {
    int port = -1;
    std::string dir;
    std::string log;
    std::string portFile;
    int delayMs = 0;
    int batch = 1;
    bool reverse = false;
    bool join = false;
    int split = 1;
    int splitPauseMs = 20;
    int garbage = 0;
    bool silent = false;
    int closeAfter = 0;
    bool noListen = false;
    bool squat = false;
    bool daemon = false;
    bool lockThenDaemon = false;
    int flood = 0;
    int floodGarbage = 0;
    bool ignoreTerm = false;
    bool logFds = false;
};

Options g_options;
std::FILE* g_log = nullptr;

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* format, ...)
{
    if (!g_log) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_log, format, args);
    va_end(args);
    std::fputc('\n', g_log);
    std::fflush(g_log);
}

bool applyOption(const std::string& a)
{
    auto value = [&](const char* name, std::string& out) {
        std::string prefix = std::string(name) + "=";
        if (a.rfind(prefix, 0) != 0) return false;
        out = a.substr(prefix.size());
        return true;
    };
    std::string v;
    if (value("-p", v)) g_options.port = std::atoi(v.c_str());
    else if (value("-d", v)) g_options.dir = v;
    else if (value("--log", v)) g_options.log = v;
    else if (value("--port-file", v)) g_options.portFile = v;
    else if (value("--delay-ms", v)) g_options.delayMs = std::atoi(v.c_str());
    else if (value("--batch", v)) g_options.batch = std::max(1, std::atoi(v.c_str()));
    else if (value("--split", v)) g_options.split = std::max(1, std::atoi(v.c_str()));
    else if (value("--split-pause-ms", v)) g_options.splitPauseMs = std::atoi(v.c_str());
    else if (value("--garbage", v)) g_options.garbage = std::atoi(v.c_str());
    else if (value("--close-after", v)) g_options.closeAfter = std::atoi(v.c_str());
    else if (value("--flood", v)) g_options.flood = std::max(0, std::atoi(v.c_str()));
    else if (value("--flood-garbage", v)) g_options.floodGarbage = std::max(0, std::atoi(v.c_str()));
    else if (a == "--squat") g_options.squat = true;
    else if (a == "--daemon") g_options.daemon = true;
    else if (a == "--lock-then-daemon") g_options.lockThenDaemon = true;
    else if (a == "--reverse") g_options.reverse = true;
    else if (a == "--join") g_options.join = true;
    else if (a == "--silent") g_options.silent = true;
    else if (a == "--no-listen") g_options.noListen = true;
    else if (a == "--ignore-term") g_options.ignoreTerm = true;
    else if (a == "--log-fds") g_options.logFds = true;
    else return false;
    return true;
}

// Every open descriptor but the log's own and the one that lists them, with what it refers to.
void logDescriptors()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    int own = g_log ? ::fileno(g_log) : -1;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        int fd = std::atoi(e->d_name);
        if (fd == ::dirfd(dir) || fd == own) continue;
        char target[512] = {};
        ssize_t n = ::readlink((std::string("/proc/self/fd/") + e->d_name).c_str(), target, sizeof target - 1);
        logLine("fd %d -> %s", fd, n > 0 ? target : "?");
    }
    ::closedir(dir);
}

uint64_t nowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool writePieces(platform::TcpSocket& socket, const std::vector<uint8_t>& bytes)
{
    size_t pieces = std::min<size_t>(static_cast<size_t>(g_options.split), bytes.size());
    size_t at = 0;
    for (size_t i = 0; i < pieces; ++i) {
        size_t end = i + 1 == pieces ? bytes.size() : bytes.size() * (i + 1) / pieces;
        if (!socket.sendAll(bytes.data() + at, end - at, 5000)) return false;
        at = end;
        if (i + 1 < pieces) pauseMs(g_options.splitPauseMs);
    }
    return true;
}

struct Due {
    int32_t id;
    std::vector<uint8_t> bytes;
    uint64_t atMs;
};

// What --flood and --flood-garbage write first: unsolicited replies (ids from 1,000,000 on, which
// the client never makes this soon) and bytes without a zero unit, in writes of about 64 KB.
bool flood(platform::TcpSocket& socket)
{
    std::vector<uint8_t> chunk;
    auto put = [&](const std::vector<uint8_t>& bytes) {
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
        if (chunk.size() < 65536) return true;
        bool ok = socket.sendAll(chunk.data(), chunk.size(), 10000);
        chunk.clear();
        return ok;
    };
    for (int i = 0; i < g_options.flood; ++i)
        if (!put(transerv::encodeReply(1000000 + i, u"unasked"))) return false;
    for (int left = g_options.floodGarbage; left > 0;) {
        const int n = std::min(left, 65536);
        if (!put(std::vector<uint8_t>(static_cast<size_t>(n), 0x41))) return false;
        left -= n;
    }
    if (!chunk.empty() && !socket.sendAll(chunk.data(), chunk.size(), 10000)) return false;
    if (g_options.flood > 0) logLine("flooded replies=%d", g_options.flood);
    if (g_options.floodGarbage > 0) logLine("flooded garbage=%d", g_options.floodGarbage);
    return true;
}

// Serves one client until it goes (or --close-after says so).
void serve(platform::TcpSocket& socket)
{
    socket.setNonBlocking(true);
    socket.setNoDelay(true);
    transerv::RequestReader reader;
    std::vector<Due> due;
    int received = 0;
    bool garbageSent = false;
    uint8_t buffer[4096];
    for (;;) {
        platform::SocketReadiness ready = socket.poll(false, 10);
        if (ready.readable || ready.failed) {
            platform::IoResult r = socket.recv(buffer, sizeof buffer);
            if (r.status == platform::IoStatus::Closed || r.status == platform::IoStatus::Error) return;
            if (r.status == platform::IoStatus::Ok) reader.append(buffer, r.bytes);
        }
        transerv::Request request;
        for (;;) {
            transerv::RequestReader::Result res = reader.next(request);
            if (res == transerv::RequestReader::Result::NeedMore) break;
            if (res == transerv::RequestReader::Result::Malformed) {
                logLine("malformed request stream");
                return;
            }
            ++received;
            logLine("request id=%d source=0x%08x target=0x%08x text=%s", request.id, request.source, request.target,
                    unicodeToUtf8(request.text.c_str()).c_str());
            if (g_options.silent) continue;
            uint64_t filler = static_cast<uint64_t>(request.target) << 32 | request.source;
            due.push_back({request.id, transerv::encodeReply(request.id, transerv::translateText(request), filler),
                           nowMs() + static_cast<uint64_t>(g_options.delayMs)});
        }
        size_t ripe = 0;
        while (ripe < due.size() && due[ripe].atMs <= nowMs()) ++ripe;
        while (ripe >= static_cast<size_t>(g_options.batch)) {
            std::vector<Due> batch(due.begin(), due.begin() + g_options.batch);
            due.erase(due.begin(), due.begin() + g_options.batch);
            ripe -= static_cast<size_t>(g_options.batch);
            if (g_options.reverse) std::reverse(batch.begin(), batch.end());
            if (g_options.garbage > 0 && !garbageSent) {
                garbageSent = true;
                std::vector<uint8_t> junk(static_cast<size_t>(g_options.garbage), 0x41);
                if (!socket.sendAll(junk.data(), junk.size(), 5000)) return;
                logLine("garbage bytes=%d", g_options.garbage);
            }
            std::vector<uint8_t> joined;
            for (const Due& d : batch) {
                logLine("reply id=%d", d.id);
                if (g_options.join) {
                    joined.insert(joined.end(), d.bytes.begin(), d.bytes.end());
                } else if (!writePieces(socket, d.bytes)) {
                    return;
                }
            }
            if (g_options.join && !writePieces(socket, joined)) return;
        }
        if (g_options.closeAfter > 0 && received >= g_options.closeAfter && due.empty()) {
            logLine("closing after %d requests", received);
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!applyOption(argv[i])) {
            std::fprintf(stderr, "zq-fake-transerv: unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    if (!g_options.dir.empty()) {
        std::string folder = g_options.dir;
        if (folder.back() != '/') folder += '/';
        std::ifstream in(folder + kOptionsFile);
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty() && line[0] != '#' && !applyOption(line))
                std::fprintf(stderr, "zq-fake-transerv: unknown option '%s' in %s\n", line.c_str(), kOptionsFile);
        }
    }
    if (g_options.port < 0 || g_options.port > 65535) {
        std::fprintf(stderr, "usage: zq-fake-transerv -p=PORT [-d=INSTALL_FOLDER] [options]\n");
        return 2;
    }
    if (g_options.ignoreTerm) std::signal(SIGTERM, SIG_IGN);
    if (!g_options.log.empty()) g_log = std::fopen(g_options.log.c_str(), "ae");
    logLine("start pid=%d port=%d dir=%s", static_cast<int>(::getpid()), g_options.port, g_options.dir.c_str());
    if (g_options.logFds) logDescriptors();

    // The process the client started ends at once; its child serves. The child leaves the
    // session of its parent, so that the client's end of its server does not reach it.
    auto intoTheBackground = [] {
        const pid_t child = ::fork();
        if (child < 0) std::_Exit(5);
        if (child > 0) {
            logLine("daemon pid=%d", static_cast<int>(child));
            return false;
        }
        ::setsid();
        return true;
    };
    if (g_options.daemon && !intoTheBackground()) return 0;
    // The lock comes before the port: a client that sees it held knows a server is there. A
    // squatter takes none.
    std::unique_ptr<platform::NamedLock> lock;
    if (!g_options.squat) {
        lock = platform::NamedLock::tryAcquire(kLockName);
        if (!lock) {
            logLine("lock held by another server");
            return 3;
        }
    }
    // Taken before the fork, the lock stays with the descriptor the child inherits: the parent's
    // close of its own copy as it ends leaves it held.
    if (g_options.lockThenDaemon && !intoTheBackground()) return 0;
    if (g_options.noListen) {
        logLine("not listening");
        for (;;) pauseMs(1000);
    }
    platform::TcpListener listener;
    if (!listener.listen(static_cast<uint16_t>(g_options.port))) {
        logLine("cannot listen on port %d", g_options.port);
        return 4;
    }
    if (!g_options.portFile.empty()) {
        std::ofstream out(g_options.portFile);
        out << listener.port() << "\n";
    }
    logLine("listening port=%d", listener.port());
    // A server the client does not end itself (in the background, or a squatter a test started)
    // ends after a minute without a client, should the test not end it.
    const bool endsAlone = g_options.daemon || g_options.lockThenDaemon || g_options.squat;
    int idleSeconds = 0;
    for (;;) {
        std::unique_ptr<platform::TcpSocket> client = listener.accept(1000);
        if (!client) {
            if (endsAlone && ++idleSeconds >= 60) {
                logLine("a minute without a client");
                return 0;
            }
            continue;
        }
        idleSeconds = 0;
        logLine("accepted");
        if ((g_options.flood > 0 || g_options.floodGarbage > 0) && !flood(*client)) {
            logLine("closed while flooding");
            continue;
        }
        serve(*client);
        logLine("closed");
    }
}
