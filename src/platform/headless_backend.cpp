// The headless backend: no window and no device. Events come only from postEvent (tests, scripts,
// signals); waiting sleeps on a self-pipe so that a post from another thread or a signal wakes it.
#include "platform/backend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::detail {

namespace {
class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(const DesktopMode& desktop) : m_desktop(desktop)
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) m_pipe[0] = m_pipe[1] = -1;
        setSignalWakeFd(m_pipe[1]);
    }
    ~HeadlessBackend() override
    {
        setSignalWakeFd(-1);
        for (int fd : m_pipe)
            if (fd >= 0) ::close(fd);
    }

    BackendKind kind() const override { return BackendKind::Headless; }
    bool pollNative(Event&) override { return false; }

    void waitNative(uint32_t timeoutMs, int socketFd, bool wantWrite) override
    {
        pollfd p[2];
        nfds_t n = 0;
        if (m_pipe[0] >= 0) p[n++] = pollfd{m_pipe[0], POLLIN, 0};
        if (socketFd >= 0) p[n++] = pollfd{socketFd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
        if (n == 0) {
            ::usleep(timeoutMs * 1000u);
            return;
        }
        if (::poll(p, n, static_cast<int>(timeoutMs)) > 0 && m_pipe[0] >= 0 && (p[0].revents & POLLIN)) {
            char buf[64];
            while (::read(m_pipe[0], buf, sizeof buf) > 0) {
            }
        }
    }

    void wake() override
    {
        if (m_pipe[1] >= 0) {
            ssize_t ignored = ::write(m_pipe[1], "w", 1);
            (void)ignored;  // a full pipe already means a pending wake
        }
    }

    DesktopMode desktopMode() const override { return m_desktop; }
    bool showMessageBox(const std::string&, const std::string&, MessageBoxIcon) override { return false; }

private:
    DesktopMode m_desktop;
    int m_pipe[2] = {-1, -1};
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(const DesktopMode& desktop)
{
    return std::make_unique<HeadlessBackend>(desktop);
}

}  // namespace platform::detail
