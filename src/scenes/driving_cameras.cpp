#include "scenes/driving_cameras.h"

#include <string>

#include "content/ui_kit.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "state/cash.h"
#include "world/speed_cams.h"

// Set by the build for the whole game; a drive started without the garage (a script's
// load-scene 1) initialises the advertising service with the same game as the garage would.
#ifndef GD_ADS_GAME_ID
#error "GD_ADS_GAME_ID comes from src/CMakeLists.txt"
#endif

namespace gd {

namespace {

// Across the whole road and its verges, tall enough for any car, and long enough that even the
// fastest car spends a few physics steps inside (250 km/h is 1.2 m a step).
constexpr glm::vec3 kVolumeSize{22.0f, 6.0f, 6.0f};
constexpr glm::vec4 kPaid{0.35f, 0.95f, 0.35f, 1.0f};
constexpr float kPopupFont = 72.0f;
// At the upper centre, below the rear view and the odometer under it.
constexpr glm::vec2 kPopupAt{0.0f, 170.0f};
constexpr glm::vec2 kPopupSize{560.0f, 100.0f};

// Each pole's camera, in the order the map numbers the poles up the straight: the slowest first,
// where a drive from the start meets it.
struct CameraSite {
    const char* name;
    int pole;
    bool SpeedCams::*flag;
};
constexpr CameraSite kCameraSites[] = {
    {"SpeedCam80", 1, &SpeedCams::speedcam_80},
    {"SpeedCam140", 2, &SpeedCams::speedcam_140},
    {"SpeedCam200", 3, &SpeedCams::speedcam_200},
};

// The balance under PAUSE, left of the minimap, as the garage shows it. The wallet itself sits on an object
// of its own: hiding the HUD (photo mode, a display type) must not leave a camera without a wallet.
void addWallet(Scene& scene, GameObject& hud) {
    GameObject& money = ui::label(scene, hud, "MoneyText", {{1, 1}, {-520, -150}, {360, 80}}, "0$", 60,
                                  TextAlign::Right, ui::kAccent);
    money.getComponent<Label>()->bold = true;
    auto& cash = scene.createObject("Wallet").addComponent<Cash>();
    cash.MoneyText = ObjectRef(money);
    cash.gameId = GD_ADS_GAME_ID;
}

// A hidden panel at the upper centre whose label carries the message.
GameObject& notice(Scene& scene, GameObject& hud, const std::string& name, const std::string& text,
                   const glm::vec4& color) {
    GameObject& o = ui::panel(scene, hud, name, {{0.5f, 0.5f}, kPopupAt, kPopupSize});
    o.getComponent<Image>()->raycastTarget = false;
    o.getComponent<Image>()->cornerRadius = 20.0f;
    auto& label = o.addComponent<Label>();
    label.text = text;
    label.fontSize = kPopupFont;
    label.color = color;
    label.bold = true;
    o.hide();
    return o;
}

}  // namespace

void addSpeedCameras(Scene& scene, GameObject& hud) {
    addWallet(scene, hud);
    GameObject& cashText = notice(scene, hud, "Cashtext", "", kPaid);
    GameObject& tooSlow = notice(scene, hud, "TooSlowText", "TOO SLOW", ui::kWarning);
    for (const CameraSite& site : kCameraSites) {
        const GameObject* pole = scene.find("SpeedCamPole" + std::to_string(site.pole));
        if (!pole) continue;
        // Across the road at the pole, facing the way the straight is driven (the map's +Z).
        GameObject& volume = scene.createObject(site.name);
        // The volume's object stands on the road, so a script's teleport to it lands on the road.
        volume.setPosition({0.0f, pole->position().y, pole->position().z});
        auto& box = volume.addComponent<BoxCollider>();
        box.setSize(kVolumeSize);
        box.setCenter({0.0f, kVolumeSize.y / 2, 0.0f});
        box.setTrigger(true);
        auto& cam = volume.addComponent<SpeedCams>();
        cam.*site.flag = true;
        cam.Cashtext = ObjectRef(cashText);
        cam.TooSlowText = ObjectRef(tooSlow);
    }
}

}  // namespace gd
