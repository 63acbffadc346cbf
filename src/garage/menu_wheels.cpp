#include "garage/menu_wheels.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace gd {

namespace {

constexpr int kGarageBuildIndex = 0;

struct WheelPose {
    const char* name;
    bool MenuWheels::*flag;
    float yawOffset;  // degrees
};
constexpr WheelPose kPoses[] = {
    {"leftwheel", &MenuWheels::leftwheel, 10.0f},
    {"rightwheel", &MenuWheels::rightwheel, 180.0f},
    {"leftwheelb", &MenuWheels::leftwheelb, 180.0f},
    {"rightwheelb", &MenuWheels::rightwheelb, 180.0f},
    {"rightwheelc", &MenuWheels::rightwheelc, -180.0f},
    {"rightwheelabc", &MenuWheels::rightwheelabc, 20.0f},
    {"rightwheelabccc", &MenuWheels::rightwheelabccc, 150.0f},
};

}  // namespace

void MenuWheels::awake() {
    if (scene().buildIndex() != kGarageBuildIndex) return;
    GameObject& o = gameObject();
    for (const WheelPose& pose : kPoses) {
        if (!(this->*pose.flag)) continue;
        // The engine composes yaw, then pitch, then roll; read the angles back in that order.
        float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
        glm::extractEulerAngleYXZ(glm::mat4_cast(o.rotation()), yaw, pitch, roll);
        // The new yaw is the wheel's height plus the offset, whatever its yaw was.
        const float newYaw = glm::radians(o.position().y + pose.yawOffset);
        o.setRotation(glm::quat_cast(glm::eulerAngleYXZ(newYaw, pitch, roll)));
    }
}

void MenuWheels::describe(TypeBuilder<MenuWheels>& t) {
    for (const WheelPose& pose : kPoses) t.field(pose.name, pose.flag);
}

}  // namespace gd
