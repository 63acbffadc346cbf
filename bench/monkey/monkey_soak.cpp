// One seed of the monkey player for as many presses as asked, with progress on the way.
//   bench_monkey SEED PRESSES
// Exit 0 with no finding, 1 with one (printed with its seed, press and last lines), 2 on bad use.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/monkey_player.h"

namespace {

// Also the most presses handed to one play call, so changing it alters the size of the steps as
// well as how often progress is printed.
constexpr long kReportEvery = 10'000;
using Reward = gd::test::MonkeyPlayer::Reward;

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    if (argc != 3) {
        std::cerr << "usage: bench_monkey SEED PRESSES\n";
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[1], &end, 10);
    // Parsing must have used the whole argument, so "12x" is refused; the comma expression prints
    // the message and then yields exit code 2.
    if (*end != '\0') return std::cerr << "bench_monkey: bad seed '" << argv[1] << "'\n", 2;
    const long presses = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || presses <= 0) return std::cerr << "bench_monkey: bad count '" << argv[2] << "'\n", 2;

    // Started before the player is built, so its set-up counts in the reported seconds.
    const auto t0 = std::chrono::steady_clock::now();
    gd::test::MonkeyPlayer monkey(seed);
    // Captures by reference, so each call prints running totals for the whole run, not for the
    // last step.
    auto report = [&](const char* what) {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::cout << "seed " << seed << " " << what << ": " << monkey.presses() << " presses, "
                  << monkey.frames() << " frames, " << monkey.sceneLoads() << " scene loads, "
                  << monkey.saves() << " saves, " << s << " s; adverts: " << monkey.adverts(Reward::FreeCash)
                  << " free cash, " << monkey.adverts(Reward::Vehicle2) << " car 2, "
                  << monkey.adverts(Reward::Winter) << " winter" << std::endl;
    };
    while (monkey.presses() < presses) {
        // The last step is cut to what remains: 25,000 presses are asked for as 10,000, 10,000 and
        // 5,000.
        const long step = std::min(kReportEvery, presses - monkey.presses());
        if (const auto f = monkey.play(step)) {
            report("FINDING");
            std::cout << "seed " << f->seed << ", press " << f->press << ", frame " << f->frame << ": "
                      << f->rule << "\nlast lines of the save:\n"
                      << f->trail << std::flush;
            return 1;
        }
        // Judged after the step, so the line that reaches the target says "done".
        report(monkey.presses() < presses ? "at" : "done");
    }
    return 0;
}
