#include "scenes/driving_dashboard.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "content/textures.h"
#include "content/ui_kit.h"
#include "hud/dashboard_display.h"
#include "hud/dashboard_inputs.h"
#include "hud/dashboard_speed_text.h"
#include "hud/speed_unit_setting.h"
#include "platform/core/engine.h"
#include "platform/render/render_types.h"
#include "platform/ui/immediate_gui.h"
#include "platform/vehicle/driving_controls.h"
#include "scenes/driving_hud.h"

namespace gd {

namespace {

// Every dial's scale starts at the lower left, 135 degrees before the top, and runs clockwise:
// a needle turned by its value in degrees then points at that value on the scale.
constexpr float kScaleStart = -kNeedleRestDegrees;
// A needle's extent in dial radii: its hub, its tail behind the hub and its tip, and the
// picture's pixels per radius.
constexpr float kNeedleHalfWidth = 0.09f;
constexpr float kNeedleTail = 0.16f;
constexpr float kNeedleTip = 0.88f;
constexpr float kNeedlePixelsPerRadius = 160.0f;

constexpr float kBigDial = 290.0f;
constexpr float kSmallDial = 84.0f;
constexpr float kDialCentreX = 295.0f;  // either side of the centre
constexpr float kDialCentreY = 200.0f;  // above the bottom edge, clear of the odometer's strip
constexpr glm::vec4 kCaption{0.75f, 0.78f, 0.84f, 1.0f};
constexpr glm::vec4 kFuelAmber{1.0f, 0.7f, 0.1f, 1.0f};

// The scale printed on a dial: `majors` numbered marks `step` degrees apart, `minors` marks
// between each two, and a red arc from `redFrom` degrees (none when negative).
struct Scale {
    float step;
    int majors;
    int minors;
    float redFrom;
};

// Degrees clockwise from the scale's start, 0..360.
float scaleAngle(glm::vec2 p) {
    const float fromTop = std::atan2(p.x, p.y) * 180.0f / std::numbers::pi_v<float>;
    return std::fmod(fromTop - kScaleStart + 720.0f, 360.0f);
}

std::shared_ptr<Texture> dialFace(const Scale& s) {
    const float end = s.step * static_cast<float>(s.majors - 1);
    const float minorStep = s.step / static_cast<float>(s.minors + 1);
    return textures::paintRound(320, [&](glm::vec2 p) -> glm::vec4 {
        const float r = glm::length(p);
        if (r > 0.99f) return glm::vec4(0.0f);
        if (r > 0.94f) return {0.55f, 0.57f, 0.62f, 1.0f};  // the bezel
        const glm::vec4 face{0.05f, 0.06f, 0.08f, 0.92f};
        const float a = scaleAngle(p);
        if (a > end + 1.0f) return face;
        if (s.redFrom >= 0.0f && a >= s.redFrom && r > 0.84f && r < 0.9f) return {0.9f, 0.1f, 0.08f, 1.0f};
        // The nearest mark, measured along the arc so marks keep their width at every radius.
        const float k = std::round(a / minorStep);
        const float off = std::fabs(a - k * minorStep) * std::numbers::pi_v<float> / 180.0f * r;
        const bool major = static_cast<int>(k) % (s.minors + 1) == 0;
        if (major && r > 0.76f && r < 0.9f && off < 0.018f) return glm::vec4(1.0f);
        if (!major && r > 0.83f && r < 0.9f && off < 0.009f) return {0.8f, 0.82f, 0.86f, 1.0f};
        return face;
    });
}

// Painted pointing straight up, hub at the pivot; the dashboard turns it to its scale.
std::shared_ptr<Texture> dialNeedle() {
    const int w = static_cast<int>(2.0f * kNeedleHalfWidth * kNeedlePixelsPerRadius);
    const int h = static_cast<int>((kNeedleTail + kNeedleTip) * kNeedlePixelsPerRadius);
    auto t = textures::paint(w, h, [&](int x, int y) -> glm::vec4 {
        // The pixel's centre in dial radii from the hub, y up.
        const glm::vec2 p((static_cast<float>(x) + 0.5f) / kNeedlePixelsPerRadius - kNeedleHalfWidth,
                          kNeedleTip - (static_cast<float>(y) + 0.5f) / kNeedlePixelsPerRadius);
        const float r = glm::length(p);
        if (r < 0.08f) return r < 0.05f ? glm::vec4(0.15f, 0.15f, 0.17f, 1) : glm::vec4(0.7f, 0.7f, 0.72f, 1);
        if (p.y > -0.15f && p.y < 0.86f && std::fabs(p.x) < 0.032f * (1.0f - 0.6f * std::max(p.y, 0.0f)))
            return {1.0f, 0.32f, 0.08f, 1.0f};
        return glm::vec4(0.0f);
    });
    t->repeat = false;
    return t;
}

// A turn arrow pointing left (or right): the dashboard tints it.
std::shared_ptr<Texture> arrow(bool right) {
    return textures::paintRound(128, [right](glm::vec2 p) -> glm::vec4 {
        const float x = right ? -p.x : p.x;
        const bool head = x > -0.85f && x < -0.1f && std::fabs(p.y) < (x + 0.85f) * 0.95f;
        const bool stem = x >= -0.1f && x < 0.8f && std::fabs(p.y) < 0.28f;
        return head || stem ? glm::vec4(1.0f) : glm::vec4(0.0f);
    });
}

// A lamp's frame: a solid rim round a see-through face, tinted by the dashboard.
std::shared_ptr<Texture> lampFrame() {
    return textures::paintRound(96, [](glm::vec2 p) -> glm::vec4 {
        const float edge = std::max(std::fabs(p.x), std::fabs(p.y));
        if (edge > 0.97f) return glm::vec4(0.0f);
        return edge > 0.84f ? glm::vec4(1.0f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.3f);
    });
}

void addPictures(Scene& scene) {
    auto& pictures = scene.service<UiPictures>();
    // 1000 rpm a mark: the needle turns one degree per 28 rpm.
    pictures.addPainted("DialRPM", [] { return dialFace({1000.0f / 28.0f, 8, 1, 6000.0f / 28.0f}); });
    pictures.addPainted("DialSpeed", [] { return dialFace({20.0f, 14, 1, -1.0f}); });
    pictures.addPainted("DialTurbo", [] { return dialFace({90.0f, 4, 1, -1.0f}); });
    pictures.addPainted("DialNOS", [] { return dialFace({67.5f, 5, 0, -1.0f}); });
    pictures.addPainted("DialHeat", [] {
        return dialFace({270.0f / 110.0f * 50.0f, 3, 4, 270.0f / 110.0f * 100.0f});
    });
    pictures.addPainted("DialNeedle", dialNeedle);
    pictures.addPainted("ArrowLeft", [] { return arrow(false); });
    pictures.addPainted("ArrowRight", [] { return arrow(true); });
    pictures.addPainted("LampFrame", lampFrame);
}

GameObject& picture(Scene& scene, GameObject& parent, const std::string& name, const ui::Place& place,
                    const std::string& pictureName) {
    GameObject& o = ui::panel(scene, parent, name, place, glm::vec4(1.0f));
    Image& img = *o.getComponent<Image>();
    img.picture = pictureName;
    img.cornerRadius = 0.0f;
    img.raycastTarget = false;  // the dashboard shows, it takes no presses
    return o;
}

// A dial: its face, the numbers round its scale, and the needle over them (returned).
GameObject& dial(Scene& scene, GameObject& parent, const std::string& name, const ui::Place& place,
                 const std::string& face, const std::vector<std::string>& numbers, float step) {
    GameObject& d = picture(scene, parent, name, place, face);
    const float radius = place.size.x * 0.32f;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const float a = (kScaleStart + step * static_cast<float>(i)) * std::numbers::pi_v<float> / 180.0f;
        ui::label(scene, d, "Mark" + numbers[i],
                  {{0.5f, 0.5f}, radius * glm::vec2(std::sin(a), std::cos(a)), {60, 34}}, numbers[i],
                  place.size.x * 0.082f);
    }
    const float r = place.size.x * 0.5f;
    GameObject& needle = picture(
        scene, d, name + "Needle",
        {{0.5f, 0.5f}, {0, 0}, {2.0f * kNeedleHalfWidth * r, (kNeedleTail + kNeedleTip) * r}}, "DialNeedle");
    // It turns about its hub, which sits on the dial's centre.
    UiRect& rect = *needle.getComponent<UiRect>();
    rect.pivot = {0.5f, kNeedleTail / (kNeedleTail + kNeedleTip)};
    rect.rotationDegrees = kNeedleRestDegrees;
    return needle;
}

Ref<Label> labelRef(GameObject& o) { return Ref<Label>(o.getComponent<Label>()); }
Ref<Image> imageRef(GameObject& o) { return Ref<Image>(o.getComponent<Image>()); }

void addBigDials(Scene& scene, GameObject& gauges, DashboardDisplay& dash, DashboardInputs& in) {
    const glm::vec2 rpmAt{-kDialCentreX, kDialCentreY}, kmhAt{kDialCentreX, kDialCentreY};
    std::vector<std::string> rpm, kmh;
    for (int i = 0; i <= 7; ++i) rpm.push_back(std::to_string(i));
    for (int i = 0; i <= 240; i += 40) kmh.push_back(std::to_string(i));
    GameObject& rpmNeedle = dial(scene, gauges, "RPMDial", {{0.5f, 0}, rpmAt, {kBigDial, kBigDial}},
                                 "DialRPM", rpm, 1000.0f / 28.0f);
    GameObject& kmhNeedle =
        dial(scene, gauges, "SpeedDial", {{0.5f, 0}, kmhAt, {kBigDial, kBigDial}}, "DialSpeed", kmh, 40.0f);
    in.RPMNeedle = ObjectRef(rpmNeedle);
    in.KMHNeedle = ObjectRef(kmhNeedle);
    // The readouts go over the needles, in the dials' open lower half.
    GameObject& rpmDial = *rpmNeedle.parent();
    ui::label(scene, rpmDial, "RPMCaption", {{0.5f, 0.5f}, {0, 40}, {160, 30}}, "x1000 rpm", 22,
              TextAlign::Center, kCaption);
    dash.RPMLabel =
        labelRef(ui::label(scene, rpmDial, "RPMLabel", {{0.5f, 0.5f}, {0, -100}, {120, 44}}, "0", 36));
    GameObject& rec =
        ui::label(scene, rpmDial, "recordingLabel", {{0.5f, 0.5f}, {0, -40}, {150, 30}}, "", 24);
    rec.hide();
    dash.recordingLabel = labelRef(rec);
    GameObject& kmhDial = *kmhNeedle.parent();
    dash.KMHLabel = labelRef(ui::label(scene, kmhDial, "KMHLabel", {{0.5f, 0.5f}, {0, -92}, {120, 96}}, "0",
                                       40, TextAlign::Center));
}

// A small dial for a feature only some cars have; shown by the car's feature flag.
GameObject& smallDial(Scene& scene, GameObject& gauges, const std::string& name, float x,
                      const std::string& face, const std::string& caption, ObjectRef& needle) {
    GameObject& group = ui::group(scene, gauges, name, {{0.5f, 0}, {x, 228}, {kSmallDial, kSmallDial + 30}});
    GameObject& n = dial(scene, group, name + "Dial",
                         {{0.5f, 1}, {0, -kSmallDial / 2}, {kSmallDial, kSmallDial}}, face, {}, 0.0f);
    ui::label(scene, group, "Caption", {{0.5f, 0}, {0, 10}, {kSmallDial + 16, 24}}, caption, 19,
              TextAlign::Center, kCaption);
    needle = ObjectRef(n);
    return group;
}

GameObject& lamp(Scene& scene, GameObject& parent, const std::string& name, glm::vec2 at, glm::vec2 size,
                 const std::string& caption, bool framed) {
    GameObject& o =
        framed ? picture(scene, parent, name, {{0.5f, 0}, at, size}, "LampFrame")
               : ui::panel(scene, parent, name, {{0.5f, 0}, at, size}, DashboardDisplay::kWarningDark);
    o.getComponent<Image>()->raycastTarget = false;
    if (!framed) o.getComponent<Image>()->cornerRadius = 10.0f;
    ui::label(scene, o, "Caption", {{0.5f, 0.5f}, {0, 0}, size}, caption, 18, TextAlign::Center)
        .getComponent<Label>()
        ->bold = true;
    return o;
}

void addCentreColumn(Scene& scene, GameObject& gauges, DashboardDisplay& dash, DashboardInputs& in) {
    GameObject& back = ui::panel(scene, gauges, "CentreBack", {{0.5f, 0}, {0, 200}, {284, 310}});
    back.getComponent<Image>()->raycastTarget = false;
    dash.GearLabel =
        labelRef(ui::label(scene, gauges, "GearLabel", {{0.5f, 0}, {0, 312}, {110, 76}}, "1", 66));
    dash.GearLabel->bold = true;
    dash.leftIndicator =
        imageRef(picture(scene, gauges, "leftIndicator", {{0.5f, 0}, {-96, 312}, {64, 48}}, "ArrowLeft"));
    dash.rightIndicator =
        imageRef(picture(scene, gauges, "rightIndicator", {{0.5f, 0}, {96, 312}, {64, 48}}, "ArrowRight"));
    in.TurboGauge =
        ObjectRef(smallDial(scene, gauges, "TurboGauge", -92, "DialTurbo", "TURBO", in.TurboNeedle));
    in.NOSGauge = ObjectRef(smallDial(scene, gauges, "NOSGauge", 0, "DialNOS", "NOS", in.NOSNeedle));
    in.HeatGauge = ObjectRef(smallDial(scene, gauges, "HeatGauge", 92, "DialHeat", "TEMP", in.HeatNeedle));
    const glm::vec2 lampSize{64, 38};
    dash.ABS = imageRef(lamp(scene, gauges, "ABS", {-102, 140}, lampSize, "ABS", true));
    dash.ESP = imageRef(lamp(scene, gauges, "ESP", {-34, 140}, lampSize, "ESP", true));
    dash.Park = imageRef(lamp(scene, gauges, "Park", {34, 140}, lampSize, "(P)", true));
    dash.Headlights = imageRef(lamp(scene, gauges, "Headlights", {102, 140}, lampSize, "BEAM", true));
    const glm::vec2 warnSize{82, 32};
    dash.heatIndicator = imageRef(lamp(scene, gauges, "heatIndicator", {-90, 96}, warnSize, "HOT", false));
    dash.fuelIndicator = imageRef(lamp(scene, gauges, "fuelIndicator", {0, 96}, warnSize, "FUEL", false));
    dash.rpmIndicator = imageRef(lamp(scene, gauges, "rpmIndicator", {90, 96}, warnSize, "RPM", false));
}

void addFuelGauge(Scene& scene, GameObject& gauges, DashboardInputs& in) {
    GameObject& fuel = ui::group(scene, gauges, "FuelGauge", {{0.5f, 0}, {0, 62}, {260, 30}});
    GameObject& frame =
        ui::panel(scene, fuel, "FuelFrame", {{0, 0.5f}, {90, 0}, {180, 22}}, {0.2f, 0.2f, 0.24f, 1});
    frame.getComponent<Image>()->cornerRadius = 4.0f;
    GameObject& bar = ui::panel(scene, frame, "FuelBar", {{0, 0.5f}, {0, 0}, {180, 22}}, kFuelAmber);
    bar.getComponent<Image>()->cornerRadius = 4.0f;
    bar.getComponent<UiRect>()->pivot = {0, 0.5f};  // it shrinks towards its left end
    in.FuelBar = ObjectRef(bar);
    in.FuelText = ObjectRef(ui::label(scene, fuel, "FuelText", {{1, 0.5f}, {-38, 0}, {76, 30}}, "100%", 24));
    // The bar and the text say it all; the needle is there for the gauge's rule only.
    in.FuelNeedle = ObjectRef(ui::group(scene, fuel, "FuelNeedle", {{0.5f, 0.5f}, {0, 0}, {1, 1}}));
    in.FuelGauge = ObjectRef(fuel);
}

void addSpeedText(Scene& scene) {
    GameObject& text = scene.createObject("SpeedText");
    text.setTag("SpeedText");
    auto& mesh = text.addComponent<TextMesh>();
    mesh.characterSize = 0.5f;
    mesh.color = {1.0f, 0.95f, 0.6f, 1.0f};
    text.addComponent<SpeedTextAnchor>().viewer = ObjectRef(scene.find("MainCamera"));
}

// Left and right buttons in the steering wheel's place, for players who would rather tap.
void addSteerButtons(Scene& scene, MobileControlScheme& scheme) {
    GameObject* wheel = scene.find("UI_Steering");
    GameObject* controls = scene.find("ControllerButtons");
    if (!wheel || !controls) throw SceneError("the dashboard is built after the steering wheel");
    GameObject& buttons = ui::group(scene, *controls, "SteerButtons", {{0, 0}, {260, 260}, {380, 380}});
    const char* names[2] = {"SteerLeftBut", "SteerRightBut"};
    const char* captions[2] = {"\xE2\x97\x80", "\xE2\x96\xB6"};  // ◀ ▶
    const DrivingButton::ButtonType types[2] = {DrivingButton::ButtonType::Left,
                                                DrivingButton::ButtonType::Right};
    for (int i = 0; i < 2; ++i) {
        GameObject& b = ui::button(scene, buttons, names[i],
                                   {{0.5f, 0.5f}, {i == 0 ? -98.0f : 98.0f, 0}, {180, 300}}, "");
        ui::label(scene, b, "Caption", {{0.5f, 0.5f}, {0, 0}, {180, 300}}, captions[i], 96);
        b.addComponent<DrivingButton>().buttonType = types[i];
    }
    buttons.hide();
    scheme.SteeringWheel = ObjectRef(*wheel);
    scheme.SteerButtons = ObjectRef(buttons);
}

void addSettings(Scene& scene, DashboardDisplay& dash) {
    GameObject& units = optionRow(scene, OptionRow::SpeedUnits, "SpeedUnitSetting", "Speed unit");
    // The settings live on the HUD's canvas rather than in the hidden panel: they set themselves
    // up when the scene starts, and scripts reach them.
    auto& unit = scene.find("Dashboard")->addComponent<SpeedUnitSetting>();
    GameObject& kmh =
        ui::button(scene, units, "KMHBut", {{0.5f, 0.5f}, {110, 0}, {200, 76}}, "KM/H", ui::kButtonOnPanel);
    GameObject& mph =
        ui::button(scene, units, "MPHBut", {{0.5f, 0.5f}, {330, 0}, {200, 76}}, "MPH", ui::kButtonOnPanel);
    ui::buttonOf(kmh).bind(unit, "SetKMH");
    ui::buttonOf(mph).bind(unit, "SetMPH");
    unit.KMHButton = Ref<Button>(&ui::buttonOf(kmh));
    unit.MPHButton = Ref<Button>(&ui::buttonOf(mph));

    GameObject& row = optionRow(scene, OptionRow::ControlScheme, "ControlScheme", "Touch steering");
    auto& scheme = scene.find("Dashboard")->addComponent<MobileControlScheme>();
    GameObject& list = ui::panel(scene, row, "mobileControllers", {{0.5f, 0.5f}, {220, 0}, {440, 76}},
                                 {0.96f, 0.96f, 0.96f, 1});
    list.getComponent<Image>()->cornerRadius = 8.0f;
    auto& dropdown = list.addComponent<Dropdown>();
    dropdown.options = {"STEERING WHEEL", "LEFT / RIGHT"};
    dropdown.onValueChanged.emplace_back(scheme, "ChangeScheme", scene.engine().types());
    scheme.mobileControllers = Ref<Dropdown>(&dropdown);
    dash.mobileControllers = Ref<Dropdown>(&dropdown);
    addSteerButtons(scene, scheme);
}

}  // namespace

void addDrivingDashboard(Scene& scene) {
    GameObject* gauges = scene.find("Gauges");
    GameObject* hud = scene.find("Dashboard");
    if (!gauges || !hud) throw SceneError("the dashboard is built after the HUD's groups");
    addPictures(scene);
    // On an object of its own, not on the HUD's canvas: photo mode hides that canvas and must
    // still find the display to bring the full HUD back. The inputs first: the display looks
    // them up on its own object when it wakes.
    GameObject& panel = scene.createObject("DashboardDisplay");
    auto& in = panel.addComponent<DashboardInputs>();
    auto& dash = panel.addComponent<DashboardDisplay>();
    dash.topButtons = ObjectRef(scene.find("TopButtons"));
    dash.controllerButtons = ObjectRef(scene.find("ControllerButtons"));
    dash.gauges = ObjectRef(*gauges);
    dash.customizationMenu = ObjectRef(scene.find("CustomizationMenu"));
    addBigDials(scene, *gauges, dash, in);
    addCentreColumn(scene, *gauges, dash, in);
    addFuelGauge(scene, *gauges, in);
    addSpeedText(scene);
    addSettings(scene, dash);
}

}  // namespace gd
