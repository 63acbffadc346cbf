#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace gd {

class Component;
class Scheduler;

/// Book-keeping of one running sequence, shared by its owner and the scheduler so that either
/// side can end it without the other holding a dangling handle.
struct SequenceState {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    Scheduler* scheduler = nullptr;
    bool alive = true;
    bool running = false;
    std::exception_ptr error;
};

/// A timed sequence: a coroutine owned by a component, started with `startSequence`.
class [[nodiscard]] Sequence {
  public:
    struct promise_type {
        std::shared_ptr<SequenceState> state = std::make_shared<SequenceState>();
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { state->error = std::current_exception(); }
    };

    Sequence(Sequence&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Sequence& operator=(Sequence&&) = delete;
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (m_handle) m_handle.destroy();
    }
    /// Hands the coroutine over; the caller owns it from then on.
    std::coroutine_handle<promise_type> release() { return std::exchange(m_handle, {}); }

  private:
    explicit Sequence(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

/// Resumes sequences whose waits have elapsed, in due order, once per frame.
class Scheduler {
  public:
    /// Parks a sequence until game time reaches `due`.
    void waitUntil(std::shared_ptr<SequenceState> state, double due);
    /// Parks a sequence until the next frame's resume pass.
    void waitFrame(std::shared_ptr<SequenceState> state);
    /// Resumes everything due at game time `now`; sequences parked during this pass wait for the next.
    void resumeDue(double now);
    /// Current game time as the awaiters see it.
    double now() const { return m_now; }
    void setNow(double now) { m_now = now; }
    /// Sequences parked now (any owner, alive or not).
    std::size_t parked() const { return m_timed.size() + m_frame.size(); }

    /// Runs a sequence until its next wait; ends and forgets it when it finishes.
    static void step(const std::shared_ptr<SequenceState>& state);

  private:
    struct Key {
        double due;
        std::uint64_t order;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : order < o.order; }
    };
    std::map<Key, std::shared_ptr<SequenceState>> m_timed;
    std::vector<std::shared_ptr<SequenceState>> m_frame;
    std::uint64_t m_order = 0;
    double m_now = 0.0;
};

/// Awaitable that resumes once `s` seconds of game time have passed.
struct WaitSeconds {
    double s;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
        auto& st = h.promise().state;
        st->scheduler->waitUntil(st, st->scheduler->now() + s);
    }
    void await_resume() const noexcept {}
};

/// Awaitable that resumes in the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
        auto& st = h.promise().state;
        st->scheduler->waitFrame(st);
    }
    void await_resume() const noexcept {}
};

/// `co_await seconds(2)` waits two seconds of game time.
inline WaitSeconds seconds(double s) { return {s}; }
/// `co_await nextFrame()` waits for the next frame.
inline WaitFrame nextFrame() { return {}; }

}  // namespace gd
