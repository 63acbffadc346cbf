/*
 * Feeds hand-built SDL events through SdlInput and checks what lands in the shared InputState and
 * in the list of UI events. Most tests go through a fixture whose frame helper brackets the events
 * between beginFrame and endFrame, since edges, pointer movement and taps are judged per frame.
 * State carries over between those frames, so the order of steps within a test matters. The
 * gamepad test takes the longer path, letting SDL produce the events from a virtual controller.
 * The last test is separate and checks which addresses may be opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/sdl_input.h"
#include "platform/os/open_url.h"

using namespace gd;

namespace {

// The driving tests pass only a scancode and leave the keycode unknown, so actions must be found
// by physical key. The typing test fills in both.
SDL_Event key(Uint32 type, SDL_Scancode code, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
}

// Coordinates are fractions of the window, as SDL reports touches. In the fixture's 1000 by 500
// window, (0.4, 0.5) becomes (400, 250).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL_Event is a union, and motion and button events keep their coordinates in different members,
// so the type decides which one is filled.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event padButton(Uint32 type, SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

struct InputFixture : ::testing::Test {
    // Must be declared before input, which is constructed from it; members are initialised in
    // declaration order.
    InputState state;
    SdlInput input{state};
    std::vector<UiEvent> ui;
    // Runs one whole input frame. The UI list is emptied first, so a test sees just the events of
    // its latest frame. An empty event list still counts as a frame: it ends edges and lets go of
    // short taps.
    void frame(const std::vector<SDL_Event>& events, bool typing = false) {
        input.beginFrame({1000, 500}, {1, 1});
        ui.clear();
        for (const auto& e : events) input.handle(e, typing, ui);
        input.endFrame();
    }
};

TEST_F(InputFixture, KeysHoldActionsAndLeaveOtherSourcesAlone) {
    state.actions["gas"] = 0.4f;  // an on-screen pedal, held
    frame({key(SDL_KEYDOWN, SDL_SCANCODE_A)});
    EXPECT_EQ(state.action("left"), 1.0f);
    EXPECT_TRUE(state.pressed("left"));
    EXPECT_TRUE(state.pressed("previous")) << "the arrow keys also browse the garage";
    // No gas key is down, so the keyboard must leave the value from the other source alone instead
    // of writing 0 over it.
    EXPECT_EQ(state.action("gas"), 0.4f);

    frame({});
    EXPECT_EQ(state.action("left"), 1.0f) << "still held";
    EXPECT_FALSE(state.pressed("left")) << "an edge lasts one frame";

    // One frame carries a release and a new press. Left drops to 0, and the keyboard now takes gas
    // from 0.4 up to 1.
    frame({key(SDL_KEYUP, SDL_SCANCODE_A), key(SDL_KEYDOWN, SDL_SCANCODE_UP)});
    EXPECT_EQ(state.action("left"), 0.0f);
    EXPECT_EQ(state.action("gas"), 1.0f);
    // Letting go writes 0; the earlier 0.4 does not come back.
    frame({key(SDL_KEYUP, SDL_SCANCODE_UP)});
    EXPECT_EQ(state.action("gas"), 0.0f) << "what the keyboard held it lets go of";
}

TEST_F(InputFixture, APressAndReleaseInsideOneFrameStillHoldsForThatFrame) {
    // Things that toggle (the view, cruise control) look for the held action going down.
    struct Case {
        const char* device;
        SDL_Event down, up;
        const char* action;
    };
    const Case cases[] = {
        {"C key", key(SDL_KEYDOWN, SDL_SCANCODE_C), key(SDL_KEYUP, SDL_SCANCODE_C), "camera"},
        {"K key", key(SDL_KEYDOWN, SDL_SCANCODE_K), key(SDL_KEYUP, SDL_SCANCODE_K), "cruise"},
        {"pad Y", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y),
         padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_Y), "camera"},
        {"pad d-pad up", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP),
         padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_UP), "cruise"},
    };
    // The cases share one fixture, and the camera and cruise actions each appear twice, so each
    // case must end fully released before the next begins.
    for (const auto& c : cases) {
        frame({c.down, c.up});
        EXPECT_TRUE(state.pressed(c.action)) << c.device;
        EXPECT_TRUE(state.held(c.action)) << c.device << ": a tap shorter than a frame";
        frame({});
        EXPECT_FALSE(state.held(c.action)) << c.device << ": let go the next frame";
        EXPECT_FALSE(state.pressed(c.action)) << c.device;
    }
}

TEST_F(InputFixture, APressFarFromTheLastPointerStartsADragThere) {
    frame({mouse(SDL_MOUSEMOTION, 100, 100)});
    // The pointer jumps (a touchpad tap, a finger) and presses in the same frame.
    frame({mouse(SDL_MOUSEMOTION, 800, 400), mouse(SDL_MOUSEBUTTONDOWN, 800, 400)});
    EXPECT_TRUE(state.pointerHeld);
    EXPECT_TRUE(state.pointerPressed);
    EXPECT_EQ(state.pointer, glm::vec2(800, 400));
    // The pointer moved by (700, 300) in this frame, but the press makes its own position the new
    // starting point.
    EXPECT_EQ(state.pointerDelta, glm::vec2(0, 0)) << "the press itself drags nothing";
    frame({mouse(SDL_MOUSEMOTION, 830, 390)});
    EXPECT_EQ(state.pointerDelta, glm::vec2(30, -10)) << "motion while held drags";
    // The mouse button is released first so that the finger below begins a new press.
    frame({mouse(SDL_MOUSEBUTTONUP, 830, 390)});

    // A finger lands far from where the mouse last was.
    frame({finger(SDL_FINGERDOWN, 21, 0.1f, 0.9f)});
    EXPECT_TRUE(state.pointerHeld);
    EXPECT_EQ(state.pointer, glm::vec2(100, 450));
    EXPECT_EQ(state.pointerDelta, glm::vec2(0, 0)) << "a tap does not whip the camera";
    frame({finger(SDL_FINGERMOTION, 21, 0.15f, 0.9f)});
    EXPECT_EQ(state.pointerDelta, glm::vec2(50, 0));
    frame({finger(SDL_FINGERUP, 21, 0.15f, 0.9f)});
    EXPECT_FALSE(state.pointerHeld);
}

TEST_F(InputFixture, TypingGoesToTheFieldNotToDriving) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "w");
    // The W key arrives both as a key and as text. Only the text makes a UI event, so four SDL
    // events give three entries, in the order they came.
    frame({key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w), text,
           key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
           key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN)},
          true);
    EXPECT_EQ(state.action("gas"), 0.0f);
    ASSERT_EQ(ui.size(), 3u);
    EXPECT_EQ(ui[0].kind, UiEvent::Kind::Text);
    EXPECT_EQ(ui[0].text, "w");
    EXPECT_EQ(ui[1].kind, UiEvent::Kind::Backspace);
    EXPECT_EQ(ui[2].kind, UiEvent::Kind::Submit);
}

TEST_F(InputFixture, TwoFingersAreTwoTouchesForAPinch) {
    frame({finger(SDL_FINGERDOWN, 11, 0.4f, 0.5f), finger(SDL_FINGERDOWN, 12, 0.6f, 0.5f)});
    ASSERT_EQ(state.touches.size(), 2u);
    EXPECT_EQ(state.touches[0].position, glm::vec2(400, 250));
    EXPECT_EQ(state.pointer, glm::vec2(400, 250)) << "the first finger is the pointer";
    ASSERT_EQ(ui.size(), 2u);
    // Each finger needs its own pointer id, or the UI could not tell the two presses apart.
    EXPECT_NE(ui[0].pointer, ui[1].pointer);

    frame({finger(SDL_FINGERMOTION, 11, 0.3f, 0.5f), finger(SDL_FINGERMOTION, 12, 0.7f, 0.5f)});
    // The fingers go from x 400 and 600 to 300 and 700, so the spread grows from 200 to 400.
    const float spread = glm::distance(state.touches[0].position, state.touches[1].position);
    EXPECT_FLOAT_EQ(spread, 400.0f);
    EXPECT_EQ(state.touches[0].deltaPosition, glm::vec2(-100, 0));
    EXPECT_EQ(state.touches[1].deltaPosition, glm::vec2(100, 0));

    // Lifting the first finger removes its entry and the second moves to index 0, so an index does
    // not identify a finger across frames.
    frame({finger(SDL_FINGERUP, 11, 0.3f, 0.5f)});
    ASSERT_EQ(state.touches.size(), 1u);
    EXPECT_EQ(state.touches[0].position, glm::vec2(700, 250));
}

// The controller type follows the last device used: a press counts, a move or a release does not.
TEST_F(InputFixture, LastDeviceIsTheOneLastPressed) {
    EXPECT_EQ(state.lastDevice, InputDevice::None);
    SDL_Event drift{};
    drift.type = SDL_CONTROLLERAXISMOTION;
    // About 3 percent of full travel, against about 92 percent for the push below; only the push
    // may change the last device.
    drift.caxis.value = 1000;  // a resting stick's drift
    SDL_Event push = drift;
    push.caxis.value = 30000;
    struct Step {
        SDL_Event event;
        InputDevice after;
    };
    // The steps build on each other: a row that expects no change repeats the device set by an
    // earlier row.
    const Step steps[] = {
        {key(SDL_KEYDOWN, SDL_SCANCODE_W), InputDevice::Keyboard},
        {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), InputDevice::Touch},
        {key(SDL_KEYUP, SDL_SCANCODE_W), InputDevice::Touch},
        {padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), InputDevice::XboxPad},  // unknown kind
        {mouse(SDL_MOUSEMOTION, 10, 10), InputDevice::XboxPad},
        {mouse(SDL_MOUSEBUTTONDOWN, 10, 10), InputDevice::Pointer},
        {drift, InputDevice::Pointer},
        {push, InputDevice::XboxPad},
    };
    for (const auto& s : steps) {
        frame({s.event});
        // An empty frame follows, so the check also proves that the last device outlives the frame
        // of its event.
        frame({});
        EXPECT_EQ(state.lastDevice, s.after) << s.event.type;
    }
}

TEST(GamepadTest, TriggersAreGasAndBrakeAndTheLeftStickSteers) {
    // SDL's virtual controller stands in for a real pad: same mapping path, no device needed.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The test keeps its own handle to the virtual joystick, through which it sets axes and
    // buttons.
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_TRUE(stick);
    {
        // The inner scope destroys input before the joystick is closed and the SDL subsystems shut
        // down.
        InputState state;
        SdlInput input(state);
        std::vector<UiEvent> ui;
        auto frame = [&] {
            input.beginFrame({1000, 500}, {1, 1});
            // Setting a virtual axis or button only stores the value; this update turns it into
            // queued events for the loop below.
            SDL_JoystickUpdate();
            SDL_Event e;
            while (SDL_PollEvent(&e)) input.handle(e, false, ui);
            input.endFrame();
        };
        // The pad must be known to input by the end of this frame, before any axis is moved.
        frame();
        ASSERT_EQ(input.controllers(), 1u);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -16384);
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
        frame();
        EXPECT_NEAR(state.action("gas"), 1.0f, 1e-3f);
        EXPECT_EQ(state.action("brake"), 0.0f);
        // The stick is at half travel. Taking off the 0.15 dead zone and stretching the rest back
        // to 0..1 gives 0.35 / 0.85, about 0.41.
        EXPECT_NEAR(state.action("left"), (0.5f - 0.15f) / 0.85f, 0.01f) << "half left, past the dead zone";
        EXPECT_EQ(state.action("right"), 0.0f);
        EXPECT_TRUE(state.held("horn"));
        // A virtual trigger's raw axis runs from -32768 (released) to 32767.
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 2000);  // inside the dead zone
        frame();
        EXPECT_EQ(state.action("gas"), 0.0f);
        EXPECT_NEAR(state.action("brake"), 1.0f, 1e-3f);
        // 2000 of 32767 is about 0.06, below the 0.15 dead zone, so neither direction gets a
        // value.
        EXPECT_EQ(state.action("left") + state.action("right"), 0.0f);
    }
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

TEST(OpenUrlTest, OnlyPlainHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    // Beyond the scheme, the refused rows cover a missing host, a space, a line break, and text
    // placed before the scheme.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"--new-window https://example.com", false},
        {"ftp://example.com", false},
    };
    for (const auto& k : cases) EXPECT_EQ(isOpenableUrl(k.url), k.ok) << k.url;
    std::string error;
    // Only a refused address is passed to openUrl, so the test opens nothing; the refusal must
    // also leave a message in error.
    EXPECT_FALSE(openUrl("file:///etc/passwd", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
