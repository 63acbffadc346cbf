/*
 * Checks that the garage's shops are wired to the right slot and that what they change reaches the
 * driven car. A table of object paths and operation names is built for a slot and compared with
 * the buttons in the loaded scene, then the shop's own references and materials are compared with
 * that slot's objects. Further tests move between scene 0, the garage, and scene 1, the drive,
 * within one Game, because the car materials are shared per engine and outlive a scene. The last
 * ones play the panels through a script and check the siren switches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ui_kit.h"
#include "customisation/color_changer.h"
#include "customisation/police_panel.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"
#include "scenes/car_template.h"
#include "support/game_harness.h"

using namespace gd;
using gd::test::Game;

namespace {

// One row of the expected wiring. Both texts may hold the slot marker until shopControls fills it
// in.
struct Control {
    std::string path;  ///< under the scene, with the slot written as {k}
    std::string op;    ///< the operation its button calls, {k} as well
};

// Replaces every marker, not just the first: with k = 2, "TuningPanel{k}/MakePoliceCar{k}But"
// becomes "TuningPanel2/MakePoliceCar2But". Searching again from the start ends because the digits
// put in never form a new marker.
std::string withSlot(std::string text, int k) {
    for (auto at = text.find("{k}"); at != std::string::npos; at = text.find("{k}"))
        text.replace(at, 3, std::to_string(k));
    return text;
}

// Every control of one slot's shop, where a script reaches it, and what it calls.
std::vector<Control> shopControls(int k) {
    // The names of the two darker tints depend on the slot, so they come from shopNames(k).
    // Dropping the first three characters of the operation's name gives the name of its object.
    std::vector<Control> c = {
        {"TuningPanel{k}/MakePoliceCar{k}But", "MakePoliceCar"},
        {"TuningPanel{k}/PolicePanel/PoliceON", "MakePoliceCar"},
        {"TuningPanel{k}/PolicePanel/PoliceOFF", "DisablePolice"},
        {"ColorChanger{k}/Windows0", "SetWindows0"},
        {"ColorChanger{k}/" + std::string(shopNames(k).tintMedium).substr(3), shopNames(k).tintMedium},
        {"ColorChanger{k}/" + std::string(shopNames(k).tintDark).substr(3), shopNames(k).tintDark},
        {"ColorChanger{k}/NoPaintjob", "SetNOPaintjob"},
        {"ColorChanger{k}/Glossy", "SetGlossy"},
        {"ColorChanger{k}/Matte", "SetMatte"},
        {"ColorChanger{k}/NoLed", "SetNOLED"},
        {"ColorChanger{k}/ChooseHorn1Button", "SetCar{k}Horn1"},
    };
    for (const char* cat : {"ECU", "Turbo", "Brakes", "Exhaust"}) {
        c.push_back({"TuningPanel{k}/Upgrade" + std::string(cat) + "PanelButton",
                     "Select_Upgrade" + std::string(cat)});
        // Levels count from 1, so the first ECU button is UpgradeECU1But and calls UpgradeECU1.
        for (int l = 1; l <= kTuningLevels; ++l) {
            const std::string op = "Upgrade" + std::string(cat) + std::to_string(l);
            c.push_back({"TuningPanel{k}/" + op + "But", op});
        }
    }
    // Colours count from 1 as well, so entry 0 of the name table is skipped.
    for (int i = 1; i <= kShopColors; ++i) {
        const std::string colour = kShopColorNames[static_cast<std::size_t>(i)];
        c.push_back({"ColorChanger{k}/Car" + colour, "SetColor" + colour + "_Car"});
        c.push_back({"ColorChanger{k}/Rims" + colour, "SetColor" + colour + "_Rims"});
    }
    for (int j = 1; j <= kPaintjobs; ++j)
        c.push_back({"ColorChanger{k}/Paintjob" + std::to_string(j), "SetPaintjob" + std::to_string(j)});
    // These operations say Car1 in every slot. They hold no marker, so withSlot leaves them as
    // they are.
    for (int j = 1; j <= 5; ++j)
        c.push_back({"ColorChanger{k}/Led" + std::to_string(j), "SetCar1Led" + std::to_string(j)});
    // Horn 1 has its own row above, so this starts at 2. Each step adds the way forward to page h
    // and the way back to page h - 1: for h = 2 that is NextHorn2 and BackHorn1.
    for (int h = 2; h <= kHorns; ++h) {
        const std::string n = std::to_string(h);
        c.push_back({"ColorChanger{k}/BuyHorn" + n + "Button", "SetCar{k}Horn" + n});
        c.push_back({"ColorChanger{k}/NextHorn" + n, "NextHorn" + n});
        c.push_back({"ColorChanger{k}/BackHorn" + std::to_string(h - 1), "BackHorn" + std::to_string(h - 1)});
    }
    for (Control& each : c) {
        each.path = withSlot(each.path, k);
        each.op = withSlot(each.op, k);
    }
    return c;
}

class ShopControls : public ::testing::TestWithParam<int> {};

TEST_P(ShopControls, EveryControlIsWhereScriptsLookAndCallsItsShopsOperation) {
    const int k = GetParam();
    Game g;
    g.open(0);
    Scene& s = g.scene();
    GameObject* shopObject = s.find("ColorChanger" + std::to_string(k));
    ASSERT_TRUE(shopObject);
    auto* shop = shopObject->getComponent<ColorChanger>();
    ASSERT_TRUE(shop);
    // Each slot's shop is registered as a type of its own, so an operation has to exist under this
    // slot's type name.
    const TypeDesc* shopType = g.engine.types().find("ColorChanger" + std::to_string(k));
    ASSERT_TRUE(shopType);
    for (const Control& c : shopControls(k)) {
        SCOPED_TRACE(c.path);
        GameObject* o = s.find(c.path);
        ASSERT_TRUE(o);
        auto* button = o->getComponent<Button>();
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->boundTo(c.op)) << c.op;
        EXPECT_TRUE(shopType->op(c.op)) << c.op << " is no operation of the shop";
        // Names such as SetMatte are the same in every slot, so a matching name is not enough: the
        // binding must also point at this slot's shop object.
        for (const Binding& b : button->onClick)
            if (b.opName() == c.op) {
                EXPECT_EQ(b.target(), shop) << "bound to another slot's shop";
            }
    }
}

TEST_P(ShopControls, TheShopHoldsItsPanelsControlsAndTheSlotsCarMaterials) {
    const int k = GetParam();
    const std::string sk = std::to_string(k);
    Game g;
    g.open(0);
    Scene& s = g.scene();
    auto* shop = s.find("ColorChanger" + sk)->getComponent<ColorChanger>();
    EXPECT_EQ(shop->LevelText[0].get(), s.find("TuningPanel" + sk + "/UpgradeECULevelText"));
    // The first index is the category counted from 0 (ECU, Turbo, Brakes, Exhaust), the second the
    // level counted from 1, so [2][3] is the third brakes button.
    EXPECT_EQ(shop->UpgradeBut[2][3].get(), s.find("TuningPanel" + sk + "/UpgradeBrakes3But"));
    EXPECT_EQ(shop->PolicePanel.get(), s.find("TuningPanel" + sk + "/PolicePanel"));
    EXPECT_EQ(shop->HornSelected[3].get(), s.find("ColorChanger" + sk + "/Horn3Selected"));
    EXPECT_EQ(shop->BuyHornButton[3].get(), s.find("ColorChanger" + sk + "/BuyHorn3Button"));
    for (int h = 1; h <= kHorns; ++h) EXPECT_TRUE(shop->Horn[static_cast<std::size_t>(h)].get()) << h;
    for (int j = 1; j <= kPaintjobs; ++j) EXPECT_TRUE(shop->Paintjob[static_cast<std::size_t>(j)]) << j;
    // Pointers are compared here, not colours: the shop must hold the very materials the slot's
    // car is drawn with, or a change of paint would not show on it.
    const CarMaterialSet& mats = carMaterials(g.engine, k);
    EXPECT_EQ(shop->CarMat, mats.body);
    EXPECT_EQ(shop->RimsMat, mats.rims);
    EXPECT_EQ(shop->WindowsMat, mats.windows);
    EXPECT_NE(shop->colors[1], shop->colors[2]);
    EXPECT_LT(shop->tints[3].r + shop->tints[3].g + shop->tints[3].b, 0.1f) << "the dark tint is near-black";

    // The panel's refresher carries this slot's key names; the buy buttons and the police
    // panel wait hidden for the tabs and the conversion.
    GameObject* panel = s.find("TuningPanel" + sk);
    auto* check = panel->getComponent<CheckPolice>();
    ASSERT_TRUE(check);
    // The fields say Car1 in every slot, but their values follow the slot: for slot 5 this one
    // holds "Car5Police".
    EXPECT_EQ(check->Car1Police, "Car" + sk + "Police");
    EXPECT_EQ(check->Car1PoliceActive, "Car" + sk + "PoliceActive");
    EXPECT_EQ(check->PoliceOFF.get(), shop->PoliceOFF.get());
    EXPECT_FALSE(s.find("TuningPanel" + sk + "/UpgradeECU1But")->activeSelf());
    EXPECT_FALSE(shop->PolicePanel.get()->activeSelf());
}

// With a slot other than 1, a path or target left fixed to slot 1 makes the tests fail.
INSTANTIATE_TEST_SUITE_P(TwoSlots, ShopControls, ::testing::Values(2, 5));

// The garage and the drive draw each car with one set of materials per run.
TEST(SharedCarMaterials, TheGaragesChoiceIsWhatTheDrivenCarWears) {
    Game g;
    g.store->SetInt("carsel", 1);
    g.open(0);  // on slot 1, whose shop shows and restores
    auto* shop = g.scene().find("ColorChanger1")->getComponent<ColorChanger>();
    // Holding a reference keeps the material alive across the scene change and beside the second
    // Game, so its address cannot be reused and the pointer comparisons below stay meaningful.
    const std::shared_ptr<Material> paint = shop->CarMat;
    const glm::vec4 green = shop->colors[static_cast<std::size_t>(ShopColor::Green)];
    paint->color = green;
    g.open(1);
    GameObject* car = g.scene().findWithTag("Player");
    ASSERT_TRUE(car);
    auto* body = car->findChild("Body")->getComponent<MeshRenderer>();
    EXPECT_EQ(body->materials[0], paint);
    EXPECT_EQ(body->materials[0]->color, green);
    EXPECT_FALSE(g.scene().find("SavedLook/SavedLook1")) << "the garage's shop restored it already";

    Game other;  // another run starts from the catalogue's paint
    EXPECT_NE(carMaterials(other.engine, 1).body, paint);
}

// Scene 1 is opened first, so no garage shop has restored slot 4 yet. The drive then has to bring
// a restorer object with a shop for that slot, working on the shared materials and marking them as
// restored.
TEST(SharedCarMaterials, ADriveWithoutTheGarageRestoresTheSavedLookThroughTheSlotsShop) {
    Game g;
    g.store->SetInt("carsel", 4);
    g.open(1);
    GameObject* restorer = g.scene().find("SavedLook/SavedLook4");
    ASSERT_TRUE(restorer);
    auto* shop = restorer->getComponent<ColorChanger>();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->slot, 4);
    EXPECT_EQ(shop->CarMat, carMaterials(g.engine, 4).body);
    EXPECT_TRUE(carMaterials(g.engine, 4).restored);
    g.open(1);  // a second drive in the same run does not restore over the live look again
    EXPECT_FALSE(g.scene().find("SavedLook/SavedLook4"));
}

}  // namespace

namespace {

// PAINT and TUNING share the place of the information panel: one of the three shows at a time,
// and leaving the slot closes the pages.
TEST(ShopPanels, OnePanelOpensAtATimeAndTheTabsTurnThePages) {
    Game g;
    g.open(0);
    // The script returns 0 only if its expectations hold. Pressing the button of an open panel
    // closes it and brings CarInfo1 back, while pressing the other button swaps the two panels.
    // The last part leaves PAINT open, goes to the second vehicle and returns, and must find the
    // panel closed.
    EXPECT_EQ(g.script(R"(
press OpenCloseTuningCarPanel
wait 0.5
press OpenClosePaintPanel
expect-shown ColorChanger1/PaintPanel
expect-hidden TuningPanel1
expect-hidden CarInfo1
expect-shown ColorChanger1/CarColors
press ShowPage4
expect-shown ColorChanger1/Paintjobs
expect-hidden ColorChanger1/CarColors
press ShowPage7
expect-shown ColorChanger1/HornPage1
press NextHorn2
expect-shown ColorChanger1/HornPage2
expect-hidden ColorChanger1/HornPage1
press BackHorn1
expect-shown ColorChanger1/HornPage1
press OpenCloseTuningCarPanel
expect-hidden ColorChanger1/PaintPanel
expect-shown TuningPanel1
press OpenClosePaintPanel
expect-hidden TuningPanel1
press OpenClosePaintPanel
expect-hidden ColorChanger1/PaintPanel
expect-shown CarInfo1
press OpenClosePaintPanel
set locked2 int 1
press Next2Vehicle
frames 2
press Back1Vehicle
frames 2
expect-hidden ColorChanger1/PaintPanel
expect-shown CarInfo1
)"),
              0)
        << g.err.str();
}

// The siren switches show on the driving screen only for a car whose police equipment is on;
// the car starts with its siren on, so the off switch shows first.
TEST(SirenControls, ShowOnlyForAPoliceCarOffSwitchFirst) {
    // Car2Police is 1 in both rounds, so only Car2PoliceActive decides whether the controls show.
    for (const int active : {0, 1}) {
        SCOPED_TRACE(active);
        Game g;
        g.store->SetInt("carsel", 2);
        g.store->SetInt("Car2Police", 1);
        g.store->SetInt("Car2PoliceActive", active);
        g.open(1);
        g.frames(2);
        GameObject* controls = g.scene().find("SirenControls");
        ASSERT_TRUE(controls);
        EXPECT_EQ(controls->activeInHierarchy(), active == 1);
        // The switches sit under controls that are hidden in this round, so their own state is
        // checked only in the active one.
        if (!active) continue;
        auto* trigger = controls->getComponent<SirenTrigger>();
        ASSERT_TRUE(trigger);
        ASSERT_TRUE(trigger->sirenon.get() && trigger->sirenoff.get());
        EXPECT_TRUE(trigger->sirenoff.get()->activeInHierarchy());
        EXPECT_FALSE(trigger->sirenon.get()->activeInHierarchy());
        EXPECT_TRUE(ui::buttonOf(*trigger->sirenon.get()).boundTo("SirenOn"));
        EXPECT_TRUE(ui::buttonOf(*trigger->sirenoff.get()).boundTo("SirenOff"));
    }
}

}  // namespace
