// Frame time at 1280×720 under a private Xvfb with Mesa llvmpipe: the whole window frame
// (engine frame, cameras, UI, present) until the GPU work is done. Prints median, mean, p95, p99,
// and the first frame and the worst later one apart: a stall there is a shader built mid-play.
// The gameplay scene drives the first car down the road with the throttle held.
//
//   build/bench/render/render_bench [--scene demo|night|empty] [--frames N] [--gles] [--size WxH]
//       [--render-scale F] [--quality low|default|high] [--anti-aliasing off|post|msaa4]
//       [--screenshot FILE]
//   build/bench/render/render_bench_game --scene garage|gameplay|gameplay-night ...   (the game's own
//       scenes; gameplay at noon, gameplay-night at midnight with the headlights on the road)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "../../tests/platform/render/xvfb_server.h"
#include "demo_scene.h"
#include "platform/core/engine.h"
#include "platform/render/gl_window.h"
#include "platform/render/render_types.h"
#include "platform/ui/game_view.h"
#ifdef GD_BENCH_GAME_SCENES
#include "platform/ads/ads_service.h"
#include "platform/store/save_store.h"
#include "scenes/game_scenes.h"
#include "world/time_controller.h"
#endif

namespace {
#ifdef GD_BENCH_GAME_SCENES
constexpr int kBenchCar = 5;
#endif

std::optional<gd::AntiAliasing> antiAliasingNamed(const std::string& name) {
    if (name == "off") return gd::AntiAliasing::Off;
    if (name == "post") return gd::AntiAliasing::Post;
    if (name == "msaa4") return gd::AntiAliasing::Msaa4;
    return std::nullopt;
}
}  // namespace

int main(int argc, char** argv) {
    std::string sceneName = "demo";
    std::string shot;
    int frames = 600;
    bool gles = false;
    glm::ivec2 size{1280, 720};
    float scale = 1.0f;
    gd::RenderQuality quality;
    std::optional<gd::AntiAliasing> aa;  // over the quality's, wherever on the line
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scene" && i + 1 < argc)
            sceneName = argv[++i];
        else if (a == "--frames" && i + 1 < argc)
            frames = std::max(10, std::atoi(argv[++i]));
        else if (a == "--screenshot" && i + 1 < argc)
            shot = argv[++i];
        else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &size.x, &size.y) == 2)
            ++i;
        else if (a == "--render-scale" && i + 1 < argc)
            scale = std::strtof(argv[++i], nullptr);
        else if (a == "--quality" && i + 1 < argc && gd::RenderQuality::named(argv[i + 1])) {
            quality = *gd::RenderQuality::named(argv[++i]);
            scale = quality.renderScale;
        } else if (a == "--anti-aliasing" && i + 1 < argc && antiAliasingNamed(argv[i + 1]))
            aa = antiAliasingNamed(argv[++i]);
        else if (a == "--gles")
            gles = true;
        else {
            std::cerr << "usage: render_bench [--scene demo|night|garage|gameplay|gameplay-night] [--frames "
                         "N] [--gles] "
                         "[--size WxH] [--render-scale F] [--quality low|default|high] [--anti-aliasing "
                         "off|post|msaa4] [--screenshot FILE]\n";
            return 2;
        }
    }
    if (aa) quality.antiAliasing = *aa;
    // The figure we quote is for two rasteriser threads, as a small CI machine has.
    setenv("LP_NUM_THREADS", "2", 0);
    gd::test::XvfbServer xvfb;
    std::string error;
    if (!gd::test::ensureDisplay(xvfb, error)) {
        std::cerr << "render_bench: " << error << "\n";
        return 1;
    }

    gd::Engine engine;
#ifdef GD_BENCH_GAME_SCENES
    auto store = std::make_unique<gd::SaveStore>();
    gd::AdsService ads(engine.mainLoop(), gd::AdsService::makeProvider("offline"));
    engine.setStore(store.get());
    engine.setAds(&ads);
    // A fresh save selects no car; the figure is for a drive.
    store->SetInt("carsel", kBenchCar);
    // A returning player's drive: the first drive's tutorial card is tapped away once and for all.
    store->SetInt("Tutorial_int", 1);
    gd::registerGameTypes(engine);
    gd::registerGameScenes(engine);
#endif
    int index = 0;
    if (sceneName == "demo" || sceneName == "night") {
        const bool night = sceneName == "night";
        engine.scenes().add(100, "RenderDemo", [night](gd::Scene& s) { gd::buildRenderDemo(s, night); });
        index = 100;
    } else if (sceneName == "empty") {
        engine.scenes().add(100, "Empty",
                            [](gd::Scene& s) { s.createObject("Camera").addComponent<gd::Camera>(); });
        index = 100;
#ifdef GD_BENCH_GAME_SCENES
    } else if (sceneName == "garage") {
        index = 0;
    } else if (sceneName == "gameplay" || sceneName == "gameplay-night") {
        index = 1;
#endif
    } else {
        std::cerr << "render_bench: unknown scene " << sceneName << "\n";
        return 2;
    }

    gd::GlWindowOptions wo;
    wo.size = size;
    wo.gles = gles;
    wo.resizable = false;
    auto window = gd::GlWindow::open(wo, error);
    if (!window) {
        std::cerr << "render_bench: " << error << "\n";
        return 1;
    }
    gd::GameView view(*window);
    if (!view.ok()) {
        std::cerr << "render_bench: " << view.error() << "\n";
        return 1;
    }
    view.setRenderScale(scale);
    view.renderer().setQuality(quality);
    // As the game plays: straight to the window; the screenshot is taken at the last present.
    view.setKeepFrame(false);
    engine.hooks().render = [&] { view.render(engine.activeScene()); };
    engine.loadSceneNow(index);
#ifdef GD_BENCH_GAME_SCENES
    // The day stands still for the figure: noon, or midnight with the headlights on the road.
    if (auto* day = engine.activeScene()->first<gd::TimeController>()) {
        day->currentTimeOfDay = sceneName == "gameplay-night" ? 0.0f : 0.5f;
        day->timeMultiplier = 0.0f;
    }
#endif
    if (index == 1) {
        engine.input().actions["gas"] = 1.0f;
        engine.input().pressedThisFrame.push_back("gas");
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(frames));
    const int warmup = 30;
    double firstFrame = 0.0;
    double worstLater = 0.0;
    for (int i = 0; i < warmup + frames; ++i) {
        const auto t0 = Clock::now();
        engine.frame(1.0 / 60.0);
        engine.input().pressedThisFrame.clear();
        view.present();
        glFinish();
        const double t = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (i == 0)
            firstFrame = t;
        else
            worstLater = std::max(worstLater, t);
        if (i >= warmup) ms.push_back(t);
    }
    if (!shot.empty()) {
        // One more frame for the picture, outside the timed ones: writing a PNG is slow.
        view.screenshotAtNextPresent(shot);
        engine.frame(1.0 / 60.0);
        view.present();
        if (const auto result = view.takeScreenshotResult())
            std::cerr << "render_bench: "
                      << (result->error.empty() ? "screenshot " + result->file : result->error) << "\n";
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) {
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
    };
    double sum = 0.0;
    for (double t : ms) sum += t;
    const auto& st = view.stats();
    const char* const aaNames[] = {"off", "post", "msaa4"};
    std::printf(
        "render_bench: scene=%s %s %dx%d render scale %.2f anti-aliasing %s LP_NUM_THREADS=%s "
        "frames=%d\n",
        sceneName.c_str(), window->description().c_str(), view.size().x, view.size().y, view.renderScale(),
        aaNames[static_cast<int>(quality.antiAliasing)], std::getenv("LP_NUM_THREADS"), frames);
    std::printf("render_bench: triangles drawn=%zu draws=%d culled=%d cameras=%d\n", st.triangles,
                st.drawCalls, st.culled, st.cameras);
    // The fastest frame is the least disturbed on a loaded host: the figure to compare two builds
    // by when the medians wander.
    std::printf(
        "render_bench: frame time median=%.2f ms mean=%.2f ms p95=%.2f ms p99=%.2f ms max=%.2f ms "
        "min=%.2f ms\n",
        pct(0.5), sum / ms.size(), pct(0.95), pct(0.99), sorted.back(), sorted.front());
    std::printf("render_bench: first frame=%.2f ms, worst frame after it=%.2f ms\n", firstFrame, worstLater);
#ifdef GD_BENCH_GAME_SCENES
    if (auto* car = engine.activeScene()->find("Vehicle" + std::to_string(kBenchCar)))
        std::printf("render_bench: the car ended %.0f m from the origin\n", glm::length(car->position()));
#endif
    return 0;
}
