// Writes to a save file as fast as it can and, after each write returns, reports it on stdout
// with a CLOCK_MONOTONIC stamp, so a parent can kill it and check what survived.
//   n <i> <ns>      SetInt("n", i) returned
//   b <k> <ns>      the batch a = b = c = k, s = "k" returned
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/store/save_store.h"

namespace {

void report(char kind, std::int32_t value) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%c %d %lld\n", kind, value,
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_kill_child SAVE_FILE\n");
        return 2;
    }
    auto store = gd::SaveStore::openFile(argv[1]);
    constexpr std::int32_t kBatchEvery = 64;
    for (std::int32_t i = 1; i < std::numeric_limits<std::int32_t>::max(); ++i) {
        store->SetInt("n", i);
        report('n', i);
        if (i % kBatchEvery == 0) {
            const std::int32_t k = i / kBatchEvery;
            store->batch([&] {
                store->SetInt("a", k);
                store->SetString("s", std::to_string(k));
                store->SetInt("b", k);
                store->SetInt("c", k);
            });
            report('b', k);
        }
    }
    return 0;
}
