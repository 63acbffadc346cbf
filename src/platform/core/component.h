#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/sequence.h"

namespace gd {

class Collider;
class Engine;
class GameObject;
class Log;
class SaveStore;
class Scene;
struct Time;
class CloneMap;

/// Base of every scene component. Hooks are optional; only components that are enabled and
/// whose object is active in the hierarchy receive them.
class Component {
  public:
    virtual ~Component();
    Component& operator=(const Component&) = delete;

    /// The object this component sits on.
    GameObject& gameObject() const { return *m_object; }
    /// The scene, clocks and services, all reached through the owning object.
    Scene& scene() const;
    Engine& engine() const;
    Time& time() const;
    SaveStore& store() const;
    Log& log() const;

    /// Whether this component takes hooks when its object is active.
    bool enabled() const { return m_enabled; }
    /// Enabling on an active object wakes the component (awake, onEnable, start next frame).
    void setEnabled(bool on);
    /// Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// Whether `start` has run.
    bool started() const { return m_started; }

    /// Runs `seq` now up to its first wait; it then belongs to this component and ends with it.
    void startSequence(Sequence seq);
    /// Ends every sequence of this component.
    void stopAllSequences();
    /// Sequences of this component still running.
    std::size_t runningSequences() const { return m_sequences.size(); }

    /// A copy for `instantiate`, or null when the type cannot be copied.
    virtual std::unique_ptr<Component> clone() const = 0;
    /// After a whole tree was copied: point references into the template at the copy instead.
    virtual void onCloned(const CloneMap&) {}

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onDestroy() {}
    virtual void onPreCull() {}
    virtual void onPreRender() {}
    virtual void onPostRender() {}
    virtual void onGui() {}

    /// Creation order within the engine; lookups return the lowest.
    std::uint64_t serial() const { return m_serial; }

  protected:
    Component() = default;
    /// Copies carry the settings (the enabled flag) but none of the life state.
    Component(const Component& o) : m_enabled(o.m_enabled) {}

  private:
    friend class GameObject;
    friend class Scene;
    friend class Scheduler;
    void forgetSequence(SequenceState* state);

    GameObject* m_object = nullptr;
    std::uint64_t m_serial = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;  // counted as active in the scene's indexes and hook lists
    bool m_startQueued = false;
    std::vector<std::shared_ptr<SequenceState>> m_sequences;
};

/// Derive components from this to get copying for `instantiate` for free:
/// `class Cash final : public ComponentT<Cash> { ... };`
template <class D, class Base = Component>
class ComponentT : public Base {
  public:
    std::unique_ptr<Component> clone() const override {
        if constexpr (std::is_copy_constructible_v<D>) {
            return std::unique_ptr<Component>(new D(static_cast<const D&>(*this)));
        } else {
            return nullptr;
        }
    }

  protected:
    using Base::Base;
};

}  // namespace gd
