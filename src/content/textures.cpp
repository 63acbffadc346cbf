#include "content/textures.h"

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

namespace {

// The body wrap's picture and its scale: one u spans the car's length, a quarter of v the
// height of a side, so a shape drawn in metres keeps its proportions on the car.
constexpr int kWrapWidth = 512, kWrapHeight = 256;
constexpr float kMetresAlong = 4.4f, kMetresRound = 2.4f;

// A wrap picture from `colour(u, v)`, u and v as the body wrap has them.
template <class Colour>
std::shared_ptr<Texture> wrap(Colour colour) {
    auto t = paint(kWrapWidth, kWrapHeight, [&](int x, int y) {
        // Rows run from the top, and v = 0 is the picture's bottom.
        return solid(colour((static_cast<float>(x) + 0.5f) / kWrapWidth,
                            1.0f - (static_cast<float>(y) + 0.5f) / kWrapHeight));
    });
    // The tail sits at u = 0 and the nose at u = 1: wrapping would tint each with the other.
    t->repeat = false;
    return t;
}

// Where a side shows a point: a side's own picture coordinates in metres, x towards the nose
// seen from that side, y upwards from the sill; negative y for a point on the top.
struct SidePoint {
    float x, y;
    bool side;
};
SidePoint onSide(float u, float v) {
    if (v > 0.25f && v < 0.75f) return {0, -1, false};
    const bool left = v <= 0.25f;
    const float up = (left ? v : 1.0f - v) * kMetresRound;
    // Seen from the left the nose is on the viewer's left, from the right on the right.
    return {(left ? 1.0f - u : u) * kMetresAlong, up, true};
}

// Seven-segment digits (segments a..g as bits 0..6), so a race number needs no font.
constexpr std::uint8_t kDigitSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

// Whether (x, y), in a digit's box of 1 wide and 2 high from its bottom-left, is lit for `digit`.
bool digitInk(int digit, float x, float y) {
    constexpr float kStroke = 0.22f;
    const std::uint8_t on = kDigitSegments[digit];
    const bool across = x > 0 && x < 1, left = x >= 0 && x<kStroke, right = x> 1 - kStroke && x <= 1;
    auto row = [&](float at) { return across && std::fabs(y - at) < kStroke / 2; };
    const bool lower = y >= 0 && y < 1, upper = y >= 1 && y <= 2;
    return ((on & 0x01) && row(2 - kStroke / 2)) || ((on & 0x02) && right && upper) ||
           ((on & 0x04) && right && lower) || ((on & 0x08) && row(kStroke / 2)) ||
           ((on & 0x10) && left && lower) || ((on & 0x20) && left && upper) || ((on & 0x40) && row(1));
}

glm::vec3 stripes(float u, float v) {
    const glm::vec3 blue(0.05f, 0.16f, 0.55f), white(0.95f);
    const float fromMiddle = std::fabs(v - 0.5f) * kMetresRound;
    // Twin stripes over the top, nose to tail, and a pin line along each side.
    const bool top = fromMiddle > 0.06f && fromMiddle < 0.22f;
    const SidePoint p = onSide(u, v);
    const bool pin = p.side && p.y > 0.36f && p.y < 0.42f;
    return top || pin ? white : blue;
}

glm::vec3 flames(float u, float v) {
    const glm::vec3 black(0.03f), yellow(1.0f, 0.85f, 0.1f), red(0.9f, 0.12f, 0.02f);
    // Tongues licking back from the nose: their reach wavers with v.
    const float reach = 0.35f + 0.12f * std::sin(v * 55.0f) + 0.06f * std::sin(v * 131.0f + 1.0f);
    const float back = 1.0f - u;
    if (back > reach) return black;
    const float t = back / reach;
    return glm::mix(yellow, red, t * t);
}

glm::vec3 camouflage(float u, float v) {
    // Blobs from a few crossed waves: each band of the sum is one of four greens and browns.
    const float x = u * kMetresAlong, y = v * kMetresRound * 2.0f;
    const float w = std::sin(x * 2.1f + std::sin(y * 1.7f) * 1.5f) +
                    std::sin(y * 2.6f + std::cos(x * 1.3f) * 1.8f) + 0.6f * std::sin((x + y) * 3.7f);
    static const glm::vec3 kShades[4] = {
        {0.20f, 0.25f, 0.12f}, {0.36f, 0.40f, 0.20f}, {0.45f, 0.36f, 0.22f}, {0.12f, 0.12f, 0.08f}};
    const int band = std::clamp(static_cast<int>((w + 2.6f) / 1.3f), 0, 3);
    return kShades[band];
}

glm::vec3 checks(float u, float v) {
    // Squares of about 30 cm all over.
    const int cx = static_cast<int>(u * kMetresAlong / 0.3f), cy = static_cast<int>(v * kMetresRound / 0.3f);
    return (cx + cy) % 2 ? glm::vec3(0.04f) : glm::vec3(0.95f);
}

glm::vec3 raceNumber(float u, float v) {
    const glm::vec3 blue(0.45f, 0.72f, 0.9f), orange(0.98f, 0.5f, 0.08f), white(0.97f), black(0.03f);
    // An orange band over the top and down the middle of each side, a roundel with 27 on each door.
    const SidePoint p = onSide(u, v);
    const float mid = kMetresAlong * 0.5f;
    if (!p.side) return std::fabs(v - 0.5f) * kMetresRound < 0.25f ? orange : blue;
    const float dx = p.x - mid, dy = p.y - 0.3f;
    if (dx * dx + dy * dy < 0.25f * 0.25f) {
        constexpr float kDigitHeight = 0.3f, kDigitWidth = 0.15f;
        const float gx = (dx + kDigitWidth * 1.1f) / kDigitWidth,
                    gy = (dy + kDigitHeight / 2) / (kDigitHeight / 2);
        const bool ink = digitInk(2, gx, gy) || digitInk(7, gx - 1.2f, gy);
        return ink ? black : white;
    }
    return std::fabs(p.x - mid) < 0.45f ? orange : blue;
}

}  // namespace

std::shared_ptr<Texture> paintjob(int k) {
    switch (k) {
        case 1:
            return wrap(stripes);
        case 2:
            return wrap(flames);
        case 3:
            return wrap(camouflage);
        case 4:
            return wrap(checks);
        default:
            return wrap(raceNumber);
    }
}

void paintjobWhenDrawn(Texture& t, int k) {
    // Size and wrapping are known at once: what shows the picture may read them before it is drawn.
    t.width = kWrapWidth;
    t.height = kWrapHeight;
    t.repeat = false;
    std::vector<std::uint8_t>().swap(t.rgba);
    t.painter = [k](Texture& into) { into.rgba = std::move(paintjob(k)->rgba); };
    ++t.version;
}

}  // namespace gd::textures
