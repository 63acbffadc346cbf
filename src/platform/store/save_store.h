#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace gd {

struct SqliteOptions;

/// One saved value: a 32-bit int, a 32-bit float or text.
using StoreValue = std::variant<std::int32_t, float, std::string>;

/// How a run may use its save file.
enum class SaveAccess {
    ReadWrite,  ///< read at open; writes reach the file
    ReadOnly,   ///< the file could not be opened for writing: nothing is written this run
    InUse,      ///< another copy of the game holds the file: nothing was read, nothing is written
    Refused,    ///< the player named a file that is not a save: it was left as it was, nothing read
};

/// Where saved values go. The store keeps every value in memory and hands writes to the backend
/// in atomic groups; the backend decides how and when they reach the disk.
class StoreBackend {
  public:
    virtual ~StoreBackend() = default;
    /// Everything saved so far (called once, when the store opens).
    virtual std::map<std::string, StoreValue> load() = 0;
    /// Persists one group of writes all-or-nothing. Must not block the caller on disk work.
    virtual void write(std::vector<std::pair<std::string, StoreValue>> group) = 0;
    /// Blocks until every group handed over so far is on disk (or has failed).
    virtual void flush() = 0;
    /// Like `flush`, but waits at most `limit`: true when every group handed over before the call
    /// is on disk. A backend with no disk of its own to wait on just flushes.
    virtual bool flushFor(std::chrono::milliseconds limit) {
        static_cast<void>(limit);
        flush();
        return true;
    }
    /// Asks for every group handed over so far to go to disk now, without waiting for it
    /// (a backend that writes as it is handed groups has nothing to do).
    virtual void commitNow() {}
    /// The keys whose latest value handed over is not on disk yet: what leaving now would lose.
    virtual std::vector<std::string> unsavedKeys() const { return {}; }
    /// False while writes are failing (disk full, read-only); they are retried meanwhile.
    virtual bool saving() const = 0;
    /// Messages for the player raised since the last call (a save moved aside, saving stopped).
    virtual std::vector<std::string> takeNotices() = 0;
    /// Whether this run reads and writes the file; decided once, at open.
    virtual SaveAccess access() const { return SaveAccess::ReadWrite; }
};

/// The persistent key-value store the game saves progress in. Keys are case-sensitive; a key
/// read as a type other than the one it holds reads as that type's zero (or the given default).
class SaveStore {
  public:
    /// A store that keeps nothing beyond the process (tests, and the fallback when no file opens).
    SaveStore();
    /// A store over `backend`, starting from the values it loads.
    explicit SaveStore(std::unique_ptr<StoreBackend> backend);
    /// Flushes before the backend goes.
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    /// Opens (or creates) the SQLite save file at `path`. A file that is not a sound save is
    /// moved aside, never deleted, and a fresh store starts; a file in use or not writable is
    /// never written this run (see `access`). `takeNotices` says which happened. At a path of the
    /// player's choosing, a file that is not SQLite's or is another program's database is refused
    /// instead (access `Refused`); a damaged save is still moved aside.
    static std::unique_ptr<SaveStore> openFile(const std::string& path);
    /// The same, with the writer's timings, the keys whose writes may wait and whether the player
    /// named the file (`SqliteOptions::chosenByPlayer`).
    static std::unique_ptr<SaveStore> openFile(const std::string& path, const SqliteOptions& options);
    /// `$XDG_DATA_HOME/garage-drive/save.db`, or `~/.local/share/garage-drive/save.db`; empty when
    /// there is no home to put it in.
    static std::string defaultPath();

    /// The int under `key`, or `defaultValue` when it is missing or holds another type.
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    /// Stores an int under `key` (replacing a value of any type).
    void SetInt(const std::string& key, std::int32_t value);
    /// The float under `key`, or `defaultValue` when it is missing or holds another type.
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    /// Stores a float under `key` (replacing a value of any type).
    void SetFloat(const std::string& key, float value);
    /// The text under `key`, or `defaultValue` when it is missing or holds another type.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    /// Stores text under `key` (replacing a value of any type).
    void SetString(const std::string& key, const std::string& value);

    /// Writes made inside `fn` reach the disk together or not at all.
    void batch(const std::function<void()>& fn);
    /// Waits until everything written so far is on disk (scene loads and exit call it).
    void flush();
    /// Waits at most `limit` for everything written so far to reach the disk; false if it has
    /// not (the disk is not answering, or writes are failing). The store raises a notice when
    /// the disk has kept it waiting, once per stall.
    bool flushFor(std::chrono::milliseconds limit);
    /// Has everything written so far go to disk now, without waiting (the game pausing).
    void commitNow();
    /// The keys whose latest value is not on disk yet.
    std::vector<std::string> unsavedKeys() const;
    /// False while writes are failing (retried meanwhile) or for a whole run that may not write.
    bool saving() const;
    /// Player-facing messages raised since the last call.
    std::vector<std::string> takeNotices();
    /// Whether this run reads and writes its file (a store without a file: ReadWrite).
    SaveAccess access() const;

  private:
    void put(const std::string& key, StoreValue v);

    std::map<std::string, StoreValue> m_values;
    std::unique_ptr<StoreBackend> m_backend;
    int m_batchDepth = 0;
    std::vector<std::pair<std::string, StoreValue>> m_group;
};

}  // namespace gd
