/*
 * This is the meeting point of on-screen controls, input devices and cars within a scene. Live
 * cars and controls are held as plain pointers, so they must be removed before they are destroyed.
 * Controls are merged into one driving input by onScreenInput(), while stepInput() decides whether
 * a car gets its live input or a recorded one. Starting a recording or a replay captures or
 * restores the player car's state and sets the mode that stepInput() acts on during the following
 * physics steps.
 */
#include "platform/vehicle/vehicle_manager.h"

#include <algorithm>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_controls.h"

namespace gd {

VehicleManager::VehicleManager(Scene&) {}

void VehicleManager::fixedStep(double dt) {
    // Copied: a car's step may hide or destroy another car.
    std::vector<CarController*> cars;
    cars.reserve(m_cars.size());
    for (auto& [serial, car] : m_cars) cars.push_back(car);
    for (CarController* car : cars)
        if (m_cars.count(car->serial())) car->vehicleStep(static_cast<float>(dt));
}

void VehicleManager::shutdown() {
    m_cars.clear();
    m_buttons.clear();
    m_controllerChanged.clear();
}

CarController* VehicleManager::activePlayerVehicle() const { return m_player.get(); }

bool VehicleManager::playerCarUsable() const {
    const CarController* car = activePlayerVehicle();
    return car && car->canControl && car->isActiveAndEnabled();
}

// Only the reference moves to the new car: the one registered before keeps its own control flag
// and engine state.
void VehicleManager::registerPlayerVehicle(CarController& car, bool canControl, bool engineRunning) {
    m_player = Ref<CarController>(&car);
    car.canControl = canControl;
    car.SetEngine(engineRunning);
}

void VehicleManager::setControllerType(VehicleSettings::ControllerType type) {
    // The type is stored before anyone is told, so a subscriber that reads the settings sees the
    // new value. Subscribers are told even if the type is the same as before.
    settings.controllerType = type;
    // Copied: a subscriber may unsubscribe while being told.
    auto subscribers = m_controllerChanged;
    // Because this walks the copy, a subscriber removed during the round is still called in it,
    // and one added during the round first hears of the next change.
    for (auto& [token, fn] : subscribers) fn();
}

void VehicleManager::followDevice(InputDevice device) {
    using T = VehicleSettings::ControllerType;
    T type = settings.controllerType;
    switch (device) {
        case InputDevice::None:
            return;
        case InputDevice::Keyboard:
            type = T::Keyboard;
            break;
        // The mouse stands in for a finger on the desktop: it presses the same on-screen controls.
        case InputDevice::Pointer:
        case InputDevice::Touch:
            type = T::Mobile;
            break;
        case InputDevice::XboxPad:
            type = T::XBox360One;
            break;
        case InputDevice::PlayStationPad:
            type = T::PS4;
            break;
    }
    // The proxy calls this on every update, so the comparison keeps subscribers from being told
    // again while the same kind of device stays in use.
    if (type != settings.controllerType) setControllerType(type);
}

int VehicleManager::subscribeControllerChanged(std::function<void()> fn) {
    // Tokens count upwards and are not reused after an unsubscribe, so an old token cannot remove
    // a later subscriber.
    const int token = m_nextToken++;
    m_controllerChanged.emplace(token, std::move(fn));
    return token;
}

void VehicleManager::unsubscribeControllerChanged(int token) { m_controllerChanged.erase(token); }

void VehicleManager::startRecording() {
    CarController* car = activePlayerVehicle();
    if (!car) return;
    // Starting afresh drops the steps of the previous recording, but only once a player car is
    // known to exist.
    m_recording = DriveRecording{};
    GameObject& o = car->gameObject();
    m_recording.startPosition = o.position();
    m_recording.startRotation = o.rotation();
    if (RigidBody* rb = car->body()) {
        m_recording.startVelocity = rb->velocity();
        m_recording.startAngularVelocity = rb->angularVelocity();
    }
    // The snapshot is kept as raw bytes, which lets the header manage with a forward declaration
    // of CarController. Snapshot must stay trivially copyable for this and for the copy back in
    // startReplay().
    const CarController::Snapshot s = car->snapshot();
    m_recording.carState.resize(sizeof s);
    std::memcpy(m_recording.carState.data(), &s, sizeof s);
    m_state = RecordState::Record;
}

// Passing a copy keeps the argument separate from m_recording, which the other overload assigns
// to.
void VehicleManager::startReplay() { startReplay(DriveRecording(m_recording)); }

void VehicleManager::startReplay(const DriveRecording& recording) {
    CarController* car = activePlayerVehicle();
    if (!car) return;
    m_recording = recording;
    m_replayPos = 0;
    // Recorded inputs can only retrace the drive from the same start, so the pose, both velocities
    // and the car's own drive state are put back before playback begins.
    if (RigidBody* rb = car->body()) {
        rb->teleport(m_recording.startPosition, m_recording.startRotation);
        rb->setVelocity(m_recording.startVelocity);
        rb->setAngularVelocity(m_recording.startAngularVelocity);
    }
    // A recording with no saved state, or with one of a different size, is still played; the car
    // then keeps its present drive state.
    if (m_recording.carState.size() == sizeof(CarController::Snapshot)) {
        CarController::Snapshot s;
        std::memcpy(&s, m_recording.carState.data(), sizeof s);
        car->restore(s);
    }
    m_state = RecordState::Play;
}

// Neither the recorded steps nor the replay position is cleared, so the recording can be played
// after stopping.
void VehicleManager::stop() { m_state = RecordState::Neutral; }

void VehicleManager::add(CarController& car) { m_cars[car.serial()] = &car; }

void VehicleManager::remove(CarController& car) { m_cars.erase(car.serial()); }

void VehicleManager::add(DrivingButton& b) {
    // A control listed twice would have its steering added twice, so a repeated add is ignored.
    if (std::find(m_buttons.begin(), m_buttons.end(), &b) == m_buttons.end()) m_buttons.push_back(&b);
}

void VehicleManager::remove(DrivingButton& b) { std::erase(m_buttons, &b); }

// Pedals of the same kind combine by the larger value: two gas controls at 0.4 and 0.7 give 0.7.
// Steering is summed instead, so equal left and right presses cancel out.
DrivingInput VehicleManager::onScreenInput() const {
    DrivingInput in;
    for (const DrivingButton* b : m_buttons) {
        const float v = b->input();
        switch (b->buttonType) {
            case DrivingButton::ButtonType::Gas:
                in.gas = std::max(in.gas, v);
                break;
            case DrivingButton::ButtonType::Brake:
                in.brake = std::max(in.brake, v);
                break;
            case DrivingButton::ButtonType::Handbrake:
                in.handbrake = std::max(in.handbrake, v);
                break;
            case DrivingButton::ButtonType::NOS:
                in.nos = std::max(in.nos, v);
                break;
            case DrivingButton::ButtonType::Left:
                in.steer -= v;
                break;
            case DrivingButton::ButtonType::Right:
                in.steer += v;
                break;
            case DrivingButton::ButtonType::SteeringWheel:
                in.steer += b->steer;
                break;
        }
    }
    // The sum can leave the range: a right arrow at 1 plus the wheel at 0.5 makes 1.5, which is
    // cut to 1.
    in.steer = std::clamp(in.steer, -1.0f, 1.0f);
    return in;
}

// Call this once per physics step for the player's car. While recording or replaying, a call
// stores or uses up one step, so an extra call would shift the inputs against the motion. Other
// cars get their live input untouched.
DrivingInput VehicleManager::stepInput(CarController& car, const DrivingInput& live) {
    if (&car != activePlayerVehicle()) return live;
    if (m_state == RecordState::Record) {
        m_recording.steps.push_back(live);
        return live;
    }
    if (m_state == RecordState::Play) {
        if (m_replayPos < m_recording.steps.size()) return m_recording.steps[m_replayPos++];
        // The step that finds the recording used up already drives on live input: after three
        // recorded steps, the fourth call ends the replay and returns `live`.
        m_state = RecordState::Neutral;
    }
    return live;
}

void VehicleSettingsProxy::update() {
    scene().service<VehicleManager>().followDevice(engine().input().lastDevice);
}

void VehicleSettingsProxy::describe(TypeBuilder<VehicleSettingsProxy>& t) {
    // The service is looked up through the proxy instance at the time of each access, since this
    // description belongs to the type and has no scene of its own.
    auto mgr = [](const VehicleSettingsProxy& p) -> VehicleManager& {
        return p.scene().service<VehicleManager>();
    };
    t.op("Record", [mgr](VehicleSettingsProxy& p) { mgr(p).startRecording(); });
    t.op("Play", [mgr](VehicleSettingsProxy& p) { mgr(p).startReplay(); });
    t.op("Stop", [mgr](VehicleSettingsProxy& p) { mgr(p).stop(); });
    t.value("recordState",
            [mgr](const VehicleSettingsProxy& p) { return static_cast<double>(mgr(p).recordState()); });
    t.value(
        "units", [mgr](const VehicleSettingsProxy& p) { return static_cast<double>(mgr(p).settings.units); },
        [mgr](VehicleSettingsProxy& p, double v) {
            mgr(p).settings.units = static_cast<VehicleSettings::Units>(static_cast<int>(v));
        });
    // Writing goes through setControllerType() so that subscribers hear of it, unlike the units
    // and gearbox settings, which are stored directly.
    t.value(
        "controllerType",
        [mgr](const VehicleSettingsProxy& p) { return static_cast<double>(mgr(p).settings.controllerType); },
        [mgr](VehicleSettingsProxy& p, double v) {
            mgr(p).setControllerType(static_cast<VehicleSettings::ControllerType>(static_cast<int>(v)));
        });
    t.value(
        "useAutomaticGear",
        [mgr](const VehicleSettingsProxy& p) { return mgr(p).settings.useAutomaticGear ? 1.0 : 0.0; },
        [mgr](VehicleSettingsProxy& p, double v) { mgr(p).settings.useAutomaticGear = v != 0.0; });
}

}  // namespace gd
