#pragma once

#include <cmath>
#include <string>

#include <glm/glm.hpp>

namespace gd {

// Colours are authored as they show on the screen (sRGB); light adds up in linear units. The lit
// shaders turn colours linear, light them, and end with one filmic curve that also encodes the
// result for the screen. The same curve lives here for what the CPU must know of it.

/// The power that takes an authored colour to linear light (vertex colours, material colours).
inline constexpr float kDisplayGamma = 2.2f;

/// An authored colour in linear light.
inline glm::vec3 linearFromSrgb(glm::vec3 c) {
    return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(kDisplayGamma));
}

// The filmic curve of Hejl and Burgess-Dawson, c (a c + b) / (c (a c + c') + d): a mild toe, a soft
// shoulder and the screen's encoding in one division, within 0.06 of the sRGB encoding of a softly
// clipped linear value. The cheapest close curve we measured on llvmpipe: a full-screen pass costs
// what it did with the old clip, where a power function for the encoding alone added 45 %. Its
// usual black offset (0.004) is left out: it turned everything darker than 16/255 black, the
// garage's walls and the whole night.
inline constexpr float kFilmicA = 6.2f;
inline constexpr float kFilmicB = 0.5f;
inline constexpr float kFilmicC = 1.7f;
inline constexpr float kFilmicD = 0.06f;

/// The shaders' curve, in GLSL (`vec3 filmic(vec3)`), built from the constants above.
inline std::string filmicGlsl() {
    const auto f = [](float v) { return std::to_string(v); };
    return "vec3 filmic(vec3 c) {\n    vec3 x = max(c, 0.0);\n    return x * (" + f(kFilmicA) + " * x + " +
           f(kFilmicB) + ") / (x * (" + f(kFilmicA) + " * x + " + f(kFilmicC) + ") + " + f(kFilmicD) +
           ");\n}\n";
}

/// What the shaders show for linear light `c` (each channel 0..1, approaching 1).
inline glm::vec3 filmic(glm::vec3 c) {
    const glm::vec3 x = glm::max(c, glm::vec3(0.0f));
    return x * (kFilmicA * x + kFilmicB) / (x * (kFilmicA * x + kFilmicC) + kFilmicD);
}

/// The linear light `filmic` shows as `display`: how a colour that must show as authored (the
/// fog, which meets the sky at the horizon) enters the lit shaders.
inline glm::vec3 filmicInverse(glm::vec3 display) {
    // The curve never quite reaches 1.
    constexpr float kBrightest = 0.995f;
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        const float y = glm::clamp(display[i], 0.0f, kBrightest);
        // y (x (a x + c) + d) = x (a x + b), a quadratic in x with one root at or above zero.
        const float qa = kFilmicA * (1.0f - y);
        const float qb = kFilmicB - kFilmicC * y;
        const float qc = -kFilmicD * y;
        const float x = (-qb + std::sqrt(qb * qb - 4.0f * qa * qc)) / (2.0f * qa);
        out[i] = y > 0.0f ? x : 0.0f;
    }
    return out;
}

}  // namespace gd
