// Start-up cost of synthesising every clip, and what mixing costs the audio and main threads.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/core/engine.h"

namespace {

// The whole library, as the game makes it at start-up (budget: 200 ms).
void BM_CreateSoundLibrary(benchmark::State& state) {
    for (auto _ : state) {
        auto lib = gd::SoundLibrary::create(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(lib.engineLoop);
    }
}
BENCHMARK(BM_CreateSoundLibrary)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

// One 512-frame device callback with N voices resampling at off-unity pitch.
void BM_RenderCallback(benchmark::State& state) {
    const auto lib = gd::SoundLibrary::create(44100);
    gd::MixerCore core;
    const auto clips = lib.all();
    for (int i = 0; i < state.range(0); ++i) {
        gd::VoiceParams p;
        p.loop = true;
        p.pitch = 0.8 + 0.01 * i;
        p.brightness = i % 2 ? 1.0f : 0.6f;
        core.start(clips[static_cast<std::size_t>(i) % clips.size()], p);
    }
    std::vector<float> out(2 * 512);
    for (auto _ : state) {
        core.render(out.data(), 512, 48000);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_RenderCallback)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The main thread's share per frame: publishing N placed sources to their voices.
void BM_MixerStep(benchmark::State& state) {
    gd::Engine engine;
    const auto lib = gd::SoundLibrary::create(44100);
    engine.scenes().add(0, "Bench", [&](gd::Scene& s) {
        s.createObject("Camera").addComponent<gd::AudioListener>();
        for (int i = 0; i < state.range(0); ++i) {
            auto& o = s.createObject("Source");
            o.setPosition({float(i), 0.0f, 5.0f});
            auto& src = o.addComponent<gd::AudioSource>();
            src.clip = lib.engineLoop;
            src.loop = true;
            src.spatialBlend = 1.0f;
        }
    });
    engine.loadSceneNow(0);
    auto& mixer = engine.activeScene()->service<gd::AudioMixer>();
    for (auto _ : state) mixer.step();
}
BENCHMARK(BM_MixerStep)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
