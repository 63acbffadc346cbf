// Costs of the engine core that every component leans on: lookups by type and by tag as the
// scene grows, and resuming timed sequences.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"

using namespace gd;

namespace {

class Filler final : public ComponentT<Filler> {};
class Wanted final : public ComponentT<Wanted> {};

class Sleeper final : public ComponentT<Sleeper> {
  public:
    long resumes = 0;
    Sequence loop() {
        for (;;) {
            co_await nextFrame();
            ++resumes;
        }
    }
};

// A scene of `n` objects, the wanted component and tag on the last one created.
void build(Engine& e, int n) {
    e.scenes().add(0, "Bench", [n](Scene& s) {
        for (int i = 0; i < n - 1; ++i) {
            auto& o = s.createObject("Filler");
            o.addComponent<Filler>();
            o.setTag(i % 2 ? "Road" : "Tree");
        }
        auto& w = s.createObject("Target");
        w.addComponent<Wanted>();
        w.setTag("Player");
    });
    e.loadSceneNow(0);
}

void BM_FirstByType(benchmark::State& st) {
    Engine e;
    build(e, static_cast<int>(st.range(0)));
    Scene& s = *e.activeScene();
    for (auto _ : st) benchmark::DoNotOptimize(s.first<Wanted>());
}
BENCHMARK(BM_FirstByType)->Arg(100)->Arg(10000)->Arg(100000);

void BM_FindWithTag(benchmark::State& st) {
    Engine e;
    build(e, static_cast<int>(st.range(0)));
    Scene& s = *e.activeScene();
    for (auto _ : st) benchmark::DoNotOptimize(s.findWithTag("Player"));
}
BENCHMARK(BM_FindWithTag)->Arg(100)->Arg(10000)->Arg(100000);

// Hiding and showing one object keeps the indexes current; its cost must not grow either.
void BM_ToggleActive(benchmark::State& st) {
    Engine e;
    build(e, static_cast<int>(st.range(0)));
    Scene& s = *e.activeScene();
    GameObject* t = s.findWithTag("Player");
    for (auto _ : st) {
        t->hide();
        t->show();
    }
}
BENCHMARK(BM_ToggleActive)->Arg(100)->Arg(10000)->Arg(100000);

// One resume of a sequence parked on nextFrame: the scheduler's share of a frame, per sequence.
void BM_SequenceResume(benchmark::State& st) {
    Engine e;
    const int n = static_cast<int>(st.range(0));
    std::vector<Sleeper*> sleepers;
    e.scenes().add(0, "Bench", [&](Scene& s) {
        for (int i = 0; i < n; ++i) sleepers.push_back(&s.createObject("S").addComponent<Sleeper>());
    });
    e.loadSceneNow(0);
    for (auto* z : sleepers) z->startSequence(z->loop());
    Scene& s = *e.activeScene();
    double now = 0;
    for (auto _ : st) s.runSequences(now += 1.0 / 60);
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_SequenceResume)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
