/*
 * Adds shapes to a mesh that already holds a distant box, then walks the added triangles and
 * checks which side they face. The build helper marks where the box ends, and forEachTriangle
 * starts from those marks and catches indices that reach back into the box. The tests supply the
 * judgement: closed shapes must face away from an inner point, flat ones along a given axis, and
 * an appended part away from a centre worked out by hand. The side comes from corner order alone
 * and is then compared with the stored normals, so culling and lighting have to agree.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/mesh_builder.h"

namespace gd {
namespace {

// Every shape is added after a box far away, so a shape that forgets where its vertices start
// in a mesh that already holds some points its triangles into the box.
constexpr glm::vec3 kElsewhere(50.0f, 0.0f, 0.0f);

// Both marks are array sizes taken after the box and before the shape. Indices count from the
// start of the whole mesh, so the shape's own must lie from firstVertex up to positions.size().
struct Part {
    Mesh mesh;
    std::uint32_t firstVertex = 0;
    std::size_t firstIndex = 0;
};

// Checks with EXPECT because ASSERT needs a function that returns void.
Part build(const std::function<void(Mesh&)>& add) {
    Part p;
    meshes::addBox(p.mesh, glm::vec3(1.0f), kElsewhere);
    p.firstVertex = static_cast<std::uint32_t>(p.mesh.positions.size());
    p.firstIndex = p.mesh.indices.size();
    // Read after the box went in, so the box's own edit cannot stand in for the shape's.
    const std::uint64_t version = p.mesh.version;
    add(p.mesh);
    EXPECT_GT(p.mesh.version, version) << "an edit the GPU copy would not see";
    EXPECT_GT(p.mesh.indices.size(), p.firstIndex);
    return p;
}

// Calls `check(front, normals, centroid)` for each non-degenerate triangle of the part, where
// `front` is the side its corners run clockwise from (the side the renderer draws).
void forEachTriangle(
    const Part& p,
    const std::function<void(const glm::vec3&, const glm::vec3 (&)[3], const glm::vec3&)>& check) {
    // A failed ASSERT here leaves only this helper: the triangles after it go unchecked, but the
    // calling test carries on with its next case.
    const Mesh& m = p.mesh;
    for (std::size_t i = p.firstIndex; i + 2 < m.indices.size(); i += 3) {
        const std::uint32_t k[3] = {m.indices[i], m.indices[i + 1], m.indices[i + 2]};
        for (std::uint32_t v : k)
            ASSERT_GE(v, p.firstVertex) << "triangle " << i / 3 << " reaches into the box";
        for (std::uint32_t v : k) ASSERT_LT(v, m.positions.size());
        const glm::vec3 a = m.positions[k[0]], b = m.positions[k[1]], c = m.positions[k[2]];
        // For corners (0,0,0), (0,1,0), (1,1,0) the product is (0,0,-1): they run clockwise as
        // seen from -Z, so that is the front.
        const glm::vec3 front = glm::cross(b - a, c - a);
        // Slivers have no side to see: a sphere's poles are rings of the radius sin(pi) rounds to.
        const float edge = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
        // The product's length is twice the area and grows with the square of the size, so the
        // limit is scaled by the longest edge squared. A tiny but well-shaped triangle is still
        // checked.
        if (glm::length(front) < 1e-6f * edge * edge) continue;
        const glm::vec3 normals[3] = {m.normals[k[0]], m.normals[k[1]], m.normals[k[2]]};
        check(glm::normalize(front), normals, (a + b + c) / 3.0f);
    }
}

TEST(MeshShapes, ClosedShapesFaceOutOfTheirCentreAndTheirNormalsAgree) {
    // Away from the origin, so a shape that ignores its position argument does not pass by luck.
    const glm::vec3 at(1.0f, 2.0f, -3.0f);
    const glm::quat tilt = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0)));
    std::vector<meshes::Ring> rings;
    for (float z : {-1.0f, 0.0f, 1.2f})
        rings.push_back(meshes::roundedSection(at.z + z, at.y - 0.5f, at.y + 0.6f, 1.8f, 1.4f, 0.2f));
    // roundedSection is given no x, so the rings are moved sideways here. The loft case holds them
    // by reference and reads them only when the loop below runs it.
    for (auto& ring : rings)
        for (auto& p : ring) p.x += at.x;
    struct Case {
        const char* name;
        std::function<void(Mesh&)> add;
        // A point inside the shape, not always the position passed in. The upright cylinder stands
        // on its position, so half its height of 2 is added; the loft runs from z -1 to 1.2, whose
        // middle is 0.1.
        glm::vec3 centre;
    };
    const Case cases[] = {
        {"box",
         [&](Mesh& m) {
             meshes::addBox(m, {2, 1, 3}, at);
         },
         at},
        {"oriented box",
         [&](Mesh& m) {
             meshes::addOrientedBox(m, {2, 0.2f, 1}, at, tilt);
         },
         at},
        {"sphere", [&](Mesh& m) { meshes::addSphere(m, at, 1.5f, 12, 7); }, at},
        {"upright cylinder", [&](Mesh& m) { meshes::addCylinderY(m, at, 0.5f, 2.0f, 9); },
         at + glm::vec3(0, 1, 0)},
        {"cylinder along X", [&](Mesh& m) { meshes::addCylinderX(m, at, 0.4f, 0.3f, 10); }, at},
        {"capped loft", [&](Mesh& m) { meshes::addLoft(m, rings, glm::vec4(1.0f)); },
         at + glm::vec3(0, 0, 0.1f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Comparing with the direction from the centre works because these shapes are convex:
        // every outward face then has the inner point behind it. A hollow or dented shape would
        // need another test.
        forEachTriangle(build(k.add), [&](const glm::vec3& front, const glm::vec3(&normals)[3],
                                          const glm::vec3& mid) {
            EXPECT_GT(glm::dot(front, mid - k.centre), 0.0f) << "a face turned inwards, culled from outside";
            for (const glm::vec3& n : normals)
                EXPECT_GT(glm::dot(front, n), 0.0f) << "lit from the wrong side";
        });
    }
}

TEST(MeshShapes, FlatShapesFaceTheWayTheyAreAskedTo) {
    const glm::vec3 up(0, 1, 0);
    struct Case {
        const char* name;
        std::function<void(Mesh&)> add;
        glm::vec3 facing;  // zero: both ways, as many triangles each
    };
    const Case cases[] = {
        {"ground",
         [](Mesh& m) {
             meshes::addGround(m, {0, 1, 0}, {4, 6}, {2, 2}, {3, 2});
         },
         up},
        {"clockwise quad",
         [](Mesh& m) {
             meshes::addClockwiseQuad(m, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0});
         },
         {0, 0, -1}},
        {"quad given anticlockwise",
         [](Mesh& m) {
             // The first three corners as given have the front (0,0,1), against the (0,0,-1) asked
             // for, so addQuad has to follow its last argument and not the corner order.
             meshes::addQuad(m, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, -1});
         },
         {0, 0, -1}},
        {"quad given clockwise",
         [](Mesh& m) {
             meshes::addQuad(m, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, -1});
         },
         {0, 0, -1}},
        {"annulus facing +X",
         [](Mesh& m) {
             meshes::addAnnulusX(m, {0.2f, 0, 0}, 0.1f, 0.3f, 8, 1.0f);
         },
         {1, 0, 0}},
        {"disc facing -X",
         [](Mesh& m) {
             // An inner radius of 0 closes the hole. A triangle with two corners meeting at the
             // centre has no area and is passed over by forEachTriangle.
             meshes::addAnnulusX(m, {0.2f, 0, 0}, 0.0f, 0.3f, 8, -1.0f);
         },
         {-1, 0, 0}},
        {"annulus facing both ways",
         [](Mesh& m) {
             meshes::addAnnulusX(m, {0, 0, 0}, 0.1f, 0.3f, 8, 0.0f);
         },
         glm::vec3(0.0f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int forward = 0, backward = 0;
        // A zero axis would make every dot product 0 and count all triangles as backward, so the
        // two-way case is measured along +X.
        const glm::vec3 axis = k.facing == glm::vec3(0.0f) ? glm::vec3(1, 0, 0) : k.facing;
        forEachTriangle(build(k.add),
                        [&](const glm::vec3& front, const glm::vec3(&normals)[3], const glm::vec3&) {
                            // A triangle seen exactly edge-on gives 0 and counts as backward,
                            // which fails the one-way cases.
                            const float along = glm::dot(front, axis);
                            (along > 0.0f ? forward : backward) += 1;
                            for (const glm::vec3& n : normals)
                                EXPECT_GT(glm::dot(front, n), 0.0f) << "lit from the wrong side";
                        });
        if (k.facing == glm::vec3(0.0f))
            EXPECT_EQ(forward, backward);
        else
            EXPECT_EQ(backward, 0) << forward << " triangles face the asked way";
    }
}

TEST(MeshShapes, AppendTurnsMovesAndScalesAPartWithoutTurningItsFaces) {
    Mesh part;
    // Off the origin and longer in X, so a wrong turn shows. The centre (1, 0.5, 0) turns to (0,
    // 0.5, -1), doubles to (0, 1, -2) and moves to (10, 1, -6). Turned the other way, the box
    // would span z -4 to 0 and leave that point outside.
    meshes::addBox(part, {2, 1, 1}, {1, 0.5f, 0});
    const glm::vec3 offset(10, 0, -4);
    const Part p = build([&](Mesh& m) { meshes::append(m, part, offset, 90.0f, 2.0f); });
    // A quarter turn about Y takes (1, 0, 0) to (0, 0, -1); the box's centre doubles its distance.
    const glm::vec3 centre = offset + glm::vec3(0, 1, -2);
    forEachTriangle(p, [&](const glm::vec3& front, const glm::vec3(&normals)[3], const glm::vec3& mid) {
        EXPECT_GT(glm::dot(front, mid - centre), 0.0f);
        for (const glm::vec3& n : normals) EXPECT_GT(glm::dot(front, n), 0.0f);
    });
}

}  // namespace
}  // namespace gd
