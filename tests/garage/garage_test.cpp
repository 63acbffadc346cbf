/*
 * Plays the garage through a headless game: a test seeds the save, opens the scene, presses
 * controls by operation name, script or window pixel, and then checks the scene, the store and the
 * adverts. The save has to be written before the scene is opened, because the garage takes its
 * starting slot, unlocks and balance from it. One check of the whole view is repeated after each
 * random press, while the other tests cover the tuning panel, the screens shown after driving off,
 * price colours, layout and contrast.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cars/car_catalogue.h"
#include "customisation/vehicle_controller.h"
#include "garage/car_select_menu.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "state/cash.h"
#include "support/game_harness.h"

using namespace gd;
using gd::test::Game;

namespace {

bool shown(Scene& s, const std::string& name) {
    // A missing object counts as hidden, so a misspelt name fails only where the object is
    // expected to be shown.
    GameObject* o = s.find(name);
    return o && o->activeInHierarchy();
}

// The view of slot k: the one car copy at the spawn point, and exactly slot k's controls.
::testing::AssertionResult viewOfSlot(Game& g) {
    Scene& s = g.scene();
    auto* menu = s.first<CarSelectMenu>();
    auto* cash = s.first<Cash>();
    if (!menu || !cash) return ::testing::AssertionFailure() << "no garage";
    // A view of 0 means that no slot was chosen yet, and the garage then shows slot 1.
    const int k = menu->CarSelView == 0 ? 1 : menu->CarSelView;
    auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure() << "slot " << k << ": " << what;
    };
    GameObject* car = menu->obj.get();
    if (!car || car->name() != "Vehicle" + std::to_string(k))
        return fail("the displayed copy is not Vehicle" + std::to_string(k));
    if (glm::length(car->position() - s.find("SpawnPos")->position()) > 1e-4f)
        return fail("the copy is not at SpawnPos");
    int copies = 0;
    for (GameObject* r : s.roots())
        if (r->name().rfind("Vehicle", 0) == 0) ++copies;
    // Changing slots has to remove the previous copy, otherwise two cars would stand on the same
    // spot.
    if (copies != 1) return fail(std::to_string(copies) + " car copies");
    for (int j = 1; j <= kSlots; ++j) {
        const std::string sj = std::to_string(j);
        const bool here = j == k;
        // A value of 1 in locked means the slot is unlocked; slot 1 is open whatever the array
        // holds.
        const bool open = j == 1 || menu->locked[j] == 1;
        if (shown(s, "CarInfo" + sj) != here) return fail("CarInfo" + sj);
        if (shown(s, "ColorChanger" + sj) != here) return fail("ColorChanger" + sj);
        if (shown(s, "Select" + sj) != (here && open)) return fail("Select" + sj);
        if (shown(s, "TuningBut" + sj) != (here && open)) return fail("TuningBut" + sj);
        if (j >= 2 && shown(s, "Locked" + sj) != (here && !open)) return fail("Locked" + sj);
        // Arrows are named after the slot they lead to, so slot 5 shows Next6 and Back4 and no
        // other arrow.
        if (j >= 2 && shown(s, "Next" + sj) != (j == k + 1)) return fail("Next" + sj);
        if (j <= 12 && shown(s, "Back" + sj) != (j == k - 1)) return fail("Back" + sj);
        if (shown(s, "TuningPanel" + sj)) return fail("TuningPanel" + sj + " open");
    }
    if (g.store->GetInt("Cash") != cash->Money) return fail("\"Cash\" and Money disagree");
    return ::testing::AssertionSuccess();
}

bool isBrowserOp(const std::string& op) {
    // Operations are matched by prefix because most carry a slot number. The tuning toggle is left
    // out on purpose: viewOfSlot treats an open tuning panel as a failure.
    for (const char* p : {"Next", "Back", "BuyVehicle", "PlayVeh", "UnlockVeh2", "FreeCash"})
        if (op.rfind(p, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(Garage, ThousandRandomPressesKeepTheViewOfTheDisplayedSlot) {
    // The fixed seed makes a failing press repeatable. At up to 100 presses per save, the 1000
    // presses are spread over ten different saves.
    std::mt19937 rng(20261223);
    int presses = 0;
    for (int save = 0; presses < 1000; ++save) {
        Game g;
        const std::int32_t cashChoices[] = {0, 999, 1000, 16000, 70000, 250000};
        g.store->SetInt("Cash", cashChoices[rng() % 6]);
        for (int k = 2; k <= kSlots; ++k)
            if (rng() % 3 == 0) g.store->SetInt("locked" + std::to_string(k), 1);
        // The range runs from 0 to kSlots inclusive, so a save without a chosen slot is tried as
        // well.
        g.store->SetInt("carselview", static_cast<int>(rng() % (kSlots + 1)));
        g.open();
        ASSERT_TRUE(viewOfSlot(g)) << "on opening, save " << save;
        for (int i = 0; i < 100 && presses < 1000; ++i, ++presses) {
            // The list is built again for each press, since the last one may have changed which
            // buttons can be used or reloaded the scene.
            std::vector<Button*> controls;
            for (Button* b : g.scene().all<Button>())
                if (b->interactable && !b->onClick.empty() && isBrowserOp(b->onClick[0].opName()))
                    controls.push_back(b);
            ASSERT_FALSE(controls.empty());
            Button* b = controls[rng() % controls.size()];
            // The name is copied before the click because it is still needed after frames that can
            // replace the scene and its buttons.
            const std::string op = b->onClick[0].opName();
            b->click();
            if (g.ads.showing()) {
                // An advert may be watched, skipped or fail, and the view has to be consistent
                // after each of these endings.
                const int end = static_cast<int>(rng() % 3);
                end == 0 ? g.ads.complete() : end == 1 ? g.ads.skip() : g.ads.fail();
            }
            g.frames(1);
            if (op.rfind("PlayVeh", 0) == 0) {
                // The slot number follows the seven letters of the prefix, so PlayVeh12 must store
                // 12.
                EXPECT_EQ(g.store->GetInt("carsel"), std::stoi(op.substr(7)));
                // 240 frames outlast both the black screen and the loading screen; the garage is
                // then opened again so that the next check finds its menu.
                g.frames(240);
                ASSERT_EQ(g.scene().name(), "Gameplay");
                g.open(0);
            }
            ASSERT_TRUE(viewOfSlot(g)) << "after " << op << ", press " << presses;
        }
    }
}

TEST(Garage, NavigationClosesAnOpenTuningPanelAndTheToggleKeepsItsState) {
    Game g;
    // Slot 11 has to be unlocked, since a locked slot shows no tuning button. The 0.3 s wait in
    // the script outlasts the toggle's 0.2 s pause. Near the end a press that closes is followed
    // directly by one that must open, so the pause holds back only a press that comes right after
    // an opening.
    g.store->SetInt("locked11", 1);
    g.store->SetInt("carselview", 11);
    g.open();
    ASSERT_EQ(g.script("press OpenCloseTuningCarPanel\n"
                       "expect-shown TuningPanel11\n"
                       "expect-hidden CarInfo11\n"
                       "wait 0.3\n"
                       "press Back10Vehicle\n"
                       "expect-hidden TuningPanel11\n"
                       "press Next11Vehicle\n"
                       "expect-hidden TuningPanel11\n"
                       // The toggle still thinks its panel is open: this press only shows the info.
                       "press OpenCloseTuningCarPanel\n"
                       "expect-hidden TuningPanel11\n"
                       "expect-shown CarInfo11\n"
                       "press OpenCloseTuningCarPanel\n"
                       "expect-shown TuningPanel11\n"
                       // A second press within 0.2 s leaves it open.
                       "press OpenCloseTuningCarPanel\n"
                       "expect-shown TuningPanel11\n"),
              0)
        << g.err.str();
}

namespace {

// A press and release at a window pixel (origin top-left), as the window's input step sends them.
void clickAt(Game& g, glm::vec2 px) {
    const glm::ivec2 window(1920, 1080);
    UiLayout layout;
    UiEventSystem ui;
    // The layout is built from the scene as it is at this moment, so a covering screen takes part
    // in the hit test. Press and release go through the same event system, which makes them one
    // click.
    layout.build(g.scene(), window);
    for (auto kind : {UiEvent::Kind::PointerDown, UiEvent::Kind::PointerUp}) {
        UiEvent e;
        e.kind = kind;
        e.position = px;
        ui.handle(layout, e);
    }
}

}  // namespace

TEST(Garage, TheHandOverScreensTakeTheInputMeantForTheControlsBeneathThem) {
    // Centres of controls on a 1920x1080 window: the > arrow and the free-cash advert.
    const glm::vec2 nextArrow(1920 - 110, 540);
    const glm::vec2 freeCash(1920 - 230, 170);
    const struct {
        const char* what;
        int framesAfterDrive;  // 1: the black screen, 121: the loading screen
        std::function<void(Game&)> input;
    } cases[] = {
        {"two clicks on > on the black screen", 1,
         [&](Game& g) {
             clickAt(g, nextArrow);
             g.frames(1);
             clickAt(g, nextArrow);
         }},
        {"the next key on the black screen", 1, [](Game& g) { ASSERT_EQ(g.script("tap next"), 0); }},
        {"the next key on the loading screen", 121, [](Game& g) { ASSERT_EQ(g.script("tap next"), 0); }},
        {"a click on the free-cash advert on the loading screen", 121,
         [&](Game& g) { clickAt(g, freeCash); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.open();
        ASSERT_EQ(g.script("press PlayVeh1"), 0) << g.err.str();
        g.frames(c.framesAfterDrive);
        // Without one of these screens up, the input would rightly reach the controls and the case
        // would prove nothing.
        ASSERT_TRUE(shown(g.scene(), "BlackScreen") || shown(g.scene(), "LoadingScreen"));
        c.input(g);
        g.frames(1);
        // Views 0 and 1 both stand for slot 1. The stored value must stay 0 too, as moving to the
        // next car would have saved 2.
        EXPECT_LE(g.scene().first<CarSelectMenu>()->CarSelView, 1);
        EXPECT_EQ(g.store->GetInt("carselview"), 0);
        EXPECT_FALSE(g.ads.showing());
    }
    // Once the garage is back the same click reaches the arrow.
    Game g;
    // This is the counterpart to the cases above: it shows that the pixel really lies on the
    // arrow, so the clicks there were stopped by the screens and did not simply miss.
    g.open();
    clickAt(g, nextArrow);
    EXPECT_EQ(g.scene().first<CarSelectMenu>()->CarSelView, 2);
}

TEST(Garage, APriceTheBalanceDoesNotCoverIsDrawnInAWarningColour) {
    const glm::vec4 normal(0.98f, 0.62f, 0.12f, 1.0f);  // the accent every price starts in
    // Slot 2 costs 1000$, slot 13 68000$.
    const struct {
        std::int32_t cash;
        int slot;
        bool warns;
    } cases[] = {{999, 2, true}, {1000, 2, false}, {67999, 13, true}, {250000, 13, false}};
    // A balance equal to the price covers it: at slot 2, 999 warns and 1000 does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cash) + "$ at slot " + std::to_string(c.slot));
        Game g;
        g.store->SetInt("Cash", c.cash);
        g.store->SetInt("carselview", c.slot);
        g.open();
        g.frames(1);
        const Label* price =
            g.scene().find("Locked" + std::to_string(c.slot) + "/PriceText")->getComponent<Label>();
        EXPECT_EQ(price->color != normal, c.warns);
    }
    // The colour follows the balance as it changes.
    Game g;
    // 700 is short of slot 2's price of 1000; the 400 added below makes 1100. The same label is
    // read before and after, without reopening the garage.
    g.store->SetInt("Cash", 700);
    g.store->SetInt("carselview", 2);
    g.open();
    const Label* price = g.scene().find("Locked2/PriceText")->getComponent<Label>();
    g.frames(1);
    EXPECT_NE(price->color, normal);
    ASSERT_EQ(g.script("call Cash Add1000\nframes 1"), 0) << g.err.str();  // +400$
    EXPECT_EQ(price->color, normal);
}

namespace {

bool overlap(const UiBox& a, const UiBox& b) {
    // The comparisons are strict on both axes, so boxes that merely share an edge do not overlap:
    // spans 0 to 10 and 10 to 20 fail the test at 10 < 10.
    return glm::all(glm::lessThan(a.min, b.max)) && glm::all(glm::lessThan(b.min, a.max));
}

// The Rec. 709 weights add up to 1, so black gives 0 and white 1; alpha is ignored.
float luminance(const glm::vec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace

TEST(Garage, AnOpenTuningPanelLeavesTheBackArrowFreeAndKeepsTheCarsName) {
    // Two 16:9 windows and one wider 19.5:9 window, as the panel and the arrow may move closer
    // together when the shape changes.
    for (const glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(2340, 1080)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        Game g;
        g.store->SetInt("locked5", 1);
        g.store->SetInt("carselview", 5);
        g.open();
        ASSERT_EQ(g.script("press OpenCloseTuningCarPanel\nexpect-shown TuningPanel5"), 0) << g.err.str();
        UiLayout layout;
        layout.build(g.scene(), window);
        const UiElement* panel = layout.find(g.scene().find("TuningPanel5"));
        const UiElement* back = layout.find(g.scene().find("Back4"));
        ASSERT_TRUE(panel && back);
        EXPECT_FALSE(overlap(panel->box, back->box));
        bool nameShown = false;
        // The name is looked for by its text, so it may be on any label in the layout.
        for (const UiElement& e : layout.elements())
            if (const Label* l = e.object->getComponent<Label>(); l && l->text == carRecord(5).name)
                nameShown = true;
        EXPECT_TRUE(nameShown);
    }
}

TEST(Garage, EveryButtonOnAPanelStandsOutFromIt) {
    // A face about as dark as the panel beneath it reads as plain text, not as something to press.
    constexpr float kMinContrast = 0.12f;
    Game g;
    g.store->SetInt("carselview", 2);  // the locked strip with BUY and WATCH AD
    g.open();
    int checked = 0;
    for (Button* b : g.scene().all<Button>()) {
        GameObject* parent = b->gameObject().parent();
        const Image* panel = parent ? parent->getComponent<Image>() : nullptr;
        const Image* face = b->gameObject().getComponent<Image>();
        // Only a button with an image of its own, directly under a parent with an image, has a
        // contrast to measure.
        if (!panel || !face) continue;
        ++checked;
        EXPECT_GE(std::abs(luminance(face->color) - luminance(panel->color)), kMinContrast)
            << b->gameObject().name();
    }
    // Guards against a loop that skipped every button and so passed without comparing anything.
    EXPECT_GE(checked, 2);
}

TEST(Garage, NoCanvasRuleRunsInTheGarage) {
    Game g;
    g.open(0);
    // Going to slot 2 and back replaces the displayed car twice, so the checks below run on a
    // garage that has already released copies.
    g.script("press Next2Vehicle\npress Back1Vehicle\nframes 90");
    auto* car = g.scene().first<VehicleController>();
    ASSERT_NE(car, nullptr) << "slot 1's template was released by the garage";
    EXPECT_FALSE(car->enterExitCanvasReady);
    EXPECT_EQ(car->EnterExitCanvas.get(), nullptr);
    EXPECT_LT(car->speed, 0.01f) << "a released garage car stands still";
}
