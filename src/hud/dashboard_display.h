// The driving screen's dashboard: gauges, texts, lamps and which HUD groups are shown.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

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

    void SetDisplayType(DisplayType type) { displayType = type; }
    static void describe(TypeBuilder<DashboardDisplay>& t);
};

}  // namespace gd
