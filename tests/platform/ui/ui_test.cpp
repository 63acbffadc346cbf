/*
 * Checks the UI layer from rectangle arithmetic up to pointer and text handling, without opening a
 * window. The first tests call canvasScale, placeRect and contains on plain values. The fixture
 * tests load a scene whose builder makes a Probe and a Canvas before the test's own objects, lay
 * it out for a window size and send events through UiEventSystem, then read the controls or
 * Probe's counters. The order matters: set build, call load, build the layout, then send events,
 * which are resolved against that layout. Rectangles measure y upwards from the bottom, pointer
 * positions downwards from the top.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/render_types.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"

using namespace gd;

namespace {

/// What a control's bound operations and pointer handlers did.
class Probe final : public ComponentT<Probe> {
  public:
    int clicks = 0;
    int edits = 0;
    static void describe(TypeBuilder<Probe>& t) {
        t.op("Click", [](Probe& p) { ++p.clicks; });
        t.op("Edited", [](Probe& p) { ++p.edits; });
    }
};

/// Follows a drag from its control.
class Dragger final : public ComponentT<Dragger>, public DragHandler {
  public:
    std::vector<std::string> log;
    // Sum of the deltas received, so a test can check that no part of the movement was lost.
    glm::vec2 moved{0.0f};
    void onBeginDrag(const glm::vec2&) override { log.push_back("begin"); }
    void onDrag(const glm::vec2&, const glm::vec2& delta) override {
        moved += delta;
        // A run of drag calls collapses into one entry, so a test can compare the order of the
        // phases without depending on how many moves were sent.
        if (log.empty() || log.back() != "drag") log.push_back("drag");
    }
    void onEndDrag(const glm::vec2&) override { log.push_back("end"); }
};

struct UiFixture : ::testing::Test {
    Engine engine;
    // Adds a test's own objects. It must be set before load(), because the scene function runs it
    // while loading, and since the tests' lambdas capture locals by reference it may run only
    // while the test body is active.
    std::function<void(Scene&)> build;
    // Set by the scene function, like canvas, so both are null until load() has run.
    Probe* probe = nullptr;
    GameObject* canvas = nullptr;
    UiLayout layout;
    UiEventSystem events;

    void SetUp() override {
        // Bindings name Probe's operations by text, and onEndEdit is handed this registry to go
        // with the name, so the type is added before a scene is built.
        engine.types().add<Probe>("Probe");
        engine.scenes().add(0, "Test", [this](Scene& s) {
            probe = &s.createObject("Probe").addComponent<Probe>();
            canvas = &s.createObject("Canvas");
            canvas->addComponent<Canvas>();
            // Runs last so that the test's builder can already use both objects: element() falls
            // back to canvas, and bindings need *probe.
            if (build) build(s);
        });
    }
    Scene& load() {
        engine.loadSceneNow(0);
        return *engine.activeScene();
    }
    /// A child of `parent` (the canvas by default) with a rectangle.
    GameObject& element(Scene& s, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
                        glm::vec2 position, glm::vec2 size, GameObject* parent = nullptr) {
        auto& o = s.createObject(name, parent ? parent : canvas);
        auto& r = o.addComponent<UiRect>();
        // The pivot keeps its default. The pointer positions in these tests expect that to be the
        // centre, so a position is the offset of the element's middle from its anchor.
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.position = position;
        r.size = size;
        return o;
    }
    // The pointer number keeps fingers apart: the two-finger test holds 1 and 2 at the same time.
    void press(glm::vec2 at, int pointer = 0) {
        events.handle(layout, {UiEvent::Kind::PointerDown, pointer, at, {}});
    }
    void move(glm::vec2 at, int pointer = 0) {
        events.handle(layout, {UiEvent::Kind::PointerMove, pointer, at, {}});
    }
    void release(glm::vec2 at, int pointer = 0) {
        events.handle(layout, {UiEvent::Kind::PointerUp, pointer, at, {}});
    }
    void click(glm::vec2 at) {
        press(at);
        release(at);
    }
};

// The window's ratios to a 1920x1080 reference are blended as powers, not averaged. At 3840x1080
// the width ratio is 2 and the height ratio 1, so a match of 0.5 gives 2^0.5 x 1^0.5 = 1.41421,
// where a plain average would give 1.5. Match 0 takes the width ratio alone, match 1 the height
// ratio.
TEST(UiLayoutTest, CanvasScaleMatchesWidthHeightOrBetween) {
    Canvas c;
    struct Case {
        glm::ivec2 window;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f}, {{1280, 720}, 0.5f, 2.0f / 3.0f}, {{3840, 1080}, 0.0f, 2.0f},
        {{3840, 1080}, 1.0f, 1.0f}, {{3840, 1080}, 0.5f, 1.41421f},   {{1080, 1920}, 1.0f, 1920.0f / 1080.0f},
    };
    for (const auto& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(canvasScale(c, k.window), k.scale, 1e-4f)
            << k.window.x << "x" << k.window.y << " match " << k.match;
    }
}

// Anchors pick points of the parent, while position and size are multiplied by its scale. In the
// first case 300x150 becomes 200x100 round (640, 360), hence 540..740 and 310..410. Between spread
// anchors the size is added to the span, so -60 takes away 40 pixels, 20 on each side. In the last
// case y grows upwards: the strip starts 15 units, or 10 pixels, above the bottom and is 80 pixels
// high.
TEST(UiLayoutTest, AnchorsPivotAndSizePlaceARectInItsParent) {
    UiBox parent;
    parent.min = {0, 0};
    parent.max = {1280, 720};
    parent.scale = 2.0f / 3.0f;
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        glm::vec2 min, max;
    };
    const Case cases[] = {
        {"centred 300x150",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {300, 150},
         {540, 310},
         {740, 410}},
        {"stretched with a 30 px margin",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-60, -60},
         {20, 20},
         {1260, 700}},
        {"top-right corner, pivot there, 30 in",
         {1, 1},
         {1, 1},
         {1, 1},
         {-30, -30},
         {150, 90},
         {1160, 640},
         {1260, 700}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 15}, {0, 120}, {0, 10}, {1280, 90}},
    };
    for (const auto& k : cases) {
        UiRect r;
        r.anchorMin = k.anchorMin;
        r.anchorMax = k.anchorMax;
        r.pivot = k.pivot;
        r.position = k.position;
        r.size = k.size;
        const UiBox b = placeRect(parent, r);
        EXPECT_NEAR(b.min.x, k.min.x, 0.01f) << k.what;
        EXPECT_NEAR(b.min.y, k.min.y, 0.01f) << k.what;
        EXPECT_NEAR(b.max.x, k.max.x, 0.01f) << k.what;
        EXPECT_NEAR(b.max.y, k.max.y, 0.01f) << k.what;
    }
}

// Turned a quarter round its pivot, the 200x20 bar covers x 90..110 and y -90..110. The first
// point lies outside the unturned box but inside the turned one, the second the other way round,
// so ignoring the rotation fails both checks.
TEST(UiLayoutTest, RotatedBoxContainsWhatItCovers) {
    UiBox b;
    b.min = {0, 0};
    b.max = {200, 20};
    b.pivot = {100, 10};
    b.rotation = 90.0f;  // now a tall thin bar round x = 100
    EXPECT_TRUE(b.contains({100, 90}));
    EXPECT_FALSE(b.contains({180, 10}));
}

// At 1920x1080 the scale is 1: the button covers x 760..1160 and y 440..640, its label stretches
// over all of it, and the overlay takes the left quarter, x 0..480, at full height. hit() reports
// the element and the control separately, so a plain image gives an element with a null control.
TEST_F(UiFixture, HitTestFindsTheTopmostControlAndLabelsDoNotBlockIt) {
    GameObject* button = nullptr;
    GameObject* overlay = nullptr;
    build = [&](Scene& s) {
        button = &element(s, "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
        button->addComponent<Image>();
        button->addComponent<Button>();
        element(s, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}, button).addComponent<Label>().text = "GO";
        overlay = &element(s, "Overlay", {0, 0}, {0.25f, 1}, {0, 0}, {0, 0});
        overlay->addComponent<Image>().color = {0, 0, 0, 0.5f};
    };
    load();
    layout.build(*engine.activeScene(), {1920, 1080});
    EXPECT_EQ(layout.hit({960, 540}).control, button) << "through the label to its button";
    EXPECT_EQ(layout.hit({100, 540}).element, overlay);
    EXPECT_EQ(layout.hit({100, 540}).control, nullptr)
        << "an image catches the pointer without being a control";
    EXPECT_EQ(layout.hit({1500, 200}).element, nullptr);
    button->hide();
    // Built again after hide(), so that the hidden button drops out of what hit() searches.
    layout.build(*engine.activeScene(), {1920, 1080});
    EXPECT_EQ(layout.hit({960, 540}).control, nullptr) << "hidden controls are not there";
}

// At 1280x720 the scale is 2/3, so the button is about 267x133 pixels round (640, 360), and (10,
// 10) lies well outside it.
TEST_F(UiFixture, ButtonClicksOnReleaseOverItselfWhenInteractable) {
    Button* button = nullptr;
    build = [&](Scene& s) {
        auto& o = element(s, "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
        button = &o.addComponent<Button>();
        button->bind(*probe, "Click");
    };
    load();
    layout.build(*engine.activeScene(), {1280, 720});
    const glm::vec2 centre(640, 360);

    press(centre);
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(probe->clicks, 0) << "a press is not a click";
    release(centre);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(probe->clicks, 1);

    press(centre);
    release({10, 10});
    EXPECT_EQ(probe->clicks, 1) << "sliding off before release cancels";

    // Takes effect without a new layout, because the same one serves the click that follows.
    button->interactable = false;
    click(centre);
    EXPECT_EQ(probe->clicks, 1);
}

TEST_F(UiFixture, DropdownListChoosesAndInputFieldTakesTypingUpToItsLimit) {
    Dropdown* dropdown = nullptr;
    InputField* field = nullptr;
    build = [&](Scene& s) {
        dropdown =
            &element(s, "Season", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {400, 80}).addComponent<Dropdown>();
        dropdown->options = {"Summer", "Autumn", "Winter"};
        field =
            &element(s, "Plate", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {400, 80}).addComponent<InputField>();
        field->characterLimit = 4;
        field->text = "AB";
        field->onEndEdit.emplace_back(*probe, "Edited", engine.types());
    };
    load();
    layout.build(*engine.activeScene(), {1920, 1080});
    // Pointer y counts from the top: 200 units above the middle is 540 - 200 = 340, and 200 below
    // it is 740.
    const glm::vec2 drop(960, 340);
    const glm::vec2 plate(960, 740);
    click(drop);
    EXPECT_TRUE(dropdown->expanded) << "a click opens the list";
    EXPECT_EQ(dropdown->value, 0);
    // The control spans y 300..380 and its rows, as high as itself, start at 380, 460 and 540. 340
    // + 240 = 580 is the middle of the third, index 2. The press alone chooses; no release is
    // sent.
    press(drop + glm::vec2(0, 80 * 3));  // the third row below the control: "Winter"
    EXPECT_EQ(dropdown->value, 2);
    EXPECT_FALSE(dropdown->expanded);
    click(drop);
    press({5, 5});
    EXPECT_FALSE(dropdown->expanded) << "a press beside the list closes it";
    EXPECT_EQ(dropdown->value, 2);
    EXPECT_EQ(field->text, "AB") << "and does nothing else";

    click(plate);
    ASSERT_EQ(events.focused(), field);
    EXPECT_EQ(field->editing, "AB") << "editing starts from the current text";
    // With two characters present, the limit of 4 leaves room for exactly C and é, so the XYZ that
    // follows is dropped whole. ABCé is five bytes long, so a limit counted in bytes would have
    // lost the é.
    events.handle(layout, {UiEvent::Kind::Text, 0, {}, "Cé"});
    events.handle(layout, {UiEvent::Kind::Text, 0, {}, "XYZ"});
    EXPECT_EQ(field->editing, "ABCé") << "cut at four characters, not bytes";
    events.handle(layout, {UiEvent::Kind::Backspace, 0, {}, {}});
    EXPECT_EQ(field->editing, "ABC") << "backspace removes the whole two-byte é";
    EXPECT_EQ(field->text, "AB") << "nothing is committed before Enter";
    events.handle(layout, {UiEvent::Kind::Submit, 0, {}, {}});
    EXPECT_EQ(field->text, "ABC");
    EXPECT_EQ(probe->edits, 1);
    EXPECT_EQ(events.focused(), nullptr);

    // Pressing elsewhere ends typing the same way.
    click(plate);
    events.handle(layout, {UiEvent::Kind::Text, 0, {}, "D"});
    press({5, 5});
    EXPECT_EQ(field->text, "ABCD");
    EXPECT_EQ(probe->edits, 2);
}

TEST_F(UiFixture, DragFollowsThePointerAndTwoFingersPressTwoControls) {
    Dragger* wheel = nullptr;
    Button* gas = nullptr;
    build = [&](Scene& s) {
        auto& w = element(s, "Wheel", {0, 0}, {0, 0}, {300, 300}, {400, 400});
        w.addComponent<Image>();
        wheel = &w.addComponent<Dragger>();
        auto& g = element(s, "Gas", {1, 0}, {1, 0}, {-300, 300}, {300, 300});
        gas = &g.addComponent<Button>();
    };
    load();
    layout.build(*engine.activeScene(), {1920, 1080});
    // Both controls sit 300 units above the bottom, so their pointer y is 1080 - 300 = 780. The
    // gas is 300 in from the right edge, at x 1620.
    const glm::vec2 onWheel(300, 780);
    const glm::vec2 onGas(1620, 780);
    press(onWheel, 1);
    move(onWheel + glm::vec2(2, 0), 1);
    EXPECT_TRUE(wheel->log.empty()) << "a jitter is not a drag";
    press(onGas, 2);
    EXPECT_TRUE(gas->pressed) << "a second finger presses its own control";
    move(onWheel + glm::vec2(40, 0), 1);
    move(onWheel + glm::vec2(60, 10), 1);
    release(onWheel + glm::vec2(60, 10), 1);
    EXPECT_EQ(wheel->log, (std::vector<std::string>{"begin", "drag", "end"}));
    // The full distance from the press counts, including the first 2 pixels that were too short to
    // start a drag.
    EXPECT_NEAR(wheel->moved.x, 60.0f, 1e-3f);
    EXPECT_TRUE(gas->pressed) << "the other finger still holds the gas";
    release(onGas, 2);
    EXPECT_FALSE(gas->pressed);
}

TEST(UiPicturesTest, APaintedPictureIsPaintedOnceWhenFirstLookedUpAndOtherwiseNever) {
    Engine engine;
    engine.scenes().add(0, "Pictures", [](Scene&) {});
    engine.loadSceneNow(0);
    auto& pictures = engine.activeScene()->service<UiPictures>();
    int painted = 0;
    // Makes a new texture on each call, so equal pointers from two lookups prove that the first
    // result was kept.
    auto painter = [&painted] {
        ++painted;
        auto t = std::make_shared<Texture>();
        t->width = t->height = 1;
        t->rgba = {255, 0, 0, 255};
        return t;
    };
    pictures.addPainted("WheelA", painter);
    pictures.addPainted("WheelB", painter);
    EXPECT_EQ(painted, 0) << "naming a picture paints nothing";
    const auto a = pictures.find("WheelA");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->rgba.size(), 4u);
    EXPECT_EQ(pictures.find("WheelA"), a) << "the same picture, not a second painting";
    EXPECT_EQ(painted, 1) << "WheelB was never looked up";
    // Goes under a name whose painter has not run yet, so find must return this very pointer and
    // the count must stay at 1.
    auto plain = std::make_shared<Texture>();
    pictures.add("WheelB", plain);
    EXPECT_EQ(pictures.find("WheelB"), plain) << "a picture given later replaces the painter";
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(pictures.find("Nothing"), nullptr);
}

}  // namespace
