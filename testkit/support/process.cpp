/*
 * Starts a program in a child process, sends its output to files in a private temporary folder,
 * and reports how it ended, what it wrote and how long it took. The constructor prepares
 * everything, forks and execs; wait() polls until the child ends or the guard expires, then fills
 * the result from the exit status, the resource usage and the two files. Each method first checks
 * the pid and the reaped flag, because once a child has been reaped the system may give its pid to
 * another process. The folder stays until the destructor, which also ends a child nobody waited
 * for.
 */
#include "support/process.h"

#include "support/files.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testkit {

namespace {
double nowSeconds()
{
    // The steady clock does not jump when the system time is set; only differences between two
    // readings mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const std::string& workingDir)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/zqproc-XXXXXX";
    // On failure m_pid stays -1, so started() is false and wait() returns an untouched result at
    // once.
    if (!::mkdtemp(templ.data())) return;
    m_dir = templ;
    m_outPath = m_dir + "/stdout";
    m_errPath = m_dir + "/stderr";

    // Keyed by name so that an override replaces the inherited entry: A=0 inherited and A=1 passed
    // in give a single A=1.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        // Splits at the first '=', so a value may itself contain one.
        if (eq) vars[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [k, v] : env) {
        if (v.empty()) vars.erase(k);
        else vars[k] = v;
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);

    // Everything the child needs is made before the fork: a forked child of a threaded process
    // may only make async-signal-safe calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    // These pointers refer into envStrings, which must not change from here until the exec.
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    m_startWall = nowSeconds();
    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A child that reads its standard input sees end of file at once instead of waiting on the
        // terminal.
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The parent sees a failed chdir as exit code 126 and a failed exec as 127. _exit skips
        // the exit handlers and stdio buffers copied from the parent, which would otherwise run or
        // be flushed twice.
        if (!workingDir.empty() && ::chdir(workingDir.c_str()) != 0) ::_exit(126);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    m_pid = pid;
}

ChildProcess::~ChildProcess()
{
    // The child is killed and reaped before its folder is removed, so it leaves no zombie and no
    // longer writes there.
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (!m_dir.empty()) removeTree(m_dir);
}

void ChildProcess::signal(int sig)
{
    if (m_pid > 0 && !m_reaped) ::kill(m_pid, sig);
}

bool ChildProcess::running()
{
    if (m_pid <= 0 || m_reaped) return false;
    siginfo_t info{};
    // WNOWAIT leaves an ended child waitable, so wait() can still collect its status and CPU time
    // afterwards.
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;  // no state change yet: still running
}

double ChildProcess::cpuSecondsSoFar() const
{
    if (m_pid <= 0 || m_reaped) return -1;
    std::string stat = readTextFile("/proc/" + std::to_string(m_pid) + "/stat");
    size_t close = stat.rfind(')');  // the command name may hold blanks; fields follow its ')'
    if (close == std::string::npos) return -1;
    std::vector<std::string> fields;
    // Skips the ')' and the blank after it, so fields[0] is the line's third field and field 14 is
    // fields[11].
    size_t pos = close + 2;
    while (pos < stat.size()) {
        size_t end = stat.find(' ', pos);
        fields.push_back(stat.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    // Fields 14 and 15 of the line (utime, stime) are the 12th and 13th after the name.
    if (fields.size() < 13) return -1;
    double ticks = std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr);
    // Ticks become seconds: at 100 ticks per second, 150 user and 50 system ticks give 2.0.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

ProcessResult ChildProcess::wait(int timeoutMs)
{
    if (m_pid <= 0) return m_result;
    // A second call returns the stored result without touching the pid.
    if (m_reaped) return m_result;
    auto deadline = hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
    int status = 0;
    struct rusage usage{};
    for (;;) {
        // wait4 reaps the child and gives the usage of that child, where getrusage would add up
        // all children reaped so far.
        pid_t r = ::wait4(m_pid, &status, WNOHANG, &usage);
        if (r == m_pid) break;
        if (r < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            m_result.timedOut = true;
            ::kill(m_pid, SIGKILL);
            ::wait4(m_pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_reaped = true;
    m_result.wallSeconds = nowSeconds() - m_startWall;
    m_result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                          usage.ru_stime.tv_usec / 1e6;
    // After a time-out exited stays false even if the child ended just before the kill; normally
    // signal then holds SIGKILL.
    if (!m_result.timedOut && WIFEXITED(status)) {
        m_result.exited = true;
        m_result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        m_result.signal = WTERMSIG(status);
    }
    m_result.out = readTextFile(m_outPath);
    m_result.err = readTextFile(m_errPath);
    return m_result;
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         int timeoutMs, const std::string& workingDir)
{
    ChildProcess child(argv, env, workingDir);
    return child.wait(timeoutMs);
}

}  // namespace testkit
