/*
 * These tests check that the car accessories a player picks (light set, plate text, police beacon,
 * cabin light) follow the saved keys and show on the right car. Scene 0 is the garage and scene 1
 * the gameplay scene. A typical test writes keys into the store, opens a scene, runs frames where
 * needed, then drives it by script, UI events or direct calls. It then reads the scene objects
 * and, where a choice is edited, the store too. Keys that a scene picks up as it comes up have to
 * be written before it is opened or loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "customisation/car_accessories.h"
#include "customisation/police_siren.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "platform/store/temp_dir.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "support/drive_harness.h"

using namespace gd;
using gd::test::Drive;
using gd::test::Game;

TEST(Accessories, LedSetsFollowTheSavedChoice) {
    // Each pair is the saved value and the set expected to be lit. An expected 0 means none, since
    // k runs from 1 to 5 and never equals it; the out-of-range 7 must therefore leave all five
    // sets dark.
    const std::pair<int, int> cases[] = {{5, 5}, {3, 3}, {0, 0}, {7, 0}};
    for (auto [ledd, lit] : cases) {
        Drive d(9, {{"ledd", ledd}});
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(d.shown("Vehicle9/Led" + std::to_string(k)), k == lit)
                << "ledd " << ledd << ", set " << k;
    }
    // Chosen on car 4 in the garage, shown on car 9 in the gameplay scene.
    Game g;
    g.open(0);
    // The garage is already open, so it is loaded again after carselview is written to bring it up
    // with car 4.
    ASSERT_EQ(g.script("set carselview int 4\nload-scene 0\nframes 1\ncall LedController Activate_Led2"), 0)
        << g.err.str();
    EXPECT_TRUE(g.scene().find("Vehicle4/Led2")->activeInHierarchy());
    EXPECT_EQ(g.store->GetInt("ledd"), 2);
    // The garage car and the driven car have separate keys, carselview and carsel, while ledd is
    // one value for all cars. That is why set 2, chosen on car 4, is expected on car 9.
    g.store->SetInt("carsel", 9);
    g.script("load-scene 1\nframes 1");
    EXPECT_TRUE(g.scene().find("Vehicle9/Led2")->activeInHierarchy());
    EXPECT_FALSE(g.scene().find("Vehicle9/Led1")->activeInHierarchy());
}

TEST(Accessories, PlateTypedInTheGarageShowsOnEveryCar) {
    Game g;
    // The script goes on to drive car 2, so its key is written before the garage opens. Despite
    // the name, 1 goes with a car that can be played.
    g.store->SetInt("locked2", 1);
    g.open(0);
    // The typed plate has eleven characters, so the Z is dropped from the field's result, the car
    // and the save alike. The last two steps check that an empty plate is a real value and clears
    // the text on the car.
    ASSERT_EQ(g.script("type user_input \"GD-2026-XYZ\"\n"
                       "expect-text Vehicle1/LicensePlateObj \"GD-2026-XY\"\n"
                       "expect licensepl string \"GD-2026-XY\"\n"
                       "press Next2Vehicle\nframes 1\n"
                       "expect-text Vehicle2/LicensePlateObj \"GD-2026-XY\"\n"
                       "press PlayVeh2\nwait 4.1\n"
                       "expect-scene Gameplay\n"
                       "expect-text Vehicle2/LicensePlateObj \"GD-2026-XY\"\n"
                       "load-scene 0\nframes 1\n"
                       "type user_input \"\"\n"
                       "expect-text Vehicle2/LicensePlateObj \"\""),
              0)
        << g.err.str();
}

// Back in the garage after a drive, the plate field edits the saved plate like any text field:
// a click keeps the text, typing appends, Escape restores it, Return saves what is shown.
TEST(Accessories, PlateFieldEditsTheSavedPlate) {
    struct Case {
        const char* what;
        std::vector<UiEvent> keys;
        std::string shown, saved;
    };
    const UiEvent back{UiEvent::Kind::Backspace, 0, {}, {}};
    const UiEvent esc{UiEvent::Kind::Cancel, 0, {}, {}};
    const UiEvent ret{UiEvent::Kind::Submit, 0, {}, {}};
    auto typed = [](const char* t) { return UiEvent{UiEvent::Kind::Text, 0, {}, t}; };
    // Each case starts from "GD 26". Two backspaces leave "GD " and a typed 7 makes "GD 7"; five
    // backspaces leave nothing. In the last case one event carries X between two control
    // characters, so the filter has to drop characters, not the whole event.
    const Case cases[] = {
        {"return alone keeps the plate", {ret}, "GD 26", "GD 26"},
        {"typing appends", {typed("X"), ret}, "GD 26X", "GD 26X"},
        {"backspace deletes the last", {back, back, typed("7"), ret}, "GD 7", "GD 7"},
        {"escape restores", {back, back, back, typed("Q"), esc}, "GD 26", "GD 26"},
        {"emptied on purpose", {back, back, back, back, back, ret}, "", ""},
        {"control characters are refused",
         {typed("\t"), typed("\033"), typed("\001X\177"), ret},
         "GD 26X",
         "GD 26X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.store->SetString("licensepl", "GD 26");
        g.open(1);
        g.frames(1);
        g.open(0);
        g.frames(1);
        GameObject& field = *g.scene().find("user_input");
        EXPECT_EQ(field.getComponent<InputField>()->text, "GD 26") << "the field shows the saved plate";
        UiLayout layout;
        // The height given here must match the 1080 used below to flip y: a box centre at y 100 is
        // clicked at 980.
        layout.build(g.scene(), {1920, 1080});
        const UiElement* at = layout.find(&field);
        ASSERT_NE(at, nullptr);
        const glm::vec2 centre = (at->box.min + at->box.max) * 0.5f;
        const glm::vec2 pointer(centre.x, 1080.0f - centre.y);  // pointer events count from the top
        // Focus lives in this object, so the click and the keys after it must go through the same
        // one.
        UiEventSystem events;
        events.handle(layout, {UiEvent::Kind::PointerDown, 0, pointer, {}});
        events.handle(layout, {UiEvent::Kind::PointerUp, 0, pointer, {}});
        ASSERT_EQ(events.focused(), field.getComponent<InputField>());
        EXPECT_EQ(field.getComponent<InputField>()->editing, "GD 26") << "a click wipes nothing";
        for (const UiEvent& e : c.keys) events.handle(layout, e);
        EXPECT_EQ(field.getComponent<InputField>()->text, c.shown);
        EXPECT_EQ(g.store->GetString("licensepl"), c.saved);
        // No frame runs after the last key, so the plate on the car has to change within the event
        // itself.
        EXPECT_EQ(g.scene().find("Vehicle1/LicensePlateObj")->getComponent<TextMesh>()->text, c.saved);
    }
}

// What the plate shows of any saved text: ten characters (not bytes), no control characters.
TEST(Accessories, PlateTextIsTheFirstTenCharactersWithoutControls) {
    const struct {
        const char* what;
        std::string saved, shown;
    } cases[] = {
        {"ten fit", "GD-2026-XY", "GD-2026-XY"},
        {"the rest is cut", "GD-2026-XYZ" + std::string(100000, 'Q'), "GD-2026-XY"},
        {"two-byte characters", "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c9\u00c8\u00ca\u00cb",
         "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c9\u00c8\u00ca"},
        {"three- and four-byte characters",
         "B\u20ac\U0001F697\u20ac\U0001F697\u20ac\U0001F697\u20ac\U0001F697\u20ac\U0001F697",
         "B\u20ac\U0001F697\u20ac\U0001F697\u20ac\U0001F697\u20ac\U0001F697\u20ac"},
        {"tab, escape and 0x01", "A\tB\033C\001D", "ABCD"},
        {"nul, delete and C1 controls", std::string("A\0B\u007fC\u0085D\u009f", 10), "ABCD"},
        {"a no-break space is no control", "A\u00a0B", "A\u00a0B"},
        {"controls count among the ten", "\t\t\t\t\t\t\t\t\tAB", "A"},
        {"empty", "", ""},
    };
    // The cut comes before the filter: nine tabs and an A fill the ten places, so B is lost and
    // only A shows. Characters are counted, not bytes, so ten two-byte letters keep all twenty
    // bytes.
    for (const auto& c : cases) EXPECT_EQ(plateText(c.saved), c.shown) << c.what;
}

// A plate saved longer than the field allows (an old save, an edited one) shows cut on every car
// and in the field, and the save keeps it as it was.
TEST(Accessories, ALongSavedPlateShowsCutAndStaysSaved) {
    // The part that shows is ten characters but eleven bytes, so a cut at ten bytes would lose the
    // Y.
    const std::string saved = "\u00c4BC-123-XY\u00c4" + std::string(100000, 'Z');
    auto shows = [](const std::string& name) { return "expect-text " + name + " \"\u00c4BC-123-XY\"\n"; };
    Game g;
    g.store->SetString("licensepl", saved);
    g.store->SetInt("carsel", 1);
    g.open(0);
    ASSERT_EQ(g.script("frames 1\n" + shows("Vehicle1/LicensePlateObj") + shows("user_input") +
                       "load-scene 1\nframes 1\n" + shows("Vehicle1/LicensePlateObj")),
              0)
        << g.err.str();
    EXPECT_EQ(g.store->GetString("licensepl"), saved);
}

// The field takes no control characters, whether typed or set by a script, so none is saved.
TEST(Accessories, PlateFieldRefusesControlCharacters) {
    Game g;
    g.open(0);
    ASSERT_EQ(g.script("type user_input \"A\tB\033C\001D\"\n"
                       "expect-text user_input \"ABCD\"\n"
                       "expect-text Vehicle1/LicensePlateObj \"ABCD\"\n"
                       "expect licensepl string \"ABCD\"\n"),
              0)
        << g.err.str();
}

// The plate field's text is read against the box it is typed in: light on dark or dark on light.
TEST(Accessories, PlateFieldTextStandsOutFromItsBox) {
    Game g;
    g.open(0);
    GameObject& field = *g.scene().find("user_input");
    // Relative luminance and contrast ratio as the web's accessibility guidelines define them.
    auto luminance = [](glm::vec4 c) {
        // Undoes the sRGB curve on a channel from 0 to 1, because luminance is a weighted sum of
        // linear light.
        auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    const float ink = luminance(field.getComponent<InputField>()->textColor);
    const float box = luminance(field.getComponent<Image>()->color);
    // The lighter of the two goes on top, so either polarity gives a ratio of at least 1; black on
    // white gives 1.05 / 0.05 = 21.
    const float contrast = (std::max(ink, box) + 0.05f) / (std::min(ink, box) + 0.05f);
    EXPECT_GE(contrast, 4.5f);
}

TEST(Accessories, PlateSurvivesARestart) {
    testing_support::TempDir dir;
    const std::string file = dir.file("save.db");
    {
        // The block ends this game, and its hold on the store, before the same file is opened
        // again below.
        Game g(SaveStore::openFile(file));
        g.open(0);
        ASSERT_EQ(g.script("type user_input \"B 123 XY\""), 0) << g.err.str();
        g.store->flush();
    }
    Game g(SaveStore::openFile(file));
    g.store->SetInt("carsel", 1);
    g.open(1);
    g.frames(1);
    EXPECT_EQ(g.scene().find("Vehicle1/LicensePlateObj")->getComponent<TextMesh>()->text, "B 123 XY");
}

TEST(Accessories, BeaconOfAGarageModelFollowsItsPoliceKey) {
    for (int active : {1, 0}) {
        Game g;
        g.store->SetInt("carselview", 6);
        // The key carries the car's number, so it has to match the car chosen by carselview.
        g.store->SetInt("Car6PoliceActive", active);
        g.open(0);
        g.frames(20);
        EXPECT_EQ(g.scene().find("Vehicle6/Girofar")->activeInHierarchy(), active == 1);
        auto* siren = g.scene().first<PoliceSiren>();
        EXPECT_EQ(siren->sirenMode, active ? CarSiren::SirenMode::On : CarSiren::SirenMode::Off);
    }
}

TEST(Accessories, CabinLightOnlyComesOnWithRed) {
    Drive d(1);
    auto& cabin = *d.g.scene().first<CabinLightsScript>();
    Light& light = *d.g.scene().findWithTag("CabinLight")->getComponent<Light>();
    cabin.SetOff();
    EXPECT_FALSE(light.enabled());
    // Blue changes the colour but leaves the light off, so colour and enabled state are checked
    // apart.
    cabin.SetBlue();
    EXPECT_FALSE(light.enabled());
    EXPECT_EQ(light.color, cabin.blue);
    cabin.SetRed();
    EXPECT_TRUE(light.enabled());
    EXPECT_EQ(light.color, cabin.red);
    // The light is already on from red here, and yellow must keep it on.
    cabin.SetYellow();
    EXPECT_TRUE(light.enabled());
    EXPECT_EQ(light.color, cabin.yellow);
    // Switching off also puts the colour back to red, whatever was chosen last.
    cabin.SetOff();
    EXPECT_FALSE(light.enabled());
    EXPECT_EQ(light.color, cabin.red);
}
