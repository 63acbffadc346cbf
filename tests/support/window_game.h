// The real game in a window for the tests that look at what it draws: the engine on a save,
// the game's types and scenes, the garage loaded, and a script played in the window.
#pragma once

#include <sstream>
#include <string>

#include "app/notice_board.h"
#include "app/window_app.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "scenes/game_scenes.h"

namespace gd::test {

struct WindowGame {
    SaveStore& store;
    Engine engine;
    AdsService ads;
    std::ostringstream log, out, err;
    NoticeBoard ownBoard{log};

    explicit WindowGame(SaveStore& s) : store(s), ads(engine.mainLoop(), AdsService::makeProvider("local")) {
        engine.setStore(&store);
        engine.setAds(&ads);
        engine.log().setSink([](std::string_view) {});
        registerGameTypes(engine);
        registerGameScenes(engine);
        engine.loadSceneNow(0);
    }

    /// Plays `script` (named `name` in messages) in the window with `options`; the exit code, the
    /// messages in `err`. `board` is the notice board the window shows (its own by default).
    int play(const std::string& name, const std::string& script, WindowAppOptions options = {},
             NoticeBoard* board = nullptr) {
        options.script = name;
        options.scriptText = script;
        return runWindowApp(engine, ads, store, board ? *board : ownBoard, options, out, err);
    }
};

}  // namespace gd::test
