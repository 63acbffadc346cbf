#include "platform/render/gl_env_map.h"

#include <algorithm>
#include <cmath>

namespace gd {

namespace {

// Below the horizon the ground takes over within this depth of the reflected ray (its y): a soft
// line on the paint, not a hard one.
constexpr float kGroundBlend = 0.06f;
// The haze hangs at the horizon and gives way to the sky by this height of the ray, as on the
// sky dome.
constexpr float kHazeHeight = 0.35f;
// A change of the colours smaller than this (in the texels' encoding, 0..1) does not show.
constexpr float kRepaintStep = 1.0f / 255.0f;

// The direction through texel (x, y) of face `face`, in GL's cube-map convention.
glm::vec3 faceDirection(int face, int x, int y) {
    const float s = 2.0f * (static_cast<float>(x) + 0.5f) / kEnvMapSize - 1.0f;
    const float t = 2.0f * (static_cast<float>(y) + 0.5f) / kEnvMapSize - 1.0f;
    switch (face) {
        case 0:
            return {1.0f, -t, -s};
        case 1:
            return {-1.0f, -t, s};
        case 2:
            return {s, 1.0f, t};
        case 3:
            return {s, -1.0f, -t};
        case 4:
            return {s, -t, 1.0f};
        default:
            return {-s, -t, -1.0f};
    }
}

glm::vec3 encoded(glm::vec3 light) {
    return glm::sqrt(glm::clamp(light / kEnvMapRange, glm::vec3(0.0f), glm::vec3(1.0f)));
}

float largestChange(const ReflectedSky& a, const ReflectedSky& b) {
    const glm::vec3 d = glm::max(glm::max(glm::abs(encoded(a.zenith) - encoded(b.zenith)),
                                          glm::abs(encoded(a.horizon) - encoded(b.horizon))),
                                 glm::abs(encoded(a.ground) - encoded(b.ground)));
    return std::max({d.x, d.y, d.z});
}

}  // namespace

glm::vec3 reflectedLight(const ReflectedSky& sky, glm::vec3 d) {
    if (d.y < 0.0f) return glm::mix(sky.horizon, sky.ground, glm::smoothstep(0.0f, kGroundBlend, -d.y));
    // Square root: the haze thins quickly just above the horizon, then slowly.
    return glm::mix(sky.horizon, sky.zenith, std::sqrt(glm::clamp(d.y / kHazeHeight, 0.0f, 1.0f)));
}

std::array<std::vector<std::uint8_t>, 6> paintEnvironmentFaces(const ReflectedSky& sky) {
    constexpr float kByte = 255.0f;
    std::array<std::vector<std::uint8_t>, 6> faces;
    for (int f = 0; f < 6; ++f) {
        std::vector<std::uint8_t>& texels = faces[static_cast<std::size_t>(f)];
        texels.reserve(kEnvMapSize * kEnvMapSize * 4);
        for (int y = 0; y < kEnvMapSize; ++y)
            for (int x = 0; x < kEnvMapSize; ++x) {
                const glm::vec3 e = encoded(reflectedLight(sky, glm::normalize(faceDirection(f, x, y))));
                for (int c = 0; c < 3; ++c)
                    texels.push_back(static_cast<std::uint8_t>(std::lround(e[c] * kByte)));
                texels.push_back(static_cast<std::uint8_t>(kByte));
            }
    }
    return faces;
}

EnvironmentMap::EnvironmentMap() {
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, m_texture);
    // No mip levels: paint is a sharp mirror, and the colours change too slowly to alias.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
    for (int f = 0; f < 6; ++f)
        glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA8, kEnvMapSize,
                     kEnvMapSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

EnvironmentMap::~EnvironmentMap() { glDeleteTextures(1, &m_texture); }

bool EnvironmentMap::update(const ReflectedSky& sky) {
    if (m_paints > 0 && largestChange(sky, m_painted) < kRepaintStep) return false;
    const auto faces = paintEnvironmentFaces(sky);
    glBindTexture(GL_TEXTURE_CUBE_MAP, m_texture);
    for (int f = 0; f < 6; ++f)
        glTexSubImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, 0, 0, kEnvMapSize,
                        kEnvMapSize, GL_RGBA, GL_UNSIGNED_BYTE, faces[static_cast<std::size_t>(f)].data());
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    m_painted = sky;
    ++m_paints;
    return true;
}

}  // namespace gd
