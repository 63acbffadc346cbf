/*
 * Runs one scene's Bullet world: it registers bodies and colliders, turns them into Bullet
 * objects, steps them, copies simulated poses back and reports trigger overlaps. Registration and
 * structural changes mostly raise dirty flags, which sync settles before a step or a ray test,
 * colliders first and bodies after. A solid collider that can move joins its body's compound
 * shape, a trigger becomes a ghost object, and the rest become static objects. The event handlers
 * run at the end of a step, when poses and overlaps are already updated, because they may change
 * the world.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/physics_internal.h"

namespace gd {
namespace detail {

using bullet::toBt;
using bullet::toGlm;

// Bullet pairs two objects only if each one's mask contains the other's group, so both sides must
// agree. A body trigger accepts everything, yet a static trigger and a plain static object never
// pair, because neither mask names the other.
int maskOf(int group) {
    switch (group) {
        case kGroupDynamic:
            return -1;
        case kGroupKinematic:
            return kGroupDynamic | kGroupStaticTrigger | kGroupBodyTrigger;
        case kGroupStatic:
            return kGroupDynamic | kGroupBodyTrigger;
        case kGroupStaticTrigger:
            return kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
        case kGroupBodyTrigger:
            return -1;
        default:
            return -1;
    }
}

// Scale is left out because a Bullet transform holds only rotation and translation; it goes into
// the shape through worldScale. The quaternion is normalized so that the basis stays a pure
// rotation.
btTransform objectPose(const GameObject& o) {
    return btTransform(toBt(glm::normalize(o.rotation())), toBt(o.position()));
}

// Bullet puts a body's origin at its centre of mass, so the object's pose is shifted by that
// offset along its own axes. An unrotated object at (10, 0, 0) with centre of mass (0, -0.5, 0)
// gives a frame at (10, -0.5, 0). writeBackBodies applies the opposite shift.
btTransform bodyFrame(const RigidBody& b) {
    return objectPose(b.gameObject()) * btTransform(btQuaternion::getIdentity(), toBt(b.centerOfMass()));
}

// The centre goes through the full world matrix, so parent and own scale move it: a centre of (0,
// 1, 0) under a scale of 2 lies 2 units from the object's origin.
btTransform colliderPose(const Collider& c) {
    const GameObject& o = c.gameObject();
    const glm::vec3 centre = glm::vec3(o.worldMatrix() * glm::vec4(c.center(), 1.0f));
    return btTransform(toBt(glm::normalize(o.rotation())), toBt(centre));
}

// The length of each basis column is the scale along that axis, whatever the rotation. Lengths are
// not negative, so a mirrored axis comes out as a positive scale.
glm::vec3 worldScale(const GameObject& o) {
    const glm::mat4 m = o.worldMatrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// The body keeps raw pointers to this struct's motion state and compound, so the struct must stay
// at one address while the body lives. The mass of 1 is provisional: refreshBody sets the real one
// before the body joins the world.
BodyState::BodyState() {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, &motion, &compound);
    body = std::make_unique<btRigidBody>(info);
}

RayCallback::RayCallback(const btVector3& f, const btVector3& t, const RaycastOptions& options,
                         const btCollisionObject* ig)
    : from(f), to(t), hitTriggers(options.hitTriggers), ignore(ig) {}

bool RayCallback::needsCollision(btBroadphaseProxy* proxy) const {
    if (!RayResultCallback::needsCollision(proxy)) return false;
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // This matches only the body's own Bullet object. Triggers and static-only colliders beneath
    // that body are separate objects and are not skipped here. A null ignore matches nothing.
    if (obj == ignore) return false;
    if (!hitTriggers && obj->getUserIndex() == kUserTrigger) return false;
    return true;
}

btScalar RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    // Narrowing the fraction makes Bullet drop anything farther along the ray, so the last result
    // accepted is the closest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // For a compound child Bullet reports the child's index here; for a mesh, the triangle's.
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
}

namespace {

/// Leaves trigger pairs out of the step's narrowphase: their overlaps are tested once, after it.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // The pair stays in the broadphase cache and in the ghost's overlap list, which is where
    // updateTriggers looks for its candidates.
    if (a->getUserIndex() == kUserTrigger || b->getUserIndex() == kUserTrigger) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

WorldImpl::WorldImpl(PhysicsWorld& o) : owner(o) {
    // With a single contact per step a box on a plane, or a capsule on anything, rocks and
    // creeps; the extra contacts cost about a third of a busy step.
    config.setPlaneConvexMultipointIterations();
    config.setConvexConvexMultipointIterations();
    dispatcher.setNearCallback(nearCallback);
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(toBt(gravity));
    // Without this callback Bullet never fills the ghosts' overlap lists, and no trigger would
    // find a candidate.
    world->getPairCache()->setInternalGhostPairCallback(&ghostCallback);
}

WorldImpl::~WorldImpl() { shutdown(); }

// --- membership ---

void WorldImpl::addCollider(Collider& c) {
    c.m_world = &owner;
    c.m_state = std::make_unique<ColliderState>();
    colliders.emplace(c.serial(), &c);
    structureDirty = true;
}

void WorldImpl::removeCollider(Collider& c) {
    unplace(c);
    // Forgetting the pairs here means that a removed collider causes no exit event later, on
    // either side.
    std::erase_if(overlaps, [&](const auto& kv) { return kv.second.a == &c || kv.second.b == &c; });
    colliders.erase(c.serial());
    c.m_state.reset();
    c.m_world = nullptr;
}

void WorldImpl::colliderChanged(Collider& c) {
    // The overlaps stay: the same collider in a new shape is not a new visitor.
    unplace(c);
    // The shape may be dropped only after unplace, since until then the Bullet object or the
    // compound still points to it. An empty holder makes place build a new one.
    c.m_state->shape = ShapeHolder{};
    structureDirty = true;
}

void WorldImpl::addBody(RigidBody& b) {
    b.m_world = &owner;
    b.m_state = std::make_unique<BodyState>();
    BodyState& s = *b.m_state;
    s.body->setUserPointer(&b);
    s.body->setUserIndex(kUserBody);
    const btTransform t = bodyFrame(b);
    s.motion.setWorldTransform(t);
    s.body->setWorldTransform(t);
    // All three transforms start out equal, so Bullet sees no movement between them on the first
    // step.
    s.body->setInterpolationWorldTransform(t);
    // This is the baseline prepareBodies compares with; without it a new body would look as if
    // code had just moved it.
    s.lastLocalPosition = b.gameObject().transform().localPosition;
    s.lastLocalRotation = b.gameObject().transform().localRotation;
    bodies.emplace(b.serial(), &b);
    // Colliders already placed as static, or under a body higher up, may now belong to this one.
    structureDirty = true;
}

// The colliders must leave the compound while the body's state still exists. They stay registered,
// and the next sync gives them to a body higher up or makes them static.
void WorldImpl::removeBody(RigidBody& b) {
    for (auto& [serial, c] : colliders)
        if (c->m_state->owner == &b) unplace(*c);
    if (b.m_state->inWorld) world->removeRigidBody(b.m_state->body.get());
    bodies.erase(b.serial());
    b.m_state.reset();
    b.m_world = nullptr;
    structureDirty = true;
}

// A body not yet in the world only keeps the flag, and sync refreshes it when it joins.
void WorldImpl::bodyChanged(RigidBody& b) {
    b.m_state->dirty = true;
    if (b.m_state->inWorld) refreshBody(b);
}

// Puts the body at its object's current pose with no motion or pending force. The interpolation
// values count too: Bullet derives a kinematic body's velocity from the interpolation transform,
// so an old one would read as a sudden move.
void WorldImpl::placeAtRest(RigidBody& b) {
    BodyState& s = *b.m_state;
    btRigidBody& rb = *s.body;
    const btTransform t = bodyFrame(b);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    s.motion.setWorldTransform(t);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
    s.lastLocalPosition = b.gameObject().transform().localPosition;
    s.lastLocalRotation = b.gameObject().transform().localRotation;
}

void WorldImpl::kinematicChanged(RigidBody& b) {
    btRigidBody& rb = *b.m_state->body;
    // Freezing: Bullet reads a kinematic pose from the motion state, so a stale one would make
    // the body jump. Releasing: the velocity Bullet derived while kinematic would fling it.
    placeAtRest(b);
    bodyChanged(b);
    rb.activate(true);
}

void WorldImpl::teleported(RigidBody& b) {
    BodyState& s = *b.m_state;
    btRigidBody& rb = *s.body;
    placeAtRest(b);
    rb.activate(true);
    // Refreshes the broadphase box at once, so that a ray cast before the next step finds the body
    // at its new place.
    if (s.inWorld) world->updateSingleAabb(&rb);
}

void WorldImpl::centerOfMassChanged(RigidBody& b) {
    // The compound's children sit relative to the centre of mass, so they are placed again.
    for (auto& [serial, c] : colliders)
        if (c->m_state->owner == &b) unplace(*c);
    structureDirty = true;
    // The velocities are read before teleported, which zeroes them, and are put back afterwards.
    const glm::vec3 v = b.velocity(), w = b.angularVelocity();
    teleported(b);
    b.m_state->body->setLinearVelocity(toBt(v));
    b.m_state->body->setAngularVelocity(toBt(w));
}

// --- structure ---

RigidBody* WorldImpl::ownerOf(const Collider& c) const {
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && b->m_world == &owner) return b;
    return nullptr;
}

// Gives a collider its Bullet form for the given body, which may be null. The owner is the body
// found above it, while attached is set only if the collider really moves with that body; a
// static-only collider has an owner but no attached body.
void WorldImpl::place(Collider& c, RigidBody* body) {
    ColliderState& s = *c.m_state;
    // Set before the shape is built, so an empty shape also counts as placed and is not retried
    // until something unplaces it.
    s.placed = true;
    s.owner = body;
    if (!s.shape.shape) {
        // World scale is baked in when the shape is built. unplace keeps the shape, so placing it
        // again reuses that scale until colliderChanged drops it.
        c.buildShape(s.shape, worldScale(c.gameObject()));
        if (!s.shape.shape) return;  // degenerate (an empty mesh): nothing to collide with
        // Solid children share one Bullet body whose user pointer is the RigidBody, so each shape
        // carries its own collider.
        s.shape.shape->setUserPointer(&c);
    }
    btCollisionShape* shape = s.shape.shape.get();
    if (c.isTrigger()) {
        auto ghost = std::make_unique<btGhostObject>();
        ghost->setCollisionShape(shape);
        ghost->setWorldTransform(colliderPose(c));
        // The flag keeps the ghost from pushing anything; it only records overlaps.
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        ghost->setUserPointer(&c);
        ghost->setUserIndex(kUserTrigger);
        s.attached = body;
        const int group = body ? kGroupBodyTrigger : kGroupStaticTrigger;
        world->addCollisionObject(ghost.get(), group, maskOf(group));
        s.object = std::move(ghost);
        ++triggers;
        return;
    }
    if (body && c.canMove()) {
        BodyState& bs = *body->m_state;
        // The child's pose is relative to the centre of mass. With the body frame at (10, -0.5, 0)
        // and the collider at (10, 0, 0), both unrotated, the child sits at (0, 0.5, 0).
        bs.compound.addChildShape(bodyFrame(*body).inverse() * colliderPose(c), shape);
        s.attached = body;
        s.inCompound = true;
        // A new child changes the inertia and perhaps the surface; the flag lets one refresh cover
        // all the children added in the same sync.
        bs.dirty = true;
        return;
    }
    if (body)
        c.log().debug("physics: " + c.gameObject().name() +
                      " has a static-only collider under a body; it stays put");
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(shape);
    obj->setWorldTransform(colliderPose(c));
    obj->setFriction(c.friction());
    obj->setRestitution(c.restitution());
    obj->setUserPointer(&c);
    obj->setUserIndex(kUserStatic);
    world->addCollisionObject(obj.get(), kGroupStatic, maskOf(kGroupStatic));
    s.object = std::move(obj);
}

// Undoes place for any of its outcomes but keeps the shape for reuse. The object leaves the world
// before it is freed, since Bullet holds only a raw pointer to it.
void WorldImpl::unplace(Collider& c) {
    ColliderState& s = *c.m_state;
    if (s.object) {
        if (s.object->getUserIndex() == kUserTrigger) --triggers;
        if (world) world->removeCollisionObject(s.object.get());
        s.object.reset();
    }
    if (s.inCompound && s.owner && s.owner->m_state) {
        // The child is found by its shape pointer, so the shape must still be alive here.
        s.owner->m_state->compound.removeChildShape(s.shape.shape.get());
        s.owner->m_state->dirty = true;
    }
    s.placed = false;
    s.inCompound = false;
    s.owner = nullptr;
    s.attached = nullptr;
}

namespace {

// The surface of a body with no collider of its own yet.
constexpr float kBareBodyFriction = 0.5f;
constexpr float kBareBodyRestitution = 0.0f;

void makeKinematic(BodyState& s) {
    btRigidBody& rb = *s.body;
    btVector3 inertia(0, 0, 0);
    rb.setMassProps(0, inertia);
    // Kinematic, not static: setMassProps(0) sets both, and Bullet lists static bodies apart.
    rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet stops reading the motion state of a sleeping kinematic body, so sleep is disabled.
    // forcedAwake notes that this was done here, letting makeDynamic undo it without touching a
    // setting made elsewhere.
    if (rb.getActivationState() != DISABLE_DEACTIVATION) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
        s.forcedAwake = true;
    }
}

void makeDynamic(const RigidBody& b, BodyState& s) {
    btRigidBody& rb = *s.body;
    btVector3 inertia(0, 0, 0);
    const int flags = rb.getCollisionFlags();
    // Bullet treats zero mass as immovable, so a mass of 0 or less becomes 0.0001 and the body
    // stays dynamic.
    const float mass = std::max(b.mass(), 1e-4f);
    // Without children the inertia stays zero, which Bullet takes as unturnable: such a body can
    // move, but torque does not spin it.
    if (s.compound.getNumChildShapes() > 0) s.compound.calculateLocalInertia(mass, inertia);
    rb.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(mass, inertia);
    // A car keeps the sleeplessness its vehicle code gave it; only ours is taken back.
    if (s.forcedAwake) rb.forceActivationState(ACTIVE_TAG);
    // The reset above needs the force variant, because plain activation leaves
    // DISABLE_DEACTIVATION in place.
    s.forcedAwake = false;
    rb.activate(true);
}

// With d = 1 - exp(-drag), Bullet's factor becomes exp(-drag * dt). For drag 0.5 and a step of
// 0.02, d is about 0.393 and the body keeps about 0.990 of its speed, matching 1 - 0.01. Negative
// drag counts as zero.
void applyDragAndGravity(const RigidBody& b, const glm::vec3& gravity, btRigidBody& rb) {
    // The game's drag keeps about (1 - drag * dt) of the speed per step; Bullet keeps (1 - d)^dt.
    rb.setDamping(1.0f - std::exp(-std::max(b.drag(), 0.0f)),
                  1.0f - std::exp(-std::max(b.angularDrag(), 0.0f)));
    if (b.useGravity()) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(toBt(gravity));
    } else {
        // Zero gravity alone would not last: Bullet gives a body the world's gravity when it is
        // added, unless this flag is set.
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

// Bullet keeps a body's collision group from when it was added: a new group means adding it again.
void joinGroup(btDiscreteDynamicsWorld& world, BodyState& s, int group) {
    if (s.inWorld && s.group != group) {
        world.removeRigidBody(s.body.get());
        s.inWorld = false;
    }
    if (!s.inWorld) {
        // Mass, collision flags and the gravity flag must be settled by now, because Bullet reads
        // them as it adds the body.
        world.addRigidBody(s.body.get(), group, maskOf(group));
        s.inWorld = true;
        s.group = group;
    }
}

}  // namespace

// Brings the Bullet body in line with the component's settings and its current compound. Joining
// the group comes last, so the body enters the world fully configured.
void WorldImpl::refreshBody(RigidBody& b) {
    BodyState& s = *b.m_state;
    btRigidBody& rb = *s.body;
    if (b.isKinematic())
        makeKinematic(s);
    else
        makeDynamic(b, s);
    // setMassProps changes only the local inertia; the world-space tensor would keep its old value
    // without this call.
    rb.updateInertiaTensor();
    applyDragAndGravity(b, gravity, rb);
    // A body takes its surface from its first collider.
    Collider* first = nullptr;
    for (auto& [serial, c] : colliders)
        if (c->m_state->inCompound && c->m_state->owner == &b) {
            first = c;
            break;
        }
    rb.setFriction(first ? first->friction() : kBareBodyFriction);
    rb.setRestitution(first ? first->restitution() : kBareBodyRestitution);
    joinGroup(*world, s, b.isKinematic() ? kGroupKinematic : kGroupDynamic);
    s.dirty = false;
}

// Does nothing when no flag is raised, so raycast can call it freely. Colliders are placed before
// bodies are refreshed, so mass properties are computed from the finished compound.
void WorldImpl::sync() {
    if (shutDown) return;
    if (structureDirty) {
        structureDirty = false;
        for (auto& [serial, c] : colliders) {
            RigidBody* want = ownerOf(*c);
            ColliderState& s = *c->m_state;
            // A collider whose owner is unchanged is left alone, so code that needs it placed
            // again must unplace it first.
            if (s.placed && s.owner == want) continue;
            if (s.placed) unplace(*c);
            place(*c, want);
        }
    }
    for (auto& [serial, b] : bodies)
        if (b->m_state->dirty || !b->m_state->inWorld) refreshBody(*b);
}

// --- the step ---

void WorldImpl::prepareBodies() {
    for (auto& [serial, b] : bodies) {
        BodyState& s = *b->m_state;
        const Transform& tr = b->gameObject().transform();
        if (b->isKinematic()) {
            // Bullet derives the kinematic velocity from this pose, so it pushes what it meets.
            s.motion.setWorldTransform(bodyFrame(*b));
            continue;
        }
        if (tr.localPosition == s.lastLocalPosition && tr.localRotation == s.lastLocalRotation) continue;
        // Code moved the object: the body follows and keeps its velocity.
        const btTransform t = bodyFrame(*b);
        s.body->setWorldTransform(t);
        s.body->setInterpolationWorldTransform(t);
        s.motion.setWorldTransform(t);
        s.body->activate(true);
        s.lastLocalPosition = tr.localPosition;
        s.lastLocalRotation = tr.localRotation;
    }
}

// Ghosts do not follow their objects by themselves. They are moved before the step for the
// broadphase, and again after it for the exact test.
void WorldImpl::placeTriggers() {
    if (triggers == 0) return;
    for (auto& [serial, c] : colliders)
        if (c->isTrigger() && c->m_state->object) c->m_state->object->setWorldTransform(colliderPose(*c));
}

void WorldImpl::writeBackBodies() {
    for (auto& [serial, b] : bodies) {
        BodyState& s = *b->m_state;
        // A kinematic object is driven from outside, and a sleeping body has not moved, so neither
        // is written back.
        if (b->isKinematic() || !s.body->isActive()) continue;
        const btTransform t =
            s.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -toBt(b->centerOfMass()));
        GameObject& o = b->gameObject();
        o.setPosition(toGlm(t.getOrigin()));
        o.setRotation(toGlm(t.getRotation()));
        // Read back from the object rather than from t, so rounding in the conversion does not
        // look like a move to prepareBodies.
        s.lastLocalPosition = o.transform().localPosition;
        s.lastLocalRotation = o.transform().localRotation;
    }
}

namespace {

/// Collects the colliders a trigger ghost really touches (the broadphase only knows boxes).
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* ghost = nullptr;
    std::vector<Collider*> touched;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports points that are near but still apart; a positive distance means a
        // gap, not a touch.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the pair in either order, so the other side and its child index are
        // picked by comparing with the ghost.
        const bool ghostFirst = w0->getCollisionObject() == ghost;
        const btCollisionObject* other = ghostFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        if (Collider* c = bullet::colliderOf(other, ghostFirst ? i1 : i0)) touched.push_back(c);
        return 0;
    }
};

}  // namespace

// Builds the set of pairs touching now and compares it with the remembered set: pairs that
// vanished exit, new ones enter. With no triggers placed the new set is empty, so every remembered
// pair exits.
void WorldImpl::updateTriggers() {
    std::map<PairKey, Overlap> now;
    if (triggers > 0) {
        // The step's broadphase found the candidates (its boxes of moving bodies cover the whole
        // step's motion); the exact test runs at the poses after the step.
        placeTriggers();
        for (auto& [serial, trigger] : colliders) {
            ColliderState& ts = *trigger->m_state;
            if (!trigger->isTrigger() || !ts.object) continue;
            auto* ghost = static_cast<btGhostObject*>(ts.object.get());
            TouchCallback cb;
            cb.ghost = ghost;
            for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
                btCollisionObject* other = ghost->getOverlappingObject(i);
                if (ts.attached && bullet::bodyOf(other) == ts.attached) continue;  // its own body
                world->contactPairTest(ghost, other, cb);
            }
            for (Collider* o : cb.touched) {
                if (o == trigger) continue;
                RigidBody* ob = o->m_state ? o->m_state->attached : nullptr;
                if (!ts.attached && !ob) continue;  // nothing moves: a static trigger ignores the road
                if (ts.attached && ob == ts.attached) continue;  // parts of one body
                // The lower serial goes first, so a pair has one key whoever reports it. Triggers
                // 3 and 7 both yield (3, 7), and emplace ignores the second report as well as
                // repeated contact points.
                Overlap pair = trigger->serial() < o->serial() ? Overlap{trigger, o} : Overlap{o, trigger};
                now.emplace(PairKey{pair.a->serial(), pair.b->serial()}, pair);
            }
        }
    }
    struct Event {
        bool enter;
        Ref<Collider> a, b;
        PairKey key;
    };
    std::vector<Event> events;
    for (auto& [key, o] : overlaps)
        if (!now.count(key)) events.push_back({false, Ref<Collider>(o.a), Ref<Collider>(o.b), key});
    for (auto& [key, o] : now)
        if (!overlaps.count(key)) events.push_back({true, Ref<Collider>(o.a), Ref<Collider>(o.b), key});
    // The new set is stored before any handler runs, and the events are a separate list, so
    // handlers can remove colliders and their overlaps during delivery.
    overlaps = std::move(now);
    for (auto& e : events) deliver(e.enter, e.a, e.b, e.key);
}

// Both colliders must still exist and be registered here. An enter must also still be in the
// overlap set, which removeCollider prunes; an exit has already left it, so its key is not
// checked.
bool WorldImpl::stillValid(bool enter, Collider* a, Collider* b, const PairKey& key) const {
    if (!a || !b || a->m_world != &owner || b->m_world != &owner) return false;
    return !enter || overlaps.count(key) > 0;
}

void WorldImpl::deliver(bool enter, const Ref<Collider>& ra, const Ref<Collider>& rb, const PairKey& key) {
    // Handlers may hide, destroy or add things, so every call re-checks that the pair still holds.
    auto toSide = [&](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* c = self.get();
        if (!stillValid(enter, ra.get(), rb.get(), key)) return;
        // The event goes to the collider's own object and, if different, to its body's object, so
        // a script beside the body hears about child colliders. The comparison prevents a double
        // call when they are the same.
        GameObject* objects[2] = {&c->gameObject(), nullptr};
        if (RigidBody* body = c->attachedRigidbody(); body && &body->gameObject() != objects[0])
            objects[1] = &body->gameObject();
        for (GameObject* o : objects) {
            if (!o) continue;
            // Indexed, with the size read each time, because a handler may add components and
            // invalidate an iterator.
            for (std::size_t i = 0; i < o->components().size(); ++i) {
                Component* comp = o->components()[i].get();
                if (!comp->isActiveAndEnabled()) continue;
                if (!stillValid(enter, ra.get(), rb.get(), key)) return;
                if (enter)
                    comp->onTriggerEnter(*other.get());
                else
                    comp->onTriggerExit(*other.get());
            }
        }
    };
    toSide(ra, rb);
    toSide(rb, ra);
}

void WorldImpl::step(double dt) {
    if (shutDown) return;
    sync();
    prepareBodies();
    placeTriggers();
    // Zero substeps puts Bullet in variable-step mode: it advances once by dt and carries no
    // remainder over. A dt of zero simulates nothing, though the step is still counted.
    world->stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
    ++steps;
    writeBackBodies();
    updateTriggers();
}

// Detaches every component before freeing the world, so their later disable or destructor calls
// find a null world and do nothing. Colliders go first because unplace needs the body's compound.
// A second call, such as the destructor's, returns at once.
void WorldImpl::shutdown() {
    if (shutDown) return;
    for (auto& [serial, c] : colliders) {
        unplace(*c);
        c->m_state.reset();
        c->m_world = nullptr;
    }
    for (auto& [serial, b] : bodies) {
        if (b->m_state->inWorld) world->removeRigidBody(b->m_state->body.get());
        b->m_state.reset();
        b->m_world = nullptr;
    }
    colliders.clear();
    bodies.clear();
    overlaps.clear();
    world.reset();
    shutDown = true;
}

}  // namespace detail

PhysicsWorld::PhysicsWorld(Scene& scene)
    : m_scene(scene), m_impl(std::make_unique<detail::WorldImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixedStep(double dt) { m_impl->step(dt); }

void PhysicsWorld::shutdown() { m_impl->shutdown(); }

bool PhysicsWorld::isShutDown() const { return m_impl->shutDown; }

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, const RaycastOptions& options) {
    detail::WorldImpl& w = *m_impl;
    const float len = glm::length(direction);
    // The negated comparison also turns away a NaN distance, which a plain <= 0 test would let
    // through.
    if (w.shutDown || len <= 0.0f || !(maxDistance > 0.0f)) return std::nullopt;
    w.sync();
    const glm::vec3 dir = direction / len;
    const btVector3 from = bullet::toBt(origin);
    const btVector3 to = bullet::toBt(origin + dir * maxDistance);
    const btCollisionObject* ignore = nullptr;
    // A body that is not registered has no Bullet object, so there is nothing to ignore.
    if (options.ignore && options.ignore->m_state) ignore = options.ignore->m_state->body.get();
    detail::RayCallback cb(from, to, options, ignore);
    w.world->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.point = bullet::toGlm(from.lerp(to, cb.m_closestHitFraction));
    hit.normal = glm::normalize(bullet::toGlm(cb.normal));
    // The ray is exactly maxDistance long because the direction was normalized, so a fraction of
    // 0.2 on a 50-unit ray means a distance of 10.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.collider = bullet::colliderOf(cb.m_collisionObject, cb.childIndex);
    hit.body = bullet::bodyOf(cb.m_collisionObject);
    if (!hit.body && hit.collider) hit.body = hit.collider->attachedRigidbody();
    return hit;
}

glm::vec3 PhysicsWorld::gravity() const { return m_impl->gravity; }

void PhysicsWorld::setGravity(const glm::vec3& g) {
    detail::WorldImpl& w = *m_impl;
    w.gravity = g;
    if (w.shutDown) return;
    w.world->setGravity(bullet::toBt(g));
    // Bullet's own setGravity passes over sleeping bodies, so each body is set here and woken;
    // otherwise a resting one would ignore the change.
    for (auto& [serial, b] : w.bodies)
        if (b->useGravity()) {
            b->m_state->body->setGravity(bullet::toBt(g));
            b->m_state->body->activate(true);
        }
}

std::size_t PhysicsWorld::bodyCount() const { return m_impl->bodies.size(); }

// Counts registered colliders, including ones that the next sync has yet to place.
std::size_t PhysicsWorld::colliderCount() const { return m_impl->colliders.size(); }

std::size_t PhysicsWorld::overlapCount() const { return m_impl->overlaps.size(); }

std::uint64_t PhysicsWorld::stepCount() const { return m_impl->steps; }

}  // namespace gd
