/*
 * Pointer events only store raw state here (held, push, drag angle); update() then eases that
 * state into the pedal value and the steering fraction, which the vehicle manager reads when it
 * gathers on-screen input. A control is on the manager's list between onEnable and onDisable. The
 * wheel's picture is worked out apart from its steering value, so it can show the car's steering
 * without feeding it back.
 */
#include "platform/vehicle/driving_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui_layout.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_manager.h"

namespace gd {

void DrivingButton::onEnable() { scene().service<VehicleManager>().add(*this); }

// The eased value is cleared as well as the held state, so a control disabled while pressed comes
// back at zero instead of easing down from its old value.
void DrivingButton::onDisable() {
    pressing = false;
    push = 0.0f;
    m_value = 0.0f;
    if (auto* m = scene().findService<VehicleManager>()) m->remove(*this);
}

void DrivingButton::update() {
    // Unscaled time keeps the controls easing at their normal rate when game time is slowed or
    // stopped.
    const float dt = static_cast<float>(time().unscaledDeltaTime);
    const float want = !pressing ? 0.0f : gradual ? push : 1.0f;
    // Zero would divide by zero below, so it means an immediate jump. Otherwise a full swing takes
    // `sensitivity` seconds: at 0.5 and a frame of 0.02 s, the value moves by at most 0.04.
    if (sensitivity <= 0.0f)
        m_value = want;
    else
        m_value += std::clamp(want - m_value, -dt / sensitivity, dt / sensitivity);
    if (buttonType == ButtonType::SteeringWheel) {
        if (!pressing) {
            // At 540 degrees per second and a 0.02 s frame the wheel returns 10.8 degrees. An
            // angle of 8 snaps to zero; subtracting the whole step would overshoot and make it
            // swing about the centre.
            const float back = resetSpeed * dt;
            angle = std::fabs(angle) <= back ? 0.0f : angle - std::copysign(back, angle);
        }
        steer = maxSteeringAngle > 0 ? std::clamp(angle / maxSteeringAngle, -1.0f, 1.0f) : 0.0f;
        showSteering(dt);
    }
}

void DrivingButton::showSteering(float dt) {
    // Under the finger the picture follows the drag; otherwise it shows the car's steering,
    // whichever device steers, eased as a real wheel turns.
    float want = angle;
    if (!pressing)
        if (auto* m = scene().findService<VehicleManager>())
            if (const CarController* car = m->activePlayerVehicle())
                want = car->steerInput * maxSteeringAngle;
    const float turn = resetSpeed * dt;
    shownAngle = pressing || std::fabs(want - shownAngle) <= turn
                     ? want
                     : shownAngle + std::copysign(turn, want - shownAngle);
    if (auto* r = gameObject().getComponent<UiRect>()) r->rotationDegrees = -shownAngle;
}

void DrivingButton::onPointerUp() {
    pressing = false;
    push = 0.0f;
}

// The pedal's height on the window, in the pixels the pointer moves in.
float DrivingButton::travelPixels() const {
    const UiRect* rect = gameObject().getComponent<UiRect>();
    const Canvas* canvas = nullptr;
    for (const GameObject* o = &gameObject(); o && !canvas; o = o->parent())
        canvas = o->getComponent<Canvas>();
    // Zero tells onDrag that there is no usable height, and the push stays as it was.
    if (!rect || !canvas) return 0.0f;
    return rect->size.y * canvasScale(*canvas, engine().input().screenSize);
}

void DrivingButton::onBeginDrag(const glm::vec2& position) {
    pressing = true;
    // The wheel turns about where the drag started, offset below the pointer so a sideways drag turns it.
    m_centre = position + glm::vec2(0.0f, 150.0f);
    const glm::vec2 d = position - m_centre;
    // The angle is zero straight above the centre and grows clockwise, with y negated because it
    // runs downwards. A drag therefore starts at 0, and a pointer level with the centre on its
    // right reads 90.
    m_lastPointerAngle = glm::degrees(std::atan2(d.x, -d.y));
}

void DrivingButton::onDrag(const glm::vec2& position, const glm::vec2& step) {
    if (gradual) {
        // Window pixels grow downwards: sliding up pushes the pedal.
        if (const float travel = travelPixels(); travel > 0.0f)
            push = std::clamp(push - step.y / travel, 0.0f, 1.0f);
        return;
    }
    const glm::vec2 d = position - m_centre;
    const float a = glm::degrees(std::atan2(d.x, -d.y));
    float delta = a - m_lastPointerAngle;
    // The measured angle jumps between 180 and -180 below the centre. Going from 179 to -179 gives
    // -358, corrected to 2, so the drag can add up past half a turn.
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    m_lastPointerAngle = a;
    // Only the wheel angle is clamped, not the stored pointer angle, so dragging back from full
    // lock takes effect at once.
    angle = std::clamp(angle + delta, -maxSteeringAngle, maxSteeringAngle);
}

void DrivingButton::onEndDrag(const glm::vec2&) { onPointerUp(); }

void DrivingButton::describe(TypeBuilder<DrivingButton>& t) {
    t.field("pressing", &DrivingButton::pressing);
    t.field("buttonType", &DrivingButton::buttonType);
    t.field("steer", &DrivingButton::steer);
    t.field("angle", &DrivingButton::angle);
    t.field("shownAngle", &DrivingButton::shownAngle);
    t.field("gradual", &DrivingButton::gradual);
    t.field("push", &DrivingButton::push);
    t.value("input", [](const DrivingButton& b) { return b.input(); });
}

}  // namespace gd
