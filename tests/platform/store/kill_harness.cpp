/*
 * Starts a child process with its stdout on a pipe, collects the acknowledgement lines it prints,
 * kills it with SIGKILL and reads back the SQLite file it was writing. Bytes go from the pipe into
 * one string buffer and parsed lines from there into the run's acknowledgements, both while the
 * child lives and in a last drain after its death. Read the save after the run has returned: by
 * then the child has been waited for and no longer holds the file.
 */
#include "kill_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace gd::kill_harness {

namespace {

void parseLines(std::string& buffer, std::vector<Ack>& acks) {
    // Parses up to the last newline and leaves an unfinished line in the buffer for the next
    // chunk: "n 5 2 90\nn 6" yields one Ack with value 5 and leaves "n 6".
    std::size_t start = 0;
    for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
        Ack ack{};
        long long value = 0;
        unsigned long long commits = 0;
        long long ns = 0;
        if (std::sscanf(buffer.c_str() + start, "%c %lld %llu %lld", &ack.kind, &value, &commits, &ns) == 4) {
            ack.value = value;
            ack.commits = commits;
            ack.ns = ns;
            acks.push_back(ack);
        }
    }
    buffer.erase(0, start);
}

// Reads one chunk from the pipe; false once the child has closed it.
bool readChunk(int fd, std::string& buffer, std::vector<Ack>& acks) {
    char chunk[65536];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    parseLines(buffer, acks);
    return true;
}

// Waits until the pipe has something to read or `deadline` (none when it is the maximum) passes.
bool readable(int fd, std::int64_t deadline) {
    timespec wait{};
    const timespec* timeout = nullptr;
    if (deadline != std::numeric_limits<std::int64_t>::max()) {
        // A deadline already past is clamped to 0, so ppoll returns at once instead of getting a
        // negative time; 1'500'000'000 ns left becomes 1 s and 500'000'000 ns.
        const std::int64_t left = std::max<std::int64_t>(0, deadline - monotonicNs());
        wait = {static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        timeout = &wait;
    }
    pollfd pfd{fd, POLLIN, 0};
    return ppoll(&pfd, 1, timeout, nullptr) > 0;
}

}  // namespace

bool KillRun::killed() const { return error.empty() && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

KillRun runAndKill(const std::string& child, const std::string& savePath, KillPoint point,
                   const std::string& checkpointPages) {
    KillRun run;
    int fds[2];
    // Close-on-exec on both ends: the child keeps just the stdout copy that dup2 makes, so its
    // death closes the pipe.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.error = "pipe2 failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string program = child;
    std::string path = savePath;
    std::string pages = checkpointPages;
    char* argv[] = {program.data(), path.data(), pages.empty() ? nullptr : pages.data(), nullptr};
    pid_t pid = 0;
    const std::int64_t started = monotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go, or the drain after the kill would never reach end of
    // file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        run.error = "cannot start " + child;
        return run;
    }

    // Keep the pipe drained while the child runs, so its acknowledgements never wait on us.
    const std::int64_t deadline =
        point.afterNs == std::numeric_limits<std::int64_t>::max() ? point.afterNs : started + point.afterNs;
    std::string buffer;
    // A chunk can hold many lines, so a run may end with more acknowledgements than `point.acks`.
    while (run.acks.size() < point.acks && monotonicNs() < deadline) {
        if (readable(fds[0], deadline) && !readChunk(fds[0], buffer, run.acks)) break;
    }
    // The pid stays reserved until the waitpid below, so this cannot hit an unrelated process even
    // if the child has already ended on its own.
    kill(pid, SIGKILL);
    run.killNs = monotonicNs();
    waitpid(pid, &run.status, 0);
    // What is still in the pipe was written before the kill.
    while (readChunk(fds[0], buffer, run.acks)) {
    }
    close(fds[0]);
    return run;
}

std::int64_t Saved::number(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? 0 : std::strtoll(it->second.c_str(), nullptr, 10);
}

Saved readSave(const std::string& path) {
    Saved saved;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error reported in `integrity`, not a new
    // empty save.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        saved.integrity = sqlite3_errmsg(db);
        sqlite3_close(db);
        return saved;
    }
    auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* stmt = nullptr;
        // A statement that cannot be prepared yields no rows; for the integrity check that leaves
        // `integrity` empty, which is not "ok".
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return;
        while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
        sqlite3_finalize(stmt);
    };
    auto text = [](sqlite3_stmt* stmt, int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return std::string(t ? t : "");
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* s) { saved.integrity += text(s, 0); });
    // The file may predate the table if the kill came first; then there is simply nothing saved.
    each("SELECT key, CASE type WHEN 2 THEN sval ELSE ival END FROM kv",
         [&](sqlite3_stmt* s) { saved.values[text(s, 0)] = text(s, 1); });
    sqlite3_close(db);
    return saved;
}

}  // namespace gd::kill_harness
