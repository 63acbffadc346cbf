#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/core/types.h"

namespace gd {

class Engine;

/// A part of the frame that is not a component: the vehicle step, the physics step. Services
/// live as long as their scene and are stepped in ascending `order` after `fixedUpdate`.
class SceneService {
  public:
    virtual ~SceneService() = default;
    /// Position in the fixed step: lower runs first.
    virtual int order() const { return 0; }
    virtual void fixedStep(double /*dt*/) {}
    /// Called before the scene's objects are freed.
    virtual void shutdown() {}
};

/// One loaded scene: its objects, templates, indexes, scheduler and services.
class Scene {
  public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    int buildIndex() const { return m_buildIndex; }
    Engine& engine() const { return m_engine; }

    /// A new object, active by default, at the root or under `parent`.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// A new template root: copied by `instantiate`, never run, never found.
    GameObject& createTemplate(std::string name);
    /// A copy of a template tree (or of any object) at a world pose; an active copy is awake on return.
    GameObject& instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent = nullptr);
    /// Hides the object and its children from lookups and hooks now; frees them at the end of the frame.
    void destroy(GameObject& object);

    /// The first T (or derived) on an active object, in creation order.
    template <class T>
    T* first() {
        return dynamic_cast<T*>(
            firstOf(typeid(T), [](const Component& x) { return dynamic_cast<const T*>(&x) != nullptr; }));
    }
    /// The first component on an active object that `isA` accepts; `key` names the index.
    Component* firstOf(std::type_index key, bool (*isA)(const Component&));
    /// Every T on active objects, in creation order.
    template <class T>
    std::vector<T*> all() {
        std::vector<T*> out;
        for (auto& [serial, c] : m_active)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    /// The first active object with this tag.
    GameObject* findWithTag(std::string_view tag) const;
    /// The first object (active or not, not a template) on the path "Name" or "Parent/Child".
    GameObject* find(std::string_view path) const;

    /// Per-scene engine parts (physics world...), created on first use.
    template <class S, class... Args>
    S& service(Args&&... args) {
        auto it = m_services.find(typeid(S));
        if (it != m_services.end()) return static_cast<S&>(*it->second);
        auto s = std::make_unique<S>(*this, std::forward<Args>(args)...);
        S& ref = *s;
        m_serviceOrder.push_back(&ref);
        std::stable_sort(m_serviceOrder.begin(), m_serviceOrder.end(),
                         [](auto* a, auto* b) { return a->order() < b->order(); });
        m_services.emplace(typeid(S), std::move(s));
        return ref;
    }
    /// The service if it exists.
    template <class S>
    S* findService() const {
        auto it = m_services.find(typeid(S));
        return it == m_services.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    Scheduler& scheduler() { return m_scheduler; }
    /// Objects alive in the scene, templates included.
    std::size_t objectCount() const { return m_objects.size(); }
    /// Components that currently take hooks.
    std::size_t activeComponentCount() const { return m_active.size(); }
    /// Root objects in creation order (templates excluded).
    std::vector<GameObject*> roots() const;

    // --- driven by the engine ---
    /// While building, nothing wakes; `finishBuilding` wakes what is active, in creation order.
    void beginBuilding() { m_building = true; }
    void finishBuilding();
    bool building() const { return m_building; }
    void runStarts();
    void runFixedStep(double dt);
    void runUpdate();
    void runSequences(double now);
    void runLateUpdate();
    /// Calls `fn` on each live component in creation order (rendering hooks).
    void forEachLive(const std::function<void(Component&)>& fn);
    void freeDestroyed();
    /// Ends every sequence, calls onDestroy on everything that woke, frees all objects.
    void unload();

  private:
    friend class GameObject;
    friend class Component;

    struct TypeIndex {
        bool (*isA)(const Component&);
        std::map<std::uint64_t, Component*> items;
    };

    void registerObject(GameObject& o);
    void refreshActive(GameObject& o);
    void setLive(Component& c, bool live);
    void componentAdded(Component& c);
    void componentEnabledChanged(Component& c);
    void tagChanged(GameObject& o, const std::string& old);
    void nameChanged(GameObject& o, const std::string& old);
    void destroyTree(GameObject& o);
    template <class Hook>
    void forEachStarted(Hook hook);

    Engine& m_engine;
    std::string m_name;
    int m_buildIndex;
    bool m_building = false;
    bool m_unloading = false;

    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> m_objects;
    std::vector<GameObject*> m_roots;
    std::vector<std::unique_ptr<GameObject>> m_graveyard;
    std::vector<Component*> m_dying;  // woken components whose onDestroy is due at free time

    std::map<std::uint64_t, Component*> m_active;
    // m_active in order, for the hook passes; dropped whenever m_active changes (see forEachStarted).
    std::shared_ptr<const std::vector<Component*>> m_hookOrder;
    std::unordered_map<std::type_index, TypeIndex> m_typeIndex;
    std::unordered_map<std::string, std::map<std::uint64_t, GameObject*>> m_tagIndex;
    std::unordered_map<std::string, std::map<std::uint64_t, GameObject*>> m_nameIndex;
    std::vector<Component*> m_pendingStart;

    Scheduler m_scheduler;
    std::unordered_map<std::type_index, std::unique_ptr<SceneService>> m_services;
    std::vector<SceneService*> m_serviceOrder;
};

}  // namespace gd
