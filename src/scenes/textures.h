#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace gd::textures {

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

}  // namespace gd::textures
