#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace gd {

/// (Re)allocates a framebuffer's colour texture (RGBA8, clamped at its edges, read with `filter`)
/// at `size` and attaches it; leaves `framebuffer` bound.
inline void sizeColorTarget(GLuint framebuffer, GLuint color, glm::ivec2 size, GLint filter) {
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
}

/// The same with a depth-stencil renderbuffer beside the colour.
inline void sizeColorDepthTarget(GLuint framebuffer, GLuint color, GLuint depth, glm::ivec2 size,
                                 GLint filter) {
    sizeColorTarget(framebuffer, color, size, filter);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

}  // namespace gd
