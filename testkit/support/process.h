// Running programs from tests: a child with its own environment, its output captured to files,
// waited for with a guard against a hang, and its CPU time measured.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testkit {

struct ProcessResult {
    bool exited = false;      // ended by itself (not killed by a signal or the time-out)
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
    double cpuSeconds = 0;    // user + system time of the child
    double wallSeconds = 0;
    std::string out;
    std::string err;
};

class ChildProcess {
public:
    // argv[0] is the program's path. env: variables set (or, with an empty value, removed) on top of
    // this process's environment. workingDir: the child's current folder (empty: this process's).
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                 const std::string& workingDir = "");
    ~ChildProcess();  // kills a child that still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    int pid() const { return m_pid; }
    // Waits for the child to end; after timeoutMs, a guard against a hang that is scaled by the
    // machine's factor (hang_guard.h), the child is killed and timedOut is set.
    ProcessResult wait(int timeoutMs);
    void signal(int sig);
    bool running();
    // User + system CPU seconds the running child has used so far (-1 when it cannot be read).
    double cpuSecondsSoFar() const;

private:
    int m_pid = -1;
    std::string m_outPath;
    std::string m_errPath;
    std::string m_dir;
    double m_startWall = 0;
    bool m_reaped = false;
    ProcessResult m_result;
};

ProcessResult runProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                         int timeoutMs = 30000, const std::string& workingDir = "");

}  // namespace testkit
