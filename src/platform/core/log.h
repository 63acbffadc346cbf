#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace gd {

/// The game's single development log: one line per call, no levels.
class Log {
  public:
    using Sink = std::function<void(std::string_view)>;

    /// Writes to stderr until another sink is set.
    Log();
    /// Replaces where lines go (tests capture them).
    void setSink(Sink sink) { m_sink = std::move(sink); }
    /// Writes one line.
    void debug(std::string_view line) const { m_sink(line); }

  private:
    Sink m_sink;
};

}  // namespace gd
