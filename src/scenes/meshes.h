#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace gd::meshes {

/// An axis-aligned box centred on `centre`, with outward normals.
std::shared_ptr<Mesh> box(const glm::vec3& size, const glm::vec3& centre = glm::vec3(0.0f));
/// Appends a box to `mesh` (for building one mesh out of many parts).
void addBox(Mesh& mesh, const glm::vec3& size, const glm::vec3& centre,
            const glm::vec4& color = glm::vec4(1.0f));

/// A plain material of one colour.
std::shared_ptr<Material> material(const std::string& name, const glm::vec4& color, float glossiness = 0.5f);

}  // namespace gd::meshes
