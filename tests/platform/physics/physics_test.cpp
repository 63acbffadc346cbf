/*
 * Checks the physics layer by simulating real scenes: where bodies settle, how kinematic bodies
 * and teleports behave, which trigger events arrive and in what order, what raycasts return, and
 * whether two runs match bit for bit. A test fills the `build` callback, calls `load()` and
 * advances in frames of 1/60 s, each making one physics step. Results are read back from the game
 * objects, from the trigger journal or, where the object's pose is not proof enough, from Bullet
 * itself. Expected values follow from the shapes' sizes and from plain motion arithmetic, with
 * tolerances for contact and solver error. Much of it depends on when things happen: velocities
 * are set after loading, and Bullet actions must be gone before the world is.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/bullet_access.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

using namespace gd;

namespace {

// As long as one fixed step, so frame counts convert directly: 60 frames are one second of
// simulation.
constexpr double kFrame = 1.0 / 60.0;

/// Writes every trigger event it receives as "id:enter:OtherName:OtherTag".
class TriggerLog final : public ComponentT<TriggerLog> {
  public:
    std::vector<std::string>* journal = nullptr;
    std::string id;
    // Holds raw pointers in order of arrival, enters and exits alike. They may be compared, but
    // not followed once the collider's object has been destroyed.
    std::vector<Collider*> others;
    void onTriggerEnter(Collider& other) override { note("enter", other); }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    // Name and tag come from the object that carries the collider, not from its body's object. A
    // car whose collider sits on a child "Body" is thus logged as "camera:enter:Body:Player".
    void note(const std::string& what, Collider& other) {
        others.push_back(&other);
        if (journal)
            journal->push_back(id + ":" + what + ":" + other.gameObject().name() + ":" + other.tag());
    }
};

/// Moves its object along +X at a fixed speed each fixed step, as code drives a kinematic body.
class Driver final : public ComponentT<Driver> {
  public:
    float speed = 5.0f;
    void fixedUpdate() override {
        // Moves the object and leaves the body to follow. At 5 m/s one step adds 5/60, about 0.083
        // m.
        gameObject().setPosition(gameObject().position() + glm::vec3(speed * time().fixedDeltaTime, 0, 0));
    }
};

enum class Ground { Box, Mesh, Plane };

struct PhysicsFixture : ::testing::Test {
    std::vector<std::string> journal;  // outlives the engine, whose teardown may still report
    Engine engine;
    // Called when scene 0 loads, so assign it before load(). What it captures by reference has to
    // live until then.
    std::function<void(Scene&)> build = [](Scene&) {};

    void SetUp() override {
        engine.scenes().add(0, "Physics", [this](Scene& s) { build(s); });
        engine.scenes().add(1, "Empty", [](Scene&) {});
    }
    Scene& load() {
        engine.loadSceneNow(0);
        return *engine.activeScene();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    // Looks up the world of whichever scene is active now, so the reference must not be kept
    // across a scene change.
    PhysicsWorld& world() { return engine.activeScene()->service<PhysicsWorld>(); }
};

/// A 100 m ground whose top face lies at y = 0.
GameObject& makeGround(Scene& s, Ground kind) {
    GameObject& g = s.createObject("Ground");
    switch (kind) {
        case Ground::Box:
            // A box 1 m high centred at -0.5 has its top face at y = 0, level with the mesh and
            // the plane.
            g.setLocalPosition({0, -0.5f, 0});
            g.addComponent<BoxCollider>().setSize({100, 1, 100});
            break;
        case Ground::Mesh:
            // Two triangles form the square. The index order 0, 2, 1 and 0, 3, 2 makes both
            // normals point up (+Y), the side on which bodies land and which the raycast test
            // expects.
            g.addComponent<MeshCollider>().setMesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                                                   {0, 2, 1, 0, 3, 2});
            break;
        case Ground::Plane:
            g.addComponent<PlaneCollider>();
            break;
    }
    return g;
}

// The position is local to the parent when one is given. The default box is 1 m on a side, so such
// a body rests with its origin at y = 0.5 on the ground.
RigidBody& makeBox(Scene& s, const std::string& name, const glm::vec3& at, GameObject* parent = nullptr) {
    GameObject& o = s.createObject(name, parent);
    o.setLocalPosition(at);
    o.addComponent<BoxCollider>();
    return o.addComponent<RigidBody>();
}

// Reads the pose held by Bullet rather than the object's, to tell whether the body has really
// followed its object.
glm::vec3 bulletPosition(RigidBody& b) {
    return bullet::toGlm(bullet::rigidBody(b)->getWorldTransform().getOrigin());
}

// --- resting ---

struct RestCase {
    const char* name;
    Ground ground;
    std::function<void(GameObject& body)> shape;  // adds the colliders
    float restY;                                  // where the body object's origin settles
    bool parented = false;                        // the body sits under an offset parent
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in messages instead
// of the raw bytes of the struct.
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class RestsOnGround : public PhysicsFixture, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestsOnGround, AtTheHeightItsShapeGives) {
    const RestCase& c = GetParam();
    RigidBody* body = nullptr;
    build = [&](Scene& s) {
        makeGround(s, c.ground);
        GameObject* parent = nullptr;
        if (c.parented) {
            parent = &s.createObject("Parent");
            parent->setLocalPosition({5, 2, 0});
        }
        GameObject& o = s.createObject("Body", parent);
        // This is a world position, so the start is the same with or without a parent. Under the
        // parent at (5, 2, 0) the local position becomes (-4.7, 1, -0.2).
        o.setPosition({0.3f, 3.0f, -0.2f});
        c.shape(o);
        body = &o.addComponent<RigidBody>();
    };
    load();
    // Four seconds. The fall of at most 2.7 m takes about 0.75 s, and the rest is for settling.
    frames(240);
    const glm::vec3 p = body->gameObject().position();
    EXPECT_NEAR(p.y, c.restY, 0.02f);
    EXPECT_NEAR(p.x, 0.3f, 0.02f) << "no sideways creep";
    EXPECT_NEAR(p.z, -0.2f, 0.02f);
    EXPECT_LT(glm::length(body->velocity()), 0.05f);
    if (c.parented) {
        // The simulated world pose has to be converted back into the parent's space: resting at
        // 0.5 under a parent at height 2 gives a local y of -1.5.
        EXPECT_NEAR(body->gameObject().transform().localPosition.y, c.restY - 2.0f, 0.02f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RestsOnGround,
    ::testing::Values(
        RestCase{"BoxOnBox", Ground::Box, [](GameObject& o) { o.addComponent<BoxCollider>(); }, 0.5f},
        RestCase{"BoxOnMesh", Ground::Mesh, [](GameObject& o) { o.addComponent<BoxCollider>(); }, 0.5f},
        RestCase{"BoxOnPlane", Ground::Plane, [](GameObject& o) { o.addComponent<BoxCollider>(); }, 0.5f},
        RestCase{"SphereOnMesh", Ground::Mesh, [](GameObject& o) { o.addComponent<SphereCollider>(); }, 0.5f},
        RestCase{"LyingCapsuleOnBox", Ground::Box,
                 [](GameObject& o) {
                     auto& cap = o.addComponent<CapsuleCollider>();
                     cap.setRadius(0.3f);
                     cap.setHeight(2.0f);
                     // Lying along X, the capsule touches the ground with its side, so it rests at
                     // its radius of 0.3 and its height plays no part.
                     cap.setDirection(CapsuleCollider::Axis::X);
                 },
                 0.3f},
        RestCase{"ScaledBox", Ground::Box,
                 [](GameObject& o) {
                     // Doubles the 1 m box, so half its height is 1 m. The scale has to reach the
                     // collision shape for the body to rest there.
                     o.setLocalScale(glm::vec3(2.0f));
                     o.addComponent<BoxCollider>();
                 },
                 1.0f},
        RestCase{"OffsetCentre", Ground::Mesh,
                 [](GameObject& o) {
                     // The box hangs 0.5 m below the origin and reaches another 0.5 m down, which
                     // leaves the origin at 1.0.
                     o.addComponent<BoxCollider>().setCenter({0, -0.5f, 0});
                 },
                 1.0f},
        RestCase{"ColliderOnChild", Ground::Box,
                 [](GameObject& o) {
                     GameObject& child = o.scene().createObject("Shell", &o);
                     // The shell's centre is 1 m below the body and its half height is 0.5, hence
                     // a resting height of 1.5. It also shows that a body gathers colliders from
                     // its children.
                     child.setLocalPosition({0, -1, 0});
                     child.addComponent<BoxCollider>();
                 },
                 1.5f},
        RestCase{"UnderOffsetParent", Ground::Box, [](GameObject& o) { o.addComponent<BoxCollider>(); }, 0.5f,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, BodyAddedAtRunTimeTakesTheStaticColliderAlong) {
    GameObject* crate = nullptr;
    build = [&](Scene& s) {
        makeGround(s, Ground::Box);
        crate = &s.createObject("Crate");
        crate->setLocalPosition({0, 3, 0});
        crate->addComponent<BoxCollider>();
    };
    load();
    frames(10);
    EXPECT_FLOAT_EQ(crate->position().y, 3.0f) << "a collider alone is static";
    // Added after the collider has already been simulated as static. The collider must move over
    // to the new body; if it also stayed behind as a static shape, the crate could not fall
    // freely.
    RigidBody& body = crate->addComponent<RigidBody>();
    frames(240);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.02f);
    EXPECT_EQ(body.gameObject().getComponent<BoxCollider>()->attachedRigidbody(), &body);
}

// --- kinematic bodies ---

TEST_F(PhysicsFixture, KinematicSwitchFreezesAndReleaseStartsAtRest) {
    RigidBody* body = nullptr;
    build = [&](Scene& s) {
        makeGround(s, Ground::Box);
        body = &makeBox(s, "Car", {0, 20, 0});
    };
    load();
    frames(30);
    // Half a second of falling gives about -4.9 m/s, so there is real speed for the switch to
    // remove.
    ASSERT_LT(body->velocity().y, -4.0f) << "falling before the switch";
    body->setKinematic(true);
    const glm::vec3 frozen = body->gameObject().position();
    frames(30);
    // Compared exactly, without tolerance: a kinematic body must not be moved by the simulation,
    // not even by rounding.
    EXPECT_EQ(body->gameObject().position(), frozen);
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));

    // Moved by code while kinematic (a car wash lifting the car): the body follows the object.
    body->gameObject().setPosition({0, 10, 0});
    frames(1);
    EXPECT_NEAR(bulletPosition(*body).y, 10.0f, 1e-4f);

    // Bullet saw a 7 m jump in one step as a huge velocity; releasing must not keep it.
    body->setKinematic(false);
    frames(1);
    // One step of gravity from rest gives 9.81/60, about 0.164 m/s downwards. Speed left over from
    // the fall or from the jump would show up here.
    EXPECT_NEAR(body->velocity().y, -9.81f / 60.0f, 0.02f);
    EXPECT_NEAR(glm::length(glm::vec2(body->velocity().x, body->velocity().z)), 0.0f, 1e-4f);
    EXPECT_NEAR(body->gameObject().position().y, 10.0f, 0.01f);
    // The fall of 9.5 m takes about 1.4 s, so five seconds leave ample time to land and settle.
    frames(300);
    EXPECT_NEAR(body->gameObject().position().y, 0.5f, 0.02f) << "falls again and lands";
}

TEST_F(PhysicsFixture, KinematicBodyFollowsItsObjectAndPushesOthers) {
    RigidBody* pusher = nullptr;
    RigidBody* crate = nullptr;
    build = [&](Scene& s) {
        makeGround(s, Ground::Box);
        pusher = &makeBox(s, "Pusher", {-3, 0.5f, 0});
        pusher->setKinematic(true);
        pusher->gameObject().addComponent<Driver>().speed = 2.0f;
        crate = &makeBox(s, "Crate", {0, 0.5f, 0});
    };
    load();
    frames(120);  // 4 m of travel: the pusher meets the crate after about 2
    // Starts at -3 and travels 2 m/s for 2 s, which ends at x = 1.
    EXPECT_NEAR(pusher->gameObject().position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(pusher->gameObject().position().y, 0.5f, 1e-6f) << "gravity does not move it";
    // With both boxes 1 m wide and touching, the crate's centre would be at 2.0. The lower limit
    // leaves room for some overlap between them.
    EXPECT_GT(crate->gameObject().position().x, 1.7f) << "the crate was pushed ahead";
}

TEST_F(PhysicsFixture, CopiesInheritTheTemplatesSettings) {
    GameObject* frozenTemplate = nullptr;
    build = [&](Scene& s) {
        makeGround(s, Ground::Box);
        frozenTemplate = &s.createTemplate("Frozen");
        frozenTemplate->addComponent<BoxCollider>().setSize({2, 1, 4});
        auto& b = frozenTemplate->addComponent<RigidBody>();
        b.setKinematic(true);
        b.setMass(1200.0f);
    };
    Scene& s = load();
    GameObject& copy = s.instantiate(*frozenTemplate, {0, 5, 0}, glm::quat(1, 0, 0, 0));
    // Placed 10 m from the first copy so that the two cannot touch and each outcome depends on
    // that copy's own settings.
    GameObject& other = s.instantiate(*frozenTemplate, {10, 5, 0}, glm::quat(1, 0, 0, 0));
    // Changes one copy alone. The checks below make sure that neither its sibling nor the template
    // changes with it.
    other.getComponent<RigidBody>()->setKinematic(false);
    frames(120);
    auto* b = copy.getComponent<RigidBody>();
    EXPECT_TRUE(b->isKinematic());
    EXPECT_EQ(b->mass(), 1200.0f);
    EXPECT_EQ(copy.position().y, 5.0f);
    EXPECT_NEAR(other.position().y, 0.5f, 0.02f) << "released copy falls and rests on its 1 m box";
    EXPECT_TRUE(frozenTemplate->getComponent<RigidBody>()->isKinematic()) << "the template is untouched";
    // The template holds a body component, but that body must stay out of the simulation.
    EXPECT_FALSE(frozenTemplate->getComponent<RigidBody>()->inWorld());
}

TEST_F(PhysicsFixture, TeleportStopsTheBodyWhileMovingTheObjectKeepsItsSpeed) {
    RigidBody* body = nullptr;
    build = [&](Scene& s) {
        body = &makeBox(s, "Car", {0, 0, 0});
        body->setUseGravity(false);
    };
    load();
    // Set after loading, when the body is live. There is no ground and no gravity here, so the
    // speed stays as given.
    body->setVelocity({3, 0, 0});
    frames(10);
    body->teleport({0, 0, 50}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    // Had the 3 m/s survived the teleport, these five frames would have moved the body by 0.25 m
    // and the exact comparison would fail.
    frames(5);
    EXPECT_EQ(body->gameObject().position(), glm::vec3(0, 0, 50));
    // A quarter turn about +Y takes the forward axis from +Z to +X.
    EXPECT_NEAR(glm::dot(body->gameObject().forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);

    body->setVelocity({3, 0, 0});
    // Moving the object is not a teleport: the body jumps along but keeps its 3 m/s, so after one
    // second it stands at 20 + 3 = 23.
    body->gameObject().setPosition({20, 0, 0});
    frames(60);
    EXPECT_NEAR(body->gameObject().position().x, 23.0f, 1e-3f) << "the body followed the object, speed kept";
}

// --- triggers ---

/// A static "SpeedCamera" trigger at the origin, dipping into the static ground, and a "Car" body
/// whose collider sits on a child "Body" (tag Player), starting at `carX`.
struct TriggerScene {
    // These pointers are filled by build(), which runs during the load, so they are null before
    // it. They do not own anything and dangle once their objects are freed.
    RigidBody* car = nullptr;
    Collider* carCollider = nullptr;
    Collider* camera = nullptr;
    TriggerLog* cameraLog = nullptr;
    TriggerLog* carLog = nullptr;

    void build(Scene& s, std::vector<std::string>& journal, float carX) {
        makeGround(s, Ground::Box);
        GameObject& cam = s.createObject("SpeedCamera");
        cam.setTag("Finish");
        // The box, 2 m high and centred at 0.8, spans y from -0.2 to 1.8. It reaches 0.2 m into
        // the ground on purpose, to check that two static colliders make no overlap.
        cam.setLocalPosition({0, 0.8f, 0});
        camera = &cam.addComponent<BoxCollider>();
        static_cast<BoxCollider*>(camera)->setSize({2, 2, 6});
        camera->setTrigger(true);
        cameraLog = &cam.addComponent<TriggerLog>();
        cameraLog->journal = &journal;
        cameraLog->id = "camera";

        GameObject& root = s.createObject("Car");
        root.setLocalPosition({carX, 1, 0});
        // The body comes before its collider, which is added to the child below and has to attach
        // itself to this body.
        car = &root.addComponent<RigidBody>();
        // Keeps the car at height 1, where its box spans 0.5 to 1.5: inside the trigger's height
        // and clear of the ground, so friction does not slow it.
        car->setUseGravity(false);
        carLog = &root.addComponent<TriggerLog>();
        carLog->journal = &journal;
        carLog->id = "car";
        GameObject& shell = s.createObject("Body", &root);
        shell.setTag("Player");
        carCollider = &shell.addComponent<BoxCollider>();
    }
};

enum class Drive { Velocity, Kinematic };

class DrivenThroughTrigger : public PhysicsFixture, public ::testing::WithParamInterface<Drive> {};

TEST_P(DrivenThroughTrigger, OneEnterAndOneExitOnBothSides) {
    TriggerScene t;
    build = [&](Scene& s) {
        t.build(s, journal, -5.0f);
        // Both drives cover the same path at 5 m/s, once moved by the solver and once by code, and
        // must produce the same events.
        if (GetParam() == Drive::Kinematic) {
            t.car->setKinematic(true);
            t.car->gameObject().addComponent<Driver>().speed = 5.0f;
        }
    };
    load();
    // The body has to be in the simulation first, so the speed is given after the load and not in
    // the builder.
    if (GetParam() == Drive::Velocity) t.car->setVelocity({5, 0, 0});
    // The boxes meet when the car's centre is at x = -1.5 and part at 1.5. Starting from -5 that
    // is after 0.7 s and 1.3 s, so one second shows the enter alone and the second one adds the
    // exit.
    frames(60);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"camera:enter:Body:Player", "car:enter:SpeedCamera:Finish"}));
    ASSERT_EQ(t.cameraLog->others.size(), 1u);
    EXPECT_EQ(t.cameraLog->others[0], t.carCollider);
    EXPECT_EQ(t.cameraLog->others[0]->attachedRigidbody(), t.car);
    EXPECT_EQ(t.carLog->others[0], t.camera);
    frames(60);
    EXPECT_EQ(journal, (std::vector<std::string>{"camera:enter:Body:Player", "car:enter:SpeedCamera:Finish",
                                                 "camera:exit:Body:Player", "car:exit:SpeedCamera:Finish"}));
    EXPECT_GT(t.car->gameObject().position().x, 4.0f);
    EXPECT_EQ(world().overlapCount(), 0u) << "the ground inside the static trigger never counts";
}

INSTANTIATE_TEST_SUITE_P(Drives, DrivenThroughTrigger, ::testing::Values(Drive::Velocity, Drive::Kinematic),
                         [](const auto& info) {
                             return info.param == Drive::Velocity ? "Velocity" : "Kinematic";
                         });

struct EndCase {
    const char* name;
    std::function<void(Scene&, TriggerScene&)> end;      // ends the overlap from one side
    std::function<void(Scene&, TriggerScene&)> restore;  // brings it back, or null when gone for good
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class OverlapEndsSilently : public PhysicsFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(OverlapEndsSilently, WithoutExitAndComesBackWithANewEnter) {
    const EndCase& c = GetParam();
    TriggerScene t;
    // The car starts at the origin, already inside the trigger, so both enters arrive in the first
    // frames.
    build = [&](Scene& s) { t.build(s, journal, 0.0f); };
    Scene& s = load();
    frames(2);
    ASSERT_EQ(journal.size(), 2u);
    journal.clear();
    c.end(s, t);
    frames(10);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // journal.
    EXPECT_TRUE(journal.empty()) << journal.front();
    EXPECT_EQ(world().overlapCount(), 0u);
    // A case built with nullptr gives an empty std::function, which tests false: its object was
    // destroyed and cannot return.
    if (!c.restore) return;
    c.restore(s, t);
    frames(2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"camera:enter:Body:Player", "car:enter:SpeedCamera:Finish"}));
}

// The overlap is ended from either side and by three means: hiding the object, disabling the
// collider and destroying the object. Hiding the car acts on the root, while its collider sits on
// the child.
INSTANTIATE_TEST_SUITE_P(
    Sides, OverlapEndsSilently,
    ::testing::Values(
        EndCase{"HideTrigger", [](Scene&, TriggerScene& t) { t.camera->gameObject().hide(); },
                [](Scene&, TriggerScene& t) { t.camera->gameObject().show(); }},
        EndCase{"HideCar", [](Scene&, TriggerScene& t) { t.car->gameObject().hide(); },
                [](Scene&, TriggerScene& t) { t.car->gameObject().show(); }},
        EndCase{"DisableCarCollider", [](Scene&, TriggerScene& t) { t.carCollider->setEnabled(false); },
                [](Scene&, TriggerScene& t) { t.carCollider->setEnabled(true); }},
        EndCase{"DestroyCar", [](Scene& s, TriggerScene& t) { s.destroy(t.car->gameObject()); }, nullptr},
        EndCase{"DestroyTrigger", [](Scene& s, TriggerScene& t) { s.destroy(t.camera->gameObject()); },
                nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, FreezingInsideATriggerIsNoNewVisit) {
    // The car wash freezes the car inside its trigger and releases it there.
    TriggerScene t;
    build = [&](Scene& s) { t.build(s, journal, 0.0f); };
    load();
    frames(2);
    ASSERT_EQ(journal.size(), 2u);
    // Switching between dynamic and kinematic changes the body under a live overlap. The pair must
    // survive both switches, with neither an exit nor a second enter.
    t.car->setKinematic(true);
    frames(5);
    t.car->setKinematic(false);
    frames(5);
    EXPECT_EQ(journal.size(), 2u) << journal.back();
    EXPECT_EQ(world().overlapCount(), 1u);
}

TEST_F(PhysicsFixture, SimultaneousEventsComeInColliderOrder) {
    TriggerScene t;
    build = [&](Scene& s) {
        t.build(s, journal, 0.0f);
        // A second car made later, entering in the same step: its events follow the first's.
        RigidBody& other = makeBox(s, "Van", {0, 1, 2});
        // The van floats at z = 2, within the trigger's reach of 3 m to either side and clear of
        // the car at z = 0, so the two bodies do not disturb each other.
        other.setUseGravity(false);
        auto& log = other.gameObject().addComponent<TriggerLog>();
        log.journal = &journal;
        log.id = "van";
    };
    load();
    // One frame is enough for both visits, which puts the four events in the same step. They come
    // pair by pair, the trigger's side first.
    frames(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"camera:enter:Body:Player", "car:enter:SpeedCamera:Finish",
                                        "camera:enter:Van:Untagged", "van:enter:SpeedCamera:Finish"}));
}

/// Destroys the other side's body from inside its own enter handler.
class Crusher final : public ComponentT<Crusher> {
  public:
    int enters = 0;
    void onTriggerEnter(Collider& other) override {
        ++enters;
        // Goes through the attached body, so the whole car is destroyed and not just its
        // collider's child object. A visitor without a body is left alone.
        if (RigidBody* b = other.attachedRigidbody()) scene().destroy(b->gameObject());
    }
};

TEST_F(PhysicsFixture, HandlerThatDestroysTheVisitorStopsTheRestOfItsEvent) {
    TriggerScene t;
    Crusher* crusher = nullptr;
    build = [&](Scene& s) {
        t.build(s, journal, 0.0f);
        // After the camera's log: the car's side must not hear of an enter once the car is gone.
        crusher = &t.camera->gameObject().addComponent<Crusher>();
    };
    load();
    frames(3);
    EXPECT_EQ(crusher->enters, 1);
    // The camera's log runs before the Crusher and still hears the enter. The car's side is gone
    // by then, so its own entry must be missing.
    EXPECT_EQ(journal, (std::vector<std::string>{"camera:enter:Body:Player"}));
    // The ground and the trigger are still there, but static colliders do not count as bodies.
    EXPECT_EQ(world().bodyCount(), 0u);
}

// --- queries ---

class RaycastGround : public PhysicsFixture, public ::testing::WithParamInterface<Ground> {};

TEST_P(RaycastGround, HitsAtTheRightDistanceBeforeAnyStep) {
    Collider* ground = nullptr;
    build = [&](Scene& s) { ground = makeGround(s, GetParam()).getComponent<Collider>(); };
    load();
    // No frame has run since loading, so the colliders must already be known to the query. The
    // direction has length 2 on purpose: the distance must come out as 10 m, not as 5 multiples of
    // the vector.
    auto hit = world().raycast({1, 10, 2}, {0, -2, 0}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit->collider, ground);
    // A static collider has no body to report.
    EXPECT_EQ(hit->body, nullptr);
    EXPECT_FALSE(world().raycast({1, 10, 2}, {0, -1, 0}, 9.5f).has_value()) << "too short";
    EXPECT_FALSE(world().raycast({1, 10, 2}, {0, 1, 0}, 100.0f).has_value()) << "pointing away";
}

INSTANTIATE_TEST_SUITE_P(Grounds, RaycastGround, ::testing::Values(Ground::Box, Ground::Mesh, Ground::Plane),
                         [](const auto& info) {
                             return info.param == Ground::Box    ? "Box"
                                    : info.param == Ground::Mesh ? "Mesh"
                                                                 : "Plane";
                         });

TEST_F(PhysicsFixture, RaycastReportsTheColliderOfABodyAndHonoursItsOptions) {
    RigidBody* car = nullptr;
    Collider* roof = nullptr;
    Collider* trigger = nullptr;
    build = [&](Scene& s) {
        makeGround(s, Ground::Box);
        GameObject& zone = s.createObject("Zone");
        zone.setLocalPosition({0, 8, 0});
        trigger = &zone.addComponent<SphereCollider>();
        trigger->setTrigger(true);
        // Two colliders in one body: the ray must name the one it hit, not just the body.
        car = &makeBox(s, "Car", {0, 2, 0});
        car->setKinematic(true);
        GameObject& top = s.createObject("Roof", &car->gameObject());
        top.setLocalPosition({0, 1, 0});
        roof = &top.addComponent<SphereCollider>();
    };
    load();
    // By default the ray passes the trigger zone and meets the roof sphere. Its centre is at 2 + 1
    // = 3 and its radius 0.5, so its top is at 3.5 and the distance 6.5.
    auto hit = world().raycast({0, 10, 0}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, roof);
    EXPECT_EQ(hit->body, car);
    EXPECT_NEAR(hit->distance, 10.0f - 3.5f, 1e-3f);

    // The first option lets triggers be hit. The zone's sphere tops out at 8.5, which is 1.5 m
    // below the ray's start.
    auto throughTrigger = world().raycast({0, 10, 0}, {0, -1, 0}, 100.0f, RaycastOptions{true, nullptr});
    ASSERT_TRUE(throughTrigger);
    EXPECT_EQ(throughTrigger->collider, trigger);
    EXPECT_NEAR(throughTrigger->distance, 1.5f, 1e-3f);

    // Leaving out a body must leave out both of its colliders, the box and the roof on the child,
    // so the ray reaches the ground 10 m down.
    auto pastCar = world().raycast({0, 10, 0}, {0, -1, 0}, 100.0f, RaycastOptions{false, car});
    ASSERT_TRUE(pastCar);
    EXPECT_EQ(pastCar->collider->gameObject().name(), "Ground");
    EXPECT_NEAR(pastCar->distance, 10.0f, 1e-3f);
}

// --- Bullet access for the vehicle package ---

/// Drives a btRaycastVehicle the way the vehicle package will: built once the body is live,
/// added as an action, removed again in onDisable (before the world shuts down).
class RaycastCar final : public ComponentT<RaycastCar> {
  public:
    RaycastCar() = default;
    // The unique_ptr members rule out the implicit copy. This one starts out empty, so a copied
    // component builds its own vehicle in start() instead of sharing one.
    RaycastCar(const RaycastCar&) : RaycastCar() {}
    std::unique_ptr<btVehicleRaycaster> raycaster;
    // Declared after the raycaster and therefore destroyed before it, since the vehicle keeps a
    // plain pointer to the raycaster.
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;

    void start() override {
        // Four wheels carry the car, so the springs shorten by 9.81 / (4 * 20), about 0.12 m,
        // whatever the mass.
        tuning.m_suspensionStiffness = 20.0f;  // per kg: the 0.4 m springs settle 0.12 m shorter
        auto& world = scene().service<PhysicsWorld>();
        auto& body = *gameObject().getComponent<RigidBody>();
        // start() runs during the load, before a physics step has taken place, so this comes
        // before the Bullet body is fetched on the next line.
        bullet::syncNow(world);
        btRigidBody* chassis = bullet::rigidBody(body);
        // Wheel forces do not wake a sleeping Bullet body. A car that dozed off at rest would then
        // ignore its suspension and engine.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        raycaster = bullet::makeVehicleRaycaster(world, body);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
        // Axis indices for right, up and forward: X, Y and Z.
        vehicle->setCoordinateSystem(0, 1, 2);
        // Wheels are attached 0.2 m below the chassis centre, with rays going straight down, a
        // spring length of 0.4 m and a radius of 0.35 m. Those at positive z are the front wheels.
        for (float x : {-0.8f, 0.8f})
            for (float z : {-1.2f, 1.2f})
                vehicle->addWheel(btVector3(x, -0.2f, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.4f,
                                  0.35f, tuning, z > 0);
        // Bullet stores the bare pointer and does not take ownership, so the action must be
        // removed before the vehicle is deleted.
        bullet::dynamicsWorld(world)->addAction(vehicle.get());
    }
    void onDisable() override {
        // Nothing to undo when the component is disabled before start() has built the vehicle.
        if (!vehicle) return;
        // The dynamics world can be null here, in which case there is no list left to remove the
        // action from.
        if (auto* w = bullet::dynamicsWorld(scene().service<PhysicsWorld>())) w->removeAction(vehicle.get());
        vehicle.reset();
    }
};

TEST_F(PhysicsFixture, RaycastVehicleRidesOnItsWheelsThroughATrigger) {
    RaycastCar* car = nullptr;
    build = [&](Scene& s) {
        makeGround(s, Ground::Box);
        // A trigger the wheels' rays pass through, and the chassis' own box they start inside.
        GameObject& zone = s.createObject("Zone");
        // The zone spans y from 0.05 to 0.35, between the wheel mounts and the ground. If the rays
        // stopped at it, the contact points would lie above zero.
        zone.setLocalPosition({0, 0.2f, 0});
        auto& z = zone.addComponent<BoxCollider>();
        z.setSize({10, 0.3f, 10});
        z.setTrigger(true);
        // Starts above its riding height of 0.83 and drops onto the springs; three seconds let the
        // bouncing die down.
        RigidBody& body = makeBox(s, "Car", {0, 1.2f, 0});
        body.gameObject().getComponent<BoxCollider>()->setSize({1.6f, 0.5f, 3.0f});
        body.setMass(800.0f);
        car = &body.gameObject().addComponent<RaycastCar>();
    };
    load();
    frames(180);
    ASSERT_TRUE(car->vehicle);
    for (int i = 0; i < car->vehicle->getNumWheels(); ++i) {
        const auto& info = car->vehicle->getWheelInfo(i).m_raycastInfo;
        EXPECT_TRUE(info.m_isInContact) << "wheel " << i;
        EXPECT_NEAR(info.m_contactPointWS.y(), 0.0f, 5e-3f) << "wheel " << i << " stands on the ground";
    }
    // Connection 0.2 m below the centre, 0.28 m of spring, 0.35 m of wheel.
    EXPECT_NEAR(car->gameObject().position().y, 0.2f + 0.28f + 0.35f, 0.02f) << "held up by the springs";
    // A car wash freezes and releases the car; the chassis must stay awake for the wheels after.
    car->gameObject().getComponent<RigidBody>()->setKinematic(true);
    frames(30);
    car->gameObject().getComponent<RigidBody>()->setKinematic(false);
    frames(200);
    // The kinematic switch touches the body's activation state, so going back to dynamic has to
    // bring this setting back.
    EXPECT_EQ(car->vehicle->getRigidBody()->getActivationState(), DISABLE_DEACTIVATION);
    engine.loadScene(1);
    frames(1);  // the action must leave the world before it shuts down, or this unload crashes
    EXPECT_EQ(engine.activeScene()->name(), "Empty");
}

// --- whole runs ---

/// A pile of boxes and spheres dropped on a mesh, a pusher and a trigger: everything that
/// steps, for the determinism test and scene unloads.
void buildPile(Scene& s, std::vector<RigidBody*>& bodies) {
    makeGround(s, Ground::Mesh);
    GameObject& zone = s.createObject("Zone");
    zone.addComponent<BoxCollider>().setSize({4, 2, 4});
    zone.getComponent<BoxCollider>()->setTrigger(true);
    for (int i = 0; i < 40; ++i) {
        GameObject& o = s.createObject("Piece" + std::to_string(i));
        // Five columns, three rows and 0.6 m of extra height per piece keep the pieces apart at
        // the start. Piece 7, for example, gets x = 0, y = 5.2 and z = 0.
        o.setLocalPosition({(i % 5) * 0.7f - 1.4f, 1.0f + i * 0.6f, ((i / 5) % 3) * 0.6f - 0.6f});
        // Different tilts per piece make the boxes land on edges and corners, giving the solver
        // varied contacts.
        o.setLocalEulerDegrees({i * 13.0f, i * 29.0f, i * 7.0f});
        if (i % 3 == 0)
            o.addComponent<SphereCollider>().setRadius(0.3f);
        else
            o.addComponent<BoxCollider>().setSize({0.5f, 0.4f, 0.6f});
        bodies.push_back(&o.addComponent<RigidBody>());
    }
    RigidBody& pusher = makeBox(s, "Pusher", {-6, 0.5f, 0});
    pusher.setKinematic(true);
    pusher.gameObject().addComponent<Driver>().speed = 1.0f;
    bodies.push_back(&pusher);
}

std::vector<float> runPile(int steps) {
    // A fresh engine per call, so nothing carries over from one run to the next.
    Engine engine;
    std::vector<RigidBody*> bodies;
    engine.scenes().add(0, "Pile", [&](Scene& s) { buildPile(s, bodies); });
    engine.loadSceneNow(0);
    for (int i = 0; i < steps; ++i) engine.frame(kFrame);
    std::vector<float> out;
    for (RigidBody* b : bodies) {
        const glm::vec3 p = b->gameObject().position();
        const glm::quat q = b->gameObject().rotation();
        // Seven floats per body: 40 pieces and the pusher make 41 * 7 = 287 values.
        out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
}

TEST(PhysicsDeterminism, SameSceneTwiceGivesBitIdenticalPoses) {
    const std::vector<float> first = runPile(600);
    const std::vector<float> second = runPile(600);
    ASSERT_EQ(first.size(), second.size());
    // Compares bits rather than values: even a difference in the last digit or between 0 and -0
    // fails, which a tolerance would hide.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The poses before any frame serve as a counter-check. A pile that did not move at all would
    // also be identical in both runs.
    const std::vector<float> start = runPile(0);
    EXPECT_NE(std::memcmp(first.data(), start.data(), first.size() * sizeof(float)), 0) << "the pile moved";
}

TEST_F(PhysicsFixture, SceneUnloadMidSimulationLeavesNothingBehind) {
    std::vector<RigidBody*> bodies;
    build = [&](Scene& s) { buildPile(s, bodies); };
    load();
    // After 1.5 s pieces are still falling and some are inside the zone, so the unload happens
    // with live contacts and overlaps.
    frames(90);
    ASSERT_GT(world().overlapCount(), 0u) << "the pile falls through the zone";
    EXPECT_EQ(world().bodyCount(), bodies.size());
    engine.loadScene(1);
    frames(1);
    // Uses findService() rather than world(), because this must look for a physics world without
    // asking the empty scene for one.
    EXPECT_EQ(engine.activeScene()->findService<PhysicsWorld>(), nullptr);
    // Further frames in the empty scene would bring out leftovers that still refer to the unloaded
    // one.
    frames(10);
}

}  // namespace
