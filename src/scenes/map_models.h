#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_types.h"

namespace gd {

class GameObject;
class Scene;

namespace map {

/// The five materials the seasons switch between their summer and winter looks.
struct SeasonMaterials {
    std::shared_ptr<Material> road, grass, tree1, tree2, bush;
};
/// Fresh summer materials.
SeasonMaterials makeSeasonMaterials();
/// The pictures of one season for the five materials, in their order.
struct SeasonTextures {
    std::shared_ptr<Texture> road, grass, tree1, tree2, bush;
};
/// New summer (false) or winter (true) pictures: winter has snow on the grass, the trees and
/// the bushes, and a grey-white road.
SeasonTextures seasonTextures(bool winter);
/// Gives the five materials their summer (false) or winter (true) pictures.
void applySeason(const SeasonMaterials& m, bool winter);

/// A road surface along a centre line (points on the ground, in order), `width` wide; the
/// road picture repeats every `tile` metres along it. Faces up.
std::shared_ptr<Mesh> roadRibbon(const std::vector<glm::vec3>& centre, float width, float tile = 16.0f);

/// A building with window rows on every side and a flat roof.
std::shared_ptr<Mesh> building(const glm::vec3& size);
/// A tree: trunk and crown in one mesh each; `conifer` picks a cone over a round crown.
struct TreeMeshes {
    std::shared_ptr<Mesh> trunk, crown;
};
TreeMeshes tree(float height, bool conifer);
/// A low round bush.
std::shared_ptr<Mesh> bush(float radius);
/// A ball.
std::shared_ptr<Mesh> ball(float radius);

/// Places a mesh under `parent` at a world position with a yaw, drawn with `material`.
GameObject& place(Scene& scene, GameObject& parent, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material, const glm::vec3& position, float yawDegrees = 0.0f);

}  // namespace map
}  // namespace gd
