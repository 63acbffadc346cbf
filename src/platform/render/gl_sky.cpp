#include "platform/render/gl_sky.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_vertex_layout.h"

namespace gd {

namespace {

const char* const kSkyVertex = R"(
layout(location = 0) in vec3 aDirection;
layout(location = 1) in float aHeight;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec3 vColor;
void main() {
    vColor = mix(uHorizon, uZenith, aHeight);
    // Pinned to the far plane: behind everything, whatever the camera's clip distances.
    vec4 p = uViewProj * vec4(uEye + aDirection, 1.0);
    gl_Position = p.xyww;
}
)";

const char* const kSkyFragment = R"(
in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// Rings of the dome from below the horizon to the top: elevation (degrees) and how far the
// colour has gone from the haze's to the sky's. The haze fills the horizon and a little above
// it, as a real one does, then gives way quickly.
struct Ring {
    float elevation;
    float sky;
};
constexpr std::array<Ring, 7> kRings = {
    {{-40, 0}, {0, 0}, {3, 0.3f}, {8, 0.6f}, {18, 0.85f}, {40, 1}, {90, 1}}};
// Around the eye; the colour changes with elevation only, so few segments do.
constexpr int kSegments = 16;

}  // namespace

SkyDome::SkyDome(bool gles, ProgramCache* programs) {
    m_program = std::make_unique<GlProgram>(kSkyVertex, kSkyFragment, gles, std::string{}, programs);
    std::vector<float> vertices;  // direction 3, height share 1
    for (const Ring& r : kRings) {
        const float e = glm::radians(r.elevation);
        for (int s = 0; s < kSegments; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            vertices.insert(vertices.end(),
                            {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a), r.sky});
        }
    }
    std::vector<std::uint32_t> indices;
    for (std::uint32_t ring = 0; ring + 1 < kRings.size(); ++ring)
        for (std::uint32_t s = 0; s < kSegments; ++s) {
            const std::uint32_t a = ring * kSegments + s;
            const std::uint32_t b = ring * kSegments + (s + 1) % kSegments;
            indices.insert(indices.end(), {a, b, b + kSegments, a, b + kSegments, a + kSegments});
        }
    m_indexCount = static_cast<GLsizei>(indices.size());
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    interleavedFloats({3, 1});
    glBindVertexArray(0);
}

SkyDome::~SkyDome() {
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_ibo);
}

void SkyDome::draw(const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 horizon, glm::vec3 zenith) {
    if (!m_program->ok()) return;
    m_program->use();
    glUniformMatrix4fv(m_program->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(m_program->uniform("uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(m_program->uniform("uHorizon"), 1, glm::value_ptr(horizon));
    glUniform3fv(m_program->uniform("uZenith"), 1, glm::value_ptr(zenith));
    // Seen from inside, and every pixel it reaches is sky: no culling, no depth written.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_vao);
    glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace gd
