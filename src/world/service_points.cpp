#include "world/service_points.h"

#include <cmath>

#include "customisation/vehicle_controller.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "world/car_gets_dirty.h"

namespace gd {

namespace {

constexpr double kWashSeconds = 6.0;
constexpr float kStreakWidth = 0.05f;
constexpr float kStreakLength = 0.8f;
// Streaks set off at different moments, so the curtain never falls in lockstep.
constexpr float kPhaseStep = 0.618034f;

}  // namespace

void FuelStation::onTriggerEnter(Collider&) { setShown(RefillPanel, true); }

void FuelStation::onTriggerExit(Collider&) { setShown(RefillPanel, false); }

void RepairCar::RepairTheCar() {
    // The car may have been swapped since the last press: look again every time.
    targetVehicle = scene().first<VehicleController>();
    if (VehicleController* car = targetVehicle.get()) car->repairNow = true;
}

void RepairCar::describe(TypeBuilder<RepairCar>& t) {
    t.op("RepairTheCar", [](RepairCar& r) { r.RepairTheCar(); });
}

void ServiceZone::onTriggerEnter(Collider& other) {
    if (other.tag() == kPlayerTag) setShown(Shown, true);
}

void ServiceZone::onTriggerExit(Collider& other) {
    if (other.tag() == kPlayerTag) setShown(Shown, false);
}

void CarWash::onTriggerEnter(Collider& other) {
    if (other.tag() == kPlayerTag) setShown(CarWashPanel, true);
}

void CarWash::onTriggerExit(Collider& other) {
    if (other.tag() == kPlayerTag) setShown(CarWashPanel, false);
}

void CarWash::WashIT() {
    setShown(CarWashPanel, false);
    startSequence(washing());
}

// The player's car itself, by its tag: the map's ball has a physics body too.
RigidBody* CarWash::playerBody() {
    GameObject* car = scene().findWithTag(kPlayerTag);
    return car ? car->getComponent<RigidBody>() : nullptr;
}

Sequence CarWash::washing() {
    if (RigidBody* body = playerBody()) body->setKinematic(true);
    setShown(Water, true);
    co_await seconds(kWashSeconds);
    setShown(Water, false);
    if (RigidBody* body = playerBody()) body->setKinematic(false);
    if (auto* dirt = scene().first<CarGetsDirty>()) dirt->Reset();
}

void CarWash::describe(TypeBuilder<CarWash>& t) {
    t.op("WashIT", [](CarWash& w) { w.WashIT(); });
    t.op("washing", [](CarWash& w) { w.startSequence(w.washing()); });
}

void FallingWater::update() {
    auto* r = gameObject().getComponent<MeshRenderer>();
    if (!r || columns < 1 || rows < 1) return;
    if (!r->mesh) r->mesh = std::make_shared<Mesh>();
    Mesh streaks;
    const float travelled = static_cast<float>(time().time) * fallSpeed;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const int n = i * rows + j;
            const float phase = static_cast<float>(n) * kPhaseStep;
            const float drop = std::fmod(travelled + phase * area.y, area.y);
            const glm::vec3 at{area.x * ((static_cast<float>(i) + 0.5f) / static_cast<float>(columns) - 0.5f),
                               area.y - drop,
                               area.z * ((static_cast<float>(j) + 0.5f) / static_cast<float>(rows) - 0.5f)};
            meshes::addBox(streaks, {kStreakWidth, kStreakLength, kStreakWidth}, at);
        }
    // The same mesh object, refilled: the renderer keeps one GPU copy per mesh and refreshes
    // it by the version.
    Mesh& m = *r->mesh;
    const std::uint64_t version = m.version;
    m = std::move(streaks);
    m.version = version + 1;
}

}  // namespace gd
