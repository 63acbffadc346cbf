#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/input_state.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace gd {

class CarController;
class DrivingButton;

/// The package's global settings, read by cars and the HUD.
struct VehicleSettings {
    /// Speed unit shown to the player.
    enum class Units { KMH = 0, MPH = 1 };
    /// Which controls drive the cars.
    enum class ControllerType {
        Keyboard = 0,
        Mobile = 1,
        XBox360One = 2,
        PS4 = 3,
        LogitechSteeringWheel = 4,
        Custom = 5
    };
    Units units = Units::KMH;
    ControllerType controllerType = ControllerType::Keyboard;
    /// The gearbox shifts by itself; otherwise shift-up/shift-down inputs do.
    bool useAutomaticGear = true;
};

/// One physics step of driving input; what a recording stores.
struct DrivingInput {
    float gas = 0.0f;
    float brake = 0.0f;
    float steer = 0.0f;  ///< -1 left .. 1 right
    float handbrake = 0.0f;
    float nos = 0.0f;
    bool shiftUp = false;
    bool shiftDown = false;
    bool operator==(const DrivingInput&) const = default;
};

/// A recorded drive: the car's state when it started and the input of every physics step.
struct DriveRecording {
    glm::vec3 startPosition{0.0f};
    glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 startVelocity{0.0f};
    glm::vec3 startAngularVelocity{0.0f};
    std::vector<unsigned char> carState;  ///< the car's own drive state (CarController::Snapshot)
    std::vector<DrivingInput> steps;
};

/// The vehicle package's per-scene service: settings, the active player car, record and replay,
/// the on-screen driving controls, and the cars' physics step (order 100, before physics).
class VehicleManager final : public SceneService {
  public:
    /// Record and replay of the player's driving input.
    enum class RecordState { Neutral = 0, Play = 1, Record = 2 };

    explicit VehicleManager(Scene& scene);  ///< made by `scene.service<VehicleManager>()`
    int order() const override { return 100; }
    void fixedStep(double dt) override;
    void shutdown() override;

    VehicleSettings settings;  ///< units, controller type, automatic gear

    /// The player's car, or null.
    CarController* activePlayerVehicle() const;
    /// The player's car exists, can be controlled, and is active and enabled.
    bool playerCarUsable() const;
    /// Scene setting: the HUD hides itself while there is no usable player car (the dashboard
    /// reads this and `playerCarUsable` every frame).
    bool hideHUDWithoutPlayerCar = false;
    /// Makes `car` the player's car, with control and an engine state (the car's SetEngine).
    void registerPlayerVehicle(CarController& car, bool canControl, bool engineRunning);
    /// Changes the controller type and tells every subscriber.
    void setControllerType(VehicleSettings::ControllerType type);
    /// Follows the device the player used last: keys drive as `Keyboard`, a pad as `XBox360One` or
    /// `PS4` by its kind, a finger or the mouse on the on-screen controls as `Mobile`.
    void followDevice(InputDevice device);
    /// Subscribes to controller-type changes; returns a token for unsubscribe.
    int subscribeControllerChanged(std::function<void()> fn);
    void unsubscribeControllerChanged(int token);  ///< stops telling `token`

    RecordState recordState() const { return m_state; }
    /// Starts recording the player's car from where it is now.
    void startRecording();
    /// Replays `recording` (or the last one made) on the player's car from its start pose.
    void startReplay();
    void startReplay(const DriveRecording& recording);  ///< replays `recording`
    /// Back to normal driving; a recording in progress is kept.
    void stop();
    const DriveRecording& recording() const { return m_recording; }
    /// Physics steps played back so far in the current replay.
    std::size_t replayPosition() const { return m_replayPos; }

    // --- used by the package's own components ---
    void add(CarController& car);     ///< a car became live
    void remove(CarController& car);  ///< a car stopped being live
    void add(DrivingButton& b);       ///< a control became live
    void remove(DrivingButton& b);    ///< a control stopped being live
    /// The on-screen controls held now, as driving input (steer included).
    DrivingInput onScreenInput() const;
    /// The input for this step of `car`: replayed, or `live` (recorded when recording).
    DrivingInput stepInput(CarController& car, const DrivingInput& live);

  private:
    std::map<std::uint64_t, CarController*> m_cars;  // by serial: a stable step order
    std::vector<DrivingButton*> m_buttons;
    Ref<CarController> m_player;
    RecordState m_state = RecordState::Neutral;
    DriveRecording m_recording;
    std::size_t m_replayPos = 0;
    std::map<int, std::function<void()>> m_controllerChanged;
    int m_nextToken = 1;
};

/// Script access to the scene's vehicle settings and record state ("VehicleSettings" in scripts
/// reads the service through this small component).
class VehicleSettingsProxy final : public ComponentT<VehicleSettingsProxy> {
  public:
    /// Keeps the controller type on the device in use, even while the game is paused.
    void update() override;
    static void describe(TypeBuilder<VehicleSettingsProxy>& t);
};

}  // namespace gd
