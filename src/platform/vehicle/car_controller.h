#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/car_sounds.h"
#include "platform/audio/engine_sound.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"
#include "platform/vehicle/vehicle_manager.h"

class btRaycastVehicle;
class btRigidBody;
class btVehicleRaycaster;

namespace gd {

/// The tag of the player's car: the camera, the HUD, the world and scripts find the car by it.
inline constexpr const char* kPlayerTag = "Player";

struct InputState;
class PhysicsWorld;
class RigidBody;
struct Mesh;

/// Where a reset puts a car: a scene with roads sets `nearestRoad` to the nearest point on a
/// road and the way along it there; without it a reset rights the car where it lies.
class ResetPlaces final : public SceneService {
  public:
    explicit ResetPlaces(Scene& /*scene*/) {}
    /// A point on a road and a level unit direction along it.
    struct Place {
        glm::vec3 at;
        glm::vec3 along;
    };
    std::function<Place(const glm::vec3& from)> nearestRoad;  ///< unset: no roads
};

/// Top speed in reverse, km/h: a road car's reverse gear tops out about here, and a car that
/// backs up any faster cannot be steered.
inline constexpr float kMaxReverseKmh = 35.0f;

/// The vehicle package's car: engine, gearbox, raycast wheels, brakes with ABS, stability
/// control, lamps, damage and sound levels, stepped once per physics step by the
/// VehicleManager before the physics world. Field names are the ones the game reads.
class CarController : public Component {
  public:
    /// Which wheels the engine drives.
    enum class WheelType { FWD = 0, RWD = 1, AWD = 2 };
    /// Turn indicators.
    enum class IndicatorsOn { Off = 0, Right = 1, Left = 2, All = 3 };

    /// One wheel: where it sits and which object shows it.
    struct Wheel {
        ObjectRef model;           ///< turned and spun to follow the simulated wheel
        glm::vec3 position{0.0f};  ///< hub at rest, in the car's local space
        bool front = true;
    };

    // --- configuration (car-template data) ---
    std::array<Wheel, 4> wheels;  ///< front-left, front-right, rear-left, rear-right
    WheelType wheelTypeChoise = WheelType::RWD;
    float wheelRadius = 0.33f;           ///< metres
    float suspensionRestLength = 0.32f;  ///< metres of spring travel at rest
    float suspensionStiffness = 32.0f;   ///< per unit of car mass
    float suspensionCompression = 2.6f;
    float suspensionRelaxation = 3.4f;  ///< damping while the spring extends
    float frictionSlip = 1.25f;         ///< tyre grip: peak force per unit of load
    float rollInfluence = 0.18f;        ///< below 1 keeps the car from tipping in hard corners
    float dragCoefficient = 0.36f;      ///< aerodynamic drag × frontal area, m²
    float rollingResistance = 0.012f;

    float maxEngineTorque = 300.0f;  ///< N·m at the top of the curve
    float maxEngineTorqueAtRPM = 4500.0f;
    float minEngineRPM = 900.0f;   ///< idle
    float maxEngineRPM = 7000.0f;  ///< the rev limiter cuts the throttle here
    std::vector<float> gearRatio{3.6f, 2.2f, 1.5f, 1.15f, 0.95f, 0.8f};
    float reverseGearRatio = 3.4f;              ///< ratio of the reverse gear
    float finalRatio = 3.6f;                    ///< final drive
    float drivetrainEfficiency = 0.85f;         ///< share of engine torque reaching the wheels
    float gearShiftingDelay = 0.25f;            ///< seconds without drive while a gear goes in
    float maxspeed = 220.0f;                    ///< km/h: no engine torque above it
    float brakeTorque = 2200.0f;                ///< N·m per wheel at full brake
    float handbrakeTorque = 3000.0f;            ///< N·m on each rear wheel
    float steerAngle = 36.0f;                   ///< degrees at standstill
    float highspeedsteerAngle = 7.0f;           ///< degrees at `highspeedsteerAngleAtspeed` and above
    float highspeedsteerAngleAtspeed = 160.0f;  ///< km/h
    float steeringSpeed = 3.0f;                 ///< full lock per second (input smoothing)
    bool ABS = true;                            ///< anti-lock brakes fitted
    bool ESP = true;                            ///< stability control fitted
    float ESPThreshold = 0.35f;                 ///< rad/s of yaw beyond what the steering asks for
    bool useDamage = true;
    bool runEngineAtAwake = false;  ///< the engine runs from creation
    /// This car is the player's: it registers with the package and reads the player's inputs.
    bool playerCar = false;
    /// Views a car can be watched from besides the chase view.
    bool offersHoodView = true, offersWheelView = true;
    /// Where the hood (driver's eye) and wheel cameras sit, in the car's local space.
    glm::vec3 hoodCameraPosition{0.0f, 1.25f, 0.1f};
    glm::vec3 wheelCameraPosition{1.05f, 0.45f, 1.0f};  ///< beside the front right wheel

    // --- state the game reads ---
    float speed = 0.0f;  ///< km/h, magnitude
    float engineRPM = 0.0f;
    bool engineRunning = false;  ///< the engine runs
    float fuelInput = 0.0f;      ///< 0..1, 0 cuts the throttle
    int direction = 1;           ///< 1 forward, -1 reverse, 0 neutral
    int currentGear = 0;         ///< forward gear index, 0 = first
    bool changingGear = false;
    bool NGear = false;               ///< the gearbox is in neutral
    bool canControl = true;           ///< the player controls the car; without it the car stays parked
    bool externalController = false;  ///< driven by something other than the player
    bool permanentGas = false;        ///< full throttle every step (cruise control)
    float gasInput = 0.0f, brakeInput = 0.0f, steerInput = 0.0f,
          handbrakeInput = 0.0f;          ///< pedals as applied
    bool ABSAct = false, ESPAct = false;  ///< anti-lock brakes / stability control acting this step
    bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;  ///< beams on
    IndicatorsOn indicatorsOn = IndicatorsOn::Off;                   ///< turn indicators
    bool indicatorLampOn = false;                                    ///< the blinking phase of the indicators
    bool repairNow = false;
    float damage = 0.0f;  ///< total dent depth, metres

    bool useFuelConsumption = true;    ///< the tank empties as the engine runs
    float fuelTankCapacity = 62.0f;    ///< litres
    float fuelTank = 62.0f;            ///< litres left
    float fuelConsumptionRate = 0.1f;  ///< per step: rpm / 10000 × rate × step length
    bool useEngineHeat = true;         ///< the engine warms up and can overheat
    float engineHeat = 15.0f;          ///< °C
    bool useTurbo = false;
    float turboBoost = 0.0f;  ///< psi, 0..30
    bool useNOS = false;
    float NoS = 100.0f;  ///< bottle content, 0..100

    // --- sound levels (the sources are wired to these) ---
    float maxEngineSoundVolume = 0.8f;     ///< engine volume at full revolutions
    float engineSoundVolume = 0.0f;        ///< engine volume now
    float engineSoundPitch = 1.0f;         ///< engine pitch now (follows rpm)
    bool engineStartSoundPlaying = false;  ///< the starter is turning
    bool reversingSoundOn = false;         ///< the reversing beeper sounds
    float reversingSoundVolume = 0.0f;     ///< beeper volume
    float reversingSoundPitch = 0.0f;      ///< beeper pitch
    bool hornOn = false;                   ///< the horn is held
    bool hornHeldOnScreen = false;         ///< a horn button on the screen is held
    int startsPlayed = 0;                  ///< engine-start sounds begun

    // --- engine voice, tyres and collisions ---
    float engineSoundClipRpm = kEngineLoopRpm;  ///< rpm the engine source's clip sounds at unpitched
    float idleEngineSoundShare = 0.35f;         ///< share of maxEngineSoundVolume heard at idle, no load
    float tyreSlide = 0.0f;                     ///< how hard the tyres slide now: 0 gripping .. 1
    float lastImpactKnock = 0.0f;               ///< m/s of the last collision the crash sound played for
    int crashesPlayed = 0;                      ///< crash sounds begun

    // --- sound sources (objects carrying an AudioSource) ---
    ObjectRef engineSound, engineStartSound, reversingSound, hornSound;  ///< their sources
    ObjectRef skidSound, crashSound;  ///< tyre squeal (looping) and collisions (one-shot)

    // --- lamp objects ---
    ObjectRef headLights, highBeams, brakeLights, reverseLights, indicatorLeft,
        indicatorRight;    ///< shown while lit
    ObjectRef damageBody;  ///< the object whose mesh is dented

    /// Delayed start: the start sound, then running 1 s later; nothing if running.
    void StartEngine();
    /// Immediate stop.
    void KillEngine();
    /// Starts (true) or stops (false) the engine; the package calls it on registration.
    virtual void SetEngine(bool state);
    /// Lamps the player switches.
    void setLights(bool low, bool high);
    void setIndicators(IndicatorsOn state);  ///< and restarts the blink
    /// One gear up or down on the manual gearbox, as a press of the shift keys gives.
    void ShiftUp() { m_frameInput.shiftUp = true; }
    void ShiftDown() { m_frameInput.shiftDown = true; }  ///< one gear down
    /// A 64-bit digest of the car's physical and drive state (determinism checks).
    std::uint64_t stateHash() const;
    /// The body this car drives, or null.
    RigidBody* body() const;
    /// Puts the car back on its wheels, at rest: on the nearest road facing along it the way
    /// nearer its heading when the scene has roads, else where it is, facing the way it faced.
    void resetOnWheels();
    /// Simulated wheel: whether it touches the ground, and its skid (1 gripping .. 0 sliding).
    bool wheelGrounded(int i) const;
    float wheelSkid(int i) const;  ///< 1 gripping .. 0 sliding

    /// One physics step (called by the VehicleManager).
    void vehicleStep(float dt);
    /// This frame's player input, read once per frame before the physics steps.
    const DrivingInput& frameInput() const { return m_frameInput; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;
    void onCloned(const CloneMap& map) override;

    /// The car's engine, gearbox and lamp state as a recording restores it.
    struct Snapshot {
        // Floats first, then ints and flags: the hash reads the first two groups as raw memory.
        float engineRPM, engineHeat, fuelTank, turboBoost, NoS, steer, shiftTimer, shiftCooldown,
            indicatorClock;
        int gear, targetGear, direction, currentGear;
        bool changingGear, NGear, revCut, engineRunning;
        float fuelInput;
    };
    Snapshot snapshot() const;        ///< the state now
    void restore(const Snapshot& s);  ///< back to a saved state

    /// Registers the package's fields and operations on a script type (the car or a subclass).
    template <class T>
    static void describePackage(TypeBuilder<T>& t);

  protected:
    CarController();
    CarController(const CarController& o);
    ~CarController() override;
    CarController& operator=(const CarController&) = delete;

    /// The gearbox step, each physics step while the player has control (after shifting decisions).
    virtual void onGearboxStep() {}
    /// A gear change ended: the new gear is in, `direction` is set right after.
    virtual void onGearChangeEnd() {}
    /// The reversing sound is muted.
    void stopReversingSound();

  private:
    struct Sim;
    struct StepState;
    // The phases of one physics step, in the order vehicleStep runs them.
    void measureMotion(const RigidBody& rb, const btRigidBody& ch, StepState& s);
    void dentFromImpacts(const RigidBody& rb, const btRigidBody& ch);
    void listenForImpacts(const RigidBody& rb, const btRigidBody& ch);
    void readDriver(StepState& s);
    void shiftGears(const StepState& s);
    void applyPedals(StepState& s);
    void engineSpeed(StepState& s);
    void engineConsumables(StepState& s);
    void driveAndEngineBrake(StepState& s);
    void steering(StepState& s);
    void stabilityControl(const RigidBody& rb, btRigidBody& ch, StepState& s);
    void wheelForcesAndBrakes(btRigidBody& ch, const StepState& s);
    float brakeAtGripLimit(btRigidBody& ch, int wheel, float brakeForce, float grip, const StepState& s);
    void airAndRollingResistance(const RigidBody& rb, btRigidBody& ch, const StepState& s);
    void ensureVehicle();
    bool parkedAsleep(const RigidBody& rb, btRigidBody& chassis);  // puts a parked car to sleep once
    void buildVehicle(PhysicsWorld& pw, const RigidBody& rb, btRigidBody& chassis);
    void addWheel(Sim& sim, const Wheel& w, const glm::vec3& com) const;
    void dropVehicle();
    void gearbox(float fwdKmh, const DrivingInput& in);
    void requestGear(int gear);  // -1 reverse, 0 neutral, 1.. forward
    void finishGearChange();
    float torqueAt(float rpm) const;
    void rebuildTorqueCurve();
    bool stateIsFinite(const btRigidBody& chassis) const;
    void recoverFromNonFinite(btRigidBody& chassis);
    // The steps of update(), once a frame.
    void readPlayerDevices(const InputState& in);
    void blinkIndicators(float dt);
    void setEngineSoundLevels();
    void applyLamps();
    void applySounds();
    void applyEngineSound(AudioSource& src, float dt);
    void applyTyreAndImpactSounds(float dt);
    float heardEngineRpm() const;
    float slideOfTyres() const;
    void dent(const glm::vec3& worldPoint, const glm::vec3& into, float depth);
    void repair();
    Sequence engineStart();

    // The Bullet side lives only on live copies: copying a car copies none of it.
    struct SimSlot {
        std::unique_ptr<Sim> p;
        SimSlot();
        SimSlot(const SimSlot&);
        SimSlot& operator=(const SimSlot&) = delete;
        ~SimSlot();
    };

    DrivingInput m_frameInput;
    SimSlot m_sim;
    bool m_heldShiftUp = false, m_heldShiftDown = false, m_heldLights = false, m_heldReset = false;
    int m_gear = 1;  // -1 reverse, 0 neutral, 1..n forward
    int m_targetGear = 1;
    float m_shiftTimer = 0.0f;
    float m_shiftCooldown = 0.0f;
    float m_steer = 0.0f;  // smoothed, -1..1
    float m_curveBuiltFor = -1.0f;
    std::vector<float> m_torqueCurve;
    float m_indicatorClock = 0.0f;
    float m_absClock = 0.0f;
    bool m_revCut = false;
    bool m_starting = false;
    bool m_parked = false;
    // Where the car last was at a believable speed: a car whose physics blew up goes back there.
    glm::vec3 m_lastSanePosition{0.0f};
    float m_lastSaneYaw = 0.0f;
    bool m_hasSanePose = false;
    // Sound only: none of this feeds back into the simulation or its hash.
    EngineSound m_engineNote;
    SkidSound m_squeal;
    ImpactSound m_crash;
    float m_knock = 0.0f;  // strongest knock (m/s) of the physics steps since the last frame
    float m_engineBrightness = 1.0f;
    float m_shiftSettle = 0.0f;  // seconds the note keeps to the new gear's rpm after a shift
};

template <class T>
void CarController::describePackage(TypeBuilder<T>& t) {
    t.op("StartEngine", [](T& c) { c.StartEngine(); });
    t.op("KillEngine", [](T& c) { c.KillEngine(); });
    t.op("LowBeamHeadLights", [](T& c) { c.setLights(true, false); });
    t.op("HighBeamHeadLights", [](T& c) { c.setLights(true, true); });
    t.op("HeadLightsOff", [](T& c) { c.setLights(false, false); });
    t.op("IndicatorsOff", [](T& c) { c.setIndicators(IndicatorsOn::Off); });
    t.op("IndicatorsRight", [](T& c) { c.setIndicators(IndicatorsOn::Right); });
    t.op("IndicatorsLeft", [](T& c) { c.setIndicators(IndicatorsOn::Left); });
    t.op("IndicatorsAll", [](T& c) { c.setIndicators(IndicatorsOn::All); });
    t.op("Repair", [](T& c) { c.repairNow = true; });
    t.op("ShiftUp", [](T& c) { c.ShiftUp(); });
    t.op("ShiftDown", [](T& c) { c.ShiftDown(); });
    t.field("speed", &CarController::speed);
    t.field("maxspeed", &CarController::maxspeed);
    t.field("maxEngineTorque", &CarController::maxEngineTorque);
    t.field("brakeTorque", &CarController::brakeTorque);
    t.field("maxEngineSoundVolume", &CarController::maxEngineSoundVolume);
    t.field("permanentGas", &CarController::permanentGas);
    t.field("fuelConsumptionRate", &CarController::fuelConsumptionRate);
    t.field("fuelTank", &CarController::fuelTank);
    t.field("fuelTankCapacity", &CarController::fuelTankCapacity);
    t.field("useFuelConsumption", &CarController::useFuelConsumption);
    t.field("engineRunning", &CarController::engineRunning);
    t.field("fuelInput", &CarController::fuelInput);
    t.field("direction", &CarController::direction);
    t.field("canControl", &CarController::canControl);
    t.field("externalController", &CarController::externalController);
    t.field("engineRPM", &CarController::engineRPM);
    t.field("minEngineRPM", &CarController::minEngineRPM);
    t.field("maxEngineRPM", &CarController::maxEngineRPM);
    t.field("engineHeat", &CarController::engineHeat);
    t.field("useEngineHeat", &CarController::useEngineHeat);
    t.field("turboBoost", &CarController::turboBoost);
    t.field("NoS", &CarController::NoS);
    t.field("useTurbo", &CarController::useTurbo);
    t.field("useNOS", &CarController::useNOS);
    t.field("currentGear", &CarController::currentGear);
    t.field("changingGear", &CarController::changingGear);
    t.field("NGear", &CarController::NGear);
    t.field("ABS", &CarController::ABS);
    t.field("ESP", &CarController::ESP);
    t.field("ABSAct", &CarController::ABSAct);
    t.field("ESPAct", &CarController::ESPAct);
    t.field("gasInput", &CarController::gasInput);
    t.field("brakeInput", &CarController::brakeInput);
    t.field("steerInput", &CarController::steerInput);
    t.field("handbrakeInput", &CarController::handbrakeInput);
    t.field("lowBeamHeadLightsOn", &CarController::lowBeamHeadLightsOn);
    t.field("highBeamHeadLightsOn", &CarController::highBeamHeadLightsOn);
    t.field("indicatorsOn", &CarController::indicatorsOn);
    t.field("repairNow", &CarController::repairNow);
    t.field("useDamage", &CarController::useDamage);
    t.field("damage", &CarController::damage);
    t.field("engineSoundVolume", &CarController::engineSoundVolume);
    t.field("engineSoundPitch", &CarController::engineSoundPitch);
    t.field("reversingSoundOn", &CarController::reversingSoundOn);
    t.field("reversingSoundVolume", &CarController::reversingSoundVolume);
    t.field("reversingSoundPitch", &CarController::reversingSoundPitch);
    t.field("hornOn", &CarController::hornOn);
    t.field("hornHeldOnScreen", &CarController::hornHeldOnScreen);
    t.field("startsPlayed", &CarController::startsPlayed);
    t.field("tyreSlide", &CarController::tyreSlide);
    t.field("lastImpactKnock", &CarController::lastImpactKnock);
    t.field("crashesPlayed", &CarController::crashesPlayed);
    t.field("gearShiftingDelay", &CarController::gearShiftingDelay);
    t.field("steerAngle", &CarController::steerAngle);
    t.field("highspeedsteerAngle", &CarController::highspeedsteerAngle);
}

}  // namespace gd
