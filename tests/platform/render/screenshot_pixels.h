// Reading a screenshot back the way a test looks at it: what share of a region shows something.
#pragma once

#include <stb_image.h>

#include <glm/glm.hpp>
#include <string>

namespace gd::test {

/// Share of the pixels of the PNG `file` inside `r` (x, y, width, height in image pixels) that
/// `is` accepts (it gets a pointer to one RGBA pixel); -1 when the file cannot be read.
template <class Pred>
float pixelShare(const std::string& file, glm::ivec4 r, Pred is) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px) return -1.0f;
    int hit = 0, all = 0;
    for (int y = r.y; y < r.y + r.w && y < h; ++y)
        for (int x = r.x; x < r.x + r.z && x < w; ++x, ++all)
            if (is(px + 4 * (y * w + x))) ++hit;
    stbi_image_free(px);
    return all ? static_cast<float>(hit) / static_cast<float>(all) : -1.0f;
}

}  // namespace gd::test
