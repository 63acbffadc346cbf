// The police state of a car as the garage's panel and the driving screen present it.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// A car's police panel and its on and off controls, with the names of the car's two saved police
/// keys ("Car5Police", "Car5PoliceActive"), so one type serves every slot. Its start-up only
/// shows: a control the scene had shown stays shown.
class PolicePanelKeys : public Component {
  public:
    std::string Car1Police;
    std::string Car1PoliceActive;
    ObjectRef PolicePanel;
    ObjectRef PoliceON;
    ObjectRef PoliceOFF;

    void start() override;
    void onCloned(const CloneMap& map) override;

  protected:
    PolicePanelKeys() = default;
};

/// The panel with its refresh after a police change, which also hides the opposite control.
class CheckPolice : public ComponentT<CheckPolice, PolicePanelKeys> {
  public:
    void CheckPol();
    static void describe(TypeBuilder<CheckPolice>& t);
};

/// The same start-up, without the refresh.
class ActivateButWithstring final : public ComponentT<ActivateButWithstring, PolicePanelKeys> {};

/// The driving screen's siren-on and siren-off controls.
class SirenTrigger final : public ComponentT<SirenTrigger> {
  public:
    ObjectRef sirenon;
    ObjectRef sirenoff;

    void SirenOn();
    void SirenOff();
    void onCloned(const CloneMap& map) override;
    static void describe(TypeBuilder<SirenTrigger>& t);
};

}  // namespace gd
