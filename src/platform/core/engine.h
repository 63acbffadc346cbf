#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/input_state.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/types.h"

namespace gd {

class AdsService;
class SaveStore;

/// Build index → name → builder of every scene the game can load.
class SceneRegistry {
  public:
    using Builder = std::function<void(Scene&)>;
    void add(int buildIndex, std::string name, Builder builder);
    /// The build index of a scene name, or -1.
    int indexOf(const std::string& name) const;
    const std::string* nameOf(int buildIndex) const;
    const Builder* builder(int buildIndex) const;
    std::size_t size() const { return m_entries.size(); }

  private:
    struct Entry {
        std::string name;
        Builder builder;
    };
    std::map<int, Entry> m_entries;
};

/// Work handed to the main loop from elsewhere (advert callbacks); runs between frames.
class MainLoopQueue {
  public:
    /// Safe from any thread.
    void post(std::function<void()> fn);
    /// Runs everything posted so far, in order; work posted meanwhile waits for the next call.
    void drain();

  private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
};

/// Parts of a frame that belong to the window and its devices: the engine calls them at their
/// place in the frame. Headless runs leave them empty.
struct FrameHooks {
    std::function<void()> input;   ///< poll devices, dispatch pointer presses to controls
    std::function<void()> render;  ///< draw cameras, UI, immediate-mode GUI
    /// Saves the frame being drawn to a file; set only when the window runs with developer aids.
    std::function<void(const std::string& file)> developerScreenshot;
    /// The folder developer screenshots go to.
    std::string developerScreenshotFolder;
};

/// The running game: clocks, services, the active scene and the frame.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return m_time; }
    Log& log() { return m_log; }
    TypeRegistry& types() { return m_types; }
    SceneRegistry& scenes() { return m_scenes; }
    ObjectRegistry& objects() { return m_objects; }
    MainLoopQueue& mainLoop() { return m_mainLoop; }
    FrameHooks& hooks() { return m_hooks; }
    /// The devices' state this frame.
    InputState& input() { return m_input; }

    /// The save store and the advert service live outside the engine (the app owns them).
    void setStore(SaveStore* store) { m_store = store; }
    void setAds(AdsService* ads) { m_ads = ads; }
    SaveStore& store() const;
    AdsService& ads() const;
    bool hasAds() const { return m_ads != nullptr; }

    /// The active scene, or null before the first load.
    Scene* activeScene() const { return m_scene.get(); }
    /// Asks for a scene load at the end of this frame; the last request wins.
    void loadScene(int buildIndex);
    void loadScene(const std::string& name);
    /// Replaces the scene at once (start-up, tests).
    void loadSceneNow(int buildIndex);
    bool loadPending() const { return m_pendingLoad >= 0; }
    /// Called after every scene load (the store flushes there).
    std::function<void()> onSceneLoaded;

    /// Runs one frame of `realDelta` seconds.
    void frame(double realDelta);

    /// Objects that outlive scene loads (materials both scenes draw a car with), made on first
    /// use and kept until the engine goes: unlike a scene's services they carry across loads.
    template <class T>
    T& shared() {
        auto it = m_shared.find(typeid(T));
        if (it == m_shared.end()) it = m_shared.emplace(typeid(T), std::make_shared<T>()).first;
        return *static_cast<T*>(it->second.get());
    }

    /// Creation order shared by objects and components.
    std::uint64_t nextSerial() { return ++m_serial; }

  private:
    Time m_time;
    Log m_log;
    TypeRegistry m_types;
    SceneRegistry m_scenes;
    ObjectRegistry m_objects;
    MainLoopQueue m_mainLoop;
    FrameHooks m_hooks;
    InputState m_input;
    SaveStore* m_store = nullptr;
    AdsService* m_ads = nullptr;
    // Before the scene, so the scene (whose components may hold on to these) goes first.
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_shared;
    std::unique_ptr<Scene> m_scene;
    int m_pendingLoad = -1;
    double m_fixedAccumulator = 0.0;
    std::uint64_t m_serial = 0;
};

}  // namespace gd
