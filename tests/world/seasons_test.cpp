/*
 * Checks the clock of the day and the look of the seasons in the running game. The day's tests set
 * the time by hand or let frames carry it, then read the sun's light and the car's lamps. The
 * seasons' tests start a drive on chosen saved values and compare the pictures the shared
 * materials hold, the lock panel and what was saved. Winter is unlocked through an advert, so
 * those tests also end one in different ways, or run with none to show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/render/render_types.h"
#include "support/drive_harness.h"
#include "world/seasons.h"
#include "world/time_controller.h"

using namespace gd;
using gd::test::Drive;

namespace {

// The sun is reached through the clock, so the tests read the very light that the clock turns.
struct Day : ::testing::Test {
    Drive d{1};
    TimeController& clock() { return *d.g.scene().first<TimeController>(); }
    Light& sun() { return *clock().sun.get(); }
};

// The fades run from 0.23 to 0.25 and from 0.73 to 0.75, so 0.24 is half way: 0.01 / 0.02 = 0.5.
// Times outside 0 to 1 count as night.
TEST(Daylight, DarkAtNightFadingOverTwoPercentOfTheDayAtEachEnd) {
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f},  {0.23f, 0.0f}, {0.24f, 0.5f}, {0.25f, 1.0f},   {0.5f, 1.0f},  {0.73f, 1.0f},
        {0.74f, 0.5f}, {0.75f, 0.0f}, {0.9f, 0.0f},  {0.9999f, 0.0f}, {-0.1f, 0.0f}, {1.5f, 0.0f},
    };
    for (auto [t, f] : cases) EXPECT_NEAR(TimeController::daylight(t), f, 1e-4f) << "t = " << t;
}

TEST_F(Day, TheSunTurnsOnceRoundAndDimsAsTheDayGoes) {
    ASSERT_FLOAT_EQ(clock().sunInitialIntensity, 1.0f);
    d.g.engine.time().timeScale = 0;  // the clock stands: each case reads its own time
    struct Case {
        float t;
        float intensity;
        float elevation;  // height of the sun over the horizon, as the sine of its angle
    };
    // The sine of the height is -cos(360° x t): at 0.24 that is -cos(86.4°) = -0.0628. The sun is
    // thus still just under the horizon when the morning fade is half done, and just above it at
    // 0.74.
    const Case cases[] = {
        {0.0f, 0.0f, -1.0f}, {0.24f, 0.5f, -0.0628f}, {0.5f, 1.0f, 1.0f}, {0.74f, 0.5f, 0.0628f}};
    for (const Case& c : cases) {
        clock().currentTimeOfDay = c.t;
        d.g.frames(1);
        EXPECT_NEAR(sun().intensity, c.intensity, 1e-4f) << c.t;
        // The light travels down from a sun above the horizon.
        EXPECT_NEAR(-sun().gameObject().forward().y, c.elevation, 1e-3f) << c.t;
        EXPECT_FLOAT_EQ(clock().currentTimeOfDay, c.t) << "paused, the day stands still";
    }
}

TEST_F(Day, ADayOf120SecondsIsDarkFor27Point6AndRestartsAtExactlyMidnight) {
    struct Mark {
        int frame;  // from midnight, at 60 frames a second
        float intensity;
    };
    // Each side of the fades' ends (27.6 to 30 s, 87.6 to 90 s) and their middles.
    const Mark marks[] = {{1650, 0.0f}, {1728, 0.5f}, {1806, 1.0f}, {5250, 1.0f}, {5328, 0.5f}, {5406, 0.0f}};
    // The marks are frames at 60 a second in a day of 120 s: frame 1728 is 28.8 s, or 0.24 of the
    // day, the middle of the morning fade. Frames 1650 and 1806 are 27.5 s and 30.1 s, just
    // outside it.
    clock().currentTimeOfDay = 0.0f;
    int done = 0;
    for (const Mark& m : marks) {
        // Marks count from midnight, so only the difference is played: 1728 - 1650 = 78 frames for
        // the second.
        d.g.frames(m.frame - done);
        done = m.frame;
        // The sun shows the time the frame began with: one frame (0.7 % of a fade) behind.
        EXPECT_NEAR(sun().intensity, m.intensity, 0.01f) << m.frame / 60.0 << " s";
    }
    // A frame that carries the day from 0.999 past 1 starts the next one at 0, not at 0.004.
    clock().secondsInFullDay = static_cast<float>(1.0 / 60.0 / 0.005);
    // The day now lasts 3.33 s, so one frame adds 0.005 and would reach 1.004.
    clock().currentTimeOfDay = 0.999f;
    d.g.frames(1);
    EXPECT_EQ(clock().currentTimeOfDay, 0.0f);
}

// The clock switches the lamps only when the day crosses sunrise or sunset; in between, what the
// driver set stays. The test therefore sets the lamps against the time of day first, then jumps
// the clock over each edge.
TEST_F(Day, HeadlightsComeOnAtSunsetAndGoOffAtSunriseAndTheRearLampsGlowWithThem) {
    VehicleController& car = d.car();
    // Looks the material up again at each call, so every check sees the glow of that moment.
    auto tailGlow = [&] {
        return car.gameObject()
            .findChild("TailLightLenses")
            ->getComponent<MeshRenderer>()
            ->materials[0]
            ->emission;
    };
    EXPECT_TRUE(car.lowBeamHeadLightsOn) << "the drive starts at midnight";
    EXPECT_GT(tailGlow().r, 0.1f);
    // Between the edges the lights are the driver's.
    car.setLights(false, false);
    // Still night here, and the lamps stay off: darkness alone does not switch them back on.
    d.g.frames(2);
    EXPECT_FALSE(car.lowBeamHeadLightsOn);
    EXPECT_EQ(tailGlow(), glm::vec3(0.0f));
    car.setLights(true, false);
    // The lamps were just switched on by hand, so finding them off after this jump shows that the
    // sunrise did it.
    clock().currentTimeOfDay = 0.3f;
    d.g.frames(2);
    EXPECT_FALSE(car.lowBeamHeadLightsOn) << "sunrise switches them off";
    EXPECT_EQ(tailGlow(), glm::vec3(0.0f));
    clock().currentTimeOfDay = 0.76f;
    d.g.frames(2);
    EXPECT_TRUE(car.lowBeamHeadLightsOn) << "sunset switches them on";
    // Thrown far along the road, and the road is lit per pixel.
    const Light& head = *car.gameObject().findChild("HeadLights/HeadLightL")->getComponent<Light>();
    EXPECT_GT(head.range, 40.0f);
    EXPECT_LT(head.falloff, 0.25f);
    EXPECT_TRUE(d.g.scene().find("Road/Asphalt1")->getComponent<MeshRenderer>()->pixelLights);
}

// The drive is held by pointer so that one test can start the game several times on different
// saved values. A test must call drive() before the other helpers, which all reach through that
// pointer.
struct Seasons : ::testing::Test {
    static constexpr int kFrames = 2;
    std::unique_ptr<Drive> d;
    void drive(const gd::test::Keys& keys = {}) { d = std::make_unique<Drive>(1, keys); }
    ChangeSeasons& seasons() { return *d->g.scene().first<ChangeSeasons>(); }
    // 'S' or 'W' per material (road, grass, tree 1, tree 2, bush), '?' for any other picture.
    std::string look() {
        // Materials are compared by which texture object they hold, not by its pixels, so a copy
        // of the right picture would still read as '?'.
        ChangeSeasons& s = seasons();
        const std::pair<Material*, std::pair<Texture*, Texture*>> m[] = {
            {s.RoadMaterial.get(), {s.Road_Tex_SUMMER.get(), s.Road_Tex_WINTER.get()}},
            {s.GrassMaterial.get(), {s.Grass_Tex_SUMMER.get(), s.Grass_Tex_WINTER.get()}},
            {s.Tree1.get(), {s.Tree1_Summer.get(), s.Tree1_Winter.get()}},
            {s.Tree2.get(), {s.Tree2_Summer.get(), s.Tree2_Winter.get()}},
            {s.Bush.get(), {s.Bush_Summer.get(), s.Bush_Winter.get()}},
        };
        std::string out;
        for (const auto& [mat, tex] : m) {
            Texture* t = mat->mainTexture.get();
            out += t == tex.first ? 'S' : t == tex.second ? 'W' : '?';
        }
        return out;
    }
    bool lockShown() { return seasons().UnlockWinterPanel->activeSelf(); }
    int saved(const char* key) { return d->g.store->GetInt(key); }
};

TEST_F(Seasons, TheMapsMaterialsAreTheOnesItIsDrawnWithAndEachSeasonHasItsOwnPictures) {
    drive();
    ChangeSeasons& s = seasons();
    EXPECT_EQ(s.RoadMaterial, d->g.scene().find("Road/Asphalt1")->getComponent<MeshRenderer>()->materials[0]);
    EXPECT_EQ(s.GrassMaterial, d->g.scene().find("Ground")->getComponent<MeshRenderer>()->materials[0]);
    EXPECT_EQ(s.Tree1, d->g.scene().find("Nature/Trees2")->getComponent<MeshRenderer>()->materials[0]);
    // Winter: snow lies lighter than summer's grass and leaves everywhere.
    auto brightness = [](const Texture& t) {
        double sum = 0;
        // Four bytes make a pixel and the alpha is left out. The result runs from 0 for black to 1
        // for white: a single pixel of 51, 102, 153 gives 306 / 765 = 0.4.
        for (std::size_t i = 0; i < t.rgba.size(); i += 4) sum += t.rgba[i] + t.rgba[i + 1] + t.rgba[i + 2];
        return sum / static_cast<double>(t.rgba.size() / 4 * 3 * 255);
    };
    EXPECT_GT(brightness(*s.Grass_Tex_WINTER), 0.8);
    EXPECT_LT(brightness(*s.Grass_Tex_SUMMER), 0.5);
    EXPECT_GT(brightness(*s.Road_Tex_WINTER), brightness(*s.Road_Tex_SUMMER) + 0.1);
    // The margin of 0.25 is a quarter of the whole range, so a winter picture that is only
    // slightly paler fails.
    for (auto [summer, winter] : {std::pair{s.Tree1_Summer, s.Tree1_Winter},
                                  {s.Tree2_Summer, s.Tree2_Winter},
                                  {s.Bush_Summer, s.Bush_Winter}})
        EXPECT_GT(brightness(*winter), brightness(*summer) + 0.25);
}

TEST_F(Seasons, EachStartAppliesTheSeasonSavedLastAndAFirstRunSwapsNothing) {
    struct Case {
        int season, unlock;
        const char* look;
        bool lock;
    };
    // A saved 2 gives winter and the other values here give summer, even the unknown 7. The lock
    // panel follows the unlock value alone, so winter can be on while the panel still shows.
    const Case cases[] = {
        {0, 0, "SSSSS", true},  // the look the map is built with
        {1, 0, "SSSSS", true},  {2, 1, "WWWWW", false},
        {2, 0, "WWWWW", true},  // the switch itself does not look at the lock
        {7, 1, "SSSSS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("season " + std::to_string(c.season) + " unlock " + std::to_string(c.unlock));
        drive({{"season", c.season}, {"unlockwinter", c.unlock}});
        EXPECT_EQ(look(), c.look);
        EXPECT_EQ(lockShown(), c.lock);
        // The saved number is kept as it is: 7 stays 7 although summer is shown.
        EXPECT_EQ(seasons().season, c.season);
        EXPECT_EQ(seasons().unlockwinter, c.unlock);
    }
}

// The drive starts without an unlock, and winter can still be chosen; choosing it saves the season
// but leaves the unlock at 0.
TEST_F(Seasons, ControlsSwitchAndSaveFreely) {
    drive();
    seasons().SetWinter();
    EXPECT_EQ(look(), "WWWWW");
    EXPECT_EQ(saved("season"), 2);
    seasons().SetSummer();
    EXPECT_EQ(look(), "SSSSS");
    EXPECT_EQ(saved("season"), 1);
    EXPECT_EQ(saved("unlockwinter"), 0);
}

TEST_F(Seasons, EveryCompletedShowUnlocksWinterAndNothingElseDoes) {
    drive();
    // The advert's other endings: no reward.
    seasons().UnlockWinter();
    // The advert needs frames to come up, and its ending needs frames to reach the game, hence the
    // waits on both sides.
    d->g.frames(kFrames);
    ASSERT_NE(d->g.ads.showing(), nullptr);
    d->g.ads.fail();
    d->g.frames(kFrames);
    EXPECT_EQ(look(), "SSSSS");
    EXPECT_TRUE(lockShown());
    EXPECT_EQ(saved("unlockwinter"), 0);
    // Skipped still counts as complete.
    d->g.store->SetInt("season", 1);
    // Starts over with summer saved as 1, so that the 2 found below can only come from the unlock.
    drive({{"season", 1}});
    seasons().UnlockWinter();
    d->g.frames(kFrames);
    d->g.ads.skip();
    d->g.frames(kFrames);
    EXPECT_EQ(look(), "WWWWW");
    EXPECT_FALSE(lockShown());
    EXPECT_EQ(saved("unlockwinter"), 1);
    // The reward does more than open the lock: it also switches to winter and saves that choice.
    EXPECT_EQ(saved("season"), 2);
    EXPECT_EQ(seasons().unlockwinter, 1);
    EXPECT_EQ(seasons().season, 2);
}

// Builds the game directly instead of through a drive, since the advert provider is chosen when
// the game is made.
TEST(SeasonsOffline, TheUnlockDoesNothingAndStaysOffered) {
    gd::test::Game g(std::make_unique<SaveStore>(), "offline");
    // Saved before the scene is loaded, so the scene finds the chosen car when it starts.
    g.store->SetInt("carsel", 1);
    g.engine.loadSceneNow(1);
    g.frames(1);
    auto& s = *g.scene().first<ChangeSeasons>();
    s.UnlockWinter();
    // More frames than the other tests wait for an advert, so one that was merely slow to appear
    // would be seen.
    g.frames(5);
    EXPECT_EQ(g.ads.showing(), nullptr);
    EXPECT_TRUE(s.UnlockWinterPanel->activeSelf());
    EXPECT_EQ(g.store->GetInt("unlockwinter"), 0);
    EXPECT_EQ(s.GrassMaterial->mainTexture, s.Grass_Tex_SUMMER);
}

}  // namespace
