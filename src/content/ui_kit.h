#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace gd::ui {

/// The game's palette for controls and panels.
inline constexpr glm::vec4 kPanel{0.08f, 0.09f, 0.12f, 0.82f};
inline constexpr glm::vec4 kAccent{0.98f, 0.62f, 0.12f, 1.0f};
inline constexpr glm::vec4 kButton{0.16f, 0.18f, 0.24f, 0.92f};
inline constexpr glm::vec4 kText{0.96f, 0.96f, 0.98f, 1.0f};
/// A button's face where it sits on a panel: kButton would all but vanish into the panel.
inline constexpr glm::vec4 kButtonOnPanel{0.27f, 0.30f, 0.39f, 1.0f};
/// Text that warns (a price the balance does not cover).
inline constexpr glm::vec4 kWarning{0.96f, 0.26f, 0.21f, 1.0f};

/// Where an element sits: an anchor in its parent, the offset of its centre from it, a size.
struct Place {
    glm::vec2 anchor{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};
};

/// A screen-sized UI root.
GameObject& canvas(Scene& scene, const std::string& name, int sortingOrder = 0);
/// An empty UI element (a group) at a place.
GameObject& group(Scene& scene, GameObject& parent, const std::string& name, const Place& place);
/// A flat panel.
GameObject& panel(Scene& scene, GameObject& parent, const std::string& name, const Place& place,
                  const glm::vec4& color = kPanel);
/// An element that covers its whole parent.
GameObject& fullScreen(Scene& scene, GameObject& parent, const std::string& name, const glm::vec4& color);
/// An empty element that covers its whole parent: a layer that groups controls without
/// catching the pointer itself.
GameObject& layer(Scene& scene, GameObject& parent, const std::string& name);
/// A text label.
GameObject& label(Scene& scene, GameObject& parent, const std::string& name, const Place& place,
                  const std::string& text, float fontSize = 40.0f, TextAlign align = TextAlign::Center,
                  const glm::vec4& color = kText);
/// A button with a caption; bind it with `button(...).getComponent<Button>()->bind(...)`.
GameObject& button(Scene& scene, GameObject& parent, const std::string& name, const Place& place,
                   const std::string& caption, const glm::vec4& color = kButton);
/// The button on `object`.
inline Button& buttonOf(GameObject& object) { return *object.getComponent<Button>(); }

}  // namespace gd::ui
