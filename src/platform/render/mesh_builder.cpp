/*
 * Builds geometry by appending vertices and indices to a mesh the caller passes in. A shape refers
 * to its vertices by absolute indices, either returned by the push or counted from an offset taken
 * before it started, so what the mesh already held stays valid. Winding is fixed by the order of
 * construction (boxes, spheres, ground) or chosen per triangle from an outward direction (lofts,
 * caps, addQuad). The helpers in the unnamed namespace leave the version alone, so a shape made of
 * many pieces can bump it once.
 */
#include "platform/render/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <glm/gtc/constants.hpp>

namespace gd::meshes {

namespace {

std::uint32_t pushVertex(Mesh& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv,
                         const glm::vec4& c) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(c);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// A triangle of existing vertices, given clockwise as seen from its front.
void pushTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Pushes a triangle wound so that its front faces `outward`.
void pushTriangleFacing(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                        const glm::vec3& outward) {
    // For a clockwise triangle this product points out of the front, so a negative dot means the
    // back faces outward and swapping two corners turns it over. A triangle without area keeps its
    // order.
    const glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
    pushTriangle(m, a, b, c);
}

// The normal comes from three corners, so bl, tl and br must not lie on one line. With tl - bl =
// (0, 2, 0) and br - bl = (2, 0, 0) the cross product is (0, 0, -4), which normalizes to -Z.
void pushClockwiseQuad(Mesh& m, const glm::vec3& bl, const glm::vec3& tl, const glm::vec3& tr,
                       const glm::vec3& br, const glm::vec4& color) {
    // Axis-aligned edges give cross products with -0 components. They light the same as +0, but
    // dropping the sign makes a face added here the same, bit for bit, as one moved in by
    // append(), whose transform drops it: a box is then one box however it got into a mesh.
    const glm::vec3 n = glm::normalize(glm::cross(tl - bl, br - bl)) + glm::vec3(0.0f);
    const auto a = pushVertex(m, bl, n, {0, 0}, color);
    const auto b = pushVertex(m, tl, n, {0, 1}, color);
    const auto c = pushVertex(m, tr, n, {1, 1}, color);
    const auto d = pushVertex(m, br, n, {1, 0}, color);
    pushTriangle(m, a, b, c);
    pushTriangle(m, a, c, d);
}

glm::vec3 centreOf(const Ring& r) {
    glm::vec3 c(0.0f);
    for (auto& p : r) c += p;
    return c / static_cast<float>(r.size());
}

// Closes a ring with a fan round its centre. The rim points are pushed again with the flat normal,
// because reusing the skin's vertices and their smooth normals would blur the edge in the
// lighting.
void cap(Mesh& m, const Ring& ring, const glm::vec3& outward, const glm::vec4& color) {
    const glm::vec3 n = glm::normalize(outward);
    const std::uint32_t centre = pushVertex(m, centreOf(ring), n, {0.5f, 0.5f}, color);
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (auto& p : ring) pushVertex(m, p, n, {0.5f, 0.5f}, color);
    const auto count = static_cast<std::uint32_t>(ring.size());
    for (std::uint32_t i = 0; i < count; ++i)
        pushTriangleFacing(m, centre, first + i, first + (i + 1) % count, n);
}

}  // namespace

void addClockwiseQuad(Mesh& m, const glm::vec3& bl, const glm::vec3& tl, const glm::vec3& tr,
                      const glm::vec3& br, const glm::vec4& color) {
    pushClockwiseQuad(m, bl, tl, tr, br, color);
    ++m.version;
}

void addQuad(Mesh& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
             const glm::vec3& outward, const glm::vec4& color) {
    const glm::vec3 n = glm::normalize(outward);
    const std::uint32_t i0 = pushVertex(m, a, n, {0, 0}, color), i1 = pushVertex(m, b, n, {1, 0}, color),
                        i2 = pushVertex(m, c, n, {1, 1}, color), i3 = pushVertex(m, d, n, {0, 1}, color);
    pushTriangleFacing(m, i0, i1, i2, n);
    pushTriangleFacing(m, i0, i2, i3, n);
    ++m.version;
}

void addBox(Mesh& m, const glm::vec3& size, const glm::vec3& c, const glm::vec4& color) {
    // With size.x = 4 and c.x = 10, the lambda below puts x = -1 at 8 and x = 1 at 12. Sizes must
    // be positive: one negative component turns the faces inward.
    const glm::vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) { return c + glm::vec3(x * h.x, y * h.y, z * h.z); };
    // Each face listed as seen from outside: bottom-left, top-left, top-right, bottom-right.
    pushClockwiseQuad(m, p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), color);  // back (-Z)
    pushClockwiseQuad(m, p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), color);      // front (+Z)
    pushClockwiseQuad(m, p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), color);  // left (-X)
    pushClockwiseQuad(m, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), color);      // right (+X)
    pushClockwiseQuad(m, p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), color);      // top (+Y)
    pushClockwiseQuad(m, p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), color);  // bottom (-Y)
    ++m.version;
}

std::shared_ptr<Mesh> box(const glm::vec3& size, const glm::vec3& centre) {
    auto m = std::make_shared<Mesh>();
    addBox(*m, size, centre);
    return m;
}

void addOrientedBox(Mesh& m, const glm::vec3& size, const glm::vec3& c, const glm::quat& rotation,
                    const glm::vec4& color) {
    // The box is made round the origin in a scratch mesh and moved to c by append(). Only vertices
    // from base onwards are then turned, so parts added earlier keep their place.
    Mesh part;
    addBox(part, size, glm::vec3(0.0f), color);
    const auto base = m.positions.size();
    append(m, part, c);
    for (std::size_t i = base; i < m.positions.size(); ++i) {
        // Turning about c needs c taken off first: with c = (10, 0, 0), the point (11, 0, 0)
        // becomes (1, 0, 0), a quarter turn about Y gives (0, 0, -1), and adding c gives (10, 0,
        // -1).
        m.positions[i] = c + rotation * (m.positions[i] - c);
        m.normals[i] = rotation * m.normals[i];
    }
}

void addSphere(Mesh& m, const glm::vec3& centre, float radius, int segments, int rings,
               const glm::vec4& color) {
    // The grid has one column more than segments: the last repeats the first position with u = 1,
    // so the texture does not run backwards across the seam. 8 segments and 4 rings make 5 rows of
    // 9 vertices. Both counts must be at least 1, as they are divisors.
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / rings;
        const float phi = v * glm::pi<float>();
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments;
            const float theta = u * glm::two_pi<float>();
            const glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi),
                              std::sin(phi) * std::sin(theta));
            pushVertex(m, centre + n * radius, n, {u, v}, color);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = first + r * row + s;
            const std::uint32_t b = a + row;
            // Rings climb from the south pole and theta turns from +X towards +Z, so seen
            // from outside a → b → b+1 runs clockwise.
            pushTriangle(m, a, b, b + 1);
            pushTriangle(m, a, b + 1, a + 1);
        }
    ++m.version;
}

void addCylinderY(Mesh& m, const glm::vec3& base, float radius, float height, int segments,
                  const glm::vec4& color) {
    const glm::vec3 up(0, 1, 0);
    const glm::vec3 down(0, -1, 0);  // not -up, whose zeros are -0 (see pushClockwiseQuad)
    for (int s = 0; s < segments; ++s) {
        // Multiplying first keeps this in floating point; s / segments alone would be an integer
        // division and give 0.
        const float t0 = glm::two_pi<float>() * s / segments;
        const float t1 = glm::two_pi<float>() * (s + 1) / segments;
        const glm::vec3 d0(std::cos(t0), 0, std::sin(t0));
        const glm::vec3 d1(std::cos(t1), 0, std::sin(t1));
        const auto a = pushVertex(m, base + d0 * radius, d0, {0, 0}, color);
        const auto b = pushVertex(m, base + d0 * radius + up * height, d0, {0, 1}, color);
        const auto c = pushVertex(m, base + d1 * radius + up * height, d1, {1, 1}, color);
        const auto d = pushVertex(m, base + d1 * radius, d1, {1, 0}, color);
        pushTriangle(m, a, b, c);
        pushTriangle(m, a, c, d);
        // Caps: seen from above, +X → +Z turns clockwise in left-handed axes.
        const auto tc = pushVertex(m, base + up * height, up, {0.5f, 0.5f}, color);
        const auto t0v = pushVertex(m, base + d0 * radius + up * height, up, {0, 0}, color);
        const auto t1v = pushVertex(m, base + d1 * radius + up * height, up, {1, 0}, color);
        pushTriangle(m, tc, t1v, t0v);
        const auto bc = pushVertex(m, base, down, {0.5f, 0.5f}, color);
        const auto b0v = pushVertex(m, base + d0 * radius, down, {0, 0}, color);
        const auto b1v = pushVertex(m, base + d1 * radius, down, {1, 0}, color);
        // The rim points come in the opposite order to the top, as this disc is seen from below:
        // with d0 = +X and d1 = +Z the cross product points to -Y.
        pushTriangle(m, bc, b0v, b1v);
    }
    ++m.version;
}

void addCylinderX(Mesh& m, const glm::vec3& c, float radius, float width, int segments,
                  const glm::vec4& color) {
    // Both rings use the same angles, so point i of one lies straight across from point i of the
    // other. addLoft() joins them, adds the end discs and bumps the version.
    Ring left, right;
    for (int i = 0; i < segments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 p(0.0f, std::sin(a) * radius, std::cos(a) * radius);
        left.push_back(c + p + glm::vec3(-width * 0.5f, 0, 0));
        right.push_back(c + p + glm::vec3(width * 0.5f, 0, 0));
    }
    addLoft(m, {left, right}, color);
}

void addAnnulusX(Mesh& m, const glm::vec3& c, float inner, float outer, int segments, float facing,
                 const glm::vec4& color) {
    const float step = 6.2831853f / static_cast<float>(segments);
    auto at = [&](float radius, int i) {
        const float a = step * static_cast<float>(i);
        return c + glm::vec3(0.0f, std::sin(a) * radius, std::cos(a) * radius);
    };
    // The sign of facing * side selects the faces: facing = 1 keeps only side 1, while 0 passes
    // for both and gives two quads back to back. With inner = 0 the first and last corners
    // coincide, so the quad's first triangle fills the whole wedge.
    for (int i = 0; i < segments; ++i)
        for (float side : {-1.0f, 1.0f})
            if (facing * side >= 0.0f)
                addQuad(m, at(inner, i), at(outer, i), at(outer, i + 1), at(inner, i + 1), {side, 0, 0},
                        color);
}

void addGround(Mesh& m, const glm::vec3& c, const glm::vec2& size, const glm::vec2& tiles,
               const glm::ivec2& cells, const glm::vec4& color) {
    const glm::ivec2 n = glm::max(cells, glm::ivec2(1));
    const glm::vec3 up(0, 1, 0);
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (int z = 0; z <= n.y; ++z)
        for (int x = 0; x <= n.x; ++x) {
            // Runs from 0 to 1 across the grid: with n.x = 4, size.x = 10 and tiles.x = 8, x = 1
            // gives 0.25, a position 2.5 below c.x and a u of 2.
            const glm::vec2 f(static_cast<float>(x) / n.x, static_cast<float>(z) / n.y);
            pushVertex(m, c + glm::vec3((f.x - 0.5f) * size.x, 0, (f.y - 0.5f) * size.y), up, f * tiles,
                       color);
        }
    const auto row = static_cast<std::uint32_t>(n.x + 1);
    for (int z = 0; z < n.y; ++z)
        for (int x = 0; x < n.x; ++x) {
            // Seen from above with +Z up the screen: bottom-left, top-left, top-right, bottom-right.
            const std::uint32_t a = first + z * row + x;
            const std::uint32_t b = a + row;
            pushTriangle(m, a, b, b + 1);
            pushTriangle(m, a, b + 1, a + 1);
        }
    ++m.version;
}

void addLoft(Mesh& m, const std::vector<Ring>& rings, const glm::vec4& color, bool capFirst, bool capLast) {
    // One ring has nothing to join to, so the mesh is left as it was, without caps or a version
    // bump.
    if (rings.size() < 2) return;
    const std::size_t count = rings[0].size();
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    std::vector<glm::vec3> normals(rings.size() * count, glm::vec3(0.0f));
    auto at = [&](std::size_t r, std::size_t i) { return rings[r][i % count]; };
    // Smooth normals: each vertex takes the outward-facing normals of the quads around it.
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        // A point inside this stretch of the body, from which outward is judged. This relies on
        // the section bulging away from its centre; a deep notch could be turned the wrong way.
        const glm::vec3 mid = (centreOf(rings[r]) + centreOf(rings[r + 1])) * 0.5f;
        for (std::size_t i = 0; i < count; ++i) {
            const glm::vec3 a = at(r, i), b = at(r, i + 1), c = at(r + 1, i + 1);
            // Not normalized, so a large quad weighs more than a small one in the sums.
            glm::vec3 n = glm::cross(b - a, c - a);
            if (glm::dot(n, (a + c) * 0.5f - mid) < 0.0f) n = -n;
            // With count = 16 and i = 15, ii = 16 wraps to 0, so the points at the seam collect
            // from the quads on both sides like the rest.
            for (auto [rr, ii] : {std::pair{r, i}, {r, i + 1}, {r + 1, i}, {r + 1, i + 1}})
                normals[rr * count + ii % count] += n;
        }
    }
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (std::size_t i = 0; i < count; ++i) {
            glm::vec3 n = normals[r * count + i];
            // Contributions can cancel out or come from collapsed quads, and normalizing a zero
            // sum would give NaN.
            n = glm::length(n) > 1e-8f ? glm::normalize(n) : glm::vec3(0, 1, 0);
            pushVertex(m, rings[r][i], n,
                       {static_cast<float>(i) / static_cast<float>(count),
                        static_cast<float>(r) / static_cast<float>(rings.size() - 1)},
                       color);
        }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const glm::vec3 mid = (centreOf(rings[r]) + centreOf(rings[r + 1])) * 0.5f;
        for (std::size_t i = 0; i < count; ++i) {
            const auto a = base + static_cast<std::uint32_t>(r * count + i);
            const auto b = base + static_cast<std::uint32_t>(r * count + (i + 1) % count);
            const auto c = base + static_cast<std::uint32_t>((r + 1) * count + (i + 1) % count);
            const auto d = base + static_cast<std::uint32_t>((r + 1) * count + i);
            // The same outward test as for the normals, so the visible side and the lit side
            // agree. It reads positions from the mesh, so the skin's vertices must be in by now.
            const glm::vec3 out = (m.positions[a] + m.positions[c]) * 0.5f - mid;
            pushTriangleFacing(m, a, b, c, out);
            pushTriangleFacing(m, a, c, d, out);
        }
    }
    // Points from the first ring's centre to the last's, so each cap faces away from the body.
    // With caps on, the two centres must differ.
    const glm::vec3 axis = centreOf(rings.back()) - centreOf(rings.front());
    if (capFirst) cap(m, rings.front(), -axis, color);
    if (capLast) cap(m, rings.back(), axis, color);
    ++m.version;
}

Ring roundedSection(float z, float bottom, float top, float bottomWidth, float topWidth, float round,
                    int steps) {
    // Corners go round counter-clockwise seen from +Z: bottom-right, top-right, top-left, bottom-left.
    const float h = top - bottom;
    // Keeps arcs at opposite corners from meeting: height 1, widths 2 and 0.4 and round 0.3 give
    // 0.4 * 0.45 = 0.18, which leaves 0.04 of straight edge at the narrow end.
    const float rr = std::min(round, std::min(h, std::min(bottomWidth, topWidth)) * 0.45f);
    const float hb = bottomWidth * 0.5f, ht = topWidth * 0.5f;
    struct Corner {
        glm::vec2 centre;
        float from;
    };
    const Corner corners[4] = {{{hb - rr, bottom + rr}, -1.5707963f},
                               {{ht - rr, top - rr}, 0.0f},
                               {{-ht + rr, top - rr}, 1.5707963f},
                               {{-hb + rr, bottom + rr}, 3.1415926f}};
    Ring ring;
    for (const Corner& c : corners)
        for (int i = 0; i <= steps; ++i) {
            // Both ends of each arc are included, so a ring has 4 * (steps + 1) points whatever
            // its size, and sections with equal steps can be lofted together. steps must be at
            // least 1.
            const float a = c.from + 1.5707963f * static_cast<float>(i) / static_cast<float>(steps);
            ring.emplace_back(c.centre.x + std::cos(a) * rr, c.centre.y + std::sin(a) * rr, z);
        }
    return ring;
}

void append(Mesh& dst, const Mesh& src, const glm::vec3& offset, float yawDegrees, float scale) {
    const glm::quat q = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    // Taken before dst grows, to shift the indices: with 24 vertices already there, index 3 of src
    // becomes 27. src must not be dst, whose growth would keep moving the loop's end.
    const auto base = static_cast<std::uint32_t>(dst.positions.size());
    for (std::size_t i = 0; i < src.positions.size(); ++i) {
        // Scale, then turn, then move: with scale 2, yaw 90 and offset (5, 0, 0), the point (1, 0,
        // 0) goes to (2, 0, 0), (0, 0, -2) and (5, 0, -2).
        dst.positions.push_back(offset + q * (src.positions[i] * scale));
        // Attributes src lacks get defaults, so all four arrays of dst grow by the same amount.
        dst.normals.push_back(i < src.normals.size() ? q * src.normals[i] : glm::vec3(0, 1, 0));
        dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : glm::vec2(0.0f));
        dst.colors.push_back(i < src.colors.size() ? src.colors[i] : glm::vec4(1.0f));
    }
    for (std::uint32_t i : src.indices) dst.indices.push_back(base + i);
    ++dst.version;
}

}  // namespace gd::meshes
