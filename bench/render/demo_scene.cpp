/*
 * Fills a scene in one pass with a street, its lights, two cameras and a HUD, all made from code.
 * Small helpers make a texture, a material, a mesh object and a whole car, and buildRenderDemo
 * places them with fixed loop formulas, so the same flag gives the same layout each time. The
 * night flag changes only the light: sun angle, lamp and headlight intensity, flares and lamp
 * glow. The map camera and the HUD share one texture, which the camera renders into and the HUD
 * shows. Once the scene is built, the orbiting main camera is the only code here that still runs.
 */
#include "demo_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {

/// Circles the camera slowly round the street so each frame sees a different view.
class Orbit final : public ComponentT<Orbit> {
  public:
    float radius = 16.0f;
    float height = 5.0f;
    // Radians per unit of engine time: at 0.15 a full circle takes 2 pi / 0.15, about 42 units.
    float speed = 0.15f;
    // The pose comes from the absolute time rather than from steps added up, so a given time shows
    // the same view at any frame rate. At time 0 the angle is -1.2, which puts the camera near
    // (-14.9, 5, -5.8).
    void lateUpdate() override {
        const float a = static_cast<float>(time().time) * speed - 1.2f;
        const glm::vec3 p(std::sin(a) * radius, height, -std::cos(a) * radius);
        gameObject().setLocalPosition(p);
        // Aims at a point 0.8 above the street's centre. The radius must stay above zero: straight
        // over the target, the view direction would be parallel to the up vector and the rotation
        // undefined.
        gameObject().setLocalRotation(
            glm::quatLookAtLH(glm::normalize(glm::vec3(0, 0.8f, 0) - p), glm::vec3(0, 1, 0)));
    }
};

// Makes an opaque n by n RGBA texture with squares of `cell` texels. The noise is a hash of x and
// y, so it is identical on every run, and its unsigned arithmetic wraps without harm. It lies
// between -8 and 8, hence the clamp. For the pattern to tile without a seam, n / cell must be
// even, as in 64 / 8 = 8 squares.
std::shared_ptr<Texture> checker(int n, glm::u8vec3 a, glm::u8vec3 b, int cell) {
    auto t = std::make_shared<Texture>();
    t->width = t->height = n;
    t->rgba.reserve(static_cast<std::size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // A little per-texel noise keeps big flat areas from looking like plastic.
            const int noise = static_cast<int>((x * 73856093u ^ y * 19349663u) % 17u) - 8;
            const glm::u8vec3 c = ((x / cell + y / cell) % 2) ? a : b;
            for (int k = 0; k < 3; ++k)
                t->rgba.push_back(static_cast<std::uint8_t>(std::clamp(c[k] + noise, 0, 255)));
            t->rgba.push_back(255);
        }
    return t;
}

// Returns a new material on each call, so a caller can change its own (glass transparency, lamp
// emission) without touching another object.
std::shared_ptr<Material> material(glm::vec4 color, float gloss, std::shared_ptr<Texture> tex = nullptr) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->glossiness = gloss;
    m->mainTexture = std::move(tex);
    return m;
}

GameObject& meshObject(Scene& s, const std::string& name, std::shared_ptr<Mesh> mesh,
                       std::vector<std::shared_ptr<Material>> mats, GameObject* parent = nullptr) {
    auto& o = s.createObject(name, parent);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = std::move(mats);
    return o;
}

// Builds one car under a root object, so `at` and `yaw` move all its parts together. Parts are
// placed in the car's own frame, with the front at +Z, the back at -Z and the road at y = 0.
void car(Scene& s, int index, glm::vec3 at, float yaw, glm::vec4 paint, bool night) {
    auto& root = s.createObject("Car" + std::to_string(index));
    root.setLocalPosition(at);
    root.setLocalEulerDegrees({0, yaw, 0});
    auto body = std::make_shared<Mesh>();
    meshes::addBox(*body, {1.8f, 0.6f, 4.2f}, {0, 0.55f, 0});
    meshes::addBox(*body, {1.6f, 0.5f, 2.2f}, {0, 1.05f, -0.3f});
    meshObject(s, "Body", body, {material(paint, 0.85f)}, &root);
    auto glassMat = material({0.1f, 0.15f, 0.2f, 0.6f}, 1.0f);
    glassMat->transparent = true;
    // Slightly wider than the cabin (1.62 against 1.6) but shorter and lower, so the glass shows
    // only on the two sides, 1 cm proud of the paint.
    meshObject(s, "Windows", meshes::box({1.62f, 0.4f, 2.0f}, {0, 1.07f, -0.3f}), {glassMat}, &root);
    for (float x : {-0.85f, 0.85f})
        for (float z : {-1.35f, 1.35f}) {
            auto& w = s.createObject("Wheel", &root);
            w.setLocalPosition({x, 0.35f, z});
            w.setLocalEulerDegrees({0, 0, 90});
            auto& r = w.addComponent<MeshRenderer>();
            r.mesh = std::make_shared<Mesh>();
            // The cylinder starts at -0.12 and is 0.24 long, so it is centred on the wheel's
            // origin and stays in place when the 90 degree roll turns its axis across the car. Its
            // radius equals the wheel's height of 0.35, so it just touches the road.
            meshes::addCylinderY(*r.mesh, {0, -0.12f, 0}, 0.35f, 0.24f, 20);
            r.materials = {material({0.06f, 0.06f, 0.06f, 1}, 0.2f)};
        }
    auto& plate = s.createObject("Plate", &root);
    plate.setLocalPosition({0, 0.55f, -2.11f});
    plate.addComponent<MeshRenderer>().mesh = meshes::box({0.6f, 0.16f, 0.02f});
    plate.getComponent<MeshRenderer>()->materials = {material({0.95f, 0.95f, 0.9f, 1}, 0.3f)};
    auto& text = s.createObject("PlateText", &root);
    // The plate's outer face is at z = -2.12, so the text floats 5 mm behind it and does not fight
    // it for depth.
    text.setLocalPosition({0, 0.55f, -2.125f});
    auto& tm = text.addComponent<TextMesh>();
    // Gives each car its own number: index 0 reads GD 100 and index 11 reads GD 507.
    tm.text = "GD " + std::to_string(100 + index * 37);
    tm.color = {0.05f, 0.05f, 0.1f, 1};
    tm.characterSize = 0.12f;
    // Headlights at the front, brake lights at the back.
    for (float x : {-0.6f, 0.6f}) {
        auto& h = s.createObject("Headlight", &root);
        h.setLocalPosition({x, 0.6f, 2.12f});
        h.setLocalEulerDegrees({8, 0, 0});
        auto& l = h.addComponent<Light>();
        l.type = LightType::Spot;
        l.color = {1.0f, 0.95f, 0.8f};
        // By day the headlights still exist, with zero intensity. Brake lights keep their
        // intensity in both modes and lose only the flare.
        l.intensity = night ? 3.0f : 0.0f;
        l.range = 18.0f;
        l.spotAngle = 50.0f;
        l.flare = night;
        auto& b = s.createObject("BrakeLight", &root);
        b.setLocalPosition({x, 0.65f, -2.12f});
        auto& bl = b.addComponent<Light>();
        bl.color = {1.0f, 0.05f, 0.02f};
        bl.intensity = 0.6f;
        bl.range = 2.5f;
        bl.flare = night;
    }
}

}  // namespace

void buildRenderDemo(Scene& s, bool night) {
    auto& sunObj = s.createObject("Sun");
    sunObj.setLocalEulerDegrees({night ? 4.0f : 40.0f, -35.0f, 0});
    auto& sun = sunObj.addComponent<Light>();
    sun.type = LightType::Directional;
    sun.color = {1.0f, 0.95f, 0.85f};
    sun.intensity = 1.0f;
    auto& env = s.createObject("Environment").addComponent<Environment>();
    env.sun = sun;
    env.fogDensity = 0.0f;

    meshObject(s, "Grass",
               [] {
                   auto g = std::make_shared<Mesh>();
                   // One centimetre below the road, which lies at y = 0 over it; at equal height
                   // the two surfaces would flicker.
                   meshes::addGround(*g, {0, -0.01f, 0}, {300, 300}, {60, 60});
                   return g;
               }(),
               {material({0.45f, 0.7f, 0.35f, 1}, 0.05f, checker(64, {110, 160, 80}, {95, 145, 70}, 8))});
    meshObject(s, "Road",
               [] {
                   auto g = std::make_shared<Mesh>();
                   // Two-metre cells: enough vertices for headlights to leave pools on the road.
                   meshes::addGround(*g, {0, 0, 0}, {10, 300}, {2, 60}, {5, 150});
                   return g;
               }(),
               {material({0.5f, 0.5f, 0.52f, 1}, 0.15f, checker(64, {90, 90, 95}, {80, 80, 85}, 4))});
    // All dashes go into one mesh and so one object: 3 long, one every 6. Each box spans y 0.005
    // to 0.015, just clear of the road surface.
    auto marks = std::make_shared<Mesh>();
    for (int z = -140; z < 140; z += 6)
        meshes::addBox(*marks, {0.15f, 0.01f, 3.0f}, {0, 0.01f, static_cast<float>(z)});
    meshObject(s, "Markings", marks, {material({0.95f, 0.95f, 0.9f, 1}, 0.2f)});

    const glm::vec4 paints[] = {{0.8f, 0.05f, 0.05f, 1}, {0.1f, 0.3f, 0.8f, 1},  {0.9f, 0.9f, 0.92f, 1},
                                {0.1f, 0.1f, 0.12f, 1},  {0.95f, 0.7f, 0.1f, 1}, {0.2f, 0.55f, 0.3f, 1}};
    // Counts cars over both lanes, giving 0 to 11. Even numbers go to the lane at x = -2.2 facing
    // +Z and odd ones to the lane facing -Z, so each lane uses three of the six paints.
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        car(s, n, {-2.2f, 0, -12.0f + i * 6.5f}, 0.0f, paints[n % 6], night);
        ++n;
        car(s, n, {2.2f, 0, -9.0f + i * 6.5f}, 180.0f, paints[n % 6], night);
        ++n;
    }
    // Buildings along both sides and trees in front of them.
    for (int i = 0; i < 14; ++i) {
        for (float side : {-1.0f, 1.0f}) {
            const float z = -60.0f + i * 9.0f;
            // Varies the height without random numbers, from 6 to 18 in steps of 3. For i = 1 the
            // left side gets 7 % 5 = 2, so 12, and the right side 10 % 5 = 0, so 6.
            const float h = 6.0f + static_cast<float>((i * 7 + (side > 0 ? 3 : 0)) % 5) * 3.0f;
            const float tone = 0.55f + 0.08f * static_cast<float>(i % 4);
            // Scenery vertices carry their street position, so these objects are never moved.
            // Centring the box at half its height stands it on the ground.
            meshObject(s, "Building", meshes::box({8.0f, h, 7.0f}, {side * 16.0f, h * 0.5f, z}),
                       {material({tone, tone * 0.9f, tone * 0.8f, 1}, 0.1f)});
            auto trunk = std::make_shared<Mesh>();
            meshes::addCylinderY(*trunk, {side * 8.5f, 0, z + 3.0f}, 0.18f, 2.2f, 10);
            meshObject(s, "Trunk", trunk, {material({0.4f, 0.28f, 0.15f, 1}, 0.05f)});
            auto crown = std::make_shared<Mesh>();
            meshes::addSphere(*crown, {side * 8.5f, 3.2f, z + 3.0f}, 1.4f, 14, 9);
            meshObject(s, "Crown", crown, {material({0.2f, 0.5f, 0.2f, 1}, 0.05f)});
        }
    }
    // Street lamps with a warm point light each.
    for (int i = 0; i < 10; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        const float z = -40.0f + i * 9.0f;
        auto post = std::make_shared<Mesh>();
        meshes::addCylinderY(*post, {side * 6.0f, 0, z}, 0.08f, 5.0f, 8);
        meshes::addSphere(*post, {side * 6.0f, 5.1f, z}, 0.25f, 10, 6);
        auto& lampPost = meshObject(s, "Lamp", post, {material({0.3f, 0.3f, 0.32f, 1}, 0.5f)});
        // Post and globe share one mesh and one material, so the glow covers both. The material
        // belongs to this lamp alone.
        lampPost.getComponent<MeshRenderer>()->materials[0]->emission =
            night ? glm::vec3(0.8f, 0.6f, 0.3f) : glm::vec3(0.0f);
        auto& lo = s.createObject("LampLight");
        lo.setLocalPosition({side * 6.0f, 4.9f, z});
        auto& l = lo.addComponent<Light>();
        l.color = {1.0f, 0.8f, 0.5f};
        l.intensity = night ? 2.0f : 0.0f;
        l.range = 12.0f;
        l.flare = night;
    }

    auto& camObj = s.createObject("MainCamera");
    camObj.addComponent<Camera>().fieldOfView = 55.0f;
    // No position is set here because Orbit writes the camera's pose in lateUpdate.
    camObj.addComponent<Orbit>();
    auto& mapObj = s.createObject("MapCamera");
    mapObj.setLocalPosition({0, 60, 0});
    mapObj.setLocalEulerDegrees({90, 0, 0});
    auto& map = mapObj.addComponent<Camera>();
    map.orthographic = true;
    map.orthographicSize = 25.0f;
    // The HUD's Map image takes this same texture further down, so it must be set before that
    // image is built.
    map.targetTexture = std::make_shared<Texture>();
    map.targetSize = {256, 256};

    // Used again as a parent after other objects are created, so createObject must not invalidate
    // references it returned earlier.
    auto& canvas = s.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& frame = s.createObject("MapFrame", &canvas);
    auto& fr = frame.addComponent<UiRect>();
    // Anchors and pivot name the same corner, so the position is an inset from it: here 30 from
    // both edges. The speed panel and the horn button are placed the same way.
    fr.anchorMin = fr.anchorMax = fr.pivot = {1, 1};
    fr.position = {-30, -30};
    fr.size = {340, 340};
    auto& frameImg = frame.addComponent<Image>();
    frameImg.color = {0.1f, 0.12f, 0.15f, 0.85f};
    frameImg.cornerRadius = 18.0f;
    auto& mapImg = s.createObject("Map", &frame);
    auto& mr = mapImg.addComponent<UiRect>();
    mr.anchorMin = {0, 0};
    mr.anchorMax = {1, 1};
    // With the anchors stretched over the frame, size is added to the parent's: 340 - 20 leaves a
    // 320 map inside the border.
    mr.size = {-20, -20};
    mapImg.addComponent<Image>().texture = map.targetTexture;
    auto& speed = s.createObject("Speed", &canvas);
    auto& sr = speed.addComponent<UiRect>();
    sr.anchorMin = sr.anchorMax = sr.pivot = {0, 0};
    sr.position = {40, 40};
    sr.size = {420, 150};
    auto& panel = speed.addComponent<Image>();
    panel.color = {0.1f, 0.12f, 0.15f, 0.8f};
    panel.cornerRadius = 24.0f;
    auto& label = s.createObject("SpeedText", &speed);
    auto& lr = label.addComponent<UiRect>();
    lr.anchorMin = {0, 0};
    lr.anchorMax = {1, 1};
    lr.size = {0, 0};
    auto& l = label.addComponent<Label>();
    // Fixed text; nothing here updates it.
    l.text = "87 km/h";
    l.fontSize = 72.0f;
    l.bold = true;
    l.color = {1.0f, 0.75f, 0.2f, 1};
    auto& button = s.createObject("Horn", &canvas);
    auto& br = button.addComponent<UiRect>();
    br.anchorMin = br.anchorMax = br.pivot = {1, 0};
    br.position = {-40, 40};
    br.size = {260, 120};
    auto& bimg = button.addComponent<Image>();
    bimg.color = {0.95f, 0.6f, 0.1f, 1};
    bimg.cornerRadius = 20.0f;
    button.addComponent<Button>();
    auto& bl = s.createObject("HornText", &button);
    auto& blr = bl.addComponent<UiRect>();
    blr.anchorMin = {0, 0};
    blr.anchorMax = {1, 1};
    blr.size = {0, 0};
    auto& bt = bl.addComponent<Label>();
    bt.text = "HORN";
    bt.fontSize = 48.0f;
    bt.bold = true;
}

}  // namespace gd
