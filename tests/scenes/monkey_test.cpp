// A few thousand random presses on the real game with the ledger and the garage view checked
// after every frame. GD_MONKEY_SEED and GD_MONKEY_PRESSES replay one seed at any length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "garage/car_select_menu.h"
#include "platform/ui/widgets.h"
#include "support/monkey_player.h"

using namespace gd;
using gd::test::Game;
using gd::test::MonkeyFinding;
using gd::test::MonkeyPlayer;

namespace {

constexpr long kPressesPerSeed = 800;

std::string describe(const MonkeyFinding& f) {
    return "seed " + std::to_string(f.seed) + ", press " + std::to_string(f.press) + ", frame " +
           std::to_string(f.frame) + ": " + f.rule + "\nlast lines of the save:\n" + f.trail;
}

// The first car slot not owned yet, or 0.
int firstLocked(Game& g) {
    for (int k = 2; k <= kSlots; ++k)
        if (k != 12 && g.store->GetInt("locked" + std::to_string(k)) != 1) return k;
    return 0;
}

// Every control of the scene, shown or hidden.
std::vector<Button*> everyControl(Scene& scene) {
    std::vector<Button*> out;
    std::vector<GameObject*> stack = scene.roots();
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (auto* b = o->getComponent<Button>()) out.push_back(b);
        for (GameObject* child : o->children()) stack.push_back(child);
    }
    return out;
}

}  // namespace

// A control that shows an advert the monkey does not know would stop a soak only after
// thousands of presses; every binding of both scenes is tried here at once, hidden controls too.
TEST(Monkey, KnowsEveryAdvertAControlShows) {
    for (int scene : {0, 1}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        Game g;
        g.open(scene);
        g.frames(2);  // the adverts load between frames
        int adverts = 0;
        for (Button* b : everyControl(g.scene()))
            for (const Binding& bind : b->onClick) {
                bind.invoke();
                if (!g.ads.showing()) continue;
                ++adverts;
                EXPECT_TRUE(MonkeyPlayer::knowsAdvert(bind.opName())) << bind.opName();
                g.ads.fail();
            }
        EXPECT_GT(adverts, 0);
    }
}

TEST(Monkey, RandomPlayKeepsTheLedgerAndShowsOneCarsControls) {
    std::vector<std::uint64_t> seeds = {1, 20261224, 77};
    long presses = kPressesPerSeed;
    if (const char* s = std::getenv("GD_MONKEY_SEED")) seeds = {std::strtoull(s, nullptr, 10)};
    if (const char* p = std::getenv("GD_MONKEY_PRESSES")) presses = std::strtol(p, nullptr, 10);
    for (std::uint64_t seed : seeds) {
        std::cout << "monkey seed " << seed << ", " << presses << " presses" << std::endl;
        MonkeyPlayer monkey(seed);
        const auto finding = monkey.play(presses);
        ASSERT_FALSE(finding) << describe(*finding);
        EXPECT_GT(monkey.sceneLoads(), monkey.saves()) << "seed " << seed << " never changed scene";
    }
}

// Faults planted behind the monkey's back, in the garage after a few presses: each must be named
// with the press it happened at.
TEST(Monkey, NamesTheSeedAndPressOfAPlantedFault) {
    struct Plant {
        const char* rule;
        void (*plant)(Game&);
    };
    const Plant plants[] = {
        {"the ledger says", [](Game& g) { g.store->SetInt("Cash", g.store->GetInt("Cash") + 1); }},
        {"never paid for", [](Game& g) { g.store->SetInt("locked" + std::to_string(firstLocked(g)), 1); }},
        {"winter adverts",
         [](Game& g) { g.store->SetInt("unlockwinter", 1 - g.store->GetInt("unlockwinter")); }},
        {"is shown",
         [](Game& g) {
             auto* menu = g.scene().first<CarSelectMenu>();
             const int other = menu->CarSelView == 4 ? 5 : 4;
             menu->ColorChanger[other].get()->setActive(true);
         }},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.rule);
        MonkeyPlayer monkey(3);
        long plantedAt = -1;
        monkey.afterPress = [&](Game& g, long press) {
            if (plantedAt >= 0 || press < 20 || g.scene().name() != "CarSelection" || g.ads.showing()) return;
            if (firstLocked(g) == 0 || !g.scene().first<CarSelectMenu>()->started()) return;
            plantedAt = press;
            p.plant(g);
        };
        const auto finding = monkey.play(300);
        ASSERT_TRUE(finding);
        ASSERT_GE(plantedAt, 0);
        EXPECT_EQ(finding->seed, 3u);
        EXPECT_EQ(finding->press, plantedAt);
        EXPECT_NE(finding->rule.find(p.rule), std::string::npos) << finding->rule;
        EXPECT_FALSE(finding->trail.empty());
    }
}
