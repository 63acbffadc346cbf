#include "platform/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/core/engine.h"
#include "platform/core/fnv.h"
#include "platform/physics/bullet_access.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"

namespace gd {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kAirDensity = 1.2f;
constexpr int kCurvePoints = 64;
// Above this no car of the game can go: a pose taken faster than it is no place to return to.
constexpr float kSaneKmh = 1000.0f;
// After a gear goes in the simulated engine takes a few tenths to fall (or rise) onto the new
// gear's rpm; the note goes there at once and waits this long for the engine to catch up.
constexpr float kShiftSettleSeconds = 0.3f;
// Tyres at walking pace hardly slide audibly, and a car pulling away from a stand would chirp.
constexpr float kSquealMinKmh = 5.0f;

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Keys, pad and the on-screen buttons together: the strongest press of each wins.
DrivingInput pedalsAndSteering(const InputState& in, const DrivingInput& screen) {
    DrivingInput live;
    live.gas = std::max(in.action("gas"), screen.gas);
    live.brake = std::max(in.action("brake"), screen.brake);
    live.handbrake = std::max(in.action("handbrake"), screen.handbrake);
    live.nos = std::max(in.action("nos"), screen.nos);
    live.steer = std::clamp(in.action("right") - in.action("left") + screen.steer, -1.0f, 1.0f);
    return live;
}

// True once when `name` goes down; `last` is where the caller keeps whether it was held.
bool risingEdge(const InputState& in, const char* name, bool& last) {
    const bool now = in.held(name);
    const bool edge = now && !last;
    last = now;
    return edge;
}

}  // namespace

struct CarController::Sim {
    PhysicsWorld* world = nullptr;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::shared_ptr<Mesh> ownMesh;  // the dented copy of the body mesh
    std::vector<glm::vec3> pristine;
};

CarController::SimSlot::SimSlot() = default;
CarController::SimSlot::SimSlot(const SimSlot&) {}
CarController::SimSlot::~SimSlot() = default;

CarController::CarController() = default;
CarController::CarController(const CarController& o) = default;
CarController::~CarController() = default;

RigidBody* CarController::body() const { return gameObject().getComponent<RigidBody>(); }

void CarController::resetOnWheels() {
    RigidBody* b = body();
    if (!b) return;
    // Keep only the heading: a car on its roof or its side comes back upright, a little above
    // where it lay, so that it drops onto its wheels.
    glm::vec3 f = gameObject().forward();
    glm::vec3 at = gameObject().position();
    // A car flipped, stuck or off the map goes back to the road: of the two ways along it, the
    // one it faced more, so a reset mid-drive does not turn the car round.
    if (const auto* places = scene().findService<ResetPlaces>(); places && places->nearestRoad) {
        const ResetPlaces::Place road = places->nearestRoad(at);
        at = road.at;
        f = glm::dot(road.along, f) < 0.0f ? -road.along : road.along;
    }
    const float yaw = std::atan2(f.x, f.z);
    b->teleport(at + glm::vec3(0, 1.0f, 0), glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
}

bool CarController::stateIsFinite(const btRigidBody& chassis) const {
    const btTransform& t = chassis.getWorldTransform();
    const btQuaternion q = t.getRotation();
    const bool body = finite(t.getOrigin()) && std::isfinite(q.w()) &&
                      finite(btVector3(q.x(), q.y(), q.z())) && finite(chassis.getLinearVelocity()) &&
                      finite(chassis.getAngularVelocity());
    return body && std::isfinite(engineRPM) && std::isfinite(m_steer) && std::isfinite(turboBoost) &&
           std::isfinite(NoS) && std::isfinite(engineHeat) && std::isfinite(fuelTank);
}

void CarController::recoverFromNonFinite(btRigidBody& chassis) {
    // Wheel states may hold NaN too: the vehicle is rebuilt from the car's settings next step.
    dropVehicle();
    chassis.clearForces();
    chassis.setLinearVelocity(btVector3(0, 0, 0));
    chassis.setAngularVelocity(btVector3(0, 0, 0));
    engineRPM = engineRunning ? minEngineRPM : 0.0f;
    m_steer = turboBoost = speed = 0.0f;
    if (!std::isfinite(NoS)) NoS = 0.0f;
    if (!std::isfinite(engineHeat)) engineHeat = 0.0f;
    if (!std::isfinite(fuelTank)) fuelTank = 0.0f;
    const glm::vec3 at = m_hasSanePose ? m_lastSanePosition : glm::vec3(0.0f);
    if (RigidBody* b = body())
        b->teleport(at + glm::vec3(0, 1.0f, 0), glm::angleAxis(m_lastSaneYaw, glm::vec3(0, 1, 0)));
}

void CarController::onCloned(const CloneMap& map) {
    for (auto& w : wheels) w.model = map.map(w.model);
    for (auto* r :
         {&headLights, &highBeams, &brakeLights, &reverseLights, &indicatorLeft, &indicatorRight, &damageBody,
          &engineSound, &engineStartSound, &reversingSound, &hornSound, &skidSound, &crashSound})
        *r = map.map(*r);
}

void CarController::awake() {
    // A car that is driven externally, or set to, starts with its engine running.
    if (runEngineAtAwake || externalController) {
        engineRunning = true;
        fuelInput = 1.0f;
        engineRPM = minEngineRPM;
    }
    rebuildTorqueCurve();
    m_gear = m_targetGear = 1;
    direction = 1;
    currentGear = 0;
    NGear = false;
    if (playerCar) scene().service<VehicleManager>().registerPlayerVehicle(*this, canControl, engineRunning);
}

void CarController::onEnable() { scene().service<VehicleManager>().add(*this); }

void CarController::onDisable() {
    if (auto* m = scene().findService<VehicleManager>()) m->remove(*this);
    dropVehicle();
    m_parked = false;
}

void CarController::ensureVehicle() {
    RigidBody* rb = body();
    if (!rb || !rb->isActiveAndEnabled()) {
        dropVehicle();
        return;
    }
    PhysicsWorld& pw = scene().service<PhysicsWorld>();
    if (pw.isShutDown()) return;
    if (!rb->inWorld()) return;
    bullet::syncNow(pw);
    btRigidBody* chassis = bullet::rigidBody(*rb);
    if (!chassis) return;
    if (parkedAsleep(*rb, *chassis)) {
        dropVehicle();
        return;
    }
    if (m_sim.p && m_sim.p->chassis == chassis && m_sim.p->vehicle) return;
    dropVehicle();
    buildVehicle(pw, *rb, *chassis);
}

bool CarController::parkedAsleep(const RigidBody& rb, btRigidBody& chassis) {
    // A car nobody drives is parked: its body sleeps where it was put, so it neither settles
    // nor creeps, until something knocks it awake.
    if (canControl || rb.isKinematic()) return false;
    if (!m_parked) {
        chassis.setLinearVelocity(btVector3(0, 0, 0));
        chassis.setAngularVelocity(btVector3(0, 0, 0));
        chassis.forceActivationState(ISLAND_SLEEPING);
        m_parked = true;
    }
    return chassis.getActivationState() == ISLAND_SLEEPING;
}

void CarController::buildVehicle(PhysicsWorld& pw, const RigidBody& rb, btRigidBody& chassis) {
    auto sim = std::make_unique<Sim>();
    sim->world = &pw;
    sim->chassis = &chassis;
    sim->raycaster = bullet::makeVehicleRaycaster(pw, rb);
    sim->tuning.m_maxSuspensionTravelCm = suspensionRestLength * 100.0f * 0.9f;
    sim->tuning.m_maxSuspensionForce = rb.mass() * kGravity * 4.0f;
    sim->vehicle = std::make_unique<btRaycastVehicle>(sim->tuning, &chassis, sim->raycaster.get());
    btRaycastVehicle& v = *sim->vehicle;
    v.setCoordinateSystem(0, 1, 2);
    const glm::vec3 com = rb.centerOfMass();
    for (const Wheel& w : wheels) addWheel(*sim, w, com);
    v.resetSuspension();
    if (canControl) chassis.setActivationState(DISABLE_DEACTIVATION);
    if (btDiscreteDynamicsWorld* dw = bullet::dynamicsWorld(pw)) dw->addAction(&v);
    m_sim.p = std::move(sim);
}

void CarController::addWheel(Sim& sim, const Wheel& w, const glm::vec3& com) const {
    btRaycastVehicle::btVehicleTuning& tuning = sim.tuning;
    // Connection points are the tops of the suspension, in the body's centre-of-mass frame.
    const glm::vec3 top = w.position + glm::vec3(0, suspensionRestLength, 0) - com;
    btWheelInfo& info = sim.vehicle->addWheel(bullet::toBt(top), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                              suspensionRestLength, wheelRadius, tuning, w.front);
    info.m_suspensionStiffness = suspensionStiffness;
    info.m_wheelsDampingCompression = suspensionCompression;
    info.m_wheelsDampingRelaxation = suspensionRelaxation;
    info.m_frictionSlip = frictionSlip;
    info.m_rollInfluence = rollInfluence;
    info.m_maxSuspensionForce = tuning.m_maxSuspensionForce;
    info.m_maxSuspensionTravelCm = tuning.m_maxSuspensionTravelCm;
    // Bullet leaves these unset until the wheel's first ray; the first drive step reads
    // them, and garbage there made a replayed drive differ from its recording.
    info.m_wheelsSuspensionForce = 0;
    info.m_skidInfo = 1;
    info.m_suspensionRelativeVelocity = 0;
    info.m_clippedInvContactDotSuspension = 1;
    info.m_raycastInfo.m_isInContact = false;
    info.m_raycastInfo.m_suspensionLength = suspensionRestLength;
    info.m_raycastInfo.m_contactNormalWS = btVector3(0, 1, 0);
    info.m_raycastInfo.m_contactPointWS = btVector3(0, 0, 0);
    info.m_raycastInfo.m_hardPointWS = btVector3(0, 0, 0);
    info.m_raycastInfo.m_wheelDirectionWS = btVector3(0, -1, 0);
    info.m_raycastInfo.m_wheelAxleWS = btVector3(-1, 0, 0);
    info.m_raycastInfo.m_groundObject = nullptr;
}

void CarController::dropVehicle() {
    if (!m_sim.p) return;
    Sim& s = *m_sim.p;
    if (s.vehicle && s.world && !s.world->isShutDown())
        if (btDiscreteDynamicsWorld* dw = bullet::dynamicsWorld(*s.world)) dw->removeAction(s.vehicle.get());
    s.vehicle.reset();
    s.raycaster.reset();
    s.chassis = nullptr;
}

void CarController::rebuildTorqueCurve() {
    m_torqueCurve.assign(kCurvePoints + 1, 0.0f);
    const float peak = std::clamp(maxEngineTorqueAtRPM, 1000.0f, maxEngineRPM);
    for (int i = 0; i <= kCurvePoints; ++i) {
        const float rpm = maxEngineRPM * static_cast<float>(i) / kCurvePoints;
        float f;
        if (rpm <= peak) {
            f = 0.45f + 0.55f * std::sin(1.5707963f * rpm / peak);
        } else {
            const float x = (rpm - peak) / std::max(1.0f, maxEngineRPM - peak);
            f = 1.0f - 0.3f * x * x;
        }
        m_torqueCurve[static_cast<std::size_t>(i)] = f * maxEngineTorque;
    }
    m_curveBuiltFor = maxEngineTorque;
}

float CarController::torqueAt(float rpm) const {
    // NaN passes through clamp and would index outside the curve.
    if (m_torqueCurve.empty() || !(maxEngineRPM > 0.0f) || !std::isfinite(rpm)) return 0.0f;
    const float x = std::clamp(rpm / maxEngineRPM, 0.0f, 1.0f) * kCurvePoints;
    const int i = std::min(static_cast<int>(x), kCurvePoints - 1);
    const float t = x - static_cast<float>(i);
    return m_torqueCurve[static_cast<std::size_t>(i)] * (1 - t) +
           m_torqueCurve[static_cast<std::size_t>(i + 1)] * t;
}

void CarController::StartEngine() {
    if (engineRunning || m_starting) return;
    startSequence(engineStart());
}

Sequence CarController::engineStart() {
    m_starting = true;
    engineStartSoundPlaying = true;
    ++startsPlayed;
    if (GameObject* o = engineStartSound.get())
        if (auto* src = o->getComponent<AudioSource>()) src->play();
    co_await seconds(1.0);
    engineStartSoundPlaying = false;
    if (!m_starting) co_return;  // killed meanwhile
    m_starting = false;
    engineRunning = true;
    fuelInput = 1.0f;
}

void CarController::KillEngine() {
    m_starting = false;
    fuelInput = 0.0f;
    engineRunning = false;
}

void CarController::SetEngine(bool state) {
    if (state)
        StartEngine();
    else
        KillEngine();
}

void CarController::setLights(bool low, bool high) {
    lowBeamHeadLightsOn = low || high;
    highBeamHeadLightsOn = high;
}

void CarController::setIndicators(IndicatorsOn state) {
    indicatorsOn = state;
    m_indicatorClock = 0.0f;
}

void CarController::stopReversingSound() {
    reversingSoundOn = false;
    reversingSoundVolume = 0.0f;
    reversingSoundPitch = 0.0f;
    if (GameObject* o = reversingSound.get())
        if (auto* src = o->getComponent<AudioSource>()) {
            src->stop();
            src->volume = 0.0f;
            src->pitch = 0.0f;
        }
}

void CarController::update() {
    // The player's devices are read once a frame; the physics steps of the frame use them.
    if (playerCar && canControl && !externalController) readPlayerDevices(engine().input());
    if (repairNow) {
        repair();
        repairNow = false;
    }
    blinkIndicators(static_cast<float>(time().deltaTime));
    m_shiftSettle = changingGear ? kShiftSettleSeconds : m_shiftSettle - static_cast<float>(time().deltaTime);
    setEngineSoundLevels();
    applyLamps();
    applySounds();
}

void CarController::readPlayerDevices(const InputState& in) {
    auto* mgr = scene().findService<VehicleManager>();
    DrivingInput live = pedalsAndSteering(in, mgr ? mgr->onScreenInput() : DrivingInput{});
    // Edges are found here rather than trusted from the device layer, so a held key shifts once.
    live.shiftUp = m_frameInput.shiftUp || risingEdge(in, "shiftup", m_heldShiftUp);
    live.shiftDown = m_frameInput.shiftDown || risingEdge(in, "shiftdown", m_heldShiftDown);
    if (risingEdge(in, "lights", m_heldLights)) {
        if (!lowBeamHeadLightsOn)
            setLights(true, false);
        else if (!highBeamHeadLightsOn)
            setLights(true, true);
        else
            setLights(false, false);
    }
    // The indicator keys belong to the game's cabin indicators, which set `indicatorsOn` too.
    hornOn = in.held("horn") || hornHeldOnScreen;
    if (risingEdge(in, "reset", m_heldReset)) resetOnWheels();
    m_frameInput = live;
}

void CarController::blinkIndicators(float dt) {
    m_indicatorClock += dt;
    indicatorLampOn = indicatorsOn != IndicatorsOn::Off && std::fmod(m_indicatorClock, 1.0f) < 0.5f;
}

void CarController::setEngineSoundLevels() {
    const auto dt = static_cast<float>(time().deltaTime);
    if (!engineRunning) {
        engineSoundVolume = 0.0f;
        m_engineNote.reset();
        return;
    }
    // The shift is heard as a lift: no load while the clutch is out, whatever the pedal says.
    const float load = changingGear ? 0.0f : gasInput;
    m_engineNote.idleRpm = minEngineRPM;
    m_engineNote.maxRpm = maxEngineRPM;
    m_engineNote.clipRpm = engineSoundClipRpm;
    m_engineNote.idleVolume = idleEngineSoundShare * maxEngineSoundVolume;
    m_engineNote.fullVolume = maxEngineSoundVolume;
    const EngineSound::Levels l = m_engineNote.step(heardEngineRpm(), load, dt);
    engineSoundVolume = l.volume;
    engineSoundPitch = l.pitch;
    m_engineBrightness = l.brightness;
}

float CarController::heardEngineRpm() const {
    // Through a shift the simulated engine revs free and only then drops onto the new gear; the
    // ear expects the drop with the shift, so the note goes to the new gear's rpm straight away.
    if (m_shiftSettle <= 0.0f || m_targetGear == 0) return engineRPM;
    const float ratio =
        (m_targetGear > 0 ? gearRatio[static_cast<std::size_t>(m_targetGear - 1)] : reverseGearRatio) *
        finalRatio;
    const float wheelRpm = speed / 3.6f / (6.2831853f * wheelRadius) * 60.0f;
    return std::clamp(wheelRpm * ratio, minEngineRPM, maxEngineRPM);
}

float CarController::slideOfTyres() const {
    if (speed < kSquealMinKmh) return 0.0f;
    float slide = 0.0f;
    for (int i = 0; i < 4; ++i)
        if (wheelGrounded(i)) slide = std::max(slide, 1.0f - wheelSkid(i));
    return slide;
}

void CarController::applySounds() {
    auto source = [](const ObjectRef& r) -> AudioSource* {
        GameObject* o = r.get();
        return o ? o->getComponent<AudioSource>() : nullptr;
    };
    // A looping source follows an on/off state: started when it turns on, stopped when it turns off.
    auto follow = [](AudioSource& src, bool on) {
        if (on && !src.isPlaying())
            src.play();
        else if (!on && src.isPlaying())
            src.stop();
    };
    if (AudioSource* e = source(engineSound)) {
        follow(*e, engineRunning);
        e->volume = engineSoundVolume;
        e->pitch = engineSoundPitch;
        e->brightness = m_engineBrightness;
    }
    if (AudioSource* r = source(reversingSound)) {
        r->volume = reversingSoundVolume;
        r->pitch = reversingSoundPitch;
        follow(*r, reversingSoundOn);
    }
    if (AudioSource* h = source(hornSound)) follow(*h, hornOn);
    tyreSlide = slideOfTyres();
    if (AudioSource* k = source(skidSound)) m_squeal.apply(*k, tyreSlide, time().deltaTime);
    if (AudioSource* c = source(crashSound); c && m_knock > 0.0f && m_crash.hit(*c, m_knock, time().time)) {
        lastImpactKnock = m_knock;
        ++crashesPlayed;
    }
    m_knock = 0.0f;
}

void CarController::applyLamps() {
    setShown(headLights, lowBeamHeadLightsOn || highBeamHeadLightsOn);
    setShown(highBeams, highBeamHeadLightsOn);
    setShown(brakeLights, brakeInput > 0.1f);
    setShown(reverseLights, direction == -1);
    const bool left = indicatorsOn == IndicatorsOn::Left || indicatorsOn == IndicatorsOn::All;
    const bool right = indicatorsOn == IndicatorsOn::Right || indicatorsOn == IndicatorsOn::All;
    setShown(indicatorLeft, left && indicatorLampOn);
    setShown(indicatorRight, right && indicatorLampOn);
}

void CarController::lateUpdate() {
    if (!m_sim.p || !m_sim.p->vehicle) return;
    btRaycastVehicle& v = *m_sim.p->vehicle;
    for (int i = 0; i < v.getNumWheels() && i < 4; ++i) {
        GameObject* model = wheels[static_cast<std::size_t>(i)].model.get();
        if (!model) continue;
        // Placing a wheel clears Bullet's contact flag; it must still say what the step found.
        const bool contact = v.getWheelInfo(i).m_raycastInfo.m_isInContact;
        v.updateWheelTransform(i, false);
        v.getWheelInfo(i).m_raycastInfo.m_isInContact = contact;
        const btTransform& t = v.getWheelInfo(i).m_worldTransform;
        model->setPosition(bullet::toGlm(t.getOrigin()));
        model->setRotation(bullet::toGlm(t.getRotation()));
    }
}

void CarController::requestGear(int gear) {
    const int top = static_cast<int>(gearRatio.size());
    gear = std::clamp(gear, -1, top);
    if (gear == m_gear || changingGear) return;
    m_targetGear = gear;
    changingGear = true;
    m_shiftTimer = gearShiftingDelay;
}

void CarController::finishGearChange() {
    m_gear = m_targetGear;
    changingGear = false;
    currentGear = std::max(0, m_gear - 1);
    NGear = m_gear == 0;
    m_shiftCooldown = 0.5f;
    onGearChangeEnd();
    direction = m_gear < 0 ? -1 : m_gear == 0 ? 0 : 1;
}

void CarController::gearbox(float fwdKmh, const DrivingInput& in) {
    const bool automatic = [&] {
        auto* m = scene().findService<VehicleManager>();
        return !m || m->settings.useAutomaticGear;
    }();
    const int top = static_cast<int>(gearRatio.size());
    if (!changingGear) {
        if (automatic) {
            const float wheelRpm = std::fabs(fwdKmh) / 3.6f / (6.2831853f * wheelRadius) * 60.0f;
            if (m_gear >= 1) {
                if (in.brake > 0.1f && in.gas < 0.05f && fwdKmh < 2.0f) {
                    requestGear(-1);  // holding the brake at a standstill selects reverse
                } else if (m_shiftCooldown <= 0.0f) {
                    const float up = maxEngineRPM * 0.93f;
                    if (m_gear < top && engineRPM >= up && fwdKmh > 5.0f) {
                        requestGear(m_gear + 1);
                    } else if (m_gear > 1) {
                        const float lower =
                            wheelRpm * gearRatio[static_cast<std::size_t>(m_gear - 2)] * finalRatio;
                        const bool lugging = engineRPM < maxEngineRPM * (in.gas > 0.5f ? 0.55f : 0.35f);
                        if (lugging && lower < up * 0.88f) requestGear(m_gear - 1);
                    }
                }
            } else if (m_gear == -1) {
                if (in.gas > 0.1f && in.brake < 0.05f && fwdKmh > -2.0f) requestGear(1);
            } else {
                if (in.gas > 0.1f) requestGear(1);
                if (in.brake > 0.1f && std::fabs(fwdKmh) < 2.0f) requestGear(-1);
            }
        } else {
            if (in.shiftUp && m_gear < top) requestGear(m_gear + 1);
            // Reverse only from (nearly) standing still, so a mis-shift cannot wreck the gearbox.
            if (in.shiftDown && m_gear > -1 && (m_gear > 0 || fwdKmh < 5.0f)) requestGear(m_gear - 1);
        }
    }
    // No beeper is started here: the game's cars make no reversing sound, and one started
    // for a step before the game mutes it is heard as a chirp.
    onGearboxStep();
}

// What one physics step measures and decides, handed from phase to phase in the order they run.
struct CarController::StepState {
    float dt = 0.0f;
    glm::vec3 vel{0.0f};         // body velocity, m/s
    glm::quat rot{1, 0, 0, 0};   // body orientation
    float fwdKmh = 0.0f;         // signed speed along the nose
    DrivingInput in;             // the driver's (or the recording's) controls this step
    float throttle = 0.0f;       // after the reverse pedal swap, the cut-outs and the parking brake
    float braking = 0.0f;        // likewise
    bool parked = false;         // nobody controls the car: its parking brake holds it
    float ratio = 0.0f;          // total ratio engine to wheel in the engaged gear (0 in neutral)
    bool nos = false;            // nitrous fires this step
    float driveForce = 0.0f;     // at the driven wheels together, N
    float engineBrake = 0.0f;    // drag of the coupled engine off the throttle, N
    float steerRad = 0.0f;       // front wheel angle
    float espBrakeLeft = 0.0f;   // stability control's brake share on the left front wheel
    float espBrakeRight = 0.0f;  // and on the right
};

void CarController::vehicleStep(float dt) {
    ensureVehicle();
    RigidBody* rb = body();
    if (!m_sim.p || !m_sim.p->vehicle || !rb) return;
    btRigidBody& ch = *m_sim.p->chassis;
    if (!stateIsFinite(ch)) {
        recoverFromNonFinite(ch);
        return;
    }
    StepState s;
    s.dt = dt;
    measureMotion(*rb, ch, s);
    dentFromImpacts(*rb, ch);
    listenForImpacts(*rb, ch);
    readDriver(s);
    shiftGears(s);
    applyPedals(s);
    engineSpeed(s);
    engineConsumables(s);
    if (rb->isKinematic()) {
        ABSAct = ESPAct = false;
        return;
    }
    if (canControl) ch.activate(true);
    driveAndEngineBrake(s);
    steering(s);
    stabilityControl(*rb, ch, s);
    wheelForcesAndBrakes(ch, s);
    airAndRollingResistance(*rb, ch, s);
}

void CarController::measureMotion(const RigidBody& rb, const btRigidBody& ch, StepState& s) {
    s.vel = rb.velocity();
    speed = glm::length(s.vel) * 3.6f;
    if (speed < kSaneKmh) {
        const glm::vec3 f = gameObject().forward();
        m_lastSanePosition = gameObject().position();
        m_lastSaneYaw = std::atan2(f.x, f.z);
        m_hasSanePose = true;
    }
    if (maxEngineTorque != m_curveBuiltFor) rebuildTorqueCurve();
    s.rot = bullet::toGlm(ch.getWorldTransform().getRotation());
    s.fwdKmh = glm::dot(s.vel, s.rot * glm::vec3(0, 0, 1)) * 3.6f;
}

void CarController::dentFromImpacts(const RigidBody& rb, const btRigidBody& ch) {
    // The contact impulses the body took in the last step (a teleport or a push changes the
    // velocity too, but is no impact).
    if (!useDamage || rb.isKinematic()) return;
    btDiscreteDynamicsWorld* dw = bullet::dynamicsWorld(*m_sim.p->world);
    if (!dw) return;
    btDispatcher* d = dw->getDispatcher();
    const float threshold = rb.mass() * 2.5f;  // a 2.5 m/s knock
    for (int m = 0; m < d->getNumManifolds(); ++m) {
        btPersistentManifold* pm = d->getManifoldByIndexInternal(m);
        const bool isA = pm->getBody0() == &ch;
        if (!isA && pm->getBody1() != &ch) continue;
        for (int c = 0; c < pm->getNumContacts(); ++c) {
            const btManifoldPoint& pt = pm->getContactPoint(c);
            const float impulse = pt.getAppliedImpulse();
            if (impulse <= threshold) continue;
            // The normal points from B to A: into the car when the car is A.
            const btVector3 n = isA ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            const btVector3 at = isA ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
            dent(bullet::toGlm(at), bullet::toGlm(n),
                 std::min(0.25f, (impulse - threshold) / rb.mass() * 0.03f));
        }
    }
}

void CarController::listenForImpacts(const RigidBody& rb, const btRigidBody& ch) {
    // The same contact impulses the dents come from, kept as the strongest velocity change of the
    // frame's steps; the crash sound plays from it once a frame.
    if (rb.isKinematic() || !(rb.mass() > 0.0f)) return;
    btDiscreteDynamicsWorld* dw = bullet::dynamicsWorld(*m_sim.p->world);
    if (!dw) return;
    btDispatcher* d = dw->getDispatcher();
    for (int m = 0; m < d->getNumManifolds(); ++m) {
        const btPersistentManifold* pm = d->getManifoldByIndexInternal(m);
        if (pm->getBody0() != &ch && pm->getBody1() != &ch) continue;
        // A flat side meets a wall at several points at once: together they are the one knock.
        float impulse = 0.0f;
        for (int c = 0; c < pm->getNumContacts(); ++c) impulse += pm->getContactPoint(c).getAppliedImpulse();
        m_knock = std::max(m_knock, impulse / rb.mass());
    }
}

void CarController::readDriver(StepState& s) {
    if (canControl && !externalController) {
        auto& mgr = scene().service<VehicleManager>();
        s.in = mgr.stepInput(*this, m_frameInput);
        m_frameInput.shiftUp = m_frameInput.shiftDown = false;
    }
    m_shiftCooldown -= s.dt;
}

void CarController::shiftGears(const StepState& s) {
    if (canControl) gearbox(s.fwdKmh, s.in);
    if (changingGear) {
        m_shiftTimer -= s.dt;
        if (m_shiftTimer <= 1e-6f) finishGearChange();
    }
}

void CarController::applyPedals(StepState& s) {
    const bool automatic = scene().service<VehicleManager>().settings.useAutomaticGear;
    // With the automatic box in reverse, the pedals swap: the brake pedal drives backwards.
    s.throttle = s.in.gas;
    s.braking = s.in.brake;
    if (automatic && m_gear == -1) std::swap(s.throttle, s.braking);
    const bool revCutBefore = m_revCut;
    m_revCut = engineRPM >= maxEngineRPM || (revCutBefore && engineRPM > maxEngineRPM - 300.0f);
    if (permanentGas && canControl && engineRunning && !changingGear && !m_revCut) s.throttle = 1.0f;
    // A car nobody controls is held by its parking brake (its brake lights stay dark).
    s.parked = !canControl;
    if (s.parked) s.throttle = s.braking = 0.0f;
    gasInput = s.throttle;
    brakeInput = s.braking;
    handbrakeInput = s.in.handbrake;
    steerInput = s.in.steer;
    if (m_revCut || fuelInput <= 0.0f) s.throttle = 0.0f;
}

void CarController::engineSpeed(StepState& s) {
    // Coupled to the wheels in gear, with a slipping clutch at low road speed.
    s.ratio = m_gear > 0   ? gearRatio[static_cast<std::size_t>(m_gear - 1)] * finalRatio
              : m_gear < 0 ? reverseGearRatio * finalRatio
                           : 0.0f;
    const float wheelRpm = std::fabs(s.fwdKmh) / 3.6f / (6.2831853f * wheelRadius) * 60.0f;
    float targetRpm;
    if (!engineRunning) {
        targetRpm = 0.0f;
    } else if (m_gear == 0 || changingGear) {
        targetRpm = minEngineRPM + s.throttle * (maxEngineRPM - minEngineRPM);
    } else {
        const float clutch = minEngineRPM + s.throttle * (maxEngineTorqueAtRPM * 0.55f - minEngineRPM);
        targetRpm = std::max(wheelRpm * s.ratio, std::max(minEngineRPM, clutch));
    }
    const float rate = (m_gear == 0 || changingGear || !engineRunning) ? 6.0f : 14.0f;
    engineRPM += (targetRpm - engineRPM) * std::min(1.0f, rate * s.dt);
    engineRPM = std::clamp(engineRPM, 0.0f, maxEngineRPM + 150.0f);
}

void CarController::engineConsumables(StepState& s) {
    const float dt = s.dt;
    if (useFuelConsumption && engineRunning) {
        fuelTank -= engineRPM / 10000.0f * fuelConsumptionRate * dt;
        if (fuelTank <= 0.0f) {
            fuelTank = 0.0f;
            fuelInput = 0.0f;
        }
    }
    if (useEngineHeat) {
        const float hot =
            engineRunning ? 70.0f + 45.0f * (engineRPM / maxEngineRPM) * (0.5f + 0.5f * s.throttle) : 15.0f;
        engineHeat += (hot - engineHeat) * std::min(1.0f, 0.03f * dt);
    }
    // Boost builds with throttle once the exhaust spins the turbine up (full from 4000 rpm).
    if (useTurbo) {
        const float spool = std::clamp((engineRPM - 1500.0f) / 2500.0f, 0.0f, 1.0f);
        turboBoost += (s.throttle * spool * 30.0f - turboBoost) * std::min(1.0f, 2.5f * dt);
        turboBoost = std::clamp(turboBoost, 0.0f, 30.0f);
    } else {
        turboBoost = 0.0f;
    }
    s.nos = useNOS && s.in.nos > 0.1f && NoS > 0.0f && s.throttle > 0.1f;
    NoS = std::clamp(NoS + (s.nos ? -20.0f : 2.0f) * dt, 0.0f, 100.0f);
}

void CarController::driveAndEngineBrake(StepState& s) {
    // Engine force at the driven wheels: none above the top speed (in reverse, the reverse
    // limit), with the engine off, in neutral or during a shift.
    const bool drive = engineRunning && !changingGear && m_gear != 0 && !(speed > maxspeed) &&
                       s.braking < 0.05f && !(m_gear < 0 && speed > kMaxReverseKmh);
    if (drive) {
        float torque = torqueAt(engineRPM) * s.throttle * fuelInput;
        // A turbo engine makes its rated torque on full boost and lags below it.
        if (useTurbo) torque *= 0.7f + 0.3f * turboBoost / 30.0f;
        if (s.nos) torque *= 1.35f;
        s.driveForce = torque * s.ratio * drivetrainEfficiency / wheelRadius * (m_gear < 0 ? -1.0f : 1.0f);
    }
    const bool coupled = engineRunning && !changingGear && m_gear != 0 && s.throttle < 0.05f;
    s.engineBrake =
        coupled ? 0.08f * maxEngineTorque * s.ratio / wheelRadius * (engineRPM / maxEngineRPM) : 0.0f;
}

void CarController::steering(StepState& s) {
    // Full lock when parking, a narrow range at speed.
    const float steerTarget = std::clamp(s.in.steer, -1.0f, 1.0f);
    const float steerRate = steeringSpeed * (std::fabs(steerTarget) < std::fabs(m_steer) ? 1.6f : 1.0f);
    m_steer += std::clamp(steerTarget - m_steer, -steerRate * s.dt, steerRate * s.dt);
    const float t = std::clamp(speed / std::max(1.0f, highspeedsteerAngleAtspeed), 0.0f, 1.0f);
    const float maxAngle = steerAngle + (highspeedsteerAngle - steerAngle) * t;
    s.steerRad = glm::radians(m_steer * maxAngle);
}

void CarController::stabilityControl(const RigidBody& rb, btRigidBody& ch, StepState& s) {
    // Yaw beyond what the steering asks for (or a big slide) is damped.
    const glm::vec3 omega = rb.angularVelocity();
    const float yaw = glm::dot(omega, s.rot * glm::vec3(0, 1, 0));
    const float vf = s.fwdKmh / 3.6f;
    const float wheelbase = std::max(1.0f, wheels[0].position.z - wheels[2].position.z);
    float wantYaw = vf * std::tan(s.steerRad) / wheelbase;
    const float gripYaw = frictionSlip * kGravity * 0.85f / std::max(3.0f, std::fabs(vf));
    wantYaw = std::clamp(wantYaw, -gripYaw, gripYaw);
    const float slip = std::atan2(glm::dot(s.vel, s.rot * glm::vec3(1, 0, 0)), std::max(1.0f, std::fabs(vf)));
    ESPAct = false;
    if (!(ESP && speed > 20.0f && s.in.handbrake < 0.1f && m_gear >= 0)) return;
    const float excess = std::fabs(yaw - wantYaw) - ESPThreshold;
    const bool overs = std::fabs(yaw) > std::fabs(wantYaw) && excess > 0.0f;
    if (!overs && !(std::fabs(slip) > 0.2f)) return;
    ESPAct = true;
    const btVector3 invI = ch.getInvInertiaDiagLocal();
    const float iy = invI.y() > 0 ? 1.0f / invI.y() : 0.0f;
    const float correction = (wantYaw - yaw) * 0.12f;
    ch.applyTorqueImpulse(bullet::toBt(s.rot * glm::vec3(0, correction * iy, 0)));
    (yaw > 0 ? s.espBrakeLeft : s.espBrakeRight) = 0.35f;
    s.driveForce *= 0.5f;
}

void CarController::wheelForcesAndBrakes(btRigidBody& ch, const StepState& s) {
    // Per wheel: drive and brake forces capped by the tyre's grip under its current load.
    btRaycastVehicle& v = *m_sim.p->vehicle;
    ABSAct = false;
    m_absClock += s.dt;
    const bool front4 = wheelTypeChoise == WheelType::FWD;
    const bool rear4 = wheelTypeChoise == WheelType::RWD;
    for (int i = 0; i < v.getNumWheels() && i < 4; ++i) {
        btWheelInfo& w = v.getWheelInfo(i);
        const bool front = wheels[static_cast<std::size_t>(i)].front;
        const float load = std::max(0.0f, static_cast<float>(w.m_wheelsSuspensionForce));
        const float grip = load * frictionSlip;
        const bool driven = front4 ? front : rear4 ? !front : true;
        float share = 0.0f;
        if (driven) share = (wheelTypeChoise == WheelType::AWD) ? (front ? 0.2f : 0.3f) : 0.5f;
        float force = s.driveForce * share;
        force = std::clamp(force, -grip, grip);
        w.m_frictionSlip = frictionSlip;

        float brakeForce = (s.parked ? 1.0f : s.braking) * brakeTorque / wheelRadius;
        if (!front && s.in.handbrake > 0.1f) {
            brakeForce += s.in.handbrake * handbrakeTorque / wheelRadius;
            w.m_frictionSlip = frictionSlip * 0.55f;  // rear tyres let go so the car can be flicked round
        }
        const float espShare = (i % 2 == 0) ? s.espBrakeLeft : s.espBrakeRight;
        if (front && espShare > 0.0f) brakeForce += espShare * grip;
        if (driven) brakeForce += s.engineBrake * share;
        if (force == 0.0f && brakeForce == 0.0f && speed < 1.0f) brakeForce = 0.02f * load;  // no creeping
        if (brakeForce > grip * 0.92f) brakeForce = brakeAtGripLimit(ch, i, brakeForce, grip, s);
        v.applyEngineForce(force, i);
        // Bullet reads the brake as the most impulse the tyre may apply this step.
        v.setBrake(force != 0.0f ? 0.0f : brakeForce * s.dt, i);
        if (front) v.setSteeringValue(s.steerRad, i);
    }
}

float CarController::brakeAtGripLimit(btRigidBody& ch, int wheel, float brakeForce, float grip,
                                      const StepState& s) {
    btWheelInfo& w = m_sim.p->vehicle->getWheelInfo(wheel);
    if (ABS && s.braking > 0.05f && s.in.handbrake < 0.1f && speed > 8.0f) {
        // Hold the tyre at the edge of its grip, with the pulse a driver feels in the pedal.
        const float pulse = std::fmod(m_absClock, 0.1f) < 0.05f ? 0.92f : 0.8f;
        ABSAct = true;
        return grip * pulse;
    }
    if (speed > 8.0f) {
        // A locked wheel slides: it drags against its own motion with less than peak grip and
        // holds hardly any side force, so the car ploughs on straight.
        w.m_frictionSlip = std::min(w.m_frictionSlip, frictionSlip * 0.25f);
        const btVector3 contact = w.m_raycastInfo.m_contactPointWS;
        const btVector3 rel = contact - ch.getCenterOfMassPosition();
        const btVector3 slide = ch.getVelocityInLocalPoint(rel);
        if (slide.length() > 0.5f) ch.applyForce(-slide.normalized() * (grip * 0.75f), rel);
        return 0.0f;
    }
    return brakeForce;
}

void CarController::airAndRollingResistance(const RigidBody& rb, btRigidBody& ch, const StepState& s) {
    const float vms = glm::length(s.vel);
    if (!(vms > 0.3f)) return;
    const float drag =
        0.5f * kAirDensity * dragCoefficient * vms * vms + rollingResistance * rb.mass() * kGravity;
    ch.applyCentralForce(bullet::toBt(-s.vel / vms * drag));
}

void CarController::dent(const glm::vec3& worldPoint, const glm::vec3& dir, float depth) {
    GameObject* bodyObj = damageBody.get();
    if (!bodyObj || depth <= 0.0f) return;
    auto* r = bodyObj->getComponent<MeshRenderer>();
    if (!r || !r->mesh || !m_sim.p) return;
    Sim& s = *m_sim.p;
    if (!s.ownMesh) {
        // The template's mesh is shared by every copy: dents go into this car's own copy.
        s.ownMesh = std::make_shared<Mesh>(*r->mesh);
        s.pristine = s.ownMesh->positions;
        r->mesh = s.ownMesh;
    }
    const glm::mat4 toLocal = glm::inverse(bodyObj->worldMatrix());
    const glm::vec3 localDir = glm::normalize(glm::vec3(toLocal * glm::vec4(dir, 0.0f)));
    const glm::vec3 impact = glm::vec3(toLocal * glm::vec4(worldPoint, 1.0f));
    // Vertices near the contact are pushed in along the blow, less the further away they are.
    constexpr float kRadius = 1.2f;
    for (auto& p : s.ownMesh->positions) {
        const float d = glm::length(p - impact);
        if (d < kRadius) p += localDir * depth * (1.0f - d / kRadius);
    }
    ++s.ownMesh->version;
    damage += depth;
}

void CarController::repair() {
    damage = 0.0f;
    if (!m_sim.p || !m_sim.p->ownMesh) return;
    m_sim.p->ownMesh->positions = m_sim.p->pristine;
    ++m_sim.p->ownMesh->version;
}

bool CarController::wheelGrounded(int i) const {
    if (!m_sim.p || !m_sim.p->vehicle || i < 0 || i >= m_sim.p->vehicle->getNumWheels()) return false;
    return m_sim.p->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

float CarController::wheelSkid(int i) const {
    if (!m_sim.p || !m_sim.p->vehicle || i < 0 || i >= m_sim.p->vehicle->getNumWheels()) return 1.0f;
    return m_sim.p->vehicle->getWheelInfo(i).m_skidInfo;
}

CarController::Snapshot CarController::snapshot() const {
    return Snapshot{engineRPM,    engineHeat,    fuelTank,        turboBoost,       NoS,
                    m_steer,      m_shiftTimer,  m_shiftCooldown, m_indicatorClock, m_gear,
                    m_targetGear, direction,     currentGear,     changingGear,     NGear,
                    m_revCut,     engineRunning, fuelInput};
}

void CarController::restore(const Snapshot& s) {
    engineRPM = s.engineRPM;
    engineHeat = s.engineHeat;
    fuelTank = s.fuelTank;
    turboBoost = s.turboBoost;
    NoS = s.NoS;
    m_steer = s.steer;
    m_shiftTimer = s.shiftTimer;
    m_shiftCooldown = s.shiftCooldown;
    m_indicatorClock = s.indicatorClock;
    m_gear = s.gear;
    m_targetGear = s.targetGear;
    direction = s.direction;
    currentGear = s.currentGear;
    changingGear = s.changingGear;
    NGear = s.NGear;
    m_revCut = s.revCut;
    engineRunning = s.engineRunning;
    fuelInput = s.fuelInput;
}

std::uint64_t CarController::stateHash() const {
    std::uint64_t h = kFnvOffset;
    const GameObject& o = gameObject();
    const glm::vec3 p = o.position();
    const glm::quat q = o.rotation();
    h = fnv1a(&p, sizeof p, h);
    h = fnv1a(&q, sizeof q, h);
    if (RigidBody* rb = body()) {
        const glm::vec3 v = rb->velocity(), w = rb->angularVelocity();
        h = fnv1a(&v, sizeof v, h);
        h = fnv1a(&w, sizeof w, h);
    }
    const Snapshot s = snapshot();
    h = fnv1a(&s.engineRPM, sizeof(float) * 9, h);
    h = fnv1a(&s.gear, sizeof(int) * 4, h);
    h = fnv1a(&speed, sizeof speed, h);
    return h;
}

}  // namespace gd
