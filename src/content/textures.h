#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace gd::textures {

/// A w×h picture whose every pixel, row by row from the top, is what `colour(x, y)` gives
/// (rgb, and alpha in a), held to 0..1.
template <class Colour>
std::shared_ptr<Texture> paint(int w, int h, Colour colour) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec4 c = glm::clamp(glm::vec4(colour(x, y)), glm::vec4(0.0f), glm::vec4(1.0f));
            const std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
            for (int k = 0; k < 4; ++k) t->rgba[i + k] = static_cast<std::uint8_t>(c[k] * 255.0f);
        }
    return t;
}

/// A square picture of a round thing (a dial, a face): `colour` takes each pixel's centre as a
/// point in -1..1 with y up; the picture does not repeat.
template <class Colour>
std::shared_ptr<Texture> paintRound(int size, Colour colour) {
    const float c = static_cast<float>(size) * 0.5f;
    auto t = paint(size, size, [&](int x, int y) {
        return colour(
            glm::vec2((static_cast<float>(x) + 0.5f - c) / c, (c - (static_cast<float>(y) + 0.5f)) / c));
    });
    t->repeat = false;
    return t;
}

/// Asphalt with white edge lines and a dashed centre line; u runs across the road, v along it.
std::shared_ptr<Texture> road(bool winter = false);
/// Grass (or snow) with a little noise so large fields do not look flat.
std::shared_ptr<Texture> grass(bool winter = false);
/// A building front: rows of windows on a wall colour.
std::shared_ptr<Texture> facade(const glm::vec3& wall, const glm::vec3& glass, std::uint32_t seed);
/// Leaves for tree crowns and bushes.
std::shared_ptr<Texture> foliage(const glm::vec3& base, bool winter = false, std::uint32_t seed = 1);

/// A steering wheel seen from the driver's seat, on a clear background: `spokes` spokes, a rim
/// of `rim` colour and a badge of `badge` colour in the hub.
std::shared_ptr<Texture> steeringWheel(int spokes, const glm::vec3& rim, const glm::vec3& badge,
                                       bool flatBottom);

/// Paintjob `k` (1..5: twin stripes, flames, camouflage, checks, a race number with a band),
/// drawn for the car body's wrap: u runs from the rear bumper (0) to the nose (1), v round the
/// body from the left sill (0) over the left shoulder (0.25), the middle of the top (0.5) and
/// the right shoulder (0.75) to the right sill (1).
std::shared_ptr<Texture> paintjob(int k);
/// Makes `t` paintjob `k`, painted when it is first drawn (`Texture::painter`): each shop holds
/// all five, and most runs show one or none.
void paintjobWhenDrawn(Texture& t, int k);

}  // namespace gd::textures
