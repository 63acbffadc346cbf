#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "hud/dashboard_display.h"
#include "hud/views.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/rigid_body.h"
#include "platform/store/save_store.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;
using gd::test::Game;

namespace {
using Type = DashboardDisplay::DisplayType;

DashboardDisplay& display(Drive& d) {
    if (auto* existing = d.g.scene().first<DashboardDisplay>()) return *existing;
    return d.g.scene().createObject("TestDisplay").addComponent<DashboardDisplay>();
}

GameObject& player(Drive& d) { return *d.g.scene().findWithTag("Player"); }

// Keeps nothing; counts the times the game asks for what waits to be committed now.
class CommitCounter final : public StoreBackend {
  public:
    explicit CommitCounter(std::shared_ptr<int> asked) : m_asked(std::move(asked)) {}
    std::map<std::string, StoreValue> load() override { return {}; }
    void write(std::vector<std::pair<std::string, StoreValue>>) override {}
    void flush() override {}
    void commitNow() override { ++*m_asked; }
    bool saving() const override { return true; }
    std::vector<std::string> takeNotices() override { return {}; }

  private:
    std::shared_ptr<int> m_asked;
};
}  // namespace

// Entering while driving stops the car where it is; leaving lets physics move it again and
// brings back the full HUD whatever display type was set before.
TEST(PhotoMode, FreezesTheCarHidesTheHudAndLeavingRestoresBoth) {
    Drive d(1);
    DashboardDisplay& shown = display(d);
    shown.displayType = Type::TopButtonsOnly;
    auto& photo = *d.g.scene().first<PhotoMode>();
    auto& body = *player(d).getComponent<RigidBody>();
    body.setVelocity(player(d).forward() * 20.0f);
    d.g.frames(2);

    photo.EnterPhotoMode();
    EXPECT_EQ(shown.displayType, Type::Off);
    for (const char* name :
         {"Dashboard", "ControllerDashboard", "EnterExitCanvas", "Interact", "OptionsPanel"})
        EXPECT_FALSE(d.shown(name)) << name;
    EXPECT_TRUE(d.shown("BackButton"));
    EXPECT_TRUE(body.isKinematic());
    const glm::vec3 frozenAt = player(d).position();
    d.g.frames(60);
    EXPECT_LT(glm::distance(player(d).position(), frozenAt), 0.01f);
    EXPECT_FALSE(d.shown("EnterExitCanvas")) << "the stopped car does not bring its notice back";

    photo.ExitPhotoMode();
    EXPECT_EQ(shown.displayType, Type::Full);
    for (const char* name : {"Dashboard", "ControllerDashboard", "Interact"})
        EXPECT_TRUE(d.shown(name)) << name;
    EXPECT_FALSE(d.shown("BackButton"));
    EXPECT_FALSE(body.isKinematic());
    body.setVelocity(player(d).forward() * 20.0f);
    d.g.frames(30);
    EXPECT_GT(glm::distance(player(d).position(), frozenAt), 1.0f);
}

// The buttons reach it, and a drag over the picture still turns the camera round the car.
TEST(PhotoMode, ButtonsEnterAndLeaveAndDragStillOrbits) {
    Drive d(1);
    EXPECT_EQ(d.g.script("press EnterPhotoMode\nframes 1\nexpect-hidden Dashboard\n"
                         "drag 200 0 0.25\nframes 5\n"
                         "expect-field VehicleCamera orbitX != 0\n"
                         "press ExitPhotoMode\nframes 1\nexpect-shown Dashboard\nexpect-hidden BackButton\n"),
              0)
        << d.g.err.str();
}

TEST(PauseScript, StopsTimeAndSoundAndTheMenuHidesInteract) {
    Drive d(1);
    auto& pause = *d.g.scene().first<PauseScript>();
    auto& mixer = d.g.scene().service<AudioMixer>();
    std::vector<float> out(2 * 1024);
    auto peak = [&] {
        mixer.step();
        mixer.core().takePeak();
        mixer.core().render(out.data(), 1024, 48000);
        return mixer.core().takePeak();
    };
    d.hold("gas", 30);
    ASSERT_GT(peak(), 0.0f) << "the engine sounds while driving";

    pause.PausedMenu();
    EXPECT_EQ(d.g.engine.time().timeScale, 0.0);
    EXPECT_FALSE(d.shown("Interact"));
    const double before = d.g.engine.time().time;
    d.g.frames(10);
    EXPECT_EQ(d.g.engine.time().time, before);
    EXPECT_EQ(peak(), 0.0f) << "nothing sounds while paused";

    // Resumed alone runs time again but leaves the menu's hiding as it was.
    pause.Resumed();
    EXPECT_EQ(d.g.engine.time().timeScale, 1.0);
    EXPECT_FALSE(d.shown("Interact"));
    d.g.frames(2);
    EXPECT_GT(peak(), 0.0f);
    pause.ResumedMenu();
    EXPECT_TRUE(d.shown("Interact"));
}

// Esc, P and a controller's Start all arrive as "pause" and toggle the menu; losing the window's
// focus opens it but never closes it.
TEST(PauseScript, KeysToggleTheMenuAndFocusLossOnlyOpensIt) {
    Drive d(1);
    auto tap = [&](const char* action) {
        d.g.engine.input().pressedThisFrame.emplace_back(action);
        d.g.frames(1);
        d.g.engine.input().pressedThisFrame.clear();
    };
    tap("pause");
    EXPECT_TRUE(d.shown("PauseMenu"));
    EXPECT_EQ(d.g.engine.time().timeScale, 0.0);
    tap("focuslost");
    EXPECT_TRUE(d.shown("PauseMenu"));
    tap("pause");
    EXPECT_FALSE(d.shown("PauseMenu"));
    EXPECT_EQ(d.g.engine.time().timeScale, 1.0);
    EXPECT_TRUE(d.shown("Interact"));
    tap("focuslost");
    EXPECT_TRUE(d.shown("PauseMenu"));

    // OPTIONS opens the panel; GARAGE leaves with time running again.
    EXPECT_EQ(d.g.script("press ShowOptions\nexpect-shown OptionsPanel\npress ToGarage\nframes 1\n"
                         "expect-scene CarSelection\nexpect-field Time timeScale == 1\n"),
              0)
        << d.g.err.str();
}

// A paused game may be sent to the background and killed there, so every way of pausing has the
// save commit at once what it was letting wait (the odometer's latest steps).
TEST(PauseScript, EveryWayOfPausingCommitsTheSaveAtOnce) {
    auto asked = std::make_shared<int>(0);
    Game g(std::make_unique<SaveStore>(std::make_unique<CommitCounter>(asked)));
    g.store->SetInt("carsel", 1);
    g.open(1);
    auto& pause = *g.scene().first<PauseScript>();
    auto tap = [&](const char* action) {
        g.engine.input().pressedThisFrame.emplace_back(action);
        g.frames(1);
        g.engine.input().pressedThisFrame.clear();
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the pause key", [&] { tap("pause"); }},
        {"the window losing the focus", [&] { tap("focuslost"); }},
        {"Paused", [&] { pause.Paused(); }},
        {"PausedMenu", [&] { pause.PausedMenu(); }},
    };
    for (const auto& [name, way] : ways) {
        pause.CloseMenu();
        g.frames(1);
        const int before = *asked;
        way();
        EXPECT_EQ(g.engine.time().timeScale, 0.0) << name;
        EXPECT_EQ(*asked, before + 1) << name;
    }
}
