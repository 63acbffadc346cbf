#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ads/ads_service.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// One level of one performance upgrade and what it costs; the wallet's operation for it is
/// "Upgrade" + category + level ("UpgradeTurbo2").
struct UpgradeLevel {
    const char* category;
    int level;
    std::int32_t price;
};

/// Every upgrade level there is, for the wallet's operations and the tuning shop's buttons.
inline constexpr std::array<UpgradeLevel, 12> kUpgradeLevels{{
    {"ECU", 1, 150},
    {"ECU", 2, 200},
    {"ECU", 3, 250},
    {"Turbo", 1, 200},
    {"Turbo", 2, 250},
    {"Turbo", 3, 300},
    {"Brakes", 1, 150},
    {"Brakes", 2, 200},
    {"Brakes", 3, 250},
    {"Exhaust", 1, 50},
    {"Exhaust", 2, 100},
    {"Exhaust", 3, 150},
}};

/// What `Cash::ColorPay` and `Cash::HornPay` take; the shop checks the balance against the same.
inline constexpr std::int32_t kColorPrice = 100;
inline constexpr std::int32_t kHornPrice = 200;

/// The wallet: the balance in memory, written through to "Cash" on every change, shown as
/// digits and a dollar sign, with one operation per way of spending or earning.
class Cash final : public ComponentT<Cash>, public AdsLoadListener, public AdsShowListener {
  public:
    std::int32_t Money = 0;
    ObjectRef MoneyText;
    ObjectRef FreeCashbut;
    std::string gameId;
    std::string mySurfacingId = "rewardedVideo";
    bool testMode = false;

    /// Buys car slot `slot` if the balance covers its price.
    void BuyVehicle(int slot);
    void ColorPay() { pay(kColorPrice); }
    void HornPay() { pay(kHornPrice); }
    /// Pays for one upgrade level (the shop has checked the balance).
    void Upgrade(const UpgradeLevel& level) { pay(level.price); }
    // The names are the speed cameras' tiers; the amounts are what they pay.
    void Add500() { credit(300); }
    void Add1000() { credit(400); }
    void Add2000() { credit(1000); }
    void Add3000() { credit(1400); }
    /// Shows the rewarded advert that pays the one-time free cash.
    void FreeCash();

    void start() override;
    void update() override;
    void onShowComplete(const std::string& placement, ShowCompletionState state) override;

    static void describe(TypeBuilder<Cash>& t);

  private:
    void pay(std::int32_t amount);
    void credit(std::int32_t amount);
    void save();
};

/// Shows the free-cash control until its reward has been paid.
class FreeCash final : public ComponentT<FreeCash> {
  public:
    ObjectRef FreeCashButton;
    void start() override;
};

/// `a + b` held to the range of a 32-bit balance instead of wrapping round.
std::int32_t addSaturating(std::int32_t a, std::int64_t b);

}  // namespace gd
