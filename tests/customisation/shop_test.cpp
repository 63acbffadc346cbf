/*
 * Presses the shop's operations by name and compares what the Disk holds, what the wallet counts
 * and what the scene shows. Each test seeds a Disk first and then builds a ShopScene, which loads
 * and starts the garage on it. A second ShopScene on the same Disk plays the part of a restart, so
 * whatever it shows must have come from saved keys. Refusals are read from unchanged keys and
 * balances, since an operation reports nothing back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "customisation/shop_fixture.h"

using namespace gd;
using gd::test::Disk;
using gd::test::Partners;
using gd::test::ShopScene;

namespace {

// A key that was never written reads as 0, so this cannot tell "not saved" from "saved as 0". The
// value must be a 32-bit integer, or std::get throws.
std::int32_t saved(const Disk& d, const std::string& key) {
    auto it = d.values.find(key);
    return it == d.values.end() ? 0 : std::get<std::int32_t>(it->second);
}

// Each category as its operations and its level text name it.
const std::pair<const char*, const char*> kCategories[] = {
    {"ECU", "ECU"}, {"Turbo", "TURBO"}, {"Brakes", "BRAKES"}, {"Exhaust", "EXHAUST"}};

// One operation with the keys it must write, their new values and its price, where 0 means free.
struct Press {
    std::string op;
    std::map<std::string, std::int32_t> writes;
    std::int32_t price;
};

// Slot k's names written out from the garage's own list, irregular ones included.
std::vector<Press> pressesFor(int k) {
    const std::string n = std::to_string(k);
    // Slots 1 to 5 share the name SetWindows50 and later slots use ten times their number: slot 3
    // has SetWindows50 and SetWindows300, slot 7 has SetWindows70 and SetWindows700.
    const std::string medium = "SetWindows" + std::to_string(k <= 5 ? 50 : k * 10);
    const std::string dark = "SetWindows" + std::to_string(k * 100);
    // Slot 1 spells its key with a small j. The spelling has to match exactly, or the paintjob is
    // looked for under another key.
    const std::string paintjob = k == 1 ? "PaintjobCar1" : "PaintJobCar" + n;
    // UpgradeECU3 is pressed with no lower level bought and still goes through, so the shop does
    // not insist on the order of levels. SetCar1Led4 keeps its Car1 in each slot, because the LED
    // choice is shared by all cars.
    return {
        {"SetColorRed_Car", {{"CarColor" + n, 6}}, 100},
        {"SetColorBrown_Rims", {{"Rims" + n + "Color", 8}}, 100},
        {medium, {{"Windows" + n, 2}}, 100},
        {dark, {{"Windows" + n, 3}}, 100},
        {"SetWindows0", {{"Windows" + n, 1}}, 0},
        {"SetPaintjob4", {{paintjob, 4}}, 0},
        {"SetNOPaintjob", {{paintjob, 6}}, 0},
        {"SetMatte", {{"Car" + n + "Glossy", 2}}, 0},
        {"SetCar" + n + "Horn3", {{"Car" + n + "Horn", 3}}, 200},
        {"SetCar" + n + "Horn1", {{"Car" + n + "Horn", 1}}, 0},
        {"SetCar1Led4", {{"ledd", 4}}, 0},
        {"UpgradeECU3", {{"ecu" + n, 3}}, 250},
        {"UpgradeTurbo2", {{"turbo" + n, 2}}, 250},
        {"UpgradeBrakes1", {{"brakes" + n, 1}}, 150},
        {"UpgradeExhaust1", {{"exhaust" + n, 1}}, 50},
        {"MakePoliceCar", {{"Car" + n + "Police", 1}, {"Car" + n + "PoliceActive", 1}}, 0},
        {"DisablePolice", {{"Car" + n + "PoliceActive", 0}}, 0},
    };
}

}  // namespace

// Thirteen members, one template: each press lands under its own slot's keys, a paid one in one
// group with the balance, and nothing of another slot is ever written.
TEST(Shop, EveryMemberWritesItsOwnSlotsKeysAndPaysInTheSameGroup) {
    constexpr std::int32_t kStart = 10000;
    for (int k = 1; k <= kSlots; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        Disk disk;
        disk.values["Cash"] = kStart;
        ShopScene g(disk, k);
        // Drops what the start-up may have written, so the groups hold presses only. The values
        // stay, so a stray key from the start-up would still be caught at the end.
        disk.groups.clear();
        std::int32_t cash = kStart;
        // Cash is in the set from the start because the test seeds it. The rest is added as the
        // presses are made.
        std::set<std::string> written = {"Cash"};
        for (const Press& p : pressesFor(k)) {
            SCOPED_TRACE(p.op);
            // Taken before the press, so that exactly one new group can be asked for afterwards.
            const std::size_t before = disk.groups.size();
            ASSERT_TRUE(g.call(p.op)) << "no such operation";
            cash -= p.price;
            EXPECT_EQ(saved(disk, "Cash"), cash);
            EXPECT_EQ(g.wallet->Money, cash);
            std::set<std::string> keys;
            for (const auto& [key, value] : p.writes) {
                EXPECT_EQ(saved(disk, key), value) << key;
                keys.insert(key);
                written.insert(key);
            }
            // The item and the new balance must arrive in a single group, otherwise an
            // interruption between two writes could take the money without delivering. Free
            // presses are not held to a number of groups.
            if (p.price > 0) {
                ASSERT_EQ(disk.groups.size(), before + 1) << "paid and delivered in one group";
                keys.insert("Cash");
                EXPECT_EQ(std::set<std::string>(disk.groups.back().begin(), disk.groups.back().end()), keys);
            }
        }
        std::set<std::string> onDisk;
        for (const auto& entry : disk.values) onDisk.insert(entry.first);
        // Comparing the whole set of keys also catches one written under another slot's name,
        // which the checks on single keys would miss.
        EXPECT_EQ(onDisk, written);
        // Another member's tint names are not this member's.
        if (k >= 6) {
            EXPECT_FALSE(g.call("SetWindows50"));
        }
    }
}

TEST(Shop, PaidChoicesNeedTheSavedBalanceAndAreChargedOnEveryPress) {
    // A value of 0 means that nothing was saved, and left is the balance that both the disk and
    // the wallet must show. The cases sit on the edge of a price: 150 buys ECU 1 and leaves 0,
    // while 149 buys nothing and stays 149. Two presses of one colour take 200 down to 0, so
    // owning it already gives no discount.
    const struct {
        const char* what;
        std::int32_t cash;
        const char* op;
        int presses;
        const char* key;
        std::int32_t value, left;
    } cases[] = {
        {"150 buys ECU 1", 150, "UpgradeECU1", 1, "ecu1", 1, 0},
        {"149 buys nothing", 149, "UpgradeECU1", 1, "ecu1", 0, 149},
        {"colour at 100, then again at 0", 100, "SetColorRed_Car", 2, "CarColor1", 6, 0},
        {"colour at 99", 99, "SetColorRed_Car", 1, "CarColor1", 0, 99},
        {"the same colour is charged again", 200, "SetColorRed_Car", 2, "CarColor1", 6, 0},
        {"tint at 99", 99, "SetWindows50", 1, "Windows1", 0, 99},
        {"clear windows at 0", 0, "SetWindows0", 1, "Windows1", 1, 0},
        {"horn 4 at 199", 199, "SetCar1Horn4", 1, "Car1Horn", 0, 199},
        {"horn 4 at 200", 200, "SetCar1Horn4", 1, "Car1Horn", 4, 0},
        {"a horn is bought each time", 400, "SetCar1Horn4", 2, "Car1Horn", 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Disk for each case keeps one purchase from paying for or hiding the next.
        Disk disk;
        disk.values["Cash"] = c.cash;
        ShopScene g(disk, 1);
        for (int i = 0; i < c.presses; ++i) g.call(c.op);
        EXPECT_EQ(saved(disk, c.key), c.value);
        EXPECT_EQ(saved(disk, "Cash"), c.left);
        EXPECT_EQ(g.wallet->Money, c.left);
    }
    Disk disk;
    disk.values["Cash"] = 200;
    ShopScene g(disk, 1);
    // Buying also moves the marker: horn 4 gets it, and the other four must be without one.
    g.call("SetCar1Horn4");
    EXPECT_TRUE(g.shown("ColorChanger1/Horn4Selected"));
    for (int h : {1, 2, 3, 5}) EXPECT_FALSE(g.shown("ColorChanger1/Horn" + std::to_string(h) + "Selected"));
}

// The balance of 5000 would cover these purchases, so it is the missing wallet that stops them.
// The conversion is free and stops for want of the beacon, before its keys are written.
TEST(Shop, WithoutItsPartnerAnOperationStopsAtThatCall) {
    Disk disk;
    disk.values["Cash"] = 5000;
    ShopScene g(disk, 3, Partners{.wallet = false, .beacon = false});
    for (const char* op :
         {"SetColorRed_Car", "SetWindows300", "SetCar3Horn2", "UpgradeECU1", "MakePoliceCar"})
        g.call(op);
    // The fixture's shop colours have 0.2 in green, so a material of all ones cannot have been
    // painted with one of them.
    EXPECT_EQ(g.carMat->color, glm::vec4(1.0f)) << "nothing paid, nothing painted";
    for (const char* key : {"CarColor3", "Windows3", "Car3Horn", "ecu3", "Car3Police", "Car3PoliceActive"})
        EXPECT_EQ(saved(disk, key), 0) << key;
    // The conversion did not go through, so its button has to remain on offer.
    EXPECT_TRUE(g.shown("ColorChanger3/MakePoliceCar3But"));
    // The switch-off writes its key before it reaches for the beacon.
    disk.values["Car3PoliceActive"] = 1;
    ShopScene again(disk, 3, Partners{.wallet = false, .beacon = false});
    again.call("DisablePolice");
    EXPECT_EQ(saved(disk, "Car3PoliceActive"), 0);
    // Car3Police is still 0, and a car that was never converted does not get the panel.
    EXPECT_FALSE(again.shown("PolicePanel"));
}

TEST(Shop, AFullUpgradeIsMarkedOnTheLastBuyAndComesBackAfterARestart) {
    Disk disk;
    // Exactly what the twelve upgrades cost together, so the last buy is affordable only if none
    // before it was overcharged, and the balance must end at 0.
    disk.values["Cash"] = 2250;
    {
        ShopScene g(disk, 1);
        for (auto [op, text] : kCategories)
            EXPECT_EQ(g.text(std::string("ColorChanger1/Upgrade") + op + "LevelText"),
                      std::string(text) + " - LEVEL 0");
        for (const char* cat : {"ECU", "Turbo", "Brakes", "Exhaust"})
            for (int level = 1; level <= 3; ++level) {
                // Checked before each buy, the twelfth included, so eleven upgrades must not be
                // enough to set the mark.
                EXPECT_EQ(saved(disk, "Car1MaxUpgraded"), 0);
                g.call(std::string("Upgrade") + cat + std::to_string(level));
            }
        EXPECT_EQ(saved(disk, "Car1MaxUpgraded"), 1);
        EXPECT_EQ(saved(disk, "Cash"), 0);
        EXPECT_EQ(g.wallet->Money, 0);
        EXPECT_EQ(g.text("ColorChanger1/UpgradeExhaustLevelText"), "EXHAUST - LEVEL 3");
    }
    // The first fixture is gone by now, so the levels can only come from the Disk.
    ShopScene restarted(disk, 1);
    for (auto [op, text] : kCategories) {
        EXPECT_EQ(restarted.text(std::string("ColorChanger1/Upgrade") + op + "LevelText"),
                  std::string(text) + " - LEVEL 3");
        // The fixture starts with these buttons shown, so finding them hidden proves that the shop
        // hid them at start-up.
        for (int level = 1; level <= 3; ++level)
            EXPECT_FALSE(
                restarted.shown(std::string("ColorChanger1/Upgrade") + op + std::to_string(level) + "But"));
    }
}

TEST(Shop, ATabOffersOnlyTheNextLevelOfItsCategory) {
    Disk disk;
    // Turbo at level 2 has one step left and ECU at level 3 has none. Brakes and Exhaust have no
    // key and count as level 0.
    disk.values["turbo5"] = 2;
    disk.values["ecu5"] = 3;
    ShopScene g(disk, 5);
    g.call("Select_UpgradeTurbo");
    for (const char* cat : {"ECU", "Turbo", "Brakes", "Exhaust"})
        for (int level = 1; level <= 3; ++level) {
            const std::string name = std::string("Upgrade") + cat + std::to_string(level) + "But";
            // Of the twelve buy buttons just one may show: turbo is at 2, so the next is level 3.
            // Those of the other categories must be hidden too.
            EXPECT_EQ(g.shown("ColorChanger5/" + name), name == "UpgradeTurbo3But") << name;
        }
    EXPECT_TRUE(g.object("ColorChanger5/UpgradeTurboPanelButton").getComponent<Button>()->selected);
    // Changing tabs has to clear the old one: the turbo offer goes, its tab is no longer selected,
    // and brakes at level 0 offers level 1.
    g.call("Select_UpgradeBrakes");
    EXPECT_TRUE(g.shown("ColorChanger5/UpgradeBrakes1But"));
    EXPECT_FALSE(g.shown("ColorChanger5/UpgradeTurbo3But"));
    EXPECT_FALSE(g.object("ColorChanger5/UpgradeTurboPanelButton").getComponent<Button>()->selected);
    // At level 3 the tab leaves its buttons as they were.
    g.call("Select_UpgradeECU");
    EXPECT_FALSE(g.shown("ColorChanger5/UpgradeECU3But"));
}

TEST(Shop, APoliceConversionIsFreeAndOnlyItsEquipmentSwitchesOff) {
    Disk disk;
    // An empty wallet shows that the conversion costs nothing, and the balance is still 0 at the
    // end.
    disk.values["Cash"] = 0;
    {
        ShopScene g(disk, 3);
        // One press has to reach all the partners: both keys, the beacon, the siren, the panel
        // with its off control, and the shop's own button.
        g.call("MakePoliceCar");
        EXPECT_EQ(saved(disk, "Car3Police"), 1);
        EXPECT_EQ(saved(disk, "Car3PoliceActive"), 1);
        EXPECT_TRUE(g.shown("Car/Girofar"));
        EXPECT_EQ(g.siren->sirenMode, CarSiren::SirenMode::On);
        EXPECT_TRUE(g.shown("PolicePanel"));
        EXPECT_TRUE(g.shown("PoliceOFF"));
        EXPECT_FALSE(g.shown("PoliceON"));
        EXPECT_FALSE(g.shown("ColorChanger3/MakePoliceCar3But"));
        g.call("DisablePolice");
        // Only the active key goes back to 0. The car stays a police car, which is why its
        // conversion button does not return after a restart.
        EXPECT_EQ(saved(disk, "Car3Police"), 1);
        EXPECT_EQ(saved(disk, "Car3PoliceActive"), 0);
        EXPECT_FALSE(g.shown("Car/Girofar"));
        EXPECT_EQ(g.siren->sirenMode, CarSiren::SirenMode::Off);
        EXPECT_TRUE(g.shown("PoliceON"));
        EXPECT_FALSE(g.shown("PoliceOFF"));
        EXPECT_EQ(saved(disk, "Cash"), 0);
    }
    ShopScene restarted(disk, 3);
    EXPECT_FALSE(restarted.shown("ColorChanger3/MakePoliceCar3But"));
    EXPECT_FALSE(restarted.shown("Car/Girofar"));
    // The operation still works by name although its button is hidden, and sets the active key to
    // 1 again for the next start.
    restarted.call("MakePoliceCar");
    ShopScene onAgain(disk, 3);
    EXPECT_TRUE(onAgain.shown("Car/Girofar")) << "the equipment comes back on with the shop";
}

// Start-up and refresh treat the two controls differently. Start-up shows the one that applies and
// leaves the other as the scene had it, while CheckPol also hides the one that does not apply.
TEST(Shop, ThePolicePanelStartsByShowingAndOnlyTheRefreshHides) {
    struct Case {
        const char* what;
        std::int32_t police, active;
        bool panel, on, off;  // after the start-up, with PoliceON shown by the scene
        bool onAfterRefresh, offAfterRefresh;
    };
    // The second case shows the difference: PoliceON is shown by the scene and PoliceOFF is added
    // at start-up, so both are visible until the refresh hides PoliceON. In the last case an
    // active value of 2 counts as off, because only 1 means on.
    const Case cases[] = {
        {"never converted", 0, 0, false, true, false, true, false},
        {"converted, on", 1, 1, true, true, true, false, true},
        {"converted, off", 1, 0, true, true, false, true, false},
        {"an active value other than 0 or 1", 1, 2, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Disk disk;
        disk.values["Car7Police"] = c.police;
        disk.values["Car7PoliceActive"] = c.active;
        ShopScene g(disk, 7, Partners{.policeOnShown = true});
        EXPECT_EQ(g.shown("PolicePanel"), c.panel);
        EXPECT_EQ(g.shown("PoliceON"), c.on);
        EXPECT_EQ(g.shown("PoliceOFF"), c.off);
        // Run after the start-up state has been checked, since it changes the controls. The panel
        // itself must come out as it was.
        g.panel->CheckPol();
        EXPECT_EQ(g.shown("PolicePanel"), c.panel);
        EXPECT_EQ(g.shown("PoliceON"), c.onAfterRefresh);
        EXPECT_EQ(g.shown("PoliceOFF"), c.offAfterRefresh);
    }
}

// The trigger is given its two controls but no siren, so it has to reach the car's siren by
// itself. Each call hides the control that was pressed and shows its opposite, leaving the player
// one choice at a time.
TEST(Shop, TheSirenControlsSwapAndDriveTheSiren) {
    Disk disk;
    ShopScene g(disk, 1);
    GameObject& hud = g.scene().createObject("Hud");
    auto& trigger = hud.addComponent<SirenTrigger>();
    trigger.sirenon = ObjectRef(g.scene().createObject("sirenon", &hud));
    trigger.sirenoff = ObjectRef(g.scene().createObject("sirenoff", &hud));
    trigger.SirenOn();
    EXPECT_FALSE(g.shown("Hud/sirenon"));
    EXPECT_TRUE(g.shown("Hud/sirenoff"));
    EXPECT_EQ(g.siren->sirenMode, CarSiren::SirenMode::On);
    trigger.SirenOff();
    EXPECT_TRUE(g.shown("Hud/sirenon"));
    EXPECT_FALSE(g.shown("Hud/sirenoff"));
    EXPECT_EQ(g.siren->sirenMode, CarSiren::SirenMode::Off);
}

// The look comes back in a fixed order, so a paintjob returns on white over a later colour, and
// a removed paintjob gives the saved colour back.
TEST(Shop, TheLookComesBackAsSavedWithThePaintjobOnWhite) {
    Disk disk;
    disk.values["Cash"] = 1000;
    {
        ShopScene g(disk, 2);
        for (const char* op :
             {"SetPaintjob3", "SetColorBlue_Car", "SetColorPink_Rims", "SetWindows200", "SetMatte"})
            g.call(op);
        // Within the session the later press wins, so blue lies over paintjob 3. The next start
        // must not repeat this mix.
        EXPECT_EQ(g.carMat->mainTexture, g.paintjobs[3]);
        EXPECT_EQ(g.carMat->color, ShopScene::color(ShopColor::Blue));
        EXPECT_EQ(saved(disk, "PaintJobCar2"), 3);
    }
    {
        ShopScene g(disk, 2);
        EXPECT_EQ(g.carMat->mainTexture, g.paintjobs[3]);
        // The saved colour is still blue, but a restored paintjob is laid on white so that its
        // texture is not tinted.
        EXPECT_EQ(g.carMat->color, ShopScene::color(ShopColor::White));
        EXPECT_EQ(g.rimsMat->color, ShopScene::color(ShopColor::Pink));
        // SetWindows200 is the dark tint of slot 2, from 2 * 100.
        EXPECT_EQ(g.windowsMat->color, ShopScene::tint(Tint::Dark));
        EXPECT_FLOAT_EQ(g.carMat->glossiness, 0.0f);
        g.call("SetNOPaintjob");
        EXPECT_EQ(g.carMat->mainTexture, nullptr);
        // Removing the paintjob clears the texture and leaves the white in place. The saved blue
        // is applied at the next start, which the third fixture shows.
        EXPECT_EQ(g.carMat->color, ShopScene::color(ShopColor::White));
    }
    ShopScene g(disk, 2);
    EXPECT_EQ(g.carMat->mainTexture, nullptr);
    EXPECT_EQ(g.carMat->color, ShopScene::color(ShopColor::Blue));
}

TEST(Shop, HornPagesShowTheChosenMarkerOrTheBuyControl) {
    Disk disk;
    // Horn 2 is the saved choice, so page 2 must show its marker and page 3 must offer to sell.
    disk.values["Car1Horn"] = 2;
    ShopScene g(disk, 1);
    g.call("NextHorn2");
    EXPECT_TRUE(g.shown("ColorChanger1/Horn2Selected"));
    EXPECT_FALSE(g.shown("ColorChanger1/BuyHorn2Button"));
    // Turning the page has to clear what the last one showed, or the marker of horn 2 would remain
    // beside the buy button of horn 3.
    g.call("NextHorn3");
    EXPECT_FALSE(g.shown("ColorChanger1/Horn2Selected"));
    EXPECT_TRUE(g.shown("ColorChanger1/BuyHorn3Button"));
    g.call("BackHorn2");
    EXPECT_FALSE(g.shown("ColorChanger1/BuyHorn3Button"));
    EXPECT_TRUE(g.shown("ColorChanger1/Horn2Selected"));
    // Page 1 has no buy button, and its marker stays hidden because horn 2 is chosen, so neither
    // sign may appear.
    g.call("BackHorn1");
    EXPECT_FALSE(g.shown("ColorChanger1/Horn2Selected"));
    EXPECT_FALSE(g.shown("ColorChanger1/Horn1Selected")) << "horn 1 is not the chosen one";
}
