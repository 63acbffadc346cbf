#include "world/time_controller.h"

#include <algorithm>

#include "customisation/vehicle_controller.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/render_types.h"

namespace gd {

namespace {

constexpr float kDawnStart = 0.23f;  // the first light
constexpr float kSunrise = 0.25f;    // full light from here
constexpr float kDuskStart = 0.73f;  // the light starts to go
constexpr float kSunset = 0.75f;     // dark from here
constexpr float kFadeRate = 50.0f;   // 1 / the fade's share of the day
constexpr float kDegreesPerDay = 360.0f;
constexpr float kMidnightPitch = -90.0f;  // straight up from below the ground
constexpr float kSunYaw = 170.0f;

// The rear lamps' glow while the headlights are on: a dim red, well short of the brake lights'.
constexpr glm::vec3 kTailGlow{0.55f, 0.02f, 0.02f};

}  // namespace

float TimeController::daylight(float t) {
    float f = 0.0f;
    if (t <= kDawnStart || t >= kSunset)
        f = 0.0f;
    else if (t <= kSunrise)
        f = (t - kDawnStart) * kFadeRate;
    else if (t < kDuskStart)
        f = 1.0f;
    else
        f = 1.0f - (t - kDuskStart) * kFadeRate;
    return std::clamp(f, 0.0f, 1.0f);
}

void TimeController::start() {
    if (Light* l = sun.get()) sunInitialIntensity = l->intensity;
}

void TimeController::UpdateSun() {
    Light* l = sun.get();
    if (!l) return;
    l->gameObject().setLocalEulerDegrees({currentTimeOfDay * kDegreesPerDay + kMidnightPitch, kSunYaw, 0.0f});
    l->intensity = daylight(currentTimeOfDay) * sunInitialIntensity;
}

void TimeController::update() {
    UpdateSun();
    currentTimeOfDay += (static_cast<float>(time().deltaTime) / secondsInFullDay) * timeMultiplier;
    // The part beyond a whole day is dropped: each day starts at exactly midnight.
    if (currentTimeOfDay >= 1.0f) currentTimeOfDay = 0.0f;
}

void TimeController::describe(TypeBuilder<TimeController>& t) {
    t.op("UpdateSun", [](TimeController& c) { c.UpdateSun(); });
    t.field("secondsInFullDay", &TimeController::secondsInFullDay);
    t.field("currentTimeOfDay", &TimeController::currentTimeOfDay);
    t.field("timeMultiplier", &TimeController::timeMultiplier);
    t.field("sunInitialIntensity", &TimeController::sunInitialIntensity);
}

void CarLightsAtNight::update() {
    const TimeController* clock = day.get();
    if (!clock) return;
    const bool nowDark = TimeController::daylight(clock->currentTimeOfDay) <= 0.0f;
    GameObject* player = scene().findWithTag(kPlayerTag);
    VehicleController* car = player ? player->getComponent<VehicleController>() : nullptr;
    if (!car) return;
    // Only at sunset and sunrise, and for a car newly spawned: a driver who switched the lights
    // in between keeps the choice.
    if (car != m_car.get() || nowDark != dark) car->setLights(nowDark, car->highBeamHeadLightsOn && nowDark);
    dark = nowDark;
    m_car = car;
    if (GameObject* tail = player->findChild("TailLightLenses"))
        if (auto* r = tail->getComponent<MeshRenderer>(); r && !r->materials.empty() && r->materials[0]) {
            const bool lit = car->lowBeamHeadLightsOn || car->highBeamHeadLightsOn;
            r->materials[0]->emission = lit ? kTailGlow : glm::vec3(0.0f);
        }
}

void CarLightsAtNight::describe(TypeBuilder<CarLightsAtNight>& t) {
    t.field("dark", &CarLightsAtNight::dark);
}

}  // namespace gd
