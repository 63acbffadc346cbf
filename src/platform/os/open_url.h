#pragma once

#include <string>

namespace gd {

/// Whether `url` may be handed to the desktop: http or https, a host, and no spaces or control
/// characters (so it cannot be read as an option or as several arguments).
bool isOpenableUrl(const std::string& url);

/// Opens a web address in the player's browser with xdg-open (no shell involved). Returns
/// false, with the reason in `error`, for an address that is not http(s) or when it cannot start.
bool openUrl(const std::string& url, std::string& error);

}  // namespace gd
