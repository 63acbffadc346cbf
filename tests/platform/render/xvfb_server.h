#pragma once

// Starts a private Xvfb for windowed tests and benchmarks, on a display number that Xvfb picks
// itself (-displayfd), so parallel test processes never fight over one.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace gd::test {

/// A private X server for this process; DISPLAY points at it while it runs.
class XvfbServer {
  public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { stop(); }

    /// Starts Xvfb (1280×720×24); false with the reason when no display can be had.
    bool start(std::string& error) {
        // Sound and Wayland are never what a test wants here.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
        int fds[2];
        if (pipe(fds) != 0) {
            error = "pipe failed";
            return false;
        }
        m_pid = fork();
        if (m_pid < 0) {
            error = "fork failed";
            return false;
        }
        if (m_pid == 0) {
            // A test that crashes must not leave its server behind.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, STDOUT_FILENO);
                dup2(devnull, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Xvfb writes the display number once it listens; 15 s covers a loaded CI machine.
        while (number.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof(buf));
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            stop();
            error = "Xvfb did not start (is the xvfb package installed?)";
            return false;
        }
        number.resize(number.find('\n'));
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

  private:
    pid_t m_pid = -1;
};

/// Starts the private server, or falls back to an existing DISPLAY; false when neither works.
inline bool ensureDisplay(XvfbServer& server, std::string& error) {
    if (server.start(error)) return true;
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

}  // namespace gd::test
