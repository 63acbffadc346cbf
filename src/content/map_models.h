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

/// Where a flat strip runs beside a centre line: from `left` to `right` metres to the right of
/// the line (negative is left), `lift` above it; its picture repeats every `tile` metres along
/// it, starting `along` metres in. A closed line joins its last point to its first smoothly.
struct Strip {
    float left = -8.0f, right = 8.0f;
    float lift = 0.02f;
    float tile = 16.0f;
    float along = 0.0f;
    bool closed = false;
};
/// Appends the strip's triangles, facing up, to `mesh`: along the whole line, or from point
/// `first` to point `last` of it (the picture runs on as along the whole line).
void addStrip(Mesh& mesh, const std::vector<glm::vec3>& centre, const Strip& strip, std::size_t first = 0,
              std::size_t last = static_cast<std::size_t>(-1));

/// One road of the network: its centre line on the ground, in order, and its width.
struct Road {
    std::vector<glm::vec3> centre;
    float width = 16.0f;
    bool closed = false;  ///< a ring: the last point joins the first
    bool town = false;    ///< pavements and street lamps along it
    bool fenced = false;  ///< post-and-rail fences along its fields
    float lift = 0.04f;   ///< asphalt above the ground: where roads meet, the higher is drawn
};
/// The nearest point on a road's centre line to a place, and the way along the road there.
struct RoadPoint {
    glm::vec3 point{0.0f};
    glm::vec3 along{0, 0, 1};  ///< unit and level, in the centre line's order
    float distance = 0.0f;     ///< from the place to `point`, seen from above
    float width = 0.0f;        ///< of that road
};
/// The roads of a map and where the nearest one is, seen from above.
class RoadNetwork {
  public:
    void add(Road road);
    const std::vector<Road>& roads() const { return m_roads; }
    /// The nearest centre-line point of any road; an empty network gives the place itself.
    RoadPoint nearest(const glm::vec3& at) const;
    /// How far a place is outside the asphalt: 0 or less on a road.
    float offRoad(const glm::vec3& at) const;
    /// Whether some road's asphalt comes nearer than `margin` to a place: offRoad(at) < margin,
    /// without looking for the nearest road once one is near enough.
    bool asphaltWithin(const glm::vec3& at, float margin) const;

  private:
    /// A run of a road's centre-line segments and the box round them, seen from above: the map
    /// asks for the nearest road some hundred thousand times while it is built, and a box farther
    /// than the best so far rules out all its segments at once.
    struct Span {
        std::size_t first = 0, end = 0;  ///< segments [first, end): segment i joins points i, i + 1
        glm::vec2 lo{0.0f}, hi{0.0f};
    };
    RoadPoint nearestOn(std::size_t road, const glm::vec3& at, float within) const;

    std::vector<Road> m_roads;
    std::vector<std::vector<Span>> m_spans;  ///< per road
};

/// Points every `step` metres (or closer) from `a` to `b`, `a` included and `b` not.
void addLine(std::vector<glm::vec3>& to, const glm::vec3& a, const glm::vec3& b, float step);
/// Points round a circle about `centre` from angle `from` to `to` (radians, 0 along +X, turning
/// towards +Z), every `step` metres or closer, both ends included.
void addArc(std::vector<glm::vec3>& to, const glm::vec3& centre, float radius, float from, float to_,
            float step);

/// A building with window rows on every side and a flat roof.
std::shared_ptr<Mesh> building(const glm::vec3& size);
/// A tree: trunk and crown in one mesh each; `conifer` picks a cone over a round crown.
struct TreeMeshes {
    std::shared_ptr<Mesh> trunk, crown;
    /// A soft dark disc on the ground under the crown, darkest at the trunk: the shadow a tree in
    /// a merged mesh casts at every quality (the flattened shadows leave out meshes that big).
    std::shared_ptr<Mesh> shade;
};
TreeMeshes tree(float height, bool conifer);
/// A soft dark band on the ground round a building's foot (`half` its half width and depth),
/// darkest at the walls and gone `reach` metres out: a building's shadow at every quality.
std::shared_ptr<Mesh> footShade(const glm::vec2& half, float reach);
/// A low round bush.
std::shared_ptr<Mesh> bush(float radius);
/// A ball.
std::shared_ptr<Mesh> ball(float radius);

/// Places a mesh under `parent` at a world position with a yaw, drawn with `material`.
GameObject& place(Scene& scene, GameObject& parent, const char* name, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material, const glm::vec3& position, float yawDegrees = 0.0f);

}  // namespace map
}  // namespace gd
