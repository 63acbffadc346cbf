#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace gd {

/// Writes RGBA8 pixels (rows top to bottom) to a PNG file; false with the reason in `error`.
bool writePng(const std::string& file, glm::ivec2 size, const std::vector<std::uint8_t>& rgba,
              std::string& error);

/// A file name for a developer screenshot in `folder`: garage-drive-YYYYMMDD-HHMMSS-N.png.
std::string screenshotFileName(const std::string& folder);

/// The size of the display the window is on (or the first one), in pixels; 0×0 without video.
glm::ivec2 displaySize();

}  // namespace gd
