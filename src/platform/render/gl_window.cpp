/*
 * Opens an SDL window with an OpenGL context and keeps both until the object is destroyed. Opening
 * runs in a fixed order: SDL subsystems, context attributes, window, then context, with a failure
 * at each of these steps except the attributes ending in a null result and SDL's message. The size
 * queries feed the pixel-to-point ratio, which synthetic clicks use to turn drawable pixels into
 * the units of mouse events.
 */
#include "platform/render/gl_window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace gd {

std::unique_ptr<GlWindow> GlWindow::open(const GlWindowOptions& o, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Attributes are global to SDL and read when the window and context are created, so values
    // left by an earlier open, such as multisampling, are cleared first and the new ones set
    // before SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    if (o.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Shadows darken each pixel once: the stencil remembers which are done.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    if (o.samples > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, o.samples);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // From here the destructor undoes a partial open: an early return frees whatever exists and
    // balances the SDL_InitSubSystem above.
    std::unique_ptr<GlWindow> w(new GlWindow());
    w->m_gles = o.gles;
    w->m_window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.size.x,
                                   o.size.y, flags);
    if (!w->m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) {
        error = std::string("cannot create a ") + (o.gles ? "GLES 3.0" : "GL 3.3 core") +
                " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->m_window, w->m_context);
    // The loop limits the frame rate itself; vsync where it exists only adds latency on top.
    SDL_GL_SetSwapInterval(0);
    return w;
}

GlWindow::~GlWindow() {
    // Either handle may be null after a failed open; the context goes before the window it was
    // made for.
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

glm::ivec2 GlWindow::drawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {w, h};
}

glm::ivec2 GlWindow::windowSize() const {
    int w = 1;
    int h = 1;
    SDL_GetWindowSize(m_window, &w, &h);
    return {w, h};
}

glm::vec2 GlWindow::pixelsPerPoint() const {
    // The floor of 1 keeps a zero-sized window from dividing by zero; a 2560x1440 drawable in a
    // 1280x720 window gives (2, 2).
    return glm::vec2(drawableSize()) / glm::vec2(glm::max(windowSize(), glm::ivec2(1)));
}

void GlWindow::toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GlWindow::pushClick(glm::vec2 point) {
    // With a ratio of 2, pixel (301, 200) becomes point (150, 100): the fraction is cut off.
    const glm::ivec2 p(point / pixelsPerPoint());
    const Uint32 id = SDL_GetWindowID(m_window);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = p.x;
    e.motion.y = p.y;
    SDL_PushEvent(&e);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        // SDL_Event is a union, so it is cleared to keep the motion's fields out of the button
        // event.
        e = SDL_Event{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = p.x;
        e.button.y = p.y;
        SDL_PushEvent(&e);
    }
}

void GlWindow::swap() { SDL_GL_SwapWindow(m_window); }

std::string GlWindow::description() const {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, which std::string must not be built from.
    return std::string(v ? v : "?") + " on " + (r ? r : "?");
}

}  // namespace gd
