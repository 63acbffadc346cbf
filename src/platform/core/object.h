#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace gd {

class Scene;

/// Position, rotation and scale relative to the parent. Axes: +X right, +Y up, +Z forward.
struct Transform {
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    /// Local-to-parent matrix.
    glm::mat4 localMatrix() const;
};

/// A node of a scene: name, tag, active flag, hierarchy, transform and owned components.
class GameObject {
  public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return m_name; }
    void setName(std::string name);
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag);

    /// This object's own flag.
    bool activeSelf() const { return m_activeSelf; }
    /// Active and every parent active (templates never are).
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    /// Shows or hides the object and with it its children.
    void setActive(bool on);
    void show() { setActive(true); }
    void hide() { setActive(false); }

    GameObject* parent() const { return m_parent; }
    const std::vector<GameObject*>& children() const { return m_children; }
    /// Re-parents; the world pose is kept when `keepWorld`.
    void setParent(GameObject* parent, bool keepWorld = false);
    /// The first descendant on the path "A/B" (each step any depth below the last), or null.
    GameObject* findChild(std::string_view path) const;

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    /// Local-to-world matrix.
    glm::mat4 worldMatrix() const;
    glm::vec3 position() const;
    glm::quat rotation() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setLocalPosition(const glm::vec3& p) { m_transform.localPosition = p; }
    void setLocalRotation(const glm::quat& q) { m_transform.localRotation = q; }
    void setLocalEulerDegrees(const glm::vec3& e);
    void setLocalScale(const glm::vec3& s) { m_transform.localScale = s; }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    /// Adds a component; on an active object (outside scene building) it wakes at once.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    /// The first component of type T (or derived) on this object.
    template <class T>
    T* getComponent() const {
        for (const auto& owned : m_components) {
            Component* c = owned.get();
            // Most lookups name a final class: comparing the exact type costs a fraction of a
            // cast that walks the hierarchy, and the UI and renderer look up thousands a frame.
            if constexpr (std::is_final_v<T>) {
                const Component& exact = *c;
                if (typeid(exact) == typeid(T)) return static_cast<T*>(c);
            } else if (auto* t = dynamic_cast<T*>(c)) {
                return t;
            }
        }
        return nullptr;
    }
    /// The first T on this object or below it (depth first), active or not.
    template <class T>
    T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : m_children)
            if (auto* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    Scene& scene() const { return *m_scene; }
    /// Objects of the template store are copied by `instantiate`, never run or found.
    bool isTemplate() const { return m_template; }
    bool isDestroyed() const { return m_destroyed; }
    ObjectId id() const { return m_id; }
    std::uint64_t serial() const { return m_serial; }
    /// The registry the handles to this object are checked against.
    const ObjectRegistry& registry() const;

  private:
    friend class Scene;
    GameObject(Scene& scene, std::string name, bool isTemplate);
    void attach(std::unique_ptr<Component> c);
    void detachFromParent();

    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_template;
    bool m_destroyed = false;
    GameObject* m_parent = nullptr;
    std::vector<GameObject*> m_children;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    ObjectId m_id;
    std::uint64_t m_serial = 0;
};

/// Template object → its copy, for components that point inside their own tree.
class CloneMap {
  public:
    /// The copy of `original`, or `original` itself when it lies outside the copied tree.
    GameObject* map(GameObject* original) const {
        auto it = m_map.find(original);
        return it == m_map.end() ? original : it->second;
    }
    /// The same for a reference to an object or a component.
    template <class T>
    Ref<T> map(const Ref<T>& r) const;

  private:
    friend class Scene;
    std::unordered_map<const GameObject*, GameObject*> m_map;
};

template <class T>
Ref<T>::Ref(T* target) {
    if (!target) return;
    if constexpr (std::is_same_v<std::remove_const_t<T>, GameObject>) {
        m_registry = &target->registry();
        m_id = target->id();
    } else {
        m_registry = &target->gameObject().registry();
        m_id = target->gameObject().id();
    }
    m_ptr = target;
}

template <class T>
Ref<T> CloneMap::map(const Ref<T>& r) const {
    T* t = r.get();
    if (!t) return r;
    if constexpr (std::is_same_v<std::remove_const_t<T>, GameObject>) {
        return Ref<T>(map(t));
    } else {
        GameObject* copy = map(&t->gameObject());
        if (copy == &t->gameObject()) return r;
        // The same component, by position, on the copied object.
        const auto& from = t->gameObject().components();
        for (std::size_t i = 0; i < from.size(); ++i)
            if (from[i].get() == t) return Ref<T>(static_cast<T*>(copy->components()[i].get()));
        return r;
    }
}

/// Shows or hides the object `r` refers to; an empty or stale reference is skipped, as every
/// scene reference may be left unassigned.
inline void setShown(const ObjectRef& r, bool on) {
    if (GameObject* o = r.get()) o->setActive(on);
}

}  // namespace gd
