#pragma once

#include <cstddef>
#include <initializer_list>

#include <epoxy/gl.h>

namespace gd {

/// Points attributes 0, 1, ... of the bound vertex array at runs of `sizes` floats that follow one
/// another in each vertex of the bound array buffer.
inline void interleavedFloats(std::initializer_list<GLint> sizes) {
    GLsizei stride = 0;
    for (GLint n : sizes) stride += n * static_cast<GLsizei>(sizeof(float));
    GLuint attribute = 0;
    std::size_t offset = 0;
    for (GLint n : sizes) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, n, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
        ++attribute;
        offset += static_cast<std::size_t>(n) * sizeof(float);
    }
}

}  // namespace gd
