// The shop's appearance operations: colours, tints, paintjobs, finish, LEDs and horns.
#include <cstddef>
#include <string>

#include "customisation/car_accessories.h"
#include "customisation/color_changer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "state/cash.h"

namespace gd {

namespace {

// Applies appearance choices to one slot's materials and horn controls and saves them as small
// numbers under keys that carry the slot. Paid operations hand buy a payment step and an apply
// step, so the look and the save change only once the charge goes through; free ones apply
// directly. restoreAppearance reads the same keys back and repaints the materials. The arrays are
// indexed by the saved number itself, counted from 1. LED choices go to the scene's LedController,
// which saves them on its own.
constexpr float kGlossy = 1.0f;
constexpr float kMatte = 0.0f;
// The finish is saved as 1 or 2, apart from the material values 1 and 0, so that a saved 0 is not
// taken for matte and leaves the material alone.
constexpr std::int32_t kGlossyKey = 1;
constexpr std::int32_t kMatteKey = 2;

std::size_t indexOf(int i) { return static_cast<std::size_t>(i); }

// Guards the index into colors, whose entry 0 is unused: a saved 0 or 9 is refused, 8 (Brown)
// passes.
bool isColor(std::int32_t v) { return v >= 1 && v <= kShopColors; }

// Without a material nothing is painted, but the callers still save the choice.
void paintColor(const std::shared_ptr<Material>& mat, const glm::vec4& color) {
    if (mat) mat->color = color;
}

}  // namespace

// The charge is taken on every press, also for the colour already on the car.
void ColorChanger::SetColorCar(ShopColor c) {
    const int n = static_cast<int>(c);
    buy(
        kColorPrice, [](Cash& w) { w.ColorPay(); },
        [&] {
            paintColor(CarMat, colors[indexOf(n)]);
            store().SetInt(key("CarColor"), n);
        });
}

void ColorChanger::SetColorRims(ShopColor c) {
    const int n = static_cast<int>(c);
    buy(
        kColorPrice, [](Cash& w) { w.ColorPay(); },
        [&] {
            paintColor(RimsMat, colors[indexOf(n)]);
            store().SetInt(key("Rims", "Color"), n);
        });
}

void ColorChanger::SetWindows(Tint t) {
    const int n = static_cast<int>(t);
    // One closure serves both branches, so the free clear tint and the paid ones paint and save in
    // the same way.
    auto apply = [&] {
        paintColor(WindowsMat, tints[indexOf(n)]);
        store().SetInt(key("Windows"), n);
    };
    if (t == Tint::Clear)
        apply();
    else
        buy(
            kColorPrice, [](Cash& w) { w.ColorPay(); }, apply);
}

// Only the paintjob key is written here; the saved body colour stays as it was.
void ColorChanger::SetPaintjob(int k) {
    if (k < 1 || k > kNoPaintjob) return;
    paintColor(CarMat, colors[indexOf(static_cast<int>(ShopColor::White))]);
    // kNoPaintjob (6) passes the range check but lies past the last entry of Paintjob (5), so it
    // must become a null texture before the array is indexed.
    if (CarMat) CarMat->setTexture("_MainTex", k == kNoPaintjob ? nullptr : Paintjob[indexOf(k)]);
    store().SetInt(shopNames(slot).paintjobKey, k);
}

void ColorChanger::SetGlossy() {
    if (CarMat) CarMat->setFloat("_Glossiness", kGlossy);
    store().SetInt(key("Car", "Glossy"), kGlossyKey);
}

void ColorChanger::SetMatte() {
    if (CarMat) CarMat->setFloat("_Glossiness", kMatte);
    store().SetInt(key("Car", "Glossy"), kMatteKey);
}

// Without an LedController in the scene the press does nothing and saves nothing. Numbers other
// than 0 are range-checked by Activate_Led.
void ColorChanger::SetLed(int k) {
    auto* leds = scene().first<LedController>();
    if (!leds) return;
    if (k == 0)
        leds->no_led();
    else
        leds->Activate_Led(k);
}

void ColorChanger::markHorn(int chosen) {
    for (int h = 1; h <= kHorns; ++h) setShown(HornSelected[indexOf(h)], h == chosen);
}

// Indexes Horn unchecked, so callers must have held k to 1..kHorns first. A horn without an object
// or audio source stays silent.
void ColorChanger::playHorn(int k) {
    if (GameObject* o = Horn[indexOf(k)].get())
        if (auto* source = o->getComponent<AudioSource>()) source->play();
}

// Horns are not owned: choosing a paid one again costs again, so its buy control stays shown.
void ColorChanger::SetHorn(int k) {
    if (k < 1 || k > kHorns) return;
    auto apply = [&] {
        store().SetInt(key("Car", "Horn"), k);
        markHorn(k);
    };
    // A purchase that is refused leaves the earlier horn saved and marked, because both change
    // only in apply.
    if (k == 1)
        apply();
    else
        buy(
            kHornPrice, [](Cash& w) { w.HornPay(); }, apply);
}

// Moves from page k - 1 to page k. The page being left showed either its marker or its buy
// control, so both are hidden without asking which. For k = 2 the page left is horn 1, which has
// only a marker.
void ColorChanger::NextHorn(int k) {
    if (k < 2 || k > kHorns) return;
    setShown(HornSelected[indexOf(k - 1)], false);
    if (k >= 3) setShown(BuyHornButton[indexOf(k - 1)], false);
    playHorn(k);
    // With horn 3 saved, page 3 shows its marker and page 4 its buy control.
    if (store().GetInt(key("Car", "Horn")) == k)
        setShown(HornSelected[indexOf(k)], true);
    else
        setShown(BuyHornButton[indexOf(k)], true);
}

// The page being left is k + 1, at least 2, so it has a buy control to hide and needs no check
// like the one in NextHorn.
void ColorChanger::BackHorn(int k) {
    if (k < 1 || k >= kHorns) return;
    setShown(BuyHornButton[indexOf(k + 1)], false);
    setShown(HornSelected[indexOf(k + 1)], false);
    playHorn(k);
    if (store().GetInt(key("Car", "Horn")) == k)
        setShown(HornSelected[indexOf(k)], true);
    else if (k >= 2)  // horn 1 is free and has no buy control
        setShown(BuyHornButton[indexOf(k)], true);
}

// The paintjob follows the body colour, so a saved paintjob comes back on white even when a
// colour was chosen over it later; a value never chosen leaves the scene's look.
void ColorChanger::restoreAppearance() {
    SaveStore& s = store();
    if (const std::int32_t c = s.GetInt(key("CarColor")); isColor(c)) paintColor(CarMat, colors[indexOf(c)]);
    if (const std::int32_t c = s.GetInt(key("Rims", "Color")); isColor(c))
        paintColor(RimsMat, colors[indexOf(c)]);
    // Checked against the enum's ends, since the number read from the save indexes tints.
    if (const std::int32_t t = s.GetInt(key("Windows"));
        t >= static_cast<int>(Tint::Clear) && t <= static_cast<int>(Tint::Dark))
        paintColor(WindowsMat, tints[indexOf(t)]);
    const std::int32_t p = s.GetInt(shopNames(slot).paintjobKey);
    if (p >= 1 && p <= kPaintjobs) {
        paintColor(CarMat, colors[indexOf(static_cast<int>(ShopColor::White))]);
        if (CarMat) CarMat->setTexture("_MainTex", Paintjob[indexOf(p)]);
    } else if (p == kNoPaintjob && CarMat) {
        // A saved 6 is a choice of no paintjob and clears the texture, while 0 takes neither
        // branch and keeps the one the scene assigned.
        CarMat->setTexture("_MainTex", nullptr);
    }
    const std::int32_t finish = s.GetInt(key("Car", "Glossy"));
    if (CarMat && finish == kGlossyKey) CarMat->setFloat("_Glossiness", kGlossy);
    if (CarMat && finish == kMatteKey) CarMat->setFloat("_Glossiness", kMatte);
}

}  // namespace gd
