// What the player is told about their save (and a screenshot that failed), over every scene.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/immediate_gui.h"

namespace gd {

class SaveStore;

/// Messages to the player shown over every scene: each new one for a few seconds, and one
/// standing line for as long as progress is not being saved.
class NoticeBoard {
  public:
    /// How long a new notice stays, in seconds of real time.
    static constexpr double kShowSeconds = 8.0;
    /// At most this many notices show at once (the newest).
    static constexpr std::size_t kMostShown = 3;

    /// New notices, and the standing line when it changes, are also written to `log` (the terminal).
    explicit NoticeBoard(std::ostream& log) : m_log(log) {}

    /// Shows `text` from `now` (seconds of real time) for `kShowSeconds`.
    void post(const std::string& text, double now);
    /// Takes the store's new notices and works out the standing line from how it is saving.
    void watch(SaveStore& store, double now);
    /// A standing line for the whole run, whatever the store says (a run on a throw-away save).
    void keep(const std::string& text) { m_kept = text; }

    /// What shows now: the standing line first, then the notices still in their time.
    std::vector<std::string> shown() const;
    /// Whether a shown line contains `text`.
    bool shows(const std::string& text) const;
    /// The drawing of what shows, for a window of `size` pixels.
    std::vector<ImmediateGui::Command> draw(glm::vec2 size) const;

  private:
    struct Notice {
        std::string text;
        double until;
    };
    void expire(double now);

    std::ostream& m_log;
    std::deque<Notice> m_notices;
    std::string m_kept;
    std::string m_standing;
};

/// The standing line while `store` is not saving (empty while it saves).
std::string notSavingLine(const SaveStore& store);

}  // namespace gd
