// Runs the game binary as a child process for tests of its command line and of several copies
// playing at once.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gd::test {

/// The game binary under test: GD_GAME_BINARY from the environment (to try another build), else
/// the one this test was built beside.
inline std::string gameBinary() {
    const char* other = std::getenv("GD_GAME_BINARY");
    return other && *other ? other : GD_GAME_BINARY;
}

/// How a run of the game ended.
struct GameExit {
    int code = -1;          ///< exit code, or -1 when it did not exit by itself
    bool timedOut = false;  ///< killed after the time allowed
    std::string output;     ///< stdout and stderr together
};

/// A copy of the game running in the background; output goes to `logFile`.
class GameProcess {
  public:
    GameProcess(const std::vector<std::string>& args, const std::string& logFile) : m_log(logFile) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~GameProcess() {
        if (m_pid > 0) wait(std::chrono::seconds(0));
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    /// Sends a signal (SIGINT stops the game the way Ctrl+C does).
    void signal(int sig) const {
        if (m_pid > 0) kill(m_pid, sig);
    }
    /// Everything it has written so far.
    std::string output() const {
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    /// Waits until its output contains `text`; false when it exits or the time runs out first.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    /// Waits for it to end, killing it once `limit` has passed.
    GameExit wait(std::chrono::milliseconds limit) {
        GameExit result;
        if (m_pid <= 0) {
            result.output = "the game could not be started";
            return result;
        }
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                result.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_pid = -1;
        if (!result.timedOut && WIFEXITED(status)) result.code = WEXITSTATUS(status);
        result.output = output();
        return result;
    }

  private:
    pid_t m_pid = -1;
    std::string m_log;
};

/// Runs the game to its end (at most `limit`).
inline GameExit runGame(const std::vector<std::string>& args, const std::string& logFile,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    GameProcess game(args, logFile);
    return game.wait(limit);
}

}  // namespace gd::test
