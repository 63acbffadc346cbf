/*
 * Drives the game frame by frame and owns the current scene. A frame advances the clocks, runs
 * queued functions and the input hook, then takes the scene through starts, fixed steps, updates,
 * sequences and late updates before rendering. Changes requested through loadScene wait until the
 * frame's end, where loadSceneNow runs the builder registered for that index.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gd {

void SceneRegistry::add(int buildIndex, std::string name, Builder builder) {
    // Adding an index again replaces its earlier entry.
    m_entries[buildIndex] = Entry{std::move(name), std::move(builder)};
}

int SceneRegistry::indexOf(const std::string& name) const {
    for (auto& [i, e] : m_entries)
        if (e.name == name) return i;
    return -1;
}

const std::string* SceneRegistry::nameOf(int buildIndex) const {
    auto it = m_entries.find(buildIndex);
    return it == m_entries.end() ? nullptr : &it->second.name;
}

const SceneRegistry::Builder* SceneRegistry::builder(int buildIndex) const {
    auto it = m_entries.find(buildIndex);
    return it == m_entries.end() ? nullptr : &it->second.builder;
}

void MainLoopQueue::post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(fn));
}

void MainLoopQueue::drain() {
    // Swapped out under the lock but run without it, so a function can post again without
    // deadlock; what it posts waits for the next drain.
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(m_mutex);
        run.swap(m_pending);
    }
    for (auto& fn : run) fn();
}

Engine::Engine() = default;

Engine::~Engine() {
    // Components' onDestroy may still use the services, so the scene goes first.
    m_scene.reset();
}

SaveStore& Engine::store() const {
    if (!m_store) throw std::logic_error("no save store attached to the engine");
    return *m_store;
}

AdsService& Engine::ads() const {
    if (!m_ads) throw std::logic_error("no advert service attached to the engine");
    return *m_ads;
}

void Engine::loadScene(int buildIndex) {
    // An unknown index is ignored, and a later request replaces one still pending.
    if (m_scenes.builder(buildIndex)) m_pendingLoad = buildIndex;
}

void Engine::loadScene(const std::string& name) { loadScene(m_scenes.indexOf(name)); }

void Engine::loadSceneNow(int buildIndex) {
    const auto* builder = m_scenes.builder(buildIndex);
    if (!builder) throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    // Cleared before building, so a load requested by the builder or a start stays pending.
    m_pendingLoad = -1;
    m_scene.reset();
    m_fixedAccumulator = 0.0;
    m_scene = std::make_unique<Scene>(*this, *m_scenes.nameOf(buildIndex), buildIndex);
    m_scene->scheduler().setNow(m_time.time);
    m_scene->beginBuilding();
    (*builder)(*m_scene);
    m_scene->finishBuilding();
    // Started here rather than in the next frame, so that no input, script command or operation
    // reaches a component that has not read its saved state yet.
    m_scene->runStarts();
    if (onSceneLoaded) onSceneLoaded();
}

void Engine::frame(double realDelta) {
    const double unscaled = std::clamp(realDelta, 0.0, m_time.maxFrameTime);
    m_time.unscaledDeltaTime = unscaled;
    m_time.unscaledTime += unscaled;
    m_time.deltaTime = unscaled * m_time.timeScale;
    m_time.time += m_time.deltaTime;
    ++m_time.frameCount;
    Scene* s = m_scene.get();
    if (s) s->scheduler().setNow(m_time.time);

    m_mainLoop.drain();
    if (m_hooks.input) m_hooks.input();
    // Read again, since a queued function or the input hook may have replaced the scene.
    s = m_scene.get();
    if (s) {
        s->runStarts();
        m_fixedAccumulator += m_time.deltaTime;
        const double step = m_time.fixedDeltaTime;
        int steps = 0;
        // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over; the epsilon
        // keeps rounding error from delaying a step that is due.
        while (m_fixedAccumulator + Time::kEpsilon >= step && steps < m_time.maxFixedStepsPerFrame) {
            m_time.fixedTime += step;
            s->runFixedStep(step);
            m_fixedAccumulator -= step;
            ++steps;
        }
        // A stalled frame does not make the next ones race to catch up.
        if (m_fixedAccumulator >= step) m_fixedAccumulator = std::fmod(m_fixedAccumulator, step);
        s->runUpdate();
        s->runSequences(m_time.time);
        s->runLateUpdate();
    }
    if (m_hooks.render) m_hooks.render();
    if (s) s->freeDestroyed();
    // Done last, so the old scene is not destroyed while this frame is still running its hooks.
    if (m_pendingLoad >= 0) loadSceneNow(m_pendingLoad);
}

}  // namespace gd
