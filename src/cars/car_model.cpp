#include "cars/car_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "cars/car_catalogue.h"
#include "platform/render/mesh_builder.h"

namespace gd {

using namespace meshes;

namespace {

constexpr glm::vec4 kNoTint(1.0f);
constexpr float kTyreWidth = 0.24f;
constexpr float kArchClearance = 0.04f;  // gap between the tyre's tread and its arch, m
constexpr float kPanelGap = 0.006f;      // how far lines, lamps and handles stand proud of a panel, m
constexpr float kCorner = 0.12f;         // rounding of the lower body's section corners, m
constexpr float kCladding = 0.13f;       // height of an off-roader's plastic band, m

// A body described by a few lengths (metres) and by points along the car (fractions of the
// length from the rear bumper, 0, to the front bumper, 1).
struct Shape {
    float length, width, roof;  // overall size
    float sill;                 // underside of the body
    float belt;                 // where the side windows start
    float nose;                 // top of the front bumper
    float tail;                 // top of the rear (boot lid or hatch bottom)
    float rearGlass;            // where the rear window meets the body
    float roofRear, roofFront;  // where the roof's crown ends
    float screen;               // where the windscreen meets the bonnet
    float wheelRadius;
    float rearAxle, frontAxle;  // axle positions
    bool spoiler = false;
    float tumblehome = 0.8f;  // roof width / body width
};

// The style's face, tail and wheels: what a player reads a car by after its outline.
struct Details {
    glm::vec2 headlamp;  // one lens's width and height, m
    float headSlant;     // how much higher the lens's outer end is than its inner end, m
    glm::vec2 taillamp;
    float tailSlant;
    glm::vec2 grille;  // width and height; a height of 0 is a closed face with one bright strip
    int slats;
    float flare;  // how far the wheel arches stand out from the flank, m
    int spokes;
    bool cladding = false;  // dark plastic round the sills and arches, as off-roaders wear
    bool lightBar = false;
};

Shape shapeOf(const CarLook& look) {
    Shape s{};
    switch (look.style) {
        case BodyStyle::SmallSaloon:  // three boxes: bonnet, cabin, boot
            s = {4.36f, 1.73f, 1.50f, 0.30f, 0.95f, 0.80f, 0.98f,
                 0.20f, 0.33f, 0.60f, 0.73f, 0.31f, 0.17f, 0.79f};
            break;
        case BodyStyle::SmallElectric:  // short, tall and narrow, a stub of a bonnet
            s = {3.74f, 1.58f, 1.52f, 0.26f, 0.98f, 0.80f, 0.90f,
                 0.07f, 0.13f, 0.66f, 0.78f, 0.29f, 0.16f, 0.82f};
            break;
        case BodyStyle::Hatchback:  // near-vertical tailgate, short overhangs
            s = {4.28f, 1.79f, 1.45f, 0.25f, 0.92f, 0.76f, 0.92f,
                 0.06f, 0.14f, 0.61f, 0.74f, 0.33f, 0.16f, 0.82f};
            break;
        case BodyStyle::Estate:  // the roof runs on to the back
            s = {4.70f, 1.83f, 1.47f, 0.26f, 0.93f, 0.77f, 0.93f,
                 0.03f, 0.07f, 0.62f, 0.75f, 0.34f, 0.18f, 0.78f};
            break;
        case BodyStyle::Saloon:  // long bonnet, a short boot deck
            s = {4.85f, 1.88f, 1.42f, 0.24f, 0.90f, 0.74f, 0.90f,
                 0.17f, 0.30f, 0.60f, 0.70f, 0.33f, 0.17f, 0.78f};
            break;
        case BodyStyle::CoupeSuv:  // tall body, fastback roof falling to a high tail
            s = {4.94f, 2.00f, 1.68f, 0.42f, 1.12f, 1.00f, 1.10f,
                 0.09f, 0.34f, 0.55f, 0.70f, 0.38f, 0.18f, 0.79f};
            break;
        case BodyStyle::Suv:  // tall and upright
            s = {4.51f, 1.85f, 1.60f, 0.40f, 1.08f, 0.96f, 1.08f,
                 0.04f, 0.10f, 0.63f, 0.75f, 0.36f, 0.18f, 0.80f};
            break;
    }
    // The car's own touches on the shared shape.
    const BodyTouches& t = look.touches;
    if (t.length > 0) s.length = t.length;
    if (t.roof > 0) s.roof = t.roof;
    if (t.wheelRadius > 0) s.wheelRadius = t.wheelRadius;
    if (t.rearGlass > 0) s.rearGlass = t.rearGlass;
    if (t.roofRear > 0) s.roofRear = t.roofRear;
    s.spoiler = t.spoiler;
    return s;
}

Details detailsOf(const CarLook& look) {
    Details d{};
    switch (look.style) {
        case BodyStyle::SmallSaloon:
            d = {{0.34f, 0.13f}, 0.03f, {0.30f, 0.14f}, 0.0f, {0.62f, 0.15f}, 3, 0.0f, 6};
            break;
        case BodyStyle::SmallElectric:
            d = {{0.28f, 0.11f}, 0.05f, {0.16f, 0.24f}, 0.0f, {0.5f, 0.0f}, 0, 0.0f, 4};
            break;
        case BodyStyle::Hatchback:
            d = {{0.40f, 0.10f}, 0.05f, {0.34f, 0.12f}, 0.04f, {0.70f, 0.10f}, 2, 0.015f, 5};
            break;
        case BodyStyle::Estate:
            d = {{0.42f, 0.11f}, 0.04f, {0.22f, 0.20f}, 0.0f, {0.62f, 0.17f}, 4, 0.0f, 6};
            break;
        case BodyStyle::Saloon:
            d = {{0.46f, 0.09f}, 0.06f, {0.40f, 0.10f}, 0.03f, {0.50f, 0.19f}, 4, 0.03f, 5};
            break;
        case BodyStyle::CoupeSuv:
            d = {{0.44f, 0.10f}, 0.05f, {0.42f, 0.09f}, 0.02f, {0.66f, 0.24f}, 5, 0.04f, 5, true};
            break;
        case BodyStyle::Suv:
            d = {{0.40f, 0.12f}, 0.04f, {0.30f, 0.14f}, 0.02f, {0.72f, 0.24f}, 3, 0.03f, 10, true};
            break;
    }
    if (look.touches.spokes > 0) d.spokes = look.touches.spokes;
    d.lightBar = look.touches.lightBar;
    return d;
}

// A smooth curve through (x, y) points sorted by x: a monotone cubic, so the roof and the bonnet
// curve between their points without bulging past them.
float smoothThrough(const std::vector<glm::vec2>& p, float x) {
    if (x <= p.front().x) return p.front().y;
    if (x >= p.back().x) return p.back().y;
    const std::size_t n = p.size();
    auto slope = [&](std::size_t k) { return (p[k + 1].y - p[k].y) / std::max(1e-6f, p[k + 1].x - p[k].x); };
    auto tangent = [&](std::size_t k) {
        if (k == 0) return slope(0);
        if (k == n - 1) return slope(n - 2);
        const float a = slope(k - 1), b = slope(k);
        return a * b <= 0.0f ? 0.0f : 2.0f / (1.0f / a + 1.0f / b);
    };
    std::size_t i = 0;
    while (x > p[i + 1].x) ++i;
    const float h = std::max(1e-6f, p[i + 1].x - p[i].x), t = (x - p[i].x) / h;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p[i].y + (t3 - 2 * t2 + t) * h * tangent(i) +
           (-2 * t3 + 3 * t2) * p[i + 1].y + (t3 - t2) * h * tangent(i + 1);
}

// The lower body's outline, shared by the loft and by everything placed on its panels.
struct Outline {
    Shape s;
    Details d;
    std::vector<glm::vec2> top;  // the shoulder line in side view

    explicit Outline(const Shape& shape, const Details& details) : s(shape), d(details) {
        top = {{0.0f, s.tail - 0.08f},
               {0.03f, s.tail},
               {s.rearGlass, s.tail + 0.02f},
               {s.rearGlass + 0.04f, s.belt},
               {s.screen, s.belt},
               {s.screen + 0.06f, s.belt - 0.04f},
               {0.96f, s.nose},
               {1.0f, s.nose - 0.1f}};
    }
    float z(float f) const { return (f - 0.5f) * s.length; }
    float archRadius() const { return s.wheelRadius + kArchClearance; }
    // Distance along the car from the nearest axle, m.
    float fromAxle(float f) const {
        return std::min(std::fabs(z(f) - z(s.frontAxle)), std::fabs(z(f) - z(s.rearAxle)));
    }
    float shoulder(float f) const { return smoothThrough(top, f); }
    // The underside: the sill, lifted into a round arch over each wheel and at the bumpers.
    float bottom(float f) const {
        const float end = std::min(f, 1.0f - f);
        float b = s.sill + (end < 0.06f ? 0.08f * (1.0f - end / 0.06f) : 0.0f);
        const float d = fromAxle(f), r = archRadius();
        if (d < r) b = std::max(b, s.wheelRadius + std::sqrt(r * r - d * d));
        return std::min(b, shoulder(f) - 0.08f);
    }
    // Full width at the station: bumpers taper, arches flare.
    float width(float f) const {
        const float end = std::min(f, 1.0f - f);
        const float taper = end < 0.08f ? 0.1f * (1.0f - end / 0.08f) * (1.0f - end / 0.08f) : 0.0f;
        const float k = fromAxle(f) / (archRadius() * 1.4f);
        const float flare =
            k < 1.0f ? d.flare * 0.5f * (1.0f + std::cos(std::numbers::pi_v<float> * k)) : 0.0f;
        return s.width * (1.0f - taper) + 2.0f * flare;
    }
    // How far out the flank is at height y: the sections lean in by 4 % of their width to the top.
    float flankX(float f, float y) const {
        const float b = bottom(f), t = shoulder(f), w = width(f) * 0.5f;
        return w - w * 0.04f * std::clamp((y - b) / std::max(0.01f, t - b), 0.0f, 1.0f);
    }
};

std::vector<float> bodyStations(const Outline& o) {
    std::vector<float> st = {0.0f, 0.015f, 0.05f, 0.975f, 1.0f};
    const float r = o.archRadius() / o.s.length;
    for (float f = 0.1f; f < 0.95f; f += 0.1f)
        if (std::fabs(f - o.s.frontAxle) > r * 1.2f && std::fabs(f - o.s.rearAxle) > r * 1.2f)
            st.push_back(f);
    for (float axle : {o.s.frontAxle, o.s.rearAxle})
        for (float k : {-1.12f, -0.82f, -0.45f, 0.0f, 0.45f, 0.82f, 1.12f}) st.push_back(axle + k * r);
    std::sort(st.begin(), st.end());
    st.erase(std::remove_if(st.begin(), st.end(), [](float f) { return f < 0.0f || f > 1.0f; }), st.end());
    return st;
}

// Lower body: rounded sections from the rear bumper to the nose, arched over the wheels, with a
// dark well inside each arch so the wheel sits in it rather than under a hole.
void addLowerBody(CarModel& m, const Outline& o) {
    std::vector<Ring> lower;
    for (float f : bodyStations(o)) {
        const float w = o.width(f);
        lower.push_back(roundedSection(o.z(f), o.bottom(f), o.shoulder(f), w, w * 0.96f, kCorner));
    }
    addLoft(*m.body, lower, kNoTint);
    if (o.d.cladding) {  // a band just outside the body's lower edge, following the arches
        std::vector<Ring> band;
        for (float f : bodyStations(o)) {
            const float w = o.width(f) + 0.012f, b = o.bottom(f) - 0.005f;
            band.push_back(roundedSection(o.z(f), b, b + kCladding, w, w, 0.04f, 1));
        }
        addLoft(*m.trim, band, kNoTint, false, false);
    }
    const float inner = o.s.width - 2.0f * kTyreWidth - 0.04f, r = o.archRadius();
    for (float axle : {o.s.frontAxle, o.s.rearAxle}) {
        const float top = o.s.wheelRadius + r - 0.01f, low = o.s.wheelRadius * 0.8f;
        addBox(*m.trim, {inner, top - low, o.s.wheelRadius * 1.8f}, {0, (top + low) * 0.5f, o.z(axle)});
    }
}

// The glasshouse's top line: from the rear glass's foot over the crowned roof to the windscreen's foot.
std::vector<glm::vec2> roofLineOf(const Shape& s) {
    const float crown = (s.roofRear + s.roofFront) * 0.5f;
    return {{s.rearGlass, s.belt + 0.02f},
            {s.roofRear, s.roof - 0.025f},
            {crown, s.roof},
            {s.roofFront, s.roof - 0.02f},
            {s.screen, s.belt + 0.02f}};
}

// Width of the glasshouse's side at height y of station f (the sides lean in to the roof).
float glassX(const Shape& s, float y) {
    const float glassW = s.width * 0.93f, roofW = s.width * s.tumblehome;
    const float lean = std::clamp((y - s.belt) / (s.roof - s.belt), 0.0f, 1.0f);
    return (glassW - (glassW - roofW) * lean) * 0.5f;
}

// Glass all round, and the dark B-pillars that split the side windows into two doors.
void addGlasshouse(CarModel& m, const Outline& o, float pillarAt) {
    const Shape& s = o.s;
    const std::vector<glm::vec2> roofLine = roofLineOf(s);
    constexpr int kSteps = 10;
    std::vector<Ring> house;
    for (int i = 0; i <= kSteps; ++i) {
        const float f = s.rearGlass + (s.screen - s.rearGlass) * static_cast<float>(i) / kSteps;
        const float t = smoothThrough(roofLine, f);
        house.push_back(roundedSection(o.z(f), s.belt - 0.03f, t, 2.0f * glassX(s, s.belt - 0.03f),
                                       2.0f * glassX(s, t), 0.1f));
    }
    addLoft(*m.glass, house, kNoTint);
    const float t = smoothThrough(roofLine, pillarAt) - 0.06f, zc = o.z(pillarAt), half = 0.045f;
    for (float side : {-1.0f, 1.0f}) {
        const float xb = side * (glassX(s, s.belt) + kPanelGap), xt = side * (glassX(s, t) + kPanelGap);
        addQuad(*m.trim, {xb, s.belt, zc - half}, {xb, s.belt, zc + half}, {xt, t, zc + half},
                {xt, t, zc - half}, {side, 0, 0});
    }
}

// The painted roof panel over the roof's crown, and a wing or roof spoiler where the car has one.
void addRoof(CarModel& m, const Outline& o, BodyStyle style) {
    const Shape& s = o.s;
    const float W = s.width, roofW = W * s.tumblehome;
    const std::vector<glm::vec2> roofLine = roofLineOf(s);
    std::vector<Ring> roof;
    constexpr int kSteps = 4;
    const float from = s.roofRear - 0.03f, to = s.roofFront + 0.02f;
    for (int i = 0; i <= kSteps; ++i) {
        const float f = from + (to - from) * static_cast<float>(i) / kSteps;
        const float edge = (i == 0 || i == kSteps) ? 0.03f : 0.0f;  // round the panel's ends down
        const float t = smoothThrough(roofLine, f) + 0.012f - edge;
        roof.push_back(roundedSection(o.z(f), t - 0.05f + edge, t, roofW + 0.02f, roofW - 0.04f, 0.04f));
    }
    addLoft(*m.body, roof, kNoTint);

    if (s.spoiler) {
        const bool roofWing = style == BodyStyle::Estate;
        const float at = roofWing ? s.roofRear - 0.02f : 0.03f;
        const float y = roofWing ? smoothThrough(roofLine, s.roofRear) + 0.02f : s.tail + 0.18f;
        addOrientedBox(*m.body, {W * 0.9f, 0.04f, 0.28f}, {0, y, o.z(at) + 0.12f},
                       glm::angleAxis(glm::radians(-8.0f), glm::vec3(1, 0, 0)));
        if (!roofWing)
            for (float side : {-1.0f, 1.0f})
                addBox(*m.trim, {0.05f, 0.18f, 0.1f}, {side * W * 0.3f, s.tail + 0.09f, o.z(at) + 0.12f});
    }
}

// A lamp lens: a rounded slab whose outer end rises by `slant`, facing +Z (or -Z for a tail lamp).
void addLens(Mesh& mesh, glm::vec2 size, float slant, const glm::vec3& centre, float side, float facing) {
    Ring back = roundedSection(0.0f, -size.y * 0.5f, size.y * 0.5f, size.x, size.x * 0.9f, size.y * 0.45f);
    for (glm::vec3& p : back) p.y += slant * side * p.x / size.x;
    Ring front = back;
    for (glm::vec3& p : back) p += centre - glm::vec3(0, 0, facing * 0.02f);
    for (glm::vec3& p : front) p += centre + glm::vec3(0, 0, facing * 0.015f);
    addLoft(mesh, {back, front}, kNoTint);
}

// A shallow rounded panel on the face or tail (grille, intake, diffuser), facing +Z or -Z.
void addPanel(Mesh& mesh, glm::vec2 size, const glm::vec3& centre, float facing) {
    const float depth = 0.015f;
    Ring a = roundedSection(centre.z - facing * depth, centre.y - size.y * 0.5f, centre.y + size.y * 0.5f,
                            size.x, size.x * 0.96f, std::min(0.04f, size.y * 0.4f), 2);
    Ring b = a;
    for (glm::vec3& p : b) p.z = centre.z + facing * depth;
    addLoft(mesh, {a, b}, kNoTint);
}

// The face: slanted headlamps with dark bezels, the grille with bright slats, the lower intake.
void addFace(CarModel& m, const Outline& o) {
    const Details& d = o.d;
    const float front = o.z(1.0f), faceW = o.width(1.0f), faceTop = o.shoulder(1.0f),
                faceLow = o.bottom(1.0f);
    const float lampY = faceTop - d.headlamp.y * 0.5f - d.headSlant - 0.03f;
    const float lampX = faceW * 0.5f - d.headlamp.x * 0.5f - 0.05f;
    for (float side : {-1.0f, 1.0f}) {
        addLens(*m.headlights, d.headlamp, d.headSlant, {side * lampX, lampY, front + kPanelGap}, side, 1.0f);
        addLens(*m.trim, d.headlamp + glm::vec2(0.04f), d.headSlant, {side * lampX, lampY, front - 0.004f},
                side, 1.0f);
    }
    m.headlightLeft = {-lampX, lampY, front + 0.05f};
    m.headlightRight = {lampX, lampY, front + 0.05f};
    m.headlightSize = d.headlamp;

    const float grilleW = std::min(d.grille.x, 2.0f * (lampX - d.headlamp.x * 0.5f) - 0.06f);
    if (d.grille.y > 0) {
        const float gy = lampY + d.headlamp.y * 0.5f - d.grille.y * 0.5f;
        addPanel(*m.trim, {grilleW, d.grille.y}, {0, gy, front}, 1.0f);
        for (int i = 0; i < d.slats; ++i) {
            const float y = gy - d.grille.y * 0.5f + d.grille.y * (static_cast<float>(i) + 0.5f) / d.slats;
            addBox(*m.chrome, {grilleW * 0.9f, 0.012f, 0.01f}, {0, y, front + 0.02f});
        }
    } else {  // a closed face: one bright strip between the lamps
        addBox(*m.chrome, {grilleW, 0.014f, 0.01f}, {0, lampY, front + kPanelGap});
    }
    addPanel(*m.trim, {faceW * 0.6f, 0.09f}, {0, faceLow + 0.08f, front}, 1.0f);
}

// The tail: lamps (joined by a strip on some cars), the plate between them, the diffuser below.
void addTail(CarModel& m, const Outline& o) {
    const Details& d = o.d;
    const float rear = o.z(0.0f), tailW = o.width(0.0f), tailTop = o.shoulder(0.0f), tailLow = o.bottom(0.0f);
    const float tailY = tailTop - d.taillamp.y * 0.5f - d.tailSlant - 0.02f;
    const float tailX = tailW * 0.5f - d.taillamp.x * 0.5f - 0.04f;
    for (float side : {-1.0f, 1.0f})
        addLens(*m.taillights, d.taillamp, d.tailSlant, {side * tailX, tailY, rear - kPanelGap}, side, -1.0f);
    if (d.lightBar)
        addBox(*m.taillights, {2.0f * tailX, 0.03f, 0.02f},
               {0, tailY + d.taillamp.y * 0.25f, rear - kPanelGap});
    m.taillightLeft = {-tailX, tailY, rear - 0.05f};
    m.taillightRight = {tailX, tailY, rear - 0.05f};
    m.taillightSize = d.taillamp;
    const float plateY = std::max(tailLow + 0.17f, tailY - d.taillamp.y * 0.5f - 0.09f);
    m.rearPlate = {0, plateY, rear - 0.03f};
    addBox(*m.plate, {0.52f, 0.12f, 0.02f}, m.rearPlate + glm::vec3(0, 0, 0.01f));
    addPanel(*m.trim, {tailW * 0.7f, 0.08f}, {0, tailLow + 0.06f, rear}, -1.0f);
}

// Door lines and handles on both flanks, and mirrors at the windscreen's foot.
void addSides(CarModel& m, const Outline& o, const std::array<float, 3>& doorLines) {
    const Shape& s = o.s;
    constexpr float kLine = 0.008f;
    for (float side : {-1.0f, 1.0f}) {
        for (float f : doorLines) {
            const float y0 = o.bottom(f) + kCorner, y1 = std::min(o.shoulder(f), s.belt) - 0.04f, zc = o.z(f);
            const float x0 = side * (o.flankX(f, y0) + kPanelGap), x1 = side * (o.flankX(f, y1) + kPanelGap);
            addQuad(*m.trim, {x0, y0, zc - kLine}, {x0, y0, zc + kLine}, {x1, y1, zc + kLine},
                    {x1, y1, zc - kLine}, {side, 0, 0});
        }
        for (float f : {doorLines[0], doorLines[1]}) {  // a handle near each door's rear edge
            const float y = s.belt - 0.1f, zc = o.z(f) + 0.14f, x = side * (o.flankX(f, y) + kPanelGap);
            addQuad(*m.chrome, {x, y - 0.015f, zc - 0.07f}, {x, y - 0.015f, zc + 0.07f},
                    {x, y + 0.015f, zc + 0.07f}, {x, y + 0.015f, zc - 0.07f}, {side, 0, 0});
        }
        const float zm = o.z(s.screen) - 0.08f, xm = side * (o.flankX(s.screen, s.belt) + 0.1f);
        std::vector<Ring> housing;
        for (auto [dz, scale] : {std::pair{-0.05f, 0.8f}, {0.0f, 1.0f}, {0.06f, 0.7f}}) {
            Ring r = roundedSection(zm + dz, s.belt + 0.02f, s.belt + 0.02f + 0.11f * scale, 0.18f * scale,
                                    0.16f * scale, 0.03f, 1);
            for (glm::vec3& p : r) p.x += xm;
            housing.push_back(r);
        }
        addLoft(*m.body, housing, kNoTint);
        addBox(*m.trim, {0.08f, 0.03f, 0.05f},
               {side * (o.flankX(s.screen, s.belt) + 0.03f), s.belt + 0.04f, zm});
    }
}

// A tyre with a rounded profile and a ribbed tread, a dark disc inside, and a spoked rim.
void addWheels(CarModel& m, const Outline& o) {
    const Shape& s = o.s;
    const float r = s.wheelRadius, w = kTyreWidth;
    constexpr int kTyreSegments = 16;
    // (across the tyre, radius) as fractions of its width and radius: bead, shoulder, tread.
    const glm::vec2 profile[] = {{-0.5f, 0.66f}, {-0.44f, 0.9f}, {-0.3f, 1.0f},
                                 {0.3f, 1.0f},   {0.44f, 0.9f},  {0.5f, 0.66f}};
    std::vector<Ring> tyre;
    for (const glm::vec2& p : profile) {
        Ring ring;
        for (int i = 0; i < kTyreSegments; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kTyreSegments;
            const float rib = (p.y >= 1.0f && i % 2 == 1) ? 0.982f : 1.0f;  // tread blocks
            ring.emplace_back(p.x * w, std::sin(a) * r * p.y * rib, std::cos(a) * r * p.y * rib);
        }
        tyre.push_back(ring);
    }
    addLoft(*m.tyre, tyre, kNoTint, false, false);
    addAnnulusX(*m.tyre, glm::vec3(0.0f), 0.0f, r * 0.66f, 8, 0.0f);

    constexpr int kLipSegments = 12;
    for (float side : {-1.0f, 1.0f})
        addAnnulusX(*m.rim, {side * (w * 0.5f + 0.004f), 0, 0}, r * 0.56f, r * 0.68f, kLipSegments, side);
    for (int i = 0; i < o.d.spokes; ++i) {
        const float a =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(o.d.spokes);
        const glm::vec3 dir(0, std::sin(a), std::cos(a));
        addOrientedBox(*m.rim, {w + 0.01f, r * 0.46f, 0.032f}, dir * r * 0.36f,
                       glm::angleAxis(-a, glm::vec3(1, 0, 0)));
    }
    addCylinderX(*m.rim, glm::vec3(0.0f), r * 0.15f, w + 0.02f, 6);
    const float trackX = s.width * 0.5f - w * 0.45f;
    m.wheels = {glm::vec3(-trackX, r, o.z(s.frontAxle)), glm::vec3(trackX, r, o.z(s.frontAxle)),
                glm::vec3(-trackX, r, o.z(s.rearAxle)), glm::vec3(trackX, r, o.z(s.rearAxle))};
}

// Where the roof light, the cameras and the cabin light go.
void placeFittings(CarModel& m, const Outline& o) {
    const Shape& s = o.s;
    const float crown = (s.roofRear + s.roofFront) * 0.5f;
    const float roofAt = smoothThrough(roofLineOf(s), crown) + 0.012f;
    m.roofTop = {0, roofAt + 0.01f, o.z(crown)};
    m.driverEye = {-s.width * 0.2f, s.belt + 0.25f, o.z(s.screen) - 0.55f};
    m.rearCamera = {0, s.tail + 0.05f, o.z(0.0f) + 0.05f};
    m.cabinCentre = {0, s.roof - 0.1f, o.z(crown)};
}

// Paintjobs are one picture wrapped round the body: u from the rear bumper (0) to the nose (1),
// v from the left sill (0) up to the left shoulder (0.25), across the top (0.5 in the middle) to
// the right shoulder (0.75) and down to the right sill (1). Tops take v from their width, sides
// from their height, so stripes run straight over the bonnet and roof and a door stays a door.
void wrapBodyUvs(Mesh& body, const Shape& s) {
    const float halfWidth = s.width * 0.5f;
    for (std::size_t i = 0; i < body.positions.size(); ++i) {
        const glm::vec3 p = body.positions[i];
        const glm::vec3 n = i < body.normals.size() ? body.normals[i] : glm::vec3(0, 1, 0);
        const float u = std::clamp(p.z / s.length + 0.5f, 0.0f, 1.0f);
        float v;
        if (std::fabs(n.y) >= std::fabs(n.x)) {
            v = 0.5f + 0.25f * std::clamp(p.x / halfWidth, -1.0f, 1.0f);
        } else {
            const float up = 0.25f * std::clamp((p.y - s.sill) / (s.belt - s.sill), 0.0f, 1.0f);
            v = p.x < 0 ? up : 1.0f - up;
        }
        body.uvs[i] = {u, v};
    }
    ++body.version;
}

}  // namespace

CarModel buildCarModel(const CarLook& look) {
    const Outline o(shapeOf(look), detailsOf(look));
    const Shape& s = o.s;
    CarModel m;
    m.size = {s.width, s.roof, s.length};
    m.wheelRadius = s.wheelRadius;
    for (auto* mesh :
         {&m.body, &m.glass, &m.trim, &m.chrome, &m.headlights, &m.taillights, &m.plate, &m.tyre, &m.rim})
        *mesh = std::make_shared<Mesh>();
    // Doors: the front door starts behind the front arch, the rear door ends at the rear arch.
    const float archGap = (o.archRadius() + 0.06f) / s.length;
    const float frontDoor = s.frontAxle - archGap, rearDoor = s.rearAxle + archGap;
    const float pillar =
        std::clamp((frontDoor + rearDoor) * 0.5f + 0.02f, s.roofRear + 0.04f, s.roofFront - 0.04f);
    addLowerBody(m, o);
    addGlasshouse(m, o, pillar);
    addRoof(m, o, look.style);
    addFace(m, o);
    addTail(m, o);
    addSides(m, o, {rearDoor, pillar, frontDoor});
    addWheels(m, o);
    placeFittings(m, o);
    wrapBodyUvs(*m.body, s);
    return m;
}

}  // namespace gd
