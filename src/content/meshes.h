#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/render_types.h"

namespace gd {
class Scene;
}

namespace gd::meshes {

/// An axis-aligned box centred on `centre`, with outward normals.
std::shared_ptr<Mesh> box(const glm::vec3& size, const glm::vec3& centre = glm::vec3(0.0f));
/// Appends a box to `mesh` (for building one mesh out of many parts).
void addBox(Mesh& mesh, const glm::vec3& size, const glm::vec3& centre,
            const glm::vec4& color = glm::vec4(1.0f));

/// A ring of points around a body, one cross-section of a loft.
using Ring = std::vector<glm::vec3>;

/// Joins consecutive rings (each with the same number of points, going round the same way) into
/// a smooth skin; `capFirst`/`capLast` close the ends. Faces point away from each ring's centre.
void addLoft(Mesh& mesh, const std::vector<Ring>& rings, const glm::vec4& color, bool capFirst = true,
             bool capLast = true);
/// Appends a box of `size` turned by `rotation` about its centre (a spoke, a slanted slat).
void addOrientedBox(Mesh& mesh, const glm::vec3& size, const glm::vec3& centre, const glm::quat& rotation,
                    const glm::vec4& color = glm::vec4(1.0f));
/// A flat ring in the plane x = `centre.x`, from `inner` to `outer` radius (0 for a disc), facing
/// +X for `facing` > 0, -X for `facing` < 0 and both ways for 0 (a rim's lip, a brake disc).
void addAnnulusX(Mesh& mesh, const glm::vec3& centre, float inner, float outer, int segments, float facing,
                 const glm::vec4& color = glm::vec4(1.0f));
/// A cylinder along the X axis (a tyre, a rim), centred on `centre`, with flat end discs.
void addCylinder(Mesh& mesh, const glm::vec3& centre, float radius, float width, int segments,
                 const glm::vec4& color = glm::vec4(1.0f));
/// An upright cylinder (a turntable, a pole) standing on `base`.
void addCylinderY(Mesh& mesh, const glm::vec3& base, float radius, float height, int segments,
                  const glm::vec4& color = glm::vec4(1.0f));
/// A single flat quad a-b-c-d (in order round its edge), facing `outward`.
void addQuad(Mesh& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
             const glm::vec3& outward, const glm::vec4& color = glm::vec4(1.0f));
/// A rounded-rectangle cross-section in the plane z = `z`: centred at x = 0, from `bottom` to
/// `top`, `bottomWidth` wide at the bottom and `topWidth` at the top, corners rounded by `round`.
Ring roundedSection(float z, float bottom, float top, float bottomWidth, float topWidth, float round,
                    int cornerSteps = 3);

/// The scene's sun (a directional light named "Sun") and its Environment, whose ambient light
/// follows the sun; returns the Environment for the caller's sky and fog settings.
Environment& sunAndSky(Scene& scene, const glm::vec3& sunEulerDegrees, float intensity,
                       const glm::vec3& ambient);

/// Appends `src` to `dst`, turned by `yawDegrees` about Y, scaled, and moved to `offset`, so
/// that many small props become one mesh (one draw, culled as one).
void append(Mesh& dst, const Mesh& src, const glm::vec3& offset, float yawDegrees = 0.0f, float scale = 1.0f);

/// A plain material of one colour.
std::shared_ptr<Material> material(const std::string& name, const glm::vec4& color, float glossiness = 0.5f);

}  // namespace gd::meshes
