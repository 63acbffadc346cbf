#include "platform/os/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace gd {

namespace {

namespace fs = std::filesystem;

// `$variable`, or `home/fallback`; a relative `$variable` is ignored, as the XDG rules say.
// Empty when neither the variable nor a home folder is known.
fs::path xdgBase(const char* variable, const fs::path& fallback) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg && fs::path(xdg).is_absolute()) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / fallback;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir)
        return fs::path(user->pw_dir) / fallback;
    return {};
}

}  // namespace

std::string dataFolder() {
    // Without a base, the folder would be the current one: a save there is lost with the next `cd`.
    const fs::path base = xdgBase("XDG_DATA_HOME", fs::path(".local") / "share");
    return base.empty() ? std::string() : (base / "garage-drive").string();
}

std::string cacheFolder() {
    const fs::path base = xdgBase("XDG_CACHE_HOME", ".cache");
    return base.empty() ? std::string() : (base / "garage-drive").string();
}

}  // namespace gd
