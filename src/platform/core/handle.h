#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace gd {

class GameObject;

/// Identity of a live object: an index into the registry and the generation it had then.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

/// Maps object ids to live objects. A destroyed object's slot gets a new generation, so every
/// old id (and every `Ref` built from it) reads as empty from then on.
class ObjectRegistry {
  public:
    /// Registers a live object.
    ObjectId add(GameObject* object);
    /// Forgets an object; its ids read empty from now on.
    void remove(ObjectId id);
    /// The object, or null once it has been destroyed.
    GameObject* get(ObjectId id) const {
        if (id.index >= m_slots.size()) return nullptr;
        const Slot& s = m_slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    /// Objects alive now.
    std::size_t size() const { return m_live; }

  private:
    struct Slot {
        GameObject* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::size_t m_live = 0;
};

/// Non-owning reference to a scene object or to a component on one. Reads as empty once the
/// object is destroyed (or its scene unloaded), instead of dangling.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}            // NOLINT(google-explicit-constructor)
    Ref(T* target);                   // NOLINT(google-explicit-constructor)
    Ref(T& target) : Ref(&target) {}  // NOLINT(google-explicit-constructor)

    /// The target, or null when it is gone.
    T* get() const { return (m_registry && m_registry->get(m_id)) ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    /// The object id the reference is checked against.
    ObjectId id() const { return m_id; }

  private:
    const ObjectRegistry* m_registry = nullptr;
    ObjectId m_id;
    T* m_ptr = nullptr;
};

using ObjectRef = Ref<GameObject>;

}  // namespace gd
