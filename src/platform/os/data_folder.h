#pragma once

#include <string>

namespace gd {

/// Where the game keeps files of its own (the save, screenshots): `$XDG_DATA_HOME/garage-drive`,
/// or `~/.local/share/garage-drive`. A relative XDG_DATA_HOME is ignored, as the XDG rules say.
/// Empty when there is no home to put it in.
std::string dataFolder();

/// Where the game keeps files it can rebuild (compiled shaders): `$XDG_CACHE_HOME/garage-drive`,
/// or `~/.cache/garage-drive`; empty when there is no home to put it in.
std::string cacheFolder();

}  // namespace gd
