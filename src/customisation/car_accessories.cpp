/*
 * Runs a car's small extras: LED sets, number plate, police beacon, cabin light and lens flare.
 * The LED and plate components read their save key in start, show the result on scene objects, and
 * write the key again when the player chooses. The beacon only reads its key, and the cabin light
 * keeps nothing in the save. Plate and cabin light are found by tag, and the reference found is
 * kept in the component. The describe methods publish operations and fields by name.
 */
#include "customisation/car_accessories.h"

#include "customisation/police_siren.h"
#include "platform/core/engine.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"

namespace gd {

// --- LedController ---

void LedController::start() {
    // A saved 0 is valid and hides all the sets, since no k equals it. A number outside 0..5
    // leaves them as the scene has them.
    const std::int32_t ledd = store().GetInt("ledd");
    if (ledd < 0 || ledd > kLedSets) return;
    for (int k = 1; k <= kLedSets; ++k) setShown(Led[static_cast<std::size_t>(k)], k == ledd);
}

void LedController::Activate_Led(int k) {
    // A number out of range changes neither the sets shown nor the save.
    if (k < 1 || k > kLedSets) return;
    for (int j = 1; j <= kLedSets; ++j) setShown(Led[static_cast<std::size_t>(j)], j == k);
    store().SetInt("ledd", k);
}

void LedController::no_led() {
    for (int j = 1; j <= kLedSets; ++j) setShown(Led[static_cast<std::size_t>(j)], false);
    store().SetInt("ledd", 0);
}

// Swaps the references for their counterparts in the copy; otherwise a cloned car would switch the
// LEDs of the car it was copied from.
void LedController::onCloned(const CloneMap& map) {
    for (auto& r : Led) r = map.map(r);
}

void LedController::describe(TypeBuilder<LedController>& t) {
    // k is captured by value because the operation runs long after the loop variable is gone.
    for (int k = 1; k <= kLedSets; ++k)
        t.op("Activate_Led" + std::to_string(k), [k](LedController& c) { c.Activate_Led(k); });
    t.op("no_led", [](LedController& c) { c.no_led(); });
}

// --- LicensePlate ---

std::string plateText(const std::string& saved) {
    // The cut comes first, so control characters among the first ten count towards the limit: ten
    // characters with one tab among them show as nine.
    return withoutControlCharacters(truncateUtf8(saved, kPlateCharacters));
}

void LicensePlate::applyTo(GameObject* plate, const std::string& text) {
    if (!plate) return;
    // The text is drawn in one picture, so what the save holds is cut before it gets there.
    if (auto* mesh = plate->getComponent<TextMesh>()) mesh->text = plateText(text);
}

void LicensePlate::start() {
    // The member keeps the saved text uncut; plateText shortens only what is shown.
    licensepl = store().GetString("licensepl");
    GameObject* plate = scene().findWithTag("LicensePlate");
    LicensePlateObj = ObjectRef(plate);
    applyTo(plate, licensepl);
    // The field starts from the saved plate as shown, so editing it changes that text instead of
    // starting afresh, and Return alone keeps the plate.
    if (GameObject* input = user_input.get())
        if (auto* field = input->getComponent<InputField>()) field->text = plateText(licensepl);
}

void LicensePlate::update() {
    if (!menu) return;
    // The plate is looked up again each frame, so a car that appears later gets the text too, and
    // SetLicense then writes to the current plate.
    GameObject* plate = scene().findWithTag("LicensePlate");
    LicensePlateObj = ObjectRef(plate);
    applyTo(plate, licensepl);
}

void LicensePlate::SetLicense() {
    GameObject* plate = LicensePlateObj.get();
    GameObject* input = user_input.get();
    auto* field = input ? input->getComponent<InputField>() : nullptr;
    // Plate and input field must both exist, or the typed text is neither shown nor saved.
    if (!plate || !field) return;
    applyTo(plate, field->text);
    // The member has to follow the field, because update would otherwise put the old text back on
    // the next frame.
    licensepl = field->text;
    store().SetString("licensepl", licensepl);
}

void LicensePlate::describe(TypeBuilder<LicensePlate>& t) {
    t.op("SetLicense", [](LicensePlate& c) { c.SetLicense(); });
    t.field("menu", &LicensePlate::menu);
}

// --- ActivateGirofar ---

namespace {
// The model flags by slot, each with the name scripts read it by.
struct ModelFlag {
    const char* name;
    // A pointer to member picks one of the bools without an instance; it is applied with this->*
    // on the component at hand.
    bool ActivateGirofar::*flag;
};
// A row's position is its slot number, so reordering rows would tie models to other police keys.
// Row 0 is a filler with a null member pointer that must not be applied, which is why the loops
// start at 1.
const PerSlot<ModelFlag> kModelFlags = {{{"", nullptr},
                                         {"Logan", &ActivateGirofar::Logan},
                                         {"Spring", &ActivateGirofar::Spring},
                                         {"Golf8GTI", &ActivateGirofar::Golf8GTI},
                                         {"Octavia4", &ActivateGirofar::Octavia4},
                                         {"M3G80", &ActivateGirofar::M3G80},
                                         {"CivicTypeR", &ActivateGirofar::CivicTypeR},
                                         {"BMWM135i", &ActivateGirofar::BMWM135i},
                                         {"Arteon", &ActivateGirofar::Arteon},
                                         {"BMWM5", &ActivateGirofar::BMWM5},
                                         {"BMWX6M", &ActivateGirofar::BMWX6M},
                                         {"RS4", &ActivateGirofar::RS4},
                                         {"M5G90", &ActivateGirofar::M5G90},
                                         {"RSQ3", &ActivateGirofar::RSQ3}}};
}  // namespace

// Flags set earlier are not cleared, so a second call with another slot leaves both set.
void ActivateGirofar::setSlot(int k) {
    if (isSlot(k)) this->*kModelFlags[static_cast<std::size_t>(k)].flag = true;
}

// The flag is tested first, so the save is read only for this model's slot: with Golf8GTI set,
// slot 3, the key is "Car3PoliceActive", and only the value 1 starts the beacon.
void ActivateGirofar::start() {
    for (int k = 1; k <= kSlots; ++k)
        if (this->*kModelFlags[static_cast<std::size_t>(k)].flag &&
            store().GetInt("Car" + std::to_string(k) + "PoliceActive") == 1)
            ActivatePol();
}

// The siren is looked for on this component's own object; without one, only the light bar changes.
void ActivateGirofar::ActivatePol() {
    setShown(Girofar, true);
    if (auto* siren = gameObject().getComponent<PoliceSiren>()) siren->SetSirenOn();
}

void ActivateGirofar::DeactivatePol() {
    setShown(Girofar, false);
    if (auto* siren = gameObject().getComponent<PoliceSiren>()) siren->SetSirenOff();
}

// As with the LEDs, the copy must hold its own light bar and not the original's.
void ActivateGirofar::onCloned(const CloneMap& map) { Girofar = map.map(Girofar); }

void ActivateGirofar::describe(TypeBuilder<ActivateGirofar>& t) {
    t.op("ActivatePol", [](ActivateGirofar& c) { c.ActivatePol(); });
    t.op("DeactivatePol", [](ActivateGirofar& c) { c.DeactivatePol(); });
    for (int k = 1; k <= kSlots; ++k) {
        // The same table feeds the published field names and the slot lookup, so the two cannot
        // drift apart.
        const ModelFlag& f = kModelFlags[static_cast<std::size_t>(k)];
        t.field(f.name, f.flag);
    }
}

// --- CabinLightsScript ---

Light* CabinLightsScript::find() {
    // Searched on each call, so the buttons act on the light in the scene now, even if the car has
    // changed since start. The result is null when the tag is absent or its object has no Light,
    // and callers test for that.
    GameObject* o = scene().findWithTag("CabinLight");
    CabinLightObject = ObjectRef(o);
    return o ? o->getComponent<Light>() : nullptr;
}

void CabinLightsScript::start() { find(); }

void CabinLightsScript::SetRed() {
    if (Light* l = find()) {
        l->setEnabled(true);
        l->color = red;
    }
}

void CabinLightsScript::SetBlue() {
    if (Light* l = find()) l->color = blue;
}

void CabinLightsScript::SetGreen() {
    if (Light* l = find()) l->color = green;
}

void CabinLightsScript::SetYellow() {
    if (Light* l = find()) l->color = yellow;
}

void CabinLightsScript::SetOff() {
    if (Light* l = find()) {
        l->color = red;
        l->setEnabled(false);
    }
}

void CabinLightsScript::describe(TypeBuilder<CabinLightsScript>& t) {
    t.op("SetRed", [](CabinLightsScript& c) { c.SetRed(); });
    t.op("SetBlue", [](CabinLightsScript& c) { c.SetBlue(); });
    t.op("SetGreen", [](CabinLightsScript& c) { c.SetGreen(); });
    t.op("SetYellow", [](CabinLightsScript& c) { c.SetYellow(); });
    t.op("SetOff", [](CabinLightsScript& c) { c.SetOff(); });
}

// --- AssignFlare ---

void AssignFlare::start() {
    // The assignment works both ways: an empty name also turns off a flare the light already had.
    if (auto* l = gameObject().getComponent<Light>()) l->flare = !Flaresmall.empty();
}

}  // namespace gd
