#include "platform/ui/widgets.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/ui_layout.h"

namespace gd {

namespace {
// The window size a keyboard shortcut's layout is checked at when no window is known.
constexpr glm::ivec2 kShortcutLayoutSize{1920, 1080};
}  // namespace

Button& Button::bind(Component& target, const std::string& op) {
    onClick.emplace_back(target, op, target.engine().types());
    return *this;
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // A binding may load a scene or hide this control; run the list as it was at the click.
    const auto bindings = onClick;
    for (const auto& b : bindings) b.invoke();
}

void Button::pointerDown() {
    if (!interactable || !isActiveAndEnabled()) return;
    pressed = true;
    for (auto& c : gameObject().components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get())) h->onPointerDown();
}

void Button::pointerUp() {
    if (!pressed) return;
    pressed = false;
    for (auto& c : gameObject().components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get())) h->onPointerUp();
}

bool Button::boundTo(const std::string& op) const {
    for (const auto& b : onClick)
        if (b.opName() == op) return true;
    return false;
}

void Button::onCloned(const CloneMap& map) {
    for (auto& b : onClick) b.remap(map);
}

void ActionShortcut::update() {
    if (action.empty() || !engine().input().pressed(action)) return;
    // A key must not reach a control the player cannot see or click (one under a full-screen
    // panel). Full-screen panels cover it at any size, so the reference size serves headless too.
    UiLayout layout;
    layout.build(scene(), kShortcutLayoutSize);
    if (layout.covered(gameObject())) return;
    if (auto* b = gameObject().getComponent<Button>(); b && b->interactable) b->click();
}

void Dropdown::choose(int v) {
    if (v < 0 || v >= static_cast<int>(options.size())) return;
    value = v;
    const auto bindings = onValueChanged;
    for (const auto& b : bindings) b.invoke();
}

void Dropdown::onCloned(const CloneMap& map) {
    for (auto& b : onValueChanged) b.remap(map);
}

std::string truncateUtf8(const std::string& text, int limit) {
    if (limit <= 0) return text;
    int chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == limit) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

std::string withoutControlCharacters(const std::string& text) {
    constexpr unsigned char kFirstPrintable = 0x20, kDelete = 0x7F, kC1Lead = 0xC2, kC1First = 0x80,
                            kC1Last = 0x9F;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < kFirstPrintable || c == kDelete) continue;
        // U+0080..U+009F are two bytes, C2 80..C2 9F.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == kC1Lead && next >= kC1First && next <= kC1Last) {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

void InputField::submit(const std::string& typed) {
    text = truncateUtf8(withoutControlCharacters(typed), characterLimit);
    const auto bindings = onEndEdit;
    for (const auto& b : bindings) b.invoke();
}

void InputField::onCloned(const CloneMap& map) {
    for (auto& b : onEndEdit) b.remap(map);
}

}  // namespace gd
