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

/// Paintjob `k` (1..5: twin stripes, flames, camouflage, checks, a race number with a band),
/// drawn for the car body's wrap: u runs from the rear bumper (0) to the nose (1), v round the
/// body from the left sill (0) over the left shoulder (0.25), the middle of the top (0.5) and
/// the right shoulder (0.75) to the right sill (1).
std::shared_ptr<Texture> paintjob(int k);

}  // namespace gd::textures
