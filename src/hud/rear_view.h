#pragma once

#include "customisation/rear_view_switches.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// The HUD panel showing the rear camera's picture, switched by the reverse gear.
class ActiateBackCamUI final : public ComponentT<ActiateBackCamUI>, public RearViewPicture {
  public:
    ObjectRef BackCam_RenderTex;  ///< the rear-view panel
    /// Shows the rear-view panel.
    void Activateit() override;
    /// Hides it.
    void Dectivateit() override;
    static void describe(TypeBuilder<ActiateBackCamUI>& t);
};

/// The rear camera on the car, switched by the reverse gear.
class ActivateBackCamCAR final : public ComponentT<ActivateBackCamCAR>, public RearCamera {
  public:
    ObjectRef Back_Cam;  ///< the rear camera
    /// Switches the rear camera on.
    void ActivateIt() override;
    /// Switches it off.
    void DectivateIt() override;
    void onCloned(const CloneMap& map) override;
    static void describe(TypeBuilder<ActivateBackCamCAR>& t);
};

/// Offers the cabin-light buttons only in the cockpit view, as saved under "cam".
class Interior final : public ComponentT<Interior>, public CockpitOffer {
  public:
    ObjectRef CabinLightButtons;  ///< the cabin-light buttons
    /// "cam" 1 shows the buttons, 2 hides them, anything else leaves them.
    void CheckInterior() override;
    static void describe(TypeBuilder<Interior>& t);
};

}  // namespace gd
