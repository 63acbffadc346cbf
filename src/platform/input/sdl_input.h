#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "platform/core/input_state.h"
#include "platform/input/controls_help.h"
#include "platform/input/ui_event.h"

namespace gd {

/// The actions a key stands for (a key may stand for several: ← steers and browses cars).
std::vector<std::string> actionsForKey(SDL_Scancode key);

/// Fills the engine's InputState from SDL: keyboard, mouse, touch and game controllers, and
/// turns pointer and typing into UI events. Action names: gas, brake, left, right, handbrake,
/// horn, camera, lights, siren, reset, cruise, select, pause, previous, next, help.
class SdlInput {
  public:
    explicit SdlInput(InputState& state);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Starts a frame: clears this frame's edges.
    void beginFrame(glm::ivec2 screenSize, glm::vec2 pixelsPerPoint);
    /// Takes one event. While `typing` (a text field has focus) keys go to the field, not to actions.
    void handle(const SDL_Event& e, bool typing, std::vector<UiEvent>& ui);
    /// Works out the held actions from keys and controllers after the frame's events.
    void endFrame();
    /// Game controllers connected now.
    std::size_t controllers() const { return m_pads.size(); }

  private:
    void press(const std::string& action);
    void pointerDown(glm::vec2 position);
    int fingerSlot(SDL_FingerID id);
    // One family of events each, as handle() hands them on.
    void keyDown(const SDL_KeyboardEvent& key, bool typing, std::vector<UiEvent>& ui);
    void mouseMotion(const SDL_MouseMotionEvent& motion, std::vector<UiEvent>& ui);
    void mouseButton(const SDL_MouseButtonEvent& button, std::vector<UiEvent>& ui);
    void finger(const SDL_TouchFingerEvent& f, std::vector<UiEvent>& ui);
    void padDevice(const SDL_ControllerDeviceEvent& device);
    InputState& m_state;
    std::set<SDL_Scancode> m_keys;
    std::set<std::string> m_owned;   // actions this device holds in the state
    std::set<std::string> m_tapped;  // actions pressed this frame, even if already let go
    std::map<SDL_JoystickID, SDL_GameController*> m_pads;
    std::map<SDL_FingerID, int> m_fingers;
    glm::ivec2 m_screen{1};
    glm::vec2 m_pixelsPerPoint{1.0f};
};

}  // namespace gd
