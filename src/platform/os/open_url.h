#pragma once

#include <string>

namespace gd {

/// Whether `url` may be handed to the desktop: http or https, a host, and no spaces or control
/// characters (so it cannot be read as an option or as several arguments).
bool isOpenableUrl(const std::string& url);

/// Opens a web address in the player's browser through SDL. Returns false, with the reason in
/// `error`, for an address that is not http(s) or when the desktop cannot open it.
bool openUrl(const std::string& url, std::string& error);

}  // namespace gd
