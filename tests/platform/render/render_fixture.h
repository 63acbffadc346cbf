#pragma once

// A window with the game's view under a private Xvfb, and helpers to read its pixels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "display_test.h"
#include "platform/core/engine.h"
#include "platform/render/gl_window.h"
#include "platform/ui/game_view.h"

namespace gd::test {

/// Tests that draw: one display server per test process, a small window per test.
class WindowTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (noDisplay()) return;
        engine.scenes().add(0, "Test", [this](Scene& s) {
            if (build) build(s);
        });
    }
    void TearDown() override {
        engine.hooks() = FrameHooks{};
        closeWindow();
    }

    /// Opens the window and the view; GLES 3.0 when `gles`.
    void openWindow(bool gles = false) {
        GlWindowOptions o;
        o.size = {320, 180};
        o.gles = gles;
        o.resizable = false;
        std::string error;
        window = GlWindow::open(o, error);
        ASSERT_TRUE(window) << error;
        view = std::make_unique<GameView>(*window);
        ASSERT_TRUE(view->ok()) << view->error();
        engine.hooks().render = [this] { view->render(engine.activeScene()); };
    }
    void closeWindow() {
        view.reset();
        window.reset();
    }
    Scene& load() {
        engine.loadSceneNow(0);
        return *engine.activeScene();
    }
    /// Runs frames and reads the picture back.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
        pixels = view->readPixels(size);
    }
    /// The pixel at a fraction of the picture, from the top-left.
    glm::ivec4 at(float fx, float fy) const {
        const int x = std::clamp(static_cast<int>(fx * size.x), 0, size.x - 1);
        const int y = std::clamp(static_cast<int>(fy * size.y), 0, size.y - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * size.x + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    Engine engine;
    std::function<void(Scene&)> build;
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<GameView> view;
    std::vector<std::uint8_t> pixels;
    glm::ivec2 size{0};
};

/// A rotation that looks from `from` towards `to` (+Z forward, +Y up).
inline glm::quat lookAt(const glm::vec3& from, const glm::vec3& to) {
    return glm::quatLookAtLH(glm::normalize(to - from), glm::vec3(0, 1, 0));
}

/// A pixel for failure messages.
inline std::string show(const glm::ivec4& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

/// Colour predicates for pixels.
inline bool isRed(const glm::ivec4& p) { return p.r > 140 && p.g < 60 && p.b < 60; }
inline bool isGreen(const glm::ivec4& p) { return p.g > 140 && p.r < 60 && p.b < 60; }
inline bool isBlue(const glm::ivec4& p) { return p.b > 140 && p.r < 60 && p.g < 60; }

}  // namespace gd::test
