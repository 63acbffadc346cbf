/*
 * Provides the parts that the shops of all slots share: per-slot names and save keys, the purchase
 * step, the remapping of references after a copy, and one component type per slot. Named
 * operations are bound in describeFor to the shop's methods, and paid ones pass through buy, which
 * checks the balance before it pays and applies the effect in one store batch. The slot number
 * decides which names and keys a shop uses. At the end, a compile-time sequence turns slot numbers
 * into types for registering and adding shops.
 */
#include "customisation/color_changer.h"

#include <string>
#include <utility>

#include "customisation/car_accessories.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/store/save_store.h"
#include "state/cash.h"

namespace gd {

const ShopNames& shopNames(int slot) {
    // Where a member's names do not follow its slot number: slot 1's paintjob key has a small j,
    // and the tint operations were numbered by hand.
    static const PerSlot<ShopNames> kNames = {{
        {"", "", ""},
        {"PaintjobCar1", "SetWindows50", "SetWindows100"},
        {"PaintJobCar2", "SetWindows50", "SetWindows200"},
        {"PaintJobCar3", "SetWindows50", "SetWindows300"},
        {"PaintJobCar4", "SetWindows50", "SetWindows400"},
        {"PaintJobCar5", "SetWindows50", "SetWindows500"},
        {"PaintJobCar6", "SetWindows60", "SetWindows600"},
        {"PaintJobCar7", "SetWindows70", "SetWindows700"},
        {"PaintJobCar8", "SetWindows80", "SetWindows800"},
        {"PaintJobCar9", "SetWindows90", "SetWindows900"},
        {"PaintJobCar10", "SetWindows100", "SetWindows1000"},
        {"PaintJobCar11", "SetWindows110", "SetWindows1100"},
        {"PaintJobCar12", "SetWindows120", "SetWindows1200"},
        {"PaintJobCar13", "SetWindows130", "SetWindows1300"},
    }};
    // A slot out of range gets row 0, so the lookup stays in bounds. The table is static, so the
    // returned reference stays valid.
    return kNames[static_cast<std::size_t>(isSlot(slot) ? slot : 0)];
}

// The look first, then the levels and the police state, once per garage visit: the first time
// the shop is shown.
void ColorChanger::start() {
    restoreAppearance();
    restoreTuning();
}

// The slot goes between stem and tail: for slot 3, key("CarColor") gives "CarColor3" and
// key("Car", "Horn") gives "Car3Horn". Changing this order would lose touch with existing saves.
std::string ColorChanger::key(const std::string& stem, const std::string& tail) const {
    return stem + std::to_string(slot) + tail;
}

// The price is used only for the balance check, and pay makes the actual deduction, so a caller
// must pass a matching pair. A balance equal to the price is enough. False means that neither
// callback ran.
bool ColorChanger::buy(std::int32_t price, const std::function<void(Cash&)>& pay,
                       const std::function<void()>& apply) {
    // The shop trusts the saved balance, which the wallet writes through on every change.
    if (store().GetInt("Cash") < price) return false;
    Cash* cash = scene().first<Cash>();
    if (!cash) return false;
    // Paid and delivered land on disk together: a crash can neither keep the money without the
    // purchase nor give the purchase for free.
    store().batch([&] {
        pay(*cash);
        apply();
    });
    return true;
}

// A reference member added to the shop needs a line here too, or a copy would keep the one it was
// copied with.
void ColorChanger::onCloned(const CloneMap& map) {
    for (auto* refs : {&Horn, &HornSelected, &BuyHornButton})
        for (auto& r : *refs) r = map.map(r);
    for (auto& r : LevelText) r = map.map(r);
    for (auto& r : PanelButton) r = map.map(r);
    for (auto& row : UpgradeBut)
        for (auto& r : row) r = map.map(r);
    MakePoliceCarBut = map.map(MakePoliceCarBut);
    PolicePanel = map.map(PolicePanel);
    PoliceOFF = map.map(PoliceOFF);
}

// Only the names depend on the slot here; the operations act on whichever shop instance they are
// given. Loop values are captured by copy because the operations run after the loops have ended.
template <class T>
void ColorChanger::describeFor(TypeBuilder<T>& t, int slot) {
    const std::string k = std::to_string(slot);
    for (int c = 1; c <= kShopColors; ++c) {
        const auto color = static_cast<ShopColor>(c);
        const std::string name = kShopColorNames[static_cast<std::size_t>(c)];
        t.op("SetColor" + name + "_Car", [color](T& s) { s.SetColorCar(color); });
        t.op("SetColor" + name + "_Rims", [color](T& s) { s.SetColorRims(color); });
    }
    // The tint names have to come from the table because the same name can mean different tints:
    // "SetWindows100" is the dark tint for slot 1 but the medium one for slot 10.
    const ShopNames& names = shopNames(slot);
    t.op("SetWindows0", [](T& s) { s.SetWindows(Tint::Clear); });
    t.op(names.tintMedium, [](T& s) { s.SetWindows(Tint::Medium); });
    t.op(names.tintDark, [](T& s) { s.SetWindows(Tint::Dark); });
    for (int j = 1; j <= kPaintjobs; ++j)
        t.op("SetPaintjob" + std::to_string(j), [j](T& s) { s.SetPaintjob(j); });
    t.op("SetNOPaintjob", [](T& s) { s.SetPaintjob(kNoPaintjob); });
    t.op("SetGlossy", [](T& s) { s.SetGlossy(); });
    t.op("SetMatte", [](T& s) { s.SetMatte(); });
    // Every member keeps slot 1's names for the LED operations.
    for (int j = 1; j <= kLedSets; ++j) t.op("SetCar1Led" + std::to_string(j), [j](T& s) { s.SetLed(j); });
    t.op("SetNOLED", [](T& s) { s.SetLed(0); });
    for (int h = 1; h <= kHorns; ++h) {
        const std::string n = std::to_string(h);
        t.op("SetCar" + k + "Horn" + n, [h](T& s) { s.SetHorn(h); });
        // The first horn has no predecessor and the last no successor, so the names offered match
        // the ranges that NextHorn and BackHorn accept.
        if (h >= 2) t.op("NextHorn" + n, [h](T& s) { s.NextHorn(h); });
        if (h <= kHorns - 1) t.op("BackHorn" + n, [h](T& s) { s.BackHorn(h); });
    }
    // Categories count from 0 but levels from 1, so the first operation of each category ends in
    // 1.
    for (int c = 0; c < kTuningCategories; ++c) {
        const auto category = static_cast<TuningCategory>(c);
        const std::string op = kCategoryNames[static_cast<std::size_t>(c)].op;
        t.op("Select_Upgrade" + op, [category](T& s) { s.SelectCategory(category); });
        for (int level = 1; level <= kTuningLevels; ++level)
            t.op("Upgrade" + op + std::to_string(level),
                 [category, level](T& s) { s.Upgrade(category, level); });
    }
    t.op("MakePoliceCar", [](T& s) { s.MakePoliceCar(); });
    t.op("DisablePolice", [](T& s) { s.DisablePolice(); });
    t.op("UpgradeCarMax", [](T& s) { s.UpgradeCarMax(); });
    t.field("slot", &T::slot);
}

namespace {

// The sequence counts from 0 and slots from 1, hence K + 1: the first type is registered as
// "ColorChanger1".
template <int... K>
void registerAll(TypeRegistry& types, std::integer_sequence<int, K...>) {
    (types.add<ColorChangerSlot<K + 1>>("ColorChanger" + std::to_string(K + 1)), ...);
}

// The slot is known only at run time but the type must be fixed at compile time, so the fold
// compares the slot with every candidate and adds the one component that matches. The trailing 0
// gives both branches of the conditional the same type.
template <int... K>
ColorChanger& addBySlot(GameObject& object, int slot, std::integer_sequence<int, K...>) {
    ColorChanger* added = nullptr;
    ((slot == K + 1 ? (added = &object.addComponent<ColorChangerSlot<K + 1>>(), 0) : 0), ...);
    // Without a match this pointer would still be null, so the caller must have validated the
    // slot.
    return *added;
}

}  // namespace

void registerColorChangers(TypeRegistry& types) {
    registerAll(types, std::make_integer_sequence<int, kSlots>{});
}

ColorChanger& addColorChanger(GameObject& object, int slot) {
    // Throwing here, before anything is added, leaves the object unchanged for a bad slot and
    // upholds what addBySlot relies on.
    if (!isSlot(slot)) throw SceneError("no car slot " + std::to_string(slot) + " for a shop");
    return addBySlot(object, slot, std::make_integer_sequence<int, kSlots>{});
}

}  // namespace gd
