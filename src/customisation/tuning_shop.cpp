// The shop's tuning and police operations.
#include "customisation/color_changer.h"

namespace gd {

void ColorChanger::SelectCategory(TuningCategory) {}
void ColorChanger::Upgrade(TuningCategory, int) {}
void ColorChanger::MakePoliceCar() {}
void ColorChanger::DisablePolice() {}
void ColorChanger::UpgradeCarMax() {}
void ColorChanger::restoreTuning() {}

}  // namespace gd
