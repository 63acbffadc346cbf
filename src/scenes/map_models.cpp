/*
 * Generates the outdoor map's shapes and materials in code. The season functions work on five
 * shared materials: a season change swaps only the picture inside each, so whatever holds a
 * material follows along. The mesh functions each return a new mesh in its own local space, which
 * place then hangs in a scene together with a material. Roads and buildings derive their texture
 * coordinates from metres, so a picture keeps its scale on long and short pieces.
 */
#include "scenes/map_models.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/scene.h"
#include "platform/render/mesh_builder.h"
#include "scenes/meshes.h"
#include "scenes/textures.h"

namespace gd::map {

SeasonMaterials makeSeasonMaterials() {
    SeasonMaterials m;
    m.road = meshes::material("Road", {1, 1, 1, 1}, 0.25f);
    m.grass = meshes::material("Grass", {1, 1, 1, 1}, 0.05f);
    m.grass->textureScale = {40.0f, 40.0f};
    m.tree1 = meshes::material("Tree1", {1, 1, 1, 1}, 0.1f);
    m.tree2 = meshes::material("Tree2", {1, 1, 1, 1}, 0.1f);
    m.bush = meshes::material("Bush", {1, 1, 1, 1}, 0.1f);
    // Comes last because applySeason writes through all five pointers; it replaces only the
    // textures, so the grass scale set above survives.
    applySeason(m, false);
    return m;
}

SeasonTextures seasonTextures(bool winter) {
    // Filled by position, so the order must match the fields of SeasonTextures. The foliage seeds
    // are fixed, so a repeated call paints the same leaves.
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
    // One point has no direction to lay a road along: the caller gets an empty mesh, not null.
    if (centre.size() < 2) return mesh;
    float along = 0.0f;
    for (std::size_t i = 0; i < centre.size(); ++i) {
        const glm::vec3 prev = centre[i == 0 ? 0 : i - 1], next = centre[i + 1 < centre.size() ? i + 1 : i];
        glm::vec3 dir = next - prev;
        dir.y = 0.0f;
        // Coinciding neighbours leave no direction and normalising zero would give NaN, hence the
        // +Z fallback.
        dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0, 0, 1);
        const glm::vec3 side(dir.z, 0.0f, -dir.x);  // to the right of the direction of travel
        if (i > 0) along += glm::length(centre[i] - centre[i - 1]);
        // Measured from the first point, slopes included: points at 0, 8 and 24 m with a tile of
        // 16 get v = 0, 0.5 and 1.5.
        const float v = along / tile;
        for (float s : {-0.5f, 0.5f}) {
            mesh->positions.push_back(centre[i] + side * (s * width) + glm::vec3(0, 0.02f, 0));
            mesh->normals.emplace_back(0, 1, 0);
            mesh->uvs.emplace_back(s + 0.5f, v);
            mesh->colors.emplace_back(1.0f);
        }
        if (i > 0) {
            const auto b = static_cast<std::uint32_t>(i * 2);
            // Left/right of the previous and this station; wound to face up.
            std::uint32_t tri[6] = {b - 2, b, b + 1, b - 2, b + 1, b - 1};
            for (int k = 0; k < 6; k += 3) {
                const glm::vec3 n = glm::cross(mesh->positions[tri[k + 1]] - mesh->positions[tri[k]],
                                               mesh->positions[tri[k + 2]] - mesh->positions[tri[k]]);
                // A downward cross product means the triangle faces the ground, as where a sharp
                // bend makes the cross edges overlap; swapping two corners turns it over.
                if (n.y < 0) std::swap(tri[k + 1], tri[k + 2]);
                mesh->indices.insert(mesh->indices.end(), {tri[k], tri[k + 1], tri[k + 2]});
            }
        }
    }
    return mesh;
}

std::shared_ptr<Mesh> building(const glm::vec3& size) {
    // Windows repeat every 3.2 m across and up, so tall and wide buildings keep their scale.
    auto m = meshes::box(size, {0, size.y * 0.5f, 0});
    for (std::size_t i = 0; i < m->positions.size(); ++i) {
        const glm::vec3 n = m->normals[i], p = m->positions[i];
        const float across = std::fabs(n.x) > 0.5f ? p.z : p.x;
        // One picture spans 6.4 m, two windows: a wall 12.8 m high runs v from 0 to 2, four rows.
        // Roof and floor are pinned to a single point near the picture's corner, so no windows
        // show there.
        m->uvs[i] = std::fabs(n.y) > 0.5f ? glm::vec2(0.02f, 0.02f) : glm::vec2(across / 6.4f, p.y / 6.4f);
    }
    return m;
}

TreeMeshes tree(float height, bool conifer) {
    TreeMeshes t;
    MeshBuilder trunk;
    trunk.color({0.36f, 0.25f, 0.16f, 1});
    // Thickness grows with height on top of a fixed 0.08: height 6 gives 0.2, height 12 gives
    // 0.32.
    trunk.cylinder({0, 0, 0}, 0.12f * height / 6.0f + 0.08f, height * 0.45f, 5);
    t.trunk = trunk.build();
    t.crown = std::make_shared<Mesh>();
    std::vector<meshes::Ring> rings;
    const int sides = 6;
    auto ring = [&](float y, float r) {
        meshes::Ring ring;
        for (int i = 0; i < sides; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / sides;
            ring.emplace_back(std::cos(a) * r, y, std::sin(a) * r);
        }
        return ring;
    };
    if (conifer) {
        // Pairs are fractions of the height: at height 6 the lowest ring lies at y = 1.5 with
        // radius 2.04, the tip at 6 with 0.06.
        for (auto [y, r] : {std::pair{0.25f, 0.34f}, {0.55f, 0.22f}, {1.0f, 0.01f}})
            rings.push_back(ring(height * y, height * r));
    } else {
        for (auto [y, r] :
             {std::pair{0.35f, 0.12f}, {0.45f, 0.3f}, {0.65f, 0.34f}, {0.85f, 0.24f}, {1.0f, 0.04f}})
            rings.push_back(ring(height * y, height * r));
    }
    meshes::addLoft(*t.crown, rings, glm::vec4(1.0f));
    return t;
}

std::shared_ptr<Mesh> bush(float radius) {
    MeshBuilder b;
    // The centre sits lower than one radius, so the underside sinks into the ground: radius 1
    // reaches from -0.4 to 1.6.
    b.sphere({0, radius * 0.6f, 0}, radius, 8, 5);
    return b.build();
}

std::shared_ptr<Mesh> ball(float radius) {
    MeshBuilder b;
    b.sphere({0, 0, 0}, radius, 16, 10);
    return b.build();
}

GameObject& place(Scene& scene, GameObject& parent, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material, const glm::vec3& position, float yawDegrees) {
    GameObject& o = scene.createObject(name, &parent);
    o.setPosition(position);
    // Unlike the position, the yaw is relative to the parent, so a turned parent adds its own
    // turn.
    o.setLocalEulerDegrees({0, yawDegrees, 0});
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = {std::move(material)};
    return o;
}

}  // namespace gd::map
