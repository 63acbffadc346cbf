// The shop's appearance operations: colours, tints, paintjobs, finish, LEDs and horns.
#include "customisation/color_changer.h"

namespace gd {

void ColorChanger::SetColorCar(ShopColor) {}
void ColorChanger::SetColorRims(ShopColor) {}
void ColorChanger::SetWindows(Tint) {}
void ColorChanger::SetPaintjob(int) {}
void ColorChanger::SetGlossy() {}
void ColorChanger::SetMatte() {}
void ColorChanger::SetLed(int) {}
void ColorChanger::SetHorn(int) {}
void ColorChanger::NextHorn(int) {}
void ColorChanger::BackHorn(int) {}
void ColorChanger::restoreAppearance() {}

}  // namespace gd
