#include "scenes/world_service.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "cars/car_catalogue.h"
#include "content/meshes.h"
#include "content/ui_kit.h"
#include "garage/load_car_selected.h"
#include "hud/views.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"
#include "world/car_gets_dirty.h"
#include "world/service_points.h"

namespace gd {

namespace {

// The interaction controls' one place: the left middle of the screen, clear of the wheel.
const ui::Place kControlPlace{{0, 0.5f}, {480, 160}, {380, 110}};
// A service point's card, centred across, between the odometer above it and the indicator row
// below, and clear of the control at its left.
const ui::Place kServiceCardPlace{{0.5f, 0.5f}, {0, 60}, {560, 180}};
constexpr float kTitleFont = 54.0f;
constexpr float kLineFont = 36.0f;
constexpr glm::vec2 kMapIconSize{34.0f, 34.0f};
constexpr float kMapIconFont = 26.0f;

// Inside each building's walls, from the ground up: the car is at the place only in here.
constexpr glm::vec3 kWashBay{7.0f, 4.5f, 12.0f};
constexpr glm::vec3 kFuelForecourt{15.0f, 5.0f, 11.0f};
constexpr glm::vec3 kRepairShed{9.5f, 4.5f, 10.0f};

// The dirt picture: mud splashes over a clear ground, tiling so the repeats show no seams.
constexpr int kDirtSize = 256;
constexpr int kSplashes = 600;
constexpr std::uint32_t kDirtSeed = 6002;
constexpr glm::vec3 kMud{0.36f, 0.27f, 0.17f};
constexpr float kMudAlpha = 0.9f;
constexpr glm::vec2 kDirtRepeats{3.0f, 1.5f};  // over a body's loft: around it, along it

void box(GameObject& o, const glm::vec3& size) {
    auto& c = o.addComponent<BoxCollider>();
    c.setSize(size);
    c.setCenter({0.0f, size.y / 2, 0.0f});
    c.setTrigger(true);
}

// One soft round splash of mud, wrapping round the picture's edges.
void splash(Texture& t, glm::vec2 centre, float radius, float shade) {
    const int r = static_cast<int>(std::ceil(radius));
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy)) / radius;
            if (d >= 1.0f) continue;
            const int x = (static_cast<int>(centre.x) + dx + kDirtSize) % kDirtSize;
            const int y = (static_cast<int>(centre.y) + dy + kDirtSize) % kDirtSize;
            std::uint8_t* px = &t.rgba[static_cast<std::size_t>((y * kDirtSize + x) * 4)];
            const float a = kMudAlpha * std::min(1.0f, (1.0f - d) * 3.0f);
            const glm::vec3 c = kMud * shade;
            if (a * 255.0f <= px[3]) continue;
            px[0] = static_cast<std::uint8_t>(c.r * 255.0f);
            px[1] = static_cast<std::uint8_t>(c.g * 255.0f);
            px[2] = static_cast<std::uint8_t>(c.b * 255.0f);
            px[3] = static_cast<std::uint8_t>(a * 255.0f);
        }
}

void paintDirt(Texture& t) {
    t.rgba.assign(static_cast<std::size_t>(kDirtSize * kDirtSize * 4), 0);
    // A fixed seed: the same dirt on every run and in every screenshot.
    std::mt19937 rng(kDirtSeed);
    auto unit = [&rng] { return static_cast<float>(rng()) / 4294967296.0f; };
    for (int i = 0; i < kSplashes; ++i) {
        const glm::vec2 at{unit() * kDirtSize, unit() * kDirtSize};
        // Many small specks, some broad smears.
        const float u = unit();
        splash(t, at, 3.0f + 17.0f * u * u, 0.6f + 0.6f * unit());
    }
}

// Painted when first drawn: a drive that never gets dirty, and every headless run, skips it.
std::shared_ptr<Texture> dirtPicture() {
    auto t = std::make_shared<Texture>();
    t->width = t->height = kDirtSize;
    t->painter = paintDirt;
    return t;
}

// Which of the seven dirt models a car is: one per body shape, so the cars built on one shape
// share its dirt.
bool CarGetsDirty::*modelFlag(BodyStyle style) {
    switch (style) {
        case BodyStyle::SmallSaloon:
            return &CarGetsDirty::T1;
        case BodyStyle::SmallElectric:
            return &CarGetsDirty::T5;
        case BodyStyle::Hatchback:
            return &CarGetsDirty::sprinter;
        case BodyStyle::Estate:
            return &CarGetsDirty::ivecodaily;
        case BodyStyle::Saloon:
            return &CarGetsDirty::fordtransit;
        case BodyStyle::CoupeSuv:
            return &CarGetsDirty::UAZ;
        case BodyStyle::Suv:
            return &CarGetsDirty::Amarok;
    }
    return nullptr;
}

// The flags and materials in one order, so a flag finds its material.
struct DirtSlot {
    bool CarGetsDirty::*flag;
    std::shared_ptr<Material> CarGetsDirty::*material;
    const char* name;
};
constexpr DirtSlot kDirtSlots[] = {
    {&CarGetsDirty::T1, &CarGetsDirty::T1mat, "DirtT1"},
    {&CarGetsDirty::T5, &CarGetsDirty::T5mat, "DirtT5"},
    {&CarGetsDirty::sprinter, &CarGetsDirty::Sprintermat, "DirtSprinter"},
    {&CarGetsDirty::ivecodaily, &CarGetsDirty::IvecoDailymat, "DirtIvecoDaily"},
    {&CarGetsDirty::fordtransit, &CarGetsDirty::FordTransitmat, "DirtFordTransit"},
    {&CarGetsDirty::UAZ, &CarGetsDirty::UAZmat, "DirtUAZ"},
    {&CarGetsDirty::Amarok, &CarGetsDirty::AmarokMat, "DirtAmarok"},
};

// Every drivable car carries the dirt timer, its model's flag and the shared dirt assets; its
// body draws its model's dirt material over the paint.
void addDirt(Scene& scene) {
    const GameObject* spawnObject = scene.find("LoadCarSelected");
    const auto* spawner = spawnObject ? spawnObject->getComponent<LoadCarSelected>() : nullptr;
    if (!spawner) return;
    const std::shared_ptr<Texture> picture = dirtPicture();
    std::array<std::shared_ptr<Material>, std::size(kDirtSlots)> materials;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        materials[i] = meshes::material(kDirtSlots[i].name, {1, 1, 1, 1}, 0.1f);
        materials[i]->transparent = true;
        materials[i]->textureScale = kDirtRepeats;
    }
    for (int k = 1; k <= kSlots; ++k) {
        GameObject* car = spawner->Veh[static_cast<std::size_t>(k)].get();
        if (!car) continue;
        auto& dirt = car->addComponent<CarGetsDirty>();
        dirt.Dirt = picture;
        bool CarGetsDirty::*flag = modelFlag(carRecord(k).look.style);
        for (std::size_t i = 0; i < materials.size(); ++i) {
            const DirtSlot& s = kDirtSlots[i];
            dirt.*s.material = materials[i];
            if (s.flag != flag) continue;
            dirt.*s.flag = true;
            if (GameObject* body = car->findChild("Body"))
                if (auto* r = body->getComponent<MeshRenderer>()) r->overlay = materials[i];
        }
    }
}

// A full-screen layer on the world canvas holding a centred card: a title and one line.
GameObject& servicePanel(Scene& scene, const std::string& name, const std::string& title,
                         const std::string& line) {
    GameObject& layer = ui::layer(scene, *scene.find("WorldCanvas"), name);
    GameObject& card = ui::panel(scene, layer, "Card", kServiceCardPlace);
    card.getComponent<Image>()->raycastTarget = false;
    card.getComponent<Image>()->cornerRadius = 20.0f;
    ui::label(scene, card, "Title", {{0.5f, 1}, {0, -50}, {kServiceCardPlace.size.x - 40, 70}}, title,
              kTitleFont, TextAlign::Center, ui::kAccent);
    ui::label(scene, card, "Line", {{0.5f, 0}, {0, 55}, {kServiceCardPlace.size.x - 40, 60}}, line,
              kLineFont);
    layer.hide();
    return layer;
}

// The place's letter on the minimap, in its own colour.
void markOnMap(Scene& scene, GameObject& place, const std::string& name, const std::string& letter,
               const glm::vec4& colour) {
    GameObject* map = scene.find("MinimapPicture");
    auto* markers = map ? map->getComponent<MinimapMarkers>() : nullptr;
    if (!markers) return;
    GameObject& icon = ui::panel(scene, *map, name, {{0.5f, 0.5f}, {0, 0}, kMapIconSize}, colour);
    icon.getComponent<Image>()->cornerRadius = 6.0f;
    icon.getComponent<Image>()->raycastTarget = false;
    ui::label(scene, icon, "Caption", {{0.5f, 0.5f}, {0, 0}, kMapIconSize}, letter, kMapIconFont)
        .getComponent<Label>()
        ->bold = true;
    markers->places.push_back({ObjectRef(icon), ObjectRef(place)});
}

void addFuelStation(Scene& scene, GameObject& station) {
    box(station, kFuelForecourt);
    station.addComponent<FuelStation>().RefillPanel =
        ObjectRef(servicePanel(scene, "RefillPanel", "FUEL STATION", "Tank full: fuel is free"));
}

// The water: streaks falling from the roof's spray bar over the whole bay.
GameObject& addWater(Scene& scene, GameObject& wash) {
    GameObject& water = scene.createObject("Water", &wash);
    auto& r = water.addComponent<MeshRenderer>();
    r.mesh = std::make_shared<Mesh>();
    auto m = meshes::material("WashWater", {0.75f, 0.88f, 1.0f, 0.6f}, 0.9f);
    m->transparent = true;
    r.materials = {m};
    r.castShadows = false;
    water.addComponent<FallingWater>();
    water.hide();
    return water;
}

void addCarWash(Scene& scene, GameObject& wash) {
    box(wash, kWashBay);
    auto& w = wash.addComponent<CarWash>();
    w.Water = ObjectRef(addWater(scene, wash));
    GameObject& panel = servicePanel(scene, "CarWashPanel", "CAR WASH", "Free: 6 s under water");
    GameObject& control = ui::button(scene, panel, "WashBut", kControlPlace, "WASH CAR");
    ui::buttonOf(control).bind(w, "WashIT");
    w.CarWashPanel = ObjectRef(panel);
}

void addRepairPoint(Scene& scene, GameObject& point) {
    box(point, kRepairShed);
    auto& repair = scene.createObject("RepairCar").addComponent<RepairCar>();
    GameObject& control =
        ui::button(scene, *scene.find("Interact"), "RepairBut", kControlPlace, "REPAIR CAR");
    ui::buttonOf(control).bind(repair, "RepairTheCar");
    control.hide();
    point.addComponent<ServiceZone>().Shown = ObjectRef(control);
}

}  // namespace

void addServicePoints(Scene& scene) {
    if (GameObject* station = scene.find("FuelStation")) {
        addFuelStation(scene, *station);
        markOnMap(scene, *station, "MapFuelStation", "F", {0.1f, 0.55f, 0.25f, 1});
    }
    if (GameObject* wash = scene.find("CarWash")) {
        addCarWash(scene, *wash);
        markOnMap(scene, *wash, "MapCarWash", "W", {0.1f, 0.45f, 0.85f, 1});
    }
    if (GameObject* point = scene.find("RepairPoint")) {
        addRepairPoint(scene, *point);
        markOnMap(scene, *point, "MapRepairPoint", "R", {0.9f, 0.5f, 0.1f, 1});
    }
    addDirt(scene);
}

}  // namespace gd
