// The game's whole-process figures, as a player or a test run meets them. Reports; never fails on
// a figure's value, only when a run behind one fails (exit 1).
//
//   build/bench/game/game_bench [--game PATH] [--runs N] [--quick]
//
// Prints one table: cold start to an interactive garage in a window (under a private Xvfb with
// Mesa llvmpipe, with an empty and with a filled shader cache), peak memory (max RSS) over a
// 60 s drive headless and in a window, and headless speed (simulated seconds per wall second
// for the 60 s drive, start-up included). Each timed figure is the median of N runs.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <epoxy/gl.h>

#include "../../tests/platform/render/xvfb_server.h"
#include "platform/ads/ads_service.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/render/gl_window.h"
#include "platform/store/save_store.h"
#include "platform/ui/game_view.h"
#include "platform/ui/ui_input.h"
#include "scenes/game_scenes.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

/// The simulated length of the drive script next to this file.
constexpr double kDriveSeconds = 60.0;
constexpr int kDefaultRuns = 5;
constexpr const char* kChildFlag = "--cold-start-child";

double nowSeconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

struct Outcome {
    double wall = 0.0;   // s, fork to exit
    long maxRssKb = 0;   // the child's peak resident set
    double stamp = 0.0;  // what the child printed (a steady-clock time), 0 if nothing
    int status = -1;
};

// Runs argv to its end with stdout captured; the steady clock is shared with the child.
Outcome runChild(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    Outcome out;
    int fds[2];
    if (pipe(fds) != 0) return out;
    const double start = nowSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& kv : env) putenv(const_cast<char*>(kv.c_str()));
        dup2(fds[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        close(fds[0]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    rusage usage{};
    wait4(pid, &out.status, 0, &usage);
    out.wall = nowSeconds() - start;
    out.maxRssKb = usage.ru_maxrss;
    if (auto at = text.find("presented "); at != std::string::npos)
        out.stamp = std::strtod(text.c_str() + at + std::strlen("presented "), nullptr) - start;
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The window game's start as main() and the window app do it, up to the first garage frame
// on screen and the next look at the input; prints the steady-clock time of that moment.
int coldStartChild(const std::string& saveFile) {
    // GD_BENCH_PHASES=1 shows where the start goes, on stderr.
    const bool phases = std::getenv("GD_BENCH_PHASES") != nullptr;
    const double t0 = nowSeconds();
    auto phase = [&](const char* name) {
        if (phases) std::fprintf(stderr, "%-14s %7.1f ms\n", name, (nowSeconds() - t0) * 1000.0);
    };
    auto store = gd::SaveStore::openFile(saveFile);
    gd::Engine engine;
    gd::AdsService ads(engine.mainLoop(), gd::AdsService::makeProvider("local"));
    engine.setStore(store.get());
    engine.setAds(&ads);
    gd::registerGameTypes(engine);
    gd::registerGameScenes(engine);
    phase("store, types");
    engine.loadSceneNow(0);
    phase("garage built");
    std::string error;
    auto window = gd::GlWindow::open(gd::GlWindowOptions{}, error);
    if (!window) return 1;
    phase("window");
    gd::GameView view(*window);
    if (!view.ok()) return 1;
    phase("view");
    view.setKeepFrame(false);
    gd::UiInput input(engine);
    auto poll = [&] { input.poll(window->drawableSize(), window->windowSize()); };
    engine.hooks().input = poll;
    engine.hooks().render = [&] { view.render(engine.activeScene()); };
    gd::AudioDevice audio;
    audio.open(engine);
    phase("audio");
    engine.frame(1.0 / 60.0);
    audio.update();
    phase("first frame");
    view.present();
    glFinish();
    poll();
    phase("presented");
    std::printf("presented %.9f\n", nowSeconds());
    std::fflush(stdout);
    // What follows is shutdown, which the figure leaves out.
    _exit(0);
}

struct Figures {
    double coldEmptyCache = 0.0;
    double coldFilledCache = 0.0;
    double firstFrameExit = 0.0;
    long rssHeadless = 0;
    long rssWindow = 0;
    double headlessWall = 0.0;
};

std::string scratchDir() {
    std::string dir = (fs::temp_directory_path() / "gd-game-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return {};
    return dir;
}

void measureColdStart(const std::string& self, const std::string& game, const std::string& dir, int runs,
                      Figures& f) {
    const std::string cacheEnv = "XDG_CACHE_HOME=" + dir + "/cache";
    const std::string save = dir + "/cold.db";
    std::vector<double> empty;
    std::vector<double> filled;
    std::vector<double> exits;
    for (int i = 0; i < runs; ++i) {
        fs::remove_all(dir + "/cache");
        fs::remove(save);
        const Outcome first = runChild({self, kChildFlag, save}, {cacheEnv});
        if (first.stamp > 0.0) empty.push_back(first.stamp);
        const Outcome second = runChild({self, kChildFlag, save}, {cacheEnv});
        if (second.stamp > 0.0) filled.push_back(second.stamp);
        const Outcome real = runChild({game, "--frames", "1", "--save-file", save}, {cacheEnv});
        if (real.status == 0) exits.push_back(real.wall);
    }
    f.coldEmptyCache = median(empty);
    f.coldFilledCache = median(filled);
    f.firstFrameExit = median(exits);
}

void measureDrive(const std::string& game, const std::string& script, const std::string& dir, int runs,
                  bool window, Figures& f) {
    const std::string cacheEnv = "XDG_CACHE_HOME=" + dir + "/cache";
    std::vector<double> walls;
    for (int i = 0; i < (window ? 1 : runs); ++i) {
        std::vector<std::string> args{game, "--script", script};
        if (!window) args.insert(args.begin() + 1, "--headless");
        const Outcome o = runChild(args, {cacheEnv});
        if (o.status != 0) continue;
        walls.push_back(o.wall);
        long& rss = window ? f.rssWindow : f.rssHeadless;
        rss = std::max(rss, o.maxRssKb);
    }
    if (!window) f.headlessWall = median(walls);
}

void row(const char* what, const std::string& value, const char* goal) {
    std::printf("| %-52s | %14s | %-10s |\n", what, value.c_str(), goal);
}

std::string fmt(const char* format, double v) {
    if (v <= 0.0) return "n/a";
    char buf[64];
    std::snprintf(buf, sizeof(buf), format, v);
    return buf;
}

// Whatever its value, a figure of 0 means every run behind it failed: the bench no longer works.
bool complete(const Figures& f, bool window) {
    return f.coldEmptyCache > 0.0 && f.coldFilledCache > 0.0 && f.firstFrameExit > 0.0 && f.rssHeadless > 0 &&
           f.headlessWall > 0.0 && (!window || f.rssWindow > 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) return coldStartChild(argv[2]);
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    std::string game = (here / "../../src/garage-drive").lexically_normal().string();
    std::string script = GD_BENCH_DRIVE_SCRIPT;
    int runs = kDefaultRuns;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--game" && i + 1 < argc)
            game = argv[++i];
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--quick")
            quick = true;
        else {
            std::cerr << "usage: game_bench [--game PATH] [--runs N] [--quick]\n";
            return 2;
        }
    }
    if (quick) runs = 1;
    // Two rasteriser threads, as on a small CI machine, and sound through the dummy driver.
    setenv("LP_NUM_THREADS", "2", 0);
    gd::test::XvfbServer xvfb;
    std::string error;
    if (!gd::test::ensureDisplay(xvfb, error)) {
        std::cerr << "game_bench: " << error << "\n";
        return 1;
    }
    const std::string dir = scratchDir();
    if (dir.empty()) return 1;

    Figures f;
    measureColdStart(fs::canonical("/proc/self/exe").string(), game, dir, runs, f);
    measureDrive(game, script, dir, runs, false, f);
    if (!quick) measureDrive(game, script, dir, runs, true, f);
    fs::remove_all(dir);

    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("game figures: %u cores, LP_NUM_THREADS=%s, median of %d runs, %s\n", cores,
                std::getenv("LP_NUM_THREADS"), runs, game.c_str());
    std::printf("| %-52s | %14s | %-10s |\n", "figure", "measured", "goal");
    std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(16, '-').c_str(),
                std::string(12, '-').c_str());
    row("cold start to interactive garage, empty shader cache", fmt("%.3f s", f.coldEmptyCache), "");
    row("cold start to interactive garage, filled cache", fmt("%.3f s", f.coldFilledCache), "0.5 s");
    row("garage-drive --frames 1, start to exit", fmt("%.3f s", f.firstFrameExit), "");
    row("peak memory, 60 s drive in a window (max RSS)", fmt("%.1f MB", f.rssWindow / 1024.0), "100 MB");
    row("peak memory, 60 s drive headless (max RSS)", fmt("%.1f MB", f.rssHeadless / 1024.0), "100 MB");
    row("headless 60 s drive, whole process", fmt("%.3f s", f.headlessWall), "");
    row("headless speed (simulated s per wall s)",
        fmt("%.0fx", f.headlessWall > 0.0 ? kDriveSeconds / f.headlessWall : 0.0), "1000x");
    if (!complete(f, !quick)) {
        std::cerr << "game_bench: a run failed, so its figure is missing (n/a)\n";
        return 1;
    }
    return 0;
}
