#include "scenes/textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gd::textures {

namespace {

// A small, fast, repeatable noise source: the same seed always paints the same picture.
struct Noise {
    std::uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// A w×h picture whose every pixel, row by row from the top, is what `colour(x, y)` gives
// (rgb, and alpha in a).
template <class Colour>
std::shared_ptr<Texture> paint(int w, int h, Colour colour) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec4 c = glm::clamp(glm::vec4(colour(x, y)), glm::vec4(0.0f), glm::vec4(1.0f));
            const std::size_t i = static_cast<std::size_t>((y * w + x) * 4);
            for (int k = 0; k < 4; ++k) t->rgba[i + k] = static_cast<std::uint8_t>(c[k] * 255.0f);
        }
    return t;
}

// An opaque colour.
glm::vec4 solid(const glm::vec3& c) { return {c, 1.0f}; }

}  // namespace

std::shared_ptr<Texture> road(bool winter) {
    Noise n{7};
    const glm::vec3 asphalt = winter ? glm::vec3(0.36f, 0.37f, 0.40f) : glm::vec3(0.22f, 0.22f, 0.24f);
    return paint(64, 256, [&](int x, int y) {
        glm::vec3 c = asphalt * (0.85f + 0.3f * n.next());
        const float u = (static_cast<float>(x) + 0.5f) / 64.0f;
        const bool edge = (u > 0.05f && u < 0.08f) || (u > 0.92f && u < 0.95f);
        const bool centre = u > 0.485f && u < 0.515f && (y % 128) < 64;
        if (edge || centre) c = glm::vec3(0.92f) * (0.9f + 0.1f * n.next());
        if (winter && n.next() < 0.25f) c = glm::mix(c, glm::vec3(0.9f, 0.92f, 0.95f), 0.6f);
        return solid(c);
    });
}

std::shared_ptr<Texture> grass(bool winter) {
    Noise n{11};
    const glm::vec3 base = winter ? glm::vec3(0.90f, 0.92f, 0.96f) : glm::vec3(0.28f, 0.50f, 0.20f);
    return paint(128, 128, [&](int x, int y) {
        // Two octaves: broad patches and fine blades.
        const float patch =
            0.5f + 0.5f * std::sin(x * 0.09f + std::cos(y * 0.07f) * 2.0f) * std::cos(y * 0.05f);
        return solid(base * (0.8f + 0.15f * patch + 0.15f * n.next()));
    });
}

std::shared_ptr<Texture> facade(const glm::vec3& wall, const glm::vec3& glass, std::uint32_t seed) {
    Noise n{seed};
    return paint(64, 64, [&](int x, int y) {
        // One storey and one window bay per 32 pixels: a window in the middle of each cell.
        const int cx = x % 32, cy = y % 32;
        const bool window = cx > 6 && cx < 26 && cy > 8 && cy < 26;
        return solid(window ? glass * (0.8f + 0.4f * ((y / 32 + x / 32 + seed) % 3 == 0 ? 1.0f : 0.3f))
                            : wall * (0.92f + 0.08f * n.next()));
    });
}

std::shared_ptr<Texture> foliage(const glm::vec3& base, bool winter, std::uint32_t seed) {
    Noise n{seed};
    return paint(64, 64, [&](int, int) {
        glm::vec3 c = base * (0.7f + 0.5f * n.next());
        if (winter && n.next() < 0.55f) c = glm::vec3(0.92f, 0.94f, 0.97f);
        return solid(c);
    });
}

std::shared_ptr<Texture> steeringWheel(int spokes, const glm::vec3& rim, const glm::vec3& badge,
                                       bool flatBottom) {
    const int size = 256;
    const float c = size * 0.5f;
    constexpr float kPi = 3.14159265f;
    constexpr float kTurn = 2.0f * kPi;
    // Spoke angles in [-pi, pi], worked out once rather than per pixel.
    std::vector<float> spokeAngles;
    for (int i = 0; i < spokes; ++i) {
        const float at = spokes == 2 ? (i == 0 ? 1.5708f : -1.5708f)
                                     : kTurn * static_cast<float>(i) / static_cast<float>(spokes);
        spokeAngles.push_back(at > kPi ? at - kTurn : at);
    }
    auto t = paint(size, size, [&](int x, int y) -> glm::vec4 {
        // Rows run top to bottom, so the picture's up is -dy.
        const float dx = (x + 0.5f - c) / c, dy = (c - (y + 0.5f)) / c;
        const float r = std::sqrt(dx * dx + dy * dy);
        const bool belowFlat = flatBottom && dy < -0.8f;
        if (r > 0.78f && r < 0.97f && !belowFlat) return solid(rim * (0.75f + 0.25f * dy));
        if (flatBottom && dy < -0.78f && dy > -0.95f && std::fabs(dx) < 0.55f) return solid(rim * 0.7f);
        if (r < 0.3f) return solid(r < 0.14f ? badge : glm::vec3(0.12f));
        if (r < 0.8f) {
            // Spokes: evenly spaced from the bottom (and the sides for three or more).
            const float a = std::atan2(dx, -dy);  // 0 at the bottom
            for (float at : spokeAngles) {
                const float d = std::fabs(a - at);
                if (std::min(d, kTurn - d) * r < 0.09f) return solid(glm::vec3(0.18f));
            }
        }
        return glm::vec4(0.0f);  // clear
    });
    t->repeat = false;
    return t;
}

}  // namespace gd::textures
