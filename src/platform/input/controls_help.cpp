/*
 * Supplies the help texts as one fixed table, built on the first call and handed out by reference
 * after that.
 */
#include "platform/input/controls_help.h"

namespace gd {

const std::vector<ControlHelp>& controlsHelp() {
    // A row with empty keys continues the one above, so the three after "Gamepad" belong to the
    // pad. These texts are display only: a key moved in the tables of `sdl_input.cpp` has to be
    // changed here by hand too.
    static const std::vector<ControlHelp> rows = {
        {"W / Up", "accelerate"},
        {"S / Down", "brake, reverse"},
        {"A D / Left Right", "steer; browse cars in the garage"},
        {"Enter", "select the car, confirm"},
        {"Space", "handbrake"},
        {"E", "horn"},
        {"C", "change camera"},
        {"L", "lights"},
        {"R", "reset the car"},
        {"Q", "siren on or off (police car)"},
        {"P / Esc", "pause menu"},
        {"K", "cruise control on or off"},
        {"Shift / Ctrl", "gear up, gear down (manual gearbox)"},
        {"Z / X", "left, right indicator"},
        {"V", "hazard lights"},
        {"F1 / H", "show or hide this help"},
        {"F11", "full screen"},
        {"F12", "screenshot"},
        // Short rows for the pad: the panel may be cut into two columns.
        {"Gamepad", "RT gas, LT brake, left stick steers"},
        {"", "A handbrake, B horn, Y camera"},
        {"", "X lights, D-pad up cruise control"},
        {"", "LB / RB gear down, up"},
        {"Mouse / touch", "press the buttons on the screen"},
    };
    return rows;
}

}  // namespace gd
