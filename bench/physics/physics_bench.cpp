// Cost of one physics step (Bullet step, pose write-back, trigger overlaps) with a few hundred
// awake bodies, and of a raycast in that scene.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

using namespace gd;

namespace {

constexpr double kStep = 1.0 / 60.0;
// Bodies are still falling and colliding this long after a load, so steps stay busy.
constexpr int kStepsPerLoad = 120;

// `n` boxes and spheres dropped in a loose grid onto a road mesh, with eight trigger zones.
void build(Engine& e, int n) {
    e.scenes().add(0, "Bench", [n](Scene& s) {
        GameObject& g = s.createObject("Ground");
        g.addComponent<MeshCollider>().setMesh(
            {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
        for (int k = 0; k < 8; ++k) {
            GameObject& z = s.createObject("Zone" + std::to_string(k));
            z.setLocalPosition({(k % 4) * 6.0f - 9.0f, 1.0f, (k / 4) * 6.0f - 3.0f});
            auto& c = z.addComponent<BoxCollider>();
            c.setSize({4, 2, 4});
            c.setTrigger(true);
        }
        for (int i = 0; i < n; ++i) {
            GameObject& o = s.createObject("Piece");
            o.setLocalPosition(
                {(i % 10) * 1.2f - 6.0f, 1.0f + (i / 100) * 1.5f, ((i / 10) % 10) * 1.2f - 6.0f});
            o.setLocalEulerDegrees({i * 13.0f, i * 29.0f, i * 7.0f});
            if (i % 3 == 0)
                o.addComponent<SphereCollider>().setRadius(0.4f);
            else
                o.addComponent<BoxCollider>().setSize({0.8f, 0.6f, 1.0f});
            o.addComponent<RigidBody>();
        }
    });
    e.loadSceneNow(0);
}

void BM_Step(benchmark::State& st) {
    Engine e;
    const int n = static_cast<int>(st.range(0));
    build(e, n);
    int steps = 0;
    for (auto _ : st) {
        if (steps++ == kStepsPerLoad) {
            st.PauseTiming();
            e.loadSceneNow(0);
            steps = 1;
            st.ResumeTiming();
        }
        e.activeScene()->service<PhysicsWorld>().fixedStep(kStep);
    }
    st.counters["bodies"] = n;
}
BENCHMARK(BM_Step)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& st) {
    Engine e;
    build(e, static_cast<int>(st.range(0)));
    auto& world = e.activeScene()->service<PhysicsWorld>();
    for (int i = 0; i < 30; ++i) world.fixedStep(kStep);
    float x = -8.0f;
    for (auto _ : st) {
        auto hit = world.raycast({x, 10, 0.3f}, {0, -1, 0}, 50.0f);
        benchmark::DoNotOptimize(hit);
        x = x > 8.0f ? -8.0f : x + 0.37f;
    }
}
BENCHMARK(BM_Raycast)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
