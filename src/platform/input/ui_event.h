#pragma once

#include <string>

#include <glm/glm.hpp>

namespace gd {

/// What a device tells the UI: a pointer (mouse or finger) going down, moving or up, or typing.
struct UiEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Text, Backspace, Submit, Cancel };
    Kind kind = Kind::PointerDown;
    int pointer = 0;           ///< 0 the mouse, 1.. fingers
    glm::vec2 position{0.0f};  ///< window pixels, origin top-left
    std::string text;          ///< typed UTF-8 (Text)
};

}  // namespace gd
