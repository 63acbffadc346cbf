#include "scenes/car_template.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cars/car_catalogue.h"
#include "cars/car_model.h"
#include "content/meshes.h"
#include "customisation/car_accessories.h"
#include "customisation/police_siren.h"
#include "customisation/vehicle_controller.h"
#include "garage/menu_wheels.h"
#include "hud/rear_view.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_builder.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {

std::shared_ptr<Material> glow(const std::string& name, const glm::vec4& color) {
    auto m = meshes::material(name, color, 0.3f);
    m->emission = glm::vec3(color) * 2.0f;
    return m;
}

GameObject& part(Scene& scene, GameObject& parent, const std::string& name, const glm::vec3& size,
                 const glm::vec3& at, std::shared_ptr<Material> material) {
    GameObject& o = scene.createObject(name, &parent);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = meshes::box(size, at);
    r.materials = {std::move(material)};
    return o;
}

GameObject& lamp(Scene& scene, GameObject& parent, const std::string& name, const glm::vec3& at,
                 LightType type, const glm::vec3& color, float intensity, float range) {
    GameObject& o = scene.createObject(name, &parent);
    o.setLocalPosition(at);
    auto& l = o.addComponent<Light>();
    l.type = type;
    l.color = color;
    l.intensity = intensity;
    l.range = range;
    l.spotAngle = 60.0f;
    return o;
}

GameObject& mesh(Scene& scene, GameObject& parent, const std::string& name, std::shared_ptr<Mesh> m,
                 std::shared_ptr<Material> material) {
    GameObject& o = scene.createObject(name, &parent);
    auto& mr = o.addComponent<MeshRenderer>();
    mr.mesh = std::move(m);
    mr.materials = {std::move(material)};
    return o;
}

// What the build steps below share: the car being built, its record and its model.
struct CarParts {
    Scene& scene;
    GameObject& car;
    const CarRecord& record;
    CarModel model;
    int slot;
    std::shared_ptr<Material> trim = meshes::material("Trim", {0.05f, 0.05f, 0.06f, 1}, 0.4f);
    std::array<ObjectRef, 4> wheels{};

    float width() const { return model.size.x; }
    float length() const { return model.size.z; }
};

// The lamps the vehicle controller switches.
struct CarLamps {
    ObjectRef head, high, brake, reverse, indicatorLeft, indicatorRight;
};

// Body, glass, trim and lamp lenses. The body and window materials are shared by every copy
// of the car, so the shops recolour them all at once.
void addBody(CarParts& p) {
    const CarMaterialSet& shared = carMaterials(p.scene.engine(), p.slot);
    mesh(p.scene, p.car, "Body", p.model.body, shared.body);
    mesh(p.scene, p.car, "Windows", p.model.glass, shared.windows);
    mesh(p.scene, p.car, "Trim", p.model.trim, p.trim);
    mesh(p.scene, p.car, "Chrome", p.model.chrome,
         meshes::material("Chrome", {0.78f, 0.8f, 0.83f, 1}, 0.95f));
    mesh(p.scene, p.car, "HeadLightLenses", p.model.headlights,
         meshes::material("HeadLens", {0.9f, 0.92f, 0.95f, 1}, 0.9f));
    mesh(p.scene, p.car, "TailLightLenses", p.model.taillights,
         meshes::material("TailLens", {0.5f, 0.03f, 0.03f, 1}, 0.9f));
}

// Wheels: hubs at their loaded height, so the parked display car stands on its tyres.
void addWheels(CarParts& p) {
    static const char* const kNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    auto tyre = meshes::material("Tyre", {0.06f, 0.06f, 0.06f, 1}, 0.15f);
    const auto& rims = carMaterials(p.scene.engine(), p.slot).rims;
    for (std::size_t i = 0; i < 4; ++i) {
        GameObject& w = mesh(p.scene, p.car, kNames[i], p.model.tyre, tyre);
        w.setLocalPosition(p.model.wheels[i]);
        mesh(p.scene, w, "Rim", p.model.rim, rims);
        p.wheels[i] = ObjectRef(w);
    }
}

// The parked display car shows its front wheels turned, as a posed car would.
void poseDisplayWheels(CarParts& p) {
    for (std::size_t front : {0u, 1u})
        if (GameObject* w = p.wheels[front].get()) w->addComponent<MenuWheels>().leftwheel = true;
}

GameObject& addHeadLights(CarParts& p) {
    GameObject& head = p.scene.createObject("HeadLights", &p.car);
    for (int side : {-1, 1}) {
        const glm::vec3 at = side < 0 ? p.model.headlightLeft : p.model.headlightRight;
        GameObject& l = lamp(p.scene, head, side < 0 ? "HeadLightL" : "HeadLightR",
                             at + glm::vec3(0, 0, 0.05f), LightType::Spot, {1, 0.97f, 0.9f}, 2.0f, 40.0f);
        l.setLocalEulerDegrees({6, 0, 0});
        l.addComponent<AssignFlare>();
        // The glow sits just in front of the lens, inside its outline.
        part(p.scene, head, side < 0 ? "HeadGlowL" : "HeadGlowR",
             {p.model.headlightSize.x * 0.8f, p.model.headlightSize.y * 0.6f, 0.03f},
             at - glm::vec3(0, 0, 0.02f), glow("HeadGlow", {1, 1, 0.92f, 1}));
    }
    return head;
}

GameObject& addBrakeLights(CarParts& p) {
    auto redGlow = glow("BrakeGlow", {1, 0.05f, 0.05f, 1});
    GameObject& brake = p.scene.createObject("BrakeLights", &p.car);
    for (int side : {-1, 1})
        part(p.scene, brake, side < 0 ? "BrakeGlowL" : "BrakeGlowR",
             {p.model.taillightSize.x * 0.8f, p.model.taillightSize.y * 0.6f, 0.03f},
             (side < 0 ? p.model.taillightLeft : p.model.taillightRight) + glm::vec3(0, 0, 0.02f), redGlow);
    lamp(p.scene, brake, "BrakeLight", {0, p.model.taillightLeft.y, -p.length() * 0.5f - 0.3f},
         LightType::Point, {1, 0.1f, 0.1f}, 1.0f, 4.0f);
    return brake;
}

// One indicator group: an amber lamp at the front and one at the back of one side.
GameObject& addIndicator(CarParts& p, int side, const std::shared_ptr<Material>& amber) {
    GameObject& group = p.scene.createObject(side < 0 ? "IndicatorLeft" : "IndicatorRight", &p.car);
    const glm::vec3 f = side < 0 ? p.model.headlightLeft : p.model.headlightRight;
    const glm::vec3 b = side < 0 ? p.model.taillightLeft : p.model.taillightRight;
    const auto fside = static_cast<float>(side);
    part(p.scene, group, "Front", {0.1f, 0.07f, 0.04f}, f + glm::vec3(fside * 0.18f, -0.05f, 0.01f), amber);
    part(p.scene, group, "Rear", {0.1f, 0.07f, 0.04f}, b + glm::vec3(fside * 0.12f, 0.06f, -0.01f), amber);
    return group;
}

// Head, high, brake, reversing and indicator lamps, all off until the controller lights them.
CarLamps addLamps(CarParts& p) {
    GameObject& head = addHeadLights(p);
    GameObject& high = p.scene.createObject("HighBeams", &p.car);
    lamp(p.scene, high, "HighBeam",
         (p.model.headlightLeft + p.model.headlightRight) * 0.5f + glm::vec3(0, 0, 0.1f), LightType::Spot,
         {1, 1, 0.95f}, 3.0f, 110.0f);
    GameObject& brake = addBrakeLights(p);
    GameObject& reverse =
        part(p.scene, p.car, "ReverseLights", {0.2f, 0.06f, 0.03f},
             p.model.taillightRight - glm::vec3(0.25f, 0.1f, 0.01f), glow("ReverseGlow", {1, 1, 1, 1}));
    auto amber = glow("IndicatorGlow", {1, 0.55f, 0.0f, 1});
    GameObject& left = addIndicator(p, -1, amber);
    GameObject& right = addIndicator(p, 1, amber);
    for (GameObject* o : {&head, &high, &brake, &reverse, &left, &right}) o->hide();
    return {ObjectRef(head),    ObjectRef(high), ObjectRef(brake),
            ObjectRef(reverse), ObjectRef(left), ObjectRef(right)};
}

// The LED sets, each a glowing strip of its own colour under the car.
void addLeds(CarParts& p) {
    auto& leds = p.car.addComponent<LedController>();
    for (int j = 1; j <= kLedSets; ++j) {
        const std::string name = "Led" + std::to_string(j);
        GameObject& led = part(p.scene, p.car, name, {p.width() * 0.95f, 0.03f, p.length() * 0.9f},
                               {0, 0.12f + 0.01f * static_cast<float>(j), 0}, glow(name, ledColor(j)));
        led.hide();
        leds.Led[static_cast<std::size_t>(j)] = ObjectRef(led);
    }
}

// Number plate: a 3D text on the rear, found by its tag. The plate object sits on the plate's
// face (the text is drawn there, read from behind the car); its panel mesh is in the car's space.
void addPlate(CarParts& p) {
    GameObject& plate = p.scene.createObject("LicensePlateObj", &p.car);
    const glm::vec3 plateAt = p.model.rearPlate - glm::vec3(0, 0, 0.01f);
    plate.setLocalPosition(plateAt);
    GameObject& panel = mesh(p.scene, plate, "PlatePanel", p.model.plate,
                             meshes::material("Plate", {0.95f, 0.95f, 0.95f, 1}, 0.3f));
    panel.setLocalPosition(-plateAt);
    plate.setTag("LicensePlate");
    auto& plateText = plate.addComponent<TextMesh>();
    plateText.color = {0.05f, 0.05f, 0.1f, 1};
    plateText.characterSize = 0.09f;
}

// Police beacon with its siren lights, switched by ActivateGirofar and PoliceSiren.
PoliceSiren& addPoliceBeacon(CarParts& p, int slot) {
    const glm::vec3 roof = p.model.roofTop;
    const float w = p.width();
    GameObject& girofar =
        part(p.scene, p.car, "Girofar", {w * 0.6f, 0.1f, 0.25f}, roof + glm::vec3(0, 0.05f, 0), p.trim);
    part(p.scene, girofar, "RedLens", {w * 0.28f, 0.09f, 0.22f}, roof + glm::vec3(-w * 0.15f, 0.12f, 0),
         glow("SirenRedLens", {1, 0.05f, 0.05f, 1}));
    part(p.scene, girofar, "BlueLens", {w * 0.28f, 0.09f, 0.22f}, roof + glm::vec3(w * 0.15f, 0.12f, 0),
         glow("SirenBlueLens", {0.1f, 0.2f, 1, 1}));
    GameObject& red = lamp(p.scene, girofar, "SirenRed", roof + glm::vec3(-w * 0.2f, 0.3f, 0),
                           LightType::Point, {1, 0.05f, 0.05f}, 0.0f, 12.0f);
    GameObject& blue = lamp(p.scene, girofar, "SirenBlue", roof + glm::vec3(w * 0.2f, 0.3f, 0),
                            LightType::Point, {0.1f, 0.2f, 1}, 0.0f, 12.0f);
    girofar.hide();
    auto& siren = p.car.addComponent<PoliceSiren>();
    siren.redLight = ObjectRef(red);
    siren.blueLight = ObjectRef(blue);
    auto& beacon = p.car.addComponent<ActivateGirofar>();
    beacon.Girofar = ObjectRef(girofar);
    beacon.setSlot(slot);
    return siren;
}

// Rear camera (drawn into the HUD's rear-view panel) and the cabin light.
void addRearCameraAndCabinLight(CarParts& p, std::shared_ptr<Texture> rearView) {
    GameObject& backCam = p.scene.createObject("Back_Cam", &p.car);
    backCam.setLocalPosition(p.model.rearCamera);
    backCam.setLocalEulerDegrees({12, 180, 0});
    auto& cam = backCam.addComponent<Camera>();
    cam.fieldOfView = 70.0f;
    cam.targetTexture = std::move(rearView);
    backCam.hide();
    p.car.addComponent<ActivateBackCamCAR>().Back_Cam = ObjectRef(backCam);
    GameObject& cabin = lamp(p.scene, p.car, "CabinLight", p.model.cabinCentre, LightType::Point,
                             {1, 0.1f, 0.1f}, 1.2f, 2.5f);
    cabin.setTag("CabinLight");
    cabin.getComponent<Light>()->setEnabled(false);
}

bool isTall(const CarRecord& car) {
    return car.look.style == BodyStyle::Suv || car.look.style == BodyStyle::CoupeSuv;
}

// Physics: a box body with its centre of mass low between the axles.
RigidBody& addColliders(CarParts& p) {
    const float r = p.model.wheelRadius;
    auto& collider = p.car.addComponent<BoxCollider>();
    const float sill = r * 0.9f;
    collider.setSize({p.width(), p.model.size.y - sill, p.length()});
    collider.setCenter({0, sill + (p.model.size.y - sill) * 0.5f, 0});
    collider.setFriction(0.4f);
    auto& body = p.car.addComponent<RigidBody>();
    body.setMass(p.record.drive.mass);
    body.setCenterOfMass({0, r + 0.15f + (isTall(p.record) ? 0.1f : 0.0f), 0.05f});
    body.setAngularDrag(0.1f);
    return body;
}

// The engine, gearbox and brakes as the record gives them.
void tuneDrivetrain(VehicleController& vc, const DriveData& data) {
    vc.wheelTypeChoise = static_cast<CarController::WheelType>(data.drive);
    vc.maxEngineTorque = data.torque;
    vc.maxEngineTorqueAtRPM = data.torqueAtRPM;
    vc.maxEngineRPM = data.maxRPM;
    const bool singleSpeed = data.gears == 1;
    vc.minEngineRPM = singleSpeed ? 0.0f : 850.0f;
    // Ratios spaced geometrically from first to top gear, as real gearboxes are.
    vc.gearRatio.clear();
    for (int g = 0; g < data.gears; ++g) {
        const float t = singleSpeed ? 0.0f : static_cast<float>(g) / static_cast<float>(data.gears - 1);
        vc.gearRatio.push_back(data.firstGear * std::pow(data.topGear / data.firstGear, t));
    }
    vc.reverseGearRatio = data.firstGear * 0.95f;
    vc.finalRatio = data.finalRatio;
    vc.maxspeed = data.maxspeed;
    vc.brakeTorque = data.brakeTorque;
    vc.handbrakeTorque = data.brakeTorque * 1.2f;
    vc.dragCoefficient = data.dragArea;
    vc.frictionSlip = data.grip;
    vc.maxEngineSoundVolume = data.soundVolume;
    vc.useTurbo = data.turbo;
    vc.gearShiftingDelay = singleSpeed ? 0.1f : data.gears >= 7 ? 0.18f : 0.3f;
}

// The vehicle controller on four raycast wheels, with its lamps and camera places.
VehicleController& addController(CarParts& p, const CarLamps& lamps) {
    auto& vc = p.car.addComponent<VehicleController>();
    for (std::size_t i = 0; i < 4; ++i) {
        auto& w = vc.wheels[i];
        w.model = p.wheels[i];
        w.front = i < 2;
        // Hubs with the springs unloaded: the static sag brings them down to the loaded height.
        w.position = p.model.wheels[i] - glm::vec3(0, 9.81f / (4.0f * vc.suspensionStiffness), 0);
    }
    vc.wheelRadius = p.model.wheelRadius;
    tuneDrivetrain(vc, p.record.drive);
    vc.steerAngle = p.record.look.style == BodyStyle::SmallElectric ? 40.0f : 36.0f;
    vc.highspeedsteerAngle = isTall(p.record) ? 5.5f : 7.0f;
    vc.headLights = lamps.head;
    vc.highBeams = lamps.high;
    vc.brakeLights = lamps.brake;
    vc.reverseLights = lamps.reverse;
    vc.indicatorLeft = lamps.indicatorLeft;
    vc.indicatorRight = lamps.indicatorRight;
    GameObject& body = *p.car.findChild("Body");
    vc.damageBody = ObjectRef(body);
    // Dents edit the body's vertices in place, so they must outlive the upload.
    if (auto* r = body.getComponent<MeshRenderer>(); r && r->mesh) r->mesh->keepData = true;
    vc.hoodCameraPosition = p.model.driverEye;
    vc.wheelCameraPosition = p.model.wheels[1] + glm::vec3(0.35f, 0.15f, 0.6f);
    return vc;
}

// Engine, start, reversing, horn and siren sources; the reversing beep sits at the back.
void addSounds(CarParts& p, VehicleController& vc, PoliceSiren& siren, const SoundLibrary& sounds) {
    auto sourceOn = [&](const char* name, ClipPtr clip, bool loop, float z) {
        GameObject& o = p.scene.createObject(name, &p.car);
        o.setLocalPosition({0, 0.6f, z});
        auto& src = o.addComponent<AudioSource>();
        src.clip = std::move(clip);
        src.loop = loop;
        src.playOnAwake = false;
        src.spatialBlend = 1.0f;
        src.minDistance = 4.0f;
        return ObjectRef(o);
    };
    const float front = p.length() * 0.3f, back = -p.length() * 0.5f;
    if (p.record.voice == EngineVoice::Electric) {
        // A motor at a stand makes no sound; at speed its whine carries on its own.
        constexpr float kElectricIdleShare = 0.05f;
        vc.engineSound = sourceOn("EngineSound", sounds.motorWhine, true, front);
        vc.engineSoundClipRpm = kMotorWhineRpm;
        vc.idleEngineSoundShare = kElectricIdleShare;
    } else {
        vc.engineSound = sourceOn("EngineSound", sounds.engineLoop, true, front);
    }
    // The engine's note and its start follow the player's engine volume, the rest the effects'.
    vc.engineSound->getComponent<AudioSource>()->group = SoundGroup::Engine;
    vc.engineStartSound = sourceOn("EngineStartSound", sounds.engineStart, false, front);
    vc.engineStartSound->getComponent<AudioSource>()->group = SoundGroup::Engine;
    vc.reversingSound = sourceOn("ReversingSound", sounds.reverseBeep, true, back);
    vc.hornSound = sourceOn("HornSound", sounds.horns[0], true, front);
    siren.sirenSound = sourceOn("SirenSound", sounds.siren, true, front);
    vc.skidSound = sourceOn("SkidSound", sounds.skid, true, 0.0f);
    vc.crashSound = sourceOn("CrashSound", sounds.crash, false, 0.0f);
}

void setUse(CarUse use, VehicleController& vc, RigidBody& body) {
    if (use == CarUse::Drive) {
        vc.playerCar = true;
        vc.runEngineAtAwake = true;
        vc.canControl = true;
    } else {
        // On display: a parked car without a driver, frozen until the garage releases it.
        vc.playerCar = false;
        vc.canControl = false;
        vc.setEnabled(false);
        body.setKinematic(true);
    }
}

// Every slot's set, held by the engine across scene loads.
struct SharedCarMaterials {
    PerSlot<CarMaterialSet> slots;
};

}  // namespace

glm::vec4 ledColor(int k) {
    static constexpr glm::vec4 kLedColors[kLedSets] = {
        {0.1f, 0.4f, 1, 1}, {1, 0.1f, 0.1f, 1}, {0.1f, 1, 0.3f, 1}, {0.8f, 0.2f, 1, 1}, {1, 1, 1, 1}};
    return kLedColors[std::clamp(k, 1, kLedSets) - 1];
}

CarMaterialSet& carMaterials(Engine& engine, int slot) {
    CarMaterialSet& set = engine.shared<SharedCarMaterials>().slots.at(static_cast<std::size_t>(slot));
    if (set.body) return set;
    const std::string k = std::to_string(slot);
    set.body = meshes::material("Body" + k, carRecord(slot).look.paint, 0.8f);
    set.rims = meshes::material("Rims" + k, {0.72f, 0.73f, 0.76f, 1}, 0.8f);
    set.windows = meshes::material("Windows" + k, {0.1f, 0.12f, 0.15f, 0.7f}, 0.95f);
    set.windows->transparent = true;
    return set;
}

GameObject& buildCarTemplate(Scene& scene, int slot, CarUse use, std::shared_ptr<Texture> rearView,
                             const SoundLibrary* sounds) {
    const CarRecord& record = carRecord(slot);
    const std::string k = std::to_string(slot);
    GameObject& car = scene.createTemplate("Vehicle" + k);
    car.setTag(kPlayerTag);
    CarParts p{scene, car, record, buildCarModel(record.look), slot};

    addBody(p);
    addWheels(p);
    const CarLamps lamps = addLamps(p);
    addLeds(p);
    addPlate(p);
    PoliceSiren& siren = addPoliceBeacon(p, slot);
    addRearCameraAndCabinLight(p, std::move(rearView));
    RigidBody& body = addColliders(p);
    VehicleController& vc = addController(p, lamps);
    if (sounds) addSounds(p, vc, siren, *sounds);
    setUse(use, vc, body);
    if (use == CarUse::Display) poseDisplayWheels(p);
    return car;
}

}  // namespace gd
