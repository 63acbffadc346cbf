/*
 * Takes the base folder from the first source that gives one (the XDG variable, HOME, then the
 * password database) and appends the game's folder name without creating anything on disk.
 */
#include "platform/os/cache_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace gd {

std::string cacheFolder() {
    namespace fs = std::filesystem;
    fs::path base;
    // The XDG rules say a relative XDG_CACHE_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".cache";
    } else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir) {
        base = fs::path(user->pw_dir) / ".cache";
    } else {
        // Leaving here keeps an empty base from becoming the relative path garage-drive.
        return {};
    }
    return (base / "garage-drive").string();
}

}  // namespace gd
