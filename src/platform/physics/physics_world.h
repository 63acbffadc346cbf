#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/scene.h"

namespace gd {

class Collider;
class RigidBody;

namespace detail {
struct WorldImpl;
struct Access;
}  // namespace detail

/// The closest hit of a ray; its pointers are for use at once (the collider may go later).
struct RaycastHit {
    glm::vec3 point{0.0f};         ///< where the ray hit, in world space
    glm::vec3 normal{0.0f};        ///< the surface normal there, unit length
    float distance = 0.0f;         ///< from the ray's origin to `point`
    Collider* collider = nullptr;  ///< the collider hit (null for Bullet objects made outside this module)
    RigidBody* body = nullptr;     ///< the body that collider belongs to, or null for static geometry
};

/// What a ray may hit.
struct RaycastOptions {
    bool hitTriggers = false;           ///< trigger volumes stop the ray too
    const RigidBody* ignore = nullptr;  ///< a body the ray passes through (a car's own wheels' rays)
};

/// The scene's Bullet world: steps once per fixed step (order 200, after the vehicle package at
/// 100), writes body poses back to their objects and delivers trigger enter/exit events.
class PhysicsWorld final : public SceneService {
  public:
    /// Created by `scene.service<PhysicsWorld>()` on first use.
    explicit PhysicsWorld(Scene& scene);
    /// Shuts down if the scene did not.
    ~PhysicsWorld() override;
    /// One per scene.
    PhysicsWorld(const PhysicsWorld&) = delete;
    /// One per scene.
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Physics runs after the vehicle package (100) and other early services.
    int order() const override { return 200; }
    /// One Bullet step of exactly `dt`, no substeps, then trigger events: exits, then enters,
    /// each in the order of the two colliders' serials, to both sides' live components.
    void fixedStep(double dt) override;
    /// Removes every body and collider from Bullet and frees the world; nothing joins afterwards.
    void shutdown() override;
    /// True once `shutdown` ran.
    bool isShutDown() const;

    /// The closest hit along `direction` (need not be unit length) within `maxDistance`, against
    /// the poses of the last step plus whatever joined since.
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      const RaycastOptions& options = {});

    /// World gravity, -9.81 on Y unless changed.
    glm::vec3 gravity() const;
    /// Changes gravity for every body that uses it.
    void setGravity(const glm::vec3& g);

    /// Bodies in the world now.
    std::size_t bodyCount() const;
    /// Colliders in the world now.
    std::size_t colliderCount() const;
    /// Collider pairs currently overlapping through a trigger.
    std::size_t overlapCount() const;
    /// Steps run so far.
    std::uint64_t stepCount() const;

    /// The scene this world belongs to.
    Scene& scene() const { return m_scene; }

  private:
    friend class Collider;
    friend class RigidBody;
    friend struct detail::Access;

    Scene& m_scene;
    std::unique_ptr<detail::WorldImpl> m_impl;
};

}  // namespace gd
