#include "platform/render/gl_post.h"

namespace gd {

namespace {

const char* const kPostVertex = R"(
out vec2 vUv;
void main() {
    // One triangle over the whole viewport, corners (-1, -1), (3, -1) and (-1, 3): no buffer needed.
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vUv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// A software rasteriser runs every line for every pixel, so there is no early exit for flat
// regions: five unfiltered reads (this pixel and the four beside it; a filtered read costs it
// several), a little arithmetic and three selects, the same for each pixel. The sampler's fixed
// offsets and clamping at the picture's edges cost less than reading texels by number.
const char* const kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
uniform sampler2D uOver;  // laid over the result, the window's size, colours premultiplied
#ifdef SCALE_UP
uniform sampler2D uSmooth;  // the same picture through a filtering sampler
#endif
layout(location = 0) out vec4 fragColor;

// Contrast below this share of the brightest (or below the floor) is shading, not an edge.
const float kContrast = 0.125;
const float kContrastFloor = 0.05;
// How far a pixel that stands out from all four neighbours moves towards the one across the edge.
const float kStrength = 0.6;

void main() {
#ifdef SCALE_UP
    // A picture smaller than the window: the pixel itself is read filtered, so the scaling is
    // smooth, and its neighbours as they are, a texel away in the picture.
    vec3 m = textureLod(uSmooth, vUv, 0.0).rgb;
#else
    vec3 m = textureLod(uPicture, vUv, 0.0).rgb;
#endif
    vec3 n = textureLodOffset(uPicture, vUv, 0.0, ivec2(0, 1)).rgb;
    vec3 s = textureLodOffset(uPicture, vUv, 0.0, ivec2(0, -1)).rgb;
    vec3 e = textureLodOffset(uPicture, vUv, 0.0, ivec2(1, 0)).rgb;
    vec3 w = textureLodOffset(uPicture, vUv, 0.0, ivec2(-1, 0)).rgb;
    // Green stands for brightness: the eye is most sensitive to it and it needs no dot product.
    float down = n.g + s.g - 2.0 * m.g;
    float across = e.g + w.g - 2.0 * m.g;
    // A step between rows (an edge running sideways) or between columns; beyond it, the
    // neighbour with the larger step.
    bool rows = abs(down) >= abs(across);
    vec3 a = rows ? n : e;
    vec3 b = rows ? s : w;
    vec3 beyond = abs(a.g - m.g) >= abs(b.g - m.g) ? a : b;
    // A pixel at a stair's corner differs from most of its neighbours and takes much of the
    // other side; one inside a long straight run differs from one and takes little.
    float hi = max(m.g, max(max(n.g, s.g), max(e.g, w.g)));
    float lo = min(m.g, min(min(n.g, s.g), min(e.g, w.g)));
    float range = hi - lo;
    float blend = min(abs(down + across) * (0.25 * kStrength) / max(range, 1e-4), kStrength);
    blend = range >= max(kContrastFloor, hi * kContrast) ? blend : 0.0;
    vec4 over = textureLod(uOver, vUv, 0.0);
    fragColor = vec4(over.rgb + mix(m, beyond, blend) * (1.0 - over.a), 1.0);
}
)";

}  // namespace

PostAntiAliasing::PostAntiAliasing(bool gles, ProgramCache* programs)
    : m_sameSize(std::make_unique<GlProgram>(kPostVertex, kPostFragment, gles, std::string(), programs)),
      m_scaleUp(
          std::make_unique<GlProgram>(kPostVertex, kPostFragment, gles, "#define SCALE_UP\n", programs)) {
    // Core profiles draw nothing without a vertex array, even one that holds no buffers.
    glGenVertexArrays(1, &m_vao);
    // Nothing to lay over: one transparent texel.
    glGenTextures(1, &m_nothing);
    glBindTexture(GL_TEXTURE_2D, m_nothing);
    const unsigned char clear[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenSamplers(1, &m_filtered);
    glSamplerParameteri(m_filtered, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_filtered, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_filtered, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_filtered, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

PostAntiAliasing::~PostAntiAliasing() {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteSamplers(1, &m_filtered);
    glDeleteTextures(1, &m_nothing);
}

void PostAntiAliasing::draw(GLuint picture, glm::ivec4 viewport, bool scaleUp, GLuint over) {
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    GlProgram& program = scaleUp ? *m_scaleUp : *m_sameSize;
    program.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    glUniform1i(program.uniform("uPicture"), 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, over ? over : m_nothing);
    glUniform1i(program.uniform("uOver"), 2);
    glActiveTexture(GL_TEXTURE0);
    if (scaleUp) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, picture);
        glBindSampler(1, m_filtered);
        glUniform1i(program.uniform("uSmooth"), 1);
    }
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (scaleUp) {
        glBindSampler(1, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
}

}  // namespace gd
