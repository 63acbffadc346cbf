#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    void debug(std::string_view line);
    /// The latest lines, oldest first, whatever sink they went to: a script attached after the
    /// first scene started still sees what that start logged.
    const std::vector<std::string>& recent() const { return m_recent; }

  private:
    static constexpr std::size_t kRecentLines = 256;
    Sink m_sink;
    std::vector<std::string> m_recent;
};

}  // namespace gd
