// A disk that can fill up or stall on demand, for store tests that must run anywhere: a SQLite VFS
// over the default one, made the process's default while it lives, so the store under test opens
// its files through it without knowing.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace gd::testing_support {

/// Which of a save's files a fault hits.
enum class FaultFiles {
    All,     ///< the save and its WAL
    MainDb,  ///< only the save itself: commits still land in the WAL, checkpoints fail
};

/// How the disk refuses a write, as the real unix VFS reports it.
struct DiskFull {
    /// What xWrite returns: the unix VFS makes ENOSPC (and a short write) SQLITE_FULL, and any
    /// other failing write() SQLITE_IOERR_WRITE.
    int code = SQLITE_FULL;
    /// The errno the refusal leaves behind, where the unix VFS's xGetLastError would find it.
    int sysErrno = 0;
    /// The first half of the refused write reaches the file, as when the last blocks run out.
    bool torn = false;
    FaultFiles files = FaultFiles::All;
    /// Writes let through before the refusals start (to cut a commit at a chosen write).
    int passFirst = 0;
};

/// Installs itself as SQLite's default VFS on construction and puts the previous default back on
/// destruction; one at a time, and every connection opened through it must be closed first.
class FailingVfs {
  public:
    FailingVfs();
    ~FailingVfs();
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    /// From now on writes are refused as `how` says, until `heal`.
    void fill(DiskFull how = {});
    /// Writes pass again (and a stall is released).
    void heal();

    /// From now on a write blocks until `release` (or `heal`).
    void stall();
    void release();
    /// Waits until at least one write is blocked in a stall; false if none is by `limit`.
    bool waitUntilStalled(std::chrono::milliseconds limit);

    /// Writes that reached the disk, and writes refused, since construction.
    std::uint64_t writesPassed() const;
    std::uint64_t writesRefused() const;

  private:
    struct File;
    static const sqlite3_io_methods kMethods;

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int close(sqlite3_file* file);
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
    static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset);
    static int truncate(sqlite3_file* file, sqlite3_int64 size);
    static int sync(sqlite3_file* file, int flags);
    static int fileSize(sqlite3_file* file, sqlite3_int64* size);
    static int lock(sqlite3_file* file, int level);
    static int unlock(sqlite3_file* file, int level);
    static int checkReservedLock(sqlite3_file* file, int* out);
    static int fileControl(sqlite3_file* file, int op, void* arg);
    static int sectorSize(sqlite3_file* file);
    static int deviceCharacteristics(sqlite3_file* file);
    static int shmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out);
    static int shmLock(sqlite3_file* file, int offset, int n, int flags);
    static void shmBarrier(sqlite3_file* file);
    static int shmUnmap(sqlite3_file* file, int deleteFlag);
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out);
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page);

    /// How a write to `file` is refused now, if it is; blocks here while the disk is stalled.
    std::optional<DiskFull> judge(const File& file);

    sqlite3_vfs* m_base;
    sqlite3_vfs m_vfs{};

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_full = false;
    DiskFull m_how;
    int m_passLeft = 0;
    bool m_stalled = false;
    int m_blocked = 0;
    std::uint64_t m_passed = 0;
    std::uint64_t m_refused = 0;
};

}  // namespace gd::testing_support
