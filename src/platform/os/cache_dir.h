#pragma once

#include <string>

namespace gd {

/// Where the game keeps files it can rebuild (compiled shaders): $XDG_CACHE_HOME/garage-drive,
/// default ~/.cache/garage-drive; empty when there is no home to put it in.
std::string cacheFolder();

}  // namespace gd
