#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/types.h"
#include "platform/render/text_mesh.h"

namespace gd {

struct Texture;

/// A UI root. Everything below it is laid out on a 1920×1080 reference and scaled to the window.
class Canvas final : public ComponentT<Canvas> {
  public:
    int sortingOrder = 0;  ///< higher canvases draw on top
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    /// 0 scales with the window's width, 1 with its height, between blends the two (log scale).
    float matchWidthOrHeight = 0.5f;
};

/// Where a UI element sits inside its parent's rectangle, on the reference resolution:
/// anchors are fractions of the parent (0,0 bottom-left; 1,1 top-right), `position` is the
/// pivot's offset from the anchor point, `size` the extent beyond the anchors' span.
class UiRect final : public ComponentT<UiRect> {
  public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};
    float rotationDegrees = 0.0f;
};

/// A line (or lines) of text on the UI.
class Label final : public ComponentT<Label> {
  public:
    std::string text;
    glm::vec4 color{1.0f};
    float fontSize = 36.0f;  ///< reference pixels
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

/// A picture or a flat coloured panel.
class Image final : public ComponentT<Image> {
  public:
    std::string picture;  ///< name of a procedural picture; empty draws a flat panel
    glm::vec4 color{1.0f};
    float cornerRadius = 0.0f;
    /// A picture object to show instead of a named one (a camera's target: the mirror, the map).
    std::shared_ptr<Texture> texture;
    bool raycastTarget = true;  ///< whether it catches the pointer (and hides what is below)
};

/// Implemented by components that want a control's press and release (the horn, the pedals).
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown() = 0;
    virtual void onPointerUp() = 0;
};

/// Implemented by components that follow a pointer dragged from their control (a steering wheel).
/// Positions are window pixels from the top-left.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(const glm::vec2& position) = 0;
    virtual void onDrag(const glm::vec2& position, const glm::vec2& delta) = 0;
    virtual void onEndDrag(const glm::vec2& position) = 0;
};

/// A pressable control. Its clicks run the operations it is bound to, in order.
class Button final : public ComponentT<Button> {
  public:
    bool interactable = true;
    bool selected = false;  ///< shows the selection highlight
    bool pressed = false;   ///< held down right now
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 selectedColor{1.0f, 0.85f, 0.3f, 1.0f};
    glm::vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    std::vector<Binding> onClick;

    /// Binds the next click to `op` of `target`; throws when the type has no such operation.
    Button& bind(Component& target, const std::string& op);
    /// Runs the bound operations if the control is shown and interactable.
    void click();
    /// Press and release, forwarded to the object's pointer handlers.
    void pointerDown();
    void pointerUp();
    /// Whether it is bound to `op`.
    bool boundTo(const std::string& op) const;
    void onCloned(const CloneMap& map) override;
};

/// Clicks the Button on its object when a device action goes down ("next", "select"...), so
/// keyboard and gamepad players reach the on-screen controls. Only a shown, interactable
/// control reacts, so several controls may share one action when only one shows at a time.
class ActionShortcut final : public ComponentT<ActionShortcut> {
  public:
    std::string action;
    void update() override;
};

/// A choice among texts.
class Dropdown final : public ComponentT<Dropdown> {
  public:
    std::vector<std::string> options;
    int value = 0;
    bool interactable = true;
    bool expanded = false;  ///< its list of options is open
    std::vector<Binding> onValueChanged;
    /// Chooses option `v` and runs the bindings.
    void choose(int v);
    void onCloned(const CloneMap& map) override;
};

/// A text box the player types into.
class InputField final : public ComponentT<InputField> {
  public:
    std::string text;
    int characterLimit = 0;  ///< 0: no limit
    bool interactable = true;
    std::string placeholder;  ///< shown greyed while the text is empty
    /// Ink of the text (light: the fields sit on dark panels); the placeholder is drawn in it, faded.
    glm::vec4 textColor{0.96f, 0.96f, 0.98f, 1.0f};
    bool focused = false;  ///< the player is typing into it
    std::string editing;   ///< what has been typed so far while focused
    std::vector<Binding> onEndEdit;
    /// Sets the text (without control characters, cut to the limit by characters not bytes) and
    /// runs the end-edit bindings.
    void submit(const std::string& typed);
    void onCloned(const CloneMap& map) override;
};

/// Cuts UTF-8 text to at most `limit` characters without splitting one.
std::string truncateUtf8(const std::string& text, int limit);

/// UTF-8 text without its control characters (U+0000..U+001F, U+007F..U+009F).
std::string withoutControlCharacters(const std::string& text);

}  // namespace gd
