#pragma once

#include <memory>
#include <string>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_program.h"

namespace gd {

class ProgramCache;

/// Smooths the edges of a finished picture as it copies it into the bound framebuffer: where the
/// brightness steps, each pixel takes some of its neighbour across the step, the more the more
/// it stands out (the cheapest form of FXAA: no search along the edge).
class PostAntiAliasing {
  public:
    /// Needs a current context; check `ok()`. `programs` (may be null) keeps the linked shader.
    PostAntiAliasing(bool gles, ProgramCache* programs);
    ~PostAntiAliasing();
    PostAntiAliasing(const PostAntiAliasing&) = delete;
    PostAntiAliasing& operator=(const PostAntiAliasing&) = delete;

    /// Whether the shader built; `error()` says why not.
    bool ok() const { return m_sameSize->ok() && m_scaleUp->ok(); }
    /// The compiler's complaint.
    const std::string& error() const { return m_sameSize->ok() ? m_scaleUp->error() : m_sameSize->error(); }
    /// Draws `picture` (nearest filtering, clamped at its edges) into `viewport` of the bound
    /// framebuffer (x, y, width, height from the bottom-left): the picture's size, or with
    /// `scaleUp` a larger one it is stretched over in the same pass. `over` (0 for none), a
    /// texture of the viewport's size with premultiplied colours, is laid over the result.
    void draw(GLuint picture, glm::ivec4 viewport, bool scaleUp = false, GLuint over = 0);

  private:
    std::unique_ptr<GlProgram> m_sameSize;
    std::unique_ptr<GlProgram> m_scaleUp;
    GLuint m_vao = 0;
    GLuint m_filtered = 0;  // a linear sampler for the scaled-up pixel itself
    GLuint m_nothing = 0;   // a transparent texel, laid over when there is nothing to lay
};

}  // namespace gd
