/*
 * Drives the wallet through the headless game and checks the saved balance. One test swaps the
 * store's backend for one that notes the keys of each write, so a purchase or reward can be seen
 * to land in a single group. The others use the default store to check clamping at the integer
 * limits and a purchase that must be refused.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/save_store.h"
#include "state/cash.h"
#include "support/game_harness.h"

using namespace gd;
using gd::test::Game;

TEST(Wallet, WritesThatBelongTogetherReachTheDiskAsOneGroup) {
    // Records the groups that reach the disk.
    struct Recording final : StoreBackend {
        // Not owned: the store owns this backend, so the vector is declared before the game and
        // outlives it.
        std::vector<std::vector<std::string>>* groups;
        explicit Recording(std::vector<std::vector<std::string>>* g) : groups(g) {}
        std::map<std::string, StoreValue> load() override { return {{"Cash", std::int32_t{30000}}}; }
        void write(std::vector<std::pair<std::string, StoreValue>> group) override {
            std::vector<std::string> keys;
            for (auto& [k, v] : group) keys.push_back(k);
            groups->push_back(keys);
        }
        void flush() override {}
        bool saving() const override { return true; }
        std::vector<std::string> takeNotices() override { return {}; }
    };
    // A crash between the two writes of a pair would give a free car, take money for nothing, or
    // pay the free-cash advert twice.
    const struct {
        const char* script;
        std::vector<std::string> group;
        std::int32_t cash;
    } cases[] = {
        {"press BuyVehicle5", {"locked5", "Cash"}, 5000},
        {"press FreeCash\nad complete\nframes 1", {"Cash", "freecash"}, 34000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<std::vector<std::string>> groups;
        Game g(std::make_unique<SaveStore>(std::make_unique<Recording>(&groups)));
        g.store->SetInt("carselview", 5);
        g.open();
        // Drops the groups written by the setup above, leaving only what the script causes.
        groups.clear();
        ASSERT_EQ(g.script(c.script), 0) << g.err.str();
        ASSERT_EQ(groups.size(), 1u);
        // Order counts too: the key written first must come first.
        EXPECT_EQ(groups[0], c.group);
        EXPECT_EQ(g.store->GetInt("Cash"), c.cash);
    }
}

TEST(Wallet, CreditsSaturateAtTheLargestBalanceInsteadOfWrapping) {
    Game g;
    g.store->SetInt("Cash", 2147483000);
    g.open();
    // 2147483000 + 1400 would pass the limit, so it stops at 2147483647; paying 100 then leaves
    // 2147483547.
    ASSERT_EQ(g.script("call Cash Add3000\n"
                       "expect Cash int 2147483647\n"
                       "call Cash ColorPay\n"
                       "expect Cash int 2147483547\n"),
              0)
        << g.err.str();
    EXPECT_EQ(addSaturating(-2147483600, -1000), -2147483647 - 1);
}

TEST(Wallet, ABuyWithNoBrowserToUnlockTheCarTakesNoMoney) {
    Game g;
    g.open();
    // A wallet on its own object: no car browser beside it to unlock the slot.
    auto& wallet = g.scene().createObject("LoneWallet").addComponent<Cash>();
    g.frames(1);
    // Covers the 16000 that slot 3 costs, so a refusal cannot come from a short balance.
    wallet.Money = 20000;
    wallet.BuyVehicle(3);
    EXPECT_EQ(wallet.Money, 20000);
    EXPECT_EQ(g.store->GetInt("locked3"), 0);
}
