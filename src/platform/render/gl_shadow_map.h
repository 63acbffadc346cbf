#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_program.h"
#include "platform/render/gl_shadows.h"

namespace gd {

class ProgramCache;

/// What the sun's depth picture covers: a square around the near part of the camera's view.
struct ShadowFit {
    glm::mat4 viewProj{1.0f};  ///< world → the sun's clip space
    glm::mat4 lookup{1.0f};    ///< world → map coordinates 0..1 and depth 0..1
    glm::vec3 center{0.0f};    ///< the middle of the covered sphere
    float radius = 0.0f;       ///< of the sphere; the square is twice as wide
};

/// Fits the map to the first `range` metres of a view from `eye` along `forward` (vertical field
/// of view `fovY` radians, width over height `aspect`), lit along `sunDirection`. The square keeps
/// its size as the view turns and moves in whole texels of a `size`-texel map, so the shadows'
/// edges hold still instead of crawling while the camera moves.
ShadowFit fitShadowMap(glm::vec3 eye, glm::vec3 forward, float fovY, float aspect, float range,
                       glm::vec3 sunDirection, int size);

/// Whether a caster stands tall enough to shadow anything but itself (not a road, a floor).
bool throwsMappedShadow(const ShadowCaster& caster);

/// A depth picture of the casters as the sun sees them, for the lit shaders to look up: shadows
/// that fall on anything (cars on cars, trees on walls), unlike the flattened ones.
class ShadowMap {
  public:
    /// `size` texels square.
    ShadowMap(bool gles, ProgramCache* programs, int size);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;
    /// The shader or framebuffer error, or empty.
    const std::string& error() const { return m_error; }
    /// Draws the depth of those `casters` that can throw a shadow into `fit`; leaves the map's
    /// framebuffer bound and the viewport set to it.
    void render(const std::vector<ShadowCaster>& casters, const ShadowFit& fit, glm::vec3 sunDirection);
    /// The depth texture, compared on lookup (a sampler2DShadow).
    GLuint texture() const { return m_texture; }
    /// Texels along a side.
    int size() const { return m_size; }
    /// Triangles the last render drew.
    std::size_t triangles() const { return m_triangles; }

  private:
    std::unique_ptr<GlProgram> m_depth;
    std::string m_error;
    int m_size;
    GLuint m_texture = 0;
    GLuint m_framebuffer = 0;
    std::size_t m_triangles = 0;
};

}  // namespace gd
