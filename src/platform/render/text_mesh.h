#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace gd {

/// Horizontal placement of text within its rectangle (on the UI) or about its object (in the world).
enum class TextAlign { Left, Center, Right };

/// Text drawn in the 3D world (the number plate, a speed sign).
class TextMesh final : public ComponentT<TextMesh> {
  public:
    std::string text;
    glm::vec4 color{1.0f};
    float characterSize = 0.1f;  ///< metres per line height
    TextAlign align = TextAlign::Center;
};

}  // namespace gd
