// Writes to a save file as fast as it can and, after each write returns, reports it on stdout
// with the writer's commit count read right after the hand-over and a CLOCK_MONOTONIC stamp, so
// a parent can kill it and check what survived.
//   n <i> <commits> <ns>   SetInt("n", i) returned
//   b <k> <commits> <ns>   the batch a = b = c = k, s = "k" returned
// An optional second argument checkpoints the WAL every N pages instead of the game's threshold,
// so that kills also land inside checkpoints.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "platform/store/save_store.h"
#include "platform/store/sqlite_backend.h"

namespace {

// `commits` must be read after the write was handed over: that is what bounds its commit.
void report(char kind, std::int32_t value, std::uint64_t commits) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char line[96];
    const int length = std::snprintf(line, sizeof line, "%c %d %llu %lld\n", kind, value,
                                     static_cast<unsigned long long>(commits),
                                     static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec);
    // One write() per line and no stdio buffer: an acknowledgement is in the pipe before the next
    // write starts, and lines under PIPE_BUF are never split.
    for (int done = 0; done < length;) {
        const ssize_t n = ::write(STDOUT_FILENO, line + done, static_cast<std::size_t>(length - done));
        if (n <= 0) _exit(3);
        done += static_cast<int>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: store_kill_child SAVE_FILE [CHECKPOINT_PAGES]\n");
        return 2;
    }
    gd::SqliteOptions options;
    if (argc == 3) options.walPagesCheckpoint = std::max(1, std::atoi(argv[2]));
    auto backend = std::make_unique<gd::SqliteBackend>(argv[1], options);
    const gd::SqliteBackend& writer = *backend;
    auto store = std::make_unique<gd::SaveStore>(std::move(backend));
    constexpr std::int32_t kBatchEvery = 64;
    for (std::int32_t i = 1; i < std::numeric_limits<std::int32_t>::max(); ++i) {
        store->SetInt("n", i);
        report('n', i, writer.commitsDone());
        if (i % kBatchEvery == 0) {
            const std::int32_t k = i / kBatchEvery;
            store->batch([&] {
                store->SetInt("a", k);
                store->SetString("s", std::to_string(k));
                store->SetInt("b", k);
                store->SetInt("c", k);
            });
            report('b', k, writer.commitsDone());
        }
    }
    return 0;
}
