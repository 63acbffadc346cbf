#pragma once

#include <string>

namespace gd {

/// Where the game keeps files of its own (the save, screenshots): `$XDG_DATA_HOME/garage-drive`,
/// or `~/.local/share/garage-drive`. A relative XDG_DATA_HOME is ignored, as the XDG rules say.
std::string dataFolder();

}  // namespace gd
