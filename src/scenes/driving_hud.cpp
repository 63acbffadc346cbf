#include "scenes/driving_hud.h"

#include "platform/core/scene.h"
#include "scenes/ui_kit.h"

namespace gd {

namespace {
constexpr float kFirstRowY = -150.0f;  // below the panel's title
constexpr float kRowPitch = 110.0f;
constexpr glm::vec2 kRowSize{900.0f, 90.0f};
}  // namespace

GameObject& optionRow(Scene& scene, OptionRow row, const std::string& name, const std::string& caption) {
    GameObject* options = scene.find("OptionsPanel");
    if (!options) throw SceneError("the options panel is built before its rows");
    const float y = kFirstRowY - kRowPitch * static_cast<float>(row);
    GameObject& r = ui::group(scene, *options, name, {{0.5f, 1}, {0, y}, kRowSize});
    ui::label(scene, r, "Caption", {{0, 0.5f}, {220, 0}, {420, kRowSize.y}}, caption, 38, TextAlign::Left);
    return r;
}

}  // namespace gd
