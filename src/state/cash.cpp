#include "state/cash.h"

#include <limits>
#include <string>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"
#include "state/car_prices.h"
#include "state/car_unlock.h"

namespace gd {

namespace {
constexpr std::int32_t kFreeCashReward = 4000;
}

std::int32_t addSaturating(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

void Cash::start() {
    engine().ads().initialise(gameId, testMode);
    Money = store().GetInt("Cash");
    time().timeScale = 1.0;
    log().debug("Loading Ad: " + mySurfacingId);
    engine().ads().load(mySurfacingId, *this);
}

void Cash::update() {
    if (GameObject* o = MoneyText.get())
        if (auto* label = o->getComponent<Label>()) label->text = std::to_string(Money) + "$";
}

void Cash::save() { store().SetInt("Cash", Money); }

void Cash::pay(std::int32_t amount) {
    Money = addSaturating(Money, -static_cast<std::int64_t>(amount));
    save();
}

void Cash::credit(std::int32_t amount) {
    Money = addSaturating(Money, amount);
    save();
}

void Cash::BuyVehicle(int slot) {
    const std::int32_t price = carPrice(slot);
    if (price <= 0 || Money < price) return;
    // A second press (or a stale control) must not charge for a car the player already owns.
    if (store().GetInt("locked" + std::to_string(slot)) == 1) return;
    // Without the browser beside it nothing would unlock the car the money pays for.
    auto* menu = gameObject().getComponent<CarUnlock>();
    if (!menu) return;
    // The unlock and the payment land on disk together, so a crash between them can neither
    // give a free car nor take the money without the car.
    store().batch([&] {
        menu->confirmbuyveh(slot);
        Money -= price;
        save();
    });
}

void Cash::FreeCash() { engine().ads().show(mySurfacingId, *this); }

void Cash::onShowComplete(const std::string&, ShowCompletionState) {
    // One group: a crash between the two writes would offer, and pay, the advert again.
    store().batch([&] {
        credit(kFreeCashReward);
        if (GameObject* b = FreeCashbut.get()) b->hide();
        store().SetInt("freecash", 1);
    });
}

void Cash::describe(TypeBuilder<Cash>& t) {
    for (int k = 1; k <= kSlots; ++k)
        if (carPrice(k) > 0) t.op("BuyVehicle" + std::to_string(k), [k](Cash& c) { c.BuyVehicle(k); });
    using Op = void (Cash::*)();
    static const std::pair<const char*, Op> kOps[] = {
        {"ColorPay", &Cash::ColorPay}, {"HornPay", &Cash::HornPay}, {"Add500", &Cash::Add500},
        {"Add1000", &Cash::Add1000},   {"Add2000", &Cash::Add2000}, {"Add3000", &Cash::Add3000},
        {"FreeCash", &Cash::FreeCash},
    };
    for (const UpgradeLevel& u : kUpgradeLevels)
        t.op(std::string("Upgrade") + u.category + std::to_string(u.level), [&u](Cash& c) { c.Upgrade(u); });
    for (const auto& entry : kOps) {
        const Op fn = entry.second;  // clang 14 cannot capture a structured binding
        t.op(entry.first, [fn](Cash& c) { (c.*fn)(); });
    }
    t.field("Money", &Cash::Money);
}

void FreeCash::start() {
    if (GameObject* b = FreeCashButton.get()) b->setActive(store().GetInt("freecash") == 0);
}

}  // namespace gd
