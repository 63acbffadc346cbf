/*
 * Plays keyframed states on an object. `Play` starts a state and shows its first pose, then each
 * `update` moves the clock on by game time, samples the state there and applies the result. Every
 * pose is worked out from the resting pose taken at the first successful `Play`, not from the
 * previous frame, so rounding does not build up and switching states does not shift the object.
 */
#include "platform/ui/animator.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {

AnimationKey blend(const AnimationKey& a, const AnimationKey& b, float f) {
    AnimationKey k;
    k.time = glm::mix(a.time, b.time, f);
    k.position = glm::mix(a.position, b.position, f);
    k.scale = glm::mix(a.scale, b.scale, f);
    k.rotationDegrees = glm::mix(a.rotationDegrees, b.rotationDegrees, f);
    return k;
}

}  // namespace

AnimationKey Animator::sample(const AnimationState& state, float t) {
    const auto& keys = state.keys;
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front();
    if (t >= keys.back().time) return keys.back();
    // The early returns leave only times strictly between the first and last key, so with keys in
    // time order `next` is neither end. Keys at 0, 1 and 3 with `t` = 2 blend the last two at 0.5.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float at, const AnimationKey& k) { return at < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    const float span = b.time - a.time;
    return blend(a, b, span > 0.0f ? (t - a.time) / span : 1.0f);
}

const AnimationState* Animator::find(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::Play(const std::string& name) {
    const AnimationState* state = find(name);
    if (!state) return;
    // The resting pose is the one the scene gave the object, whatever an earlier state left.
    if (!m_hasRest) captureRest();
    m_current = name;
    m_time = 0.0f;
    m_length = state->length();
    // Applied here so the first key shows before the next `update`; a state of length 0 gets no
    // other pose.
    apply(sample(*state, 0.0f));
}

void Animator::update() {
    if (m_current.empty() || m_time >= m_length) return;
    // The clamp lands the last step exactly on the length (0.98 + 0.05 gives 1.0 of 1.0), so the
    // last key is applied once before updates stop.
    m_time = std::min(m_length, m_time + static_cast<float>(time().deltaTime));
    if (const AnimationState* state = find(m_current)) apply(sample(*state, m_time));
}

void Animator::captureRest() {
    const Transform& tr = gameObject().transform();
    m_rest.position = tr.localPosition;
    m_rest.scale = tr.localScale;
    m_rest.rotation = tr.localRotation;
    if (const UiRect* r = gameObject().getComponent<UiRect>()) {
        m_rest.uiPosition = r->position;
        m_rest.uiSize = r->size;
        m_rest.uiRotation = r->rotationDegrees;
    }
    m_hasRest = true;
}

void Animator::apply(const AnimationKey& pose) {
    if (UiRect* r = gameObject().getComponent<UiRect>()) {
        r->position = m_rest.uiPosition + glm::vec2(pose.position);
        r->size = m_rest.uiSize * glm::vec2(pose.scale);
        r->rotationDegrees = m_rest.uiRotation + pose.rotationDegrees;
        return;
    }
    GameObject& o = gameObject();
    o.setLocalPosition(m_rest.position + pose.position);
    o.setLocalScale(m_rest.scale * pose.scale);
    // Multiplying on the right turns the object about its own resting z axis.
    o.setLocalRotation(m_rest.rotation *
                       glm::angleAxis(glm::radians(pose.rotationDegrees), glm::vec3(0, 0, 1)));
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.value("stateTime", [](const Animator& a) { return static_cast<double>(a.stateTime()); });
    t.value("playing", [](const Animator& a) { return a.playing() ? 1.0 : 0.0; });
}

}  // namespace gd
