/*
 * Turns SDL events into the frame's `InputState` and into pointer and text events for the UI. A
 * frame runs in three steps: `beginFrame` clears the edges, `handle` takes each event, and
 * `endFrame` works out which actions are held. Events record presses, keys down, fingers and open
 * pads, while pad axes and held buttons are polled in `endFrame`. Key and button tables map
 * devices to action names, so one input may feed several actions and several inputs may feed one.
 */
#include "platform/input/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gd {

namespace {

// A key may fill several rows: A gives both "left" and "previous", and the code reading the
// actions picks the one it needs.
struct KeyAction {
    SDL_Scancode key;
    const char* action;
};

// Scancodes, so WASD sits under the same fingers on every keyboard layout.
const KeyAction kKeys[] = {
    {SDL_SCANCODE_W, "gas"},           {SDL_SCANCODE_UP, "gas"},           {SDL_SCANCODE_S, "brake"},
    {SDL_SCANCODE_DOWN, "brake"},      {SDL_SCANCODE_A, "left"},           {SDL_SCANCODE_LEFT, "left"},
    {SDL_SCANCODE_D, "right"},         {SDL_SCANCODE_RIGHT, "right"},      {SDL_SCANCODE_A, "previous"},
    {SDL_SCANCODE_LEFT, "previous"},   {SDL_SCANCODE_D, "next"},           {SDL_SCANCODE_RIGHT, "next"},
    {SDL_SCANCODE_SPACE, "handbrake"}, {SDL_SCANCODE_E, "horn"},           {SDL_SCANCODE_C, "camera"},
    {SDL_SCANCODE_L, "lights"},        {SDL_SCANCODE_Q, "siren"},          {SDL_SCANCODE_R, "reset"},
    {SDL_SCANCODE_RETURN, "select"},   {SDL_SCANCODE_KP_ENTER, "select"},  {SDL_SCANCODE_ESCAPE, "pause"},
    {SDL_SCANCODE_P, "pause"},         {SDL_SCANCODE_F1, "help"},          {SDL_SCANCODE_H, "help"},
    {SDL_SCANCODE_K, "cruise"},        {SDL_SCANCODE_LSHIFT, "shiftup"},   {SDL_SCANCODE_LCTRL, "shiftdown"},
    {SDL_SCANCODE_Z, "indicatorleft"}, {SDL_SCANCODE_X, "indicatorright"}, {SDL_SCANCODE_V, "hazard"},
    {SDL_SCANCODE_SPACE, "space"},
};

struct PadButton {
    SDL_GameControllerButton button;
    const char* action;
};

// Used twice: `handle` takes the press edge from it, `endFrame` the held state. A shoulder button
// has two rows, so the left one gives "previous" and "shiftdown" together.
const PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "handbrake"},
    {SDL_CONTROLLER_BUTTON_A, "select"},
    {SDL_CONTROLLER_BUTTON_B, "horn"},
    {SDL_CONTROLLER_BUTTON_Y, "camera"},
    {SDL_CONTROLLER_BUTTON_X, "lights"},
    {SDL_CONTROLLER_BUTTON_START, "pause"},
    {SDL_CONTROLLER_BUTTON_BACK, "help"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "previous"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "next"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "previous"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "next"},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "siren"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "cruise"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "shiftdown"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "shiftup"},
};

// PlayStation pads apart from the rest, which follow the Xbox layout.
InputDevice padKind(SDL_JoystickID id) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(id);
    // SDL finds only pads that are open, so an event from one that is not falls back to the Xbox
    // layout.
    if (!pad) return InputDevice::XboxPad;
    switch (SDL_GameControllerGetType(pad)) {
        case SDL_CONTROLLER_TYPE_PS3:
        case SDL_CONTROLLER_TYPE_PS4:
        case SDL_CONTROLLER_TYPE_PS5:
            return InputDevice::PlayStationPad;
        default:
            return InputDevice::XboxPad;
    }
}

// Share of the stick's travel that counts as rest, both for steering and for deciding that the pad
// is in use.
constexpr float kStickDeadZone = 0.15f;

float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    // SDL's axis range is -32768 to 32767, so full left comes out a hair below -1; `hold` in
    // `endFrame` caps the result.
    return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
}

}  // namespace

// Returns each matching row's action in table order, or an empty list for a key without one.
std::vector<std::string> actionsForKey(SDL_Scancode key) {
    std::vector<std::string> out;
    for (const auto& k : kKeys)
        if (k.key == key) out.emplace_back(k.action);
    return out;
}

SdlInput::SdlInput(InputState& state) : m_state(state) {
    // Taps reach the UI as touches; SDL's mouse copies of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse copy is off too, or a mouse click would also arrive as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

SdlInput::~SdlInput() {
    // Unplugged pads were closed and dropped in `padDevice`, so none is closed twice.
    for (auto& [id, pad] : m_pads) SDL_GameControllerClose(pad);
}

// Has to run before the frame's events, since it wipes the edges and taps they record. Keys down,
// fingers and a held pointer carry over.
void SdlInput::beginFrame(glm::ivec2 screenSize, glm::vec2 pixelsPerPoint) {
    m_state.beginFrame();
    m_tapped.clear();
    // A window of zero size counts as 1 by 1, so `screenSize` has no zero side.
    m_screen = glm::max(screenSize, glm::ivec2(1));
    m_pixelsPerPoint = pixelsPerPoint;
    m_state.screenSize = m_screen;
}

void SdlInput::press(const std::string& action) {
    // W and Up going down in one frame list "gas" once.
    if (!m_state.pressed(action)) m_state.pressedThisFrame.push_back(action);
    m_tapped.insert(action);
}

void SdlInput::pointerDown(glm::vec2 p) {
    // A press begins a drag where it lands: the jump from the last position is not a drag.
    m_state.pointer = p;
    // This also drops movement gathered earlier in the same frame.
    m_state.pointerDelta = {0.0f, 0.0f};
    m_state.pointerPressed = true;
}

// Gives SDL's arbitrary finger ids small numbers, the lowest free one from 1 up; 0 is left to the
// mouse. With slots 1 and 2 taken, lifting the first finger frees 1, and the next finger down gets
// it and becomes the pointer.
int SdlInput::fingerSlot(SDL_FingerID id) {
    auto it = m_fingers.find(id);
    if (it != m_fingers.end()) return it->second;
    int slot = 1;
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [&](const auto& kv) { return kv.second == slot; }))
        ++slot;
    m_fingers[id] = slot;
    return slot;
}

void SdlInput::handle(const SDL_Event& e, bool typing, std::vector<UiEvent>& ui) {
    switch (e.type) {
        case SDL_KEYDOWN:
            keyDown(e.key, typing, ui);
            break;
        case SDL_KEYUP:
            // Done even while typing, so a key held since before the text field opened does not
            // stay down.
            m_keys.erase(e.key.keysym.scancode);
            break;
        case SDL_TEXTINPUT:
            if (typing) ui.push_back({UiEvent::Kind::Text, 0, {}, e.text.text});
            break;
        case SDL_MOUSEMOTION:
            mouseMotion(e.motion, ui);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouseButton(e.button, ui);
            break;
        case SDL_MOUSEWHEEL:
            // Summed, as several wheel events may arrive in one frame.
            m_state.scrollWheel += e.wheel.preciseY;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            finger(e.tfinger, ui);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            padDevice(e.cdevice);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // A resting stick drifts a little; only a real push counts as using the pad.
            if (std::abs(e.caxis.value / 32767.0f) > kStickDeadZone)
                m_state.lastDevice = padKind(e.caxis.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // Releases need no case here, because `endFrame` polls the buttons.
            m_state.lastDevice = padKind(e.cbutton.which);
            for (const auto& b : kPadButtons)
                if (b.button == e.cbutton.button) press(b.action);
            break;
        default:
            break;
    }
}

void SdlInput::keyDown(const SDL_KeyboardEvent& key, bool typing, std::vector<UiEvent>& ui) {
    if (typing) {
        const SDL_Keycode sym = key.keysym.sym;
        if (sym == SDLK_BACKSPACE) ui.push_back({UiEvent::Kind::Backspace, 0, {}, {}});
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) ui.push_back({UiEvent::Kind::Submit, 0, {}, {}});
        if (sym == SDLK_ESCAPE) ui.push_back({UiEvent::Kind::Cancel, 0, {}, {}});
        // Leaves before the key is recorded, so typing a W does not accelerate.
        return;
    }
    m_keys.insert(key.keysym.scancode);
    m_state.lastDevice = InputDevice::Keyboard;
    // Repeats keep the key held but are no new press; otherwise holding C would go on changing the
    // camera.
    if (!key.repeat)
        for (const auto& a : actionsForKey(key.keysym.scancode)) press(a);
}

void SdlInput::mouseMotion(const SDL_MouseMotionEvent& motion, std::vector<UiEvent>& ui) {
    if (motion.which == SDL_TOUCH_MOUSEID) return;
    // SDL reports the mouse in window points: at a scale of 2, point (100, 50) is pixel (200,
    // 100).
    const glm::vec2 p = glm::vec2(motion.x, motion.y) * m_pixelsPerPoint;
    // Must come before `pointer` is overwritten. Adding up makes the delta span all motions of the
    // frame.
    m_state.pointerDelta += p - m_state.pointer;
    m_state.pointer = p;
    ui.push_back({UiEvent::Kind::PointerMove, 0, p, {}});
}

void SdlInput::mouseButton(const SDL_MouseButtonEvent& button, std::vector<UiEvent>& ui) {
    if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
    const glm::vec2 p = glm::vec2(button.x, button.y) * m_pixelsPerPoint;
    m_state.pointer = p;
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    m_state.pointerHeld = down;
    if (down) {
        pointerDown(p);
        m_state.lastDevice = InputDevice::Pointer;
    }
    ui.push_back({down ? UiEvent::Kind::PointerDown : UiEvent::Kind::PointerUp, 0, p, {}});
}

void SdlInput::finger(const SDL_TouchFingerEvent& f, std::vector<UiEvent>& ui) {
    // Finger positions come as 0..1 of the window, so 0.5 across 1920 pixels is 960. The size is
    // the one given to `beginFrame`.
    const glm::vec2 p(f.x * m_screen.x, f.y * m_screen.y);
    const int slot = fingerSlot(f.fingerId);
    auto& touches = m_state.touches;
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == slot; });
    if (f.type == SDL_FINGERDOWN) {
        m_state.lastDevice = InputDevice::Touch;
        // A finger that is already listed gets no second entry.
        if (it == touches.end()) touches.push_back(Touch{slot, p, {0.0f, 0.0f}});
        ui.push_back({UiEvent::Kind::PointerDown, slot, p, {}});
    } else if (f.type == SDL_FINGERMOTION) {
        if (it != touches.end()) {
            it->deltaPosition += p - it->position;
            it->position = p;
        }
        ui.push_back({UiEvent::Kind::PointerMove, slot, p, {}});
    } else {
        if (it != touches.end()) touches.erase(it);
        // Frees the slot, which was read above because the UI event still needs it.
        m_fingers.erase(f.fingerId);
        ui.push_back({UiEvent::Kind::PointerUp, slot, p, {}});
    }
    // The first finger is also the pointer, as a phone has no mouse.
    if (slot != 1) return;
    if (f.type == SDL_FINGERDOWN) {
        pointerDown(p);
    } else {
        // Lifting counts as a move as well, so the last bit of a drag is not lost.
        m_state.pointerDelta += p - m_state.pointer;
        m_state.pointer = p;
    }
    m_state.pointerHeld = f.type != SDL_FINGERUP;
}

void SdlInput::padDevice(const SDL_ControllerDeviceEvent& device) {
    // Added names a device index, removed an instance id: the pads are kept by instance id.
    if (device.type == SDL_CONTROLLERDEVICEADDED) {
        // A pad that fails to open is left out, and `endFrame` then polls only open ones.
        if (SDL_GameController* pad = SDL_GameControllerOpen(device.which))
            m_pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
    } else if (auto it = m_pads.find(device.which); it != m_pads.end()) {
        SDL_GameControllerClose(it->second);
        m_pads.erase(it);
    }
}

// Rebuilds the held actions from nothing, so it has to follow the frame's last event and precede
// the updates that read them.
void SdlInput::endFrame() {
    std::map<std::string, float> held;
    auto hold = [&](const std::string& a, float v) {
        // Zero is not stored, so an action missing from `held` is a released one.
        if (v <= 0.0f) return;
        float& h = held[a];
        // The strongest source wins: W at 1 with the trigger at 0.4 gives "gas" 1.
        h = std::max(h, std::min(v, 1.0f));
    };
    for (SDL_Scancode k : m_keys)
        for (const auto& a : actionsForKey(k)) hold(a, 1.0f);
    // A press already let go of inside this frame still holds its action for the frame, so
    // whatever looks for the action going down sees even the shortest tap.
    for (const auto& a : m_tapped) hold(a, 1.0f);
    for (auto& [id, pad] : m_pads) {
        hold("gas", axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        hold("brake", axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        // A dead zone, then the rest of the stick's travel maps onto 0..1.
        const float x = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        // A stick at 0.575 gives (0.575 - 0.15) / 0.85 = 0.5; at 0.1 the result is negative and
        // becomes 0.
        const float steer = std::max(0.0f, (std::abs(x) - kStickDeadZone) / (1.0f - kStickDeadZone));
        // A centred stick picks "right" with 0, which `hold` ignores.
        hold(x < 0 ? "left" : "right", steer);
        for (const auto& b : kPadButtons)
            if (SDL_GameControllerGetButton(pad, b.button)) hold(b.action, 1.0f);
    }
    // Only what this device set last frame is withdrawn: scripts and on-screen pedals set
    // actions of their own.
    for (const auto& a : m_owned)
        if (!held.count(a)) m_state.actions.erase(a);
    m_owned.clear();
    for (const auto& [a, v] : held) {
        // While a device holds an action, its value replaces one set by a script, and the action
        // is then withdrawn on release.
        m_state.actions[a] = v;
        m_owned.insert(a);
    }
}

}  // namespace gd
