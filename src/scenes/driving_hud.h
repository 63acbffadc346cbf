// What the pieces of the driving screen share while the gameplay scene is built.
#pragma once

#include <string>

namespace gd {

class GameObject;
class Scene;

/// The rows of the options panel, one per setting, top to bottom.
enum class OptionRow { SpeedUnits, ControlScheme, Pedals, Gearbox, FrameTime, Season };

/// A row of the options panel ("OptionsPanel"): a caption on the left; the row's controls go on
/// its right half (x from 0 to 440, centred on y 0, 90 high). Returns the row, named `name`.
GameObject& optionRow(Scene& scene, OptionRow row, const std::string& name, const std::string& caption);

}  // namespace gd
