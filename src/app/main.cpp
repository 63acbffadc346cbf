// garage-drive: the game in a window, or headless for scripted play and tests.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app/script_runner.h"
#include "app/window_app.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/store/save_store.h"
#include "scenes/game_scenes.h"

#ifndef GD_VERSION
#define GD_VERSION "0.0.0"
#endif

namespace {

volatile std::sig_atomic_t g_stop = 0;

const char* const kUsage =
    "usage: garage-drive [options]\n"
    "\n"
    "  --headless           run without a window, frame by frame at 1/60 s\n"
    "  --script FILE        play a script (see docs/scripts.md); exit 0 when every\n"
    "                       expectation holds, 1 at the first that fails, 2 on a script error\n"
    "  --frames N           headless without a script: stop after N frames\n"
    "  --save-file PATH     where progress is saved (default: $XDG_DATA_HOME/garage-drive/save.db;\n"
    "                       a headless script without this option uses a throw-away store)\n"
    "  --ads local|offline  the advert provider (default local: a built-in house advert)\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "In a window (the default):\n";

struct Options {
    bool headless = false;
    std::string script;
    std::string saveFile;
    std::string ads = "local";
    long frames = -1;
    gd::WindowAppOptions window;
};

// Returns 0 to go on, or the exit code.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "garage-drive: " << a << " needs " << what << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage << gd::kWindowUsage;
            return -1;
        } else if (a == "--version") {
            std::cout << "garage-drive " << GD_VERSION << "\n";
            return -1;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            o.script = value("a file");
        } else if (a == "--save-file") {
            o.saveFile = value("a path");
        } else if (a == "--ads") {
            o.ads = value("local or offline");
        } else if (a == "--frames") {
            o.frames = std::strtol(value("a count").c_str(), nullptr, 10);
        } else if (std::string error; int w = gd::parseWindowOption(argc, argv, i, o.window, error)) {
            if (w < 0) {
                std::cerr << "garage-drive: " << error << "\n";
                return 2;
            }
        } else {
            std::cerr << "garage-drive: unknown option '" << a << "'\n" << kUsage << gd::kWindowUsage;
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (int code = parse(argc, argv, opt); code != 0) return code < 0 ? 0 : code;

    auto provider = gd::AdsService::makeProvider(opt.ads);
    if (!provider) {
        std::cerr << "garage-drive: --ads takes local or offline, not '" << opt.ads << "'\n";
        return 2;
    }

    // Scripted runs must never touch the player's real progress unless asked to.
    std::unique_ptr<gd::SaveStore> store;
    if (!opt.saveFile.empty())
        store = gd::SaveStore::openFile(opt.saveFile);
    else if (opt.script.empty())
        store = gd::SaveStore::openFile(gd::SaveStore::defaultPath());
    else
        store = std::make_unique<gd::SaveStore>();
    for (auto& notice : store->takeNotices()) std::cerr << notice << "\n";

    gd::Engine engine;
    gd::AdsService ads(engine.mainLoop(), std::move(provider));
    engine.setStore(store.get());
    engine.setAds(&ads);
    engine.onSceneLoaded = [&] { store->flush(); };
    gd::registerGameTypes(engine);
    gd::registerGameScenes(engine);

    int code = 0;
    try {
        engine.loadSceneNow(0);
        if (!opt.headless) {
            opt.window.script = opt.script;
            opt.window.frames = opt.frames;
            code = gd::runWindowApp(engine, ads, *store, opt.window, std::cout, std::cerr);
        } else if (!opt.script.empty()) {
            gd::ScriptRunner runner(engine, ads, std::cout, std::cerr);
            runner.teleportBody = [](gd::GameObject& o, const glm::vec3& p, const glm::quat& q) {
                auto* body = o.getComponent<gd::RigidBody>();
                if (body) body->teleport(p, q);
                return body != nullptr;
            };
            runner.pushBody = [](gd::GameObject& o, float metresPerSecond) {
                auto* body = o.getComponent<gd::RigidBody>();
                if (body) body->setVelocity(o.forward() * metresPerSecond);
                return body != nullptr;
            };
            code = runner.runFile(opt.script);
        } else {
            std::signal(SIGINT, [](int) { g_stop = 1; });
            std::signal(SIGTERM, [](int) { g_stop = 1; });
            for (long n = 0; !g_stop && (opt.frames < 0 || n < opt.frames); ++n) {
                ads.tick(1.0 / 60.0);
                engine.frame(1.0 / 60.0);
                for (auto& notice : store->takeNotices()) std::cerr << notice << "\n";
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "garage-drive: " << e.what() << "\n";
        code = 1;
    }
    store->flush();
    for (auto& notice : store->takeNotices()) std::cerr << notice << "\n";
    return code;
}
