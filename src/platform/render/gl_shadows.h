#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_program.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/render_quality.h"

namespace gd {

class GameObject;
class ProgramCache;

/// Something that throws a shadow: a mesh with its pose and the object whose parts it belongs to.
struct ShadowCaster {
    const GpuCache::MeshEntry* gpu = nullptr;
    glm::mat4 model{1.0f};
    const GameObject* root = nullptr;  ///< the parts of one root stand on one ground
    glm::vec3 center{0.0f};            ///< the bounding sphere in the world
    float radius = 0.0f;
};

/// Shadows a software rasteriser can afford: each caster flattened onto the ground it stands on
/// along the sun, and a soft patch under each small object where it touches the ground. Both are
/// drawn after the opaque pass and darken each pixel once (the stencil marks the pixels done).
class ShadowPass {
  public:
    ShadowPass(bool gles, ProgramCache* programs);
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;
    /// The shader error, or empty.
    std::string error() const;
    /// Draws the shadows of `casters` into the bound framebuffer, seen from `eye`. `sunDirection` is where
    /// the light travels; `sunShare` (0..1) how much of the light is the sun's, which darkens the flattened
    /// shadows (none at night) while the patches under cars stay.
    void draw(const std::vector<ShadowCaster>& casters, const glm::mat4& viewProj, glm::vec3 eye,
              glm::vec3 sunDirection, float sunShare, ShadowQuality quality);
    /// Triangles the last draw added.
    std::size_t triangles() const { return m_triangles; }

  private:
    /// One root's parts: where its ground is and the footprint its patch covers.
    struct Group {
        float ground = 1e30f;
        glm::vec2 lo{1e30f};  // footprint along the root's right and forward axes
        glm::vec2 hi{-1e30f};
        glm::vec3 right{1, 0, 0};
        glm::vec3 forward{0, 0, 1};
    };
    static Group groupFor(const GameObject* root);
    void gather(const std::vector<ShadowCaster>& casters);
    void drawProjected(glm::vec3 sunDirection, float darkness);
    void drawContact();
    std::unique_ptr<GlProgram> m_flat;
    std::unique_ptr<GlProgram> m_soft;
    GLuint m_patchVao = 0;  // a unit square in XZ with texture coordinates
    GLuint m_patchVbo = 0;
    std::unordered_map<const GameObject*, Group> m_groups;
    std::vector<const ShadowCaster*> m_kept;  // the casters tall and small enough to throw one
    glm::mat4 m_viewProj{1.0f};
    glm::vec3 m_eye{0.0f};
    std::size_t m_triangles = 0;
};

}  // namespace gd
