// Light: linear shading with a filmic curve, the sky that meets the haze, the shadow map and the
// paint's environment map, each checked where a player would see it go wrong.

#include <gtest/gtest.h>

#include "platform/render/mesh_builder.h"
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
        MeshBuilder b;
        b.box(centre, size);
        auto& r = s.createObject(name).addComponent<MeshRenderer>();
        r.mesh = b.build();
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

}  // namespace
