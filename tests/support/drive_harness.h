#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "customisation/vehicle_controller.h"
#include "garage/load_car_selected.h"
#include "support/game_harness.h"

namespace gd::test {

/// Saved integer keys and their values.
using Keys = std::vector<std::pair<std::string, int>>;

/// The gameplay scene with the saved keys the garage leaves behind; `before` may change the car
/// templates before the spawn runs (when the scene starts, as it is loaded).
struct Drive {
    Game g;
    explicit Drive(int slot, const Keys& keys = {},
                   const std::function<void(LoadCarSelected&)>& before = {}) {
        g.store->SetInt("carsel", slot);
        for (auto& [k, v] : keys) g.store->SetInt(k, v);
        if (before) {
            SceneRegistry& scenes = g.engine.scenes();
            scenes.add(1, *scenes.nameOf(1), [build = *scenes.builder(1), before](Scene& s) {
                build(s);
                before(*s.find("LoadCarSelected")->getComponent<LoadCarSelected>());
            });
        }
        g.engine.loadSceneNow(1);
        g.frames(1);
    }
    VehicleController& car() { return *g.scene().first<VehicleController>(); }
    bool shown(const std::string& name) {
        GameObject* o = g.scene().find(name);
        return o && o->activeInHierarchy();
    }
    void hold(const std::string& action, int frames) {
        g.engine.input().actions[action] = 1.0f;
        g.frames(frames);
        g.engine.input().actions.erase(action);
    }
};

}  // namespace gd::test
