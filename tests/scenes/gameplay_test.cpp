#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/window_app.h"
#include "customisation/car_accessories.h"
#include "customisation/police_siren.h"
#include "customisation/vehicle_controller.h"
#include "garage/load_car_selected.h"
#include "garage/vehicle_camera.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "platform/store/temp_dir.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_manager.h"
#include "scenes/gameplay_scene.h"
#include "support/game_harness.h"

using namespace gd;
using gd::test::Game;

namespace {

using Keys = std::vector<std::pair<std::string, int>>;

// The gameplay scene with the saved keys the garage leaves behind; `before` may change the car
// templates before the spawn runs (when the scene starts, as it is loaded).
struct Drive {
    Game g;
    explicit Drive(int slot, const Keys& keys = {},
                   const std::function<void(LoadCarSelected&)>& before = {}) {
        g.store->SetInt("carsel", slot);
        for (auto& [k, v] : keys) g.store->SetInt(k, v);
        if (before) {
            SceneRegistry& scenes = g.engine.scenes();
            scenes.add(1, *scenes.nameOf(1), [build = *scenes.builder(1), before](Scene& s) {
                build(s);
                before(*s.find("LoadCarSelected")->getComponent<LoadCarSelected>());
            });
        }
        g.engine.loadSceneNow(1);
        g.frames(1);
    }
    VehicleController& car() { return *g.scene().first<VehicleController>(); }
    bool shown(const std::string& name) {
        GameObject* o = g.scene().find(name);
        return o && o->activeInHierarchy();
    }
    void hold(const std::string& action, int frames) {
        g.engine.input().actions[action] = 1.0f;
        g.frames(frames);
        g.engine.input().actions.erase(action);
    }
};

struct TuningCase {
    Keys keys;
    float torque, brakes, sound;
};

}  // namespace

// The saved levels applied to a freshly spawned slot-5 car configured with torque 400, brake
// torque 2000 and engine volume 0.9.
TEST(Spawn, TuningLevelsComeFromTheValuesSavedAtCreation) {
    const TuningCase cases[] = {
        {{}, 400, 2000, 0.9f},
        {{{"ecu5", 2}}, 428, 2000, 0.9f},
        {{{"ecu5", 2}, {"turbo5", 3}}, 500, 2000, 0.9f},
        {{{"ecu5", 3}, {"turbo5", 1}}, 440, 2000, 0.9f},
        {{{"brakes5", 3}}, 400, 2160, 0.9f},
        {{{"exhaust5", 3}}, 400, 2000, 0.94f},
        {{{"ecu5", 4}, {"brakes5", -1}}, 400, 2000, 0.9f},
        {{{"ecu4", 2}, {"turbo6", 3}}, 400, 2000, 0.9f},
    };
    for (const TuningCase& c : cases) {
        SCOPED_TRACE(c.keys.empty() ? std::string("no levels") : c.keys[0].first);
        Drive d(5, c.keys, [](LoadCarSelected& spawn) {
            auto* car = spawn.Veh[5].get()->getComponent<VehicleController>();
            car->maxEngineTorque = 400;
            car->brakeTorque = 2000;
            car->maxEngineSoundVolume = 0.9f;
        });
        VehicleController& car = d.car();
        EXPECT_FLOAT_EQ(car.orgtorque, 400);
        EXPECT_FLOAT_EQ(car.maxEngineTorque, c.torque);
        EXPECT_FLOAT_EQ(car.brakeTorque, c.brakes);
        EXPECT_FLOAT_EQ(car.maxEngineSoundVolume, c.sound);
        EXPECT_EQ(car.fuelConsumptionRate, 0.0f);
        EXPECT_EQ(d.car().gameObject().name(), "Vehicle5");
        EXPECT_LT(glm::length(car.gameObject().position() - d.g.scene().find("SpawnPos")->position()), 0.2f);
    }
}

TEST(Spawn, PoliceModeSteeringPictureAndMissingSlot) {
    {
        Drive d(9, {{"Car9PoliceActive", 1}});
        EXPECT_TRUE(d.shown("Vehicle9/Girofar"));
        auto* siren = d.g.scene().first<PoliceSiren>();
        EXPECT_EQ(siren->sirenMode, CarSiren::SirenMode::On);
        d.g.frames(20);
        const float red = d.g.engine.types().find("PoliceSiren")->field("redIntensity")->get(*siren);
        d.g.frames(15);
        const float red2 = d.g.engine.types().find("PoliceSiren")->field("redIntensity")->get(*siren);
        EXPECT_NE(red, red2) << "the lights flash in turn";
        EXPECT_EQ(d.g.scene().find("UI_Steering")->getComponent<Image>()->picture, "M5F90_Steering");
    }
    {
        Drive d(2, {{"Car9PoliceActive", 1}});
        EXPECT_FALSE(d.shown("Vehicle2/Girofar"));
        EXPECT_EQ(d.g.scene().find("UI_Steering")->getComponent<Image>()->picture, "Duster_Steering");
    }
    for (int slot : {0, 14}) {
        Drive d(slot);
        EXPECT_EQ(d.g.scene().first<VehicleController>(), nullptr);
        EXPECT_EQ(d.g.scene().find("UI_Steering")->getComponent<Image>()->picture, "Logan_Steering");
    }
}

TEST(Driving, FullThrottleForTenSecondsGivesAPlausibleSpeedAndNoFuelIsUsed) {
    Drive d(1);
    const float tank = d.car().fuelTank;
    d.hold("gas", 600);
    EXPECT_GT(d.car().speed, 80.0f);
    EXPECT_LT(d.car().speed, 140.0f);
    EXPECT_GT(d.car().engineRPM, 1000.0f);
    EXPECT_EQ(d.car().fuelTank, tank);
    EXPECT_EQ(d.car().fuelConsumptionRate, 0.0f);

    // The engine's source plays at the car's level, pitched by rpm; the engine off silences it.
    auto& engineSound = *d.g.scene().find("Vehicle1/EngineSound")->getComponent<AudioSource>();
    EXPECT_TRUE(engineSound.isPlaying());
    EXPECT_LE(engineSound.volume, d.car().maxEngineSoundVolume);
    EXPECT_GT(engineSound.volume, 0.0f);
    EXPECT_NEAR(engineSound.pitch, d.car().engineRPM / kEngineLoopRpm, 0.05f);
    d.car().SetEngine(false);
    d.g.frames(1);
    EXPECT_FALSE(engineSound.isPlaying());
    d.car().SetEngine(true);
    EXPECT_TRUE(d.g.scene().find("Vehicle1/EngineStartSound")->getComponent<AudioSource>()->isPlaying());
    d.g.frames(61);
    EXPECT_TRUE(d.car().engineRunning);
    EXPECT_TRUE(engineSound.isPlaying());
}

// Flat out from the spawn point to the end of the long straight.
TEST(Driving, TopSpeedsOnTheLongStraightSpanTheRange) {
    const std::pair<int, std::pair<float, float>> cases[] = {
        {2, {140, 152}}, {1, {160, 178}}, {9, {250, 308}}, {12, {250, 303}}};
    for (auto [slot, range] : cases) {
        Drive d(slot);
        d.g.engine.input().actions["gas"] = 1.0f;
        float top = 0;
        while (d.car().gameObject().position().z < kStraightEnd - 20.0f && d.g.engine.time().time < 120) {
            d.g.frames(1);
            top = std::max(top, d.car().speed);
        }
        EXPECT_GE(top, range.first) << "slot " << slot;
        EXPECT_LE(top, range.second) << "slot " << slot;
        EXPECT_LT(std::fabs(d.car().gameObject().position().x), 8.0f)
            << "slot " << slot << " keeps to the road";
    }
}

TEST(Driving, CruiseControlHoldsEightyForThirtySecondsThenGivesTheTopSpeedBack) {
    Drive d(4);
    d.g.engine.input().actions["gas"] = 1.0f;
    while (d.car().speed < 80.0f) d.g.frames(1);
    d.g.engine.input().actions.erase("gas");
    d.car().ActivateCruiseControl();
    EXPECT_TRUE(d.car().permanentGas);
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        d.g.frames(1);
        lo = std::min(lo, d.car().speed);
        hi = std::max(hi, d.car().speed);
    }
    EXPECT_GE(lo, 78.0f);
    EXPECT_LE(hi, 82.0f);
    d.car().DisableCruiseControl();
    EXPECT_FALSE(d.car().permanentGas);
    EXPECT_EQ(d.car().maxspeed, d.car().oldspeedmax);
    EXPECT_EQ(d.car().oldspeedmax, 232.0f);
}

TEST(Driving, CruiseControlAtAStandstillKeepsTheCarAllButStill) {
    Drive d(3);
    d.g.frames(30);
    d.car().ActivateCruiseControl();
    d.g.frames(300);
    EXPECT_LT(d.car().speed, 3.0f);
}

// The rear view goes on one physics step after the shift into reverse completes, stays on, and
// goes off at the end of the shift out of reverse.
TEST(Driving, ReverseCameraFollowsTheGearbox) {
    Drive d(6);
    d.g.frames(30);
    VehicleController& car = d.car();
    auto rearShown = [&] { return d.shown("BackCam_RenderTex") && d.shown("Vehicle6/Back_Cam"); };
    auto rearHidden = [&] { return !d.shown("BackCam_RenderTex") && !d.shown("Vehicle6/Back_Cam"); };
    EXPECT_TRUE(rearHidden());

    auto shiftWith = [&](const char* pedal) {
        d.g.engine.input().actions[pedal] = 1.0f;
        int guard = 0;
        while (!car.changingGear && guard++ < 60) d.g.frames(1);
        while (car.changingGear && guard++ < 120) d.g.frames(1);
    };
    shiftWith("brake");
    EXPECT_EQ(car.direction, -1);
    EXPECT_EQ(car.cammars, 0.0f);
    EXPECT_TRUE(rearHidden()) << "off at the end of the shift";
    d.g.frames(1);
    EXPECT_EQ(car.cammars, 2.0f);
    EXPECT_TRUE(rearShown()) << "on at the next physics step";
    d.g.frames(30);
    EXPECT_EQ(car.cammars, 2.0f);
    EXPECT_TRUE(rearShown());
    EXPECT_FALSE(car.reversingSoundOn);
    EXPECT_EQ(car.reversingSoundVolume, 0.0f);
    EXPECT_EQ(car.reversingSoundPitch, 0.0f);
    d.g.engine.input().actions.erase("brake");
    d.g.frames(60);
    shiftWith("gas");
    d.g.engine.input().actions.erase("gas");
    EXPECT_EQ(car.direction, 1);
    EXPECT_EQ(car.cammars, 0.0f);
    EXPECT_TRUE(rearHidden());
    d.g.frames(10);
    EXPECT_TRUE(rearHidden());
}

// The car never beeps in reverse: not even for the step in which reverse engages, and its
// source never plays.
TEST(Driving, ReversingMakesNoSoundOnAnyFrame) {
    Drive d(6);
    d.g.frames(30);
    VehicleController& car = d.car();
    auto& beeper = *car.reversingSound.get()->getComponent<AudioSource>();
    d.g.engine.input().actions["brake"] = 1.0f;
    bool reversed = false;
    for (int frame = 0; frame < 120; ++frame) {
        d.g.frames(1);
        reversed = reversed || car.direction == -1;
        ASSERT_FALSE(car.reversingSoundOn) << "frame " << frame;
        ASSERT_FALSE(beeper.isPlaying()) << "frame " << frame;
    }
    EXPECT_TRUE(reversed);
}

// Backing up at full pedal for twenty seconds settles at the reverse limit, well below what
// the reverse ratio would let the engine reach.
TEST(Driving, ReverseIsLimitedToARealCarsSpeed) {
    for (int slot : {1, 11}) {
        SCOPED_TRACE(slot);
        Drive d(slot);
        d.g.frames(30);
        d.hold("brake", 1200);  // at a standstill the brake selects reverse, then drives backwards
        EXPECT_EQ(d.car().direction, -1);
        EXPECT_GT(d.car().speed, kMaxReverseKmh - 5.0f);
        EXPECT_LT(d.car().speed, kMaxReverseKmh + 2.0f);
    }
}

TEST(Driving, EnterExitCanvasFollowsTheSpeedAfterOneSecond) {
    Drive d(1);
    VehicleController& car = d.car();
    EXPECT_FALSE(car.enterExitCanvasReady);
    EXPECT_EQ(car.EnterExitCanvas.get(), d.g.scene().findWithTag("EnterExitCanvas"));
    d.g.frames(60);
    EXPECT_TRUE(car.enterExitCanvasReady);
    // Frozen time: the physics steps stop writing the speed, so the rule sees exactly these.
    d.g.engine.time().timeScale = 0;
    const std::pair<float, bool> cases[] = {{5.0f, true}, {5.01f, false}, {0.0f, true}, {120.0f, false}};
    for (auto [kmh, shown] : cases) {
        car.speed = kmh;
        d.g.frames(1);
        EXPECT_EQ(d.shown("EnterExitCanvas"), shown) << kmh << " km/h";
    }
    // Getting out of the car does not exist yet: the canvas is a notice, with no control on it.
    ASSERT_NE(car.EnterExitCanvas.get(), nullptr);
    std::vector<GameObject*> below{car.EnterExitCanvas.get()};
    while (!below.empty()) {
        GameObject* o = below.back();
        below.pop_back();
        EXPECT_EQ(o->getComponent<Button>(), nullptr) << o->name();
        for (GameObject* c : o->children()) below.push_back(c);
    }
}

TEST(Garage, NoCanvasRuleRunsInTheGarage) {
    Game g;
    g.open(0);
    g.script("press Next2Vehicle\npress Back1Vehicle\nframes 90");
    auto* car = g.scene().first<VehicleController>();
    ASSERT_NE(car, nullptr) << "slot 1's template was released by the garage";
    EXPECT_FALSE(car->enterExitCanvasReady);
    EXPECT_EQ(car->EnterExitCanvas.get(), nullptr);
    EXPECT_LT(car->speed, 0.01f) << "a released garage car stands still";
}

TEST(Views, CycleWritesCamNarrowsTheCockpitViewAndOffersCabinLights) {
    Drive d(1);
    auto& cam = *d.g.scene().first<VehicleCamera>();
    auto* interiorButtons = d.g.scene().find("CabinLightButtons");
    using M = CarCamera::Mode;
    EXPECT_EQ(d.g.store->GetInt("cam"), 0);
    EXPECT_FALSE(interiorButtons->activeSelf());

    cam.ChangeCamera();  // hood
    EXPECT_EQ(cam.cameraMode, M::FPS);
    EXPECT_EQ(d.g.store->GetInt("cam"), 1);
    EXPECT_TRUE(interiorButtons->activeSelf());
    EXPECT_EQ(cam.currentcamfov, 60.0f);
    d.g.frames(1);
    EXPECT_EQ(cam.fieldOfView(), 60.0f) << "not before 0.02 s";
    d.g.frames(1);
    EXPECT_EQ(cam.fieldOfView(), 45.0f);

    cam.ChangeCamera();  // wheel: the saved field of view comes back
    EXPECT_EQ(cam.cameraMode, M::WHEEL);
    EXPECT_EQ(cam.fieldOfView(), 60.0f);
    for (M m : {M::FIXED, M::CINEMATIC, M::TOP}) {
        cam.ChangeCamera();
        EXPECT_EQ(cam.cameraMode, m);
        EXPECT_EQ(d.g.store->GetInt("cam"), 1);
        EXPECT_TRUE(interiorButtons->activeSelf());
    }
    cam.ChangeCamera();  // back to the chase view
    EXPECT_EQ(cam.cameraMode, M::TPS);
    EXPECT_EQ(d.g.store->GetInt("cam"), 2);
    EXPECT_FALSE(interiorButtons->activeSelf());
    EXPECT_EQ(cam.fieldOfView(), 60.0f);

    // A car without a cockpit view is skipped straight to the wheel view.
    d.car().offersHoodView = false;
    cam.ChangeCamera();
    EXPECT_EQ(cam.cameraMode, M::WHEEL);
}

// On a wide phone screen the cabin-light column lines up under GARAGE instead of hugging the
// screen's edge, where rounded corners and the camera cut-out are.
TEST(Views, CabinLightColumnIsInsetAsTheTopRowIs) {
    Drive d(1);
    d.g.scene().first<VehicleCamera>()->ChangeCamera();  // the hood view shows the cabin lights
    for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(2340, 1080)}) {
        SCOPED_TRACE(window.x);
        UiLayout layout;
        layout.build(d.g.scene(), window);
        const UiElement* garage = layout.find(d.g.scene().find("GarageBut"));
        const UiElement* red = layout.find(d.g.scene().find("CabinRED"));
        ASSERT_TRUE(garage && red);
        EXPECT_NEAR(red->box.min.x, garage->box.min.x, 1.0f);
    }
}

// The window's "F1: controls" hint overlaps none of the controls and pictures at the top of the
// garage and the driving screen, on a laptop, a desktop and a wide phone.
TEST(Views, HelpHintClearsTheTopControls) {
    Game g;
    g.store->SetInt("carsel", 1);
    auto overlaps = [](glm::vec4 hint, const UiBox& box, glm::ivec2 window) {
        const float top = static_cast<float>(window.y) - box.max.y;  // the hint counts from the top
        const float bottom = static_cast<float>(window.y) - box.min.y;
        return hint.x < box.max.x && box.min.x < hint.x + hint.z && hint.y < bottom && top < hint.y + hint.w;
    };
    const std::pair<int, std::vector<const char*>> screens[] = {
        {0, {"MoneyText", "FreeCashbut"}},
        {1, {"ChangeCameraBut", "GarageBut", "BackCam_RenderTex"}},
    };
    for (const auto& [scene, names] : screens) {
        g.open(scene);
        if (GameObject* rear = g.scene().find("BackCam_RenderTex")) rear->setActive(true);
        for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(2340, 1080)}) {
            UiLayout layout;
            layout.build(g.scene(), window);
            const glm::vec4 hint = helpHintRect(glm::vec2(window));
            for (const char* name : names) {
                const UiElement* e = layout.find(g.scene().find(name));
                ASSERT_NE(e, nullptr) << name;
                EXPECT_FALSE(overlaps(hint, e->box, window)) << name << " at " << window.x << "x" << window.y;
            }
        }
    }
}

TEST(Accessories, LedSetsFollowTheSavedChoice) {
    const std::pair<int, int> cases[] = {{5, 5}, {3, 3}, {0, 0}, {7, 0}};
    for (auto [ledd, lit] : cases) {
        Drive d(9, {{"ledd", ledd}});
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(d.shown("Vehicle9/Led" + std::to_string(k)), k == lit)
                << "ledd " << ledd << ", set " << k;
    }
    // Chosen on car 4 in the garage, shown on car 9 in the gameplay scene.
    Game g;
    g.open(0);
    ASSERT_EQ(g.script("set carselview int 4\nload-scene 0\nframes 1\ncall LedController Activate_Led2"), 0)
        << g.err.str();
    EXPECT_TRUE(g.scene().find("Vehicle4/Led2")->activeInHierarchy());
    EXPECT_EQ(g.store->GetInt("ledd"), 2);
    g.store->SetInt("carsel", 9);
    g.script("load-scene 1\nframes 1");
    EXPECT_TRUE(g.scene().find("Vehicle9/Led2")->activeInHierarchy());
    EXPECT_FALSE(g.scene().find("Vehicle9/Led1")->activeInHierarchy());
}

TEST(Accessories, PlateTypedInTheGarageShowsOnEveryCar) {
    Game g;
    g.store->SetInt("locked2", 1);
    g.open(0);
    ASSERT_EQ(g.script("type user_input \"GD-2026-XYZ\"\n"
                       "expect-text Vehicle1/LicensePlateObj \"GD-2026-XY\"\n"
                       "expect licensepl string \"GD-2026-XY\"\n"
                       "press Next2Vehicle\nframes 1\n"
                       "expect-text Vehicle2/LicensePlateObj \"GD-2026-XY\"\n"
                       "press PlayVeh2\nwait 4.1\n"
                       "expect-scene Gameplay\n"
                       "expect-text Vehicle2/LicensePlateObj \"GD-2026-XY\"\n"
                       "load-scene 0\nframes 1\n"
                       "type user_input \"\"\n"
                       "expect-text Vehicle2/LicensePlateObj \"\""),
              0)
        << g.err.str();
}

// Back in the garage after a drive, the plate field edits the saved plate like any text field:
// a click keeps the text, typing appends, Escape restores it, Return saves what is shown.
TEST(Accessories, PlateFieldEditsTheSavedPlate) {
    struct Case {
        const char* what;
        std::vector<UiEvent> keys;
        std::string shown, saved;
    };
    const UiEvent back{UiEvent::Kind::Backspace, 0, {}, {}};
    const UiEvent esc{UiEvent::Kind::Cancel, 0, {}, {}};
    const UiEvent ret{UiEvent::Kind::Submit, 0, {}, {}};
    auto typed = [](const char* t) { return UiEvent{UiEvent::Kind::Text, 0, {}, t}; };
    const Case cases[] = {
        {"return alone keeps the plate", {ret}, "GD 26", "GD 26"},
        {"typing appends", {typed("X"), ret}, "GD 26X", "GD 26X"},
        {"backspace deletes the last", {back, back, typed("7"), ret}, "GD 7", "GD 7"},
        {"escape restores", {back, back, back, typed("Q"), esc}, "GD 26", "GD 26"},
        {"emptied on purpose", {back, back, back, back, back, ret}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.store->SetString("licensepl", "GD 26");
        g.open(1);
        g.frames(1);
        g.open(0);
        g.frames(1);
        GameObject& field = *g.scene().find("user_input");
        EXPECT_EQ(field.getComponent<InputField>()->text, "GD 26") << "the field shows the saved plate";
        UiLayout layout;
        layout.build(g.scene(), {1920, 1080});
        const UiElement* at = layout.find(&field);
        ASSERT_NE(at, nullptr);
        const glm::vec2 centre = (at->box.min + at->box.max) * 0.5f;
        const glm::vec2 pointer(centre.x, 1080.0f - centre.y);  // pointer events count from the top
        UiEventSystem events;
        events.handle(layout, {UiEvent::Kind::PointerDown, 0, pointer, {}});
        events.handle(layout, {UiEvent::Kind::PointerUp, 0, pointer, {}});
        ASSERT_EQ(events.focused(), field.getComponent<InputField>());
        EXPECT_EQ(field.getComponent<InputField>()->editing, "GD 26") << "a click wipes nothing";
        for (const UiEvent& e : c.keys) events.handle(layout, e);
        EXPECT_EQ(field.getComponent<InputField>()->text, c.shown);
        EXPECT_EQ(g.store->GetString("licensepl"), c.saved);
        EXPECT_EQ(g.scene().find("Vehicle1/LicensePlateObj")->getComponent<TextMesh>()->text, c.saved);
    }
}

// The plate field's text is read against the box it is typed in: light on dark or dark on light.
TEST(Accessories, PlateFieldTextStandsOutFromItsBox) {
    Game g;
    g.open(0);
    GameObject& field = *g.scene().find("user_input");
    // Relative luminance and contrast ratio as the web's accessibility guidelines define them.
    auto luminance = [](glm::vec4 c) {
        auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    const float ink = luminance(field.getComponent<InputField>()->textColor);
    const float box = luminance(field.getComponent<Image>()->color);
    const float contrast = (std::max(ink, box) + 0.05f) / (std::min(ink, box) + 0.05f);
    EXPECT_GE(contrast, 4.5f);
}

TEST(Accessories, PlateSurvivesARestart) {
    testing_support::TempDir dir;
    const std::string file = dir.file("save.db");
    {
        Game g(SaveStore::openFile(file));
        g.open(0);
        ASSERT_EQ(g.script("type user_input \"B 123 XY\""), 0) << g.err.str();
        g.store->flush();
    }
    Game g(SaveStore::openFile(file));
    g.store->SetInt("carsel", 1);
    g.open(1);
    g.frames(1);
    EXPECT_EQ(g.scene().find("Vehicle1/LicensePlateObj")->getComponent<TextMesh>()->text, "B 123 XY");
}

TEST(Accessories, BeaconOfAGarageModelFollowsItsPoliceKey) {
    for (int active : {1, 0}) {
        Game g;
        g.store->SetInt("carselview", 6);
        g.store->SetInt("Car6PoliceActive", active);
        g.open(0);
        g.frames(20);
        EXPECT_EQ(g.scene().find("Vehicle6/Girofar")->activeInHierarchy(), active == 1);
        auto* siren = g.scene().first<PoliceSiren>();
        EXPECT_EQ(siren->sirenMode, active ? CarSiren::SirenMode::On : CarSiren::SirenMode::Off);
    }
}

TEST(Accessories, CabinLightOnlyComesOnWithRed) {
    Drive d(1);
    auto& cabin = *d.g.scene().first<CabinLightsScript>();
    Light& light = *d.g.scene().findWithTag("CabinLight")->getComponent<Light>();
    cabin.SetOff();
    EXPECT_FALSE(light.enabled());
    cabin.SetBlue();
    EXPECT_FALSE(light.enabled());
    EXPECT_EQ(light.color, cabin.blue);
    cabin.SetRed();
    EXPECT_TRUE(light.enabled());
    EXPECT_EQ(light.color, cabin.red);
    cabin.SetYellow();
    EXPECT_TRUE(light.enabled());
    EXPECT_EQ(light.color, cabin.yellow);
    cabin.SetOff();
    EXPECT_FALSE(light.enabled());
    EXPECT_EQ(light.color, cabin.red);
}

// A drive recorded in one run and replayed in a fresh one ends in the same state, bit for bit.
TEST(Determinism, ReplayedDriveReproducesTheRecordedState) {
    DriveRecording recording;
    std::uint64_t recorded = 0;
    {
        Drive d(5);
        d.g.frames(30);
        auto& mgr = d.g.scene().service<VehicleManager>();
        mgr.startRecording();
        auto& in = d.g.engine.input().actions;
        for (int i = 0; i < 900; ++i) {
            in["gas"] = i < 500 ? 1.0f : 0.0f;
            in["brake"] = i >= 600 && i < 700 ? 0.7f : 0.0f;
            in["right"] = (i / 90) % 3 == 1 ? 0.6f : 0.0f;
            in["left"] = (i / 90) % 3 == 2 ? 0.8f : 0.0f;
            d.g.frames(1);
        }
        in.clear();
        mgr.stop();
        recording = mgr.recording();
        recorded = d.car().stateHash();
        EXPECT_GT(d.car().gameObject().position().z - (-1190.0f), 100.0f);
    }
    ASSERT_EQ(recording.steps.size(), 900u);
    for (int variant = 0; variant < 2; ++variant) {
        Drive d(5);
        d.g.frames(30);
        auto& mgr = d.g.scene().service<VehicleManager>();
        DriveRecording r = recording;
        if (variant == 1) r.steps[400].steer = 0.5f;  // one step differs
        mgr.startReplay(r);
        EXPECT_EQ(mgr.recordState(), VehicleManager::RecordState::Play);
        d.g.frames(900);
        if (variant == 0)
            EXPECT_EQ(d.car().stateHash(), recorded);
        else
            EXPECT_NE(d.car().stateHash(), recorded);
        d.g.frames(1);
        EXPECT_EQ(mgr.recordState(), VehicleManager::RecordState::Neutral);
    }
}

TEST(Driving, ResetPutsAnUpturnedCarBackOnItsWheels) {
    Drive d(3);
    GameObject& car = d.car().gameObject();
    const glm::vec3 where = car.position();
    car.getComponent<RigidBody>()->teleport(where + glm::vec3(0, 1, 0),
                                            glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 0, 1)));
    d.g.frames(120);
    ASSERT_LT(car.up().y, 0.0f) << "the car should lie on its roof";
    ASSERT_EQ(d.g.script("tap reset\nwait 2"), 0) << d.g.err.str();
    EXPECT_GT(car.up().y, 0.99f);
    EXPECT_LT(glm::length(car.position() - where), 2.0f);
    d.hold("gas", 120);
    EXPECT_GT(d.car().speed, 20.0f) << "and it drives on";
}
