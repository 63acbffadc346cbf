// Fuzzes the script interpreter: each input is a script, run against a small scene of its own.
#include <cstdint>
#include <exception>
#include <memory>
#include <ostream>
#include <string>

#include "app/script_runner.h"
#include "fuzz_check.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"

using gd::fuzz::require;

namespace {

// Enough frames for a few seconds of waits and holds; a longer script is cut off there.
constexpr int kFrameBudget = 2000;

/// A component with the shapes scripts meet in the game: operations that change a count and
/// spend it, an int and a float field, and objects made and destroyed from operations.
class Counter final : public gd::ComponentT<Counter> {
  public:
    int count = 0;
    float speed = 1.0f;
    gd::GameObject* spawned = nullptr;

    void update() override { speed *= 0.99f; }
    void spawn() {
        if (!spawned) spawned = &scene().createObject("Spawned", &gameObject());
        spawned->addComponent<gd::Label>().text = std::to_string(count);
    }
    void despawn() {
        if (spawned) scene().destroy(*spawned);
        spawned = nullptr;
    }
    static void describe(gd::TypeBuilder<Counter>& t) {
        t.op("Add", [](Counter& c) { ++c.count; });
        t.op("Spend", [](Counter& c) {
            if (c.count > 0) c.engine().store().SetInt("spent", c.engine().store().GetInt("spent") + 1);
            c.count = 0;
        });
        t.op("Spawn", [](Counter& c) { c.spawn(); });
        t.op("Despawn", [](Counter& c) { c.despawn(); });
        t.op("Flash", [](Counter& c) {
            c.spawn();
            c.despawn();
        });
        t.op("Toggle", [](Counter& c) { c.gameObject().setActive(!c.gameObject().activeSelf()); });
        t.op("Next", [](Counter& c) { c.engine().loadScene(1 - c.scene().buildIndex()); });
        t.field("count", &Counter::count);
        t.field("speed", &Counter::speed);
    }
};

/// Scene 0 has a counter, controls bound to it (one also on a key, so its operation runs inside
/// a frame's update) and a label; scene 1 has only a counter.
void buildPanel(gd::Scene& s) {
    auto& counter = s.createObject("Counter").addComponent<Counter>();
    auto& add = s.createObject("AddButton");
    add.addComponent<gd::Button>().bind(counter, "Add");
    auto& next = s.createObject("NextButton");
    next.addComponent<gd::Button>().bind(counter, "Next");
    auto& flash = s.createObject("FlashButton");
    flash.addComponent<gd::Button>().bind(counter, "Flash");
    flash.addComponent<gd::ActionShortcut>().action = "select";
    s.createObject("Title").addComponent<gd::Label>().text = "panel";
}

void buildBare(gd::Scene& s) { s.createObject("Counter").addComponent<Counter>().count = 5; }

/// Thrown from a frame past the budget; the runner reports it as a failed script.
struct BudgetSpent : std::exception {
    const char* what() const noexcept override { return "frame budget spent"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    gd::Engine engine;
    gd::SaveStore store;
    gd::AdsService ads(engine.mainLoop(), gd::AdsService::makeProvider("offline"));
    engine.setStore(&store);
    engine.setAds(&ads);
    engine.types().add<gd::Button>("Button");
    engine.types().add<gd::Label>("Label");
    engine.types().add<Counter>("Counter");
    engine.scenes().add(0, "Panel", buildPanel);
    engine.scenes().add(1, "Bare", buildBare);
    engine.loadSceneNow(0);

    std::ostream quiet(nullptr);
    gd::ScriptRunner runner(engine, ads, quiet, quiet);
    int framesLeft = kFrameBudget;
    runner.advanceFrame = [&, step = runner.advanceFrame] {
        if (--framesLeft < 0) throw BudgetSpent{};
        step();
    };
    const int code = runner.run(text, "fuzz");
    require(code >= 0 && code <= 2, "a script ends with 0, 1 or 2");
    return 0;
}
