#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_program.h"

namespace gd {

class ProgramCache;

/// A texture of the viewport's size with premultiplied colours, laid over the smoothed
/// picture: `covered` and `clear` (pixels of the viewport from its bottom-left) together tile
/// the viewport, and it is transparent in `clear`, which is drawn without reading it. A
/// texture of 0 lays nothing.
struct PostOverlay {
    GLuint texture = 0;
    std::span<const glm::ivec4> covered;
    std::span<const glm::ivec4> clear;
};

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

    /// Whether the shaders built; `error()` says why not.
    bool ok() const;
    /// The compiler's complaint.
    const std::string& error() const;
    /// Draws `picture` (nearest filtering, clamped at its edges) into `viewport` of the bound
    /// framebuffer (x, y, width, height from the bottom-left): the picture's size, or with
    /// `scaleUp` a larger one it is stretched over in the same pass; `over` on top.
    void draw(GLuint picture, glm::ivec4 viewport, bool scaleUp = false, const PostOverlay& over = {});

  private:
    GlProgram& program(bool scaleUp, bool over);
    /// Two triangles a rectangle of a viewport of `size`, onto `m_corners`.
    void addRects(glm::ivec2 size, std::span<const glm::ivec4> rects);

    bool m_gles;
    ProgramCache* m_programs;
    // By (scale up, layer over): a read of one more texture costs this pass a third again, so
    // only the parts with something of the layer on them read it.
    std::unique_ptr<GlProgram> m_variants[4];
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_filtered = 0;         // a linear sampler for the scaled-up pixel itself
    std::vector<float> m_corners;  // the parts drawn without the layer, then those with it
};

}  // namespace gd
