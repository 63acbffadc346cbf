#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/gl_post.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_window.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/program_cache.h"
#include "platform/render/text_raster.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_renderer.h"

namespace gd {

class Scene;

/// Where the frames' time went, in seconds summed over `frames` (see `GameView::timePhases`).
struct FramePhases {
    double scene = 0.0;      ///< the cameras: 3D, shadows, the map's picture
    double smoothing = 0.0;  ///< the edge-smoothing pass or the scaling copy
    double ui = 0.0;         ///< canvases, onGui, overlays
    double present = 0.0;    ///< the copy to the window and the swap
    long frames = 0;
};

/// Everything that puts a frame on a window: cameras, canvases, onGui and overlays, drawn into
/// an offscreen picture that stays readable for screenshots, then shown. The renderer's quality
/// says how the 3D picture's edges are smoothed (from the next frame on), under a sharp UI.
class GameView {
  public:
    /// Needs the window's context current; check `ok()`.
    GameView(GlWindow& window, const std::string& fontPath = GD_DEFAULT_FONT);
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    /// Whether shaders and the font loaded; `error()` says why not.
    bool ok() const { return m_error.empty(); }
    /// Why the view cannot draw.
    const std::string& error() const { return m_error; }

    /// Draws one frame of `scene` (null draws an empty screen) with `overlay` on top.
    void render(Scene* scene, const std::vector<ImmediateGui::Command>& overlay = {});
    /// Draws only the 3D picture of `scene`, fitted into `inset` (x, y, width, height from the
    /// top-left), on black, with `overlay` on top: a full-screen picture that hides the game's UI.
    void renderInset(Scene* scene, glm::ivec4 inset, const std::vector<ImmediateGui::Command>& overlay);
    /// Shows the last frame in the window.
    void present();
    /// Whether frames are drawn offscreen and copied to the window (the default), so the last one
    /// can be read at any time (scripts, tests); without it they go straight to the window, which
    /// saves a full-screen copy, and a screenshot is taken as the next frame is shown.
    void setKeepFrame(bool keep);
    /// Saves the frame being drawn as it is shown (for frames that are not kept).
    void screenshotAtNextPresent(const std::string& file);
    /// What became of the screenshot asked for at present, once: empty `error` when it was saved.
    struct ShotResult {
        std::string file;
        std::string error;
    };
    /// The last screenshot's result, once it was taken; nothing before.
    std::optional<ShotResult> takeScreenshotResult();
    /// The last frame's pixels, RGBA8, rows top to bottom (kept frames; otherwise only before present).
    std::vector<std::uint8_t> readPixels(glm::ivec2& size) const;
    /// Saves the last frame as a PNG.
    bool saveScreenshot(const std::string& file, std::string& error) const;

    /// Draws the 3D picture at this fraction of the window's resolution (0.5..1) and scales it up
    /// under a full-resolution UI: what phones and software rasterisers need to hold the frame rate.
    void setRenderScale(float scale);
    /// The 3D resolution as a fraction of the window's.
    float renderScale() const { return m_renderScale; }

    /// With `on`, waits for the GPU at the end of each part of a frame and adds up how long each
    /// took (slower frames, but the shares are true); off by default. Switching it on starts the
    /// sums afresh.
    void timePhases(bool on);
    /// The sums since timing was switched on.
    const FramePhases& phases() const { return m_phases; }

    /// Whether the UI that stands still is drawn into a layer that the smoothing pass lays over
    /// the 3D picture (on by default; the frame looks the same either way).
    void setUiLayer(bool on) { m_uiLayer = on; }
    /// The UI renderer (how often its layer was redrawn).
    const UiRenderer& ui() const { return *m_ui; }

    /// The UI laid out for the current window (the input step lays it out again before use).
    UiLayout& layout() { return m_layout; }
    /// The frame's size in pixels.
    glm::ivec2 size() const { return m_frame.size; }
    /// What the last frame's cameras drew.
    const RenderStats& stats() const { return m_renderer->stats(); }
    /// The 3D renderer (its quality settings).
    GlRenderer& renderer() { return *m_renderer; }
    /// The GPU copies of meshes and textures.
    GpuCache& cache() { return *m_cache; }
    /// The text pictures.
    TextRaster& text() { return *m_text; }
    /// The linked shaders kept between runs in the game's cache folder.
    const ProgramCache& programs() const { return *m_programs; }

  private:
    /// A framebuffer with a colour and a depth-stencil attachment.
    struct Offscreen {
        bool multisampled = false;  // colour in a multisampled renderbuffer, not a texture
        GLuint framebuffer = 0;
        GLuint color = 0;
        GLuint depth = 0;
        glm::ivec2 size{0};
    };
    /// (Re)allocates `t`'s attachments at `size`, making them the first time.
    static void sizeOffscreen(Offscreen& t, glm::ivec2 size);
    static void release(Offscreen& t);
    void resize(glm::ivec2 size);
    /// Draws the cameras' picture of `sceneSize` pixels where it goes on its way into `into` of
    /// the frame (x, y, width, height from the bottom-left); `finishScene` brings it there,
    /// smoothing or resolving it, with the UI layer `over` laid on top by the smoothing pass.
    void drawCameras(Scene& scene, glm::ivec2 sceneSize, glm::ivec4 into);
    void finishScene(glm::ivec2 sceneSize, glm::ivec4 into, const PostOverlay& over);
    /// Whether the cameras draw the whole frame as it is, with nothing on the way.
    bool straightIntoFrame(glm::ivec2 sceneSize, glm::ivec4 into) const;
    /// (Re)allocates the UI layer at `size`.
    void sizeLayer(glm::ivec2 size);
    GLuint target() const { return m_keepFrame ? m_frame.framebuffer : 0; }
    GlWindow& m_window;
    std::string m_error;
    std::unique_ptr<GpuCache> m_cache;
    std::unique_ptr<ProgramCache> m_programs;
    std::unique_ptr<TextRaster> m_text;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<UiRenderer> m_ui;
    std::unique_ptr<PostAntiAliasing> m_post;
    UiLayout m_layout;
    // Ends the phase under way (with timing on) and adds its time to `slot`.
    void phaseEnd(double FramePhases::*slot);

    Offscreen m_frame;  // the kept frame
    float m_renderScale = 1.0f;
    bool m_timing = false;
    FramePhases m_phases;
    std::chrono::steady_clock::time_point m_phaseStart;
    bool m_keepFrame = true;
    std::string m_pendingShot;
    std::optional<ShotResult> m_shotResult;
    Offscreen m_scene;          // the 3D picture when something happens to it on the way to the frame
    Offscreen m_samples{true};  // the same with several samples per pixel, before they are resolved
    bool m_uiLayer = true;
    GLuint m_layerFramebuffer = 0;  // the UI that stands still, premultiplied, the window's size
    GLuint m_layerTexture = 0;
    glm::ivec2 m_layerSize{0};
};

}  // namespace gd
