#include "garage/rotate.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/object.h"

namespace gd {

namespace {

constexpr float kBladeDegrees = 0.1f;
constexpr float kSpinDegrees = 2.0f;
constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::vec3 kForward{0, 0, 1};

}  // namespace

void Rotate::update() {
    // About the object's own axes: each turn multiplies on the right of its rotation.
    glm::quat q = gameObject().transform().localRotation;
    if (blade) q = q * glm::angleAxis(glm::radians(kBladeDegrees), kUp);
    if (blade2) q = q * glm::angleAxis(glm::radians(kBladeDegrees), kForward);
    q = q * glm::angleAxis(glm::radians(kSpinDegrees), kUp);
    gameObject().setLocalRotation(glm::normalize(q));
}

void Rotate::describe(TypeBuilder<Rotate>& t) {
    t.field("blade", &Rotate::blade);
    t.field("blade2", &Rotate::blade2);
}

}  // namespace gd
