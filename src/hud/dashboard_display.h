// The driving screen's dashboard: gauges, texts, lamps and which HUD groups are shown.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

class CarController;
class DashboardInputs;
class Dropdown;
class Image;
class Label;
class VehicleManager;

/// Writes the player's car's state into the HUD's texts and lamps after every frame, and shows
/// the HUD groups its display type asks for.
class DashboardDisplay final : public ComponentT<DashboardDisplay> {
  public:
    /// Which HUD groups are shown; the numbers are fixed (photo mode writes them).
    enum class DisplayType { Full = 0, Customization = 1, TopButtonsOnly = 2, Off = 3 };
    DisplayType displayType = DisplayType::Full;

    ObjectRef topButtons;
    ObjectRef controllerButtons;
    ObjectRef gauges;
    ObjectRef customizationMenu;

    Ref<Label> RPMLabel;
    Ref<Label> KMHLabel;  ///< in the unit set
    Ref<Label> GearLabel;
    Ref<Label> recordingLabel;  ///< record or replay under way
    Ref<Image> ABS, ESP, Park, Headlights;
    Ref<Image> leftIndicator, rightIndicator;
    Ref<Image> heatIndicator, fuelIndicator, rpmIndicator;
    Ref<Dropdown> mobileControllers;  ///< the touch control scheme
    ObjectRef SpeedText;              ///< found by its tag, "SpeedText"

    /// The lamps' and arrows' tints.
    static constexpr glm::vec4 kWhite{1, 1, 1, 1};
    static constexpr glm::vec4 kYellow{1, 235.0f / 255, 4.0f / 255, 1};
    static constexpr glm::vec4 kRed{1, 0, 0, 1};
    static constexpr glm::vec4 kGreen{0, 1, 0, 1};
    static constexpr glm::vec4 kWarningLit{1, 0, 0, 1};
    static constexpr glm::vec4 kWarningDark{0.1f, 0, 0, 1};
    static constexpr glm::vec4 kArrowLit{1, 0.5f, 0, 1};
    static constexpr glm::vec4 kArrowDark{0.5f, 0.25f, 0, 1};

    void SetDisplayType(DisplayType type) { displayType = type; }
    /// The touch scheme can be chosen only while touch drives the car.
    void CheckController();

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;
    static void describe(TypeBuilder<DashboardDisplay>& t);

  private:
    VehicleManager& settings();
    void findSpeedText();
    void followPlayerCar();
    void showGroups();
    void showTexts();
    void showRecordState();
    void tintLamps(const CarController& car);
    void tintArrows();
    Ref<DashboardInputs> m_inputs;  // on the same object
    VehicleManager* m_settings = nullptr;
    int m_subscription = 0;
};

}  // namespace gd
