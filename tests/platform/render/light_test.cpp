// Light: linear shading with a filmic curve, the sky that meets the haze, the shadow map and the
// paint's environment map, each checked where a player would see it go wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/render/color_space.h"
#include "platform/render/gl_env_map.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_quality.h"
#include "platform/render/render_types.h"
#include "render_fixture.h"

using namespace gd;
using namespace gd::test;

namespace {

/// A camera at eye height looking along +Z over a sunlit scene with an Environment.
struct LightScene {
    Camera* camera = nullptr;
    Environment* env = nullptr;
    Light* sun = nullptr;

    void build(Scene& s) {
        auto& cam = s.createObject("Camera");
        cam.setLocalPosition({0, 1.5f, -5});
        cam.setLocalRotation(lookAt({0, 1.5f, -5}, {0, 1.5f, 0}));
        camera = &cam.addComponent<Camera>();
        auto& sunObj = s.createObject("Sun");
        sunObj.setLocalEulerDegrees({50, 30, 0});
        sun = &sunObj.addComponent<Light>();
        sun->type = LightType::Directional;
        env = &s.createObject("Environment").addComponent<Environment>();
        env->sun = Ref<Light>(*sun);
    }
    /// A box of `size` at `centre` in one material.
    static MeshRenderer& box(Scene& s, const char* name, glm::vec3 centre, glm::vec3 size,
                             std::shared_ptr<Material> mat) {
        auto& r = s.createObject(name).addComponent<MeshRenderer>();
        r.mesh = meshes::box(size, centre);
        r.materials = {std::move(mat)};
        return r;
    }
    static std::shared_ptr<Material> paint(glm::vec3 color, float gloss = 0.0f) {
        auto m = std::make_shared<Material>();
        m->color = glm::vec4(color, 1.0f);
        m->glossiness = gloss;
        return m;
    }
};

glm::ivec3 rgb(glm::vec3 c) { return glm::ivec3(glm::round(c * 255.0f)); }

// Within `tolerance` of `want` in every channel.
::testing::AssertionResult near(const glm::ivec4& got, glm::ivec3 want, int tolerance) {
    const glm::ivec3 d = glm::abs(glm::ivec3(got) - want);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << show(got) << " is not within " << tolerance << " of (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

using LightTest = WindowTest;

// Light adds up in linear units and the curve encodes for the screen: what must show as
// authored (an unlit sign, the haze far off, which the sky meets) must not be curved twice.
TEST_F(LightTest, ColoursMeantToShowAsAuthoredComeOutAsAuthored) {
    const glm::vec3 authored{0.25f, 0.5f, 0.75f};
    const glm::vec3 haze{0.62f, 0.70f, 0.82f};
    struct Case {
        const char* what;
        bool unlit;
        float fogDensity;
        glm::vec3 want;
    };
    for (const Case& k :
         {Case{"unlit", true, 0.0f, authored}, Case{"lit, deep in the haze", false, 0.55f, haze}}) {
        SCOPED_TRACE(k.what);
        LightScene scene;
        build = [&](Scene& s) {
            scene.build(s);
            scene.env->fogColor = haze;
            scene.env->fogDensity = k.fogDensity;
            auto mat = LightScene::paint(k.unlit ? authored : glm::vec3(1, 0, 0));
            mat->unlit = k.unlit;
            LightScene::box(s, "Box", {0, 1.5f, 0}, glm::vec3(2.0f), mat);
        };
        if (!window) openWindow();
        load();
        frames();
        EXPECT_TRUE(near(at(0.5f, 0.5f), rgb(k.want), 4));
    }
}

// Far off, the haze swallows what stands there into the same colour as the sky behind it at the
// horizon, while the sky overhead keeps its own colour.
TEST_F(LightTest, TheHazeMeltsFarThingsIntoTheSkyAtTheHorizon) {
    const glm::vec3 haze{0.62f, 0.70f, 0.82f};
    const glm::vec3 sky{0.30f, 0.45f, 0.85f};
    LightScene scene;
    build = [&](Scene& s) {
        scene.build(s);
        scene.env->fogColor = haze;
        scene.env->skyColor = sky;
        scene.env->fogDensity = 0.01f;  // hides everything past 235 m
        // A red wall 200 m off, across the horizon, that the haze has all but hidden.
        LightScene::box(s, "FarWall", {0, 1.5f, 200}, {60, 40, 1}, LightScene::paint({1, 0, 0}));
    };
    openWindow();
    load();
    frames();
    const glm::ivec4 wall = at(0.5f, 0.5f);
    EXPECT_TRUE(near(wall, rgb(haze), 5)) << "the wall is lost in the haze";
    EXPECT_TRUE(near(at(0.02f, 0.49f), glm::ivec3(wall), 5)) << "the sky beside it at the horizon";
    EXPECT_TRUE(near(at(0.5f, 0.02f), rgb(sky), 8)) << "the sky overhead";
}

// The curve that encodes light for the screen: black stays black, more light never shows darker,
// and nothing goes past white, however bright.
TEST(FilmicCurve, MapsBlackToBlackRisesAndStaysBelowWhite) {
    EXPECT_EQ(filmic(glm::vec3(0.0f)).x, 0.0f);
    EXPECT_EQ(filmic(glm::vec3(-1.0f)).x, 0.0f) << "negative light (a lamp's overshoot) is black";
    float last = 0.0f;
    for (float x = 1e-4f; x < 1e4f; x *= 1.05f) {
        const float y = filmic(glm::vec3(x)).x;
        ASSERT_GT(y, last) << "at " << x;
        ASSERT_LE(y, 1.0f) << "at " << x;
        last = y;
    }
    // What the haze and the sky enter the shaders as must come out as authored.
    for (float shown : {0.02f, 0.3f, 0.7f, 0.95f})
        EXPECT_NEAR(filmic(filmicInverse(glm::vec3(shown))).x, shown, 1e-4f);
}

// The cube map's faces in GL's order and orientation: the paint must mirror the sky above it and
// the ground below, not a sky turned on its side.
TEST(EnvironmentFaces, SkyAboveHazeAtTheHorizonGroundBelow) {
    ReflectedSky sky;
    sky.zenith = {0.1f, 0.3f, 2.0f};
    sky.horizon = {1.0f, 1.0f, 1.0f};
    sky.ground = {0.05f, 0.02f, 0.0f};
    const auto faces = paintEnvironmentFaces(sky);
    // Texel (x, y) of a face: rgb, from the encoding back to light.
    const auto light = [&](int face, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kEnvMapSize + x) * 4;
        glm::vec3 e;
        for (int c = 0; c < 3; ++c) e[c] = faces[static_cast<std::size_t>(face)][i + c] / 255.0f;
        return e * e * kEnvMapRange;
    };
    constexpr int kMid = kEnvMapSize / 2;
    constexpr float kSteps = 0.03f;  // eight bits of the encoding
    EXPECT_NEAR(light(2, kMid, kMid).z, sky.zenith.z, kSteps) << "+Y looks straight up";
    EXPECT_NEAR(light(3, kMid, kMid).x, sky.ground.x, kSteps) << "-Y looks straight down";
    for (int side : {0, 1, 4, 5}) {
        SCOPED_TRACE(side);
        // Just above the horizon the haze (bright green here) outweighs the sky.
        EXPECT_GT(light(side, kMid, kMid - 1).y, 0.6f) << "the middle looks at the horizon";
        EXPECT_GT(light(side, kMid, 0).z, light(side, kMid, kEnvMapSize - 1).z)
            << "the top row is the higher";
    }
}

// Glossy paint mirrors the sky at grazing angles, where matte paint shows only its own colour:
// the rim of a glossy ball under a blue sky is bluer than a matte one's.
TEST_F(LightTest, GlossyPaintMirrorsTheSkyAtItsRim) {
    const glm::vec3 sky{0.2f, 0.4f, 0.95f};
    int blueness[2] = {0, 0};
    for (int glossy : {0, 1}) {
        LightScene scene;
        build = [&](Scene& s) {
            scene.build(s);
            scene.env->skyColor = sky;
            scene.camera->gameObject().setLocalPosition({0, 1.5f, -3});
            auto& r = s.createObject("Ball").addComponent<MeshRenderer>();
            r.mesh = std::make_shared<Mesh>();
            meshes::addSphere(*r.mesh, {0, 1.5f, 0}, 1.0f, 48, 32);
            r.materials = {LightScene::paint({0.6f, 0.6f, 0.6f}, glossy ? 0.9f : 0.0f)};
        };
        if (!window) openWindow();
        load();
        frames();
        // Near the left rim at the ball's height, where the view grazes the surface.
        const glm::vec3 rim = scene.camera->worldToViewportPoint({-0.93f, 1.5f, 0.0f}, scene.camera->aspect);
        const glm::ivec4 p = at(rim.x, 1.0f - rim.y);
        SCOPED_TRACE(show(p));
        blueness[glossy] = p.b - p.r;
    }
    EXPECT_GT(blueness[1], blueness[0] + 15);
}

// At the high quality the sun's depth map shadows whatever stands in it, not only the ground: a
// post's shadow falls across the top of a low block beside it, and the block's lit top and the
// lit ground keep an even colour (no stripes of a surface shadowing itself).
TEST_F(LightTest, TheShadowMapShadowsTopsOfThingsWithoutAcne) {
    LightScene scene;
    build = [&](Scene& s) {
        scene.build(s);
        // The sun 45 degrees up, its light travelling towards +X.
        scene.sun->gameObject().setLocalEulerDegrees({45, 90, 0});
        scene.camera->gameObject().setLocalPosition({-3, 8, -8});
        scene.camera->gameObject().setLocalRotation(lookAt({-3, 8, -8}, {1, 0.5f, 0}));
        const auto grey = LightScene::paint({0.7f, 0.7f, 0.7f});
        LightScene::box(s, "Ground", {0, -0.05f, 0}, {40, 0.1f, 40}, grey);
        LightScene::box(s, "Post", {0, 2, 0}, {1, 4, 1}, grey);
        LightScene::box(s, "Block", {2.5f, 0.5f, 0}, {2, 1, 3}, grey);
    };
    openWindow();
    RenderQuality q = RenderQuality::high();
    q.antiAliasing = AntiAliasing::Off;
    view->renderer().setQuality(q);
    load();
    frames(2);
    const auto seen = [&](glm::vec3 world) {
        const glm::vec3 v = scene.camera->worldToViewportPoint(world, scene.camera->aspect);
        return at(v.x, 1.0f - v.y);
    };
    const glm::ivec4 shaded = seen({2.5f, 1, 0});
    const glm::ivec4 lit = seen({2.5f, 1, 1.2f});
    EXPECT_LT(shaded.g + 40, lit.g) << "the block's top in the post's shadow " << show(shaded)
                                    << ", beside it " << show(lit);
    // Lit patches of the block's top and of the ground, sampled on a grid.
    struct Patch {
        const char* what;
        glm::vec3 from, to;
    };
    for (const Patch& k :
         {Patch{"block top", {1.7f, 1, 0.9f}, {3.3f, 1, 1.4f}}, Patch{"ground", {-7, 0, -3}, {-4, 0, 3}}}) {
        SCOPED_TRACE(k.what);
        int lo = 255, hi = 0;
        constexpr int kGrid = 6;
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j) {
                const glm::vec3 t{i / float(kGrid), 0.0f, j / float(kGrid)};
                const int g = seen(glm::mix(k.from, k.to, t)).g;
                lo = std::min(lo, g);
                hi = std::max(hi, g);
            }
        EXPECT_LE(hi - lo, 4) << "from " << lo << " to " << hi;
    }
}

}  // namespace
