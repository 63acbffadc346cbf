/*
 * Runs one input step: SDL events pass the filter, update the devices and queue UI events, which
 * are then dispatched against a layout freshly built for the same drawable size.
 */
#include "platform/ui/ui_input.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace gd {

UiInput::UiInput(Engine& engine) : m_engine(engine), m_devices(engine.input()) {}

void UiInput::poll(glm::ivec2 drawable, glm::ivec2 window,
                   const std::function<bool(const SDL_Event&)>& filter) {
    m_devices.beginFrame(drawable, glm::vec2(drawable) / glm::vec2(glm::max(window, glm::ivec2(1))));
    m_events.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (filter && filter(e)) continue;
        m_devices.handle(e, typingInto() != nullptr, m_events);
    }
    m_devices.endFrame();
    if (Scene* scene = m_engine.activeScene()) {
        m_layout.build(*scene, drawable);
        for (const auto& ev : m_events) m_ui.handle(m_layout, ev);
    }
    // Checked after dispatch, because a press or a submit there can move the focus that decides
    // whether SDL should deliver text.
    const bool typing = typingInto() != nullptr;
    if (typing != static_cast<bool>(SDL_IsTextInputActive())) {
        if (typing)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

}  // namespace gd
