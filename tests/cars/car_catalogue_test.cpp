// What the other places that know a car by its slot must agree on with the catalogue.
#include <gtest/gtest.h>

#include <string>

#include "cars/car_catalogue.h"
#include "customisation/car_accessories.h"
#include "garage/car_select_menu.h"
#include "state/cash.h"
#include "support/game_harness.h"

namespace gd {
namespace {

// The shops and the dirt find a car's model by the flag its beacon carries; a catalogue name
// that does not match would leave that car out of every model-keyed rule.
TEST(CarCatalogue, EachCarCarriesTheOneModelFlagItsRecordNames) {
    test::Game game;
    game.open(0);
    auto* menu = game.scene().find("CarSelectMenu")->getComponent<CarSelectMenu>();
    const TypeDesc* beaconType = game.engine.types().find("ActivateGirofar");
    ASSERT_NE(beaconType, nullptr);
    for (int k = 1; k <= kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        ASSERT_TRUE(menu->Vehicle[k]);
        const auto* beacon = menu->Vehicle[k]->getComponent<ActivateGirofar>();
        ASSERT_NE(beacon, nullptr);
        for (int j = 1; j <= kSlots; ++j) {
            const TypeDesc::Field* flag = beaconType->field(carRecord(j).model);
            ASSERT_NE(flag, nullptr) << carRecord(j).model;
            EXPECT_EQ(flag->get(*beacon), j == k ? 1.0 : 0.0) << carRecord(j).model;
        }
    }
}

// A car on sale with no price could never be bought; a priced car that cannot be unlocked
// would take the money and give nothing.
TEST(CarCatalogue, TheGarageSellsExactlyTheCarsThatCanBeBought) {
    test::Game game;
    const TypeDesc* wallet = game.engine.types().find("Cash");
    const TypeDesc* browser = game.engine.types().find("CarSelectMenu");
    ASSERT_NE(wallet, nullptr);
    ASSERT_NE(browser, nullptr);
    for (int k = 1; k <= kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const CarRecord& car = carRecord(k);
        EXPECT_EQ(car.slot, k);
        const bool sold = car.unlock == Unlock::Cash || car.unlock == Unlock::CashOrAdvert;
        EXPECT_EQ(carPrice(k) > 0, sold);
        EXPECT_EQ(wallet->op("BuyVehicle" + std::to_string(k)) != nullptr, sold);
        EXPECT_EQ(browser->op("confirmbuyveh" + std::to_string(k)) != nullptr, sold);
        EXPECT_EQ(browser->field("locked" + std::to_string(k)) != nullptr, hasUnlockFlag(k));
    }
}

}  // namespace
}  // namespace gd
