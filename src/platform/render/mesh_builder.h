#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/render_types.h"

namespace gd {

/// Appends triangles to a mesh following the winding rule of render_types.h (clockwise seen
/// from the front), so procedural shapes face the right way without thinking about it.
class MeshBuilder {
  public:
    MeshBuilder() = default;
    /// Vertex colour for the shapes added from now on.
    MeshBuilder& color(const glm::vec4& c) {
        m_color = c;
        return *this;
    }
    /// Adds a vertex and returns its index.
    std::uint32_t vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv);
    /// A triangle of existing vertices, given clockwise as seen from its front.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// A flat quad; corners clockwise seen from the front: bottom-left, top-left, top-right, bottom-right.
    void quad(const glm::vec3& bl, const glm::vec3& tl, const glm::vec3& tr, const glm::vec3& br);
    /// An axis-aligned box centred on `center`, faces pointing out.
    void box(const glm::vec3& center, const glm::vec3& size);
    /// A UV sphere, faces pointing out.
    void sphere(const glm::vec3& center, float radius, int segments = 16, int rings = 10);
    /// A cylinder along +Y from `base`, capped, faces pointing out.
    void cylinder(const glm::vec3& base, float radius, float height, int segments = 16);
    /// A flat rectangle in the XZ plane facing +Y, with `tiles` texture repeats, as a grid of
    /// `cells` quads (so lamps, lit per vertex, make pools of light on it).
    void ground(const glm::vec3& center, const glm::vec2& size, const glm::vec2& tiles = glm::vec2(1.0f),
                const glm::ivec2& cells = glm::ivec2(1));
    /// The mesh built so far (moves it out).
    std::shared_ptr<Mesh> build();
    /// Triangles added so far.
    std::size_t triangles() const { return m_mesh.indices.size() / 3; }

  private:
    Mesh m_mesh;
    glm::vec4 m_color{1.0f};
};

}  // namespace gd
