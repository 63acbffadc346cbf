#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace gd {

/// How to open the game's window and its GL context.
struct GlWindowOptions {
    std::string title = "Garage Drive";
    glm::ivec2 size{1280, 720};
    bool fullscreen = false;
    bool resizable = true;
    /// A GLES 3.0 context (what Android gets) instead of desktop GL 3.3 core.
    bool gles = false;
    /// Samples per pixel (anti-aliasing); 0 or 1 for none.
    int samples = 0;
};

/// An SDL window with a current GL context loaded through libepoxy.
class GlWindow {
  public:
    /// Opens the window, or returns null with the reason in `error`.
    static std::unique_ptr<GlWindow> open(const GlWindowOptions& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    /// The SDL window (events, size, full screen).
    SDL_Window* sdl() const { return m_window; }
    /// Whether the context is GLES rather than desktop GL.
    bool gles() const { return m_gles; }
    /// The drawable's size in pixels.
    glm::ivec2 drawableSize() const;
    /// The window's size in points, the unit of its mouse events.
    glm::ivec2 windowSize() const;
    /// Drawable pixels per window point (above 1 on high-density screens).
    glm::vec2 pixelsPerPoint() const;
    /// Switches between the desktop's full screen and a window.
    void toggleFullscreen();
    /// Queues a left click at `point` (drawable pixels) as the mouse makes one: a move there, a
    /// press and a release, read by the next input step.
    void pushClick(glm::vec2 point);
    /// Shows the frame drawn to the default framebuffer.
    void swap();
    /// "OpenGL ES 3.2 Mesa ..." and the like, for logs.
    std::string description() const;

  private:
    GlWindow() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_gles = false;
};

}  // namespace gd
