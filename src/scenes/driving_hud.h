// What the pieces of the driving screen share while the gameplay scene is built.
#pragma once

#include <string>

namespace gd {

class GameObject;
class Scene;

/// The settings of the options panel, one row each; each belongs to one of its pages.
enum class OptionRow {
    SpeedUnits,
    ControlScheme,
    Pedals,
    Gearbox,
    FrameTime,
    Season,
    Quality,
    MasterVolume,
    EngineVolume,
    EffectsVolume,
};

/// The options panel ("OptionsPanel", hidden until the pause menu opens it) over every other
/// canvas: its title, a tab per page (driving, screen, sound, controls) and the controls list.
void addOptionsPanel(Scene& scene);

/// The player's volumes, set from the save at the scene start, with their rows on the sound page.
void addSoundSettings(Scene& scene);

/// The player's graphics quality (low, default, high), with its row on the screen page.
void addGraphicsSettings(Scene& scene);

/// A row of the options panel on its page: a caption on the left; the row's controls go on its
/// right half (x from 0 to 440, centred on y 0, 90 high). Returns the row, named `name`.
GameObject& optionRow(Scene& scene, OptionRow row, const std::string& name, const std::string& caption);

}  // namespace gd
