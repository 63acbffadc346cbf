/*
 * Holds a body's settings and passes them, with velocities and forces, to its Bullet body. That
 * Bullet body exists only between onEnable and onDisable or world shutdown; outside that time
 * setters just store their value, velocities read as zero and forces are dropped. Setting changes
 * go through the world, which may have to rebuild or re-add the body, while velocities and forces
 * go straight to Bullet and wake it, since a sleeping body is not simulated. Kinematic bodies
 * ignore velocities and forces because their object drives them.
 */
#include "platform/physics/rigid_body.h"

#include "platform/core/scene.h"
#include "platform/physics/physics_internal.h"

namespace gd {

using bullet::toBt;
using bullet::toGlm;

RigidBody::RigidBody() = default;

// Copies settings only. The world link and Bullet state stay behind, so the copy joins a world
// through its own onEnable and starts without velocity.
RigidBody::RigidBody(const RigidBody& o)
    : ComponentT<RigidBody>(o),
      m_mass(o.m_mass),
      m_centerOfMass(o.m_centerOfMass),
      m_drag(o.m_drag),
      m_angularDrag(o.m_angularDrag),
      m_useGravity(o.m_useGravity),
      m_isKinematic(o.m_isKinematic) {}

RigidBody::~RigidBody() {
    // removeBody clears m_world, so nothing is removed twice when onDisable or a shutdown came
    // first.
    if (m_world) m_world->m_impl->removeBody(*this);
}

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.value("mass", [](const RigidBody& b) { return b.mass(); });
    t.value("isKinematic", [](const RigidBody& b) { return b.isKinematic() ? 1.0 : 0.0; });
    t.value("speed", [](const RigidBody& b) { return glm::length(b.velocity()); });
    t.value("velocityX", [](const RigidBody& b) { return b.velocity().x; });
    t.value("velocityY", [](const RigidBody& b) { return b.velocity().y; });
    t.value("velocityZ", [](const RigidBody& b) { return b.velocity().z; });
    t.value("sleeping", [](const RigidBody& b) { return b.isSleeping() ? 1.0 : 0.0; });
}

void RigidBody::onEnable() {
    auto& world = scene().service<PhysicsWorld>();
    // After shutdown the body stays unregistered, and its methods act as they do for a disabled
    // one.
    if (!world.isShutDown()) world.m_impl->addBody(*this);
}

void RigidBody::onDisable() {
    if (m_world) m_world->m_impl->removeBody(*this);
}

void RigidBody::setMass(float kg) {
    m_mass = kg;
    if (m_world) m_world->m_impl->bodyChanged(*this);
}

void RigidBody::setCenterOfMass(const glm::vec3& local) {
    m_centerOfMass = local;
    // This takes its own path because child shapes are placed relative to the centre of mass and
    // must be placed again.
    if (m_world) m_world->m_impl->centerOfMassChanged(*this);
}

void RigidBody::setDrag(float d) {
    m_drag = d;
    if (m_world) m_world->m_impl->bodyChanged(*this);
}

void RigidBody::setAngularDrag(float d) {
    m_angularDrag = d;
    if (m_world) m_world->m_impl->bodyChanged(*this);
}

void RigidBody::setUseGravity(bool on) {
    m_useGravity = on;
    if (m_world) m_world->m_impl->bodyChanged(*this);
}

void RigidBody::setKinematic(bool on) {
    // Needed for more than speed: kinematicChanged zeroes the velocity, so repeating the current
    // value would otherwise stop a moving body.
    if (on == m_isKinematic) return;
    m_isKinematic = on;
    if (m_world) m_world->m_impl->kinematicChanged(*this);
}

glm::vec3 RigidBody::velocity() const {
    return m_state ? toGlm(m_state->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void RigidBody::setVelocity(const glm::vec3& v) {
    if (!m_state || m_isKinematic) return;
    m_state->body->setLinearVelocity(toBt(v));
    m_state->body->activate(true);
}

glm::vec3 RigidBody::angularVelocity() const {
    return m_state ? toGlm(m_state->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void RigidBody::setAngularVelocity(const glm::vec3& w) {
    if (!m_state || m_isKinematic) return;
    m_state->body->setAngularVelocity(toBt(w));
    m_state->body->activate(true);
}

// Adds the spin's share, angular velocity cross offset from the centre of mass. Moving at (10, 0,
// 0) and turning at (0, 2, 0), a point offset by (0, 0, 1) moves at (12, 0, 0).
glm::vec3 RigidBody::pointVelocity(const glm::vec3& worldPoint) const {
    if (!m_state) return glm::vec3(0.0f);
    const btRigidBody& b = *m_state->body;
    return toGlm(b.getVelocityInLocalPoint(toBt(worldPoint) - b.getCenterOfMassPosition()));
}

void RigidBody::teleport(const glm::vec3& position, const glm::quat& rotation) {
    // The object moves first because teleported reads its pose. The body arrives at rest, unlike
    // one whose object is simply moved, which keeps its velocity.
    gameObject().setPosition(position);
    gameObject().setRotation(rotation);
    if (m_world) m_world->m_impl->teleported(*this);
}

// Force and Acceleration build up until the next step and act over its duration; Impulse and
// VelocityChange alter the velocity at once. An impulse of 2000 on a mass of 1000 adds 2 units of
// speed.
void RigidBody::addForce(const glm::vec3& force, ForceMode mode) {
    if (!m_state || m_isKinematic) return;
    btRigidBody& b = *m_state->body;
    const btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass again, so it cancels out. The floor matches the one in
            // makeDynamic.
            b.applyCentralForce(f * std::max(m_mass, 1e-4f));
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + f);
            break;
    }
    b.activate(true);
}

void RigidBody::addRelativeForce(const glm::vec3& localForce, ForceMode mode) {
    // Only the rotation is applied, so the object's scale does not change the force's strength.
    addForce(gameObject().rotation() * localForce, mode);
}

void RigidBody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    if (!m_state || m_isKinematic) return;
    btRigidBody& b = *m_state->body;
    // The offset is measured from the centre of mass in world axes; a force through that centre
    // turns nothing.
    const btVector3 rel = toBt(worldPoint) - b.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b.applyForce(toBt(force), rel);
            break;
        case ForceMode::Acceleration:
            b.applyForce(toBt(force) * std::max(m_mass, 1e-4f), rel);
            break;
        case ForceMode::Impulse:
            b.applyImpulse(toBt(force), rel);
            break;
        case ForceMode::VelocityChange:
            // Sent as an impulse rather than a direct velocity write, so that an off-centre push
            // also spins the body.
            b.applyImpulse(toBt(force) * std::max(m_mass, 1e-4f), rel);
            break;
    }
    b.activate(true);
}

void RigidBody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (!m_state || m_isKinematic) return;
    btRigidBody& b = *m_state->body;
    const btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(t);
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(t);
            break;
        // Mass-independent modes scale by the inertia, so every body turns alike.
        case ForceMode::Acceleration:
            // Bullet multiplies torque by the inverse inertia, so multiplying by the inertia first
            // leaves t as the angular acceleration.
            b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + t);
            break;
    }
    b.activate(true);
}

// Only full sleep counts; a body that is merely ready to sleep still reads as awake, and so does
// an unregistered one.
bool RigidBody::isSleeping() const {
    return m_state && m_state->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
    if (m_state) m_state->body->activate(true);
}

}  // namespace gd
