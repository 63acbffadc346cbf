/*
 * Draws each frame of the game and hands it to the window: the cameras' picture first, then
 * smoothing or scaling, then the scene's UI, its immediate GUI and the caller's overlay.
 * `drawCameras` and `finishScene` work as a pair: both derive the route from the anti-aliasing
 * setting and the sizes, so the second finds the picture where the first left it. The frame is
 * built either in `m_frame`, which `present` copies to the window, or directly in the back buffer,
 * as `m_keepFrame` decides. Offscreen targets are made on first use and resized in place.
 * `present` must follow rendering, and takes a requested screenshot just before swapping.
 */
#include "platform/ui/game_view.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/os/data_folder.h"
#include "platform/os/screen_capture.h"
#include "platform/render/gl_target.h"

namespace gd {

// The cache, text raster and program cache are made first because the renderers after them are
// handed references or pointers to them. A failed part does not stop construction; the reason is
// left in `m_error`.
GameView::GameView(GlWindow& window, const std::string& fontPath) : m_window(window) {
    m_cache = std::make_unique<GpuCache>();
    m_text = std::make_unique<TextRaster>(fontPath);
    m_programs = std::make_unique<ProgramCache>(cacheFolder());
    m_renderer = std::make_unique<GlRenderer>(*m_cache, m_text.get(), window.gles(), m_programs.get());
    m_ui = std::make_unique<UiRenderer>(*m_cache, *m_text, window.gles(), m_programs.get());
    m_post = std::make_unique<PostAntiAliasing>(window.gles(), m_programs.get());
    // Only the first failure is kept, in this order, so a bad font hides a shader that does not
    // build.
    if (!m_text->ok())
        m_error = m_text->error();
    else if (!m_renderer->ok())
        m_error = "the 3D shaders do not build: " + m_renderer->error();
    else if (!m_ui->ok())
        m_error = "the UI shaders do not build: " + m_ui->error();
    else if (!m_post->ok())
        m_error = "the smoothing shader does not build: " + m_post->error();
    resize(window.drawableSize());
}

namespace {

// Copies `from` (all of it) into `rect` of `to` (x, y, width, height from the bottom-left).
void blit(GLuint from, glm::ivec2 size, GLuint to, glm::ivec4 rect, GLenum filter) {
    // These calls change both bindings and do not restore them, so callers bind `GL_FRAMEBUFFER`
    // again before drawing on.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // GL wants opposite corners, not a size: a `rect` of (10, 20, 300, 200) becomes (10, 20) to
    // (310, 220).
    glBlitFramebuffer(0, 0, size.x, size.y, rect.x, rect.y, rect.x + rect.z, rect.y + rect.w,
                      GL_COLOR_BUFFER_BIT, filter);
}

// An upper bound: `sizeOffscreen` lowers it to what the driver supports.
constexpr int kMsaaSamples = 4;

}  // namespace

// The framebuffer name stands for all three objects, which are generated together, so a target
// that was never used is skipped here.
void GameView::release(Offscreen& t) {
    if (!t.framebuffer) return;
    glDeleteFramebuffers(1, &t.framebuffer);
    if (t.multisampled)
        glDeleteRenderbuffers(1, &t.color);
    else
        glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
}

// Cheap to call every frame, since an unchanged size returns at once. On a new size the GL names
// stay and only their storage is replaced.
void GameView::sizeOffscreen(Offscreen& t, glm::ivec2 size) {
    if (t.size == size) return;
    t.size = size;
    if (!t.framebuffer) {
        glGenFramebuffers(1, &t.framebuffer);
        // `color` names a renderbuffer when multisampled and a texture otherwise; `release` has to
        // make the same choice to delete it.
        if (t.multisampled)
            glGenRenderbuffers(1, &t.color);
        else
            glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    if (!t.multisampled) {
        // The smoothing pass reads texel by texel, and past the picture's edges; blits filter by themselves.
        sizeColorDepthTarget(t.framebuffer, t.color, t.depth, size, GL_NEAREST);
        return;
    }
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // With a driver limit of 2 this gives 2 samples. Colour and depth both use this count, because
    // a framebuffer with differing sample counts is incomplete.
    const int samples = std::min(kMsaaSamples, static_cast<int>(most));
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
}

// The layer holds flat UI only, so unlike the other targets it has no depth buffer.
void GameView::sizeLayer(glm::ivec2 size) {
    if (m_layerSize == size) return;
    m_layerSize = size;
    if (!m_layerFramebuffer) {
        glGenFramebuffers(1, &m_layerFramebuffer);
        glGenTextures(1, &m_layerTexture);
    }
    // Read texel for pixel by the smoothing pass.
    sizeColorTarget(m_layerFramebuffer, m_layerTexture, size, GL_NEAREST);
}

// Deleting GL names needs the window's context to be still current, so the view has to go before
// it.
GameView::~GameView() {
    if (m_layerFramebuffer) {
        glDeleteFramebuffers(1, &m_layerFramebuffer);
        glDeleteTextures(1, &m_layerTexture);
    }
    release(m_samples);
    release(m_scene);
    release(m_frame);
}

void GameView::resize(glm::ivec2 size) {
    // A window without area, such as 0 by 0, becomes 1 by 1, so the targets and the sizes derived
    // from them are never empty.
    size = glm::max(size, glm::ivec2(1));
    sizeOffscreen(m_frame, size);
}

// Draws the cameras at `sceneSize` into the target that suits the setting. `finishScene` must
// follow with the same size and rectangle, or it would read a target that was not drawn.
void GameView::drawCameras(Scene& scene, glm::ivec2 sceneSize, glm::ivec4 into) {
    const AntiAliasing aa = m_renderer->quality().antiAliasing;
    if (aa == AntiAliasing::Off && straightIntoFrame(sceneSize, into)) {
        // Nothing happens on the way: the cameras draw straight into the frame.
        m_renderer->renderCameras(scene, target(), m_frame.size);
    } else if (aa == AntiAliasing::Msaa4) {
        sizeOffscreen(m_samples, sceneSize);
        m_renderer->renderCameras(scene, m_samples.framebuffer, sceneSize);
    } else {
        sizeOffscreen(m_scene, sceneSize);
        m_renderer->renderCameras(scene, m_scene.framebuffer, sceneSize);
    }
    phaseEnd(&FramePhases::scene);
}

// For a 1280 by 720 frame, a picture of that size going to (0, 0, 1280, 720) passes; a 640 by 360
// picture, or an inset at an offset, does not.
bool GameView::straightIntoFrame(glm::ivec2 sceneSize, glm::ivec4 into) const {
    return sceneSize == glm::ivec2(into.z, into.w) && into == glm::ivec4(0, 0, m_frame.size);
}

// Brings the picture from where `drawCameras` left it into `into` of the frame, and leaves the
// frame bound for the UI. `over` is used only by the Post route.
void GameView::finishScene(glm::ivec2 sceneSize, glm::ivec4 into, const PostOverlay& over) {
    const AntiAliasing aa = m_renderer->quality().antiAliasing;
    const bool sameSize = sceneSize == glm::ivec2(into.z, into.w);
    const bool wholeFrame = straightIntoFrame(sceneSize, into);
    if (aa == AntiAliasing::Off && wholeFrame) return;
    if (aa == AntiAliasing::Msaa4) {
        // Resolving needs the same size on both sides: straight into the frame when it fits.
        if (!wholeFrame) sizeOffscreen(m_scene, sceneSize);
        // A multisampled picture cannot be scaled while it is resolved. When it does not fill the
        // frame exactly, it is resolved into `m_scene` at its own size and goes on to the last
        // blit below.
        blit(m_samples.framebuffer, sceneSize, wholeFrame ? target() : m_scene.framebuffer,
             glm::ivec4(0, 0, sceneSize), GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target());
        if (wholeFrame) {
            phaseEnd(&FramePhases::smoothing);
            return;
        }
    }
    if (aa == AntiAliasing::Post) {
        // The pass scales the picture up as it smooths it: a second full-window copy would cost a
        // software rasteriser about what the smaller picture saves.
        glBindFramebuffer(GL_FRAMEBUFFER, target());
        m_post->draw(m_scene.color, into, !sameSize, over);
        phaseEnd(&FramePhases::smoothing);
        return;
    }
    // Reached with anti-aliasing off or already resolved, when the picture must be moved or
    // scaled; linear filtering smooths the scaling.
    blit(m_scene.framebuffer, sceneSize, target(), into, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    phaseEnd(&FramePhases::smoothing);
}

// Draws the scene into one rectangle of an otherwise black frame, with only `overlay` on top:
// neither the scene's own UI nor its `onGui` runs here.
void GameView::renderInset(Scene* scene, glm::ivec4 inset,
                           const std::vector<ImmediateGui::Command>& overlay) {
    resize(m_window.drawableSize());
    const glm::ivec2 size = m_frame.size;
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scene) {
        // The inset is measured from the top-left; the framebuffer from the bottom-left.
        const glm::ivec2 picture = glm::max(glm::ivec2(inset.z, inset.w), glm::ivec2(1));
        // In a frame 720 high, an inset at y 50 and 300 high starts at 720 - 50 - 300 = 370 from
        // the bottom.
        const glm::ivec4 into{inset.x, size.y - inset.y - inset.w, inset.z, inset.w};
        drawCameras(*scene, picture, into);
        finishScene(picture, into, {});
    }
    m_ui->draw(overlay, size);
    m_text->endFrame();
    m_cache->collect();
}

// Requests outside the range are pulled in: 0.3 becomes 0.5, and 2 becomes 1.
void GameView::setRenderScale(float scale) { m_renderScale = std::clamp(scale, 0.5f, 1.0f); }

// The sums restart from zero on every call, switching off included, so they have to be read before
// that.
void GameView::timePhases(bool on) {
    m_timing = on;
    m_phases = FramePhases{};
}

// Adds the time since the previous phase ended to the chosen sum, then starts the next phase.
// `glFinish` makes the time include the GPU's work; it stalls, so it is skipped unless timing is
// on. A phase may end more than once a frame, as `ui` does, and its parts add up.
void GameView::phaseEnd(double FramePhases::*slot) {
    if (!m_timing) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    m_phases.*slot += std::chrono::duration<double>(now - m_phaseStart).count();
    m_phaseStart = now;
}

void GameView::render(Scene* scene, const std::vector<ImmediateGui::Command>& overlay) {
    if (m_timing) {
        // The game's own step before this is not the GPU's: each frame's phases start here.
        glFinish();
        m_phaseStart = std::chrono::steady_clock::now();
        ++m_phases.frames;
    }
    resize(m_window.drawableSize());
    const glm::ivec2 size = m_frame.size;
    if (scene) {
        const bool scaled = m_renderScale < 0.999f;
        // Only the cameras' picture shrinks: at 0.75 a 1920 by 1080 window gets 1440 by 810. The
        // UI is laid out at full size and stays sharp.
        const glm::ivec2 picture =
            scaled ? glm::max(glm::ivec2(glm::vec2(size) * m_renderScale), glm::ivec2(1)) : size;
        const glm::ivec4 whole(0, 0, size);
        drawCameras(*scene, picture, whole);
        m_layout.build(*scene, size);
        const UiPictures* pictures = scene->findService<UiPictures>();
        const double time = scene->engine().time().unscaledTime;
        // What of the UI stands still rides on the smoothing pass, in a layer redrawn only when it
        // changes; the rest is drawn over the frame as it comes.
        const bool layered = m_uiLayer && m_renderer->quality().antiAliasing == AntiAliasing::Post;
        PostOverlay over;
        if (layered) {
            // Has to come before `drawSettled` and `drawLive`, which are given no layout of their
            // own.
            m_ui->prepare(m_layout, pictures, time);
            sizeLayer(size);
            // If no settled layer was drawn, `over` stays empty and the smoothing pass gets the
            // scene alone.
            if (m_ui->drawSettled(m_layerFramebuffer))
                over = {m_layerTexture, m_ui->layerCover().covered, m_ui->layerCover().clear};
            phaseEnd(&FramePhases::ui);
        }
        finishScene(picture, whole, over);
        if (layered)
            m_ui->drawLive();
        else
            m_ui->draw(m_layout, pictures, time);
        auto& gui = scene->service<ImmediateGui>();
        // The GUI is rebuilt from nothing each frame: last frame's commands go, the size is set,
        // and the components add theirs in `onGui` before the result is drawn.
        gui.clear();
        gui.screenSize = size;
        scene->forEachLive([](Component& c) { c.onGui(); });
        m_ui->draw(gui.commands(), size);
    } else {
        // Without a scene no camera or UI pass fills the frame, so it is cleared here before the
        // overlay.
        glBindFramebuffer(GL_FRAMEBUFFER, target());
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    m_ui->draw(overlay, size);
    m_text->endFrame();
    m_cache->collect();
    phaseEnd(&FramePhases::ui);
}

void GameView::present() {
    if (m_keepFrame) {
        // Framebuffer 0 is the window's back buffer; the kept frame remains in `m_frame` after the
        // swap.
        blit(m_frame.framebuffer, m_frame.size, 0, glm::ivec4(0, 0, m_frame.size), GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, m_frame.framebuffer);
    }
    // Before the swap: a frame that is not kept is in the back buffer only until then.
    if (!m_pendingShot.empty()) {
        // Taking the name out also clears the request, so one request gives one picture, whether
        // or not saving succeeds.
        ShotResult shot{std::exchange(m_pendingShot, std::string()), {}};
        saveScreenshot(shot.file, shot.error);
        m_shotResult = std::move(shot);
    }
    m_window.swap();
    phaseEnd(&FramePhases::present);
}

void GameView::setKeepFrame(bool keep) { m_keepFrame = keep; }

// A second request before the next `present` replaces the first, and an empty name cancels it.
void GameView::screenshotAtNextPresent(const std::string& file) { m_pendingShot = file; }

// Hands a result over once; later calls give nothing until another shot is taken. A result not
// collected by then is overwritten.
std::optional<GameView::ShotResult> GameView::takeScreenshotResult() {
    return std::exchange(m_shotResult, std::nullopt);
}

std::vector<std::uint8_t> GameView::readPixels(glm::ivec2& size) const {
    size = m_frame.size;
    // The cast comes first so that the product is computed in `size_t` rather than overflowing
    // `int`.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(m_frame.size.x) * m_frame.size.y * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target());
    if (!m_keepFrame) glReadBuffer(GL_BACK);
    // Rows must follow each other without padding: at an alignment of 8, a row of 3 pixels would
    // take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_frame.size.x, m_frame.size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL reads bottom row first; pictures go top row first.
    const std::size_t row = static_cast<std::size_t>(m_frame.size.x) * 4;
    std::vector<std::uint8_t> line(row);
    // Swaps rows from the outside in: with 5 rows, 0 with 4 and 1 with 3, while row 2 stays in
    // place.
    for (int y = 0; y < m_frame.size.y / 2; ++y) {
        std::uint8_t* a = px.data() + row * y;
        std::uint8_t* b = px.data() + row * (m_frame.size.y - 1 - y);
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    // The picture is opaque whatever blending left in its alpha.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

// Reads the frame as it stands, so when frames are not kept it has to run before the swap.
bool GameView::saveScreenshot(const std::string& file, std::string& error) const {
    glm::ivec2 size;
    const auto px = readPixels(size);
    return writePng(file, size, px, error);
}

}  // namespace gd
