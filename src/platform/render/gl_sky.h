#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_program.h"

namespace gd {

class ProgramCache;

/// A low dome of sky around the eye: the haze's colour at and below the horizon, fading to the
/// sky's colour above it, so what the haze swallows far off melts into the sky behind it. Drawn
/// on the far plane after the opaque pass: the depth test leaves it only the pixels nothing
/// else covered, and those cost one interpolated colour each.
class SkyDome {
  public:
    SkyDome(bool gles, ProgramCache* programs);
    ~SkyDome();
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;
    /// The shader error, or empty.
    std::string error() const { return m_program->ok() ? std::string{} : m_program->error(); }
    /// Draws the dome round `eye` into the bound framebuffer; the colours show as given.
    void draw(const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 horizon, glm::vec3 zenith);
    /// Triangles one draw costs.
    std::size_t triangles() const { return static_cast<std::size_t>(m_indexCount / 3); }

  private:
    std::unique_ptr<GlProgram> m_program;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_ibo = 0;
    GLsizei m_indexCount = 0;
};

}  // namespace gd
