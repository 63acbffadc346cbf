#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gd {

class AdsService;
class Engine;
class GameObject;
class NoticeBoard;

/// Plays a script against the running game: one command a line, `#` comments, text in double
/// quotes. Exit codes: 0 all expectations held, 1 the first one that failed, 2 a script error.
class ScriptRunner {
  public:
    ScriptRunner(Engine& engine, AdsService& ads, std::ostream& out, std::ostream& err);

    /// Advances the game by one frame; headless runs step 1/60 s, a window runs its own loop.
    std::function<void()> advanceFrame;
    /// Saves a picture of the screen; null when nothing is drawn (headless).
    std::function<bool(const std::string& file, std::string& error)> screenshot;
    /// Moves an object's physics body, if it has one (returns false otherwise); by default the
    /// object's RigidBody.
    std::function<bool(GameObject&, const glm::vec3&, const glm::quat&)> teleportBody;
    /// Sets a body's speed along its forward axis in m/s, if it has one (by default the RigidBody).
    std::function<bool(GameObject&, float)> pushBody;
    /// Clicks the window at a point in its pixels, taken by the next frame; null headless.
    std::function<void(glm::vec2)> click;
    /// What the player is told about the save; kept up to date each frame, read by `expect-notice`.
    NoticeBoard* notices = nullptr;
    /// Seconds one frame stands for, so `wait` knows how many frames to run.
    double frameSeconds = 1.0 / 60.0;

    /// Runs a script file (a regular file of at most 16 MiB).
    int runFile(const std::string& path);
    /// Runs script text; `source` names it in messages.
    int run(const std::string& text, const std::string& source);

    /// Every line the game wrote to its debug log during the run.
    const std::vector<std::string>& logLines() const { return m_log; }

    /// One line being run: its words and the helpers commands read them with.
    class Call;
    /// One script command: its name, its usage line, how many words follow it, and what it does.
    struct Command {
        std::string_view name;   ///< The first word of its lines.
        std::string_view usage;  ///< Printed after "usage: " when the word count is wrong.
        std::size_t minArgs;     ///< The fewest words after the name.
        std::size_t maxArgs;     ///< The most words after the name.
        void (*run)(Call&);      ///< Runs a line whose word count has been checked.
    };
    /// Every command a script may use, in the order the docs list them.
    static std::span<const Command> commands();

  private:
    void execute(const std::vector<std::string>& words);
    void frames(int n);

    Engine& m_engine;
    AdsService& m_ads;
    std::ostream& m_out;
    std::ostream& m_err;
    std::vector<std::string> m_log;
};

}  // namespace gd
