#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/scene.h"
#include "platform/input/ui_event.h"
#include "platform/ui/widgets.h"

namespace gd {

/// Where a UI element landed on the window: pixels with the origin at the bottom-left, the
/// rectangle before its rotation (degrees, counter-clockwise) about `pivot`.
struct UiBox {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 pivot{0.0f};
    float rotation = 0.0f;
    float scale = 1.0f;  ///< window pixels per reference pixel
    /// Width and height before the rotation.
    glm::vec2 size() const { return max - min; }
    /// Whether a point (bottom-left origin) lies inside the rotated rectangle.
    bool contains(const glm::vec2& p) const;
};

/// Window pixels per reference pixel for a canvas on a window of this size.
float canvasScale(const Canvas& canvas, glm::ivec2 window);
/// A child's box inside its parent's (unrotated) box.
UiBox placeRect(const UiBox& parent, const UiRect& rect);
/// Where option `i` of an open dropdown's list lies: rows of the control's height below it.
UiBox dropdownOption(const UiBox& control, int i);

/// One laid-out element of a canvas.
struct UiElement {
    GameObject* object = nullptr;
    UiBox box;
    int canvas = 0;  ///< index of its canvas in draw order
};

/// The frame's UI: every active element of every canvas, in draw order (canvases by sorting
/// order, then parents before children), and the pointer hit test over it.
class UiLayout {
  public:
    /// Lays out the scene's canvases for a window of `window` pixels.
    void build(Scene& scene, glm::ivec2 window);
    /// Every element, in draw order.
    const std::vector<UiElement>& elements() const { return m_elements; }
    /// The element laid out for an object, or null.
    const UiElement* find(const GameObject* object) const;
    /// The window size it was laid out for.
    glm::ivec2 window() const { return m_window; }

    /// What a pointer at a window pixel (origin top-left) lands on.
    struct Hit {
        GameObject* element = nullptr;  ///< the topmost element that catches pointers
        GameObject* control = nullptr;  ///< it or its nearest parent with a control, if any
    };
    Hit hit(const glm::vec2& windowTopLeft) const;
    /// Whether an element that catches pointers is drawn over the whole of `object` (a shown
    /// full-screen panel), so that nothing the player does should reach it.
    bool covered(const GameObject& object) const;

  private:
    void visit(GameObject& o, const UiBox& parent, int canvas);
    std::vector<UiElement> m_elements;
    glm::ivec2 m_window{0};
};

/// Turns pointer and typing events into control presses, clicks, drags and text entry. Runs in
/// the engine's input step so the bound operations run there.
class UiEventSystem {
  public:
    /// Handles one event against the frame's layout.
    void handle(const UiLayout& layout, const UiEvent& event);
    /// The input field being typed into, or null.
    InputField* focused() const { return m_focus.get(); }
    /// Ends typing: the field keeps what was typed (as if Enter was pressed).
    void endEdit();
    /// Whether any pointer holds a control down.
    bool anyPressed() const { return !m_presses.empty(); }
    /// The dropdown whose list is open, or null.
    Dropdown* openDropdown() const { return m_open.get(); }

  private:
    struct Press {
        int pointer = 0;
        ObjectRef control;
        glm::vec2 start{0.0f};
        glm::vec2 last{0.0f};
        bool dragging = false;
    };
    void down(const UiLayout& layout, const UiEvent& e);
    void move(const UiEvent& e);
    void up(const UiLayout& layout, const UiEvent& e);
    void focus(InputField& field);
    std::vector<Press> m_presses;
    Ref<InputField> m_focus;
    Ref<Dropdown> m_open;
};

/// Removes the last UTF-8 character of `text`.
void popUtf8(std::string& text);

}  // namespace gd
