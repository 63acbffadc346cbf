/*
 * Bridges the engine's physics classes and the Bullet objects behind them, in both directions.
 * Going down, it reaches the private state through detail::Access; going up, it reads the user
 * index of a Bullet object to know what type its user pointer has. The vehicle raycaster builds on
 * the first direction to cast wheel rays in the scene's world.
 */
#include "platform/physics/bullet_access.h"

#include "platform/physics/physics_internal.h"

namespace gd::bullet {

btDiscreteDynamicsWorld* dynamicsWorld(PhysicsWorld& world) {
    return detail::Access::impl(world)->world.get();
}

void syncNow(PhysicsWorld& world) { detail::Access::impl(world)->sync(); }

btRigidBody* rigidBody(RigidBody& body) {
    auto* s = detail::Access::state(body);
    return s ? s->body.get() : nullptr;
}

Collider* colliderOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    // The user index must be checked before the cast, since a body's pointer is a RigidBody and
    // not a Collider.
    switch (object->getUserIndex()) {
        case detail::kUserStatic:
        case detail::kUserTrigger:
            return static_cast<Collider*>(object->getUserPointer());
        case detail::kUserBody: {
            const btCollisionShape* shape = object->getCollisionShape();
            if (!shape || !shape->isCompound()) return nullptr;
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            // The default index of -1 ends here, so a body hit without a child gives null.
            if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
            return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
        }
        default:
            return nullptr;
    }
}

RigidBody* bodyOf(const btCollisionObject* object) {
    if (!object || object->getUserIndex() != detail::kUserBody) return nullptr;
    return static_cast<RigidBody*>(object->getUserPointer());
}

namespace {

// Keeps references only, so the world and the car must outlive it.
class VehicleRaycaster final : public btVehicleRaycaster {
  public:
    VehicleRaycaster(PhysicsWorld& world, const RigidBody& car) : m_world(world), m_car(car) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        btDiscreteDynamicsWorld* w = dynamicsWorld(m_world);
        if (!w) return nullptr;
        auto* carState = detail::Access::state(m_car);
        detail::RayCallback cb(from, to, RaycastOptions{false, &m_car},
                               carState ? carState->body.get() : nullptr);
        w->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        // The fraction runs from 0 at from to 1 at to: a ray from height 2 to 0 with fraction 0.25
        // hits at 1.5.
        result.m_hitPointInWorld = from.lerp(to, cb.m_closestHitFraction);
        result.m_hitNormalInWorld = cb.normal.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        // btRaycastVehicle takes a non-null result as ground contact.
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }

  private:
    PhysicsWorld& m_world;
    const RigidBody& m_car;
};

}  // namespace

std::unique_ptr<btVehicleRaycaster> makeVehicleRaycaster(PhysicsWorld& world, const RigidBody& car) {
    return std::make_unique<VehicleRaycaster>(world, car);
}

}  // namespace gd::bullet
