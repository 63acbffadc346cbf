// The driving settings of the options panel: the speed unit and the touch control scheme.
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

class Button;
class Dropdown;

/// The speed unit the dashboard shows, saved under "speedunit" (0 km/h, 1 mph) and set again
/// when the scene starts.
class SpeedUnitSetting final : public ComponentT<SpeedUnitSetting> {
  public:
    Ref<Button> KMHButton;  ///< highlighted while km/h is chosen
    Ref<Button> MPHButton;  ///< highlighted while mph is chosen
    void SetKMH();
    void SetMPH();
    void start() override;
    static void describe(TypeBuilder<SpeedUnitSetting>& t);

  private:
    void apply(int unit);
};

/// The touch control scheme: the steering wheel, or left and right buttons in its place. The
/// choice comes from the `mobileControllers` dropdown.
class MobileControlScheme final : public ComponentT<MobileControlScheme> {
  public:
    enum class Scheme { SteeringWheel = 0, Buttons = 1 };
    Ref<Dropdown> mobileControllers;
    ObjectRef SteeringWheel;  ///< the wheel control
    ObjectRef SteerButtons;   ///< the group holding the left and right buttons
    /// Shows the scheme the dropdown names.
    void ChangeScheme();
    void SetSteeringWheel();  ///< chooses the wheel, as the dropdown does
    void SetButtons();        ///< chooses the left and right buttons
    void start() override;
    static void describe(TypeBuilder<MobileControlScheme>& t);
};

}  // namespace gd
