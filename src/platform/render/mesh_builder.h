#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/render_types.h"

/// Procedural shapes. Each appends its triangles to a mesh the caller owns, so that one mesh (one
/// draw, culled as one) can hold many parts, and bumps the mesh's version so a copy already on the
/// GPU is refreshed. All follow the winding rule of render_types.h (clockwise seen from the
/// front), so the shapes face the right way without thinking about it.
namespace gd::meshes {

/// A flat quad; corners clockwise seen from the front: bottom-left, top-left, top-right,
/// bottom-right, with the texture's bottom-left at `bl`. The normal follows from the corners.
void addClockwiseQuad(Mesh& mesh, const glm::vec3& bl, const glm::vec3& tl, const glm::vec3& tr,
                      const glm::vec3& br, const glm::vec4& color = glm::vec4(1.0f));
/// A single flat quad a-b-c-d (in order round its edge, either way), facing `outward`, with the
/// texture's (0, 0) at `a` and (1, 0) at `b`.
void addQuad(Mesh& mesh, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
             const glm::vec3& outward, const glm::vec4& color = glm::vec4(1.0f));

/// An axis-aligned box of `size` centred on `centre`, faces pointing out.
void addBox(Mesh& mesh, const glm::vec3& size, const glm::vec3& centre,
            const glm::vec4& color = glm::vec4(1.0f));
/// A new mesh holding one white box.
std::shared_ptr<Mesh> box(const glm::vec3& size, const glm::vec3& centre = glm::vec3(0.0f));
/// A box of `size` turned by `rotation` about its centre (a spoke, a slanted slat).
void addOrientedBox(Mesh& mesh, const glm::vec3& size, const glm::vec3& centre, const glm::quat& rotation,
                    const glm::vec4& color = glm::vec4(1.0f));

/// A UV sphere of `segments` round and `rings` from pole to pole, faces pointing out.
void addSphere(Mesh& mesh, const glm::vec3& centre, float radius, int segments, int rings,
               const glm::vec4& color = glm::vec4(1.0f));
/// An upright cylinder (a turntable, a pole) standing on `base`, capped, faces pointing out.
void addCylinderY(Mesh& mesh, const glm::vec3& base, float radius, float height, int segments,
                  const glm::vec4& color = glm::vec4(1.0f));
/// A cylinder along the X axis (a tyre, a rim), centred on `centre`, with flat end discs.
void addCylinderX(Mesh& mesh, const glm::vec3& centre, float radius, float width, int segments,
                  const glm::vec4& color = glm::vec4(1.0f));
/// A flat ring in the plane x = `centre.x`, from `inner` to `outer` radius (0 for a disc), facing
/// +X for `facing` > 0, -X for `facing` < 0 and both ways for 0 (a rim's lip, a brake disc).
void addAnnulusX(Mesh& mesh, const glm::vec3& centre, float inner, float outer, int segments, float facing,
                 const glm::vec4& color = glm::vec4(1.0f));
/// A flat rectangle in the XZ plane facing +Y, with `tiles` texture repeats, as a grid of
/// `cells` quads (so lamps, lit per vertex, make pools of light on it).
void addGround(Mesh& mesh, const glm::vec3& centre, const glm::vec2& size,
               const glm::vec2& tiles = glm::vec2(1.0f), const glm::ivec2& cells = glm::ivec2(1),
               const glm::vec4& color = glm::vec4(1.0f));

/// A ring of points around a body, one cross-section of a loft.
using Ring = std::vector<glm::vec3>;
/// Joins consecutive rings (each with the same number of points, going round the same way) into
/// a smooth skin; `capFirst`/`capLast` close the ends. Faces point away from each ring's centre.
void addLoft(Mesh& mesh, const std::vector<Ring>& rings, const glm::vec4& color, bool capFirst = true,
             bool capLast = true);
/// A rounded-rectangle cross-section in the plane z = `z`: centred at x = 0, from `bottom` to
/// `top`, `bottomWidth` wide at the bottom and `topWidth` at the top, corners rounded by `round`.
Ring roundedSection(float z, float bottom, float top, float bottomWidth, float topWidth, float round,
                    int cornerSteps = 3);

/// Appends `src` to `dst`, turned by `yawDegrees` about Y, scaled, and moved to `offset`, so
/// that many small props become one mesh (one draw, culled as one).
void append(Mesh& dst, const Mesh& src, const glm::vec3& offset, float yawDegrees = 0.0f, float scale = 1.0f);

}  // namespace gd::meshes
