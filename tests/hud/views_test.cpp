#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/window_app.h"
#include "customisation/vehicle_camera.h"
#include "platform/ui/ui_layout.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;
using gd::test::Game;

TEST(Views, CycleWritesCamNarrowsTheCockpitViewAndOffersCabinLights) {
    Drive d(1);
    auto& cam = *d.g.scene().first<VehicleCamera>();
    auto* interiorButtons = d.g.scene().find("CabinLightButtons");
    using M = CarCamera::Mode;
    EXPECT_EQ(d.g.store->GetInt("cam"), 0);
    EXPECT_FALSE(interiorButtons->activeSelf());

    cam.ChangeCamera();  // hood
    EXPECT_EQ(cam.cameraMode, M::FPS);
    EXPECT_EQ(d.g.store->GetInt("cam"), 1);
    EXPECT_TRUE(interiorButtons->activeSelf());
    EXPECT_EQ(cam.currentcamfov, 60.0f);
    d.g.frames(1);
    EXPECT_EQ(cam.fieldOfView(), 60.0f) << "not before 0.02 s";
    d.g.frames(1);
    EXPECT_EQ(cam.fieldOfView(), 45.0f);

    cam.ChangeCamera();  // wheel: the saved field of view comes back
    EXPECT_EQ(cam.cameraMode, M::WHEEL);
    EXPECT_EQ(cam.fieldOfView(), 60.0f);
    for (M m : {M::FIXED, M::CINEMATIC, M::TOP}) {
        cam.ChangeCamera();
        EXPECT_EQ(cam.cameraMode, m);
        EXPECT_EQ(d.g.store->GetInt("cam"), 1);
        EXPECT_TRUE(interiorButtons->activeSelf());
    }
    cam.ChangeCamera();  // back to the chase view
    EXPECT_EQ(cam.cameraMode, M::TPS);
    EXPECT_EQ(d.g.store->GetInt("cam"), 2);
    EXPECT_FALSE(interiorButtons->activeSelf());
    EXPECT_EQ(cam.fieldOfView(), 60.0f);

    // A car without a cockpit view is skipped straight to the wheel view.
    d.car().offersHoodView = false;
    cam.ChangeCamera();
    EXPECT_EQ(cam.cameraMode, M::WHEEL);
}

// On a wide phone screen the cabin-light column lines up under GARAGE instead of hugging the
// screen's edge, where rounded corners and the camera cut-out are.
TEST(Views, CabinLightColumnIsInsetAsTheTopRowIs) {
    Drive d(1);
    d.g.scene().first<VehicleCamera>()->ChangeCamera();  // the hood view shows the cabin lights
    for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(2340, 1080)}) {
        SCOPED_TRACE(window.x);
        UiLayout layout;
        layout.build(d.g.scene(), window);
        const UiElement* garage = layout.find(d.g.scene().find("GarageBut"));
        const UiElement* red = layout.find(d.g.scene().find("CabinRED"));
        ASSERT_TRUE(garage && red);
        EXPECT_NEAR(red->box.min.x, garage->box.min.x, 1.0f);
    }
}

// The window's "F1: controls" hint overlaps none of the controls and pictures at the top of the
// garage and the driving screen, on a laptop, a desktop and a wide phone.
TEST(Views, HelpHintClearsTheTopControls) {
    Game g;
    g.store->SetInt("carsel", 1);
    auto overlaps = [](glm::vec4 hint, const UiBox& box, glm::ivec2 window) {
        const float top = static_cast<float>(window.y) - box.max.y;  // the hint counts from the top
        const float bottom = static_cast<float>(window.y) - box.min.y;
        return hint.x < box.max.x && box.min.x < hint.x + hint.z && hint.y < bottom && top < hint.y + hint.w;
    };
    const std::pair<int, std::vector<const char*>> screens[] = {
        {0, {"MoneyText", "FreeCashbut"}},
        {1, {"ChangeCameraBut", "GarageBut", "BackCam_RenderTex"}},
    };
    for (const auto& [scene, names] : screens) {
        g.open(scene);
        if (GameObject* rear = g.scene().find("BackCam_RenderTex")) rear->setActive(true);
        for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(2340, 1080)}) {
            UiLayout layout;
            layout.build(g.scene(), window);
            const glm::vec4 hint = helpHintRect(glm::vec2(window));
            for (const char* name : names) {
                const UiElement* e = layout.find(g.scene().find(name));
                ASSERT_NE(e, nullptr) << name;
                EXPECT_FALSE(overlaps(hint, e->box, window)) << name << " at " << window.x << "x" << window.y;
            }
        }
    }
}
