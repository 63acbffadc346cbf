// The window loop's view of SDL's queue: each event as the loop switches on it, positions in
// drawable pixels, and the frames in which the game takes nothing. No window: SDL's event queue
// alone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui_input.h"

using namespace gd;

namespace {

// A high-density screen: two drawable pixels a point.
constexpr glm::ivec2 kDrawable{2000, 1000};
// Half of kDrawable on both axes, so a mouse position doubles on its way to drawable pixels: 10
// points across give 10 * 2000 / 1000 = 20.
constexpr glm::ivec2 kWindow{1000, 500};
constexpr Uint8 kLeft = SDL_BUTTON_LEFT;
constexpr Uint8 kRight = SDL_BUTTON_RIGHT;

// Zeroed first, so a field that a test leaves unset reads as 0 and not as stack garbage.
SDL_Event ofType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// SDL gives all window changes one event type; which change it was stands in window.event, so both
// must be set.
SDL_Event windowChange(SDL_WindowEventID what) {
    SDL_Event e = ofType(SDL_WINDOWEVENT);
    e.window.event = what;
    return e;
}

// Only the scancode names the key here; keysym.sym stays 0. A nonzero repeat marks a press that
// the keyboard repeats while the key is held.
SDL_Event keyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e = ofType(type);
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// x and y are in window points, as SDL reports the mouse, not in drawable pixels.
SDL_Event buttonEvent(Uint32 type, Uint8 which, int x = 0, int y = 0) {
    SDL_Event e = ofType(type);
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives a finger's place as a fraction of the window from 0 to 1, so it scales by the drawable
// size alone: 0.25 of 2000 is 500.
SDL_Event fingerUp(float x, float y) {
    SDL_Event e = ofType(SDL_FINGERUP);
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The engine is declared before the input built on it, because members are constructed in that
// order and destroyed in reverse.
struct UiInputTest : ::testing::Test {
    Engine engine;
    UiInput input{engine};

    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. It
    // copies the event, so the loop's local may go. A failed assertion leaves this helper only,
    // not the test that called it.
    static void queue(const std::vector<SDL_Event>& events) {
        for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // One input step over `events`; the loop keeps those `keep` accepts.
    std::vector<WindowEvent> poll(
        const std::vector<SDL_Event>& events,
        bool (*keep)(const WindowEvent&) = [](const WindowEvent&) { return false; }) {
        queue(events);
        std::vector<WindowEvent> seen;
        // Each event is recorded before `keep` is asked, so the result also lists those the loop
        // kept. Returning true keeps an event from the game; the default keeps none.
        input.poll(kDrawable, kWindow, [&](const WindowEvent& e) {
            seen.push_back(e);
            return keep(e);
        });
        return seen;
    }
};

TEST_F(UiInputTest, EachEventReachesTheLoopAsWhatItActsOn) {
    using Kind = WindowEvent::Kind;
    // functionKey is 0 for everything but a fresh press of a function key, and position is in
    // drawable pixels.
    struct Case {
        const char* name;
        SDL_Event event;
        Kind kind;
        int functionKey;
        glm::vec2 position;
    };
    const Case cases[] = {
        {"closing", ofType(SDL_QUIT), Kind::Quit, 0, {}},
        {"focus lost", windowChange(SDL_WINDOWEVENT_FOCUS_LOST), Kind::FocusLost, 0, {}},
        {"focus back", windowChange(SDL_WINDOWEVENT_FOCUS_GAINED), Kind::FocusGained, 0, {}},
        {"resized", windowChange(SDL_WINDOWEVENT_RESIZED), Kind::WindowChanged, 0, {}},
        {"any button down", buttonEvent(SDL_MOUSEBUTTONDOWN, kRight), Kind::ButtonDown, 0, {}},
        {"F1", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F1), Kind::FunctionKey, 1, {}},
        {"F3", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3), Kind::FunctionKey, 3, {}},
        {"F12", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12), Kind::FunctionKey, 12, {}},
        {"F12 held down repeats", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, true), Kind::Other, 0, {}},
        {"F12 let go", keyEvent(SDL_KEYUP, SDL_SCANCODE_F12), Kind::Other, 0, {}},
        {"a letter", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), Kind::Other, 0, {}},
        {"left up, in points", buttonEvent(SDL_MOUSEBUTTONUP, kLeft, 10, 20), Kind::Released, 0, {20, 40}},
        {"right button up", buttonEvent(SDL_MOUSEBUTTONUP, kRight), Kind::Other, 0, {}},
        {"finger up, across the window", fingerUp(0.25f, 0.5f), Kind::Released, 0, {500, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<WindowEvent> seen = poll({c.event});
        // One event in must give exactly one out; stopping here also guards the seen[0] reads
        // below.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, c.kind);
        EXPECT_EQ(seen[0].functionKey, c.functionKey);
        EXPECT_EQ(seen[0].position, c.position);
    }
}

TEST_F(UiInputTest, WhatTheLoopKeepsTheGameDoesNotSee) {
    // F1 is also the game's help key: kept by the loop, it opens nothing.
    poll({keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F1)}, [](const WindowEvent&) { return true; });
    EXPECT_FALSE(engine.input().pressed("help"));
    // The release goes first so that the second F1 counts as a new press. With nothing kept this
    // time, the same key now reaches the game.
    poll({keyEvent(SDL_KEYUP, SDL_SCANCODE_F1), keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F1)});
    EXPECT_TRUE(engine.input().pressed("help"));
}

TEST_F(UiInputTest, AHeldFrameLetsGoOfWhatWasHeldAndPressesNothing) {
    poll({keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), buttonEvent(SDL_MOUSEBUTTONDOWN, kLeft, 10, 10)});
    // Both must really be held before the pause, or the zero checks at the end would pass without
    // proving anything.
    ASSERT_EQ(engine.input().action("left"), 1.0f);
    ASSERT_TRUE(engine.input().pointerHeld);

    queue({keyEvent(SDL_KEYUP, SDL_SCANCODE_A), buttonEvent(SDL_MOUSEBUTTONUP, kLeft, 30, 40),
           keyEvent(SDL_KEYDOWN, SDL_SCANCODE_D)});
    std::vector<WindowEvent> seen;
    // Unlike poll's callback, this one returns nothing: the loop has no say in what the game gets
    // during a held frame.
    input.hold(kDrawable, kWindow, [&](const WindowEvent& e) { seen.push_back(e); });
    ASSERT_EQ(seen.size(), 3u) << "the loop sees every event";
    EXPECT_EQ(seen[1].kind, WindowEvent::Kind::Released);
    // The release at point (30, 40) doubles to (60, 80), so positions are scaled in a held frame
    // too.
    EXPECT_EQ(seen[1].position, glm::vec2(60.0f, 80.0f));
    EXPECT_EQ(engine.input().action("left"), 0.0f) << "a key let go meanwhile is not stuck";
    EXPECT_FALSE(engine.input().pointerHeld) << "nor is the mouse";
    EXPECT_EQ(engine.input().action("right"), 0.0f) << "a key pressed meanwhile does not drive";
}

TEST_F(UiInputTest, WaitingHandsOnTheNextEventOrNothing) {
    // Relies on an empty queue; the zero timeout makes the call return at once instead of blocking
    // the test.
    EXPECT_FALSE(input.waitEvent(std::chrono::milliseconds(0)));
    queue({windowChange(SDL_WINDOWEVENT_FOCUS_GAINED)});
    const std::optional<WindowEvent> e = input.waitEvent(std::chrono::milliseconds(0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, WindowEvent::Kind::FocusGained);
}

}  // namespace
