/*
 * Builds UI elements as scene objects that each carry a UiRect plus the components their kind
 * needs. Elements of a fixed size get their rectangle from place, and the builders stack: a button
 * starts as a panel, a panel as a group, and a group is a bare placed object. Elements that fill
 * their parent span their anchors over it instead. The builders return the new object by
 * reference, so a caller can add components to it or use it as a parent.
 */
#include "content/ui_kit.h"

#include "platform/core/scene.h"

namespace gd::ui {

// Both anchors take the same point, so the element keeps the given size however large its parent
// is.
static UiRect& place(GameObject& o, const Place& p) {
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = p.anchor;
    r.position = p.position;
    r.size = p.size;
    return r;
}

GameObject& canvas(Scene& scene, const std::string& name, int sortingOrder) {
    GameObject& o = scene.createObject(name);
    o.addComponent<Canvas>().sortingOrder = sortingOrder;
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    // The anchors already span the parent, so a size of zero adds nothing and gives an exact fit.
    r.size = {0, 0};
    return o;
}

GameObject& group(Scene& scene, GameObject& parent, const std::string& name, const Place& p) {
    GameObject& o = scene.createObject(name, &parent);
    place(o, p);
    return o;
}

GameObject& panel(Scene& scene, GameObject& parent, const std::string& name, const Place& p,
                  const glm::vec4& color) {
    GameObject& o = group(scene, parent, name, p);
    auto& img = o.addComponent<Image>();
    img.color = color;
    img.cornerRadius = 18.0f;
    return o;
}

GameObject& fullScreen(Scene& scene, GameObject& parent, const std::string& name, const glm::vec4& color) {
    GameObject& o = scene.createObject(name, &parent);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    o.addComponent<Image>().color = color;
    return o;
}

GameObject& layer(Scene& scene, GameObject& parent, const std::string& name) {
    GameObject& o = scene.createObject(name, &parent);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    return o;
}

GameObject& label(Scene& scene, GameObject& parent, const std::string& name, const Place& p,
                  const std::string& text, float fontSize, TextAlign align, const glm::vec4& color) {
    GameObject& o = group(scene, parent, name, p);
    auto& l = o.addComponent<Label>();
    l.text = text;
    l.fontSize = fontSize;
    l.align = align;
    l.color = color;
    return o;
}

GameObject& button(Scene& scene, GameObject& parent, const std::string& name, const Place& p,
                   const std::string& caption, const glm::vec4& color) {
    GameObject& o = panel(scene, parent, name, p, color);
    o.addComponent<Button>();
    // An empty caption creates no child. The font follows the height: a button 100 high gets a
    // caption of size 42.
    if (!caption.empty())
        label(scene, o, "Caption", {{0.5f, 0.5f}, {0, 0}, p.size}, caption, p.size.y * 0.42f);
    return o;
}

}  // namespace gd::ui
