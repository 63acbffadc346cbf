#include "platform/render/gl_shadow_map.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace gd {

namespace {

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

const char* const kDepthFragment = R"(
void main() {
}
)";

// How far towards the sun a caster may stand outside the covered sphere and still throw a shadow
// into it (metres): a tall building beside the road.
constexpr float kCasterReach = 60.0f;
// Casters lower than this (metres: the road, a floor, a marking) only shadow themselves.
constexpr float kMinMappedCasterHeight = 0.3f;
// Slope-scaled and constant depth offset of the casters, so a lit face does not shadow itself.
constexpr float kSlopeBias = 2.0f;
constexpr float kConstantBias = 4.0f;

}  // namespace

bool throwsMappedShadow(const ShadowCaster& c) {
    // The height of the caster's box in the world.
    const glm::vec3 extent = c.gpu->hi - c.gpu->lo;
    const float height = std::abs(c.model[0][1]) * extent.x + std::abs(c.model[1][1]) * extent.y +
                         std::abs(c.model[2][1]) * extent.z;
    return height >= kMinMappedCasterHeight;
}

ShadowFit fitShadowMap(glm::vec3 eye, glm::vec3 forward, float fovY, float aspect, float range,
                       glm::vec3 sunDirection, int size) {
    // The smallest sphere round the view's first `range` metres: centred on the far end of that
    // slice when the view is as wide as ours, it has the same size however the camera turns.
    const float tanY = std::tan(fovY * 0.5f);
    const float k2 = tanY * tanY * (1.0f + aspect * aspect);
    const float along = std::min(range, range * (1.0f + k2) * 0.5f);
    const float radius = std::sqrt((range - along) * (range - along) + range * range * k2);
    ShadowFit fit;
    fit.radius = radius;
    const glm::vec3 sun = glm::normalize(sunDirection);
    const glm::vec3 up = std::abs(sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 axes = glm::lookAtLH(glm::vec3(0.0f), sun, up);
    // Whole texels of the sun's view, so the map slides in steps its shadows do not show.
    const float texel = 2.0f * radius / static_cast<float>(size);
    glm::vec3 c = glm::vec3(axes * glm::vec4(eye + glm::normalize(forward) * along, 1.0f));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    fit.center = glm::vec3(glm::inverse(axes) * glm::vec4(c, 1.0f));
    const glm::vec3 from = fit.center - sun * (radius + kCasterReach);
    const glm::mat4 view = glm::lookAtLH(from, fit.center, up);
    const glm::mat4 proj =
        glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + kCasterReach);
    fit.viewProj = proj * view;
    const glm::mat4 toTexture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    fit.lookup = toTexture * fit.viewProj;
    return fit;
}

ShadowMap::ShadowMap(bool gles, ProgramCache* programs, int size) : m_size(size) {
    m_depth = std::make_unique<GlProgram>(kDepthVertex, kDepthFragment, gles, std::string{}, programs);
    if (!m_depth->ok()) m_error = m_depth->error();
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Sixteen bits hold a few millimetres over the map's depth, at half the memory of more.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    // Linear filtering of a compared lookup blends four comparisons: soft edges for one sample.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE && m_error.empty())
        m_error = "the shadow map's framebuffer is incomplete";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

ShadowMap::~ShadowMap() {
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteTextures(1, &m_texture);
}

void ShadowMap::render(const std::vector<ShadowCaster>& casters, const ShadowFit& fit,
                       glm::vec3 sunDirection) {
    m_triangles = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_size, m_size);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!m_error.empty()) return;
    // Both sides: thin parts (signs, crowns) are open meshes.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kSlopeBias, kConstantBias);
    m_depth->use();
    glUniformMatrix4fv(m_depth->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(fit.viewProj));
    const glm::vec3 sun = glm::normalize(sunDirection);
    for (const ShadowCaster& c : casters) {
        // Within the covered sphere, or towards the sun from it, near enough to reach into it.
        const glm::vec3 d = c.center - fit.center;
        const float towardsSun = -glm::dot(d, sun);
        const float across = glm::length(d + sun * towardsSun);
        if (across > fit.radius + c.radius || towardsSun > fit.radius + kCasterReach + c.radius) continue;
        if (!throwsMappedShadow(c)) continue;
        glUniformMatrix4fv(m_depth->uniform("uModel"), 1, GL_FALSE, glm::value_ptr(c.model));
        glBindVertexArray(c.gpu->vao);
        glDrawElements(GL_TRIANGLES, c.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        m_triangles += static_cast<std::size_t>(c.gpu->indexCount / 3);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

}  // namespace gd
