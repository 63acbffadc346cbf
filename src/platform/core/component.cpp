/*
 * Reaches the scene and its services through the owning object, and manages the lifetime of the
 * component's sequences. A started sequence is listed in m_sequences, bound to the scene's
 * scheduler and stepped at once. Stopping or destroying the component ends those still listed.
 */
#include "platform/core/component.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace gd {

Component::~Component() { stopAllSequences(); }

Scene& Component::scene() const { return m_object->scene(); }
Engine& Component::engine() const { return scene().engine(); }
Time& Component::time() const { return engine().time(); }
SaveStore& Component::store() const { return engine().store(); }
Log& Component::log() const { return engine().log(); }

void Component::setEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    if (m_object) scene().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return m_enabled && m_object && m_object->activeInHierarchy(); }

void Component::startSequence(Sequence seq) {
    auto h = seq.release();
    if (!h) return;
    auto state = h.promise().state;
    state->handle = h;
    state->owner = this;
    state->scheduler = &scene().scheduler();
    // Listed before the first step, so a stopAllSequences call made inside that step reaches this
    // sequence too.
    m_sequences.push_back(state);
    Scheduler::step(state);
}

void Component::stopAllSequences() {
    // Moved out first, so destructors run by destroy() can change m_sequences without disturbing
    // this loop.
    auto list = std::move(m_sequences);
    m_sequences.clear();
    for (auto& s : list) {
        s->alive = false;
        s->owner = nullptr;
        // A sequence cannot be freed while it is the one running; its step frees it on return.
        if (!s->running && s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
    }
}

void Component::forgetSequence(SequenceState* state) {
    std::erase_if(m_sequences, [state](const auto& s) { return s.get() == state; });
}

}  // namespace gd
