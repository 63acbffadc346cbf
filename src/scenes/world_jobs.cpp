#include "scenes/world_jobs.h"

#include <memory>
#include <string>

#include "content/map_models.h"
#include "content/meshes.h"
#include "content/ui_kit.h"
#include "hud/views.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "state/cash.h"
#include "world/ambulance_jobs.h"

namespace gd {

namespace {

// A patient stands on the verge this far from the road's centre line (the road is 16 m wide).
constexpr float kVerge = 10.5f;
// The pick-up volume reaches from the patient across the near lane, long enough that a car
// rolling past at walking pace spends a moment inside.
constexpr glm::vec3 kPickUpSize{16.0f, 5.0f, 10.0f};
constexpr float kPickUpTowardsRoad = 5.0f;
constexpr float kIconHeight = 3.4f;  // the floating cross above the patient
// The job point's and the drop-off marker's pads and the volumes above them.
constexpr float kPadSize = 8.0f;
constexpr glm::vec3 kPointVolume{9.0f, 5.0f, 9.0f};
constexpr float kJobSignHeight = 3.0f;
constexpr float kSignText = 0.9f;
constexpr glm::vec4 kJobBlue{0.12f, 0.38f, 0.85f, 1.0f};
constexpr glm::vec4 kDropRed{0.85f, 0.12f, 0.12f, 1.0f};
constexpr glm::vec4 kOffWhite{0.97f, 0.97f, 0.97f, 1.0f};

// The job panels on the world canvas, narrow enough to leave the stopped notice and the cruise
// buttons beside them uncovered, and the pick-up / drop-off slot on the Interact layer.
constexpr glm::vec2 kJobsPanelSize{760.0f, 640.0f};
constexpr glm::vec2 kJobButtonSize{680.0f, 88.0f};
constexpr float kFirstJobY = -150.0f;  // from the panel's top
constexpr float kJobStep = 100.0f;
constexpr float kJobCaptionFont = 34.0f;
constexpr ui::Place kInteractSlot{{0.0f, 0.5f}, {480.0f, 160.0f}, {380.0f, 110.0f}};
constexpr float kInteractFont = 34.0f;
constexpr glm::vec2 kJobIconSize{34.0f, 34.0f};

// Where a job's patient waits: a point on the road's centre line, the way the road is driven
// there (yaw), the verge (+1 right of that way, -1 left) and the panel's caption. The straight
// runs up +Z at x = 0 from z = -1250 to 1250; the bends of radius 220 join it to the back
// straight at x = 440, driven down -Z through the town. Distances are from the hospital.
struct JobSite {
    glm::vec3 road;
    float yaw;
    float side;
    const char* caption;
};
constexpr JobSite kJobSites[Pickjob::kJobs] = {
    {{0, 0, -700}, 0, 1, "1   THE STRAIGHT   0.4 km"},
    {{0, 0, -350}, 0, -1, "2   THE STRAIGHT   0.7 km"},
    {{0, 0, 150}, 0, 1, "3   THE STRAIGHT   1.2 km"},
    {{0, 0, 700}, 0, -1, "4   THE STRAIGHT   1.8 km"},
    {{220, 0, 1470}, 90, -1, "5   THE FAR BEND   2.7 km"},
    {{440, 0, 800}, 180, 1, "6   BACK STRAIGHT   3.5 km"},
    {{440, 0, 300}, 180, -1, "7   THE TOWN   4.0 km"},
    {{440, 0, -200}, 180, 1, "8   THE TOWN   4.5 km"},
    {{440, 0, -800}, 180, -1, "9   BACK STRAIGHT   5.1 km"},
    {{220, 0, -1470}, -90, -1, "10   BEHIND, NEAR BEND   0.5 km"},
};
constexpr int kJobsPerPanel = 5;

std::shared_ptr<Mesh> patientFigure() {
    auto m = std::make_shared<Mesh>();
    const glm::vec4 trousers{0.15f, 0.2f, 0.4f, 1}, shirt{0.95f, 0.55f, 0.15f, 1},
        skin{0.87f, 0.7f, 0.55f, 1};
    meshes::addBox(*m, {0.18f, 0.9f, 0.22f}, {-0.12f, 0.45f, 0}, trousers);
    meshes::addBox(*m, {0.18f, 0.9f, 0.22f}, {0.12f, 0.45f, 0}, trousers);
    meshes::addBox(*m, {0.52f, 0.7f, 0.3f}, {0, 1.25f, 0}, shirt);
    // One arm raised: the patient waves the ambulance down.
    meshes::addBox(*m, {0.14f, 0.65f, 0.16f}, {-0.34f, 1.25f, 0}, shirt);
    meshes::addBox(*m, {0.14f, 0.7f, 0.16f}, {0.34f, 1.9f, 0}, shirt);
    meshes::addCylinderY(*m, {0, 1.62f, 0}, 0.15f, 0.32f, 10, skin);
    return m;
}

// A cross that reads as one from every side.
std::shared_ptr<Mesh> redCross() {
    auto m = std::make_shared<Mesh>();
    meshes::addBox(*m, {0.35f, 1.1f, 0.35f}, {0, 0, 0});
    meshes::addBox(*m, {1.1f, 0.35f, 0.35f}, {0, 0, 0});
    meshes::addBox(*m, {0.35f, 0.35f, 1.1f}, {0, 0, 0});
    return m;
}

void addMesh(Scene& scene, GameObject& parent, const char* name, std::shared_ptr<Mesh> mesh,
             std::shared_ptr<Material> material, const glm::vec3& at = glm::vec3(0.0f)) {
    GameObject& o = scene.createObject(name, &parent);
    o.setLocalPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = {std::move(material)};
}

BoxCollider& addVolume(GameObject& o, const glm::vec3& size, const glm::vec3& centre) {
    auto& box = o.addComponent<BoxCollider>();
    box.setSize(size);
    box.setCenter(centre);
    box.setTrigger(true);
    return box;
}

// Job `n`'s template: the patient facing the way the road is driven (a script's teleport 10 m
// back from it lands on the verge, facing it), the floating cross and the pick-up volume.
GameObject& jobTemplate(Scene& scene, int n, float groundY, const std::shared_ptr<Mesh>& figure,
                        const std::shared_ptr<Mesh>& cross, const std::shared_ptr<Material>& look,
                        const std::shared_ptr<Material>& crossLook) {
    const JobSite& site = kJobSites[n - 1];
    GameObject& t = scene.createTemplate("Mission" + std::to_string(n) + "Obj");
    t.setLocalEulerDegrees({0, site.yaw, 0});
    t.setPosition({site.road.x, groundY, site.road.z});
    t.setPosition(t.position() + t.right() * (site.side * kVerge));

    GameObject& patient = scene.createObject("Patient", &t);
    patient.setTag("Patient");
    auto& r = patient.addComponent<MeshRenderer>();
    r.mesh = figure;
    r.materials = {look};

    GameObject& icon = scene.createObject("PatientIcon", &t);
    icon.setTag("PatientIcon");
    addMesh(scene, icon, "Cross", cross, crossLook, {0, kIconHeight, 0});

    GameObject& pick = scene.createObject("PickPatient", &t);
    addVolume(pick, kPickUpSize, {-site.side * kPickUpTowardsRoad, kPickUpSize.y / 2, 0});
    pick.addComponent<PickPatient>();
    return t;
}

// A flat pad with a sign facing the road, and the trigger volume above it.
GameObject& bayPoint(Scene& scene, const char* name, const GameObject& anchor, const glm::vec4& colour,
                     const std::string& sign) {
    GameObject& o = scene.createObject(name);
    o.setPosition(anchor.position());
    auto pad = std::make_shared<Mesh>();
    meshes::addBox(*pad, {kPadSize, 0.04f, kPadSize}, {0, 0.07f, 0}, colour);
    meshes::addBox(*pad, {kPadSize * 0.18f, 0.02f, kPadSize * 0.7f}, {0, 0.1f, 0}, kOffWhite);
    meshes::addBox(*pad, {kPadSize * 0.7f, 0.02f, kPadSize * 0.18f}, {0, 0.1f, 0}, kOffWhite);
    addMesh(scene, o, "Pad", pad, meshes::material(std::string(name) + "Pad", {1, 1, 1, 1}, 0.2f));
    // The board stands at the pad's back edge; turned a quarter, its face looks at the road.
    GameObject& board = scene.createObject("Sign", &o);
    board.setLocalPosition({-kPadSize / 2, 0, 0});
    board.setLocalEulerDegrees({0, -90, 0});
    auto post = std::make_shared<Mesh>();
    meshes::addCylinderY(*post, {0, 0, 0.1f}, 0.1f, kJobSignHeight, 8, {0.6f, 0.62f, 0.65f, 1});
    meshes::addBox(*post, {4.2f, 1.2f, 0.12f}, {0, kJobSignHeight + 0.5f, 0.1f}, colour);
    addMesh(scene, board, "Board", post, meshes::material(std::string(name) + "Sign", {1, 1, 1, 1}, 0.3f));
    GameObject& words = scene.createObject("Words", &board);
    words.setLocalPosition({0, kJobSignHeight + 0.5f, -0.02f});
    auto& text = words.addComponent<TextMesh>();
    text.text = sign;
    text.color = kOffWhite;
    text.characterSize = kSignText;
    addVolume(o, kPointVolume, {0, kPointVolume.y / 2, 0});
    return o;
}

GameObject& jobsPanel(Scene& scene, GameObject& canvas, int panel, Pickjob& jobs) {
    GameObject& p = ui::panel(scene, canvas, "MissionsPanel" + std::to_string(panel),
                              {{0.5f, 0.5f}, {0, 0}, kJobsPanelSize});
    ui::label(scene, p, "Title", {{0.5f, 1}, {0, -55}, {kJobsPanelSize.x - 60, 70}}, "AMBULANCE JOBS", 50,
              TextAlign::Center, ui::kAccent);
    for (int i = 0; i < kJobsPerPanel; ++i) {
        const int n = (panel - 1) * kJobsPerPanel + i + 1;
        GameObject& b =
            ui::button(scene, p, "Job" + std::to_string(n),
                       {{0.5f, 1}, {0, kFirstJobY - kJobStep * static_cast<float>(i)}, kJobButtonSize}, "",
                       ui::kButtonOnPanel);
        ui::label(scene, b, "Caption", {{0.5f, 0.5f}, {0, 0}, kJobButtonSize}, kJobSites[n - 1].caption,
                  kJobCaptionFont);
        ui::buttonOf(b).bind(jobs, "GetMission" + std::to_string(n));
    }
    p.hide();
    return p;
}

GameObject& interactButton(Scene& scene, GameObject& interact, const std::string& name,
                           const std::string& caption) {
    GameObject& b = ui::button(scene, interact, name, kInteractSlot, "", ui::kAccent);
    ui::label(scene, b, "Caption", {{0.5f, 0.5f}, {0, 0}, kInteractSlot.size}, caption, kInteractFont,
              TextAlign::Center, {0.08f, 0.08f, 0.1f, 1});
    b.hide();
    return b;
}

void addPickUpControls(Scene& scene, GameObject& interact) {
    auto& ui = scene.createObject("PickPatient_UI").addComponent<PickPatient_UI>();
    GameObject& pick = interactButton(scene, interact, "PickPatientBut", "PICK UP PATIENT");
    ui::buttonOf(pick).bind(ui, "PickIt");
    ui.PickPatientBut = ObjectRef(pick);
    // In the button's place, which the pick-up has just emptied.
    GameObject& text = ui::panel(scene, interact, "GoToHospitalText", kInteractSlot);
    text.getComponent<Image>()->raycastTarget = false;
    ui::label(scene, text, "Caption", {{0.5f, 0.5f}, {0, 0}, kInteractSlot.size}, "DRIVE TO THE\nHOSPITAL",
              kInteractFont, TextAlign::Center, ui::kAccent);
    text.hide();
    ui.GoToHospitalText = ObjectRef(text);
}

void addDropOff(Scene& scene, GameObject& drop, GameObject& interact, Pickjob& jobs) {
    auto& area = drop.addComponent<DropOffArea>();
    GameObject& but = interactButton(scene, interact, "DropOffBut", "DROP OFF PATIENT");
    // Paid once per job: the job's end hides the marker, and the control with it.
    if (GameObject* wallet = scene.find("Wallet"))
        if (auto* cash = wallet->getComponent<Cash>()) ui::buttonOf(but).bind(*cash, "Add2000");
    ui::buttonOf(but).bind(area, "ShowPayout");
    ui::buttonOf(but).bind(jobs, "FinishMission1");
    area.DropOffBut = ObjectRef(but);
    area.Cashtext = ObjectRef(scene.find("Cashtext"));
}

void addMapIcon(Scene& scene) {
    GameObject* map = scene.find("MinimapPicture");
    auto* markers = map ? map->getComponent<MinimapMarkers>() : nullptr;
    if (!markers) return;
    GameObject& icon = ui::panel(scene, *map, "MapPatient", {{0.5f, 0.5f}, {0, 0}, kJobIconSize}, kOffWhite);
    icon.getComponent<Image>()->cornerRadius = kJobIconSize.x / 2;
    icon.getComponent<Image>()->raycastTarget = false;
    GameObject& cross = ui::label(scene, icon, "Caption", {{0.5f, 0.5f}, {0, 0}, kJobIconSize}, "+", 34,
                                  TextAlign::Center, kDropRed);
    cross.getComponent<Label>()->bold = true;
    icon.hide();
    markers->patient = ObjectRef(icon);
    // The hospital, where jobs are offered and patients brought.
    if (GameObject* hospital = scene.find("Hospital")) {
        GameObject& h =
            ui::panel(scene, *map, "MapHospital", {{0.5f, 0.5f}, {0, 0}, kJobIconSize}, kOffWhite);
        h.getComponent<Image>()->cornerRadius = 6.0f;
        h.getComponent<Image>()->raycastTarget = false;
        ui::label(scene, h, "Caption", {{0.5f, 0.5f}, {0, 0}, kJobIconSize}, "H", 28, TextAlign::Center,
                  kDropRed)
            .getComponent<Label>()
            ->bold = true;
        markers->places.push_back({ObjectRef(h), ObjectRef(*hospital)});
    }
}

}  // namespace

void addAmbulanceJobs(Scene& scene) {
    GameObject* jobAnchor = scene.find("Hospital/JobPoint");
    GameObject* dropAnchor = scene.find("Hospital/DropOffPoint");
    GameObject* interact = scene.find("Interact");
    GameObject* canvas = scene.find("WorldCanvas");
    if (!jobAnchor || !dropAnchor || !interact || !canvas) return;

    auto& jobs = scene.createObject("Pickjob").addComponent<Pickjob>();
    const auto figure = patientFigure();
    const auto cross = redCross();
    const auto look = meshes::material("Patient", {1, 1, 1, 1}, 0.2f);
    const auto crossLook = meshes::material("PatientCross", kDropRed, 0.4f);
    for (int n = 1; n <= Pickjob::kJobs; ++n)
        jobs.MissionObj[static_cast<std::size_t>(n - 1)] =
            ObjectRef(jobTemplate(scene, n, jobAnchor->position().y, figure, cross, look, crossLook));

    GameObject& point = bayPoint(scene, "HospitalPick", *jobAnchor, kJobBlue, "JOBS");
    auto& offer = point.addComponent<ShowJobs>();
    offer.MissionsPanel1 = ObjectRef(jobsPanel(scene, *canvas, 1, jobs));
    offer.MissionsPanel2 = ObjectRef(jobsPanel(scene, *canvas, 2, jobs));
    jobs.HospitalPick = ObjectRef(point);

    GameObject& drop = bayPoint(scene, "DropPatient", *dropAnchor, kDropRed, "DROP-OFF");
    addDropOff(scene, drop, *interact, jobs);
    drop.hide();
    jobs.DropPatient = ObjectRef(drop);

    addPickUpControls(scene, *interact);
    addMapIcon(scene);
}

}  // namespace gd
