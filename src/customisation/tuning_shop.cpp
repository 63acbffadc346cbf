// The shop's tuning and police operations.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "customisation/car_accessories.h"
#include "customisation/color_changer.h"
#include "customisation/police_panel.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"
#include "state/cash.h"

namespace gd {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }
std::size_t at(TuningCategory c) { return static_cast<std::size_t>(c); }

constexpr std::array<TuningCategory, kTuningCategories> kCategories = {
    TuningCategory::ECU, TuningCategory::Turbo, TuningCategory::Brakes, TuningCategory::Exhaust};

// The wallet's price list is the only one: the shop looks its levels up there.
const UpgradeLevel* priceOf(TuningCategory c, int level) {
    const char* name = kCategoryNames[at(c)].op;
    const auto* found = std::find_if(
        kUpgradeLevels.begin(), kUpgradeLevels.end(),
        [&](const UpgradeLevel& u) { return u.level == level && std::strcmp(u.category, name) == 0; });
    return found == kUpgradeLevels.end() ? nullptr : found;
}

}  // namespace

std::int32_t ColorChanger::savedLevel(TuningCategory c) const {
    return store().GetInt(key(kCategoryNames[at(c)].key));
}

void ColorChanger::showLevelText(TuningCategory c, int level) {
    if (GameObject* o = LevelText[at(c)].get())
        if (auto* label = o->getComponent<Label>())
            label->text = std::string(kCategoryNames[at(c)].text) + " - LEVEL " + std::to_string(level);
}

// Only the next level's button is offered, which is what keeps the levels in order: the buy
// operations themselves take any level.
void ColorChanger::SelectCategory(TuningCategory c) {
    for (TuningCategory tab : kCategories)
        if (GameObject* o = PanelButton[at(tab)].get())
            if (auto* button = o->getComponent<Button>()) button->selected = tab == c;
    const std::int32_t level = savedLevel(c);
    if (level >= 0 && level < kTuningLevels)
        for (int l = 1; l <= kTuningLevels; ++l) setShown(UpgradeBut[at(c)][at(l)], l == level + 1);
    for (TuningCategory other : kCategories)
        if (other != c)
            for (int l = 1; l <= kTuningLevels; ++l) setShown(UpgradeBut[at(other)][at(l)], false);
}

void ColorChanger::Upgrade(TuningCategory c, int level) {
    const UpgradeLevel* price = priceOf(c, level);
    if (!price) return;
    store().batch([&] {
        buy(
            price->price, [price](Cash& w) { w.Upgrade(*price); },
            [&] {
                showLevelText(c, level);
                store().SetInt(key(kCategoryNames[at(c)].key), level);
                setShown(UpgradeBut[at(c)][at(level)], false);
                if (level < kTuningLevels) setShown(UpgradeBut[at(c)][at(level + 1)], true);
                // The turbo's last level also hides its second button, already hidden by then.
                if (c == TuningCategory::Turbo && level == kTuningLevels)
                    setShown(UpgradeBut[at(c)][at(level - 1)], false);
            });
        // Checked on every press, bought or not; in the same batch so a crash cannot keep the
        // last level without the mark.
        if (std::all_of(kCategories.begin(), kCategories.end(),
                        [&](TuningCategory t) { return savedLevel(t) == kTuningLevels; }))
            store().SetInt(key("Car", "MaxUpgraded"), 1);
    });
}

void ColorChanger::UpgradeCarMax() {
    store().batch([&] {
        for (TuningCategory c : kCategories) {
            showLevelText(c, kTuningLevels);
            store().SetInt(key(kCategoryNames[at(c)].key), kTuningLevels);
            for (int l = 1; l <= kTuningLevels; ++l) setShown(UpgradeBut[at(c)][at(l)], false);
        }
        store().SetInt(key("Car", "MaxUpgraded"), 1);
    });
}

// Free of charge; the panel's police-on control comes back here to switch the equipment on.
void ColorChanger::MakePoliceCar() {
    auto* beacon = scene().first<ActivateGirofar>();
    if (!beacon) return;
    beacon->ActivatePol();
    store().batch([&] {
        store().SetInt(key("Car", "PoliceActive"), 1);
        store().SetInt(key("Car", "Police"), 1);
    });
    setShown(PolicePanel, true);
    setShown(MakePoliceCarBut, false);
    if (auto* panel = scene().first<CheckPolice>()) panel->CheckPol();
}

// The car stays converted: only its equipment goes off.
void ColorChanger::DisablePolice() {
    store().SetInt(key("Car", "PoliceActive"), 0);
    auto* beacon = scene().first<ActivateGirofar>();
    if (!beacon) return;
    beacon->DeactivatePol();
    setShown(PolicePanel, true);
    setShown(PoliceOFF, false);
    if (auto* panel = scene().first<CheckPolice>()) panel->CheckPol();
}

// A missing beacon skips only its own step: the levels are still shown as saved.
void ColorChanger::restoreTuning() {
    if (store().GetInt(key("Car", "MaxUpgraded")) == 1) UpgradeCarMax();
    if (store().GetInt(key("Car", "PoliceActive")) == 1)
        if (auto* beacon = scene().first<ActivateGirofar>()) beacon->ActivatePol();
    if (store().GetInt(key("Car", "Police")) == 1) setShown(MakePoliceCarBut, false);
    for (TuningCategory c : kCategories)
        if (const std::int32_t level = savedLevel(c); level >= 0 && level <= kTuningLevels)
            showLevelText(c, level);
}

}  // namespace gd
