/*
 * Each step drains SDL's queue completely, turning events into device state and a list of UI
 * events, and dispatches that list only once the active scene's canvases are laid out for the
 * current window. SDL's text input is then switched to match the focus those events left behind. A
 * second kind of step, for while the game is covered, lets nothing but releases through to the
 * devices. Both kinds record the window's size and pixel scale, which a later wait for a single
 * event reuses.
 */
#include "platform/ui/ui_input.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/engine.h"

namespace gd {

namespace {

WindowEvent::Kind windowChange(const SDL_WindowEvent& w) {
    if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) return WindowEvent::Kind::FocusLost;
    if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED) return WindowEvent::Kind::FocusGained;
    return WindowEvent::Kind::WindowChanged;
}

// `drawable` and `pixelsPerPoint` place a lifted pointer, as the devices place the frame's others.
WindowEvent windowEvent(const SDL_Event& e, glm::ivec2 drawable, glm::vec2 pixelsPerPoint) {
    using Kind = WindowEvent::Kind;
    WindowEvent out;
    switch (e.type) {
        case SDL_QUIT:
            out.kind = Kind::Quit;
            break;
        case SDL_WINDOWEVENT:
            out.kind = windowChange(e.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
            out.kind = Kind::ButtonDown;
            break;
        case SDL_KEYDOWN: {
            // The scancodes of F1..F12 run in one block.
            const SDL_Scancode key = e.key.keysym.scancode;
            if (e.key.repeat || key < SDL_SCANCODE_F1 || key > SDL_SCANCODE_F12) break;
            out.kind = Kind::FunctionKey;
            // F1 gives 1 and F5 gives 1 + 4 = 5; auto-repeats were dropped above, so a held key
            // reports once.
            out.functionKey = 1 + (key - SDL_SCANCODE_F1);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            out.kind = Kind::Released;
            // SDL gives mouse positions in points: with 2560 drawable pixels over 1280 points, x =
            // 100 becomes 200.
            out.position =
                glm::vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * pixelsPerPoint;
            break;
        case SDL_FINGERUP:
            out.kind = Kind::Released;
            // Finger positions are fractions of the window, so they scale by the drawable size:
            // 0.5 of 1280 pixels is 640.
            out.position = glm::vec2(e.tfinger.x, e.tfinger.y) * glm::vec2(drawable);
            break;
        default:
            break;
    }
    return out;
}

}  // namespace

UiInput::UiInput(Engine& engine) : m_engine(engine), m_devices(engine.input()) {}

void UiInput::beginFrame(glm::ivec2 drawable, glm::ivec2 window) {
    m_drawable = drawable;
    // A window side of zero counts as one point, which keeps the division finite.
    m_pixelsPerPoint = glm::vec2(drawable) / glm::vec2(glm::max(window, glm::ivec2(1)));
    m_devices.beginFrame(drawable, m_pixelsPerPoint);
}

void UiInput::poll(glm::ivec2 drawable, glm::ivec2 window,
                   const std::function<bool(const WindowEvent&)>& filter) {
    beginFrame(drawable, window);
    m_events.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (filter && filter(windowEvent(e, m_drawable, m_pixelsPerPoint))) continue;
        m_devices.handle(e, typingInto() != nullptr, m_events);
    }
    m_devices.endFrame();
    if (Scene* scene = m_engine.activeScene()) {
        m_layout.build(*scene, drawable);
        for (const auto& ev : m_events) m_ui.handle(m_layout, ev);
    }
    // Read again after the dispatch, which may have moved the focus; comparing with SDL's state
    // means start and stop are called only on a change.
    const bool typing = typingInto() != nullptr;
    if (typing != static_cast<bool>(SDL_IsTextInputActive())) {
        if (typing)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void UiInput::hold(glm::ivec2 drawable, glm::ivec2 window,
                   const std::function<void(const WindowEvent&)>& seen) {
    beginFrame(drawable, window);
    std::vector<UiEvent> unused;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        seen(windowEvent(e, m_drawable, m_pixelsPerPoint));
        if (e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP)
            m_devices.handle(e, false, unused);
    }
    m_devices.endFrame();
}

std::optional<WindowEvent> UiInput::waitEvent(std::chrono::milliseconds timeout) {
    SDL_Event e;
    // This takes the event off SDL's queue, so a later step does not see it either.
    if (!SDL_WaitEventTimeout(&e, static_cast<int>(timeout.count()))) return std::nullopt;
    return windowEvent(e, m_drawable, m_pixelsPerPoint);
}

void UiInput::stopTextInput() { SDL_StopTextInput(); }

}  // namespace gd
