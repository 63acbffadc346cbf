// The driving screen's small pieces on the real gameplay scene: the odometer across a restart,
// the frame-time line and its option, the emoji, the self-hiding cover and the screenshot key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/window_app.h"
#include "hud/small_pieces.h"
#include "platform/ui/animator.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_layout.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;
using gd::test::Game;

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test runs going at the same time apart, and anything left under
// that name is deleted first, so the folder handed back exists and is empty. The caller removes it
// at the end of its test.
fs::path tempFolder(const std::string& what) {
    const fs::path p = fs::temp_directory_path() / ("gd-small-" + what + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// There is no null check: the named object must exist in the current scene and carry a Label.
std::string text(Game& g, const std::string& name) {
    return g.scene().find(name)->getComponent<Label>()->text;
}

// A run of the game on a save file: the odometer's total is there again in the next run.
TEST(Odometer, TotalSurvivesARestartOfTheGame) {
    const fs::path folder = tempFolder("odometer");
    const std::string save = (folder / "save.db").string();
    {
        // The first run lives in its own block, so it is destroyed before the second run opens the
        // same save file.
        Game g(SaveStore::openFile(save));
        g.store->SetInt("carsel", 1);
        g.open(1);
        g.frames(30);
        GameObject& car = *g.scene().findWithTag("Player");
        EXPECT_EQ(g.script("teleport " + car.name() + " 0 -40 -740\nframes 2"), 0) << g.err.str();
        EXPECT_EQ(text(g, "DistanceTravelledText"), "1.5 KM");
    }
    Game g(SaveStore::openFile(save));
    // Read before the scene opens, so this value can only have come from the file. The stored 450
    // is what the display shows as 1.5 KM, which makes 300 stored units to one displayed
    // kilometre.
    EXPECT_NEAR(g.store->GetFloat("distance"), 450.0f, 0.5f);
    g.store->SetInt("carsel", 1);
    g.open(1);
    EXPECT_EQ(text(g, "DistanceTravelledText"), "") << "the total is read 0.3 s into the drive";
    g.frames(30);
    EXPECT_EQ(text(g, "DistanceTravelledText"), "1.5 KM");
    // The game object outlives this line, so its hold on the store is dropped by hand before the
    // folder goes.
    g.store.reset();
    fs::remove_all(folder);
}

TEST(FrameTime, LineSettlesOnTheFrameRateAndTheOptionHidesIt) {
    EXPECT_EQ(FPSDisplay::lineFor(1.0f / 60.0f), "16.7 ms (60 fps)");
    Game g;
    // Zeroed first, so that the 60 read below shows that opening the scene sets the frame rate.
    g.engine.time().targetFrameRate = 0;
    g.store->SetInt("carsel", 1);
    g.open(1);
    auto& fps = *g.scene().first<FPSDisplay>();
    EXPECT_EQ(g.engine.time().targetFrameRate, 60);
    // The average starts from 0: the first frame reads ten times its rate.
    EXPECT_EQ(FPSDisplay::lineFor(fps.deltaTime), "1.7 ms (600 fps)");
    // With a tenth of the gap closed per frame, 120 more frames leave about three millionths of
    // it, far below what the rounded text can show.
    g.frames(120);
    EXPECT_EQ(FPSDisplay::lineFor(fps.deltaTime), "16.7 ms (60 fps)");

    auto& gui = g.scene().service<ImmediateGui>();
    gui.screenSize = {1280, 720};
    fps.onGui();
    ASSERT_EQ(gui.commands().size(), 1u);
    const ImmediateGui::Command& line = gui.commands()[0];
    EXPECT_EQ(line.text, "16.7 ms (60 fps)");
    // 2 % of 720 is 14.4, so the size is expected to lose its fraction; the rectangle below has
    // the same height.
    EXPECT_EQ(line.style.fontSize, 14.0f);  // 2 % of 720
    EXPECT_EQ(line.style.color, glm::vec4(0, 0, 0.5f, 1));
    EXPECT_EQ(line.rect.w, 14.0f);

    g.scene().find("OptionsPanel")->show();  // as the pause menu opens it
    EXPECT_EQ(g.script("press ShowPage2\npress HideFrameTime"), 0) << g.err.str();
    // The fallback of 1 differs from the expected 0, so a press that stored nothing would fail
    // here.
    EXPECT_EQ(g.store->GetInt("frametime", 1), 0);
    // Without clearing, the line drawn by the earlier call would still be counted.
    gui.clear();
    fps.onGui();
    EXPECT_TRUE(gui.commands().empty());
    // After reopening, the component is looked up afresh, because the earlier reference belongs to
    // the previous load of the scene.
    g.open(1);
    EXPECT_FALSE(g.scene().first<FPSDisplay>()->shown) << "the choice is kept";
    EXPECT_TRUE(g.scene().find("HideFrameTimeBut")->getComponent<Button>()->selected);
    g.scene().find("OptionsPanel")->show();
    EXPECT_EQ(g.script("press ShowPage2\npress ShowFrameTime"), 0) << g.err.str();
    EXPECT_EQ(g.store->GetInt("frametime", 1), 1);
    EXPECT_TRUE(g.scene().first<FPSDisplay>()->shown);
}

TEST(Emoji, OnePlaysAtATimeFor2Point5Seconds) {
    Drive d(1);
    Game& g = d.g;
    auto& emoji = *g.scene().first<PlayEmoji>();
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(d.shown("Emoji" + std::to_string(k)));
    ASSERT_EQ(g.script("press PlayEmoji2"), 0) << g.err.str();
    EXPECT_TRUE(d.shown("Emoji2"));
    EXPECT_FALSE(emoji.canpress);
    auto& animator = *g.scene().find("Emoji2")->getComponent<Animator>();
    EXPECT_EQ(animator.current(), "Emoji2");
    // The pop is measured against the width of the emoji's button, not against the emoji's own
    // first size.
    const glm::vec2 rest = g.scene().find("EmojiBut2")->getComponent<UiRect>()->size;
    g.frames(30);
    EXPECT_GT(g.scene().find("Emoji2")->getComponent<UiRect>()->size.x, rest.x) << "it pops";

    EXPECT_EQ(g.script("press PlayEmoji3"), 0);
    EXPECT_FALSE(d.shown("Emoji3")) << "not while another plays";
    g.frames(118);  // 2.47 s after the press
    EXPECT_TRUE(d.shown("Emoji2"));
    // 151 frames since the press make 2.52 s, just past the limit. The refused press in between
    // must not have restarted the wait.
    g.frames(3);
    EXPECT_FALSE(d.shown("Emoji2"));
    EXPECT_TRUE(emoji.canpress);
    EXPECT_EQ(g.script("press PlayEmoji3"), 0);
    EXPECT_TRUE(d.shown("Emoji3"));
}

TEST(SelfHiding, CoverLeavesAfterATenthOfASecondAndTheFrameTimeStaysOnTheRoad) {
    Drive d(1);
    EXPECT_TRUE(d.shown("ArrivalCover"));
    // Six frames at 1/60 s are exactly the tenth of a second.
    d.g.frames(6);
    EXPECT_FALSE(d.shown("ArrivalCover"));
    EXPECT_TRUE(d.shown("FPSDisplay")) << "hidden in the garage only";
}

TEST(Screenshots, NumberPastTheHighestPictureAndOnlyWithDeveloperAids) {
    const fs::path folder = tempFolder("shots");
    EXPECT_EQ(nextScreenshotNumber((folder / "missing").string()), 0);
    // Only 3 and 10 count, compared as numbers, so the next is 11. A wrong extension or prefix, a
    // missing, negative or non-numeric number, and one too large for a 32-bit int are all passed
    // over.
    for (const char* name :
         {"screenshot-3.png", "screenshot-10.png", "screenshot-x.png", "screenshot-70.jpg", "screenshot-.png",
          "screenshot--20.png", "screenshot-99999999999.png", "garage-drive-20260101-1.png"})
        std::ofstream(folder / name) << "x";
    EXPECT_EQ(nextScreenshotNumber(folder.string()), 11);

    Drive d(1);
    auto& shooter = *d.g.scene().first<Screenshotter>();
    std::vector<std::string> taken;
    EXPECT_EQ(d.g.script("tap space"), 0);
    EXPECT_EQ(shooter.count, 0) << "space alone is the handbrake";

    d.g.engine.hooks().developerScreenshotFolder = folder.string();
    d.g.engine.hooks().developerScreenshot = [&](const std::string& file) {
        taken.push_back(fs::path(file).filename().string());
        std::ofstream(file) << "png";
    };
    EXPECT_EQ(d.g.script("tap space\ntap handbrake\ntap space\nframes 1"), 0);
    std::ofstream(folder / "screenshot-20.png") << "from another run";
    // The folder is looked at again for this press: with a 20 now present, the picture becomes 21
    // and not 13. The handbrake tap above added none.
    EXPECT_EQ(d.g.script("tap space"), 0);
    EXPECT_EQ(taken,
              (std::vector<std::string>{"screenshot-11.png", "screenshot-12.png", "screenshot-21.png"}));
    // The callback refers to local variables, and the list of names is destroyed before the game
    // is, so the hooks are emptied first.
    d.g.engine.hooks() = FrameHooks{};
    fs::remove_all(folder);
}

// The odometer, the emoji and the frame-time line clear the rear view, the help hint and the top
// row's corner buttons on a laptop, a desktop and a wide phone.
TEST(SmallPiecesLayout, ClearOfTheirNeighbours) {
    Drive d(1);
    Scene& s = d.g.scene();
    s.find("BackCam_RenderTex")->setActive(true);
    s.find("Emoji4")->setActive(true);
    // Layout boxes measure y upwards from the bottom, while the immediate GUI measures down from
    // the top. In a 720-high window a box whose top is at 700 gets y = 20. The result is x, y,
    // width, height.
    auto fromTop = [](const UiBox& b, glm::ivec2 w) {
        return glm::vec4(b.min.x, static_cast<float>(w.y) - b.max.y, b.size().x, b.size().y);
    };
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    auto overlap = [](glm::vec4 a, glm::vec4 b) {
        return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
    };
    auto& fps = *s.first<FPSDisplay>();
    // A fixed frame time gives the line the same text at every window size.
    fps.deltaTime = 1.0f / 60.0f;
    for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(2340, 1080)}) {
        SCOPED_TRACE(window.x);
        UiLayout layout;
        layout.build(s, window);
        auto box = [&](const char* name) { return fromTop(layout.find(s.find(name))->box, window); };
        auto& gui = s.service<ImmediateGui>();
        // Emptied for each window, so that command 0 below is the line drawn for this size.
        gui.clear();
        gui.screenSize = window;
        fps.onGui();
        const glm::vec4 line = gui.commands().at(0).rect;
        const glm::vec4 hint = helpHintRect(glm::vec2(window));
        EXPECT_FALSE(overlap(line, hint));
        EXPECT_FALSE(overlap(line, box("BackCam_RenderTex")));
        EXPECT_LE(line.x + line.z, static_cast<float>(window.x));
        EXPECT_FALSE(overlap(box("Odometer"), box("BackCam_RenderTex")));
        EXPECT_FALSE(overlap(box("EmojiBut1"), box("GarageBut")));
        EXPECT_FALSE(overlap(box("EmojiBut4"), box("BackCam_RenderTex")));
        EXPECT_FALSE(overlap(box("EmojiBut4"), box("ChangeCameraBut")));
    }
}

}  // namespace
