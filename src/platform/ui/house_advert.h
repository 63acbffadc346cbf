#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/ads/ads_service.h"
#include "platform/ui/immediate_gui.h"

namespace gd {

/// The game's own full-screen advert, as a phone shows one: a live picture of the game's car, a
/// countdown, SKIP from the start and CLOSE once the countdown has run.
class HouseAdvert {
  public:
    /// The control a point lands on.
    enum class Control { None, Skip, Close };

    /// Where the picture of the car goes (x, y, width, height in window pixels from the top-left).
    static glm::ivec4 pictureRect(glm::vec2 screen);
    /// Everything drawn over and around the picture; it leaves no part of the screen uncovered.
    static std::vector<ImmediateGui::Command> draw(const ShownAdvert& ad, glm::vec2 screen);
    /// The control under `point` (window pixels): SKIP while the countdown runs, CLOSE after.
    static Control hit(const ShownAdvert& ad, glm::vec2 screen, glm::vec2 point);
    /// The rectangle of the one control on screen.
    static glm::vec4 controlRect(glm::vec2 screen);
};

}  // namespace gd
