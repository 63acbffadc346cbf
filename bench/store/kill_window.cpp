// How long before a process kill a write that had already returned may still be lost: kills the
// kill test's child at random times and, per kill, takes the age of the oldest acknowledged write
// missing from the file (0 when none is). Reports p50/p90/max; judges nothing, since the figure
// depends on the machine's load as much as on the store (the kill test judges by commit counts).
//   bench_store_kill [KILLS] [CHECKPOINT_PAGES] [SEED]
// With CHECKPOINT_PAGES the child checkpoints every that many WAL pages, so kills also land inside
// checkpoints; without it both the game's settings and every 32 pages are measured.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kill_harness.h"

namespace {

namespace fs = std::filesystem;
using gd::kill_harness::Ack;
using gd::kill_harness::KillRun;

constexpr std::int64_t kMs = 1'000'000;

// The age at the kill of the oldest acknowledged `kind` write the file lacks, or 0.
std::int64_t lostFor(const KillRun& run, char kind, std::int64_t saved) {
    for (const Ack& ack : run.acks) {
        if (ack.kind == kind && ack.value == saved + 1) return run.killNs - ack.ns;
    }
    return 0;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void measure(const fs::path& folder, int kills, const std::string& pages, unsigned seed) {
    std::mt19937 random(seed);
    // From about the child's start until well into its session, as the kill test used to draw.
    std::uniform_int_distribution<std::int64_t> killAfter(30 * kMs, 150 * kMs);
    std::vector<double> lostMs;
    int unsound = 0;
    for (int k = 0; k < kills; ++k) {
        const std::string path = (folder / ("kill" + std::to_string(k) + ".db")).string();
        const KillRun run =
            gd::kill_harness::runAndKill(GD_STORE_KILL_CHILD, path, {.afterNs = killAfter(random)}, pages);
        if (!run.killed()) {
            std::fprintf(stderr, "kill %d: the child ended before the kill (status %d) %s\n", k, run.status,
                         run.error.c_str());
            continue;
        }
        const gd::kill_harness::Saved saved = gd::kill_harness::readSave(path);
        if (saved.integrity != "ok") ++unsound;
        const std::int64_t lost =
            std::max(lostFor(run, 'n', saved.number("n")), lostFor(run, 'b', saved.number("a")));
        lostMs.push_back(static_cast<double>(lost) / kMs);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    }
    const auto lostAny = std::count_if(lostMs.begin(), lostMs.end(), [](double ms) { return ms > 0; });
    std::printf(
        "%-26s %zu kills: acknowledged-but-lost p50 %.2f ms  p90 %.2f ms  max %.2f ms  "
        "(kills losing any: %ld, unsound files: %d)\n",
        pages.empty() ? "game settings" : ("checkpoint every " + pages + " pages").c_str(), lostMs.size(),
        quantile(lostMs, 0.5), quantile(lostMs, 0.9), quantile(lostMs, 1.0), static_cast<long>(lostAny),
        unsound);
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 42;
    std::string pattern = (fs::temp_directory_path() / "gd_store_kill_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path folder = pattern;
    std::printf("store kill window: %d kills each, seed %u, files in %s\n", kills, seed, folder.c_str());
    if (argc > 2) {
        measure(folder, kills, argv[2], seed);
    } else {
        measure(folder, kills, "", seed);
        measure(folder, kills, "32", seed);
    }
    fs::remove_all(folder);
    return 0;
}
