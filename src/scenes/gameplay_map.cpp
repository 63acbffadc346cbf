#include "scenes/gameplay_map.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "content/meshes.h"
#include "content/textures.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_builder.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/car_controller.h"

namespace gd {

namespace {

constexpr float kPi = 3.14159265f;

// Repeatable scatter: the map looks the same on every start.
struct Scatter {
    std::uint32_t state = 12345;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

std::shared_ptr<Material> flat(const std::string& name, const glm::vec4& color, float gloss = 0.3f) {
    return meshes::material(name, color, gloss);
}

// --- the road network ---

constexpr float kBendStep = 8.0f;       // centre-line points on bends, metres apart at most
constexpr float kStraightStep = 20.0f;  // and on straights
constexpr float kStreetWidth = 12.0f;   // town streets
constexpr float kLaneWidth = 10.0f;     // country lanes and the roundabouts' rings
constexpr float kRingRadius = 20.0f;    // a roundabout's centre line
// An arm ends this far from a roundabout's centre: inside its ring, so no gap shows at the mouth.
constexpr float kArmEnd = kRingRadius + kLaneWidth * 0.5f - 1.0f;
// A side road runs this far onto the road it joins (drawn under it).
constexpr float kMouthOverlap = 0.6f;
// Where roads meet, the one joined is drawn over the one joining it.
constexpr float kMainLift = 0.04f, kStreetLift = 0.03f, kSideLift = 0.02f;
constexpr float kHighStreetX = 640.0f;  // the town's second street, east of the back straight
constexpr float kTownCrossZ = 330.0f;   // the two cross streets' distance from the town's middle
constexpr float kTownEndZ = 600.0f;     // where the town's loop turns back to the back straight
constexpr float kCornerRadius = 15.0f;
constexpr glm::vec3 kCountryRing{-300, 0, 200};  // the roundabout among the fields

// The centre line of the loop: up the long straight (x = 0), round the far bend, down the back
// straight (x = 2r) and round the near bend back to the start.
std::vector<glm::vec3> loopLine(float y, float z0, float z1, float r) {
    std::vector<glm::vec3> pts;
    map::addLine(pts, {0, y, z0}, {0, y, z1}, kStraightStep);
    map::addArc(pts, {r, y, z1}, r, kPi, 0.0f, kBendStep);
    pts.pop_back();
    map::addLine(pts, {2 * r, y, z1}, {2 * r, y, z0}, kStraightStep);
    map::addArc(pts, {r, y, z0}, r, 0.0f, -kPi, kBendStep);
    pts.back() = pts.front();
    return pts;
}

// A road from `a` to `b` that swings `swing` metres to the right of the way and back, meeting
// both ends square.
void addSwing(std::vector<glm::vec3>& to, const glm::vec3& a, const glm::vec3& b, float swing) {
    const glm::vec3 dir = glm::normalize(b - a), side(dir.z, 0.0f, -dir.x);
    const int n = static_cast<int>(std::ceil(glm::length(b - a) / kBendStep));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        to.push_back(a + (b - a) * t + side * (swing * 0.5f * (1.0f - std::cos(2.0f * kPi * t))));
    }
}

map::Road road(std::vector<glm::vec3> centre, float width, float lift, bool town = false) {
    map::Road r;
    r.centre = std::move(centre);
    r.width = width;
    r.lift = lift;
    r.town = town;
    return r;
}

map::Road ring(const glm::vec3& centre) {
    std::vector<glm::vec3> pts;
    map::addArc(pts, centre, kRingRadius, 0.0f, 2.0f * kPi, kBendStep * 0.5f);
    pts.back() = pts.front();
    map::Road r = road(std::move(pts), kLaneWidth, kMainLift);
    r.closed = true;
    return r;
}

// The town east of the back straight: a loop of streets round a roundabout, two cross streets.
void addTownRoads(map::RoadNetwork& net, float y, float x0, float w) {
    const float west = x0 + w * 0.5f - kMouthOverlap;
    const glm::vec3 hub(kHighStreetX, y, 0);
    for (float s : {-1.0f, 1.0f}) {
        // From the back straight along the town's end, round the corner and up to the roundabout.
        std::vector<glm::vec3> pts;
        const float corner = kHighStreetX - kCornerRadius;
        map::addLine(pts, {west, y, s * kTownEndZ}, {corner, y, s * kTownEndZ}, kStraightStep);
        map::addArc(pts, {corner, y, s * (kTownEndZ - kCornerRadius)}, kCornerRadius, s * kPi * 0.5f, 0.0f,
                    kBendStep * 0.5f);
        pts.pop_back();
        map::addLine(pts, {kHighStreetX, y, s * (kTownEndZ - kCornerRadius)},
                     hub + glm::vec3(0, 0, s * kArmEnd), kStraightStep);
        pts.push_back(hub + glm::vec3(0, 0, s * kArmEnd));
        net.add(road(std::move(pts), kStreetWidth, kStreetLift, true));
        std::vector<glm::vec3> cross;
        const float east = kHighStreetX - kStreetWidth * 0.5f + kMouthOverlap;
        map::addLine(cross, {west, y, s * kTownCrossZ}, {east, y, s * kTownCrossZ}, kStraightStep);
        cross.emplace_back(east, y, s * kTownCrossZ);
        net.add(road(std::move(cross), kStreetWidth, kSideLift, true));
    }
    std::vector<glm::vec3> middle;
    map::addLine(middle, {west, y, 0}, hub - glm::vec3(kArmEnd, 0, 0), kStraightStep);
    middle.push_back(hub - glm::vec3(kArmEnd, 0, 0));
    net.add(road(std::move(middle), kStreetWidth, kSideLift, true));
    net.add(ring(hub));
}

// East of the town: out of the roundabout into the country, up and back to the back straight.
void addEastLane(map::RoadNetwork& net, float y, float x0, float w) {
    std::vector<glm::vec3> pts;
    const float r = 120.0f, east = 1000.0f, north = 700.0f, joinZ = 1000.0f;
    map::addLine(pts, {kHighStreetX + kArmEnd, y, 0}, {east - r, y, 0}, kStraightStep);
    map::addArc(pts, {east - r, y, r}, r, -kPi * 0.5f, 0.0f, kBendStep);
    pts.pop_back();
    map::addLine(pts, {east, y, r}, {east, y, north}, kStraightStep);
    map::addArc(pts, {east - r, y, north}, r, 0.0f, kPi * 0.5f, kBendStep);
    pts.pop_back();
    addSwing(pts, {east - r, y, north + r}, {x0 + 300.0f, y, north + r}, 60.0f);
    map::addArc(pts, {x0 + 300.0f, y, joinZ}, joinZ - north - r, -kPi * 0.5f, -kPi, kBendStep);
    pts.pop_back();
    const float bendEnd = x0 + 300.0f - (joinZ - north - r);
    map::addLine(pts, {bendEnd, y, joinZ}, {x0 + w * 0.5f - kMouthOverlap, y, joinZ}, kStraightStep);
    pts.emplace_back(x0 + w * 0.5f - kMouthOverlap, y, joinZ);
    net.add(road(std::move(pts), kLaneWidth, kSideLift));
}

// West of the long straight: lanes through the fields to a roundabout and back.
void addCountryRoads(map::RoadNetwork& net, float y, float w) {
    const float edge = -w * 0.5f + kMouthOverlap;
    const glm::vec3 hub = kCountryRing + glm::vec3(0, y, 0);
    const float r = 150.0f;
    std::vector<glm::vec3> south;  // from the straight west, round a bend north to the roundabout
    addSwing(south, {edge, y, -300}, {hub.x + r, y, -300}, -25.0f);
    map::addArc(south, {hub.x + r, y, -300 + r}, r, -kPi * 0.5f, -kPi, kBendStep);
    south.pop_back();
    map::addLine(south, {hub.x, y, -300 + r}, hub - glm::vec3(0, 0, kArmEnd), kStraightStep);
    south.push_back(hub - glm::vec3(0, 0, kArmEnd));
    net.add(road(std::move(south), kLaneWidth, kSideLift));

    std::vector<glm::vec3> east;  // straight back east over a rise in the fields
    addSwing(east, hub + glm::vec3(kArmEnd, 0, 0), {edge, y, hub.z}, 40.0f);
    east.emplace_back(edge, y, hub.z);
    map::Road fields = road(std::move(east), kLaneWidth, kSideLift);
    fields.fenced = true;
    net.add(std::move(fields));

    std::vector<glm::vec3> north;  // north, bending west and east, to the far end of the straight
    addSwing(north, hub + glm::vec3(0, 0, kArmEnd), {hub.x, y, 700}, 70.0f);
    map::addArc(north, {hub.x + r, y, 700}, r, kPi, kPi * 0.5f, kBendStep);
    north.pop_back();
    map::addLine(north, {hub.x + r, y, 700 + r}, {edge, y, 700 + r}, kStraightStep);
    north.emplace_back(edge, y, 700 + r);
    net.add(road(std::move(north), kLaneWidth, kSideLift));

    std::vector<glm::vec3> west;  // out west to the hills, south, and back east to the straight
    const float farX = -800.0f, farR = 200.0f, backZ = -650.0f;
    map::addLine(west, hub - glm::vec3(kArmEnd, 0, 0), {farX + farR, y, hub.z}, kStraightStep);
    map::addArc(west, {farX + farR, y, hub.z - farR}, farR, kPi * 0.5f, kPi, kBendStep);
    west.pop_back();
    map::addLine(west, {farX, y, hub.z - farR}, {farX, y, backZ + r}, kStraightStep);
    map::addArc(west, {farX + r, y, backZ + r}, r, kPi, kPi * 1.5f, kBendStep);
    west.pop_back();
    addSwing(west, {farX + r, y, backZ}, {edge, y, backZ}, 30.0f);
    west.emplace_back(edge, y, backZ);
    net.add(road(std::move(west), kLaneWidth, kSideLift));
    net.add(ring(hub));
}

map::RoadNetwork roadNetwork(float y, float z0, float z1, float r, float w) {
    map::RoadNetwork net;
    map::Road loop = road(loopLine(y, z0, z1, r), w, kMainLift);
    loop.closed = true;
    net.add(std::move(loop));
    addTownRoads(net, y, 2 * r, w);
    addEastLane(net, y, 2 * r, w);
    addCountryRoads(net, y, w);
    return net;
}

// Something a car cannot drive through: a static box, or an upright post.
void solidBox(Scene& scene, GameObject& parent, const glm::vec3& centre, const glm::vec3& size,
              float yaw = 0.0f) {
    GameObject& o = scene.createObject("Solid", &parent);
    o.setLocalPosition(centre);
    o.setLocalEulerDegrees({0, yaw, 0});
    o.addComponent<BoxCollider>().setSize(size);
}

void solidPost(Scene& scene, GameObject& parent, const glm::vec3& base, float radius, float height) {
    GameObject& o = scene.createObject("Solid", &parent);
    o.setLocalPosition(base + glm::vec3(0, height * 0.5f, 0));
    auto& c = o.addComponent<CapsuleCollider>();
    c.setRadius(radius);
    c.setHeight(height);
}

GameObject& group(Scene& scene, const char* name, const glm::vec3& at, float yaw = 0.0f) {
    GameObject& o = scene.createObject(name);
    o.setPosition(at);
    o.setLocalEulerDegrees({0, yaw, 0});
    return o;
}

void part(Scene& scene, GameObject& parent, const char* name, std::shared_ptr<Mesh> mesh,
          std::shared_ptr<Material> mat) {
    GameObject& o = scene.createObject(name, &parent);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = {std::move(mat)};
}

std::shared_ptr<Mesh> boxAt(const glm::vec3& size, const glm::vec3& centre) {
    return meshes::box(size, centre);
}

void buildHospital(Scene& scene, const glm::vec3& at) {
    GameObject& h = group(scene, "Hospital", at, 90);
    part(scene, h, "Building", map::building({34, 14, 20}), [] {
        auto m = flat("HospitalWalls", {1, 1, 1, 1}, 0.2f);
        m->mainTexture = textures::facade({0.93f, 0.94f, 0.95f}, {0.35f, 0.55f, 0.75f}, 4);
        return m;
    }());
    solidBox(scene, h, {0, 7, 0}, {34, 14, 20});
    auto cross = std::make_shared<Mesh>();
    meshes::addBox(*cross, {1.2f, 5, 0.3f}, {0, 10, -10.2f});
    meshes::addBox(*cross, {5, 1.2f, 0.3f}, {0, 10, -10.2f});
    meshes::addBox(*cross, {1.2f, 5, 0.3f}, {0, 16.5f, 0});
    part(scene, h, "RedCross", cross, flat("HospitalCross", {0.85f, 0.08f, 0.1f, 1}));
    part(scene, h, "Forecourt", boxAt({30, 0.05f, 14}, {0, 0.03f, -18}),
         flat("Forecourt", {0.55f, 0.56f, 0.58f, 1}));
    // The ambulance bay between the building and the road, where jobs are offered and patients
    // dropped off; the two points mark where the job point and the drop-off marker stand.
    constexpr float kBayDepth = 27.0f;                   // from the building's side to the road
    constexpr float kBayCentre = 10.0f + kBayDepth / 2;  // the building is 20 deep
    constexpr float kPointsApart = 18.0f;
    part(scene, h, "AmbulanceBay", boxAt({34, 0.05f, kBayDepth}, {0, 0.03f, kBayCentre}),
         flat("AmbulanceBay", {0.5f, 0.52f, 0.55f, 1}));
    scene.createObject("JobPoint", &h).setLocalPosition({kPointsApart / 2, 0, kBayCentre});
    scene.createObject("DropOffPoint", &h).setLocalPosition({-kPointsApart / 2, 0, kBayCentre});
}

void buildCarWash(Scene& scene, const glm::vec3& at) {
    GameObject& w = group(scene, "CarWash", at, -90);
    auto frame = std::make_shared<Mesh>();
    meshes::addBox(*frame, {0.6f, 5, 12}, {-4, 2.5f, 0});
    meshes::addBox(*frame, {0.6f, 5, 12}, {4, 2.5f, 0});
    part(scene, w, "Walls", frame, flat("CarWashWalls", {0.85f, 0.87f, 0.9f, 1}));
    for (float x : {-4.0f, 4.0f}) solidBox(scene, w, {x, 2.5f, 0}, {0.6f, 5, 12});
    part(scene, w, "Roof", boxAt({9.4f, 0.5f, 12.6f}, {0, 5.2f, 0}),
         flat("CarWashRoof", {0.1f, 0.45f, 0.85f, 1}));
    auto brushes = std::make_shared<Mesh>();
    meshes::addCylinderY(*brushes, {-2.6f, 0, 0}, 0.5f, 3.6f, 10);
    meshes::addCylinderY(*brushes, {2.6f, 0, 0}, 0.5f, 3.6f, 10);
    part(scene, w, "Brushes", brushes, flat("CarWashBrushes", {0.2f, 0.75f, 0.95f, 1}, 0.1f));
}

void buildFuelStation(Scene& scene, const glm::vec3& at) {
    GameObject& f = group(scene, "FuelStation", at, 90);
    auto poles = std::make_shared<Mesh>();
    for (float x : {-6.0f, 6.0f})
        for (float z : {-4.0f, 4.0f}) {
            meshes::addCylinderY(*poles, {x, 0, z}, 0.25f, 5, 8);
            solidPost(scene, f, {x, 0, z}, 0.25f, 5);
        }
    part(scene, f, "Poles", poles, flat("FuelPoles", {0.9f, 0.9f, 0.92f, 1}));
    part(scene, f, "Canopy", boxAt({15, 0.8f, 11}, {0, 5.3f, 0}),
         flat("FuelCanopy", {0.1f, 0.55f, 0.25f, 1}));
    auto pumps = std::make_shared<Mesh>();
    for (float x : {-3.0f, 3.0f}) {
        meshes::addBox(*pumps, {0.9f, 1.8f, 0.6f}, {x, 0.9f, 0});
        solidBox(scene, f, {x, 0.9f, 0}, {0.9f, 1.8f, 0.6f});
    }
    part(scene, f, "Pumps", pumps, flat("FuelPumps", {0.85f, 0.15f, 0.1f, 1}));
    part(scene, f, "Shop", map::building({12, 4, 8}), [] {
        auto m = flat("FuelShop", {1, 1, 1, 1}, 0.2f);
        m->mainTexture = textures::facade({0.8f, 0.82f, 0.78f}, {0.4f, 0.6f, 0.7f}, 8);
        return m;
    }());
    scene.find("FuelStation/Shop")->setLocalPosition({0, 0, 12});
    solidBox(scene, f, {0, 2, 12}, {12, 4, 8});
}

void buildRepairPoint(Scene& scene, const glm::vec3& at) {
    GameObject& r = group(scene, "RepairPoint", at, -90);
    auto shed = std::make_shared<Mesh>();
    meshes::addBox(*shed, {0.5f, 5, 10}, {-5, 2.5f, 0});
    meshes::addBox(*shed, {0.5f, 5, 10}, {5, 2.5f, 0});
    meshes::addBox(*shed, {10.5f, 5, 0.5f}, {0, 2.5f, 5});
    meshes::addBox(*shed, {10.8f, 0.4f, 10.5f}, {0, 5.2f, 0});
    part(scene, r, "Shed", shed, flat("RepairShed", {0.55f, 0.58f, 0.62f, 1}));
    for (float x : {-5.0f, 5.0f}) solidBox(scene, r, {x, 2.5f, 0}, {0.5f, 5, 10});
    solidBox(scene, r, {0, 2.5f, 5}, {10.5f, 5, 0.5f});
    part(scene, r, "Sign", boxAt({6, 1.2f, 0.2f}, {0, 6.2f, -5}),
         flat("RepairSign", {0.98f, 0.62f, 0.12f, 1}));
}

// A round speed-limit sign facing the drivers who come up the straight: a red rim round a white
// face, the limit in black on it.
void addSpeedLimitSign(Scene& scene, GameObject& pole, int limit) {
    constexpr float kSignHeight = 3.1f;
    constexpr float kRimRadius = 0.65f;
    constexpr float kFaceRadius = 0.5f;
    constexpr int kSegments = 32;
    GameObject& sign = scene.createObject("SpeedLimitSign", &pole);
    sign.setLocalPosition({0, kSignHeight, -0.15f});
    // The meshes' discs face along X: turned a quarter, they face the oncoming car.
    GameObject& disc = scene.createObject("Disc", &sign);
    disc.setLocalEulerDegrees({0, 90, 0});
    auto rim = std::make_shared<Mesh>();
    meshes::addCylinderX(*rim, {0, 0, 0}, kRimRadius, 0.04f, kSegments);
    part(scene, disc, "Rim", rim, flat("SignRim", {0.85f, 0.08f, 0.08f, 1}));
    auto face = std::make_shared<Mesh>();
    meshes::addCylinderX(*face, {0, 0, 0}, kFaceRadius, 0.06f, kSegments);
    part(scene, disc, "Face", face, flat("SignFace", {0.97f, 0.97f, 0.97f, 1}));
    GameObject& number = scene.createObject("Limit", &sign);
    number.setLocalPosition({0, 0, -0.04f});
    auto& text = number.addComponent<TextMesh>();
    text.text = std::to_string(limit);
    text.color = {0.05f, 0.05f, 0.05f, 1};
    text.characterSize = limit >= 100 ? 0.42f : 0.55f;  // three digits stay inside the face
}

void buildSpeedCameraPole(Scene& scene, int n, const glm::vec3& at, int limit) {
    GameObject& p = group(scene, ("SpeedCamPole" + std::to_string(n)).c_str(), at);
    auto pole = std::make_shared<Mesh>();
    meshes::addCylinderY(*pole, {0, 0, 0}, 0.12f, 4.5f, 8);
    part(scene, p, "Pole", pole, flat("CameraPole", {0.6f, 0.62f, 0.65f, 1}, 0.6f));
    solidPost(scene, p, {0, 0, 0}, 0.12f, 4.5f);
    part(scene, p, "Camera", boxAt({0.5f, 0.45f, 0.8f}, {0, 4.6f, 0}),
         flat("CameraBox", {0.95f, 0.8f, 0.1f, 1}));
    part(scene, p, "Lens", boxAt({0.3f, 0.25f, 0.05f}, {0, 4.6f, -0.42f}),
         flat("CameraLens", {0.05f, 0.05f, 0.08f, 1}, 0.95f));
    addSpeedLimitSign(scene, p, limit);
}

// --- dressing the network ---

// How far a building's shade reaches out over the ground from its walls, in metres.
constexpr float kFootShade = 3.0f;
constexpr float kChunkSize = 400.0f;  // metres: one mesh per kind in each square this wide
constexpr float kRunLength = 240.0f;  // asphalt is cut into runs about this long, by area
constexpr float kPavementWidth = 3.0f;
constexpr float kPavementLift = 0.012f;  // under every road, so junction mouths stay asphalt
constexpr float kLampSpacing = 36.0f;
constexpr float kLampHeight = 7.0f;
constexpr float kPostRadius = 0.12f;    // lamps' and signs' colliders
constexpr float kTreeClearance = 9.0f;  // from the asphalt to a trunk
constexpr float kTrunkRadius = 0.25f;   // of a tree at scale 1, as its collider
constexpr float kBuildingClearance = 3.5f;
constexpr float kFenceOffset = 4.0f;  // from the asphalt's edge
constexpr float kFenceSpacing = 6.0f;
constexpr float kFenceHeight = 1.2f;
// The world ends at a wall with hills behind it, inside the drawn ground (6 km square).
constexpr float kWestEdge = -900.0f, kEastEdge = 1150.0f, kFarEdge = 1600.0f;
constexpr float kWallHeight = 3.0f, kWallThickness = 1.0f;
constexpr float kHillSpacing = 80.0f;
constexpr float kGroundSpan = 6000.0f;  // the drawn ground, whose grass the hills wear

int cellOf(float v) { return static_cast<int>(std::floor(v / kChunkSize)); }

// Meshes gathered by area: one per area and kind, so that culling drops a whole area at once.
class Chunks {
  public:
    Mesh& at(const std::string& kind, const glm::vec3& where) {
        return m_meshes[{kind, cellOf(where.x), cellOf(where.z)}];
    }
    /// One object per area under `parent` for `kind`, named kind + number, drawn with `look`.
    std::vector<MeshRenderer*> emit(Scene& scene, GameObject& parent, const std::string& kind,
                                    const std::shared_ptr<Material>& look) {
        std::vector<MeshRenderer*> out;
        for (auto& [key, mesh] : m_meshes) {
            if (std::get<0>(key) != kind || mesh.indices.empty()) continue;
            GameObject& o = scene.createObject(kind + std::to_string(out.size() + 1), &parent);
            auto& r = o.addComponent<MeshRenderer>();
            r.mesh = std::make_shared<Mesh>(std::move(mesh));
            r.materials = {look};
            out.push_back(&r);
        }
        return out;
    }

  private:
    std::map<std::tuple<std::string, int, int>, Mesh> m_meshes;
};

// The soft shades on the ground under trees and round buildings: black, faded by their vertices.
void emitShade(Scene& scene, Chunks& chunks, GameObject& parent, const std::string& kind) {
    auto shade = flat(kind, {0, 0, 0, 1}, 0.0f);
    shade->transparent = true;
    for (MeshRenderer* r : chunks.emit(scene, parent, kind, shade)) r->castShadows = false;
}

float yawOf(const glm::vec3& dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }
glm::vec3 rightOf(const glm::vec3& dir) { return {dir.z, 0.0f, -dir.x}; }

// Calls `at(point, direction)` every `step()` metres along a line, from `skip` metres in to
// `skip` metres before its end.
template <class Step, class At>
void walkAlong(const std::vector<glm::vec3>& line, float skip, Step step, At at) {
    float total = 0.0f;
    for (std::size_t i = 1; i < line.size(); ++i) total += glm::length(line[i] - line[i - 1]);
    float next = skip + step(), walked = 0.0f;
    for (std::size_t i = 1; i < line.size() && next < total - skip; ++i) {
        const glm::vec3 a = line[i - 1], b = line[i];
        const float len = glm::length(b - a);
        for (; len > 0.0f && next <= walked + len && next < total - skip; next += step())
            at(a + (b - a) * ((next - walked) / len), (b - a) / len);
        walked += len;
    }
}

// A strip along a line in runs by area, so each area's mesh holds only its own stretch.
void addRuns(Chunks& chunks, const std::string& kind, const std::vector<glm::vec3>& line,
             const map::Strip& strip) {
    std::size_t first = 0;
    float run = 0.0f;
    for (std::size_t i = 1; i < line.size(); ++i) {
        run += glm::length(line[i] - line[i - 1]);
        if (run < kRunLength && i + 1 < line.size()) continue;
        map::addStrip(chunks.at(kind, line[first]), line, strip, first, i);
        first = i;
        run = 0.0f;
    }
}

void addAsphalt(Chunks& chunks, const map::Road& road) {
    const float half = road.width * 0.5f;
    addRuns(chunks, "Asphalt", road.centre, {-half, half, road.lift, 16.0f, 0.0f, road.closed});
}

// Pavements on both sides of a town street.
void addPavements(Chunks& chunks, const std::vector<glm::vec3>& line, float width) {
    const float in = width * 0.5f, out = in + kPavementWidth;
    addRuns(chunks, "Pavement", line, {in, out, kPavementLift, 4.0f, 0.0f, false});
    addRuns(chunks, "Pavement", line, {-out, -in, kPavementLift, 4.0f, 0.0f, false});
}

std::shared_ptr<Mesh> streetLamp() {
    auto m = std::make_shared<Mesh>();
    meshes::addCylinderY(*m, {0, 0, 0}, 0.09f, kLampHeight, 4);
    meshes::addBox(*m, {0.08f, 0.08f, 1.6f}, {0, kLampHeight - 0.05f, 0.8f});
    meshes::addBox(*m, {0.35f, 0.18f, 0.7f}, {0, kLampHeight - 0.15f, 1.5f}, {1.0f, 0.95f, 0.75f, 1});
    return m;
}

// Street lamps on alternate sides, their arms over the road; none where another road crosses.
void addLamps(Scene& scene, Chunks& chunks, GameObject& solids, const map::RoadNetwork& net,
              const std::vector<glm::vec3>& line, float width) {
    static const std::shared_ptr<Mesh> lamp = streetLamp();
    float side = 1.0f;
    // At the kerb: a car on the verge, where patients wait, passes behind the posts.
    constexpr float kFromKerb = 0.5f;
    walkAlong(
        line, 10.0f, [] { return kLampSpacing; },
        [&](const glm::vec3& p, const glm::vec3& dir) {
            side = -side;
            const glm::vec3 at = p + rightOf(dir) * (side * (width * 0.5f + kFromKerb));
            if (net.asphaltWithin(at, kFromKerb - 0.1f)) return;
            meshes::append(chunks.at("Lamps", at), *lamp, at, yawOf(-side * rightOf(dir)));
            solidPost(scene, solids, at, kPostRadius, kLampHeight);
        });
}

std::shared_ptr<Mesh> prioritySign() {
    // A yellow diamond in a white one, on a grey pole: the road ahead gives way to the one it joins.
    auto m = std::make_shared<Mesh>();
    meshes::addCylinderY(*m, {0, 0, 0}, 0.05f, 2.4f, 6, {0.6f, 0.62f, 0.65f, 1});
    for (auto [half, z, colour] : {std::tuple{0.45f, -0.06f, glm::vec4(0.97f, 0.97f, 0.97f, 1)},
                                   std::tuple{0.3f, -0.08f, glm::vec4(0.98f, 0.78f, 0.1f, 1)}}) {
        const float c = 2.6f;
        meshes::addQuad(*m, {0, c + half, z}, {half, c, z}, {0, c - half, z}, {-half, c, z}, {0, 0, -1},
                        colour);
        meshes::addQuad(*m, {0, c + half, -z}, {half, c, -z}, {0, c - half, -z}, {-half, c, -z}, {0, 0, 1},
                        glm::vec4(0.6f, 0.62f, 0.65f, 1));
    }
    return m;
}

// At each end of a side road, a sign on its verge facing the drivers coming up to the junction.
void addJunctionSigns(Scene& scene, Chunks& chunks, GameObject& solids, const map::Road& road) {
    static const std::shared_ptr<Mesh> sign = prioritySign();
    const std::size_t n = road.centre.size();
    for (auto [end, inner] :
         {std::pair{road.centre[0], road.centre[1]}, {road.centre[n - 1], road.centre[n - 2]}}) {
        const glm::vec3 toEnd = glm::normalize(end - inner);
        const glm::vec3 at = end - toEnd * 9.0f + rightOf(toEnd) * (road.width * 0.5f + 1.2f);
        meshes::append(chunks.at("Signs", at), *sign, at, yawOf(toEnd));
        solidPost(scene, solids, at, kPostRadius, 2.4f);
    }
}

// Ground-wearing meshes take the ground's picture at the ground's scale, by world position.
void groundUvs(Mesh& mesh, std::size_t from) {
    mesh.uvs.resize(mesh.positions.size());
    for (std::size_t i = from; i < mesh.positions.size(); ++i)
        mesh.uvs[i] = glm::vec2(mesh.positions[i].x, mesh.positions[i].z) / kGroundSpan + 0.5f;
}

// A roundabout's island: grass inside a kerb, with a stone column the car cannot pass through.
void addIsland(Scene& scene, Chunks& chunks, GameObject& solids, const glm::vec3& centre) {
    constexpr float kIsland = kRingRadius - kLaneWidth * 0.5f;
    Mesh& grass = chunks.at("Islands", centre);
    const std::size_t from = grass.positions.size();
    meshes::addCylinderY(grass, centre, kIsland - 0.4f, 0.25f, 32);
    groundUvs(grass, from);
    meshes::addCylinderY(chunks.at("Kerbs", centre), centre, kIsland, 0.2f, 32);
    meshes::addCylinderY(chunks.at("Monuments", centre), centre, 1.2f, 9.0f, 12);
    solidPost(scene, solids, centre, 1.2f, 9.0f);
}

struct Area {
    glm::vec2 min, max;
    bool holds(const glm::vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.z >= min.y && p.z <= max.y;
    }
};
// Where trees keep out: the town, the sites by the start, and beyond the wall.
constexpr Area kTownArea{{395, -640}, {700, 640}};
constexpr Area kSitesArea{{-95, -1115}, {45, -765}};
constexpr Area kInsideWall{{kWestEdge + 15, -kFarEdge + 15}, {kEastEdge - 15, kFarEdge - 15}};

bool clearOfRoads(const map::RoadNetwork& net, const glm::vec3& centre, const glm::vec2& half, float margin) {
    constexpr float kProbe = 4.0f;  // narrower than any road, so none slips between the probes
    const int nx = static_cast<int>(std::ceil(2.0f * half.x / kProbe));
    const int nz = static_cast<int>(std::ceil(2.0f * half.y / kProbe));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j) {
            const glm::vec3 p(-half.x + 2.0f * half.x * static_cast<float>(i) / static_cast<float>(nx), 0,
                              -half.y + 2.0f * half.y * static_cast<float>(j) / static_cast<float>(nz));
            if (net.asphaltWithin(centre + p, margin)) return false;
        }
    return true;
}

// One row of town buildings along z, fronts at x = `front`, backs towards `away` (+1 / -1).
void addBuildingRow(Scene& scene, Chunks& chunks, GameObject& solids, Scatter& rnd,
                    const map::RoadNetwork& net, float y, float front, float away, float zFrom, float zTo) {
    for (float z = zFrom; z < zTo;) {
        const glm::vec3 size(rnd.range(12, 22), rnd.range(8, 30), rnd.range(16, 26));
        const glm::vec3 at(front + away * size.x * 0.5f, y, z + size.z * 0.5f);
        const int facade = static_cast<int>(rnd.next() * 3.0f);
        z += size.z + rnd.range(4, 9);
        if (!clearOfRoads(net, at, {size.x * 0.5f, size.z * 0.5f}, kBuildingClearance)) continue;
        meshes::append(chunks.at("Facade" + std::to_string(facade + 1), at), *map::building(size), at);
        meshes::append(chunks.at("BuildingShade", at),
                       *map::footShade({size.x * 0.5f, size.z * 0.5f}, kFootShade), at);
        solidBox(scene, solids, at + glm::vec3(0, size.y * 0.5f, 0), size);
    }
}

// The town: rows of buildings along the back straight and both sides of the high street.
void buildTown(Scene& scene, Scatter& rnd, const map::RoadNetwork& net, float y, float x0, float roadWidth) {
    GameObject& town = scene.createObject("Town");
    GameObject& solids = scene.createObject("Solids", &town);
    Chunks chunks;
    // A front yard keeps a car on the verge (where a patient waits) clear of the walls.
    constexpr float kFrontYard = 2.5f;
    const float backStraight = roadWidth * 0.5f + kPavementWidth + kFrontYard;
    const float street = kStreetWidth * 0.5f + kPavementWidth + kFrontYard;
    addBuildingRow(scene, chunks, solids, rnd, net, y, x0 - backStraight, -1, -700, 700);
    addBuildingRow(scene, chunks, solids, rnd, net, y, x0 + backStraight, 1, -kTownEndZ, kTownEndZ);
    addBuildingRow(scene, chunks, solids, rnd, net, y, kHighStreetX - street, -1, -kTownEndZ, kTownEndZ);
    addBuildingRow(scene, chunks, solids, rnd, net, y, kHighStreetX + street, 1, -kTownEndZ, kTownEndZ);
    const glm::vec3 walls[3] = {{0.78f, 0.70f, 0.60f}, {0.62f, 0.64f, 0.68f}, {0.72f, 0.52f, 0.42f}};
    for (int i = 0; i < 3; ++i) {
        auto m = flat("Facade" + std::to_string(i + 1), {1, 1, 1, 1}, 0.25f);
        m->mainTexture = textures::facade(walls[i], {0.3f, 0.45f, 0.6f}, static_cast<std::uint32_t>(20 + i));
        chunks.emit(scene, town, "Facade" + std::to_string(i + 1), m);
    }
    emitShade(scene, chunks, town, "BuildingShade");
}

// Trees and bushes along the country roads, clear of the asphalt, the town and the sites; one
// mesh per area and material, and a post in each trunk.
void buildNature(Scene& scene, Scatter& rnd, const map::SeasonMaterials& season,
                 const map::RoadNetwork& net) {
    const map::TreeMeshes round = map::tree(7.0f, false), conifer = map::tree(9.0f, true);
    const auto bushMesh = map::bush(1.1f);
    GameObject& nature = scene.createObject("Nature");
    GameObject& solids = scene.createObject("Solids", &nature);
    Chunks chunks;
    for (const map::Road& road : net.roads()) {
        const bool ring = road.closed && &road != &net.roads().front();
        if (road.town || ring) continue;
        // Woods along the loop, scattered trees along the lanes.
        const bool loop = &road == &net.roads().front();
        const float gapFrom = loop ? 22.0f : 55.0f, gapTo = loop ? 40.0f : 95.0f;
        walkAlong(
            road.centre, 0.0f, [&] { return rnd.range(gapFrom, gapTo); },
            [&](const glm::vec3& p, const glm::vec3& dir) {
                for (float side : {-1.0f, 1.0f}) {
                    const bool isConifer = rnd.next() < 0.4f;
                    const float scale = rnd.range(0.75f, 1.3f), yaw = rnd.range(0, 360);
                    const glm::vec3 at =
                        p + rightOf(dir) * (side * (road.width * 0.5f + rnd.range(10.0f, 60.0f)));
                    const bool bush = rnd.next() < 0.25f;
                    const glm::vec3 bushAt = at + rightOf(dir) * (side * -rnd.range(4, 8));
                    if (net.asphaltWithin(at, kTreeClearance) || kTownArea.holds(at) ||
                        kSitesArea.holds(at) || !kInsideWall.holds(at))
                        continue;
                    const map::TreeMeshes& kind = isConifer ? conifer : round;
                    meshes::append(chunks.at("Trunks", at), *kind.trunk, at, yaw, scale);
                    meshes::append(chunks.at("TreeShade", at), *kind.shade, at, yaw, scale);
                    meshes::append(chunks.at(isConifer ? "Conifers" : "Trees", at), *kind.crown, at, yaw,
                                   scale);
                    solidPost(scene, solids, at, kTrunkRadius * scale, 3.0f);
                    if (bush && net.offRoad(bushAt) > 2.0f)
                        meshes::append(chunks.at("Bushes", bushAt), *bushMesh, bushAt, 0,
                                       rnd.range(0.7f, 1.4f));
                }
            });
    }
    chunks.emit(scene, nature, "Trunks", flat("Bark", {0.4f, 0.28f, 0.18f, 1}, 0.05f));
    chunks.emit(scene, nature, "Trees", season.tree1);
    chunks.emit(scene, nature, "Conifers", season.tree2);
    chunks.emit(scene, nature, "Bushes", season.bush);
    emitShade(scene, chunks, nature, "TreeShade");
}

std::shared_ptr<Mesh> fenceBay() {
    // One post and the two rails to the next post, along +Z.
    auto m = std::make_shared<Mesh>();
    meshes::addBox(*m, {0.14f, kFenceHeight, 0.14f}, {0, kFenceHeight * 0.5f, 0});
    for (float h : {0.55f, 1.05f})
        meshes::addBox(*m, {0.05f, 0.12f, kFenceSpacing}, {0, h, kFenceSpacing * 0.5f});
    return m;
}

// Post-and-rail fences along both sides of a lane's fields, one collider a bay.
void addFences(Scene& scene, Chunks& chunks, GameObject& solids, const map::RoadNetwork& net,
               const map::Road& road) {
    static const std::shared_ptr<Mesh> bay = fenceBay();
    for (float side : {-1.0f, 1.0f})
        walkAlong(
            road.centre, 30.0f, [] { return kFenceSpacing; },
            [&](const glm::vec3& p, const glm::vec3& dir) {
                const glm::vec3 at = p + rightOf(dir) * (side * (road.width * 0.5f + kFenceOffset));
                if (net.asphaltWithin(at, kFenceOffset - 0.5f) ||
                    net.asphaltWithin(at + dir * kFenceSpacing, kFenceOffset - 0.5f))
                    return;
                meshes::append(chunks.at("Fences", at), *bay, at, yawOf(dir));
                solidBox(scene, solids,
                         at + dir * (kFenceSpacing * 0.5f) + glm::vec3(0, kFenceHeight * 0.5f, 0),
                         {0.2f, kFenceHeight, kFenceSpacing}, yawOf(dir));
            });
}

// A mound of the ground's grass: rings narrowing to a rounded top.
void addHill(Mesh& mesh, const glm::vec3& at, float radius, float height) {
    constexpr int kSides = 10;
    std::vector<meshes::Ring> rings;
    for (auto [h, r] : {std::pair{0.0f, 1.0f}, {0.45f, 0.7f}, {0.85f, 0.35f}, {1.0f, 0.05f}}) {
        meshes::Ring ring;
        for (int i = 0; i < kSides; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / kSides;
            ring.push_back(at + glm::vec3(std::cos(a) * r * radius, h * height, std::sin(a) * r * radius));
        }
        rings.push_back(std::move(ring));
    }
    const std::size_t from = mesh.positions.size();
    meshes::addLoft(mesh, rings, glm::vec4(1.0f), false, true);
    groundUvs(mesh, from);
}

// The edge of the world: a wall the car cannot pass, and hills behind it that hide the end of
// the drawn ground.
void buildBoundary(Scene& scene, Scatter& rnd, const map::SeasonMaterials& season, float y) {
    GameObject& edge = scene.createObject("WorldEdge");
    Chunks chunks;
    const glm::vec2 lo(kWestEdge, -kFarEdge), hi(kEastEdge, kFarEdge), mid = (lo + hi) * 0.5f, span = hi - lo;
    struct Side {
        glm::vec2 from, to, out;
    };
    const Side sides[] = {{{lo.x, lo.y}, {lo.x, hi.y}, {-1, 0}},
                          {{hi.x, lo.y}, {hi.x, hi.y}, {1, 0}},
                          {{lo.x, lo.y}, {hi.x, lo.y}, {0, -1}},
                          {{lo.x, hi.y}, {hi.x, hi.y}, {0, 1}}};
    auto wall = flat("Wall", {0.62f, 0.6f, 0.56f, 1}, 0.1f);
    int n = 0;
    for (const Side& s : sides) {
        const bool alongZ = s.out.x != 0.0f;
        const glm::vec3 size = alongZ ? glm::vec3(kWallThickness, kWallHeight, span.y + kWallThickness)
                                      : glm::vec3(span.x + kWallThickness, kWallHeight, kWallThickness);
        const glm::vec3 centre =
            glm::vec3(alongZ ? s.from.x : mid.x, y + kWallHeight * 0.5f, alongZ ? mid.y : s.from.y);
        GameObject& o =
            map::place(scene, edge, ("Wall" + std::to_string(++n)).c_str(), meshes::box(size), wall, centre);
        o.addComponent<BoxCollider>().setSize(size);
        const glm::vec2 dir = glm::normalize(s.to - s.from);
        for (float t = 0.0f; t <= glm::length(s.to - s.from); t += kHillSpacing) {
            // Each hill's foot stays outside the wall: no slope the car could drive into.
            const float radius = rnd.range(65.0f, 100.0f);
            const glm::vec2 p = s.from + dir * t + s.out * (radius + rnd.range(5.0f, 30.0f));
            const glm::vec3 at(p.x, y, p.y);
            addHill(chunks.at("Hills", at), at, radius, rnd.range(25.0f, 55.0f));
        }
    }
    chunks.emit(scene, edge, "Hills", season.grass);
}

// The asphalt of every road, pavements and lamps along the town's streets, signs at the side
// roads' ends, the roundabouts' islands and the fences along the lanes.
void buildRoads(Scene& scene, const map::SeasonMaterials& season, const map::RoadNetwork& net, float y,
                float x0, float roadWidth) {
    GameObject& root = scene.createObject("Road");
    GameObject& solids = scene.createObject("Solids", &root);
    Chunks chunks;
    std::vector<std::pair<std::vector<glm::vec3>, float>> paved;  // centre lines and widths
    std::vector<glm::vec3> townStretch;                           // the back straight through the town
    map::addLine(townStretch, {x0, y, -700}, {x0, y, 700}, kStraightStep);
    townStretch.emplace_back(x0, y, 700);
    paved.emplace_back(std::move(townStretch), roadWidth);
    for (const map::Road& road : net.roads()) {
        addAsphalt(chunks, road);
        const bool ring = road.closed && &road != &net.roads().front();
        if (road.town && !road.closed) paved.emplace_back(road.centre, road.width);
        if (!road.closed) addJunctionSigns(scene, chunks, solids, road);
        if (road.fenced) addFences(scene, chunks, solids, net, road);
        if (ring) {
            glm::vec3 centre(0.0f);
            for (std::size_t i = 0; i + 1 < road.centre.size(); ++i) centre += road.centre[i];
            addIsland(scene, chunks, solids, centre / static_cast<float>(road.centre.size() - 1));
        }
    }
    for (const auto& [line, width] : paved) {
        addPavements(chunks, line, width);
        addLamps(scene, chunks, solids, net, line, width);
    }
    // The headlights' pool must fall between the road's few vertices.
    for (MeshRenderer* r : chunks.emit(scene, root, "Asphalt", season.road)) r->pixelLights = true;
    chunks.emit(scene, root, "Pavement", flat("Pavement", {0.6f, 0.6f, 0.58f, 1}, 0.1f));
    chunks.emit(scene, root, "Lamps", flat("StreetLamp", {0.35f, 0.37f, 0.4f, 1}, 0.5f));
    chunks.emit(scene, root, "Signs", flat("Sign", {1, 1, 1, 1}, 0.4f));
    chunks.emit(scene, root, "Islands", season.grass);
    chunks.emit(scene, root, "Kerbs", flat("Kerb", {0.75f, 0.75f, 0.72f, 1}, 0.1f));
    chunks.emit(scene, root, "Monuments", flat("Monument", {0.7f, 0.66f, 0.58f, 1}, 0.2f));
    chunks.emit(scene, root, "Fences", flat("Fence", {0.55f, 0.4f, 0.25f, 1}, 0.05f));
}

// The ball waits on the grass beside the start until something frees it.
void buildBall(Scene& scene, float y, float z0) {
    GameObject& ball = scene.createObject("Ball");
    ball.setPosition({-14, y + 0.6f, z0 + 90});
    auto& br = ball.addComponent<MeshRenderer>();
    br.mesh = map::ball(0.6f);
    br.materials = {flat("BallPaint", {0.95f, 0.2f, 0.15f, 1}, 0.7f)};
    ball.addComponent<SphereCollider>().setRadius(0.6f);
    auto& body = ball.addComponent<RigidBody>();
    body.setMass(2.0f);
    body.setKinematic(true);
}

}  // namespace

map::SeasonMaterials buildMapLook(Scene& scene, float y, float z0, float z1, float r, float roadWidth) {
    map::SeasonMaterials season = map::makeSeasonMaterials();
    Scatter rnd;
    auto net = std::make_shared<const map::RoadNetwork>(roadNetwork(y, z0, z1, r, roadWidth));
    buildRoads(scene, season, *net, y, 2 * r, roadWidth);

    // Sites near the start, where a drive begins.
    buildHospital(scene, {-45, y, z0 + 170});
    buildCarWash(scene, {-24, y, z0 + 320});
    buildFuelStation(scene, {-30, y, z0 + 440});
    buildRepairPoint(scene, {24, y, z0 + 260});
    // The cameras up the straight, slowest first: a drive from the start meets the 80 soon, at
    // a speed any car reaches there at full throttle.
    struct CameraPole {
        float z;
        int limit;
    };
    const CameraPole poles[] = {{z0 + 400.0f, 80}, {0.0f, 140}, {z1 - 500.0f, 200}};
    int pole = 0;
    for (const CameraPole& c : poles)
        buildSpeedCameraPole(scene, ++pole, {roadWidth * 0.5f + 2.0f, y, c.z}, c.limit);

    buildTown(scene, rnd, *net, y, 2 * r, roadWidth);
    buildNature(scene, rnd, season, *net);
    buildBoundary(scene, rnd, season, y);
    buildBall(scene, y, z0);
    // R takes a car back to the nearest road.
    scene.service<ResetPlaces>().nearestRoad = [net](const glm::vec3& from) {
        const map::RoadPoint p = net->nearest(from);
        return ResetPlaces::Place{p.point, p.along};
    };
    return season;
}

}  // namespace gd
