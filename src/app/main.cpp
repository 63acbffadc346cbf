// garage-drive: the game in a window, or headless for scripted play and tests.
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/notice_board.h"
#include "app/saving.h"
#include "app/script_file.h"
#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/os/message_box.h"
#include "platform/store/save_store.h"
#include "platform/store/sqlite_backend.h"
#include "scenes/game_scenes.h"

#ifndef GD_VERSION
#define GD_VERSION "0.0.0"
#endif

namespace {

volatile std::sig_atomic_t g_stop = 0;
// A store left open at exit: still reachable, so leak checkers do not count it.
gd::SaveStore* g_leftOpen = nullptr;

constexpr int kExitFailed = 1;  // the game could not run (or a script's expectation failed)
constexpr int kExitUsage = 2;   // a bad command line or script
constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

const char* const kUsage =
    "usage: garage-drive [options]\n"
    "\n"
    "  --headless           run without a window, frame by frame at 1/60 s\n"
    "  --script FILE        play a script (see docs/scripts.md; a regular file of at most 16 MiB);\n"
    "                       exit 0 when every expectation holds, 1 at the first that fails,\n"
    "                       2 on a script error\n"
    "  --frames N           stop after N frames (0 or more)\n"
    "  --save-file PATH     where progress is saved (default: $XDG_DATA_HOME/garage-drive/save.db;\n"
    "                       a script without this option plays on a throw-away store); a file\n"
    "                       there that is not a save of the game is left alone and the run exits\n"
    "                       with 2\n"
    "  --ads local|offline  the advert provider (default local: a built-in house advert)\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "A bad option or value exits with 2, and so does a run that needs the default save when no\n"
    "home folder is known and XDG_DATA_HOME is not absolute. When another copy of the game is\n"
    "using the save, a window says so and the game exits with 1; a headless run plays on a\n"
    "throw-away store.\n"
    "\n"
    "In a window (the default):\n";

struct Options {
    bool headless = false;
    std::string script;
    std::string scriptText;
    std::string saveFile;
    std::string ads = "local";
    long frames = -1;
    gd::WindowAppOptions window;
};

// A count of 0 or more in plain decimal digits.
std::optional<long> parseCount(std::string_view text) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

// Returns 0 to go on, -1 to leave with 0 (help, version), or the exit code.
int parse(int argc, char** argv, Options& o) {
    auto refuse = [](const std::string& why) {
        std::cerr << "garage-drive: " << why << "\n";
        return kExitUsage;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string next = hasValue ? argv[i + 1] : "";
        if (a == "--help" || a == "-h") {
            std::cout << kUsage << gd::kWindowUsage;
            return -1;
        } else if (a == "--version") {
            std::cout << "garage-drive " << GD_VERSION << "\n";
            return -1;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            std::string error;
            if (!hasValue || !gd::readScriptFile(next, o.scriptText, error))
                return refuse(hasValue ? error : "--script needs a file name");
            o.script = argv[++i];
        } else if (a == "--save-file") {
            // An empty path must not quietly become the real save.
            if (next.empty()) return refuse("--save-file needs a path");
            o.saveFile = argv[++i];
        } else if (a == "--ads") {
            if (!hasValue) return refuse("--ads takes local or offline");
            o.ads = argv[++i];
        } else if (a == "--frames") {
            const std::optional<long> n = hasValue ? parseCount(next) : std::nullopt;
            if (!n) return refuse("--frames needs a count of frames, 0 or more");
            o.frames = *n;
            ++i;
        } else if (std::string error; int w = gd::parseWindowOption(argc, argv, i, o.window, error)) {
            if (w < 0) return refuse(error);
        } else {
            std::cerr << "garage-drive: unknown option '" << a << "'\n" << kUsage << gd::kWindowUsage;
            return kExitUsage;
        }
    }
    return 0;
}

// The store this run plays on, or null when the game must leave with `leaveWith`: a window never
// plays on a save that another copy of the game holds, and a headless run plays on a throw-away
// store instead.
std::unique_ptr<gd::SaveStore> openSave(const Options& opt, gd::NoticeBoard& notices, int& leaveWith) {
    // Scripted runs must never touch the player's real progress unless asked to.
    if (opt.saveFile.empty() && !opt.script.empty()) return std::make_unique<gd::SaveStore>();
    const std::string path = opt.saveFile.empty() ? gd::SaveStore::defaultPath() : opt.saveFile;
    if (path.empty()) {
        std::cerr << "garage-drive: there is no folder to keep the save in: no home folder is known (HOME "
                     "is not set, nor is one in the user database) and XDG_DATA_HOME is not an absolute "
                     "path. Set XDG_DATA_HOME to an absolute folder, or give --save-file PATH.\n";
        leaveWith = kExitUsage;
        return nullptr;
    }
    auto options = gd::gameSaveOptions();
    options.chosenByPlayer = !opt.saveFile.empty();
    auto store = gd::SaveStore::openFile(path, options);
    if (store->access() == gd::SaveAccess::Refused) {
        // A mistyped path is a bad command line: the run does not start on a throw-away save.
        for (const auto& notice : store->takeNotices())
            std::cerr << "garage-drive: --save-file: " << notice << "\n";
        leaveWith = kExitUsage;
        return nullptr;
    }
    if (store->access() != gd::SaveAccess::InUse) return store;
    for (auto& notice : store->takeNotices()) notices.post(notice, 0.0);
    if (!opt.headless) {
        gd::showErrorMessage("Garage Drive",
                             "Another copy of Garage Drive is already playing on this save:\n" + path +
                                 "\n\nClose it, then start the game again.",
                             std::cerr);
        leaveWith = kExitFailed;
        return nullptr;
    }
    std::cerr << "garage-drive: another copy of the game is using " << path
              << "; this run plays on a throw-away save and saves nothing\n";
    notices.keep("Another copy of the game is using your save: this run plays on a throw-away save.");
    return std::make_unique<gd::SaveStore>();
}

// Ctrl+C and SIGTERM ask the headless loop to stop; the save is flushed on the way out.
void catchStopSignals() {
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
}

// Plays headless until the frame count is reached or the process is asked to stop.
void playHeadless(gd::Engine& engine, gd::AdsService& ads, gd::SaveStore& store, gd::NoticeBoard& notices,
                  long frames) {
    for (long n = 0; !g_stop && (frames < 0 || n < frames); ++n) {
        ads.tick(kHeadlessFrameSeconds);
        engine.frame(kHeadlessFrameSeconds);
        notices.watch(store, engine.time().unscaledTime);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (int code = parse(argc, argv, opt); code != 0) return code < 0 ? 0 : code;

    auto provider = gd::AdsService::makeProvider(opt.ads);
    if (!provider) {
        std::cerr << "garage-drive: --ads takes local or offline, not '" << opt.ads << "'\n";
        return kExitUsage;
    }

    // Before the save opens and the scene is built: a stop asked for meanwhile must neither be
    // lost nor kill the game with its save open.
    if (opt.headless && opt.script.empty()) catchStopSignals();
    gd::NoticeBoard notices(std::cerr);
    int leaveWith = 0;
    std::unique_ptr<gd::SaveStore> store = openSave(opt, notices, leaveWith);
    if (!store) return leaveWith;
    notices.watch(*store, 0.0);

    gd::Engine engine;
    gd::AdsService ads(engine.mainLoop(), std::move(provider));
    engine.setStore(store.get());
    engine.setAds(&ads);
    gd::saveOnSceneLoads(engine, *store);
    gd::registerGameTypes(engine);
    gd::registerGameScenes(engine);

    int code = 0;
    try {
        engine.loadSceneNow(0);
        if (!opt.headless) {
            opt.window.script = opt.script;
            opt.window.scriptText = opt.scriptText;
            opt.window.frames = opt.frames;
            code = gd::runWindowApp(engine, ads, *store, notices, opt.window, std::cout, std::cerr);
        } else if (!opt.script.empty()) {
            gd::ScriptRunner runner(engine, ads, std::cout, std::cerr);
            runner.notices = &notices;
            code = runner.run(opt.scriptText, opt.script);
        } else {
            playHeadless(engine, ads, *store, notices, opt.frames);
        }
    } catch (const std::exception& e) {
        std::cerr << "garage-drive: " << e.what() << "\n";
        code = kExitFailed;
    }
    const bool saved = gd::saveBeforeExit(*store, std::cerr);
    notices.watch(*store, engine.time().unscaledTime);
    // A disk that is not answering holds the store's writer, and closing the store would wait
    // with it: the process's end takes the store instead, and the next run reads what reached
    // the disk. A failing disk answers, so that store closes as usual.
    if (!saved && store->saving()) g_leftOpen = store.release();
    return code;
}
