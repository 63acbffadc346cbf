#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace gd {

/// What glossy paint mirrors, in linear light: the sky overhead, the haze (or the sky) at the
/// horizon and the dim ground below it.
struct ReflectedSky {
    glm::vec3 zenith{0.0f};
    glm::vec3 horizon{0.0f};
    glm::vec3 ground{0.0f};
    bool operator==(const ReflectedSky&) const = default;
};

/// The linear light `sky` reflects along the unit direction `d`: it changes with height only.
glm::vec3 reflectedLight(const ReflectedSky& sky, glm::vec3 d);

/// Texels along a side of each face: the sky's colours change slowly with height, so a small
/// map that the filter blends holds them at a fraction of a full-size cube's reads.
inline constexpr int kEnvMapSize = 32;
/// The brightest linear light a texel holds. Texels keep the square root of light / this, so the
/// eight bits go where the eye tells steps apart (the dark ground) and the shader squares it back.
inline constexpr float kEnvMapRange = 4.0f;

/// The six faces of the cube map for `sky`, in GL's face order (+X, -X, +Y, -Y, +Z, -Z), each
/// kEnvMapSize squared RGBA8 texels, rows from the top.
std::array<std::vector<std::uint8_t>, 6> paintEnvironmentFaces(const ReflectedSky& sky);

/// The sky as a small cube map for the glossy shaders to look up along the reflected view. It is
/// painted on the CPU, and again only when its colours have moved visibly since the last time (the
/// time of day has gone on, another scene has loaded): never every frame.
class EnvironmentMap {
  public:
    EnvironmentMap();
    ~EnvironmentMap();
    EnvironmentMap(const EnvironmentMap&) = delete;
    EnvironmentMap& operator=(const EnvironmentMap&) = delete;
    /// Repaints the map if `sky` differs visibly from what it shows; true if it did.
    bool update(const ReflectedSky& sky);
    GLuint texture() const { return m_texture; }
    /// Times the map has been painted, first time included.
    int paints() const { return m_paints; }

  private:
    GLuint m_texture = 0;
    ReflectedSky m_painted;
    int m_paints = 0;
};

}  // namespace gd
