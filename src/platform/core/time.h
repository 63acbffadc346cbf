#pragma once

#include <cstdint>

namespace gd {

/// Clocks of the running game. Game time is frame time scaled by `timeScale`; doubles keep
/// "after 300 s" exact enough for any wait to land on its frame.
struct Time {
    double time = 0.0;                   ///< game seconds since the engine started
    double deltaTime = 0.0;              ///< game seconds of this frame
    double unscaledTime = 0.0;           ///< real seconds since the engine started
    double unscaledDeltaTime = 0.0;      ///< real seconds of this frame, clamped
    double timeScale = 1.0;              ///< 0 stops game time, fixed steps and waits
    double fixedDeltaTime = 1.0 / 60.0;  ///< length of one physics step
    double fixedTime = 0.0;              ///< game time of the last fixed step
    int maxFixedStepsPerFrame = 5;       ///< steps beyond this are dropped, not caught up
    double maxFrameTime = 1.0 / 3.0;     ///< frame times above this are clamped
    int targetFrameRate = 60;            ///< the window loop's frame limiter aims for this
    std::int64_t frameCount = 0;         ///< frames run so far
    /// Slack for comparing accumulated doubles against due times.
    static constexpr double kEpsilon = 1e-9;
};

}  // namespace gd
