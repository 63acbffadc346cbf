/*
 * Implements a scene node whose pose is stored relative to its parent; world values are computed
 * on demand by walking up the parent chain, with nothing cached. Changes to the name, tag, active
 * flag, parent or components are written to the object first and then reported to its scene, which
 * updates its indexes and wakes or disables components from the new state.
 */
#include "platform/core/object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace gd {

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : m_scene(&scene), m_name(std::move(name)), m_template(isTemplate) {}

GameObject::~GameObject() = default;

const ObjectRegistry& GameObject::registry() const { return m_scene->engine().objects(); }

void GameObject::setName(std::string name) {
    if (name == m_name) return;
    // The scene files objects by name, so it needs the old key to remove the entry and the new one
    // to add it.
    std::string old = std::exchange(m_name, std::move(name));
    m_scene->nameChanged(*this, old);
}

void GameObject::setTag(std::string tag) {
    if (tag == m_tag) return;
    std::string old = std::exchange(m_tag, std::move(tag));
    m_scene->tagChanged(*this, old);
}

void GameObject::setActive(bool on) {
    if (m_activeSelf == on) return;
    m_activeSelf = on;
    m_scene->refreshActive(*this);
}

// Leaves the active flags as they were, so the caller decides when to refresh them. A template
// without a parent is in no root list.
void GameObject::detachFromParent() {
    if (m_parent) {
        std::erase(m_parent->m_children, this);
    } else if (!m_template) {
        std::erase(m_scene->m_roots, this);
    }
    m_parent = nullptr;
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == m_parent) return;
    // Read before detaching, because both values depend on the current parent. Scale is not
    // carried over: keepWorld restores position and rotation only.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    detachFromParent();
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    else if (!m_template)
        m_scene->m_roots.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
    m_scene->refreshActive(*this);
}

// Direct children are checked before any deeper level, so a child named "Wheel" wins over a
// "Wheel" inside an earlier sibling.
static GameObject* findBelow(const GameObject& from, std::string_view name) {
    for (auto* c : from.children())
        if (c->name() == name) return c;
    for (auto* c : from.children())
        if (auto* f = findBelow(*c, name)) return f;
    return nullptr;
}

GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        // Each step commits to its first match: for "A/B", if the first A has no B below it the
        // result is null, even when another A has one.
        at = findBelow(*at, step);
        if (!at) return nullptr;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

glm::mat4 GameObject::worldMatrix() const {
    const glm::mat4 local = m_transform.localMatrix();
    return m_parent ? m_parent->worldMatrix() * local : local;
}

glm::vec3 GameObject::position() const {
    if (!m_parent) return m_transform.localPosition;
    return glm::vec3(m_parent->worldMatrix() * glm::vec4(m_transform.localPosition, 1.0f));
}

glm::quat GameObject::rotation() const {
    return m_parent ? m_parent->rotation() * m_transform.localRotation : m_transform.localRotation;
}

void GameObject::setPosition(const glm::vec3& world) {
    // With an unrotated parent at x = 10 and scale 2, world x = 14 becomes local x = 2. The
    // parent's matrix must be invertible, so no zero scale above.
    m_transform.localPosition =
        m_parent ? glm::vec3(glm::inverse(m_parent->worldMatrix()) * glm::vec4(world, 1.0f)) : world;
}

void GameObject::setRotation(const glm::quat& world) {
    m_transform.localRotation = m_parent ? glm::inverse(m_parent->rotation()) * world : world;
}

void GameObject::setLocalEulerDegrees(const glm::vec3& e) {
    // Yaw about Y, then pitch about X, then roll about Z, as car and camera code expects.
    m_transform.localRotation = glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0)) *
                                glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0)) *
                                glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1));
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Owner, serial and list entry are set before the scene is told, since componentAdded may run
    // awake at once.
    ref.m_object = this;
    ref.m_serial = m_scene->engine().nextSerial();
    m_components.push_back(std::move(c));
    m_scene->componentAdded(ref);
}

}  // namespace gd
