// Drives one car headless down the gameplay map's long straight: a second at idle, flat out through
// the gears, then it lifts and brakes; and every 0.25 s prints what the engine sounds like: the simulated
// rpm, the rpm the note is heard at, the engine source's pitch and volume, and the fundamental of the scene's
// mixed output (as the sound card would get it), against the firing frequency the heard rpm should give.
// Usage: engine_note_drive [slot]   (slot 1 when none is given; slot 2 is the electric car)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "customisation/vehicle_controller.h"
#include "platform/ads/ads_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "scenes/game_scenes.h"
#include "scenes/gameplay_scene.h"

using namespace gd;

namespace {

constexpr double kDt = 1.0 / 60;
constexpr int kRate = 48000;
constexpr int kFramesPerStep = kRate / 60;
constexpr double kReportEvery = 0.25;  // s
constexpr double kWindow = 0.2;        // s of output analysed per row
constexpr double kIdle = 1.0, kFullThrottle = 22.0, kLift = 3.0, kBrake = 3.0;  // s of each phase
// A four-stroke four fires twice a revolution; the electric whine's note is rpm / 15 (200 Hz at 3000).
constexpr double kFiringPerRpm = 1.0 / 30.0, kWhinePerRpm = 1.0 / 15.0;
constexpr double kLowestHz = 20.0, kHighestHz = 1000.0;
constexpr double kYinThreshold = 0.15;

struct Run {
    Engine engine;
    SaveStore store;
    AdsService ads{engine.mainLoop(), AdsService::makeProvider("offline")};
    explicit Run(int slot) {
        engine.setStore(&store);
        engine.setAds(&ads);
        engine.log().setSink([](std::string_view) {});
        registerGameTypes(engine);
        registerGameScenes(engine);
        store.SetInt("carsel", slot);
        engine.loadSceneNow(1);
        engine.frame(kDt);
    }
    VehicleController& car() { return *engine.activeScene()->first<VehicleController>(); }
};

/// Fundamental of mono `x` by YIN: the shortest period whose normalised difference dips under the
/// threshold (the deepest dip when none does); 0 for silence.
double fundamental(const std::vector<float>& x) {
    const auto minLag = static_cast<std::size_t>(kRate / kHighestHz);
    const auto maxLag = static_cast<std::size_t>(kRate / kLowestHz);
    if (x.size() < 2 * maxLag) return 0.0;
    const std::size_t n = x.size() - maxLag;
    std::vector<double> d(maxLag + 1, 0.0);
    for (std::size_t lag = 1; lag <= maxLag; ++lag)
        for (std::size_t i = 0; i < n; ++i) {
            const double e = x[i] - x[i + lag];
            d[lag] += e * e;
        }
    double sum = 0.0, best = 1e9;
    std::size_t bestLag = 0;
    for (std::size_t lag = 1; lag <= maxLag; ++lag) {
        sum += d[lag];
        const double cmnd = sum > 0 ? d[lag] * double(lag) / sum : 1.0;
        if (lag < minLag) continue;
        if (cmnd < best) best = cmnd, bestLag = lag;
        if (cmnd < kYinThreshold) {
            // Walk down to the bottom of this dip.
            while (lag + 1 <= maxLag && d[lag + 1] * double(lag + 1) / (sum + d[lag + 1]) < cmnd) ++lag;
            return double(kRate) / double(lag);
        }
    }
    return bestLag ? double(kRate) / double(bestLag) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int slot = argc > 1 ? std::atoi(argv[1]) : 1;
    Run r(slot);
    auto& mixer = r.engine.activeScene()->service<AudioMixer>();
    AudioSource* note = r.engine.activeScene()
                            ->find("Vehicle" + std::to_string(slot) + "/EngineSound")
                            ->getComponent<AudioSource>();
    const bool electric = r.car().engineSoundClipRpm != kEngineLoopRpm;
    const double perRpm = electric ? kWhinePerRpm : kFiringPerRpm;
    std::vector<float> stereo(2 * kFramesPerStep), mono;
    std::printf("slot %d (%s)\n", slot, electric ? "electric whine" : "combustion");
    std::printf("%6s %5s %5s %4s %6s %6s %6s %6s %6s %7s %7s %5s\n", "t s", "km/h", "gear", "shft", "rpm",
                "heard", "pitch", "vol", "load", "f0 Hz", "want Hz", "slide");
    const double gasFrom = kIdle, liftFrom = gasFrom + kFullThrottle, brakeFrom = liftFrom + kLift;
    const double end = brakeFrom + kBrake;
    double nextReport = kReportEvery;
    for (double t = 0; t < end; t += kDt) {
        auto& in = r.engine.input().actions;
        in["gas"] = t >= gasFrom && t < liftFrom ? 1.0f : 0.0f;
        in["brake"] = t >= brakeFrom ? 1.0f : 0.0f;
        r.engine.frame(kDt);
        mixer.step();
        mixer.core().render(stereo.data(), kFramesPerStep, kRate);
        for (int i = 0; i < kFramesPerStep; ++i) mono.push_back(0.5f * (stereo[2 * i] + stereo[2 * i + 1]));
        if (t + kDt < nextReport) continue;
        nextReport += kReportEvery;
        const auto keep = static_cast<std::size_t>(kWindow * kRate);
        if (mono.size() > keep) mono.erase(mono.begin(), mono.end() - static_cast<std::ptrdiff_t>(keep));
        const VehicleController& c = r.car();
        const double heard = note->pitch * c.engineSoundClipRpm;
        std::printf("%6.2f %5.0f %5d %4s %6.0f %6.0f %6.3f %6.3f %6.2f %7.1f %7.1f %5.2f\n", t + kDt, c.speed,
                    c.currentGear + 1, c.changingGear ? "yes" : "", c.engineRPM, heard, note->pitch,
                    note->volume, c.gasInput, fundamental(mono), heard * perRpm, c.tyreSlide);
    }
    return 0;
}
