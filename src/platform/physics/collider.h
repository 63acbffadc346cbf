#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace gd {

class PhysicsWorld;
class RigidBody;

namespace detail {
struct ShapeHolder;
struct ColliderState;
struct Access;
struct WorldImpl;
}  // namespace detail

/// A collision shape on an object. Without a RigidBody on the object or a parent it is static
/// geometry; with one it is part of that body's compound shape. A trigger collides with nothing
/// and reports onTriggerEnter/onTriggerExit instead. Shapes are built from the object's pose and
/// scale when the collider joins the world (onEnable); setters rebuild a live collider.
class Collider : public Component {
  public:
    /// Leaves the world if still in it.
    ~Collider() override;

    /// Whether this is a trigger volume.
    bool isTrigger() const { return m_isTrigger; }
    /// Turns the collider into a trigger volume or back into a solid.
    void setTrigger(bool on);
    /// Offset of the shape in the object's local space.
    const glm::vec3& center() const { return m_center; }
    /// Moves the shape within its object.
    void setCenter(const glm::vec3& c);
    /// Surface friction (Bullet's default 0.5); a body takes it from its first collider.
    float friction() const { return m_friction; }
    /// Sets the surface friction.
    void setFriction(float f);
    /// Bounciness from 0 (none) to 1; a body takes it from its first collider.
    float restitution() const { return m_restitution; }
    /// Sets the bounciness.
    void setRestitution(float r);

    /// The body this collider is part of (or a body trigger rides on), or null when static.
    RigidBody* attachedRigidbody() const;
    /// The tag of the collider's object, as trigger handlers compare it.
    const std::string& tag() const { return gameObject().tag(); }
    /// Whether the collider is in a physics world now.
    bool inWorld() const { return m_world != nullptr; }

    /// Joins the scene's physics world.
    void onEnable() override;
    /// Leaves it; overlaps end without exit events.
    void onDisable() override;

  protected:
    /// Only the shapes below are made.
    Collider();
    /// Copies the settings; the Bullet objects are made when the copy becomes live.
    Collider(const Collider& o);
    /// Builds the Bullet shape at the object's world `scale`; leaves `out` empty when degenerate.
    virtual void buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const = 0;
    /// Concave and infinite shapes stay static even under a body (Bullet cannot move them).
    virtual bool canMove() const { return true; }
    /// Rebuilds the shape of a live collider after a setting changed.
    void shapeChanged();

  private:
    friend class PhysicsWorld;
    friend struct detail::Access;
    friend struct detail::WorldImpl;

    bool m_isTrigger = false;
    glm::vec3 m_center{0.0f};
    float m_friction = 0.5f;
    float m_restitution = 0.0f;
    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<detail::ColliderState> m_state;
};

/// An axis-aligned box in the object's space.
class BoxCollider final : public ComponentT<BoxCollider, Collider> {
  public:
    /// Full edge lengths before the object's scale.
    const glm::vec3& size() const { return m_size; }
    /// Sets the edge lengths.
    void setSize(const glm::vec3& s);

  protected:
    void buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const override;

  private:
    glm::vec3 m_size{1.0f};
};

/// A sphere; the object's largest scale axis scales the radius.
class SphereCollider final : public ComponentT<SphereCollider, Collider> {
  public:
    /// Radius before the object's scale.
    float radius() const { return m_radius; }
    /// Sets the radius.
    void setRadius(float r);

  protected:
    void buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const override;

  private:
    float m_radius = 0.5f;
};

/// A capsule along one local axis; `height` is the full length, caps included.
class CapsuleCollider final : public ComponentT<CapsuleCollider, Collider> {
  public:
    /// The local axis the capsule lies along.
    enum class Axis { X, Y, Z };
    /// Radius of the caps and the middle.
    float radius() const { return m_radius; }
    /// Sets the radius.
    void setRadius(float r);
    /// Full length, caps included.
    float height() const { return m_height; }
    /// Sets the full length.
    void setHeight(float h);
    /// The axis it lies along (Y, standing, by default).
    Axis direction() const { return m_direction; }
    /// Sets the axis.
    void setDirection(Axis a);

  protected:
    void buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const override;

  private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    Axis m_direction = Axis::Y;
};

/// Triangles for a MeshCollider, shared by a template and its copies.
struct CollisionMesh {
    std::vector<glm::vec3> vertices;     ///< in the object's local space
    std::vector<std::uint32_t> indices;  ///< three per triangle
};

/// Static triangle geometry for ground and roads. Under a body it stays where it joined.
class MeshCollider final : public ComponentT<MeshCollider, Collider> {
  public:
    /// The triangles; copies share them.
    const std::shared_ptr<const CollisionMesh>& mesh() const { return m_mesh; }
    /// Sets the triangles, shared with whoever else holds them.
    void setMesh(std::shared_ptr<const CollisionMesh> mesh);
    /// Convenience for a mesh made in place.
    void setMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);

  protected:
    void buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const override;
    bool canMove() const override { return false; }

  private:
    std::shared_ptr<const CollisionMesh> m_mesh;
};

/// An infinite static plane through the object's position, facing the object's up axis.
class PlaneCollider final : public ComponentT<PlaneCollider, Collider> {
  protected:
    void buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const override;
    bool canMove() const override { return false; }
};

}  // namespace gd
