// Runs store_kill_child on a save file, reads its acknowledgements, kills it and reads what the
// file kept. Shared by the kill test (which judges the file) and bench/store (which times it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace gd::kill_harness {

/// One line of the child: a write that returned, and what the writer had committed by then.
struct Ack {
    char kind = 0;  ///< 'n': SetInt("n", value); 'b': the batch a = b = c = s = value
    std::int64_t value = 0;
    std::uint64_t commits = 0;  ///< the writer's commit count, read right after the hand-over
    std::int64_t ns = 0;        ///< CLOCK_MONOTONIC when the write returned
};

/// When to kill: after `acks` acknowledgements or `afterNs` after the start, whichever comes first.
struct KillPoint {
    std::size_t acks = std::numeric_limits<std::size_t>::max();
    std::int64_t afterNs = std::numeric_limits<std::int64_t>::max();
};

struct KillRun {
    std::vector<Ack> acks;  ///< every line the child wrote before it died
    std::int64_t killNs = 0;
    int status = 0;     ///< as from waitpid
    std::string error;  ///< why the child could not be run, if it could not
    /// Whether the kill is what ended the child (not a crash or an exit of its own).
    bool killed() const;
};

std::int64_t monotonicNs();

/// Starts `child` on `savePath` (checkpointing every `checkpointPages` WAL pages unless empty),
/// keeps its pipe drained, and kills it with SIGKILL at `point`.
KillRun runAndKill(const std::string& child, const std::string& savePath, KillPoint point,
                   const std::string& checkpointPages);

struct Saved {
    std::string integrity;                      ///< PRAGMA integrity_check, or why it could not open
    std::map<std::string, std::string> values;  ///< as text, whatever the column
    /// The int under `key`, 0 when it is missing (nothing of it was saved).
    std::int64_t number(const std::string& key) const;
};

/// What a save file holds, opened read-write so that SQLite recovers its WAL as the game would.
Saved readSave(const std::string& path);

}  // namespace gd::kill_harness
