// The police state of a car as the garage's panel and the driving screen present it.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// Shows a car's police panel and its on or off control from the car's two saved police keys.
/// The two strings are key names ("Car5Police", "Car5PoliceActive"), so one type serves every slot.
class CheckPolice : public ComponentT<CheckPolice> {
  public:
    std::string Car1Police;
    std::string Car1PoliceActive;
    ObjectRef PolicePanel;
    ObjectRef PoliceON;
    ObjectRef PoliceOFF;

    void start() override;
    /// Refresh after a police change; also hides the opposite control.
    void CheckPol();
    void onCloned(const CloneMap& map) override;
    static void describe(TypeBuilder<CheckPolice>& t);
};

/// The same start-up as CheckPolice, without the refresh.
class ActivateButWithstring final : public ComponentT<ActivateButWithstring> {
  public:
    std::string Car1Police;
    std::string Car1PoliceActive;
    ObjectRef PolicePanel;
    ObjectRef PoliceON;
    ObjectRef PoliceOFF;

    void start() override;
    void onCloned(const CloneMap& map) override;
};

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
