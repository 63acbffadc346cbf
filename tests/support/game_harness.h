#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "app/script_runner.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/store/save_store.h"
#include "scenes/game_scenes.h"

namespace gd::test {

/// The real game, headless, on an in-memory save and the local advert provider.
struct Game {
    std::unique_ptr<SaveStore> store;
    Engine engine;
    AdsService ads;
    std::ostringstream out, err;
    ScriptRunner runner;

    explicit Game(std::unique_ptr<SaveStore> s = std::make_unique<SaveStore>(),
                  const char* provider = "local")
        : store(std::move(s)),
          ads(engine.mainLoop(), AdsService::makeProvider(provider)),
          runner(engine, ads, out, err) {
        engine.setStore(store.get());
        engine.setAds(&ads);
        engine.log().setSink([](std::string_view) {});
        registerGameTypes(engine);
        registerGameScenes(engine);
    }
    /// Opens a scene as the game does at start-up, then runs its first frame.
    void open(int buildIndex = 0) {
        engine.loadSceneNow(buildIndex);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runner.advanceFrame();
    }
    /// Runs script lines; returns the runner's exit code (messages land in `err`).
    int script(const std::string& text) { return runner.run(text, "test"); }
    Scene& scene() { return *engine.activeScene(); }
};

}  // namespace gd::test
