#include "platform/ui/game_view.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/os/data_folder.h"
#include "platform/os/screen_capture.h"

namespace gd {

GameView::GameView(GlWindow& window, const std::string& fontPath) : m_window(window) {
    m_cache = std::make_unique<GpuCache>();
    m_text = std::make_unique<TextRaster>(fontPath);
    m_programs = std::make_unique<ProgramCache>(cacheFolder());
    m_renderer = std::make_unique<GlRenderer>(*m_cache, m_text.get(), window.gles(), m_programs.get());
    m_ui = std::make_unique<UiRenderer>(*m_cache, *m_text, window.gles(), m_programs.get());
    if (!m_text->ok())
        m_error = m_text->error();
    else if (!m_renderer->ok())
        m_error = "the 3D shaders do not build: " + m_renderer->error();
    else if (!m_ui->ok())
        m_error = "the UI shaders do not build: " + m_ui->error();
    glGenFramebuffers(1, &m_framebuffer);
    glGenTextures(1, &m_color);
    glGenRenderbuffers(1, &m_depth);
    resize(window.drawableSize());
}

GameView::~GameView() {
    if (m_sceneFramebuffer) {
        glDeleteFramebuffers(1, &m_sceneFramebuffer);
        glDeleteTextures(1, &m_sceneColor);
        glDeleteRenderbuffers(1, &m_sceneDepth);
    }
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteTextures(1, &m_color);
    glDeleteRenderbuffers(1, &m_depth);
}

namespace {

// (Re)allocates a colour texture and a depth buffer of `size` and attaches them to `fb`.
void sizeTarget(GLuint fb, GLuint color, GLuint depth, glm::ivec2 size, GLint filter) {
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

}  // namespace

void GameView::resize(glm::ivec2 size) {
    size = glm::max(size, glm::ivec2(1));
    if (size == m_size) return;
    m_size = size;
    sizeTarget(m_framebuffer, m_color, m_depth, size, GL_NEAREST);
}

void GameView::sizeSceneTarget(glm::ivec2 size) {
    if (!m_sceneFramebuffer) {
        glGenFramebuffers(1, &m_sceneFramebuffer);
        glGenTextures(1, &m_sceneColor);
        glGenRenderbuffers(1, &m_sceneDepth);
    }
    if (size == m_sceneSize) return;
    m_sceneSize = size;
    sizeTarget(m_sceneFramebuffer, m_sceneColor, m_sceneDepth, size, GL_LINEAR);
}

void GameView::renderInset(Scene* scene, glm::ivec4 inset,
                           const std::vector<ImmediateGui::Command>& overlay) {
    resize(m_window.drawableSize());
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    glViewport(0, 0, m_size.x, m_size.y);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scene) {
        sizeSceneTarget(glm::max(glm::ivec2(inset.z, inset.w), glm::ivec2(1)));
        m_renderer->renderCameras(*scene, m_sceneFramebuffer, m_sceneSize);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target());
        // The inset is measured from the top-left; the framebuffer from the bottom-left.
        const int bottom = m_size.y - inset.y - inset.w;
        glBlitFramebuffer(0, 0, m_sceneSize.x, m_sceneSize.y, inset.x, bottom, inset.x + inset.z,
                          bottom + inset.w, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, target());
    }
    m_ui->draw(overlay, m_size);
    m_text->endFrame();
    m_cache->collect();
}

void GameView::setRenderScale(float scale) { m_renderScale = std::clamp(scale, 0.5f, 1.0f); }

void GameView::render(Scene* scene, const std::vector<ImmediateGui::Command>& overlay) {
    resize(m_window.drawableSize());
    if (scene && m_renderScale < 0.999f) {
        const glm::ivec2 size = glm::max(glm::ivec2(glm::vec2(m_size) * m_renderScale), glm::ivec2(1));
        sizeSceneTarget(size);
        m_renderer->renderCameras(*scene, m_sceneFramebuffer, m_sceneSize);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target());
        glBlitFramebuffer(0, 0, m_sceneSize.x, m_sceneSize.y, 0, 0, m_size.x, m_size.y, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, target());
    } else if (scene) {
        m_renderer->renderCameras(*scene, target(), m_size);
    }
    if (scene) {
        m_layout.build(*scene, m_size);
        m_ui->draw(m_layout, scene->findService<UiPictures>(), scene->engine().time().unscaledTime);
        auto& gui = scene->service<ImmediateGui>();
        gui.clear();
        gui.screenSize = m_size;
        scene->forEachLive([](Component& c) { c.onGui(); });
        m_ui->draw(gui.commands(), m_size);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, target());
        glViewport(0, 0, m_size.x, m_size.y);
        glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    m_ui->draw(overlay, m_size);
    m_text->endFrame();
    m_cache->collect();
}

void GameView::present() {
    if (m_keepFrame) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m_size.x, m_size.y, 0, 0, m_size.x, m_size.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    } else if (!m_pendingShot.empty()) {
        // The back buffer still holds the frame until the swap.
        std::string error;
        if (saveScreenshot(m_pendingShot, error))
            m_shotResult = "screenshot " + m_pendingShot;
        else
            m_shotResult = error;
        m_pendingShot.clear();
    }
    m_window.swap();
}

void GameView::setKeepFrame(bool keep) { m_keepFrame = keep; }

void GameView::screenshotAtNextPresent(const std::string& file) { m_pendingShot = file; }

std::string GameView::takeScreenshotResult() { return std::exchange(m_shotResult, std::string()); }

std::vector<std::uint8_t> GameView::readPixels(glm::ivec2& size) const {
    size = m_size;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(m_size.x) * m_size.y * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target());
    if (!m_keepFrame) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_size.x, m_size.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL reads bottom row first; pictures go top row first.
    const std::size_t row = static_cast<std::size_t>(m_size.x) * 4;
    std::vector<std::uint8_t> line(row);
    for (int y = 0; y < m_size.y / 2; ++y) {
        std::uint8_t* a = px.data() + row * y;
        std::uint8_t* b = px.data() + row * (m_size.y - 1 - y);
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    // The picture is opaque whatever blending left in its alpha.
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

bool GameView::saveScreenshot(const std::string& file, std::string& error) const {
    glm::ivec2 size;
    const auto px = readPixels(size);
    return writePng(file, size, px, error);
}

}  // namespace gd
