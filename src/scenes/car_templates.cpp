/*
 * Assembles a car template for one slot from its catalogue entry, drive values and generated
 * model. Visible parts, lamps, sound sources and the rear camera become child objects, and the
 * components on the car are then given references to them. That fixes the order: wheels and lamp
 * groups exist before the vehicle controller is filled in, and the siren exists before its sound
 * is attached. The last step sets the car up either for driving or as a parked display car.
 */
#include "scenes/car_templates.h"

#include <cmath>
#include <string>

#include "customisation/car_accessories.h"
#include "customisation/police_siren.h"
#include "customisation/vehicle_controller.h"
#include "hud/rear_view.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/widgets.h"
#include "scenes/car_catalogue.h"
#include "scenes/car_models.h"
#include "scenes/meshes.h"

namespace gd {

namespace {

// Emission is twice the colour, so bright channels go above 1: amber's green of 0.55 becomes 1.1.
// The alpha is dropped from the emission but stays in the material's colour.
std::shared_ptr<Material> glow(const std::string& name, const glm::vec4& color) {
    auto m = meshes::material(name, color, 0.3f);
    m->emission = glm::vec3(color) * 2.0f;
    return m;
}

// The position goes into the box mesh, and the object itself is not moved. Parts nested under
// other parts can therefore still be given in the car's space, as the beacon lenses are.
GameObject& part(Scene& scene, GameObject& parent, const std::string& name, const glm::vec3& size,
                 const glm::vec3& at, std::shared_ptr<Material> material) {
    GameObject& o = scene.createObject(name, &parent);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = meshes::box(size, at);
    r.materials = {std::move(material)};
    return o;
}

// Unlike part(), this moves the object, because a light shines from its object's position. The
// parents used here are not moved themselves, so the position still counts from the car's origin.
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

}  // namespace

// The slot must be within 1 to 13, the range the catalogue covers. `sounds` may be null, in which
// case no audio sources are made and the sound references are left as they were.
GameObject& buildCarTemplate(Scene& scene, int slot, CarUse use, std::shared_ptr<Texture> rearView,
                             const SoundLibrary* sounds) {
    const CarInfo& info = carInfo(slot);
    const DriveData& data = driveData(slot);
    const std::string k = std::to_string(slot);
    GameObject& car = scene.createTemplate("Vehicle" + k);
    car.setTag("Player");

    // Shared materials: the shops recolour these and every copy follows.
    auto paint = meshes::material("Body" + k, info.paint, 0.8f);
    auto glass = meshes::material("Windows" + k, {0.1f, 0.12f, 0.15f, 0.7f}, 0.95f);
    glass->transparent = true;
    // Tyre and trim use the same material names for every slot, while the body, window and rim
    // names carry the slot number to keep one car's colours apart from another's.
    auto tyre = meshes::material("Tyre", {0.06f, 0.06f, 0.06f, 1}, 0.15f);
    auto trim = meshes::material("Trim", {0.05f, 0.05f, 0.06f, 1}, 0.4f);

    const bool tall = info.style == BodyStyle::Suv || info.style == BodyStyle::CoupeSuv;
    const bool small = info.style == BodyStyle::SmallElectric;
    const CarModel model = buildCarModel(slot);
    const float width = model.size.x, length = model.size.z;
    // The radius comes from the model and not from the drive data, so the physics wheels and the
    // hub heights rest on the same figure.
    const float r = model.wheelRadius;

    // For ready-made meshes, whose shape already holds its place on the car; objects that need a
    // position are moved by the caller.
    auto addMesh = [&](GameObject& parent, const std::string& name, std::shared_ptr<Mesh> mesh,
                       std::shared_ptr<Material> material) -> GameObject& {
        GameObject& o = scene.createObject(name, &parent);
        auto& mr = o.addComponent<MeshRenderer>();
        mr.mesh = std::move(mesh);
        mr.materials = {std::move(material)};
        return o;
    };
    addMesh(car, "Body", model.body, paint);
    addMesh(car, "Windows", model.glass, glass);
    addMesh(car, "Trim", model.trim, trim);
    addMesh(car, "HeadLightLenses", model.headlights,
            meshes::material("HeadLens", {0.9f, 0.92f, 0.95f, 1}, 0.9f));
    addMesh(car, "TailLightLenses", model.taillights,
            meshes::material("TailLens", {0.5f, 0.03f, 0.03f, 1}, 0.9f));

    // Wheels: hubs at their loaded height, so the parked display car stands on its tyres.
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    auto rimMaterial = meshes::material("Rims" + k, {0.72f, 0.73f, 0.76f, 1}, 0.8f);
    std::array<ObjectRef, 4> wheelRefs;
    std::array<glm::vec3, 4> hubs = model.wheels;
    // The order is front left, front right, rear left, rear right. The physics loop further down
    // relies on it when it treats the first two as front wheels.
    for (int i = 0; i < 4; ++i) {
        GameObject& w = addMesh(car, names[i], model.tyre, tyre);
        w.setLocalPosition(hubs[static_cast<std::size_t>(i)]);
        // The rim is a child of the tyre object, so it follows the wheel when that is steered,
        // spun or moved by the suspension.
        addMesh(w, "Rim", model.rim, rimMaterial);
        wheelRefs[static_cast<std::size_t>(i)] = ObjectRef(w);
    }

    // Lamps.
    const float back = -length * 0.5f;
    GameObject& head = scene.createObject("HeadLights", &car);
    for (int side : {-1, 1}) {
        const glm::vec3 at = side < 0 ? model.headlightLeft : model.headlightRight;
        // The light sits 5 cm ahead of the lens, while the glowing box stays at the lens position
        // itself.
        GameObject& l = lamp(scene, head, side < 0 ? "HeadLightL" : "HeadLightR", at + glm::vec3(0, 0, 0.05f),
                             LightType::Spot, {1, 0.97f, 0.9f}, 2.0f, 40.0f);
        l.setLocalEulerDegrees({6, 0, 0});
        l.addComponent<AssignFlare>();
        part(scene, head, side < 0 ? "HeadGlowL" : "HeadGlowR", {0.3f, 0.09f, 0.03f}, at,
             glow("HeadGlow", {1, 1, 0.92f, 1}));
    }
    // Lamps and glow boxes share one parent, so hiding or showing that single object switches the
    // whole set. The other lamp groups below start hidden in the same way.
    head.hide();
    GameObject& high = scene.createObject("HighBeams", &car);
    // One beam placed midway between the headlights stands for both sides.
    lamp(scene, high, "HighBeam", (model.headlightLeft + model.headlightRight) * 0.5f + glm::vec3(0, 0, 0.1f),
         LightType::Spot, {1, 1, 0.95f}, 3.0f, 110.0f);
    high.hide();
    auto redGlow = glow("BrakeGlow", {1, 0.05f, 0.05f, 1});
    GameObject& brake = scene.createObject("BrakeLights", &car);
    for (int side : {-1, 1})
        part(scene, brake, side < 0 ? "BrakeGlowL" : "BrakeGlowR", {0.28f, 0.1f, 0.03f},
             (side < 0 ? model.taillightLeft : model.taillightRight) - glm::vec3(0, 0, 0.01f), redGlow);
    // The point light is set 0.3 m behind the tail, so that it falls on the rear of the car and
    // the road from outside the body.
    lamp(scene, brake, "BrakeLight", {0, model.taillightLeft.y, back - 0.3f}, LightType::Point,
         {1, 0.1f, 0.1f}, 1.0f, 4.0f);
    brake.hide();
    GameObject& reverse =
        part(scene, car, "ReverseLights", {0.2f, 0.06f, 0.03f},
             model.taillightRight - glm::vec3(0.25f, 0.1f, 0.01f), glow("ReverseGlow", {1, 1, 1, 1}));
    reverse.hide();
    auto amber = glow("IndicatorGlow", {1, 0.55f, 0.0f, 1});
    GameObject& indL = scene.createObject("IndicatorLeft", &car);
    GameObject& indR = scene.createObject("IndicatorRight", &car);
    for (int side : {-1, 1}) {
        GameObject& parent = side < 0 ? indL : indR;
        const glm::vec3 f = side < 0 ? model.headlightLeft : model.headlightRight;
        const glm::vec3 b = side < 0 ? model.taillightLeft : model.taillightRight;
        // `side` is -1 or 1 and multiplies only the x offset, which mirrors the indicators across
        // the car while height and depth stay the same.
        part(scene, parent, "Front", {0.1f, 0.07f, 0.04f}, f + glm::vec3(side * 0.18f, -0.05f, 0.01f), amber);
        part(scene, parent, "Rear", {0.1f, 0.07f, 0.04f}, b + glm::vec3(side * 0.12f, 0.06f, -0.01f), amber);
    }
    indL.hide();
    indR.hide();

    // Five LED sets, each a glowing strip of its own colour under or around the car.
    const glm::vec4 ledColors[5] = {
        {0.1f, 0.4f, 1, 1}, {1, 0.1f, 0.1f, 1}, {0.1f, 1, 0.3f, 1}, {0.8f, 0.2f, 1, 1}, {1, 1, 1, 1}};
    auto& leds = car.addComponent<LedController>();
    // The sets are numbered from 1, so the colour index is one lower and entry 0 of `Led` is left
    // unset. The strips rise from 0.13 to 0.17 m in steps of 1 cm, which keeps their centres apart
    // if several are lit together.
    for (int j = 1; j <= 5; ++j) {
        GameObject& led = part(scene, car, "Led" + std::to_string(j), {width * 0.95f, 0.03f, length * 0.9f},
                               {0, 0.12f + 0.01f * j, 0}, glow("Led" + std::to_string(j), ledColors[j - 1]));
        led.hide();
        leds.Led[static_cast<std::size_t>(j)] = ObjectRef(led);
    }

    // Number plate: a 3D text on the rear, found by its tag.
    // The plate object sits on the plate's face (the 3D text is drawn there, read from behind the
    // car); its panel mesh is in the car's space.
    GameObject& plate = scene.createObject("LicensePlateObj", &car);
    const glm::vec3 plateAt = model.rearPlate - glm::vec3(0, 0, 0.01f);
    plate.setLocalPosition(plateAt);
    GameObject& panel =
        addMesh(plate, "PlatePanel", model.plate, meshes::material("Plate", {0.95f, 0.95f, 0.95f, 1}, 0.3f));
    // This cancels the plate object's own offset. The panel mesh is already placed relative to the
    // car, so without it the panel would be shifted twice.
    panel.setLocalPosition(-plateAt);
    plate.setTag("LicensePlate");
    auto& plateText = plate.addComponent<TextMesh>();
    plateText.color = {0.05f, 0.05f, 0.1f, 1};
    plateText.characterSize = 0.09f;

    // Police beacon with its siren lights, switched by ActivateGirofar and PoliceSiren.
    const glm::vec3 roof = model.roofTop;
    // The beacon's base, lenses and lights are children of one object, so they are shown and
    // hidden together. Their offsets all start from the roof point because the base object is not
    // moved.
    GameObject& girofar =
        part(scene, car, "Girofar", {width * 0.6f, 0.1f, 0.25f}, roof + glm::vec3(0, 0.05f, 0), trim);
    part(scene, girofar, "RedLens", {width * 0.28f, 0.09f, 0.22f}, roof + glm::vec3(-width * 0.15f, 0.12f, 0),
         glow("SirenRedLens", {1, 0.05f, 0.05f, 1}));
    part(scene, girofar, "BlueLens", {width * 0.28f, 0.09f, 0.22f}, roof + glm::vec3(width * 0.15f, 0.12f, 0),
         glow("SirenBlueLens", {0.1f, 0.2f, 1, 1}));
    // Both siren lights are built at zero intensity and stay dark until the siren raises them,
    // even if the beacon is shown.
    GameObject& red = lamp(scene, girofar, "SirenRed", roof + glm::vec3(-width * 0.2f, 0.3f, 0),
                           LightType::Point, {1, 0.05f, 0.05f}, 0.0f, 12.0f);
    GameObject& blue = lamp(scene, girofar, "SirenBlue", roof + glm::vec3(width * 0.2f, 0.3f, 0),
                            LightType::Point, {0.1f, 0.2f, 1}, 0.0f, 12.0f);
    girofar.hide();
    auto& siren = car.addComponent<PoliceSiren>();
    siren.redLight = ObjectRef(red);
    siren.blueLight = ObjectRef(blue);
    auto& beacon = car.addComponent<ActivateGirofar>();
    beacon.Girofar = ObjectRef(girofar);
    beacon.setSlot(slot);

    // Rear camera (drawn into the HUD's rear-view panel) and the cabin light.
    GameObject& backCam = scene.createObject("Back_Cam", &car);
    backCam.setLocalPosition(model.rearCamera);
    // Half a turn about the vertical axis makes the camera look out behind the car. The picture is
    // then mirrored sideways to read as a driver expects from a mirror.
    backCam.setLocalEulerDegrees({12, 180, 0});
    auto& cam = backCam.addComponent<Camera>();
    cam.fieldOfView = 70.0f;
    cam.targetTexture = rearView;
    cam.mirrorX = true;
    backCam.hide();
    car.addComponent<ActivateBackCamCAR>().Back_Cam = ObjectRef(backCam);
    GameObject& cabin =
        lamp(scene, car, "CabinLight", model.cabinCentre, LightType::Point, {1, 0.1f, 0.1f}, 1.2f, 2.5f);
    cabin.setTag("CabinLight");
    // Here only the light component is switched off and the object stays active, whereas the lamp
    // groups above are hidden as whole objects.
    cabin.getComponent<Light>()->setEnabled(false);

    // Physics: a box body with its centre of mass low between the axles, on four raycast wheels.
    auto& collider = car.addComponent<BoxCollider>();
    // The box starts above the ground so that the wheels carry the car. With a radius of 0.3 and a
    // model height of 1.47, the sill is 0.27, the box is 1.2 high and its centre lies at 0.87, so
    // its top meets the roof at 1.47.
    const float sill = r * 0.9f;
    collider.setSize({width, model.size.y - sill, length});
    collider.setCenter({0, sill + (model.size.y - sill) * 0.5f, 0});
    collider.setFriction(0.4f);
    auto& body = car.addComponent<RigidBody>();
    body.setMass(data.mass);
    // Both SUV styles get a centre of mass 10 cm higher: with a 0.35 m wheel it lies at 0.6 m
    // instead of 0.5 m.
    body.setCenterOfMass({0, r + 0.15f + (tall ? 0.1f : 0.0f), 0.05f});
    body.setAngularDrag(0.1f);

    auto& vc = car.addComponent<VehicleController>();
    // Four springs share the weight and stiffness is counted per unit of mass, so the sag does not
    // depend on how heavy the car is: a stiffness of 30 gives 9.81 / 120, about 0.08 m. The
    // stiffness is read from the controller inside this loop, so any change to it has to be made
    // earlier.
    for (int i = 0; i < 4; ++i) {
        auto& w = vc.wheels[static_cast<std::size_t>(i)];
        w.model = wheelRefs[static_cast<std::size_t>(i)];
        w.front = i < 2;
        // Hubs with the springs unloaded: the static sag brings them down to the loaded height.
        w.position =
            hubs[static_cast<std::size_t>(i)] - glm::vec3(0, 9.81f / (4.0f * vc.suspensionStiffness), 0);
    }
    vc.wheelRadius = r;
    // The number is cast directly, so the order of WheelType has to match the catalogue's 0 front,
    // 1 rear, 2 all wheels.
    vc.wheelTypeChoise = static_cast<CarController::WheelType>(data.drive);
    vc.maxEngineTorque = data.torque;
    vc.maxEngineTorqueAtRPM = data.torqueAtRPM;
    vc.maxEngineRPM = data.maxRPM;
    vc.minEngineRPM = data.gears == 1 ? 0.0f : 850.0f;
    // The controller's own ratios are cleared first, or the new gears would be appended after
    // them.
    vc.gearRatio.clear();
    for (int g = 0; g < data.gears; ++g) {
        // Ratios are spaced geometrically, so the engine speed drops by the same proportion at
        // each upshift: three gears from 3.6 to 0.9 give 3.6, 1.8 and 0.9. With a single gear the
        // divisor would be zero, so t is fixed at 0 and the first ratio is used.
        const float t = data.gears == 1 ? 0.0f : static_cast<float>(g) / static_cast<float>(data.gears - 1);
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
    vc.useTurbo = slot >= 3;  // every car but the atmospheric saloon and the electric car
    // A single-gear car gets the shortest delay, gearboxes with seven or more gears 0.18 s, and
    // those in between 0.3 s.
    vc.gearShiftingDelay = data.gears == 1 ? 0.1f : data.gears >= 7 ? 0.18f : 0.3f;
    vc.steerAngle = small ? 40.0f : 36.0f;
    vc.highspeedsteerAngle = tall ? 5.5f : 7.0f;
    vc.headLights = ObjectRef(head);
    vc.highBeams = ObjectRef(high);
    vc.brakeLights = ObjectRef(brake);
    vc.reverseLights = ObjectRef(reverse);
    vc.indicatorLeft = ObjectRef(indL);
    vc.indicatorRight = ObjectRef(indR);
    // The lookup is dereferenced without a check, so the name must stay the same as the one given
    // to the body mesh above.
    vc.damageBody = ObjectRef(*car.findChild("Body"));
    vc.hoodCameraPosition = model.driverEye;
    // Measured from the front right hub: 0.35 m along x, slightly above it and 0.6 m ahead.
    vc.wheelCameraPosition = model.wheels[1] + glm::vec3(0.35f, 0.15f, 0.6f);

    if (sounds) {
        auto sourceOn = [&](const char* name, ClipPtr clip, bool loop) {
            GameObject& o = scene.createObject(name, &car);
            // The first letter of the name chooses the place: ReversingSound goes to the tail and
            // the others towards the front. On a 4.5 m car that is z = -2.25 or 1.35. A new source
            // whose name begins with R would also end up at the rear.
            o.setLocalPosition({0, 0.6f, name[0] == 'R' ? -length * 0.5f : length * 0.3f});
            auto& src = o.addComponent<AudioSource>();
            src.clip = std::move(clip);
            src.loop = loop;
            // Sources stay silent when created, so playback is left to the components that receive
            // the references.
            src.playOnAwake = false;
            src.spatialBlend = 1.0f;
            src.minDistance = 4.0f;
            return ObjectRef(o);
        };
        vc.engineSound = sourceOn("EngineSound", sounds->engineLoop, true);
        vc.engineStartSound = sourceOn("EngineStartSound", sounds->engineStart, false);
        vc.reversingSound = sourceOn("ReversingSound", sounds->reverseBeep, true);
        vc.hornSound = sourceOn("HornSound", sounds->horns[0], true);
        siren.sirenSound = sourceOn("SirenSound", sounds->siren, true);
    }

    if (use == CarUse::Drive) {
        vc.playerCar = true;
        vc.runEngineAtAwake = true;
        vc.canControl = true;
    } else {
        // On display: a parked car without a driver, frozen until the garage releases it.
        vc.playerCar = false;
        vc.canControl = false;
        // Disabling the controller stops its driving logic, and the kinematic body keeps gravity
        // and collisions from moving the car. Releasing a display car means undoing both and
        // giving control back.
        vc.setEnabled(false);
        body.setKinematic(true);
    }
    return car;
}

}  // namespace gd
