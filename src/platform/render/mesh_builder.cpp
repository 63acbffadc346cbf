/*
 * Builds meshes from simple shapes by appending to one growing mesh. The shapes all end in
 * vertex(), which stores a point and returns its index, and triangle(), which joins such indices.
 * The box and the cylinder repeat positions along sharp edges so that each side keeps its own
 * normal, while the sphere and the ground share grid vertices between neighbouring triangles.
 * build() hands the result over and leaves the builder empty for the next mesh.
 */
#include "platform/render/mesh_builder.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace gd {

std::uint32_t MeshBuilder::vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    // The four arrays grow in step, so one index reads the same vertex in all of them.
    m_mesh.positions.push_back(p);
    m_mesh.normals.push_back(n);
    m_mesh.uvs.push_back(uv);
    m_mesh.colors.push_back(m_color);
    return static_cast<std::uint32_t>(m_mesh.positions.size() - 1);
}

// Indices count from the start of the whole mesh and are not checked here, so they must come from
// vertex() calls made since the last build().
void MeshBuilder::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
}

void MeshBuilder::quad(const glm::vec3& bl, const glm::vec3& tl, const glm::vec3& tr, const glm::vec3& br) {
    // The left edge crossed with the bottom edge points out of the front: +Y crossed with +X gives
    // -Z, towards a viewer looking along +Z. The edges must not be zero or parallel, or there is
    // no direction to normalize.
    const glm::vec3 n = glm::normalize(glm::cross(tl - bl, br - bl));
    const auto a = vertex(bl, n, {0, 0});
    const auto b = vertex(tl, n, {0, 1});
    const auto c = vertex(tr, n, {1, 1});
    const auto d = vertex(br, n, {1, 0});
    triangle(a, b, c);
    triangle(a, c, d);
}

void MeshBuilder::box(const glm::vec3& c, const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    // Turns a sign per axis into a corner: with c at the origin and size (2, 4, 6), p(1, -1, 1) is
    // (1, -2, 3).
    auto p = [&](float x, float y, float z) { return c + glm::vec3(x * h.x, y * h.y, z * h.z); };
    // Each face listed as seen from outside: bottom-left, top-left, top-right, bottom-right.
    quad(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1));  // back (-Z)
    quad(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1));      // front (+Z)
    quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1));  // left (-X)
    quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1));      // right (+X)
    quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1));      // top (+Y)
    quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1));  // bottom (-Y)
}

void MeshBuilder::sphere(const glm::vec3& center, float radius, int segments, int rings) {
    // Other shapes may already be in the mesh, so the grid's indices start from this offset.
    const auto first = static_cast<std::uint32_t>(m_mesh.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / rings;
        const float phi = v * glm::pi<float>();
        // The extra column lies on the first one but has u = 1, so the texture does not run
        // backwards across the seam. 16 segments and 10 rings make 11 rows of 17, or 187 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments;
            const float theta = u * glm::two_pi<float>();
            const glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi),
                              std::sin(phi) * std::sin(theta));
            vertex(center + n * radius, n, {u, v});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 16 segments, r = 1 and s = 2 give a = first + 19 and b = first + 36, one ring
            // higher.
            const std::uint32_t a = first + r * row + s;
            const std::uint32_t b = a + row;
            // Rings climb from the south pole and theta turns from +X towards +Z, so seen
            // from outside a → b → b+1 runs clockwise.
            triangle(a, b, b + 1);
            triangle(a, b + 1, a + 1);
        }
}

void MeshBuilder::cylinder(const glm::vec3& base, float radius, float height, int segments) {
    const glm::vec3 up(0, 1, 0);
    for (int s = 0; s < segments; ++s) {
        const float t0 = glm::two_pi<float>() * s / segments;
        const float t1 = glm::two_pi<float>() * (s + 1) / segments;
        const glm::vec3 d0(std::cos(t0), 0, std::sin(t0));
        const glm::vec3 d1(std::cos(t1), 0, std::sin(t1));
        // The side normals point straight out from the axis, so neighbouring segments agree at
        // their shared edge and the lighting looks round.
        const auto a = vertex(base + d0 * radius, d0, {0, 0});
        const auto b = vertex(base + d0 * radius + up * height, d0, {0, 1});
        const auto c = vertex(base + d1 * radius + up * height, d1, {1, 1});
        const auto d = vertex(base + d1 * radius, d1, {1, 0});
        triangle(a, b, c);
        triangle(a, c, d);
        // Caps: seen from above, +X → +Z turns clockwise in left-handed axes.
        const auto tc = vertex(base + up * height, up, {0.5f, 0.5f});
        const auto t0v = vertex(base + d0 * radius + up * height, up, {0, 0});
        const auto t1v = vertex(base + d1 * radius + up * height, up, {1, 0});
        // The two caps run in opposite directions. For d0 = +X and d1 = +Z, going centre, t1, t0
        // faces +Y, and the bottom's centre, t0, t1 faces -Y.
        triangle(tc, t1v, t0v);
        const auto bc = vertex(base, -up, {0.5f, 0.5f});
        const auto b0v = vertex(base + d0 * radius, -up, {0, 0});
        const auto b1v = vertex(base + d1 * radius, -up, {1, 0});
        triangle(bc, b0v, b1v);
    }
}

void MeshBuilder::ground(const glm::vec3& c, const glm::vec2& size, const glm::vec2& tiles,
                         const glm::ivec2& cells) {
    // At least one cell per axis, which also keeps the divisions below away from zero.
    const glm::ivec2 n = glm::max(cells, glm::ivec2(1));
    const glm::vec3 up(0, 1, 0);
    const auto first = static_cast<std::uint32_t>(m_mesh.positions.size());
    for (int z = 0; z <= n.y; ++z)
        for (int x = 0; x <= n.x; ++x) {
            const glm::vec2 f(static_cast<float>(x) / n.x, static_cast<float>(z) / n.y);
            vertex(c + glm::vec3((f.x - 0.5f) * size.x, 0, (f.y - 0.5f) * size.y), up, f * tiles);
        }
    // Cells (2, 3) give rows of 3 vertices, so the cell at x = 1, z = 2 has a = first + 7 and b =
    // first + 10.
    const auto row = static_cast<std::uint32_t>(n.x + 1);
    for (int z = 0; z < n.y; ++z)
        for (int x = 0; x < n.x; ++x) {
            // Seen from above with +Z up the screen: bottom-left, top-left, top-right, bottom-right.
            const std::uint32_t a = first + z * row + x;
            const std::uint32_t b = a + row;
            triangle(a, b, b + 1);
            triangle(a, b + 1, a + 1);
        }
}

std::shared_ptr<Mesh> MeshBuilder::build() {
    auto m = std::make_shared<Mesh>(std::move(m_mesh));
    // A moved-from mesh has no promised contents, so it is reset before reuse. The current colour
    // is kept.
    m_mesh = Mesh{};
    return m;
}

}  // namespace gd
