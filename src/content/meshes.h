#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace gd {
class Scene;
}

// What the game's meshes are dressed and lit with; the shapes themselves are in
// platform/render/mesh_builder.h.
namespace gd::meshes {

/// The scene's sun (a directional light named "Sun") and its Environment, whose ambient light
/// follows the sun; returns the Environment for the caller's sky and fog settings.
Environment& sunAndSky(Scene& scene, const glm::vec3& sunEulerDegrees, float intensity,
                       const glm::vec3& ambient);

/// A plain material of one colour.
std::shared_ptr<Material> material(const std::string& name, const glm::vec4& color, float glossiness = 0.5f);

}  // namespace gd::meshes
