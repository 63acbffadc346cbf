/*
 * Makes plain materials and box geometry, where addBox appends to whatever a mesh already holds so
 * that several parts can share one mesh, and box runs it on an empty one.
 */
#include "scenes/meshes.h"

namespace gd::meshes {

void addBox(Mesh& m, const glm::vec3& size, const glm::vec3& c, const glm::vec4& color) {
    const glm::vec3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes with u × v = -normal, so that the triangles
    // below wind clockwise as seen from outside on a left-handed screen (our front-face rule).
    struct Face {
        glm::vec3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        // Taken before this face's corners go in, so that its indices point at them: the second
        // face of an empty mesh starts at 4 and gives 4, 6, 5, 4, 7, 6.
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        // The products work per axis: for size (2, 4, 6) the +X face lies 1 from the centre, with
        // du = (0, 0, 3) and dv = (0, 2, 0).
        const glm::vec3 centre = c + f.n * h;
        const glm::vec3 du = f.u * h, dv = f.v * h;
        const glm::vec3 corners[4] = {centre - du - dv, centre + du - dv, centre + du + dv, centre - du + dv};
        const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            m.positions.push_back(corners[i]);
            m.normals.push_back(f.n);
            m.uvs.push_back(uvs[i]);
            m.colors.push_back(color);
        }
        for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + i);
    }
    ++m.version;
}

std::shared_ptr<Mesh> box(const glm::vec3& size, const glm::vec3& centre) {
    auto m = std::make_shared<Mesh>();
    addBox(*m, size, centre);
    return m;
}

std::shared_ptr<Material> material(const std::string& name, const glm::vec4& color, float glossiness) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->glossiness = glossiness;
    return m;
}

}  // namespace gd::meshes
