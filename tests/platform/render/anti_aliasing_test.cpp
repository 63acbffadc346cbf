#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <stb_image.h>

#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"
#include "render_fixture.h"

using namespace gd;
using namespace gd::test;

namespace {

// The brightness a test reads a pixel by: its green, as the smoothing pass does.
constexpr int kDark = 25;
constexpr int kBright = 230;
// The UI strip over the left quarter of the 320-pixel-wide window ends at this column.
constexpr int kStripEnd = 80;

/// A white unlit square turned 30 degrees about the view axis, on black: every edge is a
/// staircase on the screen; a green UI strip over the left quarter, on the black.
void buildTiltedSquare(Scene& s) {
    auto& cam = s.createObject("Camera");
    auto& camera = cam.addComponent<Camera>();
    camera.clearColor = {0, 0, 0, 1};
    auto& square = s.createObject("Square");
    square.setLocalPosition({0, 0, 5});
    square.setLocalEulerDegrees({0, 0, 30});
    auto paint = std::make_shared<Material>();
    paint->unlit = true;
    auto& r = square.addComponent<MeshRenderer>();
    r.mesh = meshes::box({2.0f, 2.0f, 0.1f});
    r.materials = {paint};
    auto& canvas = s.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& strip = s.createObject("Strip", &canvas);
    auto& rect = strip.addComponent<UiRect>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {0.25f, 1};
    rect.size = {0, 0};
    strip.addComponent<Image>().color = {0, 1, 0, 1};
}

class AntiAliasingTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (noDisplay()) return;
        build = buildTiltedSquare;
        openWindow();
        load();
    }
    void drawWith(AntiAliasing aa, float renderScale) {
        RenderQuality q;
        // A contact shadow would shade the square: only the edges may be in between.
        q.shadows = ShadowQuality::Off;
        q.antiAliasing = aa;
        view->renderer().setQuality(q);
        view->setRenderScale(renderScale);
        frames();
    }
    /// Pixels of the 3D picture (right of the UI strip) that are neither black nor white.
    int inBetween() const {
        int n = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = kStripEnd; x < size.x; ++x) {
                const int g = pixels[(static_cast<std::size_t>(y) * size.x + x) * 4 + 1];
                if (g > kDark && g < kBright) ++n;
            }
        return n;
    }
};

TEST_F(AntiAliasingTest, EdgesAreSmoothedOnlyWhenAskedAndTheUiStaysSharp) {
    struct Case {
        const char* name;
        AntiAliasing aa;
        float renderScale;
        bool smooth;
    };
    const Case cases[] = {
        {"off", AntiAliasing::Off, 1.0f, false},
        {"post", AntiAliasing::Post, 1.0f, true},
        {"msaa", AntiAliasing::Msaa4, 1.0f, true},
        // A picture drawn smaller is smoothed as it is scaled up to fill (or resolved, then scaled).
        {"post at half size", AntiAliasing::Post, 0.5f, true},
        {"msaa at half size", AntiAliasing::Msaa4, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawWith(c.aa, c.renderScale);
        // The square's edges run about 250 pixels: a smoothed edge has something between on most.
        if (c.smooth)
            EXPECT_GT(inBetween(), 100);
        else
            EXPECT_EQ(inBetween(), 0);
        // Smoothing stays at the edges: the square's middle and the corners keep their colours.
        EXPECT_GE(at(0.5f, 0.5f).g, kBright) << show(at(0.5f, 0.5f));
        EXPECT_LE(at(0.98f, 0.05f).g, kDark) << show(at(0.98f, 0.05f));
        // The UI is drawn after the smoothing, sharp against the black beside it.
        const glm::ivec4 inside = at((kStripEnd - 0.5f) / size.x, 0.5f);
        const glm::ivec4 outside = at((kStripEnd + 0.5f) / size.x, 0.5f);
        EXPECT_EQ(inside, glm::ivec4(0, 255, 0, 255)) << show(inside);
        EXPECT_EQ(outside, glm::ivec4(0, 0, 0, 255)) << show(outside);
    }
}

TEST_F(AntiAliasingTest, AScreenshotInPlayIsThePictureShownWithItsSmoothedEdges) {
    // The default smooths; a kept frame is what the window shows.
    drawWith(RenderQuality::standard().antiAliasing, 1.0f);
    const std::vector<std::uint8_t> kept = pixels;
    ASSERT_GT(inBetween(), 100);

    // Play draws straight to the window: the picture is saved as it is shown.
    view->setKeepFrame(false);
    const std::string file =
        (std::filesystem::temp_directory_path() / ("gd-aa-shot-" + std::to_string(::getpid()) + ".png"))
            .string();
    view->screenshotAtNextPresent(file);
    engine.frame(1.0 / 60.0);
    view->present();
    const auto result = view->takeScreenshotResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->file, file);
    EXPECT_EQ(result->error, "");
    int w = 0;
    int h = 0;
    int n = 0;
    unsigned char* png = stbi_load(file.c_str(), &w, &h, &n, 4);
    std::filesystem::remove(file);
    ASSERT_TRUE(png);
    ASSERT_EQ(glm::ivec2(w, h), size);
    const std::vector<std::uint8_t> shot(png, png + kept.size());
    stbi_image_free(png);
    EXPECT_TRUE(shot == kept) << "the screenshot differs from the frame drawn";
}

}  // namespace
