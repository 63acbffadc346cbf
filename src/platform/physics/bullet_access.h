#pragma once

// Bullet-level access for platform code only (the vehicle package). The game's components use
// physics_world.h, rigid_body.h and collider.h, which keep Bullet out of their includes.

#include <memory>

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gd {

class Collider;
class PhysicsWorld;
class RigidBody;

namespace bullet {

/// glm → Bullet vector.
inline btVector3 toBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
/// Bullet → glm vector.
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
/// glm → Bullet rotation (the two store the components in a different order).
inline btQuaternion toBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
/// Bullet → glm rotation.
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

/// The scene's Bullet world, or null once it was shut down. Actions added to it (a
/// btRaycastVehicle) must be removed in the owner's onDisable, which runs before shutdown.
btDiscreteDynamicsWorld* dynamicsWorld(PhysicsWorld& world);
/// Makes pending joins happen now, so bodies and colliders made this frame are in Bullet.
void syncNow(PhysicsWorld& world);
/// The Bullet body of a live RigidBody (null otherwise). Its frame is the object's pose moved to
/// the centre of mass; it is in the Bullet world after `syncNow` or the next step.
btRigidBody* rigidBody(RigidBody& body);
/// The collider behind a Bullet object; `childIndex` picks the child of a body's compound shape
/// (Bullet reports it as the triangle index of a ray hit or the index of a contact).
Collider* colliderOf(const btCollisionObject* object, int childIndex = -1);
/// The RigidBody behind a Bullet body, or null.
RigidBody* bodyOf(const btCollisionObject* object);
/// A raycaster for btRaycastVehicle that skips trigger volumes and the car's own body.
std::unique_ptr<btVehicleRaycaster> makeVehicleRaycaster(PhysicsWorld& world, const RigidBody& car);

}  // namespace bullet
}  // namespace gd
