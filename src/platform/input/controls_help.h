// The controls as a player reads them: the help overlay and the options panel list these.
#pragma once

#include <vector>

namespace gd {

/// One line of the desktop controls.
struct ControlHelp {
    const char* keys;
    const char* what;
};

/// The desktop and gamepad controls, in the order they are listed.
const std::vector<ControlHelp>& controlsHelp();

}  // namespace gd
