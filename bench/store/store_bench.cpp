// What a save costs the main thread, and how long a write stays exposed to a process kill.
//   bench_store [FOLDER] [WRITES]
// FOLDER defaults to a fresh folder under /tmp (pass one on the disk the game saves to).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/save_store.h"
#include "platform/store/sqlite_backend.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void printCalls(const char* what, const std::vector<double>& us) {
    const auto over = std::count_if(us.begin(), us.end(), [](double t) { return t > 1000.0; });
    std::printf("  %-26s n=%zu  p50 %.2f us  p99 %.2f us  p99.9 %.2f us  max %.1f us  (>1 ms: %ld)\n", what,
                us.size(), quantile(us, 0.5), quantile(us, 0.99), quantile(us, 0.999), quantile(us, 1.0),
                static_cast<long>(over));
}

// The writer keeps its timings as histograms: quantiles within about 2 %, the max exact.
void printMs(const char* what, const gd::LatencyHistogram& ms) {
    std::printf("  %-26s n=%llu  p50 %.3f ms  p99 %.3f ms  p99.9 %.3f ms  max %.3f ms\n", what,
                static_cast<unsigned long long>(ms.count()), ms.quantile(0.5), ms.quantile(0.99),
                ms.quantile(0.999), ms.max());
}

void printWriter(const gd::SqliteStats& s) {
    printMs("commit", s.commitMs);
    printMs("checkpoint", s.checkpointMs);
    // From the oldest write a commit carried being handed over to that commit returning: how long a
    // returned write could still be lost to a process kill.
    printMs("exposed to a kill", s.exposureMs);
}

struct Scenario {
    const char* name;
    gd::SqliteOptions options;
    int burst;       ///< writes per frame
    int maxPauseUs;  ///< random pause after each frame, 0 for back-to-back
    bool batches;    ///< every frame's writes as one batch
};

void run(const Scenario& sc, const fs::path& folder, int writes) {
    const std::string path = (folder / (std::string(sc.name) + ".db")).string();
    auto backend = std::make_unique<gd::SqliteBackend>(path, sc.options);
    gd::SqliteBackend* stats = backend.get();
    gd::SaveStore store(std::move(backend));

    std::vector<double> setUs;
    setUs.reserve(static_cast<std::size_t>(writes));
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pause(0, std::max(sc.maxPauseUs, 0));
    const std::string keys[] = {"Money", "CarNumber", "Fuel", "PaintjobCar1", "ECU1Car3", "n"};
    const auto started = Clock::now();
    for (int i = 0; i < writes;) {
        auto frame = [&] {
            for (int k = 0; k < sc.burst && i < writes; ++k, ++i) {
                const auto t0 = Clock::now();
                store.SetInt(keys[i % 6], i);
                setUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
        };
        if (sc.batches) {
            store.batch(frame);
        } else {
            frame();
        }
        if (sc.maxPauseUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const auto f0 = Clock::now();
    store.flush();
    const double flushMs = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();

    std::printf("%s (%.1f s)\n", sc.name, seconds);
    printCalls(sc.batches ? "SetInt inside batches" : "SetInt", setUs);
    printWriter(stats->stats());
    std::printf("  final flush %.2f ms\n", flushMs);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path folder;
    bool own = false;
    if (argc > 1) {
        folder = argv[1];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "gd_store_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        folder = pattern;
        own = true;
    }
    const int writes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100'000;

    gd::SqliteOptions game;  // the game's settings
    gd::SqliteOptions eager;
    // Checkpoint after 2 ms of quiet, so checkpoints keep landing between and under the writes.
    eager.idleCheckpoint = std::chrono::milliseconds(2);

    const Scenario scenarios[] = {
        {"back-to-back", game, writes, 0, false},
        {"frames-game-settings", game, 10, 3000, false},
        {"frames-with-checkpoints", eager, 10, 3000, false},
        {"batched-frames-with-checkpoints", eager, 10, 3000, true},
    };
    std::printf("save store benchmark: %d writes per scenario, files in %s\n", writes, folder.c_str());
    for (const Scenario& sc : scenarios) run(sc, folder, writes);
    if (own) fs::remove_all(folder);
    return 0;
}
