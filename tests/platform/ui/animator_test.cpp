// The animation player: named states of position, scale and rotation keys, played in game time.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/ui/animator.h"
#include "platform/ui/widgets.h"

using namespace gd;

namespace {

// Sixty of these steps make one second of game time, so frames(30) reaches 0.5 s and frames(120)
// reaches 2 s, up to rounding.
constexpr double kFrame = 1.0 / 60.0;

// Up 100 and twice the size by 1 s, turned 90 degrees by 2 s.
AnimationState pop(const std::string& name) {
    // Movement and scaling finish at 1 s, before the turn begins, so a sample in either half
    // changes one group of values while the other stands still.
    return {name,
            {{0.0f, {0, 0, 0}, glm::vec3(1), 0.0f},
             {1.0f, {0, 100, 0}, glm::vec3(2), 0.0f},
             {2.0f, {0, 100, 0}, glm::vec3(2), 90.0f}}};
}

struct AnimatorTest : ::testing::Test {
    Engine engine;
    // The fixture does not own these four; they stay null until the scene callback in SetUp fills
    // them.
    Animator* ui = nullptr;     // on a UI element
    Animator* world = nullptr;  // on a plain object
    UiRect* rect = nullptr;
    GameObject* box = nullptr;

    void SetUp() override {
        engine.scenes().add(0, "Test", [this](Scene& s) {
            GameObject& e = s.createObject("Emoji");
            rect = &e.addComponent<UiRect>();
            rect->position = {10, 20};
            rect->size = {50, 40};
            ui = &e.addComponent<Animator>();
            ui->states = {pop("Emoji"), pop("Other")};
            box = &s.createObject("Box");
            // A resting place away from the origin lets a test tell an added offset from an
            // overwritten position.
            box->setLocalPosition({1, 2, 3});
            world = &box->addComponent<Animator>();
            world->states = {pop("Box")};
        });
        engine.loadSceneNow(0);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
};

TEST(AnimatorSample, BlendsBetweenKeysAndHoldsTheEnds) {
    const AnimationState s = pop("p");
    struct Case {
        float t;
        float y, scale, rotation;
    } cases[] = {{-1.0f, 0, 1, 0},   {0.0f, 0, 1, 0},    {0.25f, 25, 1.25f, 0}, {1.0f, 100, 2, 0},
                 {1.5f, 100, 2, 45}, {2.0f, 100, 2, 90}, {9.0f, 100, 2, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const AnimationKey k = Animator::sample(s, c.t);
        EXPECT_FLOAT_EQ(k.position.y, c.y);
        EXPECT_FLOAT_EQ(k.scale.x, c.scale);
        EXPECT_FLOAT_EQ(k.rotationDegrees, c.rotation);
    }
    // A state without keys still gives scale 1, not 0, which would shrink its target to nothing.
    EXPECT_FLOAT_EQ(Animator::sample({"empty", {}}, 1.0f).scale.x, 1.0f);
}

TEST_F(AnimatorTest, PlaysAUiElementsRectangleInGameTimeAndRestartsFromItsRestingPose) {
    ui->Play("Emoji");
    EXPECT_EQ(ui->current(), "Emoji");
    frames(30);  // half a second
    // Halfway to the 1 s key the offset 50 is added to the resting y of 20, while the scale 1.5
    // multiplies the resting width.
    EXPECT_NEAR(rect->position.y, 20 + 50, 0.01f);
    EXPECT_NEAR(rect->size.x, 50 * 1.5f, 0.01f);
    EXPECT_TRUE(ui->playing());

    engine.time().timeScale = 0.0;  // paused: the pose stands still
    frames(30);
    EXPECT_NEAR(rect->position.y, 70, 0.01f);
    engine.time().timeScale = 1.0;

    // With the 30 frames before the pause this makes 2.5 s, past the last key: playback stops and
    // the final pose stays.
    frames(120);
    EXPECT_FALSE(ui->playing());
    EXPECT_FLOAT_EQ(rect->rotationDegrees, 90.0f);
    EXPECT_FLOAT_EQ(rect->size.y, 80.0f);

    // A second play starts again from the scene's pose, not from where the first one ended.
    ui->Play("Other");
    EXPECT_EQ(ui->current(), "Other");
    // No frame runs after Play, so Play itself must put the resting pose back.
    EXPECT_FLOAT_EQ(rect->position.x, 10.0f);
    EXPECT_FLOAT_EQ(rect->position.y, 20.0f);
    EXPECT_FLOAT_EQ(rect->size.x, 50.0f);
    EXPECT_FLOAT_EQ(rect->rotationDegrees, 0.0f);

    // An unknown name is ignored: the state already running keeps playing.
    ui->Play("NoSuchState");
    EXPECT_EQ(ui->current(), "Other");
    EXPECT_TRUE(ui->playing());
}

TEST_F(AnimatorTest, MovesScalesAndTurnsAPlainObjectThroughItsTransform) {
    world->Play("Box");
    frames(120);
    const Transform& t = box->transform();
    EXPECT_NEAR(t.localPosition.y, 102.0f, 1e-3f);
    EXPECT_NEAR(t.localPosition.z, 3.0f, 1e-3f);
    EXPECT_NEAR(t.localScale.x, 2.0f, 1e-3f);
    // The angle alone does not show the direction of the turn; the axis check below pins it to
    // positive z.
    EXPECT_NEAR(glm::degrees(glm::angle(t.localRotation)), 90.0f, 0.01f);
    EXPECT_NEAR(glm::axis(t.localRotation).z, 1.0f, 1e-3f);
}

}  // namespace
