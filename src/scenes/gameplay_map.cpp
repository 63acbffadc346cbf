#include "scenes/gameplay_map.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_builder.h"
#include "platform/ui/widgets.h"
#include "scenes/meshes.h"
#include "scenes/textures.h"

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

// The centre line of the loop: up the long straight (x = 0), round the far bend, down the back
// straight (x = 2r) and round the near bend, every few metres.
std::vector<glm::vec3> loopLine(float y, float z0, float z1, float r) {
    std::vector<glm::vec3> pts;
    for (float z = z0; z < z1; z += 20.0f) pts.emplace_back(0, y, z);
    for (int i = 0; i <= 48; ++i) {
        const float a = kPi * static_cast<float>(i) / 48.0f;
        pts.emplace_back(r - r * std::cos(a), y, z1 + r * std::sin(a));
    }
    for (float z = z1 - 20.0f; z > z0; z -= 20.0f) pts.emplace_back(2 * r, y, z);
    for (int i = 0; i <= 48; ++i) {
        const float a = kPi * static_cast<float>(i) / 48.0f;
        pts.emplace_back(r + r * std::cos(a), y, z0 - r * std::sin(a));
    }
    return pts;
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
        for (float z : {-4.0f, 4.0f}) meshes::addCylinderY(*poles, {x, 0, z}, 0.25f, 5, 8);
    part(scene, f, "Poles", poles, flat("FuelPoles", {0.9f, 0.9f, 0.92f, 1}));
    part(scene, f, "Canopy", boxAt({15, 0.8f, 11}, {0, 5.3f, 0}),
         flat("FuelCanopy", {0.1f, 0.55f, 0.25f, 1}));
    auto pumps = std::make_shared<Mesh>();
    for (float x : {-3.0f, 3.0f}) meshes::addBox(*pumps, {0.9f, 1.8f, 0.6f}, {x, 0.9f, 0});
    part(scene, f, "Pumps", pumps, flat("FuelPumps", {0.85f, 0.15f, 0.1f, 1}));
    part(scene, f, "Shop", map::building({12, 4, 8}), [] {
        auto m = flat("FuelShop", {1, 1, 1, 1}, 0.2f);
        m->mainTexture = textures::facade({0.8f, 0.82f, 0.78f}, {0.4f, 0.6f, 0.7f}, 8);
        return m;
    }());
    scene.find("FuelStation/Shop")->setLocalPosition({0, 0, 12});
}

void buildRepairPoint(Scene& scene, const glm::vec3& at) {
    GameObject& r = group(scene, "RepairPoint", at, -90);
    auto shed = std::make_shared<Mesh>();
    meshes::addBox(*shed, {0.5f, 5, 10}, {-5, 2.5f, 0});
    meshes::addBox(*shed, {0.5f, 5, 10}, {5, 2.5f, 0});
    meshes::addBox(*shed, {10.5f, 5, 0.5f}, {0, 2.5f, 5});
    meshes::addBox(*shed, {10.8f, 0.4f, 10.5f}, {0, 5.2f, 0});
    part(scene, r, "Shed", shed, flat("RepairShed", {0.55f, 0.58f, 0.62f, 1}));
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
    meshes::addCylinder(*rim, {0, 0, 0}, kRimRadius, 0.04f, kSegments);
    part(scene, disc, "Rim", rim, flat("SignRim", {0.85f, 0.08f, 0.08f, 1}));
    auto face = std::make_shared<Mesh>();
    meshes::addCylinder(*face, {0, 0, 0}, kFaceRadius, 0.06f, kSegments);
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
    part(scene, p, "Camera", boxAt({0.5f, 0.45f, 0.8f}, {0, 4.6f, 0}),
         flat("CameraBox", {0.95f, 0.8f, 0.1f, 1}));
    part(scene, p, "Lens", boxAt({0.3f, 0.25f, 0.05f}, {0, 4.6f, -0.42f}),
         flat("CameraLens", {0.05f, 0.05f, 0.08f, 1}, 0.95f));
    addSpeedLimitSign(scene, p, limit);
}

// The town along the back straight: blocks of buildings on both sides.
void buildTown(Scene& scene, Scatter& rnd, float y, float r, float roadWidth) {
    std::vector<std::shared_ptr<Material>> facades;
    const glm::vec3 walls[3] = {{0.78f, 0.70f, 0.60f}, {0.62f, 0.64f, 0.68f}, {0.72f, 0.52f, 0.42f}};
    for (int i = 0; i < 3; ++i) {
        auto m = flat("Facade" + std::to_string(i + 1), {1, 1, 1, 1}, 0.25f);
        m->mainTexture = textures::facade(walls[i], {0.3f, 0.45f, 0.6f}, static_cast<std::uint32_t>(20 + i));
        facades.push_back(m);
    }
    GameObject& town = scene.createObject("Town");
    int b = 0;
    for (float z = -700.0f; z < 700.0f; z += rnd.range(34.0f, 48.0f))
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 size(rnd.range(14, 24), rnd.range(8, 34), rnd.range(16, 26));
            GameObject& o = scene.createObject("Building" + std::to_string(++b), &town);
            o.setPosition({2 * r + side * (roadWidth * 0.5f + 8.0f + size.x * 0.5f), y, z});
            auto& mr = o.addComponent<MeshRenderer>();
            mr.mesh = map::building(size);
            mr.materials = {facades[static_cast<std::size_t>(b) % facades.size()]};
        }
}

// Trees and bushes in chunks of 250 m along the long straight and round the bends, one mesh
// per chunk and material so that each chunk is one draw and is culled as one.
void buildNature(Scene& scene, Scatter& rnd, const map::SeasonMaterials& season, float y, float z0, float z1,
                 float r, float roadWidth) {
    const map::TreeMeshes round = map::tree(7.0f, false), conifer = map::tree(9.0f, true);
    const auto bushMesh = map::bush(1.1f);
    auto bark = flat("Bark", {0.4f, 0.28f, 0.18f, 1}, 0.05f);
    GameObject& nature = scene.createObject("Nature");
    int chunk = 0;
    auto flush = [&](Mesh& trunks, Mesh& crowns1, Mesh& crowns2, Mesh& bushes) {
        const std::string n = std::to_string(++chunk);
        part(scene, nature, ("Trunks" + n).c_str(), std::make_shared<Mesh>(std::move(trunks)), bark);
        part(scene, nature, ("Trees" + n).c_str(), std::make_shared<Mesh>(std::move(crowns1)), season.tree1);
        part(scene, nature, ("Conifers" + n).c_str(), std::make_shared<Mesh>(std::move(crowns2)),
             season.tree2);
        part(scene, nature, ("Bushes" + n).c_str(), std::make_shared<Mesh>(std::move(bushes)), season.bush);
        trunks = Mesh{};
        crowns1 = Mesh{};
        crowns2 = Mesh{};
        bushes = Mesh{};
    };
    Mesh trunks, crowns1, crowns2, bushes;
    for (float z = z0 - 100.0f; z < z1 + 100.0f; z += 250.0f) {
        for (float zz = z; zz < z + 250.0f; zz += rnd.range(18.0f, 34.0f))
            for (float side : {-1.0f, 1.0f}) {
                const bool isConifer = rnd.next() < 0.4f;
                const float scale = rnd.range(0.75f, 1.3f);
                // Near the start the sites stand on the left; keep the trees out of them.
                const float off =
                    roadWidth * 0.5f + rnd.range(10.0f, 60.0f) + (side < 0 && zz < z0 + 520 ? 70.0f : 0.0f);
                const glm::vec3 at(side * off, y, zz);
                const float yaw = rnd.range(0, 360);
                meshes::append(trunks, *(isConifer ? conifer : round).trunk, at, yaw, scale);
                meshes::append(isConifer ? crowns2 : crowns1, *(isConifer ? conifer : round).crown, at, yaw,
                               scale);
                if (rnd.next() < 0.5f)
                    meshes::append(bushes, *bushMesh,
                                   at + glm::vec3(side * -rnd.range(4, 8), 0, rnd.range(-4, 4)), 0,
                                   rnd.range(0.7f, 1.4f));
            }
        flush(trunks, crowns1, crowns2, bushes);
    }
    // Round the two bends, inside the loop.
    for (float zc : {z1, z0}) {
        for (int i = 0; i < 18; ++i) {
            const float a = kPi * (static_cast<float>(i) + 0.5f) / 18.0f;
            const float rr = r - roadWidth * 0.5f - rnd.range(15, 60);
            const glm::vec3 at(r - rr * std::cos(a), y, zc + (zc == z1 ? 1.0f : -1.0f) * rr * std::sin(a));
            meshes::append(trunks, *round.trunk, at, rnd.range(0, 360), rnd.range(0.8f, 1.2f));
            meshes::append(crowns1, *round.crown, at, 0, 1.0f);
        }
        flush(trunks, crowns1, crowns2, bushes);
    }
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

    GameObject& road = scene.createObject("Road");
    part(scene, road, "Loop", map::roadRibbon(loopLine(y, z0, z1, r), roadWidth, 16.0f), season.road);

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

    // The scatter is drawn in this order, so the town and the trees stand where they always have.
    buildTown(scene, rnd, y, r, roadWidth);
    buildNature(scene, rnd, season, y, z0, z1, r, roadWidth);
    buildBall(scene, y, z0);
    return season;
}

}  // namespace gd
