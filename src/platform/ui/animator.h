// A small animation player: named states of keyframes that move, scale and turn an object.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

/// One pose of an animation state, relative to the object's resting pose.
struct AnimationKey {
    float time = 0.0f;             ///< seconds from the state's start
    glm::vec3 position{0.0f};      ///< added to the resting position (reference pixels on the UI)
    glm::vec3 scale{1.0f};         ///< multiplies the resting scale (a UI element's size)
    float rotationDegrees = 0.0f;  ///< about the view axis, added to the resting rotation
};

/// A named run of keyframes in time order; the last key's pose holds once it is reached.
struct AnimationState {
    std::string name;
    std::vector<AnimationKey> keys;
    /// The time of the last key.
    float length() const { return keys.empty() ? 0.0f : keys.back().time; }
};

/// Plays one state at a time on its object, in game time, blending linearly between keys. A UI
/// element (with a `UiRect`) is moved, sized and turned through its rectangle; any other object
/// through its local transform.
class Animator final : public ComponentT<Animator> {
  public:
    std::vector<AnimationState> states;

    /// Starts the state of that name from its first key; an unknown name does nothing.
    void Play(const std::string& name);
    /// The state playing (or holding its last pose), or empty.
    const std::string& current() const { return m_current; }
    /// Seconds since the current state started.
    float stateTime() const { return m_time; }
    /// Whether the current state has yet to reach its last key.
    bool playing() const { return !m_current.empty() && m_time < m_length; }
    /// The pose of `state` at `t` seconds.
    static AnimationKey sample(const AnimationState& state, float t);

    void update() override;
    static void describe(TypeBuilder<Animator>& t);

  private:
    struct Rest {
        glm::vec3 position{0.0f};
        glm::vec3 scale{1.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec2 uiPosition{0.0f};
        glm::vec2 uiSize{0.0f};
        float uiRotation = 0.0f;
    };
    const AnimationState* find(const std::string& name) const;
    void captureRest();
    void apply(const AnimationKey& pose);

    std::string m_current;
    float m_time = 0.0f;
    float m_length = 0.0f;
    bool m_hasRest = false;
    Rest m_rest;
};

}  // namespace gd
