#include "world/foot_ball.h"

#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/physics/rigid_body.h"

namespace gd {

void Foot_ball::onTriggerEnter(Collider&) {
    // Releasing an already free ball would stop it (a release starts the body at rest), so a
    // second touch must leave it rolling.
    RigidBody* body = gameObject().getComponent<RigidBody>();
    if (body && body->isKinematic()) body->setKinematic(false);
}

void Foot_ball::describe(TypeBuilder<Foot_ball>& t) {
    // What scripts check the ball by: whether it is still frozen, and how fast it rolls.
    t.value("frozen", [](const Foot_ball& b) {
        const RigidBody* body = b.gameObject().getComponent<RigidBody>();
        return body && body->isKinematic() ? 1.0 : 0.0;
    });
    t.value("speed", [](const Foot_ball& b) {
        const RigidBody* body = b.gameObject().getComponent<RigidBody>();
        return body ? static_cast<double>(glm::length(body->velocity())) : 0.0;
    });
}

}  // namespace gd
