/*
 * Measures on the ground plane how far a point lies from the road, so that tests can check what
 * stands on or beside it. The asphalt triangles are taken to world space and flattened to x and z;
 * a point inside one is at distance 0, otherwise the nearest triangle edge counts.
 */
#pragma once

#include <algorithm>
#include <limits>

#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/render/render_types.h"

namespace gd::test {

inline float cross2(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

// Clamping t keeps the nearest point on the segment. For p (5, 4), a (0, 0) and b (2, 0), t is 10
// / 4 = 2.5, cut to 1, so the distance is measured from b: 5. The ends must differ, as t divides
// by the squared length.
inline float segmentDistance(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

// Seen from above: 0 on one of the road's asphalt meshes, else the distance to the nearest edge.
inline float distanceFromRoad(const GameObject& road, const glm::vec3& at) {
    const glm::vec2 p(at.x, at.z);
    float best = std::numeric_limits<float>::max();
    for (const GameObject* part : road.children()) {
        if (part->name().rfind("Asphalt", 0) != 0) continue;
        const Mesh& mesh = *part->getComponent<MeshRenderer>()->mesh;
        const glm::mat4 m = part->worldMatrix();
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            glm::vec2 v[3];
            for (int k = 0; k < 3; ++k) {
                const glm::vec4 w =
                    m * glm::vec4(mesh.positions[mesh.indices[i + static_cast<std::size_t>(k)]], 1);
                v[k] = {w.x, w.z};
            }
            const float s0 = cross2(v[1] - v[0], p - v[0]), s1 = cross2(v[2] - v[1], p - v[1]),
                        s2 = cross2(v[0] - v[2], p - v[2]);
            // Either sign is accepted because a triangle may wind both ways once flattened; a zero
            // is a point on the edge line.
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return 0.0f;
            for (int k = 0; k < 3; ++k) best = std::min(best, segmentDistance(p, v[k], v[(k + 1) % 3]));
        }
    }
    // Stays at the largest float when the road has no asphalt triangles.
    return best;
}

}  // namespace gd::test
