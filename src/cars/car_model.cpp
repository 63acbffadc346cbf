#include "cars/car_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "cars/car_catalogue.h"
#include "scenes/meshes.h"

namespace gd {

using namespace meshes;

namespace {

// A body described by a few lengths (metres) and by points along the car (fractions of the
// length from the rear bumper, 0, to the front bumper, 1).
struct Shape {
    float length, width, roof;  // overall size
    float sill;                 // underside of the body
    float belt;                 // where the side windows start
    float nose;                 // top of the front bumper
    float tail;                 // top of the rear (boot lid or hatch bottom)
    float rearGlass;            // where the rear window meets the body
    float roofRear, roofFront;  // where the flat roof ends
    float screen;               // where the windscreen meets the bonnet
    float wheelRadius;
    float rearAxle, frontAxle;  // axle positions
    bool spoiler = false;
    float tumblehome = 0.8f;  // roof width / body width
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

// Linear interpolation through (x, y) points sorted by x.
float through(const std::vector<glm::vec2>& pts, float x) {
    if (x <= pts.front().x) return pts.front().y;
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (x <= pts[i].x) {
            const float t = (x - pts[i - 1].x) / std::max(1e-6f, pts[i].x - pts[i - 1].x);
            return pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t;
        }
    return pts.back().y;
}

// Fractions of the length (0 the rear bumper, 1 the front) to metres along the car.
struct Along {
    float length;
    float operator()(float f) const { return (f - 0.5f) * length; }
};

// The glasshouse's top line: from the rear glass's foot over the flat roof to the windscreen's foot.
std::vector<glm::vec2> roofLineOf(const Shape& s) {
    return {{s.rearGlass, s.belt + 0.04f},
            {s.roofRear, s.roof},
            {s.roofFront, s.roof},
            {s.screen, s.belt + 0.04f}};
}

// Lower body: rounded sections from the rear bumper to the nose, following the top line.
void addLowerBody(CarModel& m, const Shape& s) {
    const float W = s.width;
    const Along z{s.length};
    const glm::vec4 white(1.0f);
    const std::vector<glm::vec2> top = {{0.0f, s.tail - 0.08f},
                                        {0.03f, s.tail},
                                        {s.rearGlass, s.tail + 0.02f},
                                        {s.rearGlass + 0.04f, s.belt},
                                        {s.screen, s.belt},
                                        {s.screen + 0.05f, s.belt - 0.03f},
                                        {0.96f, s.nose},
                                        {1.0f, s.nose - 0.1f}};
    std::vector<Ring> lower;
    const float stations[] = {0.0f, 0.015f, 0.04f, 0.1f,  0.2f,  0.3f,   0.4f, 0.5f,
                              0.6f, 0.7f,   0.8f,  0.88f, 0.95f, 0.985f, 1.0f};
    for (float f : stations) {
        const float end = std::min(f, 1.0f - f);  // bumpers are rounder and narrower
        const float w = W * (end < 0.05f ? 0.9f + end * 2.0f : 1.0f);
        const float bottom = s.sill + (end < 0.06f ? 0.08f : 0.0f);
        lower.push_back(roundedSection(z(f), bottom, through(top, f), w, w * 0.96f, 0.14f));
    }
    addLoft(*m.body, lower, white);
}

void addGlasshouse(CarModel& m, const Shape& s) {
    const float W = s.width;
    const Along z{s.length};
    const glm::vec4 white(1.0f);
    // Glasshouse: from the rear glass's foot over the roof to the windscreen's foot.
    const float glassW = W * 0.93f, roofW = W * s.tumblehome;
    const std::vector<glm::vec2> roofLine = roofLineOf(s);
    std::vector<Ring> house;
    for (int i = 0; i <= 8; ++i) {
        const float f = s.rearGlass + (s.screen - s.rearGlass) * static_cast<float>(i) / 8.0f;
        const float t = through(roofLine, f);
        const float height = t - s.belt;
        house.push_back(roundedSection(z(f), s.belt - 0.03f, t, glassW,
                                       glassW - (glassW - roofW) * height / (s.roof - s.belt), 0.1f));
    }
    addLoft(*m.glass, house, white);
}

// The painted roof panel over the flat of the roof, and a wing or roof spoiler where the car has one.
void addRoof(CarModel& m, const Shape& s, BodyStyle style) {
    const float W = s.width;
    const Along z{s.length};
    const glm::vec4 white(1.0f);
    const float roofW = s.width * s.tumblehome;
    const std::vector<glm::vec2> roofLine = roofLineOf(s);
    std::vector<Ring> roof;
    for (float f : {s.roofRear - 0.03f, s.roofRear + 0.02f, s.roofFront - 0.02f, s.roofFront + 0.02f}) {
        const float t = through(roofLine, f) + 0.012f;
        roof.push_back(roundedSection(z(f), t - 0.05f, t, roofW + 0.02f, roofW - 0.04f, 0.04f));
    }
    addLoft(*m.body, roof, white);

    if (s.spoiler) {
        const float at = style == BodyStyle::Estate ? s.roofRear - 0.02f : 0.03f;
        const float y = style == BodyStyle::Estate ? s.roof + 0.02f : s.tail + 0.18f;
        meshes::addBox(*m.body, {W * 0.9f, 0.04f, 0.28f}, {0, y, z(at) + 0.12f});
        if (style != BodyStyle::Estate) {
            meshes::addBox(*m.trim, {0.05f, 0.18f, 0.1f}, {-W * 0.3f, s.tail + 0.09f, z(at) + 0.12f});
            meshes::addBox(*m.trim, {0.05f, 0.18f, 0.1f}, {W * 0.3f, s.tail + 0.09f, z(at) + 0.12f});
        }
    }
}

void addFaceAndTail(CarModel& m, const Shape& s) {
    const float W = s.width;
    const Along z{s.length};
    // Face and tail: grille, lamps and the plate sit just proud of the bumpers.
    const float front = z(1.0f) + 0.01f, rear = z(0.0f) - 0.01f;
    const float lampY = s.nose - 0.2f, tailY = s.tail - 0.16f;
    const float lampX = W * 0.5f - 0.3f;
    meshes::addBox(*m.trim, {W * 0.42f, 0.16f, 0.04f}, {0, lampY - 0.04f, front});
    meshes::addBox(*m.trim, {W * 0.7f, 0.12f, 0.05f}, {0, s.sill + 0.14f, front});
    meshes::addBox(*m.trim, {W * 0.7f, 0.1f, 0.05f}, {0, s.sill + 0.16f, rear});
    for (float side : {-1.0f, 1.0f}) {
        meshes::addBox(*m.headlights, {0.36f, 0.1f, 0.04f}, {side * lampX, lampY, front});
        meshes::addBox(*m.taillights, {0.34f, 0.1f, 0.04f}, {side * lampX, tailY, rear});
        // Mirrors.
        meshes::addBox(*m.trim, {0.16f, 0.1f, 0.1f},
                       {side * (W * 0.5f + 0.05f), s.belt + 0.06f, z(s.screen) - 0.05f});
    }
    m.headlightLeft = {-lampX, lampY, front + 0.05f};
    m.headlightRight = {lampX, lampY, front + 0.05f};
    m.taillightLeft = {-lampX, tailY, rear - 0.05f};
    m.taillightRight = {lampX, tailY, rear - 0.05f};
    m.rearPlate = {0, tailY - 0.02f, rear - 0.03f};
    meshes::addBox(*m.plate, {0.52f, 0.12f, 0.02f}, m.rearPlate + glm::vec3(0, 0, 0.01f));
}

void addWheels(CarModel& m, const Shape& s) {
    const float W = s.width;
    const Along z{s.length};
    // Wheels, with a little of the tyre showing outside the body.
    const float tyreW = 0.24f;
    addCylinder(*m.tyre, glm::vec3(0.0f), s.wheelRadius, tyreW, 20);
    addCylinder(*m.rim, glm::vec3(0.0f), s.wheelRadius * 0.64f, tyreW + 0.02f, 14);
    for (int i = 0; i < 5; ++i) {  // spokes
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 5.0f;
        const glm::vec3 dir(0, std::sin(a), std::cos(a));
        meshes::addBox(*m.rim, {tyreW + 0.03f, 0.06f, 0.06f}, dir * s.wheelRadius * 0.3f);
    }
    const float trackX = W * 0.5f - tyreW * 0.45f;
    m.wheels = {
        glm::vec3(-trackX, s.wheelRadius, z(s.frontAxle)), glm::vec3(trackX, s.wheelRadius, z(s.frontAxle)),
        glm::vec3(-trackX, s.wheelRadius, z(s.rearAxle)), glm::vec3(trackX, s.wheelRadius, z(s.rearAxle))};
}

// Where the roof light, the cameras and the cabin light go.
void placeFittings(CarModel& m, const Shape& s) {
    const float W = s.width;
    const Along z{s.length};
    const float midRoof = z((s.roofRear + s.roofFront) * 0.5f);
    m.roofTop = {0, s.roof + 0.02f, midRoof};
    m.driverEye = {-W * 0.2f, s.belt + 0.25f, z(s.screen) - 0.55f};
    m.rearCamera = {0, s.tail + 0.05f, z(0.0f) + 0.05f};
    m.cabinCentre = {0, s.roof - 0.1f, midRoof};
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
    const Shape s = shapeOf(look);
    CarModel m;
    m.size = {s.width, s.roof, s.length};
    m.wheelRadius = s.wheelRadius;
    for (auto* mesh : {&m.body, &m.glass, &m.trim, &m.headlights, &m.taillights, &m.plate, &m.tyre, &m.rim})
        *mesh = std::make_shared<Mesh>();
    addLowerBody(m, s);
    addGlasshouse(m, s);
    addRoof(m, s, look.style);
    addFaceAndTail(m, s);
    addWheels(m, s);
    placeFittings(m, s);
    wrapBodyUvs(*m.body, s);
    return m;
}

}  // namespace gd
