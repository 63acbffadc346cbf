/*
 * Sends SDL mouse and touch events through a real window to a UI button and checks that its bound
 * operation runs in the frame's input step. UiInput polls SDL from the engine's input hook, a
 * click raises Counter's count, and update copies that count. Events are only queued when pushed
 * and take effect once frames run, so each check on the count comes after frames().
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"
#include "render_fixture.h"

using namespace gd;
using namespace gd::test;

namespace {

/// Counts the clicks of the button bound to it, and whether update already saw them.
class Counter final : public ComponentT<Counter> {
  public:
    int count = 0;
    // Would trail count by a frame if a click were handled after update, which is how the two
    // orders can be told apart.
    int seenInUpdate = 0;
    void update() override { seenInUpdate = count; }
    static void describe(TypeBuilder<Counter>& t) {
        t.op("Add", [](Counter& c) { ++c.count; });
    }
};

using UiWindowTest = WindowTest;

TEST_F(UiWindowTest, MouseAndTouchOnAButtonCallItsOperationInTheInputStep) {
    engine.types().add<Counter>("Counter");
    Counter* counter = nullptr;
    build = [&](Scene& s) {
        counter = &s.createObject("Counter").addComponent<Counter>();
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        auto& b = s.createObject("AddButton", &canvas);
        auto& r = b.addComponent<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {1, 0};  // bottom-right corner
        // The canvas scale here is 320 / 1920 = 1/6, so this becomes 100x50 pixels.
        r.size = {600, 300};
        b.addComponent<Image>().color = {0, 0, 1, 1};
        b.addComponent<Button>().bind(*counter, "Add");
    };
    openWindow();
    UiInput input(engine);
    // The hook refers to the local input object, so no frame may run once this test body has
    // ended.
    engine.hooks().input = [&] { input.poll(window->drawableSize(), window->drawableSize()); };
    load();
    frames();
    // The window is 320×180, so the button covers x 220..320, y 130..180 from the top-left.
    ASSERT_TRUE(isBlue(at(0.9f, 0.9f))) << show(at(0.9f, 0.9f));
    const Uint32 id = SDL_GetWindowID(window->sdl());

    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    };
    auto finger = [&](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        // SDL gives finger positions as fractions of the window: 0.95 of 320x180 is (304, 171),
        // inside the button.
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };

    mouse(SDL_MOUSEBUTTONDOWN, 300, 170);
    mouse(SDL_MOUSEBUTTONUP, 300, 170);
    frames();
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(counter->seenInUpdate, 1) << "the operation ran before update, in the input step";

    mouse(SDL_MOUSEBUTTONDOWN, 20, 20);
    mouse(SDL_MOUSEBUTTONUP, 20, 20);
    frames();
    EXPECT_EQ(counter->count, 1) << "a click beside the button does nothing";

    finger(SDL_FINGERDOWN, 0.95f, 0.95f);
    finger(SDL_FINGERUP, 0.95f, 0.95f);
    frames();
    EXPECT_EQ(counter->count, 2) << "a tap works like a click";
}

}  // namespace
