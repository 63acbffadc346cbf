#pragma once

#include <glm/glm.hpp>

namespace gd {

/// One of a window's events as the loop around the game sees it, before the game's devices do:
/// closing, the focus, the function keys and where a pointer was lifted.
struct WindowEvent {
    enum class Kind {
        Quit,           ///< the player closed the window
        FocusLost,      ///< another window took the keyboard
        FocusGained,    ///< the keyboard came back
        WindowChanged,  ///< any other change to the window: size, exposure, position
        ButtonDown,     ///< a mouse button went down (any button)
        FunctionKey,    ///< F1..F12 pressed, not a key repeat; `functionKey` says which
        Released,       ///< the left mouse button or a finger lifted, at `position`
        Other,          ///< everything else: keys, motion, wheel, controllers, text
    };
    Kind kind = Kind::Other;
    int functionKey = 0;       ///< 1..12 (FunctionKey)
    glm::vec2 position{0.0f};  ///< drawable pixels, origin top-left (Released)
};

}  // namespace gd
