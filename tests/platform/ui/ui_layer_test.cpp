#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/widgets.h"
#include "render_fixture.h"

using namespace gd;
using namespace gd::test;

namespace {

/// Turns its element a little every frame, as a dashboard needle does.
class Spin final : public ComponentT<Spin> {
  public:
    void update() override { gameObject().getComponent<UiRect>()->rotationDegrees += 7.0f; }
};

UiRect& box(GameObject& o, glm::vec2 centre, glm::vec2 size) {
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0.5f, 0.5f};
    r.position = centre;
    r.size = size;
    return r;
}

/// Over a grey 3D view: a translucent panel, a needle turning on it, a label drawn after the
/// needle where it turns (so over it), and a button whose colour a test changes.
void buildDashboard(Scene& s) {
    s.createObject("Camera").addComponent<Camera>().clearColor = {0.4f, 0.4f, 0.4f, 1.0f};
    auto& canvas = s.createObject("Canvas");
    auto& c = canvas.addComponent<Canvas>();
    c.referenceResolution = {320, 180};
    auto& panel = s.createObject("Panel", &canvas);
    box(panel, {110, 90}, {160, 120});
    auto& p = panel.addComponent<Image>();
    p.color = {0.1f, 0.1f, 0.5f, 0.6f};
    p.cornerRadius = 12.0f;
    auto& needle = s.createObject("Needle", &canvas);
    box(needle, {110, 90}, {100, 8});
    needle.addComponent<Image>().color = {1.0f, 0.3f, 0.0f, 1.0f};
    needle.addComponent<Spin>();
    auto& label = s.createObject("Label", &canvas);
    box(label, {110, 90}, {70, 30});
    auto& l = label.addComponent<Label>();
    l.text = "88";
    l.fontSize = 24.0f;
    auto& button = s.createObject("Button", &canvas);
    box(button, {260, 90}, {60, 40});
    button.addComponent<Image>().color = {0.0f, 0.8f, 0.0f, 0.8f};
}

// Desktop GL and, as on Android, GLES 3.
class UiLayerTest : public WindowTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (noDisplay()) return;
        engine.types().add<Spin>("Spin");
        build = buildDashboard;
        openWindow(GetParam());
        load();
    }
    /// The frame just drawn, drawn again with every element drawn over the picture as it comes.
    std::vector<std::uint8_t> drawnLive() {
        view->setUiLayer(false);
        view->render(engine.activeScene());
        glm::ivec2 s;
        std::vector<std::uint8_t> live = view->readPixels(s);
        view->setUiLayer(true);
        return live;
    }
    /// The largest difference of a channel between two pictures.
    static int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int most = 0;
        for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
        return most;
    }
    GameObject& object(const char* name) { return *engine.activeScene()->find(name); }
};

TEST_P(UiLayerTest, TheLayeredUiLooksAsTheUiDrawnLiveAndIsRedrawnOnlyWhenItChanges) {
    // Until they settle everything is live; then panel, label and button go into the layer and
    // the needle stays live, under the label that comes after it.
    frames(UiRenderer::kSettleFrames + 5);
    const int redraws = view->ui().layerRedraws();
    EXPECT_GE(redraws, 1);
    EXPECT_LE(largestDifference(pixels, drawnLive()), 2);

    // The needle turning on the panel does not redraw the layer.
    frames(30);
    EXPECT_EQ(view->ui().layerRedraws(), redraws);
    EXPECT_LE(largestDifference(pixels, drawnLive()), 2);

    // A settled button that changes shows its new colour in that very frame.
    object("Button").getComponent<Image>()->color = {1.0f, 0.0f, 1.0f, 1.0f};
    frames();
    EXPECT_EQ(at(260.0f / 320.0f, 90.0f / 180.0f), glm::ivec4(255, 0, 255, 255))
        << show(at(260.0f / 320.0f, 90.0f / 180.0f));
    EXPECT_LE(largestDifference(pixels, drawnLive()), 2);
    EXPECT_GT(view->ui().layerRedraws(), redraws);

    // A 3D picture drawn smaller is scaled up under the same layer.
    view->setRenderScale(0.5f);
    frames();
    EXPECT_LE(largestDifference(pixels, drawnLive()), 2);
    view->setRenderScale(1.0f);

    // An element that goes away leaves the layer at once.
    object("Button").setActive(false);
    frames();
    EXPECT_EQ(at(260.0f / 320.0f, 90.0f / 180.0f), glm::ivec4(102, 102, 102, 255))
        << show(at(260.0f / 320.0f, 90.0f / 180.0f));
    EXPECT_LE(largestDifference(pixels, drawnLive()), 2);
}

INSTANTIATE_TEST_SUITE_P(Contexts, UiLayerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "gles" : "gl"; });

}  // namespace
