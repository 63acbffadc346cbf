#include "world/speed_cams.h"

#include <iterator>

#include "customisation/vehicle_controller.h"
#include "platform/core/scene.h"
#include "platform/ui/widgets.h"
#include "state/cash.h"

namespace gd {

namespace {

constexpr double kShowSeconds = 2.0;

// One reward tier: its sequence's name, the popup and the wallet operation that pays it. The
// popup names what the operation really credits (Add500 pays 300), not the operation's name.
struct SpeedReward {
    const char* sequence;
    const char* popup;
    void (Cash::*credit)();
};
constexpr SpeedReward kRewards[] = {
    {"addcincisute", "+300$", &Cash::Add500},
    {"addomie", "+400$", &Cash::Add1000},
    {"adddouamii", "+1000$", &Cash::Add2000},
    {"addtreimii", "+1400$", &Cash::Add3000},
};
constexpr int kTiers = static_cast<int>(std::size(kRewards));

// A band's limits in km/h (both exclusive), the tier it pays and the tier a faster pass pays.
struct SpeedBand {
    bool SpeedCams::*flag;
    float lower;
    float upper;
    int ownTier;
    int nextTier;
};
constexpr SpeedBand kBands[] = {
    {&SpeedCams::speedcam_80, 80.0f, 140.0f, 0, 1},
    {&SpeedCams::speedcam_140, 140.0f, 200.0f, 1, 2},
    {&SpeedCams::speedcam_200, 200.0f, 250.0f, 2, 3},
};

}  // namespace

void SpeedCams::start() { targetVehicle = scene().first<VehicleController>(); }

void SpeedCams::onTriggerEnter(Collider&) {
    for (const SpeedBand& band : kBands)
        if (this->*band.flag) judge(band.lower, band.upper, band.ownTier, band.nextTier);
}

void SpeedCams::judge(float lower, float upper, int ownTier, int nextTier) {
    // The car may have been swapped since the scene started: look again at every pass.
    targetVehicle = scene().first<VehicleController>();
    const VehicleController* car = targetVehicle.get();
    // Without a car there is nothing to judge; a pass is no reason to stop the game.
    if (!car) return;
    const float v = car->speed;
    // Exactly on a limit shows nothing: the comparisons stay strict on purpose.
    if (v > lower && v < upper)
        reward(ownTier);
    else if (v > upper)
        reward(nextTier);
    else if (v < lower)
        tooSlow();
}

void SpeedCams::reward(int tier) {
    if (tier < 0 || tier >= kTiers) return;
    startSequence(rewardSequence(tier));
}

void SpeedCams::tooSlow() { startSequence(tooslowanim()); }

Sequence SpeedCams::rewardSequence(int tier) {
    const SpeedReward& r = kRewards[tier];
    if (GameObject* popup = Cashtext.get()) {
        if (auto* label = popup->getComponent<Label>()) label->text = r.popup;
        popup->show();
    }
    if (auto* cash = scene().first<Cash>()) (cash->*r.credit)();
    co_await seconds(kShowSeconds);
    // The popup is shared: a later pass's text goes with this pass's hide, as the notice does.
    if (GameObject* popup = Cashtext.get()) popup->hide();
}

Sequence SpeedCams::tooslowanim() {
    if (GameObject* notice = TooSlowText.get()) notice->show();
    co_await seconds(kShowSeconds);
    if (GameObject* notice = TooSlowText.get()) notice->hide();
}

void SpeedCams::describe(TypeBuilder<SpeedCams>& t) {
    for (int k = 0; k < kTiers; ++k) t.op(kRewards[k].sequence, [k](SpeedCams& c) { c.reward(k); });
    t.op("tooslowanim", [](SpeedCams& c) { c.tooSlow(); });
    t.field("speedcam_80", &SpeedCams::speedcam_80);
    t.field("speedcam_140", &SpeedCams::speedcam_140);
    t.field("speedcam_200", &SpeedCams::speedcam_200);
}

}  // namespace gd
