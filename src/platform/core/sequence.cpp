#include "platform/core/sequence.h"

#include "platform/core/component.h"

namespace gd {

void Scheduler::waitUntil(std::shared_ptr<SequenceState> state, double due) {
    m_timed.emplace(Key{due, m_order++}, std::move(state));
}

void Scheduler::waitFrame(std::shared_ptr<SequenceState> state) { m_frame.push_back(std::move(state)); }

void Scheduler::step(const std::shared_ptr<SequenceState>& state) {
    if (!state->alive) return;
    state->running = true;
    state->handle.resume();
    state->running = false;
    // Stopped from inside its own step (its component was destroyed): end it now that it is parked.
    if (!state->alive || state->handle.done()) {
        // Keep the state alive across forgetSequence, which drops the owner's copy.
        auto keep = state;
        keep->alive = false;
        keep->handle.destroy();
        keep->handle = {};
        if (keep->owner) keep->owner->forgetSequence(keep.get());
        if (keep->error) std::rethrow_exception(std::exchange(keep->error, nullptr));
    }
}

void Scheduler::resumeDue(double now) {
    m_now = now;
    std::vector<std::shared_ptr<SequenceState>> ready;
    ready.swap(m_frame);
    // Next-frame waits were parked in an earlier frame, so they all go first, in parking order;
    // then timed waits by due time.
    const double limit = now + 1e-9;
    while (!m_timed.empty() && m_timed.begin()->first.due <= limit) {
        ready.push_back(std::move(m_timed.begin()->second));
        m_timed.erase(m_timed.begin());
    }
    for (auto& s : ready) step(s);
}

}  // namespace gd
