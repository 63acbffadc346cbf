#include "content/map_models.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "content/meshes.h"
#include "content/textures.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_builder.h"

namespace gd::map {

namespace {
constexpr float kRoadGloss = 0.12f;
}  // namespace

SeasonMaterials makeSeasonMaterials() {
    SeasonMaterials m;
    // Matte enough for the plain shader: a sheen on the screen's largest surface costs about
    // 2 ms a frame on a software rasteriser, and asphalt hardly shows one.
    m.road = meshes::material("Road", {1, 1, 1, 1}, kRoadGloss);
    m.grass = meshes::material("Grass", {1, 1, 1, 1}, 0.05f);
    m.grass->textureScale = {40.0f, 40.0f};
    m.tree1 = meshes::material("Tree1", {1, 1, 1, 1}, 0.1f);
    m.tree2 = meshes::material("Tree2", {1, 1, 1, 1}, 0.1f);
    m.bush = meshes::material("Bush", {1, 1, 1, 1}, 0.1f);
    applySeason(m, false);
    return m;
}

SeasonTextures seasonTextures(bool winter) {
    return {textures::road(winter), textures::grass(winter),
            textures::foliage({0.20f, 0.45f, 0.16f}, winter, 3),
            textures::foliage({0.12f, 0.32f, 0.14f}, winter, 5),
            textures::foliage({0.26f, 0.48f, 0.18f}, winter, 9)};
}

void applySeason(const SeasonMaterials& m, bool winter) {
    SeasonTextures t = seasonTextures(winter);
    m.road->mainTexture = std::move(t.road);
    m.grass->mainTexture = std::move(t.grass);
    m.tree1->mainTexture = std::move(t.tree1);
    m.tree2->mainTexture = std::move(t.tree2);
    m.bush->mainTexture = std::move(t.bush);
}

std::shared_ptr<Mesh> roadRibbon(const std::vector<glm::vec3>& centre, float width, float tile) {
    auto mesh = std::make_shared<Mesh>();
    addStrip(*mesh, centre, {-width * 0.5f, width * 0.5f, 0.02f, tile, 0.0f, false});
    return mesh;
}

namespace {

// The level direction of a centre line at point i: along its neighbours, wrapping when closed.
glm::vec3 directionAt(const std::vector<glm::vec3>& c, std::size_t i, bool closed) {
    const std::size_t n = c.size();
    // A closed line's last point repeats its first, so its neighbours skip that copy.
    const glm::vec3 prev = i > 0 ? c[i - 1] : (closed ? c[n - 2] : c[0]);
    const glm::vec3 next = i + 1 < n ? c[i + 1] : (closed ? c[1] : c[n - 1]);
    glm::vec3 dir = next - prev;
    dir.y = 0.0f;
    return glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0, 0, 1);
}

}  // namespace

void addStrip(Mesh& mesh, const std::vector<glm::vec3>& centre, const Strip& strip, std::size_t first,
              std::size_t last) {
    last = std::min(last, centre.size() - 1);
    if (centre.size() < 2 || first >= last) return;
    const auto base =
        static_cast<std::uint32_t>(mesh.positions.size()) - static_cast<std::uint32_t>(first * 2);
    float along = strip.along;
    for (std::size_t i = 1; i <= first; ++i) along += glm::length(centre[i] - centre[i - 1]);
    for (std::size_t i = first; i <= last; ++i) {
        const glm::vec3 dir = directionAt(centre, i, strip.closed);
        const glm::vec3 side(dir.z, 0.0f, -dir.x);  // to the right of the direction of travel
        if (i > first) along += glm::length(centre[i] - centre[i - 1]);
        for (float s : {strip.left, strip.right}) {
            mesh.positions.push_back(centre[i] + side * s + glm::vec3(0, strip.lift, 0));
            mesh.normals.emplace_back(0, 1, 0);
            mesh.uvs.emplace_back((s - strip.left) / (strip.right - strip.left), along / strip.tile);
            mesh.colors.emplace_back(1.0f);
        }
        if (i == first) continue;
        const auto b = base + static_cast<std::uint32_t>(i * 2);
        // Left/right of the previous and this station; wound to face up.
        std::uint32_t tri[6] = {b - 2, b, b + 1, b - 2, b + 1, b - 1};
        for (int k = 0; k < 6; k += 3) {
            const glm::vec3 n = glm::cross(mesh.positions[tri[k + 1]] - mesh.positions[tri[k]],
                                           mesh.positions[tri[k + 2]] - mesh.positions[tri[k]]);
            if (n.y < 0) std::swap(tri[k + 1], tri[k + 2]);
            mesh.indices.insert(mesh.indices.end(), {tri[k], tri[k + 1], tri[k + 2]});
        }
    }
}

void RoadNetwork::add(Road road) {
    constexpr std::size_t kSpan = 16;
    std::vector<Span> spans;
    const std::vector<glm::vec3>& c = road.centre;
    for (std::size_t first = 0; first + 1 < c.size(); first += kSpan) {
        Span span{
            first, std::min(first + kSpan, c.size() - 1), {c[first].x, c[first].z}, {c[first].x, c[first].z}};
        for (std::size_t i = first + 1; i <= span.end; ++i) {
            span.lo = glm::min(span.lo, glm::vec2(c[i].x, c[i].z));
            span.hi = glm::max(span.hi, glm::vec2(c[i].x, c[i].z));
        }
        spans.push_back(span);
    }
    m_roads.push_back(std::move(road));
    m_spans.push_back(std::move(spans));
}

namespace {

// Rounding may put a box a hair farther than a segment inside it; the slack keeps such a span.
constexpr float kSlack = 1e-3f;

// How far a place is from a span's box, seen from above (0 inside it).
float boxDistance(const glm::vec2& lo, const glm::vec2& hi, const glm::vec2& p) {
    return glm::length(glm::max(glm::max(lo - p, p - hi), glm::vec2(0.0f)));
}

// Where a place falls on a segment seen from above: the share along it and the distance to it.
struct OnSegment {
    float t = 0.0f;
    float distance = 0.0f;
    float length2 = 0.0f;  ///< the segment's squared length, 0 for a repeated point
};
OnSegment onSegment(const glm::vec2& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec2 a2(a.x, a.z), ab(b.x - a.x, b.z - a.z);
    OnSegment on;
    on.length2 = glm::dot(ab, ab);
    if (on.length2 < 1e-8f) {
        on.length2 = 0.0f;
        return on;
    }
    on.t = std::clamp(glm::dot(p - a2, ab) / on.length2, 0.0f, 1.0f);
    on.distance = glm::length(p - (a2 + on.t * ab));
    return on;
}

}  // namespace

// The first nearest point of the road nearer than `within`; none keeps `within` as the distance.
RoadPoint RoadNetwork::nearestOn(std::size_t index, const glm::vec3& at, float within) const {
    const Road& road = m_roads[index];
    RoadPoint best{at, {0, 0, 1}, within, road.width};
    const glm::vec2 p(at.x, at.z);
    for (const Span& span : m_spans[index]) {
        if (boxDistance(span.lo, span.hi, p) > best.distance + kSlack) continue;
        for (std::size_t i = span.first; i < span.end; ++i) {
            const glm::vec3 a = road.centre[i], b = road.centre[i + 1];
            const OnSegment on = onSegment(p, a, b);
            if (on.length2 == 0.0f || on.distance >= best.distance) continue;
            best = {a + on.t * (b - a), glm::vec3(b.x - a.x, 0, b.z - a.z) / std::sqrt(on.length2),
                    on.distance, road.width};
        }
    }
    return best;
}

RoadPoint RoadNetwork::nearest(const glm::vec3& at) const {
    RoadPoint best{at, {0, 0, 1}, 0.0f, 0.0f};
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t r = 0; r < m_roads.size(); ++r)
        if (RoadPoint p = nearestOn(r, at, bestDistance); p.distance < bestDistance) {
            best = p;
            bestDistance = p.distance;
        }
    return best;
}

float RoadNetwork::offRoad(const glm::vec3& at) const {
    // Per road: a wide road's edge may be nearer than a narrow road's centre line.
    float best = std::numeric_limits<float>::max();
    for (std::size_t r = 0; r < m_roads.size(); ++r) {
        const float half = m_roads[r].width * 0.5f;
        const float within = best + half;
        if (const RoadPoint p = nearestOn(r, at, within); p.distance < within)
            best = std::min(best, p.distance - half);
    }
    return best;
}

bool RoadNetwork::asphaltWithin(const glm::vec3& at, float margin) const {
    const glm::vec2 p(at.x, at.z);
    for (std::size_t r = 0; r < m_roads.size(); ++r) {
        const Road& road = m_roads[r];
        const float half = road.width * 0.5f;
        for (const Span& span : m_spans[r]) {
            if (boxDistance(span.lo, span.hi, p) > margin + half + kSlack) continue;
            for (std::size_t i = span.first; i < span.end; ++i) {
                const OnSegment on = onSegment(p, road.centre[i], road.centre[i + 1]);
                if (on.length2 != 0.0f && on.distance - half < margin) return true;
            }
        }
    }
    return false;
}

void addLine(std::vector<glm::vec3>& to, const glm::vec3& a, const glm::vec3& b, float step) {
    const int n = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / step)));
    for (int i = 0; i < n; ++i) to.push_back(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)));
}

void addArc(std::vector<glm::vec3>& to, const glm::vec3& centre, float radius, float from, float to_,
            float step) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(to_ - from) * radius / step)));
    for (int i = 0; i <= n; ++i) {
        const float a = from + (to_ - from) * static_cast<float>(i) / static_cast<float>(n);
        to.push_back(centre + glm::vec3(std::cos(a), 0, std::sin(a)) * radius);
    }
}

std::shared_ptr<Mesh> building(const glm::vec3& size) {
    // Windows repeat every 3.2 m across and up, so tall and wide buildings keep their scale.
    auto m = meshes::box(size, {0, size.y * 0.5f, 0});
    for (std::size_t i = 0; i < m->positions.size(); ++i) {
        const glm::vec3 n = m->normals[i], p = m->positions[i];
        const float across = std::fabs(n.x) > 0.5f ? p.z : p.x;
        m->uvs[i] = std::fabs(n.y) > 0.5f ? glm::vec2(0.02f, 0.02f) : glm::vec2(across / 6.4f, p.y / 6.4f);
    }
    return m;
}

namespace {

// The crowns' widest radius as a share of the tree's height (the rings below), and how far past
// it the shade on the ground reaches.
constexpr float kCrownSpread = 0.32f;
constexpr float kConiferSpread = 0.34f;
constexpr float kShadeReach = 1.15f;
// The shade's darkness at the trunk, fading to none at its rim; just above the ground so the
// two never fight over a pixel.
constexpr float kShadeDarkness = 0.45f;
constexpr float kShadeLift = 0.04f;
constexpr int kShadeSides = 12;

std::shared_ptr<Mesh> groundShade(float radius) {
    auto m = std::make_shared<Mesh>();
    m->positions.emplace_back(0.0f, kShadeLift, 0.0f);
    m->colors.emplace_back(1.0f, 1.0f, 1.0f, kShadeDarkness);
    for (int i = 0; i < kShadeSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kShadeSides;
        m->positions.emplace_back(std::cos(a) * radius, kShadeLift, std::sin(a) * radius);
        m->colors.emplace_back(1.0f, 1.0f, 1.0f, 0.0f);
    }
    m->normals.assign(m->positions.size(), glm::vec3(0, 1, 0));
    for (int i = 0; i < kShadeSides; ++i) {
        // Clockwise seen from above, so the disc faces up.
        const auto rim = static_cast<std::uint32_t>(1 + i);
        const auto next = static_cast<std::uint32_t>(1 + (i + 1) % kShadeSides);
        m->indices.insert(m->indices.end(), {0u, next, rim});
    }
    return m;
}

}  // namespace

std::shared_ptr<Mesh> footShade(const glm::vec2& half, float reach) {
    auto m = std::make_shared<Mesh>();
    // The corners clockwise seen from above, at the walls and then `reach` further out.
    const glm::vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (float out : {0.0f, reach})
        for (const glm::vec2& c : corners) {
            m->positions.emplace_back(c.x * (half.x + out), kShadeLift, c.y * (half.y + out));
            m->colors.emplace_back(1.0f, 1.0f, 1.0f, out > 0.0f ? 0.0f : kShadeDarkness);
        }
    m->normals.assign(m->positions.size(), glm::vec3(0, 1, 0));
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t next = (i + 1) % 4;
        m->indices.insert(m->indices.end(), {i, 4 + i, 4 + next, i, 4 + next, next});
    }
    return m;
}

TreeMeshes tree(float height, bool conifer) {
    TreeMeshes t;
    // Few sides and no end caps: hundreds stand along the roads, and the crown hides the top.
    constexpr int kTrunkSides = 4;
    const float trunkRadius = 0.12f * height / 6.0f + 0.08f;
    std::vector<meshes::Ring> trunk(2);
    for (int i = 0; i < kTrunkSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kTrunkSides;
        for (int k = 0; k < 2; ++k)
            trunk[static_cast<std::size_t>(k)].emplace_back(
                std::cos(a) * trunkRadius, static_cast<float>(k) * height * 0.45f, std::sin(a) * trunkRadius);
    }
    t.trunk = std::make_shared<Mesh>();
    meshes::addLoft(*t.trunk, trunk, {0.36f, 0.25f, 0.16f, 1}, false, false);
    t.crown = std::make_shared<Mesh>();
    std::vector<meshes::Ring> rings;
    const int sides = 5;
    auto ring = [&](float y, float r) {
        meshes::Ring ring;
        for (int i = 0; i < sides; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / sides;
            ring.emplace_back(std::cos(a) * r, y, std::sin(a) * r);
        }
        return ring;
    };
    if (conifer) {
        for (auto [y, r] : {std::pair{0.25f, 0.34f}, {0.55f, 0.22f}, {1.0f, 0.01f}})
            rings.push_back(ring(height * y, height * r));
    } else {
        for (auto [y, r] : {std::pair{0.35f, 0.12f}, {0.5f, 0.32f}, {0.8f, 0.27f}, {1.0f, 0.04f}})
            rings.push_back(ring(height * y, height * r));
    }
    meshes::addLoft(*t.crown, rings, glm::vec4(1.0f));
    t.shade = groundShade(height * (conifer ? kConiferSpread : kCrownSpread) * kShadeReach);
    return t;
}

std::shared_ptr<Mesh> bush(float radius) {
    auto m = std::make_shared<Mesh>();
    meshes::addSphere(*m, {0, radius * 0.6f, 0}, radius, 5, 3);
    return m;
}

std::shared_ptr<Mesh> ball(float radius) {
    auto m = std::make_shared<Mesh>();
    meshes::addSphere(*m, {0, 0, 0}, radius, 16, 10);
    return m;
}

GameObject& place(Scene& scene, GameObject& parent, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material, const glm::vec3& position, float yawDegrees) {
    GameObject& o = scene.createObject(name, &parent);
    o.setPosition(position);
    o.setLocalEulerDegrees({0, yawDegrees, 0});
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = {std::move(material)};
    return o;
}

}  // namespace gd::map
