#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/sdl_input.h"
#include "platform/input/ui_event.h"
#include "platform/input/window_event.h"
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
              const std::function<bool(const WindowEvent&)>& filter = {});
    /// An input step in which the game takes nothing, as while something covers it: each event
    /// goes to `seen` alone, but releases of keys, buttons and fingers also reach the devices, so
    /// nothing held before stays held after. The scene's controls get no events.
    void hold(glm::ivec2 drawable, glm::ivec2 window, const std::function<void(const WindowEvent&)>& seen);
    /// Waits up to `timeout` for the window's next event, which the devices do not see; nothing
    /// when none came.
    std::optional<WindowEvent> waitEvent(std::chrono::milliseconds timeout);
    /// Turns SDL's text input off (it starts on) until a text field takes the focus.
    void stopTextInput();
    /// The text field being typed into, or null.
    InputField* typingInto() const { return m_ui.focused(); }
    /// The layout the last step hit-tested against.
    UiLayout& layout() { return m_layout; }

  private:
    void beginFrame(glm::ivec2 drawable, glm::ivec2 window);
    Engine& m_engine;
    SdlInput m_devices;
    UiEventSystem m_ui;
    UiLayout m_layout;
    std::vector<UiEvent> m_events;
    // The last step's window, for the positions of the events it hands on.
    glm::ivec2 m_drawable{1};
    glm::vec2 m_pixelsPerPoint{1.0f};
};

}  // namespace gd
