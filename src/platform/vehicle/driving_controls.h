#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/types.h"
#include "platform/ui/widgets.h"

namespace gd {

/// An on-screen driving control: a pedal, the handbrake, a steering arrow, or the steering wheel
/// (dragged round). It feeds the player's car while `pressing`.
class DrivingButton final : public ComponentT<DrivingButton>, public PointerHandler, public DragHandler {
  public:
    /// What the control drives.
    enum class ButtonType {
        Gas = 0,
        Brake = 1,
        Handbrake = 2,
        Left = 3,
        Right = 4,
        NOS = 5,
        SteeringWheel = 6
    };
    ButtonType buttonType = ButtonType::Gas;  ///< what it drives
    /// Held down now.
    bool pressing = false;
    /// Pedals ease in and out over this many seconds (0: at once).
    float sensitivity = 0.0f;
    /// A sliding pedal: held, it is pushed as far as the finger slides up its height, and it
    /// springs back when let go. A plain pedal is fully pushed while held.
    bool gradual = false;
    /// Sliding pedal: how far the finger has pushed it, 0..1.
    float push = 0.0f;
    /// Steering wheel: degrees of turn for full lock, and its return speed in degrees per second.
    float maxSteeringAngle = 270.0f;
    float resetSpeed = 540.0f;  ///< degrees per second back to the centre
    /// Steering wheel: -1 full left .. 1 full right.
    float steer = 0.0f;
    /// Steering wheel: how far the player's drag has turned it, degrees.
    float angle = 0.0f;
    /// Steering wheel: how far its picture is turned, degrees: the drag while held, else the car's
    /// steering from any device.
    float shownAngle = 0.0f;

    /// The pedal's value now, 0..1.
    float input() const { return m_value; }

    void onPointerDown() override { pressing = true; }
    void onPointerUp() override;
    void onBeginDrag(const glm::vec2& position) override;
    void onDrag(const glm::vec2& position, const glm::vec2& delta) override;
    void onEndDrag(const glm::vec2& position) override;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void describe(TypeBuilder<DrivingButton>& t);

  private:
    void showSteering(float dt);
    float travelPixels() const;
    float m_value = 0.0f;
    glm::vec2 m_centre{0.0f};
    float m_lastPointerAngle = 0.0f;
};

}  // namespace gd
