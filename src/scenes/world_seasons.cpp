#include "scenes/world_seasons.h"

#include <memory>
#include <string>

#include "content/map_models.h"
#include "content/ui_kit.h"
#include "garage/load_car_selected.h"
#include "platform/core/scene.h"
#include "platform/render/render_types.h"
#include "scenes/driving_hud.h"
#include "world/seasons.h"
#include "world/time_controller.h"

// Set by the build for the whole game, as the wallet's.
#ifndef GD_ADS_GAME_ID
#error "GD_ADS_GAME_ID comes from src/CMakeLists.txt"
#endif

namespace gd {

namespace {

// The options row's two controls, on its right half.
constexpr ui::Place kSummerBut{{0.5f, 0.5f}, {110, 0}, {200, 76}};
constexpr ui::Place kWinterBut{{0.5f, 0.5f}, {330, 0}, {200, 76}};
// The lock covers the winter control whole, so it cannot be pressed through.
constexpr glm::vec2 kLockSize{220.0f, 86.0f};
constexpr float kLockFont = 26.0f;

// Night: moonlight enough to see the road's edges and the trees against the sky.
constexpr float kMoonlight = 0.22f;
// A haze that hides where the map ends and darkens with the sky; thick enough that nothing past
// about 900 m shows, so the renderer need not draw it.
constexpr float kFogDensity = 0.0026f;
constexpr glm::vec3 kFogColor{0.62f, 0.70f, 0.82f};

// Headlights thrown far along the road: a bright pool ahead that fades over 30 to 50 m.
constexpr float kHeadlightIntensity = 9.0f;
constexpr float kHeadlightRange = 55.0f;
constexpr float kHeadlightFalloff = 0.004f;

std::shared_ptr<Material> materialAt(Scene& scene, const char* path) {
    GameObject* o = scene.find(path);
    auto* r = o ? o->getComponent<MeshRenderer>() : nullptr;
    if (!r || r->materials.empty()) throw SceneError(std::string("the seasons need the map's ") + path);
    return r->materials[0];
}

ChangeSeasons& addSeasonSwitch(Scene& scene) {
    auto& seasons = scene.createObject("ChangeSeasons").addComponent<ChangeSeasons>();
    seasons.RoadMaterial = materialAt(scene, "Road/Asphalt1");
    seasons.GrassMaterial = materialAt(scene, "Ground");
    seasons.Tree1 = materialAt(scene, "Nature/Trees1");
    seasons.Tree2 = materialAt(scene, "Nature/Conifers1");
    seasons.Bush = materialAt(scene, "Nature/Bushes1");
    // Summer is the look the map is built with.
    seasons.Road_Tex_SUMMER = seasons.RoadMaterial->mainTexture;
    seasons.Grass_Tex_SUMMER = seasons.GrassMaterial->mainTexture;
    seasons.Tree1_Summer = seasons.Tree1->mainTexture;
    seasons.Tree2_Summer = seasons.Tree2->mainTexture;
    seasons.Bush_Summer = seasons.Bush->mainTexture;
    map::SeasonTextures winter = map::seasonTextures(true);
    seasons.Road_Tex_WINTER = std::move(winter.road);
    seasons.Grass_Tex_WINTER = std::move(winter.grass);
    seasons.Tree1_Winter = std::move(winter.tree1);
    seasons.Tree2_Winter = std::move(winter.tree2);
    seasons.Bush_Winter = std::move(winter.bush);
    seasons.gameId = GD_ADS_GAME_ID;
    return seasons;
}

// SUMMER and WINTER in the options panel; until the advert has been watched, WINTER sits under
// the lock that offers it.
void addSeasonRow(Scene& scene, ChangeSeasons& seasons) {
    GameObject& row = optionRow(scene, OptionRow::Season, "SeasonRow", "Season");
    ui::buttonOf(ui::button(scene, row, "SummerBut", kSummerBut, "SUMMER", ui::kButtonOnPanel))
        .bind(seasons, "SetSummer");
    ui::buttonOf(ui::button(scene, row, "WinterBut", kWinterBut, "WINTER", ui::kButtonOnPanel))
        .bind(seasons, "SetWinter");
    GameObject& lock = ui::panel(scene, row, "UnlockWinterPanel",
                                 {kWinterBut.anchor, kWinterBut.position, kLockSize}, ui::kPanel);
    GameObject& unlock =
        ui::button(scene, lock, "UnlockWinterBut", {{0.5f, 0.5f}, {0, 0}, kWinterBut.size}, "", ui::kAccent);
    ui::label(scene, unlock, "Caption", {{0.5f, 0.5f}, {0, 0}, kWinterBut.size}, "WINTER\nWATCH AD",
              kLockFont, TextAlign::Center, {0.08f, 0.08f, 0.1f, 1});
    ui::buttonOf(unlock).bind(seasons, "UnlockWinter");
    seasons.UnlockWinterPanel = ObjectRef(lock);
}

// Every car the spawn can copy throws its low beams far along the road.
void throwHeadlights(Scene& scene) {
    GameObject* spawn = scene.find("LoadCarSelected");
    auto* spawner = spawn ? spawn->getComponent<LoadCarSelected>() : nullptr;
    if (!spawner) throw SceneError("the headlights are set on the spawn's cars");
    for (const ObjectRef& car : spawner->Veh) {
        if (!car) continue;
        for (const char* lamp : {"HeadLights/HeadLightL", "HeadLights/HeadLightR"})
            if (GameObject* o = car->findChild(lamp))
                if (auto* l = o->getComponent<Light>()) {
                    l->intensity = kHeadlightIntensity;
                    l->range = kHeadlightRange;
                    l->falloff = kHeadlightFalloff;
                }
    }
}

void addDay(Scene& scene) {
    GameObject* envObject = scene.find("Environment");
    auto* env = envObject ? envObject->getComponent<Environment>() : nullptr;
    Light* sun = env ? env->sun.get() : nullptr;
    if (!sun) throw SceneError("the day needs the scene's sun");
    env->nightShare = kMoonlight;
    env->fogDensity = kFogDensity;
    env->fogColor = kFogColor;
    GameObject& o = scene.createObject("TimeController");
    auto& day = o.addComponent<TimeController>();
    day.sun = Ref<Light>(*sun);
    o.addComponent<CarLightsAtNight>().day = Ref<TimeController>(day);
}

}  // namespace

void addSeasonsAndDay(Scene& scene) {
    addSeasonRow(scene, addSeasonSwitch(scene));
    addDay(scene);
    throwHeadlights(scene);
}

}  // namespace gd
