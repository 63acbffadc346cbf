#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace gd {

/// One finger on the screen, in window pixels.
struct Touch {
    int id = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  ///< movement since the last frame
};

/// A kind of device the player drives with.
enum class InputDevice { None, Keyboard, Pointer, Touch, XboxPad, PlayStationPad };

/// What the player's devices say this frame, filled by the window (or by a script) before the
/// frame's updates. Driving reads named actions ("gas", "brake", "handbrake", "left", "right"...),
/// so keyboard, game controller, on-screen buttons and scripts all drive the same way.
struct InputState {
    std::map<std::string, float> actions;       ///< held actions, 0..1 (analogue where the device is)
    std::vector<std::string> pressedThisFrame;  ///< actions that went down this frame
    std::vector<Touch> touches;
    glm::vec2 pointer{0.0f};       ///< primary pointer, window pixels, origin top-left
    glm::vec2 pointerDelta{0.0f};  ///< its movement since the last frame
    bool pointerHeld = false;
    bool pointerOverUi = false;   ///< the press began on a UI control, so the world ignores it
    bool pointerPressed = false;  ///< went down this frame
    float scrollWheel = 0.0f;     ///< "Mouse ScrollWheel" axis
    glm::ivec2 screenSize{1920, 1080};
    InputDevice lastDevice = InputDevice::None;  ///< the device the player used last (kept across frames)

    /// How far an action is held (0 when not).
    float action(const std::string& name) const {
        auto it = actions.find(name);
        return it == actions.end() ? 0.0f : it->second;
    }
    bool held(const std::string& name) const { return action(name) > 0.0f; }
    bool pressed(const std::string& name) const {
        for (auto& p : pressedThisFrame)
            if (p == name) return true;
        return false;
    }
    /// Clears the per-frame edges (called at the start of each frame's input step).
    void beginFrame() {
        pressedThisFrame.clear();
        pointerDelta = {0.0f, 0.0f};
        pointerPressed = false;
        scrollWheel = 0.0f;
        for (auto& t : touches) t.deltaPosition = {0.0f, 0.0f};
    }
};

}  // namespace gd
