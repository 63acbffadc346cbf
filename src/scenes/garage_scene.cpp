#include "scenes/garage_scene.h"

#include <string>

#include "ads/watch_ad_vehicle2.h"
#include "cars/car_catalogue.h"
#include "content/meshes.h"
#include "content/ui_kit.h"
#include "customisation/car_accessories.h"
#include "customisation/color_changer.h"
#include "customisation/vehicle_camera.h"
#include "garage/car_select_menu.h"
#include "garage/paint_but_press.h"
#include "garage/price_tag.h"
#include "garage/tuning_but_press.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"
#include "scenes/car_template.h"
#include "scenes/garage_presentation.h"
#include "scenes/garage_shop_ui.h"
#include "scenes/shop_look.h"
#include "state/cash.h"
#include "state/sound_settings.h"

#ifndef GD_ADS_GAME_ID
#define GD_ADS_GAME_ID "5521337"
#endif

namespace gd {

namespace {

// Below the renderer's threshold for a highlight (0.15): the walls, the floor and the turntable fill
// most of the picture, and a sheen on them would cost a software rasteriser several ms a frame for a
// highlight nobody looks at.
constexpr float kShowroomGloss = 0.1f;

std::string n(const char* stem, int k) { return stem + std::to_string(k); }

// The showroom's name on the back wall and two spots on the turntable from the front corners.
void addShowroomDressing(Scene& scene, GameObject& room) {
    GameObject& sign = scene.createObject("ShowroomName", &room);
    // Read from the turntable: the sign faces +Z.
    sign.setLocalPosition({0.0f, 4.4f, -8.8f});
    sign.setLocalEulerDegrees({0.0f, 180.0f, 0.0f});
    auto& text = sign.addComponent<TextMesh>();
    text.text = "GARAGE DRIVE";
    text.characterSize = 1.1f;
    text.color = {0.98f, 0.62f, 0.12f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        GameObject& spot = scene.createObject(n("ShowroomSpot", i + 1), &room);
        spot.setLocalPosition({i ? 5.0f : -5.0f, 6.2f, 5.0f});
        spot.setLocalEulerDegrees({45.0f, i ? 225.0f : 135.0f, 0.0f});
        auto& l = spot.addComponent<Light>();
        l.type = LightType::Spot;
        l.spotAngle = 50.0f;
        l.range = 16.0f;
        l.intensity = 0.9f;
        l.falloff = 0.02f;
        l.color = {1.0f, 0.96f, 0.9f};
    }
}

void buildRoom(Scene& scene) {
    // Glossy paint mirrors the showroom's bright ceiling and walls, which is what sets it apart
    // from a matte finish here.
    meshes::sunAndSky(scene, {60, -30, 0}, 0.55f, {0.38f, 0.39f, 0.44f}).skyColor = {0.5f, 0.52f, 0.58f};

    // A showroom: dark walls, a dark floor, a turntable under the car and strip lights above.
    GameObject& room = scene.createObject("GarageRoom");
    auto addPart = [&](const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat) {
        GameObject& o = scene.createObject(name, &room);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.materials = {std::move(mat)};
    };
    // Lamps shade per vertex: a floor in 1 m cells shows the pools of light under them.
    auto floor = std::make_shared<Mesh>();
    meshes::addGround(*floor, {0, 0, 0}, {24, 24}, {6, 6}, {24, 24});
    addPart("Floor", floor, meshes::material("GarageFloor", {0.20f, 0.21f, 0.24f, 1}, kShowroomGloss));
    // The displayed car can be released onto its wheels (the slot-1 template is), so the floor is solid.
    auto& floorCollider = room.findChild("Floor")->addComponent<BoxCollider>();
    floorCollider.setSize({24, 1, 24});
    floorCollider.setCenter({0, -0.5f, 0});
    auto walls = std::make_shared<Mesh>();
    meshes::addBox(*walls, {24, 7, 0.3f}, {0, 3.5f, -9});
    meshes::addBox(*walls, {0.3f, 7, 24}, {-10, 3.5f, 0});
    meshes::addBox(*walls, {0.3f, 7, 24}, {10, 3.5f, 0});
    meshes::addBox(*walls, {24, 7, 0.3f}, {0, 3.5f, 12});
    meshes::addBox(*walls, {24, 0.3f, 24}, {0, 7, 0});
    addPart("Walls", walls, meshes::material("GarageWalls", {0.30f, 0.32f, 0.38f, 1}, kShowroomGloss));
    // The room is lit from inside: its walls throw no sun shadow over the floor.
    room.findChild("Walls")->getComponent<MeshRenderer>()->castShadows = false;
    auto stripes = std::make_shared<Mesh>();
    for (float x : {-9.8f, 9.8f}) meshes::addBox(*stripes, {0.05f, 0.25f, 20}, {x, 1.2f, 0});
    meshes::addBox(*stripes, {19.5f, 0.25f, 0.05f}, {0, 1.2f, -8.8f});
    addPart("AccentStripes", stripes, meshes::material("GarageAccent", {0.98f, 0.62f, 0.12f, 1}, 0.5f));
    auto turntable = std::make_shared<Mesh>();
    meshes::addCylinderY(*turntable, {0, 0, 0}, 3.4f, 0.05f, 48);
    addPart("Turntable", turntable, meshes::material("Turntable", {0.42f, 0.44f, 0.48f, 1}, kShowroomGloss));
    auto strips = std::make_shared<Mesh>();
    for (int i = 0; i < 3; ++i) meshes::addBox(*strips, {0.3f, 0.05f, 7}, {(i - 1) * 2.6f, 6.8f, 0});
    auto glow = meshes::material("StripLight", {1, 1, 1, 1}, 0.0f);
    glow->emission = {1.0f, 0.97f, 0.9f};
    addPart("StripLights", strips, glow);
    for (int i = 0; i < 4; ++i) {
        GameObject& lamp = scene.createObject(n("CeilingLamp", i + 1), &room);
        lamp.setLocalPosition({i % 2 ? 3.0f : -3.0f, 5.5f, i < 2 ? 2.5f : -2.5f});
        auto& l = lamp.addComponent<Light>();
        l.type = LightType::Point;
        l.range = 12.0f;
        l.intensity = 1.1f;
        l.color = {1.0f, 0.95f, 0.88f};
    }
    addShowroomDressing(scene, room);
}

// What the per-slot steps below add their controls to.
struct GarageParts {
    Scene& scene;
    GameObject& hud;
    GameObject& menuObj;
    CarSelectMenu& menu;
    Cash& cash;
    WatchADVehicle2& watchAd;
};

// The car's name and blurb, and the DRIVE control that takes it out.
void addInfoAndDrive(GarageParts& g, int k) {
    const CarRecord& car = carRecord(k);
    GameObject& info = ui::panel(g.scene, g.hud, n("CarInfo", k), {{0, 1}, {330, -130}, {560, 170}});
    ui::label(g.scene, info, "CarName", {{0.5f, 0.5f}, {0, 28}, {520, 70}}, car.name, 58, TextAlign::Left,
              ui::kAccent);
    ui::label(g.scene, info, "CarBlurb", {{0.5f, 0.5f}, {0, -40}, {520, 50}}, car.blurb, 32, TextAlign::Left);

    GameObject& select =
        ui::button(g.scene, g.hud, n("Select", k), {{0.5f, 0}, {0, 110}, {440, 120}}, "DRIVE", ui::kAccent);
    ui::buttonOf(select).bind(g.menu, n("PlayVeh", k));
    select.addComponent<ActionShortcut>().action = "select";
    g.menu.CarInfo[k] = ObjectRef(info);
    g.menu.Select[k] = ObjectRef(select);
}

// The TUNING and PAINT controls, the panels they open in place of the information panel (one
// at a time), and the shop object that the panels' controls call.
void addTuning(GarageParts& g, int k) {
    // The tuning panel stands in for the information panel, so it carries the car's name, and
    // it starts right of the < arrow so that arrow stays in reach.
    GameObject& tuningPanel =
        ui::panel(g.scene, g.hud, n("TuningPanel", k), {{0, 1}, {450, -345}, {480, 600}});
    ui::label(g.scene, tuningPanel, "CarName", {{0.5f, 1}, {0, -55}, {440, 70}}, carRecord(k).name, 52,
              TextAlign::Left, ui::kAccent);
    ui::label(g.scene, tuningPanel, "Title", {{0.5f, 1}, {0, -115}, {440, 50}}, "TUNING", 34,
              TextAlign::Left);
    GameObject& tuningBut =
        ui::button(g.scene, g.hud, n("TuningBut", k), {{1, 0}, {-250, 110}, {340, 110}}, "TUNING");
    auto& toggle = tuningBut.addComponent<TuningButPress>();
    toggle.TuningCarPanel = ObjectRef(tuningPanel);
    toggle.CarInfoPanel = ObjectRef(*g.menu.CarInfo[k]);

    // The shop object covers the screen so that the appearance pages inside it lay out.
    GameObject& shopObj = ui::group(g.scene, g.hud, n("ColorChanger", k), {});
    auto& rect = *shopObj.getComponent<UiRect>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.size = {0, 0};
    ColorChanger& shop = addColorChanger(shopObj, k);
    dressShop(shop, g.scene.engine());
    shopObj.addComponent<ShopStartUp>().slot = k;
    addTuningControls(g.scene, tuningPanel, shop);
    GameObject& paintPanel = addAppearancePages(g.scene, shopObj, shop);

    // PAINT rides on the TUNING control, so it shows exactly when TUNING does.
    GameObject& paintBut =
        ui::button(g.scene, tuningBut, n("PaintBut", k), {{0.5f, 0.5f}, {-330, 0}, {280, 110}}, "PAINT");
    auto& paint = paintBut.addComponent<PaintButPress>();
    paint.PaintPanel = ObjectRef(paintPanel);
    paint.CarInfoPanel = toggle.CarInfoPanel;
    paint.TuningCarPanel = ObjectRef(tuningPanel);
    paint.TuningButton = ObjectRef(tuningBut);
    ui::buttonOf(paintBut).bind(paint, "OpenClosePaintPanel");
    paintBut.addComponent<ActionShortcut>().action = "lights";
    // TUNING first closes the pages, then toggles its own panel.
    ui::buttonOf(tuningBut).bind(paint, "ClosePaintPanel").bind(toggle, "OpenCloseTuningCarPanel");

    g.menu.TuningPanel[k] = ObjectRef(tuningPanel);
    g.menu.TuningBut[k] = ObjectRef(tuningBut);
    g.menu.ColorChanger[k] = ObjectRef(shopObj);
}

// The LOCKED strip of a car still to unlock, with its price and the ways to unlock it.
void addLockedMarker(GarageParts& g, int k) {
    const CarRecord& car = carRecord(k);
    GameObject& marker = ui::panel(g.scene, g.hud, n("Locked", k), {{0.5f, 0}, {0, 105}, {900, 150}});
    // A low strip: the car on display stays in sight above it.
    ui::label(g.scene, marker, "LockedText", {{0, 0.5f}, {160, 30}, {280, 50}}, "LOCKED", 38);
    const bool advert = car.unlock == Unlock::CashOrAdvert;
    const std::int32_t price = carPrice(k);
    if (price > 0) {
        GameObject& priceText = ui::label(g.scene, marker, "PriceText", {{0, 0.5f}, {160, -28}, {280, 60}},
                                          std::to_string(price) + "$", 52, TextAlign::Center, ui::kAccent);
        auto& tag = priceText.addComponent<PriceTag>();
        tag.Wallet = ObjectRef(g.menuObj);
        tag.price = price;
        tag.normalColor = ui::kAccent;
        tag.warningColor = ui::kWarning;
        // Beside the advert's control where there is one, at the strip's right end otherwise.
        const float buyX = advert ? -440.0f : -160.0f;
        GameObject& buy =
            ui::button(g.scene, marker, "BuyButton", {{1, 0.5f}, {buyX, 0}, {260, 100}}, "BUY", ui::kAccent);
        ui::buttonOf(buy).bind(g.cash, n("BuyVehicle", k));
    }
    if (advert) {
        GameObject& ad = ui::button(g.scene, marker, "WatchAdButton", {{1, 0.5f}, {-160, 0}, {260, 100}},
                                    "WATCH AD", ui::kButtonOnPanel);
        ui::buttonOf(ad).bind(g.watchAd, n("UnlockVeh", k));
    }
    g.menu.Locked[k] = ObjectRef(marker);
}

// Next[k] leads to slot k from slot k-1, Back[k] to slot k from slot k+1.
void addArrows(GarageParts& g, int k) {
    if (k > 1) {
        GameObject& next = ui::button(g.scene, g.hud, n("Next", k), {{1, 0.5f}, {-110, 0}, {140, 180}}, ">");
        ui::buttonOf(next).bind(g.menu, n("Next", k) + "Vehicle");
        next.addComponent<ActionShortcut>().action = "next";
        g.menu.Next[k] = ObjectRef(next);
    }
    if (k < kSlots) {
        GameObject& back = ui::button(g.scene, g.hud, n("Back", k), {{0, 0.5f}, {110, 0}, {140, 180}}, "<");
        ui::buttonOf(back).bind(g.menu, n("Back", k) + "Vehicle");
        back.addComponent<ActionShortcut>().action = "previous";
        g.menu.Back[k] = ObjectRef(back);
    }
}

// The balance and the one-time free-cash advert.
void addWallet(GarageParts& g) {
    GameObject& money = ui::label(g.scene, g.hud, "MoneyText", {{1, 1}, {-230, -70}, {400, 90}}, "0$", 64,
                                  TextAlign::Right, ui::kAccent);
    g.cash.MoneyText = ObjectRef(money);
    GameObject& freeCash =
        ui::button(g.scene, g.hud, "FreeCashbut", {{1, 1}, {-230, -170}, {400, 84}}, "+4000$ WATCH AD");
    ui::buttonOf(freeCash).bind(g.cash, "FreeCash");
    g.cash.FreeCashbut = ObjectRef(freeCash);
    g.scene.createObject("FreeCash").addComponent<FreeCash>().FreeCashButton = ObjectRef(freeCash);
}

// The number plate: typed here, confirmed with the input's end of editing, shown on every car.
void addPlateField(GarageParts& g) {
    GameObject& plateInput =
        ui::panel(g.scene, g.hud, "user_input", {{0, 0}, {250, 80}, {420, 90}}, ui::kButton);
    auto& plateField = plateInput.addComponent<InputField>();
    plateField.characterLimit = kPlateCharacters;
    plateField.placeholder = "NUMBER PLATE";
    auto& plate = g.scene.createObject("LicensePlateControl").addComponent<LicensePlate>();
    plate.menu = true;
    plate.user_input = ObjectRef(plateInput);
    plateField.onEndEdit.emplace_back(plate, "SetLicense", g.scene.engine().types());
}

// The black and loading screens shown on the way to the drive.
void addHandOverScreens(GarageParts& g) {
    GameObject& overlays = ui::canvas(g.scene, "OverlayCanvas", 10);
    GameObject& black = ui::fullScreen(g.scene, overlays, "BlackScreen", {0, 0, 0, 1});
    GameObject& loading = ui::fullScreen(g.scene, overlays, "LoadingScreen", {0.05f, 0.06f, 0.08f, 1});
    ui::label(g.scene, loading, "LoadingText", {{0.5f, 0.5f}, {0, 0}, {800, 120}}, "LOADING...", 72);
    g.menu.BlackScreen = ObjectRef(black);
    g.menu.LoadingScreen = ObjectRef(loading);
    black.hide();
    loading.hide();
}

// The scene opens on slot 1: its controls are shown and every other slot's are hidden.
void openOnSlotOne(CarSelectMenu& menu) {
    for (int k = 1; k <= kSlots; ++k) {
        const bool first = k == 1;
        for (auto* r : {&menu.Select[k], &menu.TuningBut[k], &menu.CarInfo[k], &menu.ColorChanger[k]})
            if (GameObject* o = r->get()) o->setActive(first);
        if (GameObject* o = menu.TuningPanel[k].get()) o->hide();
        if (GameObject* o = menu.Locked[k].get()) o->hide();
        if (GameObject* o = menu.Next[k].get()) o->setActive(k == 2);
        if (GameObject* o = menu.Back[k].get()) o->hide();
    }
}

}  // namespace

void buildGarageScene(Scene& scene) {
    buildRoom(scene);

    GameObject& spawn = scene.createObject("SpawnPos");
    GameObject& camObj = scene.createObject("GarageCam");
    auto& camera = camObj.addComponent<Camera>();
    camera.fieldOfView = 50.0f;
    camera.clearColor = {0.05f, 0.06f, 0.08f, 1};
    auto& vcam = camObj.addComponent<VehicleCamera>();
    vcam.MenuCam = true;
    vcam.TPSDistance = 5.0f;
    vcam.TPSPitch = 6.0f;

    GameObject& menuObj = scene.createObject("CarSelectMenu");
    auto& menu = menuObj.addComponent<CarSelectMenu>();
    auto& cash = menuObj.addComponent<Cash>();
    cash.gameId = GD_ADS_GAME_ID;
    auto& watchAd = scene.createObject("WatchADVehicle2").addComponent<WatchADVehicle2>();
    watchAd.gameId = GD_ADS_GAME_ID;
    menu.SpawnPos = ObjectRef(spawn);
    menu.GarageCam = ObjectRef(camObj);

    GarageParts g{scene, ui::canvas(scene, "GarageCanvas"), menuObj, menu, cash, watchAd};
    for (int k = 1; k <= kSlots; ++k) {
        menu.Vehicle[k] = ObjectRef(buildCarTemplate(scene, k));
        addInfoAndDrive(g, k);
        addTuning(g, k);
        if (hasUnlockFlag(k)) addLockedMarker(g, k);
        addArrows(g, k);
    }
    addWallet(g);
    addPlateField(g);
    addHandOverScreens(g);
    addGaragePresentation(scene);
    openOnSlotOne(menu);
    // The player's volumes hold from the first scene of a run.
    scene.createObject("SoundSettings").addComponent<SoundSettings>();
}

}  // namespace gd
