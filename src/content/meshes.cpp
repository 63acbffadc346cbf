#include "content/meshes.h"

#include "platform/core/scene.h"
#include "platform/render/mesh_builder.h"

#include <algorithm>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <utility>

namespace gd::meshes {

void append(Mesh& dst, const Mesh& src, const glm::vec3& offset, float yawDegrees, float scale) {
    const glm::quat q = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    const auto base = static_cast<std::uint32_t>(dst.positions.size());
    for (std::size_t i = 0; i < src.positions.size(); ++i) {
        dst.positions.push_back(offset + q * (src.positions[i] * scale));
        dst.normals.push_back(i < src.normals.size() ? q * src.normals[i] : glm::vec3(0, 1, 0));
        dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : glm::vec2(0.0f));
        dst.colors.push_back(i < src.colors.size() ? src.colors[i] : glm::vec4(1.0f));
    }
    for (std::uint32_t i : src.indices) dst.indices.push_back(base + i);
    ++dst.version;
}

void addBox(Mesh& m, const glm::vec3& size, const glm::vec3& c, const glm::vec4& color) {
    MeshBuilder b;
    b.color(color).box(c, size);
    append(m, *b.build(), glm::vec3(0.0f));
}

void addOrientedBox(Mesh& m, const glm::vec3& size, const glm::vec3& c, const glm::quat& rotation,
                    const glm::vec4& color) {
    MeshBuilder b;
    b.color(color).box(glm::vec3(0.0f), size);
    const auto mesh = b.build();
    const auto base = m.positions.size();
    append(m, *mesh, c);
    for (std::size_t i = base; i < m.positions.size(); ++i) {
        m.positions[i] = c + rotation * (m.positions[i] - c);
        m.normals[i] = rotation * m.normals[i];
    }
}

namespace {

// Pushes a triangle wound so that its front faces `outward`.
void pushTri(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& outward) {
    const glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

std::uint32_t pushVertex(Mesh& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv,
                         const glm::vec4& c) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(c);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

glm::vec3 centreOf(const Ring& r) {
    glm::vec3 c(0.0f);
    for (auto& p : r) c += p;
    return c / static_cast<float>(r.size());
}

void cap(Mesh& m, const Ring& ring, const glm::vec3& outward, const glm::vec4& color) {
    const glm::vec3 n = glm::normalize(outward);
    const std::uint32_t centre = pushVertex(m, centreOf(ring), n, {0.5f, 0.5f}, color);
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (auto& p : ring) pushVertex(m, p, n, {0.5f, 0.5f}, color);
    const auto count = static_cast<std::uint32_t>(ring.size());
    for (std::uint32_t i = 0; i < count; ++i) pushTri(m, centre, first + i, first + (i + 1) % count, n);
}

}  // namespace

void addLoft(Mesh& m, const std::vector<Ring>& rings, const glm::vec4& color, bool capFirst, bool capLast) {
    if (rings.size() < 2) return;
    const std::size_t count = rings[0].size();
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    std::vector<glm::vec3> normals(rings.size() * count, glm::vec3(0.0f));
    auto at = [&](std::size_t r, std::size_t i) { return rings[r][i % count]; };
    // Smooth normals: each vertex takes the outward-facing normals of the quads around it.
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const glm::vec3 mid = (centreOf(rings[r]) + centreOf(rings[r + 1])) * 0.5f;
        for (std::size_t i = 0; i < count; ++i) {
            const glm::vec3 a = at(r, i), b = at(r, i + 1), c = at(r + 1, i + 1);
            glm::vec3 n = glm::cross(b - a, c - a);
            if (glm::dot(n, (a + c) * 0.5f - mid) < 0.0f) n = -n;
            for (auto [rr, ii] : {std::pair{r, i}, {r, i + 1}, {r + 1, i}, {r + 1, i + 1}})
                normals[rr * count + ii % count] += n;
        }
    }
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (std::size_t i = 0; i < count; ++i) {
            glm::vec3 n = normals[r * count + i];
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
            const glm::vec3 out = (m.positions[a] + m.positions[c]) * 0.5f - mid;
            pushTri(m, a, b, c, out);
            pushTri(m, a, c, d, out);
        }
    }
    const glm::vec3 axis = centreOf(rings.back()) - centreOf(rings.front());
    if (capFirst) cap(m, rings.front(), -axis, color);
    if (capLast) cap(m, rings.back(), axis, color);
    ++m.version;
}

void addCylinder(Mesh& m, const glm::vec3& c, float radius, float width, int segments,
                 const glm::vec4& color) {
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
    for (int i = 0; i < segments; ++i)
        for (float side : {-1.0f, 1.0f})
            if (facing * side >= 0.0f)
                addQuad(m, at(inner, i), at(outer, i), at(outer, i + 1), at(inner, i + 1), {side, 0, 0},
                        color);
}

void addCylinderY(Mesh& m, const glm::vec3& base, float radius, float height, int segments,
                  const glm::vec4& color) {
    MeshBuilder b;
    b.color(color).cylinder(base, radius, height, segments);
    append(m, *b.build(), glm::vec3(0.0f));
}

void addQuad(Mesh& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
             const glm::vec3& outward, const glm::vec4& color) {
    const glm::vec3 n = glm::normalize(outward);
    const std::uint32_t i0 = pushVertex(m, a, n, {0, 0}, color), i1 = pushVertex(m, b, n, {1, 0}, color),
                        i2 = pushVertex(m, c, n, {1, 1}, color), i3 = pushVertex(m, d, n, {0, 1}, color);
    pushTri(m, i0, i1, i2, n);
    pushTri(m, i0, i2, i3, n);
    ++m.version;
}

Ring roundedSection(float z, float bottom, float top, float bottomWidth, float topWidth, float round,
                    int steps) {
    // Corners go round counter-clockwise seen from +Z: bottom-right, top-right, top-left, bottom-left.
    const float h = top - bottom;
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
            const float a = c.from + 1.5707963f * static_cast<float>(i) / static_cast<float>(steps);
            ring.emplace_back(c.centre.x + std::cos(a) * rr, c.centre.y + std::sin(a) * rr, z);
        }
    return ring;
}

std::shared_ptr<Mesh> box(const glm::vec3& size, const glm::vec3& centre) {
    auto m = std::make_shared<Mesh>();
    addBox(*m, size, centre);
    return m;
}

Environment& sunAndSky(Scene& scene, const glm::vec3& sunEulerDegrees, float intensity,
                       const glm::vec3& ambient) {
    GameObject& sun = scene.createObject("Sun");
    sun.setLocalEulerDegrees(sunEulerDegrees);
    auto& light = sun.addComponent<Light>();
    light.type = LightType::Directional;
    light.intensity = intensity;
    auto& e = scene.createObject("Environment").addComponent<Environment>();
    e.sun = Ref<Light>(light);
    e.ambientColor = ambient;
    return e;
}

std::shared_ptr<Material> material(const std::string& name, const glm::vec4& color, float glossiness) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->glossiness = glossiness;
    return m;
}

}  // namespace gd::meshes
