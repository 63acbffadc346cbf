#include "platform/os/screen_capture.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <SDL.h>

#include <stb_image_write.h>

namespace gd {

bool writePng(const std::string& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (size.x <= 0 || size.y <= 0 || rgba.size() < static_cast<std::size_t>(size.x) * size.y * 4) {
        error = "no picture to save";
        return false;
    }
    const std::filesystem::path path(file);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    errno = 0;
    if (!stbi_write_png(file.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
        // The file's opening is what fails in practice; its errno says why in words.
        const int cause = errno;
        error = "cannot write " + file + (cause ? std::string(" (") + std::strerror(cause) + ")" : "");
        return false;
    }
    return true;
}

std::string screenshotFileName(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &tm);
    for (int n = 1;; ++n) {
        std::filesystem::path p = std::filesystem::path(folder) /
                                  ("garage-drive-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
        // A folder that cannot be looked into reads as free: the write then fails and says why.
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) return p.string();
    }
}

glm::ivec2 displaySize() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return {0, 0};
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return {0, 0};
    return {mode.w, mode.h};
}

}  // namespace gd
