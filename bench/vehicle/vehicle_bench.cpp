// Drives every car flat out down the gameplay map's long straight and times one fixed step; then
// shows what the tuning shop's levels do on the road: 0-100 km/h with ECU 3 + turbo 3, and the
// braking distance from 100 km/h with brakes 3, against level 0.
// Usage: bench_vehicle [--quick] [slot]   (all thirteen slots when no slot is given)
// --quick: slot 9 only and a short step count, to check that the program still runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "cars/car_catalogue.h"
#include "customisation/vehicle_controller.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "scenes/game_scenes.h"
#include "scenes/gameplay_scene.h"

using namespace gd;

namespace {

struct Run {
    Engine engine;
    SaveStore store;
    // The gameplay scene loads an advert as it starts; offline refuses it, which a drive never notices.
    AdsService ads{engine.mainLoop(), AdsService::makeProvider("offline")};
    explicit Run(int slot) {
        engine.setStore(&store);
        engine.setAds(&ads);
        engine.log().setSink([](std::string_view) {});
        registerGameTypes(engine);
        registerGameScenes(engine);
        store.SetInt("carsel", slot);
        engine.loadSceneNow(1);
        engine.frame(1.0 / 60);
    }
    VehicleController& car() { return *engine.activeScene()->first<VehicleController>(); }
};

constexpr double kDt = 1.0 / 60;
constexpr float kHundred = 100.0f;  // km/h
// km/h: standing, for the braking run; below it a held brake selects reverse and drives away.
constexpr float kStopped = 2.0f;
constexpr int kMaxFrames = 60 * 120;

/// The levels a run applies through the controller, as the spawn applies the saved ones.
struct Levels {
    int ecu = 0, turbo = 0, brakes = 0;
};

void apply(VehicleController& car, const Levels& l) {
    // ECU before turbo, as the spawn does: both set the torque from the same base.
    car.ecu(l.ecu);
    car.turbo(l.turbo);
    car.brakes(l.brakes);
}

// Full gas until 100 km/h; the time it took, or -1.
double toHundred(Run& r) {
    r.engine.input().actions["gas"] = 1.0f;
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        r.engine.frame(kDt);
        if (r.car().speed >= kHundred) return (frame + 1) * kDt;
    }
    return -1;
}

// From 100 km/h, full brake until the car stands; the distance covered, in metres.
double brakingDistance(Run& r) {
    if (toHundred(r) < 0) return -1;
    r.engine.input().actions["gas"] = 0.0f;
    r.engine.input().actions["brake"] = 1.0f;
    double metres = 0;
    glm::vec3 last = r.car().gameObject().position();
    for (int frame = 0; frame < kMaxFrames && r.car().speed > kStopped; ++frame) {
        r.engine.frame(kDt);
        const glm::vec3 now = r.car().gameObject().position();
        metres += glm::length(now - last);
        last = now;
    }
    return metres;
}

void upgradesOnTheRoad(int only) {
    auto measure = [](int slot, const Levels& l, const std::function<double(Run&)>& what) {
        Run r(slot);
        apply(r.car(), l);
        return what(r);
    };
    std::printf(
        "\n| slot | car | 0-100 km/h, level 0 | ECU 3 + turbo 3 | 100-0 km/h, brakes 0 | brakes 3 |\n"
        "|---|---|---|---|---|---|\n");
    for (int k : {1, 9}) {
        if (only && k != only) continue;
        const double slow = measure(k, {}, toHundred), fast = measure(k, {3, 3, 0}, toHundred);
        const double stock = measure(k, {}, brakingDistance), strong = measure(k, {0, 0, 3}, brakingDistance);
        std::printf("| %d | %s | %.2f s | %.2f s | %.2f m | %.2f m |\n", k, carRecord(k).name, slow, fast,
                    stock, strong);
    }
}

struct Result {
    double zeroToHundred = -1;  // s
    float topSpeed = 0;         // km/h
};

Result straight(int slot) {
    Run r(slot);
    r.engine.input().actions["gas"] = 1.0f;
    Result out;
    const double dt = 1.0 / 60;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        r.engine.frame(dt);
        VehicleController& c = r.car();
        if (out.zeroToHundred < 0 && c.speed >= 100.0f) out.zeroToHundred = (frame + 1) * dt;
        out.topSpeed = std::max(out.topSpeed, c.speed);
        if (c.gameObject().position().z >= kStraightEnd - 20.0f) break;
    }
    return out;
}

void stepCost(int steps) {
    Run r(9);
    r.engine.input().actions["gas"] = 1.0f;
    r.engine.input().actions["right"] = 0.3f;
    Scene& scene = *r.engine.activeScene();
    std::vector<double> us;
    const double dt = 1.0 / 60;
    for (int i = 0; i < steps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.runFixedStep(dt);
        const auto t1 = std::chrono::steady_clock::now();
        scene.runUpdate();
        scene.runLateUpdate();
        if (i >= 200) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("\nfixed step with the player's car (slot 9, %zu steps): p50 %.1f us, p99 %.1f us\n",
                us.size(), us[us.size() / 2], us[us.size() * 99 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    if (quick) --argc, ++argv;
    const int only = argc > 1 ? std::atoi(argv[1]) : (quick ? 9 : 0);
    std::printf("| slot | car | 0-100 km/h | top speed on the straight |\n|---|---|---|---|\n");
    for (int k = 1; k <= 13; ++k) {
        if (only && k != only) continue;
        const Result res = straight(k);
        if (res.zeroToHundred < 0)
            std::printf("| %d | %s | never | %.0f km/h |\n", k, carRecord(k).name, res.topSpeed);
        else
            std::printf("| %d | %s | %.2f s | %.0f km/h |\n", k, carRecord(k).name, res.zeroToHundred,
                        res.topSpeed);
    }
    upgradesOnTheRoad(only);
    stepCost(quick ? 400 : 4000);
    return 0;
}
