/*
 * Places every canvas tree on the window as a flat list of boxes in draw order, then resolves
 * pointers and typing against that list. Boxes have their origin at the bottom-left while pointer
 * events count from the top-left, so each test flips y first. Searching the list backwards finds
 * the topmost element, and its nearest control receives the press. The event system remembers that
 * control per pointer until the release, and keeps one focused field and one open dropdown between
 * events. The list holds plain object pointers, so it has to be rebuilt after objects go away and
 * before it is used again.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/immediate_gui.h"

namespace gd {

bool UiBox::contains(const glm::vec2& p) const {
    glm::vec2 q = p;
    if (rotation != 0.0f) {
        // Turn the point back by the box's rotation and test the upright rectangle.
        const float a = -glm::radians(rotation);
        const glm::vec2 d = p - pivot;
        // With a rotation of 90 degrees about (0, 0), the point (0, 10) turns back to (10, 0).
        // Only the point moves, so min and max stay those of the upright box.
        q = pivot + glm::vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    }
    return q.x >= min.x && q.x <= max.x && q.y >= min.y && q.y <= max.y;
}

float canvasScale(const Canvas& c, glm::ivec2 window) {
    const glm::vec2 ref = glm::max(c.referenceResolution, glm::vec2(1.0f));
    const float w = std::log2(std::max(window.x, 1) / ref.x);
    const float h = std::log2(std::max(window.y, 1) / ref.y);
    const float m = std::clamp(c.matchWidthOrHeight, 0.0f, 1.0f);
    // Blending the logarithms makes doubling and halving cancel out: a 1000x1000 reference on a
    // 2000x500 window gives w = 1 and h = -1, so a match of 0.5 yields a scale of 1, where
    // averaging the ratios would give 1.25. A match of 0 follows the width alone, 1 the height
    // alone.
    return std::exp2(w + (h - w) * m);
}

UiBox dropdownOption(const UiBox& control, int i) {
    UiBox b = control;
    const float h = control.size().y;
    // Y grows upwards, so rows further down the list have smaller values: for a control 40 high
    // with min.y = 100, option 0 spans 60 to 100 and option 1 spans 20 to 60.
    b.min.y = control.min.y - h * static_cast<float>(i + 1);
    b.max.y = b.min.y + h;
    b.rotation = 0.0f;
    return b;
}

UiBox placeRect(const UiBox& parent, const UiRect& r) {
    const float s = parent.scale;
    const glm::vec2 psize = parent.size();
    const glm::vec2 aMin = parent.min + r.anchorMin * psize;
    const glm::vec2 aMax = parent.min + r.anchorMax * psize;
    // The rectangle's size is added to the span between the anchors. With anchors 0 and 1 in a
    // parent 800 wide at scale 2, a size of -20 gives 800 - 40 = 760; centred by a pivot of 0.5,
    // it runs from 20 to 780. When both anchors coincide, the size stands alone.
    const glm::vec2 size = (aMax - aMin) + r.size * s;
    const glm::vec2 pivotPoint = glm::mix(aMin, aMax, r.pivot) + r.position * s;
    UiBox b;
    b.min = pivotPoint - r.pivot * size;
    b.max = b.min + size;
    b.pivot = pivotPoint;
    b.rotation = r.rotationDegrees;
    b.scale = s;
    return b;
}

void UiLayout::build(Scene& scene, glm::ivec2 window) {
    m_elements.clear();
    m_window = window;
    std::vector<Canvas*> canvases = scene.all<Canvas>();
    // A stable sort keeps canvases of equal sorting order in the order the scene lists them, so
    // overlapping ones do not swap places.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        // A canvas inside another one is laid out as part of its parent's tree.
        bool nested = false;
        for (GameObject* p = c->gameObject().parent(); p; p = p->parent())
            if (p->getComponent<Canvas>()) nested = true;
        if (nested) continue;
        UiBox root;
        root.min = {0.0f, 0.0f};
        root.max = glm::vec2(window);
        root.pivot = root.max * 0.5f;
        root.scale = canvasScale(*c, window);
        // The index counts nested canvases too, so the numbers in the list rise but may have gaps.
        m_elements.push_back({&c->gameObject(), root, static_cast<int>(i)});
        for (GameObject* ch : c->gameObject().children()) visit(*ch, root, static_cast<int>(i));
    }
}

void UiLayout::visit(GameObject& o, const UiBox& parent, int canvas) {
    // Leaving here drops the whole subtree, so nothing below an inactive object is drawn or hit.
    if (!o.activeInHierarchy()) return;
    UiBox box = parent;
    // Without an enabled UiRect an object fills its parent's box. The parent's rotation is not
    // handed down: each element turns only by its own.
    box.rotation = 0.0f;
    if (const UiRect* r = o.getComponent<UiRect>(); r && r->isActiveAndEnabled()) box = placeRect(parent, *r);
    // An object's scale grows or shrinks its box about the pivot (a bar that fills up).
    const glm::vec2 scale(o.transform().localScale);
    if (scale != glm::vec2(1.0f)) {
        // With the pivot at the left edge, a box from 0 to 200 at scale 0.25 ends at 50. Children
        // are anchored in the shrunken box, but `box.scale` stays the same, so their fixed sizes
        // do not shrink.
        box.min = box.pivot + (box.min - box.pivot) * scale;
        box.max = box.pivot + (box.max - box.pivot) * scale;
    }
    m_elements.push_back({&o, box, canvas});
    for (GameObject* ch : o.children()) visit(*ch, box, canvas);
}

const UiElement* UiLayout::find(const GameObject* object) const {
    // The pointer returned points into the list and is good only until the next build.
    for (const auto& e : m_elements)
        if (e.object == object) return &e;
    return nullptr;
}

namespace {

bool catchesPointer(const GameObject& o) {
    // Controls catch the pointer even without an Image. An object with nothing but a drag or
    // pointer handler does not: it needs an Image on itself or on a child to be reached.
    if (o.getComponent<Button>() || o.getComponent<Dropdown>() || o.getComponent<InputField>()) return true;
    const Image* img = o.getComponent<Image>();
    return img && img->isActiveAndEnabled() && img->raycastTarget;
}

bool isControl(const GameObject& o) {
    if (o.getComponent<Button>() || o.getComponent<Dropdown>() || o.getComponent<InputField>()) return true;
    for (auto& c : o.components())
        if (dynamic_cast<DragHandler*>(c.get()) || dynamic_cast<PointerHandler*>(c.get())) return true;
    return false;
}

}  // namespace

UiLayout::Hit UiLayout::hit(const glm::vec2& p) const {
    const glm::vec2 q(p.x, static_cast<float>(m_window.y) - p.y);
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        GameObject* o = it->object;
        if (o->getComponent<Canvas>() || !catchesPointer(*o) || !it->box.contains(q)) continue;
        Hit h;
        h.element = o;
        for (GameObject* up = o; up && !up->getComponent<Canvas>(); up = up->parent())
            if (isControl(*up)) {
                h.control = up;
                break;
            }
        // The search ends at the topmost catching element even if no control was found, so a plain
        // panel blocks the controls underneath it.
        return h;
    }
    return {};
}

namespace {

bool isAncestor(const GameObject& a, const GameObject& o) {
    for (const GameObject* p = o.parent(); p; p = p->parent())
        if (p == &a) return true;
    return false;
}

bool encloses(const UiBox& outer, const UiBox& inner) {
    // Compares the boxes as they lie before rotation.
    return glm::all(glm::lessThanEqual(outer.min, inner.min)) &&
           glm::all(glm::greaterThanEqual(outer.max, inner.max));
}

}  // namespace

bool UiLayout::covered(const GameObject& object) const {
    auto it = std::find_if(m_elements.begin(), m_elements.end(),
                           [&](const UiElement& e) { return e.object == &object; });
    if (it == m_elements.end()) return false;
    const UiElement& target = *it;
    // Everything after it in draw order is drawn over it; its own children are part of it.
    for (++it; it != m_elements.end(); ++it) {
        const GameObject& o = *it->object;
        if (o.getComponent<Canvas>() || !catchesPointer(o) || isAncestor(object, o)) continue;
        // One element has to cover the target alone; two that cover half each do not count.
        if (encloses(it->box, target.box)) return true;
    }
    return false;
}

void popUtf8(std::string& text) {
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Continuation bytes have the form 10xxxxxx. For the two bytes C3 A9, A9 is removed and
        // the loop goes on, then C3 is removed and ends it.
        if ((c & 0xC0) != 0x80) break;  // stop after the lead byte
    }
}

void UiEventSystem::handle(const UiLayout& layout, const UiEvent& e) {
    switch (e.kind) {
        case UiEvent::Kind::PointerDown:
            down(layout, e);
            break;
        case UiEvent::Kind::PointerMove:
            move(e);
            break;
        case UiEvent::Kind::PointerUp:
            up(layout, e);
            break;
        case UiEvent::Kind::Text:
            if (InputField* f = focused())
                f->editing = truncateUtf8(f->editing + withoutControlCharacters(e.text), f->characterLimit);
            break;
        case UiEvent::Kind::Backspace:
            if (InputField* f = focused()) popUtf8(f->editing);
            break;
        case UiEvent::Kind::Submit:
            endEdit();
            break;
        case UiEvent::Kind::Cancel:
            if (InputField* f = focused()) {
                // Cancelling only drops the edit buffer; the field's own text was never touched,
                // so nothing has to be restored.
                f->focused = false;
                f->editing.clear();
            }
            m_focus = nullptr;
            break;
    }
}

void UiEventSystem::endEdit() {
    InputField* f = focused();
    m_focus = nullptr;
    if (!f) return;
    f->focused = false;
    const std::string typed = std::move(f->editing);
    f->editing.clear();
    // Submitting comes last, when the focus and the buffer are already cleared, so whatever it
    // runs finds no field being typed into and may focus another.
    f->submit(typed);
}

void UiEventSystem::focus(InputField& field) {
    if (focused() == &field) return;
    // The field typed into before submits its text first, so moving to another field does not lose
    // it.
    endEdit();
    m_focus = &field;
    field.focused = true;
    field.editing = field.text;
}

void UiEventSystem::down(const UiLayout& layout, const UiEvent& e) {
    // An open list takes the next press: on an option it chooses it, anywhere else it only closes.
    if (Dropdown* d = m_open.get()) {
        m_open = nullptr;
        d->expanded = false;
        if (const UiElement* el = layout.find(&d->gameObject()); el && d->interactable) {
            // Option rows are not elements of the layout and `hit` cannot find them, so they are
            // tested here with their own flip of y.
            const glm::vec2 q(e.position.x, static_cast<float>(layout.window().y) - e.position.y);
            for (int i = 0; i < static_cast<int>(d->options.size()); ++i)
                if (dropdownOption(el->box, i).contains(q)) {
                    d->choose(i);
                    break;
                }
        }
        // No Press is recorded, so the release that follows clicks nothing; otherwise closing the
        // list by pressing its dropdown would open it again.
        return;
    }
    const UiLayout::Hit h = layout.hit(e.position);
    // Pressing anywhere but the field being typed into ends the typing.
    if (focused() && (!h.control || h.control != &focused()->gameObject())) endEdit();
    if (!h.control) return;
    Press p;
    p.pointer = e.pointer;
    p.control = h.control;
    p.start = p.last = e.position;
    if (Button* b = h.control->getComponent<Button>()) b->pointerDown();
    // Controls without a Button still tell their handlers about the press (the pedals).
    if (!h.control->getComponent<Button>())
        for (auto& c : h.control->components())
            if (auto* ph = dynamic_cast<PointerHandler*>(c.get())) ph->onPointerDown();
    // Keeps at most one Press per pointer, even if the release of an earlier one never arrived.
    std::erase_if(m_presses, [&](const Press& q) { return q.pointer == e.pointer; });
    m_presses.push_back(p);
}

void UiEventSystem::move(const UiEvent& e) {
    for (auto& p : m_presses) {
        if (p.pointer != e.pointer) continue;
        GameObject* o = p.control.get();
        // The first step of a drag counts from the press, so the steps add up to the whole way.
        const glm::vec2 delta = e.position - (p.dragging ? p.last : p.start);
        // Pressed at x = 100, a move to 102 is still jitter; the next to 110 starts the drag with
        // a step of 10, and one to 115 adds 5, which makes the full 15.
        p.last = e.position;
        if (!o) continue;
        // A few pixels of jitter on a tap is not a drag.
        if (!p.dragging && glm::distance(p.start, e.position) < 4.0f) continue;
        for (auto& c : o->components()) {
            auto* d = dynamic_cast<DragHandler*>(c.get());
            if (!d) continue;
            if (!p.dragging) d->onBeginDrag(p.start);
            d->onDrag(e.position, delta);
        }
        // Set after the loop, so that each handler on the object gets its onBeginDrag before its
        // first onDrag.
        p.dragging = true;
    }
}

void UiEventSystem::up(const UiLayout& layout, const UiEvent& e) {
    auto it = std::find_if(m_presses.begin(), m_presses.end(),
                           [&](const Press& p) { return p.pointer == e.pointer; });
    if (it == m_presses.end()) return;
    const Press p = *it;
    // The press is copied and forgotten before any handler runs, so it ends even when its control
    // is gone.
    m_presses.erase(it);
    GameObject* o = p.control.get();
    if (!o) return;
    if (p.dragging)
        for (auto& c : o->components())
            if (auto* d = dynamic_cast<DragHandler*>(c.get())) d->onEndDrag(e.position);
    Button* button = o->getComponent<Button>();
    // Runs wherever the pointer was lifted, so a control does not stay held down after the finger
    // slid off it.
    if (button) button->pointerUp();
    if (!button)
        for (auto& c : o->components())
            if (auto* ph = dynamic_cast<PointerHandler*>(c.get())) ph->onPointerUp();
    // A click is a release over the control that was pressed; a drag away cancels it.
    if (layout.hit(e.position).control != o || !o->activeInHierarchy()) return;
    // One control does one thing: a Button comes before a Dropdown, and that before an InputField.
    // A drag that ends over its own control still gets here and clicks.
    if (button) {
        button->click();
    } else if (Dropdown* d = o->getComponent<Dropdown>(); d && d->interactable && !d->options.empty()) {
        d->expanded = true;
        m_open = d;
    } else if (InputField* f = o->getComponent<InputField>(); f && f->interactable) {
        focus(*f);
    }
}

void ImmediateGui::label(const glm::vec4& rect, const std::string& text, const GuiStyle& style) {
    m_commands.push_back({rect, text, style});
}

void ImmediateGui::box(const glm::vec4& rect, const glm::vec4& color) {
    GuiStyle s;
    // A box is a request with empty text and only a background, so boxes and labels share one list
    // and keep the order they were asked for.
    s.background = color;
    m_commands.push_back({rect, std::string(), s});
}

}  // namespace gd
