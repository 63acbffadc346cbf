/*
 * Holds the collider settings and turns them into Bullet shapes. Enabling a collider hands it to
 * the scene's physics world, and disabling or destroying it takes it out again. Setters store
 * their value and call shapeChanged, which passes the change on only while the collider is in a
 * world; otherwise the value waits for the next join. Each concrete collider supplies buildShape,
 * which writes into a ShapeHolder that owns the shape and any mesh data it needs.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_internal.h"

namespace gd {

Collider::Collider() = default;

// World and state pointers are left out on purpose: the copy starts outside any world and shares
// no Bullet objects with its source.
Collider::Collider(const Collider& o)
    : Component(o),
      m_isTrigger(o.m_isTrigger),
      m_center(o.m_center),
      m_friction(o.m_friction),
      m_restitution(o.m_restitution) {}

// Covers a collider destroyed while still joined, so the world keeps no dangling pointer to it.
Collider::~Collider() {
    if (m_world) m_world->m_impl->removeCollider(*this);
}

void Collider::onEnable() {
    auto& world = scene().service<PhysicsWorld>();
    if (!world.isShutDown()) world.m_impl->addCollider(*this);
}

void Collider::onDisable() {
    if (m_world) m_world->m_impl->removeCollider(*this);
}

void Collider::shapeChanged() {
    if (m_world) m_world->m_impl->colliderChanged(*this);
}

void Collider::setTrigger(bool on) {
    // An unchanged flag returns early and spares a rebuild.
    if (on == m_isTrigger) return;
    m_isTrigger = on;
    shapeChanged();
}

void Collider::setCenter(const glm::vec3& c) {
    m_center = c;
    shapeChanged();
}

void Collider::setFriction(float f) {
    m_friction = f;
    shapeChanged();
}

void Collider::setRestitution(float r) {
    m_restitution = r;
    shapeChanged();
}

RigidBody* Collider::attachedRigidbody() const { return m_state ? m_state->attached : nullptr; }

void BoxCollider::setSize(const glm::vec3& s) {
    m_size = s;
    shapeChanged();
}

void BoxCollider::buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const {
    // Bullet wants half extents, and abs keeps a mirrored object valid: size 2 at scale -3 gives
    // 3.
    const glm::vec3 half = glm::abs(m_size * scale) * 0.5f;
    out.shape = std::make_unique<btBoxShape>(bullet::toBt(half));
}

void SphereCollider::setRadius(float r) {
    m_radius = r;
    shapeChanged();
}

void SphereCollider::buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    // A Bullet sphere has one radius, so the largest axis wins: radius 0.5 at scale (1, 2, 4)
    // becomes 2.
    out.shape = std::make_unique<btSphereShape>(std::abs(m_radius) * std::max({s.x, s.y, s.z}));
}

void CapsuleCollider::setRadius(float r) {
    m_radius = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    m_height = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(Axis a) {
    m_direction = a;
    shapeChanged();
}

// At scale 1 the default height 2 and radius 0.5 leave a straight part of 1. A height under two
// radii clamps it to 0, which leaves a sphere.
void CapsuleCollider::buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    const int axis = static_cast<int>(m_direction);
    const float along = s[axis];
    // The modulo picks the two axes other than the capsule's own: for Z (2) they are 0 and 1.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float radius = std::abs(m_radius) * across;
    // Our height counts the caps, Bullet's only the straight part between them.
    const float straight = std::max(0.0f, std::abs(m_height) * along - 2.0f * radius);
    switch (m_direction) {
        case Axis::X:
            out.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
            break;
        case Axis::Y:
            out.shape = std::make_unique<btCapsuleShape>(radius, straight);
            break;
        case Axis::Z:
            out.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
            break;
    }
}

void MeshCollider::setMesh(std::shared_ptr<const CollisionMesh> mesh) {
    m_mesh = std::move(mesh);
    shapeChanged();
}

void MeshCollider::setMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    setMesh(std::make_shared<const CollisionMesh>(CollisionMesh{std::move(vertices), std::move(indices)}));
}

void MeshCollider::buildShape(detail::ShapeHolder& out, const glm::vec3& scale) const {
    if (!m_mesh || m_mesh->indices.size() < 3 || m_mesh->vertices.empty()) return;
    const auto& src = *m_mesh;
    // Integer division drops an incomplete last triangle: 7 indices make 2 triangles, and the
    // seventh is not read.
    const std::size_t triangles = src.indices.size() / 3;
    out.vertices.reserve(src.vertices.size() * 3);
    // Scale is baked into the copy: Bullet bodies and objects carry no scale.
    for (const glm::vec3& v : src.vertices) {
        const glm::vec3 p = v * scale;
        out.vertices.insert(out.vertices.end(), {p.x, p.y, p.z});
    }
    out.indices.reserve(triangles * 3);
    for (std::size_t i = 0; i < triangles * 3; ++i) {
        const std::uint32_t idx = src.indices[i];
        if (idx >= src.vertices.size()) {
            log().debug("physics: mesh of " + gameObject().name() + " has an index out of range; ignored");
            // Throws away the vertices and indices gathered so far, so a bad mesh yields no shape
            // at all rather than part of one.
            out = detail::ShapeHolder{};
            return;
        }
        out.indices.push_back(static_cast<int>(idx));
    }
    // Bullet keeps these pointers instead of copying the data, so the array is made only after
    // both vectors are filled; growing them later would leave it pointing at freed memory.
    out.mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triangles), out.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(src.vertices.size()), out.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
}

void PlaneCollider::buildShape(detail::ShapeHolder& out, const glm::vec3&) const {
    // The plane passes through its local origin facing up; the object's pose has to place it, and
    // scale means nothing to an infinite plane.
    out.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
}

}  // namespace gd
