#include <gtest/gtest.h>

#include <memory>

#include "hud/views.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_fixture.h"
#include "platform/render/render_types.h"

using namespace gd;
using namespace gd::test;

namespace {

// A one-sided red card facing the camera, right of the view's centre: culled the wrong way it
// vanishes, mirrored it shows on the left.
struct CardScene {
    Camera* camera = nullptr;
    void build(Scene& s, const glm::vec4& viewport = {0, 0, 1, 1}) {
        camera = &addCamera(s, "Camera", viewport);
        auto& sun = s.createObject("Sun");
        sun.setLocalEulerDegrees({50, 30, 0});
        auto& light = sun.addComponent<Light>();
        light.type = LightType::Directional;
        auto card = std::make_shared<Mesh>();
        meshes::addClockwiseQuad(*card, {1.0f, 0.0f, 0}, {1.0f, 1.0f, 0}, {2.0f, 1.0f, 0}, {2.0f, 0.0f, 0});
        auto paint = std::make_shared<Material>();
        paint->color = {1, 0, 0, 1};
        paint->glossiness = 0.0f;
        auto& r = s.createObject("Card").addComponent<MeshRenderer>();
        r.mesh = card;
        r.materials = {paint};
    }
    static Camera& addCamera(Scene& s, const char* name, const glm::vec4& viewport) {
        auto& o = s.createObject(name);
        o.setLocalPosition({0, 0.5f, -5});
        o.setLocalRotation(lookAt({0, 0.5f, -5}, {0, 0.5f, 0}));
        auto& cam = o.addComponent<Camera>();
        cam.viewport = viewport;
        cam.useSkyColor = false;
        return cam;
    }
};

class MirrorTest : public WindowTest {};

}  // namespace

TEST_F(MirrorTest, OffDrawsAsWithoutAndOnMirrorsWithFacesKept) {
    if (noDisplay()) GTEST_SKIP();
    CardScene scene;
    build = [&](Scene& s) { scene.build(s); };
    openWindow();
    load();
    frames();
    const std::vector<std::uint8_t> plain = pixels;
    ASSERT_TRUE(isRed(at(0.65f, 0.5f))) << show(at(0.65f, 0.5f));

    auto& mirror = scene.camera->gameObject().addComponent<MirrorTheCam>();
    frames();
    EXPECT_EQ(pixels, plain) << "off, the mirror changes nothing";

    mirror.flipHorizontal = true;
    frames();
    EXPECT_TRUE(isRed(at(0.35f, 0.5f))) << "mirrored, the card shows on the left, facing the camera";
    EXPECT_FALSE(isRed(at(0.65f, 0.5f)));
    EXPECT_FALSE(scene.camera->invertCulling) << "inverted culling only while the mirror draws";
}

// A mirrored camera and then a plain one in the same frame: the plain one culls as usual.
TEST_F(MirrorTest, APlainCameraAfterTheMirrorCullsNormally) {
    if (noDisplay()) GTEST_SKIP();
    CardScene scene;
    build = [&](Scene& s) {
        scene.build(s, {0, 0, 0.5f, 1});
        scene.camera->gameObject().addComponent<MirrorTheCam>().flipHorizontal = true;
        CardScene::addCamera(s, "Plain", {0.5f, 0, 0.5f, 1}).depth = 1;
    };
    openWindow();
    load();
    frames();
    // In a half-width view the card's middle sits 0.3 of the view off its centre.
    EXPECT_TRUE(isRed(at(0.5f * 0.2f, 0.5f))) << "the mirror's half";
    EXPECT_TRUE(isRed(at(0.5f + 0.5f * 0.8f, 0.5f))) << "the plain half keeps its front faces";
}
