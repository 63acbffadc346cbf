#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_renderer.h"
#include "platform/render/gl_window.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/text_raster.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_renderer.h"

namespace gd {

class Scene;

/// Everything that puts a frame on a window: cameras, canvases, onGui and overlays, drawn into
/// an offscreen picture that stays readable for screenshots, then shown.
class GameView {
  public:
    /// Needs the window's context current; check `ok()`.
    GameView(GlWindow& window, const std::string& fontPath = GD_DEFAULT_FONT);
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    /// Whether shaders and the font loaded; `error()` says why not.
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    /// Draws one frame of `scene` (null draws an empty screen) with `overlay` on top.
    void render(Scene* scene, const std::vector<ImmediateGui::Command>& overlay = {});
    /// Shows the last frame in the window.
    void present();
    /// The last frame's pixels, RGBA8, rows top to bottom.
    std::vector<std::uint8_t> readPixels(glm::ivec2& size) const;
    /// Saves the last frame as a PNG.
    bool saveScreenshot(const std::string& file, std::string& error) const;

    /// The UI laid out for the current window (the input step lays it out again before use).
    UiLayout& layout() { return m_layout; }
    glm::ivec2 size() const { return m_size; }
    const RenderStats& stats() const { return m_renderer->stats(); }
    GpuCache& cache() { return *m_cache; }
    TextRaster& text() { return *m_text; }

  private:
    void resize(glm::ivec2 size);
    GlWindow& m_window;
    std::string m_error;
    std::unique_ptr<GpuCache> m_cache;
    std::unique_ptr<TextRaster> m_text;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<UiRenderer> m_ui;
    UiLayout m_layout;
    GLuint m_framebuffer = 0;
    GLuint m_color = 0;
    GLuint m_depth = 0;
    glm::ivec2 m_size{0};
};

}  // namespace gd
