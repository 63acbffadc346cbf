// Kills a process that is writing its save as fast as it can and checks that the file is sound,
// that every batch landed whole, and that nothing acknowledged 20 ms before the kill was lost.
// GD_KILL_RUNS=N runs N kills per test instead (bench/store/kill_soak.sh uses it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

extern char** environ;

namespace {

using gd::testing_support::TempDir;

constexpr std::int64_t kMs = 1'000'000;

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

struct Ack {
    char kind;
    std::int64_t value;
    std::int64_t ns;
};

struct KillRun {
    std::vector<Ack> acks;
    std::int64_t killNs = 0;
    int status = 0;
};

void parseLines(std::string& buffer, std::vector<Ack>& acks) {
    std::size_t start = 0;
    for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
        Ack ack{};
        long long value = 0;
        long long ns = 0;
        if (std::sscanf(buffer.c_str() + start, "%c %lld %lld", &ack.kind, &value, &ns) == 3) {
            ack.value = value;
            ack.ns = ns;
            acks.push_back(ack);
        }
    }
    buffer.erase(0, start);
}

// Starts the child on `path`, reads its acknowledgements while it runs, and kills it `afterNs`
// after it was started.
KillRun runAndKill(const std::string& path, std::int64_t afterNs, const char* checkpointPages) {
    KillRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string child = GD_STORE_KILL_CHILD;
    std::string pages = checkpointPages ? checkpointPages : "";
    char* argv[] = {child.data(), const_cast<char*>(path.c_str()), checkpointPages ? pages.data() : nullptr,
                    nullptr};
    pid_t pid = 0;
    const std::int64_t started = monotonicNs();
    const int spawned = posix_spawn(&pid, child.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot start " << child;
        return run;
    }

    std::string buffer;
    char chunk[65536];
    // Keep the pipe drained while the child runs, so its acknowledgements never wait on us.
    for (std::int64_t now; (now = monotonicNs()) < started + afterNs;) {
        const std::int64_t left = started + afterNs - now;
        timespec wait{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        pollfd pfd{fds[0], POLLIN, 0};
        if (ppoll(&pfd, 1, &wait, nullptr) > 0) {
            const ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            parseLines(buffer, run.acks);
        }
    }
    kill(pid, SIGKILL);
    run.killNs = monotonicNs();
    waitpid(pid, &run.status, 0);
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
        buffer.append(chunk, static_cast<std::size_t>(n));
    parseLines(buffer, run.acks);
    close(fds[0]);
    return run;
}

struct Saved {
    std::string integrity;
    std::map<std::string, std::string> values;  // as text, whatever the column
};

Saved readSave(const std::string& path) {
    Saved saved;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        saved.integrity = sqlite3_errmsg(db);
        sqlite3_close(db);
        return saved;
    }
    auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* stmt = nullptr;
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

struct Last {
    std::int64_t acked = 0;         ///< the last acknowledged value
    std::int64_t ackedInTime = 0;   ///< the last acknowledged at or before kill − 20 ms
    std::int64_t lostSinceNs = -1;  ///< kill time minus the ack time of the oldest lost value
};

Last lastOf(const KillRun& run, char kind, std::int64_t saved, std::int64_t durableWithin) {
    Last last;
    for (const Ack& ack : run.acks) {
        if (ack.kind != kind) continue;
        last.acked = std::max(last.acked, ack.value);
        if (ack.ns <= run.killNs - durableWithin) last.ackedInTime = std::max(last.ackedInTime, ack.value);
        if (ack.value == saved + 1) last.lostSinceNs = run.killNs - ack.ns;
    }
    return last;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Kills the child `runs` times (GD_KILL_RUNS overrides) and checks each file. `checkpointPages`
// (or null for the game's settings) is passed to the child.
void killAndCheck(int runs, const char* checkpointPages, std::int64_t durableWithin) {
    if (const char* env = std::getenv("GD_KILL_RUNS")) runs = std::max(1, std::atoi(env));
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> killAfter(30 * kMs, 150 * kMs);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));

    std::vector<double> lostMs;  // per run: how far back before the kill writes were lost (0: none)
    std::vector<double> ackedPerRun;
    for (int r = 0; r < runs && !::testing::Test::HasFailure(); ++r) {
        TempDir dir;
        const std::string path = dir.file("save.db");
        const std::int64_t after = killAfter(random);
        const KillRun run = runAndKill(path, after, checkpointPages);
        SCOPED_TRACE("run " + std::to_string(r) + ", seed " + std::to_string(seed) + ", killed after " +
                     std::to_string(after / kMs) + " ms");
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
            << "the child ended before the kill, status " << run.status;

        const Saved saved = readSave(path);
        EXPECT_EQ(saved.integrity, "ok");
        auto value = [&](const char* key) {
            const auto it = saved.values.find(key);
            return it == saved.values.end() ? std::int64_t{0} : std::stoll(it->second);
        };
        const std::int64_t n = value("n");
        const std::int64_t batch = value("a");
        EXPECT_EQ(value("b"), batch) << "a batch landed in part";
        EXPECT_EQ(value("c"), batch) << "a batch landed in part";
        EXPECT_EQ(value("s"), batch) << "a batch landed in part";

        const Last lastN = lastOf(run, 'n', n, durableWithin);
        const Last lastBatch = lastOf(run, 'b', batch, durableWithin);
        EXPECT_GE(n, lastN.ackedInTime)
            << "a write acknowledged " << durableWithin / kMs << " ms before the kill was lost";
        EXPECT_GE(batch, lastBatch.ackedInTime)
            << "a batch acknowledged " << durableWithin / kMs << " ms before the kill was lost";
        EXPECT_LE(n, lastN.acked + 1) << "saved a value the child never wrote";
        EXPECT_LE(batch, lastBatch.acked + 1) << "saved a batch the child never wrote";

        const std::int64_t lost = std::max(lastN.lostSinceNs, lastBatch.lostSinceNs);
        lostMs.push_back(lost > 0 ? static_cast<double>(lost) / kMs : 0.0);
        ackedPerRun.push_back(static_cast<double>(lastN.acked));
    }

    // The figures the durability target is judged by; the assertions above hold the line.
    std::ostringstream summary;
    summary << (checkpointPages ? std::string("checkpoint every ") + checkpointPages + " pages"
                                : "game settings")
            << ": " << lostMs.size() << " kills (seed " << seed << "): writes acknowledged per run p50 "
            << percentile(ackedPerRun, 0.5) << "; acknowledged-but-lost window p50 "
            << percentile(lostMs, 0.5) << " ms, p90 " << percentile(lostMs, 0.9) << " ms, max "
            << percentile(lostMs, 1.0) << " ms";
    std::cout << "[ kill     ] " << summary.str() << std::endl;
    ::testing::Test::RecordProperty("summary", summary.str());
}

TEST(StoreKill, AKilledWriterLosesNothingOlderThan20msAndLeavesWholeBatches) {
    killAndCheck(50, nullptr, 20 * kMs);
}

// Checkpoints every 32 WAL pages, a few per run, so kills land inside them too. The file must be
// just as sound. A commit waits behind a running checkpoint (one connection), so the window here
// is the checkpoint's fsync time on top; it is bounded loosely and reported.
TEST(StoreKill, AKillDuringCheckpointsLeavesASoundFileWithWholeBatches) { killAndCheck(30, "32", 100 * kMs); }

}  // namespace
