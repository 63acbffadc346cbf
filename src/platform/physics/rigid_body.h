#pragma once

#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

class PhysicsWorld;

namespace detail {
struct BodyState;
struct Access;
struct WorldImpl;
}  // namespace detail

/// How a force argument is read.
enum class ForceMode {
    Force,          ///< newtons, applied over the next step
    Acceleration,   ///< m/s², applied over the next step regardless of mass
    Impulse,        ///< newton-seconds, at once
    VelocityChange  ///< m/s, at once regardless of mass
};

/// A simulated body made of the colliders on its object and its children. Its pose is written
/// to the object after each step; a kinematic body instead follows its object. Settings made on
/// a template are inherited by copies; the Bullet body itself is made when the copy becomes live.
class RigidBody final : public ComponentT<RigidBody> {
  public:
    /// 1 kg, gravity on, dynamic.
    RigidBody();
    /// Copies the settings only.
    RigidBody(const RigidBody& o);
    /// Leaves the world if still in it.
    ~RigidBody() override;

    /// Mass in kg.
    float mass() const { return m_mass; }
    /// Sets the mass; inertia follows from the colliders.
    void setMass(float kg);
    /// The centre of mass in the object's local space.
    const glm::vec3& centerOfMass() const { return m_centerOfMass; }
    /// Moves the centre of mass without moving the body.
    void setCenterOfMass(const glm::vec3& local);
    /// Linear drag per second: about `1 - drag * dt` of the speed is kept each step.
    float drag() const { return m_drag; }
    /// Sets the linear drag.
    void setDrag(float d);
    /// Angular drag per second, same meaning.
    float angularDrag() const { return m_angularDrag; }
    /// Sets the angular drag.
    void setAngularDrag(float d);
    /// Whether world gravity pulls the body.
    bool useGravity() const { return m_useGravity; }
    /// Turns gravity on or off for this body.
    void setUseGravity(bool on);

    /// A kinematic body is moved by code through its object's transform and pushes others.
    bool isKinematic() const { return m_isKinematic; }
    /// Freezing keeps the body where it is; releasing starts it at rest.
    void setKinematic(bool on);

    /// World-space velocity in m/s (zero while not in a world).
    glm::vec3 velocity() const;
    /// Sets the velocity of a dynamic body (kinematic ones take theirs from their motion).
    void setVelocity(const glm::vec3& v);
    /// World-space angular velocity in rad/s.
    glm::vec3 angularVelocity() const;
    /// Sets the angular velocity of a dynamic body.
    void setAngularVelocity(const glm::vec3& w);
    /// Velocity of a world-space point moving with the body.
    glm::vec3 pointVelocity(const glm::vec3& worldPoint) const;

    /// Moves body and object to a world pose and stops the body.
    void teleport(const glm::vec3& position, const glm::quat& rotation);

    /// A force through the centre of mass, world space.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// A force in the object's local axes.
    void addRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    /// A force at a world-space point, which also turns the body.
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    /// A world-space torque.
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// Whether Bullet put the body to sleep after it came to rest.
    bool isSleeping() const;
    /// Wakes a sleeping body.
    void wakeUp();
    /// Whether the body is in a physics world now.
    bool inWorld() const { return m_world != nullptr; }

    /// Numbers scripts may read: mass, isKinematic, speed, velocityX/Y/Z, sleeping.
    static void describe(TypeBuilder<RigidBody>& t);

    /// Joins the scene's physics world with the colliders on and below its object.
    void onEnable() override;
    /// Leaves it; its colliders that stay live become static.
    void onDisable() override;

  private:
    friend class PhysicsWorld;
    friend struct detail::Access;
    friend struct detail::WorldImpl;

    float m_mass = 1.0f;
    glm::vec3 m_centerOfMass{0.0f};
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<detail::BodyState> m_state;
};

}  // namespace gd
