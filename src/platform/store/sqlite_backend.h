// The SQLite save backend: one connection, owned by a writer thread, so the main thread never
// waits for a commit or a checkpoint.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/latency_histogram.h"
#include "platform/store/save_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gd {

/// Closes a connection when its holder goes.
struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
/// Finalizes a statement when its holder goes.
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
};
/// An open connection, closed exactly once.
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
/// A prepared statement, finalized exactly once.
using SqliteStmt = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

/// Timings of the writer thread. The defaults suit any save; which keys may wait is the game's
/// to say (the platform does not know its keys).
struct SqliteOptions {
    /// The player named the file: one that is not a save is refused as found, never moved aside.
    bool chosenByPlayer = false;
    /// Wait between attempts while writes fail (a flush retries at once).
    std::chrono::milliseconds retryInterval{1000};
    /// Quiet time after the last commit, with nothing waiting, before the WAL is checkpointed.
    std::chrono::milliseconds idleCheckpoint{250};
    /// WAL size (pages) at which a checkpoint runs even while writes keep coming; the WAL file
    /// is also cut back to about this size after a checkpoint lets it start over.
    int walPagesCheckpoint = 128;
    /// Least time between two commits while writes keep coming; they are merged meanwhile.
    std::chrono::microseconds commitGap{1000};
    /// Keys written so often that a commit of their own each time would wear the disk: a commit
    /// that would carry only these waits until `deferral` has passed since the first of them.
    /// Any other write, a flush, `commitNow` and closing take them along at once.
    std::set<std::string> deferrableKeys;
    std::chrono::milliseconds deferral{0};
};

/// What the writer thread has done so far (benchmarks read it after a flush).
struct SqliteStats {
    std::uint64_t commits = 0;      ///< transactions committed
    std::uint64_t checkpoints = 0;  ///< checkpoints run
    LatencyHistogram commitMs;      ///< how long each commit took
    LatencyHistogram checkpointMs;  ///< how long each checkpoint took
    /// For each commit: time from the oldest write it carried being handed over to the commit
    /// returning, i.e. how long a write stayed exposed to a process kill.
    LatencyHistogram exposureMs;
};

/// Saves into one SQLite file in WAL mode. `write` only queues; a writer thread commits each
/// drained set of groups in one transaction, checkpoints when idle, and retries failed writes.
class SqliteBackend final : public StoreBackend {
  public:
    /// Opens (or creates) `path` at once, moving a damaged file aside, and starts the writer
    /// unless the file is in use or cannot be opened for writing (then it is never written). A disk
    /// too full to start writing a save it has read in full is retried like a failed write.
    explicit SqliteBackend(std::string path, SqliteOptions options = {});
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    /// What the file held at open (or what could still be read from it); once.
    std::map<std::string, StoreValue> load() override;
    /// Queues the group without locking or touching the disk.
    void write(std::vector<std::pair<std::string, StoreValue>> group) override;
    /// Commits everything queued and checkpoints it into the file (retrying at once if failing).
    void flush() override;
    /// `flush`, given up after `limit`. When the disk has not answered by then, the player is
    /// told saving is delayed, once until it answers again.
    bool flushFor(std::chrono::milliseconds limit) override;
    /// Has the writer commit everything queued, deferred writes too, without waiting for it.
    void commitNow() override;
    /// The keys written whose latest value no commit has carried yet (main thread).
    std::vector<std::string> unsavedKeys() const override;
    /// False from the first failed write until one succeeds again.
    bool saving() const override { return m_saving.load(std::memory_order_relaxed); }
    /// The player-facing notices raised since the last call.
    std::vector<std::string> takeNotices() override;
    /// ReadWrite unless the first open found the file in use or could not open it for writing.
    SaveAccess access() const override { return m_access; }

    /// A copy of the writer's counters (consistent after `flush`).
    SqliteStats stats() const;
    /// Transactions committed so far, cheap enough to read after every write. A count is
    /// published only once its commit has returned, when a process kill can no longer take it
    /// back. The writer drains, then commits everything drained, one cycle after another: so a
    /// write handed over before this returned C is in commit C + 2 at the latest (commit C + 1
    /// may have drained just before the hand-over; the drain after it cannot have missed it),
    /// unless it holds only deferrable keys.
    /// The kill tests judge durability by this rather than by a clock, which measures the load.
    std::uint64_t commitsDone() const { return m_commitsDone.load(std::memory_order_seq_cst); }

  private:
    using Group = std::vector<std::pair<std::string, StoreValue>>;
    using Clock = std::chrono::steady_clock;
    /// One handed-over group on its way to the writer, and back again for reuse.
    struct Node {
        Group writes;
        Clock::time_point handedOver;
        std::uint64_t number = 0;  // groups are numbered from 1 in the order they are handed over
        Node* next = nullptr;
    };
    /// A file as the system knows it; all zero for none.
    struct FileId {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileId&) const = default;
    };
    /// Unwritable: read in full, but the disk is full for the steps that write; the connection
    /// stays open.
    enum class OpenStatus { Ok, Damaged, InUse, Unwritable, Refused, Failed };

    // Opening (run by the constructor, and by the writer thread to reopen after a failure).
    SaveAccess openAtStart();
    bool ensureOpen();
    OpenStatus openRecovering(std::map<std::string, StoreValue>* loadInto, std::string& reason);
    OpenStatus openConnection(std::map<std::string, StoreValue>* loadInto, std::string& reason);
    // The steps of openConnection; each returns an SQLite code (or one of ours), SQLITE_OK to go on.
    int holdFile();
    int checkIsSave(bool& ours);
    int checkVersion();
    OpenStatus startWriting(bool ours, std::string& reason);
    int prepareForWriting(bool ours);
    int markVersion();
    int prepareStatements();
    OpenStatus openFailure(int code, std::string& reason);
    int readSaved(std::map<std::string, StoreValue>* loadInto);
    void closeConnection();
    static std::optional<FileId> fileAt(const std::string& path);
    bool lostFile();
    void closeAsFound();
    bool moveAside(std::string& keptAs, std::string& reason);
    void loadReadOnly(std::map<std::string, StoreValue>& into);
    void stopSaving(std::string why);

    // Writer-side work.
    void drainInbox();
    bool commitUnsaved();
    int writeUnsaved();  // one transaction; SQLITE_DONE when it committed
    void countCommit(Clock::time_point started);
    bool deferring() const;
    Clock::time_point wakeAt() const;
    void startWalWriteback();
    bool checkpointWanted(bool now) const;
    void checkpoint();
    void limitWalFile();
    void failed(const std::string& reason);
    void recovered();
    bool isDiskFull(int code) const;
    std::string describeError(int code) const;
    void notice(std::string text);
    void noticeDelay();
    void sleep();
    void run();

    static int walHook(void* self, sqlite3* db, const char* name, int pages);

    const std::string m_path;
    const SqliteOptions m_options;

    // The hand-over is lock-free: the main thread pushes onto m_inbox and takes m_mutex only to
    // wake a writer that has gone to sleep. Nodes come back through m_recycled, so everything the
    // main thread allocates is also freed there (no malloc arena shared under contention).
    std::atomic<Node*> m_inbox{nullptr};
    std::atomic<Node*> m_recycled{nullptr};
    std::atomic<bool> m_writerAsleep{false};
    Node* m_spare = nullptr;  // main thread only
    // Main thread only: the last group handed over, the group each key was last written in, and
    // the commit count when the player was last told the disk is not answering.
    std::uint64_t m_handedOver = 0;
    std::map<std::string, std::uint64_t> m_lastWrittenIn;
    std::optional<std::uint64_t> m_delayToldAt;
    // The last group a commit has carried to disk, published by the writer.
    std::atomic<std::uint64_t> m_landed{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_flushed;
    bool m_kick = false;
    bool m_stop = false;
    std::uint64_t m_flushRequested = 0;
    std::uint64_t m_flushDone = 0;

    mutable std::mutex m_noticeMutex;
    std::vector<std::string> m_notices;
    mutable std::mutex m_statsMutex;
    SqliteStats m_stats;
    std::atomic<bool> m_saving{true};
    std::atomic<std::uint64_t> m_commitsDone{0};
    SaveAccess m_access = SaveAccess::ReadWrite;  // set by the constructor, then only read

    // Owned by the writer thread once it runs. The connection is declared first so that it
    // outlives its statements: a connection with statements left open refuses to close.
    SqliteDb m_db;
    SqliteStmt m_begin;
    SqliteStmt m_upsert;
    SqliteStmt m_commit;
    SqliteStmt m_rollback;
    std::map<std::string, StoreValue> m_unsaved;
    std::uint64_t m_drained = 0;  // the last group merged into m_unsaved
    Clock::time_point m_oldestUnsaved{};
    bool m_failing = false;
    Clock::time_point m_retryAt{};
    Clock::time_point m_lastCommit{};
    bool m_checkpointDue = false;
    int m_walPages = 0;
    int m_walPagesFlushing = 0;  // WAL size when its writeback was last started
    int m_walFd = -1;            // our own read-only handle on the WAL, for starting writeback
    std::map<std::string, StoreValue> m_loaded;
    // Writer-owned: what the file holds, i.e. what was loaded plus every commit since, so that a
    // new save started mid-run can be given the whole state.
    std::map<std::string, StoreValue> m_saved;
    FileId m_heldFile;  // what m_path named when m_db opened it

    std::thread m_writer;
};

}  // namespace gd
