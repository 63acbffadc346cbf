// Kills a process that is writing its save as fast as it can and checks the file it leaves: sound,
// every batch whole, the state after some prefix of the hand-overs, nothing the child never handed
// over, and every write the writer must have committed before the kill. "Must have" is judged by
// the writer's own commit count, which the child reads after each hand-over, never by a clock: a
// clock measures how loaded the machine is, not the store.
// GD_KILL_SEED=N draws other kill points (the seed used is printed); GD_KILL_RUNS=N runs N kills
// per test instead (bench/store/kill_soak.sh uses it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kill_harness.h"
#include "temp_dir.h"

namespace {

using gd::kill_harness::Ack;
using gd::kill_harness::KillRun;
using gd::kill_harness::Saved;
using gd::testing_support::TempDir;

constexpr std::int64_t kBatchEvery = 64;  // as in the child: batch k follows n = 64 k
constexpr unsigned kDefaultSeed = 20240611;

unsigned seedToUse() {
    const char* env = std::getenv("GD_KILL_SEED");
    return env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : kDefaultSeed;
}

std::uint64_t commitsSeen(const KillRun& run) {
    std::uint64_t seen = 0;
    for (const Ack& ack : run.acks) seen = std::max(seen, ack.commits);
    return seen;
}

// What the child handed over of one kind, and what of it the writer must have committed.
struct HandedOver {
    std::int64_t last = 0;    ///< the newest value acknowledged
    std::int64_t due = 0;     ///< the newest value that must be on disk
    std::size_t pending = 0;  ///< acknowledged, but not yet due at the kill
};

// The writer drains its inbox, then commits all it drained. A write handed over when the count
// read C is in commit C + 2 at the latest: commit C + 1 may have drained before the hand-over,
// but the drain after C + 1 came after the read. So once the child saw C + 2, the write is on disk.
HandedOver handedOver(const KillRun& run, char kind) {
    const std::uint64_t seen = commitsSeen(run);
    HandedOver h;
    for (const Ack& ack : run.acks) {
        if (ack.kind != kind) continue;
        h.last = std::max(h.last, ack.value);
        if (ack.commits + 2 <= seen) {
            h.due = std::max(h.due, ack.value);
        } else {
            ++h.pending;
        }
    }
    return h;
}

void checkFile(const KillRun& run, const Saved& saved) {
    EXPECT_EQ(saved.integrity, "ok");
    const std::int64_t n = saved.number("n");
    const std::int64_t batch = saved.number("a");
    EXPECT_EQ(saved.number("b"), batch) << "a batch landed in part";
    EXPECT_EQ(saved.number("c"), batch) << "a batch landed in part";
    EXPECT_EQ(saved.number("s"), batch) << "a batch landed in part";
    // Groups are committed in the order they were handed over, so the file is what the child had
    // written at some point: batch k sits between n = 64 k and n = 64 k + 1.
    EXPECT_LE(batch * kBatchEvery, n) << "a batch was saved without the writes before it";
    if (n > 0) {
        EXPECT_GE(batch, (n - 1) / kBatchEvery) << "a write was saved without the batch before it";
    }

    const HandedOver writes = handedOver(run, 'n');
    const HandedOver batches = handedOver(run, 'b');
    EXPECT_GE(n, writes.due) << "a write the writer had committed before the kill was lost";
    EXPECT_GE(batch, batches.due) << "a batch the writer had committed before the kill was lost";
    // The child may have handed one more over than it could report before it died.
    EXPECT_LE(n, writes.last + 1) << "saved a value the child never wrote";
    EXPECT_LE(batch, batches.last + 1) << "saved a batch the child never wrote";
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Kills the child `runs` times (GD_KILL_RUNS overrides), each after a drawn number of its
// acknowledgements, and checks each file. `checkpointPages` (empty for the game's settings) is
// passed to the child.
void killAndCheck(int runs, const std::string& checkpointPages) {
    if (const char* env = std::getenv("GD_KILL_RUNS")) runs = std::max(1, std::atoi(env));
    const unsigned seed = seedToUse();
    std::mt19937 random(seed);
    // Counted in the child's writes, not in time, so that a loaded machine kills at the same
    // points of the child's work; from before the first commit to well into the session.
    std::uniform_int_distribution<std::size_t> killAfter(1, 40'000);
    ::testing::Test::RecordProperty("seed", std::to_string(seed));

    std::vector<double> commits;
    std::vector<double> pending;
    for (int r = 0; r < runs && !::testing::Test::HasFailure(); ++r) {
        TempDir dir;
        const std::string path = dir.file("save.db");
        const gd::kill_harness::KillPoint point{.acks = killAfter(random)};
        const KillRun run = gd::kill_harness::runAndKill(GD_STORE_KILL_CHILD, path, point, checkpointPages);
        SCOPED_TRACE("run " + std::to_string(r) + ", seed " + std::to_string(seed) + ", killed after " +
                     std::to_string(point.acks) + " acknowledgements");
        ASSERT_TRUE(run.killed()) << "the child ended before the kill, status " << run.status << " "
                                  << run.error;
        checkFile(run, gd::kill_harness::readSave(path));
        commits.push_back(static_cast<double>(commitsSeen(run)));
        pending.push_back(static_cast<double>(handedOver(run, 'n').pending + handedOver(run, 'b').pending));
    }

    std::ostringstream summary;
    summary << (checkpointPages.empty() ? "game settings" : "checkpoint every " + checkpointPages + " pages")
            << ": " << commits.size() << " kills (seed " << seed << "): commits seen before the kill p50 "
            << percentile(commits, 0.5) << ", max " << percentile(commits, 1.0)
            << "; acknowledged writes not yet due p50 " << percentile(pending, 0.5) << ", max "
            << percentile(pending, 1.0);
    std::cout << "[ kill     ] " << summary.str() << std::endl;
    ::testing::Test::RecordProperty("summary", summary.str());
}

TEST(StoreKill, AKilledWriterKeepsEveryCommittedWriteAndWholeBatches) { killAndCheck(50, ""); }

// Checkpoints every 32 WAL pages, a few per run, so kills land inside them too. A commit waits
// behind a running checkpoint (one connection), which delays it but does not change what counts
// as committed: the same judgement holds.
TEST(StoreKill, AKillDuringCheckpointsKeepsEveryCommittedWriteAndWholeBatches) { killAndCheck(30, "32"); }

}  // namespace
