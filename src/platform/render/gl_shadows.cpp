#include "platform/render/gl_shadows.h"

#include <algorithm>
#include <array>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/object.h"
#include "platform/render/gl_vertex_layout.h"

namespace gd {

namespace {

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uFlatten;
uniform mat4 uViewProj;
uniform vec3 uEye;
out vec2 vUv;
void main() {
    vUv = aUv;
    vec4 world = uFlatten * (uModel * vec4(aPosition, 1.0));
    // Pulled towards the eye along its own line of sight: the same place on the screen, but in
    // front of the ground it lies on (wheels sink into the road a little; the road is not flat).
    vec3 toEye = uEye - world.xyz;
    float d = length(toEye);
    world.xyz += toEye * (min(0.05 + 0.015 * d, 0.5 * d) / max(d, 1e-4));
    gl_Position = uViewProj * world;
}
)";

// The colour is multiplied by the alpha written here.
const char* const kShadowFragment = R"(
in vec2 vUv;
uniform float uShade;
layout(location = 0) out vec4 fragColor;
void main() {
#ifdef SOFT
    vec2 d = vUv * 2.0 - 1.0;
    float r = dot(d, d);
    // The rim adds nothing, and must not mark its pixels done for the shadows after it.
    if (r > 0.95) discard;
    fragColor = vec4(0.0, 0.0, 0.0, mix(uShade, 1.0, smoothstep(0.05, 0.95, r)));
#else
    fragColor = vec4(0.0, 0.0, 0.0, uShade);
#endif
}
)";

// A caster lower than this (metres: a road, a floor, a marking) throws no shadow worth drawing.
constexpr float kMinCasterHeight = 0.3f;
// Casters wider than this are ground themselves (terrain, the whole road network).
constexpr float kMaxCasterRadius = 60.0f;
// Objects up to this footprint (metres along either axis) get a soft patch where they stand.
constexpr float kMaxContactFootprint = 7.0f;
// The patch reaches a little past the footprint, as light creeping under a car does.
constexpr float kContactMargin = 1.15f;
// How dark the patch is at its centre, and the flattened shadow in full sun (share of the colour taken).
constexpr float kContactDarkness = 0.55f;
constexpr float kSunShadowDarkness = 0.5f;
// Shadows lie this far above the lowest point of their object (wheels sink into the road a little).
constexpr float kLift = 0.12f;
// A low sun's shadows are stretched no further than this many times the caster's height.
constexpr float kMaxStretch = 3.0f;
// Below this the sun's shadows are not worth their pixels (dusk, night).
constexpr float kFaintestShadow = 0.02f;

// Projects points onto the plane y = h along `d` (where the light travels).
glm::mat4 flattenOnto(float h, glm::vec3 d) {
    d.y = std::min(d.y, -glm::length(glm::vec2(d.x, d.z)) / kMaxStretch);
    const float sx = -d.x / d.y;
    const float sz = -d.z / d.y;
    glm::mat4 m(1.0f);
    // Columns: x' = x + sx (y - h), y' = h, z' = z + sz (y - h).
    m[1] = glm::vec4(sx, 0.0f, sz, 0.0f);
    m[3] = glm::vec4(-sx * h, h, -sz * h, 1.0f);
    return m;
}

const GameObject* topOf(const GameObject* o) {
    while (o && o->parent()) o = o->parent();
    return o;
}

}  // namespace

ShadowPass::ShadowPass(bool gles, ProgramCache* programs) {
    m_flat = std::make_unique<GlProgram>(kShadowVertex, kShadowFragment, gles, std::string{}, programs);
    m_soft = std::make_unique<GlProgram>(kShadowVertex, kShadowFragment, gles, "#define SOFT\n", programs);
    // Position 3, normal 3 (unused), uv 2, colour 4 (unused): the layout meshes have.
    const float v[4][12] = {{-0.5f, 0, -0.5f, 0, 1, 0, 0, 0, 1, 1, 1, 1},
                            {0.5f, 0, -0.5f, 0, 1, 0, 1, 0, 1, 1, 1, 1},
                            {-0.5f, 0, 0.5f, 0, 1, 0, 0, 1, 1, 1, 1, 1},
                            {0.5f, 0, 0.5f, 0, 1, 0, 1, 1, 1, 1, 1, 1}};
    glGenVertexArrays(1, &m_patchVao);
    glGenBuffers(1, &m_patchVbo);
    glBindVertexArray(m_patchVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_patchVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_STATIC_DRAW);
    interleavedFloats({3, 3, 2, 4});
    glBindVertexArray(0);
}

ShadowPass::~ShadowPass() {
    glDeleteVertexArrays(1, &m_patchVao);
    glDeleteBuffers(1, &m_patchVbo);
}

std::string ShadowPass::error() const {
    if (!m_flat->ok()) return m_flat->error();
    return m_soft->ok() ? std::string{} : m_soft->error();
}

// The corners of a caster's box in the world.
static std::array<glm::vec3, 8> worldCorners(const ShadowCaster& c) {
    std::array<glm::vec3, 8> out{};
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 local(k & 1 ? c.gpu->hi.x : c.gpu->lo.x, k & 2 ? c.gpu->hi.y : c.gpu->lo.y,
                              k & 4 ? c.gpu->hi.z : c.gpu->lo.z);
        out[static_cast<std::size_t>(k)] = glm::vec3(c.model * glm::vec4(local, 1.0f));
    }
    return out;
}

ShadowPass::Group ShadowPass::groupFor(const GameObject* root) {
    Group g;
    glm::vec3 r = root ? root->right() : glm::vec3(1, 0, 0);
    r.y = 0.0f;
    g.right = glm::length(r) > 1e-3f ? glm::normalize(r) : glm::vec3(1, 0, 0);
    g.forward = glm::vec3(-g.right.z, 0.0f, g.right.x);
    return g;
}

void ShadowPass::gather(const std::vector<ShadowCaster>& casters) {
    m_groups.clear();
    m_kept.clear();
    for (const ShadowCaster& c : casters) {
        const auto corners = worldCorners(c);
        float low = 1e30f;
        float high = -1e30f;
        for (const auto& w : corners) {
            low = std::min(low, w.y);
            high = std::max(high, w.y);
        }
        const float radius = glm::distance(corners[0], corners[7]) * 0.5f;
        if (high - low < kMinCasterHeight || radius > kMaxCasterRadius) continue;
        m_kept.push_back(&c);
        const GameObject* root = topOf(c.root);
        auto it = m_groups.find(root);
        if (it == m_groups.end()) it = m_groups.emplace(root, groupFor(root)).first;
        Group& g = it->second;
        g.ground = std::min(g.ground, low);
        for (const auto& w : corners) {
            const glm::vec2 f(glm::dot(w, g.right), glm::dot(w, g.forward));
            g.lo = glm::min(g.lo, f);
            g.hi = glm::max(g.hi, f);
        }
    }
}

void ShadowPass::draw(const std::vector<ShadowCaster>& casters, const glm::mat4& viewProj, glm::vec3 eye,
                      glm::vec3 sunDirection, float sunShare, ShadowQuality quality) {
    m_triangles = 0;
    if (quality == ShadowQuality::Off || casters.empty() || !error().empty()) return;
    m_viewProj = viewProj;
    m_eye = eye;
    gather(casters);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    // The contact patches first: they are the darker where both fall.
    drawContact();
    const float darkness = kSunShadowDarkness * std::clamp(sunShare, 0.0f, 1.0f);
    if (quality == ShadowQuality::Projected && darkness > kFaintestShadow)
        drawProjected(sunDirection, darkness);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void ShadowPass::drawProjected(glm::vec3 sunDirection, float darkness) {
    m_flat->use();
    glUniformMatrix4fv(m_flat->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(m_viewProj));
    glUniform3fv(m_flat->uniform("uEye"), 1, glm::value_ptr(m_eye));
    glUniform1f(m_flat->uniform("uShade"), 1.0f - darkness);
    for (const ShadowCaster* cp : m_kept) {
        const ShadowCaster& c = *cp;
        const Group& g = m_groups[topOf(c.root)];
        const glm::mat4 flatten = flattenOnto(g.ground + kLift, sunDirection);
        glUniformMatrix4fv(m_flat->uniform("uFlatten"), 1, GL_FALSE, glm::value_ptr(flatten));
        glUniformMatrix4fv(m_flat->uniform("uModel"), 1, GL_FALSE, glm::value_ptr(c.model));
        glBindVertexArray(c.gpu->vao);
        glDrawElements(GL_TRIANGLES, c.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        m_triangles += static_cast<std::size_t>(c.gpu->indexCount / 3);
    }
}

void ShadowPass::drawContact() {
    m_soft->use();
    glUniformMatrix4fv(m_soft->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(m_viewProj));
    glUniform3fv(m_soft->uniform("uEye"), 1, glm::value_ptr(m_eye));
    glUniformMatrix4fv(m_soft->uniform("uFlatten"), 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
    glUniform1f(m_soft->uniform("uShade"), 1.0f - kContactDarkness);
    glBindVertexArray(m_patchVao);
    for (const auto& [root, g] : m_groups) {
        const glm::vec2 size = g.hi - g.lo;
        if (size.x > kMaxContactFootprint || size.y > kMaxContactFootprint) continue;
        const glm::vec2 mid = (g.lo + g.hi) * 0.5f;
        const glm::vec3 centre =
            g.right * mid.x + g.forward * mid.y + glm::vec3(0.0f, g.ground + kLift, 0.0f);
        glm::mat4 model(1.0f);
        model[0] = glm::vec4(g.right * size.x * kContactMargin, 0.0f);
        model[2] = glm::vec4(g.forward * size.y * kContactMargin, 0.0f);
        model[3] = glm::vec4(centre, 1.0f);
        glUniformMatrix4fv(m_soft->uniform("uModel"), 1, GL_FALSE, glm::value_ptr(model));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        m_triangles += 2;
    }
}

}  // namespace gd
