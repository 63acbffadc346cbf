/*
 * Copies a finished picture into a viewport of the bound framebuffer with one fragment shader that
 * softens brightness steps on the way. A draw call turns the viewport, or the rectangles of an
 * overlay, into one list of corners, uploads it, and draws it in up to two runs: the part without
 * the overlay first, then the part that reads it. Each run picks its own program from four
 * variants, which are linked on first use and kept. Texture units 0, 1 and 2 hold the picture, its
 * filtered twin and the overlay.
 */
#include "platform/render/gl_post.h"

#include <algorithm>

#include "platform/render/gl_vertex_layout.h"

namespace gd {

namespace {

// The corner doubles as the texture coordinate, so 0..1 spans both the picture and the viewport.
// The corners (0,0), (2,0), (0,2) land at -1 and 3 in clip space: the triangle overshoots, is
// clipped to the viewport, and leaves no diagonal seam.
const char* const kPostVertex = R"(
layout(location = 0) in vec2 aCorner;  // a share of the viewport
out vec2 vUv;
void main() {
    vUv = aCorner;
    gl_Position = vec4(aCorner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One triangle over the whole viewport.
constexpr float kWholeViewport[] = {0, 0, 2, 0, 0, 2};

// A software rasteriser runs every line for every pixel, so there is no early exit for flat
// regions: five unfiltered reads (this pixel and the four beside it; a filtered read costs it
// several), a little arithmetic and three selects, the same for each pixel. The sampler's fixed
// offsets and clamping at the picture's edges cost less than reading texels by number.
const char* const kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
#ifdef OVER
uniform sampler2D uOver;  // laid over the result, the viewport's size, colours premultiplied
#endif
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
    vec3 result = mix(m, beyond, blend);
#ifdef OVER
    vec4 over = textureLod(uOver, vUv, 0.0);
    result = over.rgb + result * (1.0 - over.a);
#endif
    fragColor = vec4(result, 1.0);
}
)";

}  // namespace

PostAntiAliasing::PostAntiAliasing(bool gles, ProgramCache* programs) : m_gles(gles), m_programs(programs) {
    // The window's own size, with and without a layer, up front: a shader that does not build
    // shows at once. A picture scaled up is for phones and is linked when first wanted.
    program(false, false);
    program(false, true);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Two floats a vertex, to match aCorner. The attribute takes its source from the buffer bound
    // now, so both binds must come first.
    interleavedFloats({2});
    glBindVertexArray(0);
    // A sampler object overrides the filtering of the texture on its unit, which lets one picture
    // be read unfiltered on unit 0 and filtered on unit 1.
    glGenSamplers(1, &m_filtered);
    glSamplerParameteri(m_filtered, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_filtered, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_filtered, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_filtered, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

PostAntiAliasing::~PostAntiAliasing() {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
    glDeleteSamplers(1, &m_filtered);
}

bool PostAntiAliasing::ok() const { return error().empty(); }

// Variants not linked yet are skipped, so a scaled-up one that fails at its first draw turns ok()
// false only from then on.
const std::string& PostAntiAliasing::error() const {
    static const std::string kNone;
    for (const auto& p : m_variants)
        if (p && !p->ok()) return p->error();
    return kNone;
}

// The index is 2 for scaling plus 1 for the overlay: scaled without an overlay is 2, both together
// 3. The first request for a variant builds it there and then.
GlProgram& PostAntiAliasing::program(bool scaleUp, bool over) {
    auto& p = m_variants[(scaleUp ? 2 : 0) + (over ? 1 : 0)];
    if (!p) {
        std::string defines;
        if (scaleUp) defines += "#define SCALE_UP\n";
        if (over) defines += "#define OVER\n";
        p = std::make_unique<GlProgram>(kPostVertex, kPostFragment, m_gles, defines, m_programs);
    }
    return *p;
}

// Rectangles count from the viewport's own corner, not the framebuffer's, and `size` must not be
// zero as it divides. In a 1920 by 1080 viewport {0, 0, 960, 540} becomes the corners (0, 0) to
// (0.5, 0.5): six vertices, twelve floats, appended to what is there.
void PostAntiAliasing::addRects(glm::ivec2 size, std::span<const glm::ivec4> rects) {
    const glm::vec2 scale = 1.0f / glm::vec2(size);
    for (const glm::ivec4& r : rects) {
        const glm::vec2 lo = glm::vec2(r.x, r.y) * scale;
        const glm::vec2 hi = glm::vec2(r.x + r.z, r.y + r.w) * scale;
        const float quad[] = {lo.x, lo.y, hi.x, lo.y, hi.x, hi.y, lo.x, lo.y, hi.x, hi.y, lo.x, hi.y};
        m_corners.insert(m_corners.end(), std::begin(quad), std::end(quad));
    }
}

// Leaves depth, stencil, scissor, culling and blending off and the viewport changed, so the caller
// sets what it needs next. `picture` must not be attached to the bound framebuffer, since it is
// read while that is written.
void PostAntiAliasing::draw(GLuint picture, glm::ivec4 viewport, bool scaleUp, const PostOverlay& over) {
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Without an overlay, one triangle over the viewport; with one, its clear parts, then the rest.
    const bool layered = over.texture != 0;
    m_corners.clear();
    if (layered)
        addRects({viewport.z, viewport.w}, over.clear);
    else
        m_corners.assign(std::begin(kWholeViewport), std::end(kWholeViewport));
    // Two floats a vertex, so this is where the second run starts. One clear and two covered
    // rectangles give 6 here and 18 in all: the runs are 0 to 5 and 6 to 17. Without an overlay
    // both counts are 3 and the second run is empty.
    const auto without = static_cast<GLint>(m_corners.size() / 2);
    if (layered) addRects({viewport.z, viewport.w}, over.covered);
    const auto all = static_cast<GLint>(m_corners.size() / 2);
    glBindVertexArray(m_vao);
    // A vertex array does not remember this binding, and the upload below goes to whatever buffer
    // is bound.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_corners.size() * sizeof(float)), m_corners.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    if (scaleUp) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, picture);
        glBindSampler(1, m_filtered);
    }
    if (layered) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, over.texture);
    }
    // Blending is off and the shader lays the overlay on itself, so the order of the runs does not
    // matter as long as the rectangles do not overlap.
    for (bool withOver : {false, true}) {
        const GLint first = withOver ? without : 0;
        const GLsizei count = withOver ? all - without : without;
        // Skipped before program() is called, so a variant with nothing to draw is not linked
        // either.
        if (count <= 0) continue;
        GlProgram& p = program(scaleUp, withOver);
        p.use();
        glUniform1i(p.uniform("uPicture"), 0);
        if (scaleUp) glUniform1i(p.uniform("uSmooth"), 1);
        if (withOver) glUniform1i(p.uniform("uOver"), 2);
        glDrawArrays(GL_TRIANGLES, first, count);
    }
    glBindVertexArray(0);
    // Unit 2 is still the active one here, as nothing since the overlay's bind has switched units.
    if (layered) glBindTexture(GL_TEXTURE_2D, 0);
    if (scaleUp) {
        glActiveTexture(GL_TEXTURE1);
        // Left bound, the sampler would override the settings of the next texture on unit 1, which
        // is where GlRenderer puts its shadow map.
        glBindSampler(1, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace gd
