#pragma once

// Shared by this module's sources only; never included from a public header.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_access.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace gd::detail {

/// What a Bullet object's user pointer points at.
enum UserKind : int { kUserStatic = 1, kUserTrigger = 2, kUserBody = 3 };

/// Broadphase groups. Masks only let through pairs where something moves, so static geometry
/// is never tested against static triggers or other static geometry.
enum Group : int {
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupStaticTrigger = 8,
    kGroupBodyTrigger = 16,
};
int maskOf(int group);

/// A collider's Bullet shape and the mesh data it points into.
struct ShapeHolder {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
};

/// A live collider's Bullet side.
struct ColliderState {
    ShapeHolder shape;
    bool placed = false;                        // attached for the owner below
    RigidBody* owner = nullptr;                 // nearest live body above it, when placed
    RigidBody* attached = nullptr;              // the body it moves with (compound child or riding trigger)
    bool inCompound = false;                    // a child of owner's compound shape
    std::unique_ptr<btCollisionObject> object;  // static geometry or trigger ghost
};

/// A live body's Bullet side.
struct BodyState {
    BodyState();
    btCompoundShape compound{true};
    btDefaultMotionState motion;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool dirty = true;  // mass, inertia, flags or group need refreshing
    int group = 0;
    bool forcedAwake = false;  // kinematic made it sleepless; someone else may have wanted that too
    // The object's local pose as last written by the world: a difference means code moved it.
    glm::vec3 lastLocalPosition{0.0f};
    glm::quat lastLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Ray callback that skips triggers and one body on request and remembers the compound child.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const RaycastOptions& options,
                const btCollisionObject* ignore);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;

    btVector3 from, to;
    bool hitTriggers;
    const btCollisionObject* ignore;
    btVector3 normal{0, 0, 0};
    int childIndex = -1;
};

/// Two overlapping colliders, `a` with the lower serial.
struct Overlap {
    Collider* a = nullptr;
    Collider* b = nullptr;
};
using PairKey = std::pair<std::uint64_t, std::uint64_t>;

/// Everything behind PhysicsWorld.
struct WorldImpl {
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void bodyChanged(RigidBody& b);
    void kinematicChanged(RigidBody& b);
    void teleported(RigidBody& b);
    /// Puts a body at its object's pose with no motion left (freeze, release, teleport).
    void placeAtRest(RigidBody& b);
    void centerOfMassChanged(RigidBody& b);

    /// Settles pending joins: which body each collider belongs to, body mass and groups.
    void sync();
    void step(double dt);
    void shutdown();

    RigidBody* ownerOf(const Collider& c) const;
    void place(Collider& c, RigidBody* owner);
    void unplace(Collider& c);
    void refreshBody(RigidBody& b);
    void prepareBodies();
    void placeTriggers();
    void writeBackBodies();
    void updateTriggers();
    // Bullet's default pools (4096 contact manifolds and algorithms, megabytes zeroed at every
    // scene load) are far beyond what a scene here touches; past the pool it allocates as it goes.
    static btDefaultCollisionConstructionInfo smallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kManifoldPool;
        return info;
    }
    static constexpr int kManifoldPool = 256;
    void deliver(bool enter, const Ref<Collider>& a, const Ref<Collider>& b, const PairKey& key);
    bool stillValid(bool enter, Collider* a, Collider* b, const PairKey& key) const;

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config{smallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btGhostPairCallback ghostCallback;
    std::unique_ptr<btDiscreteDynamicsWorld> world;  // last, so it goes first

    std::map<std::uint64_t, Collider*> colliders;
    std::map<std::uint64_t, RigidBody*> bodies;
    std::map<PairKey, Overlap> overlaps;
    std::size_t triggers = 0;
    bool structureDirty = false;
    bool shutDown = false;
    std::uint64_t steps = 0;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
};

/// Friend of the public classes, for the Bullet access functions.
struct Access {
    static WorldImpl* impl(PhysicsWorld& w) { return w.m_impl.get(); }
    static BodyState* state(const RigidBody& b) { return b.m_state.get(); }
    static PhysicsWorld* world(const RigidBody& b) { return b.m_world; }
};

/// The object's world pose as a Bullet transform (scale left out).
btTransform objectPose(const GameObject& o);
/// A body's Bullet frame: its object's pose moved to the centre of mass.
btTransform bodyFrame(const RigidBody& b);
/// Where a collider's shape sits in the world.
btTransform colliderPose(const Collider& c);
/// Length of each local axis in world space.
glm::vec3 worldScale(const GameObject& o);

}  // namespace gd::detail
