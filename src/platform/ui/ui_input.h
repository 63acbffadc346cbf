#pragma once

#include <functional>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "platform/input/sdl_input.h"
#include "platform/input/ui_event.h"
#include "platform/ui/ui_layout.h"

namespace gd {

class Engine;

/// The engine's input step for a window: drains SDL's events into the InputState and
/// dispatches pointer presses and typing to the scene's controls.
class UiInput {
  public:
    /// Feeds `engine.input()` and dispatches to the engine's active scene.
    explicit UiInput(Engine& engine);
    /// Runs one input step for a window of `drawable` pixels (`window` in SDL's points).
    /// `filter` sees each event first and may keep it (returns true) for the application.
    void poll(glm::ivec2 drawable, glm::ivec2 window,
              const std::function<bool(const SDL_Event&)>& filter = {});
    /// The text field being typed into, or null.
    InputField* typingInto() const { return m_ui.focused(); }
    /// The layout the last step hit-tested against.
    UiLayout& layout() { return m_layout; }
    /// The keyboard, mouse, touch and controllers.
    SdlInput& devices() { return m_devices; }

  private:
    Engine& m_engine;
    SdlInput m_devices;
    UiEventSystem m_ui;
    UiLayout m_layout;
    std::vector<UiEvent> m_events;
};

}  // namespace gd
