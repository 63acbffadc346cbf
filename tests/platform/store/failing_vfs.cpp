/*
 * Puts a thin layer between SQLite and its default VFS, so that a test can make writes fail or
 * hang while real files sit underneath. Opening a file pairs our header with the default's file
 * object, and file calls then go straight on to that object. Writes alone are gated: each one
 * first asks judge, which waits out a stall and then either counts the write as passed or hands
 * back the fault to report. The test's thread changes the fault state while SQLite's threads read
 * it, so one mutex guards it and one condition variable signals both ends of a stall.
 */
#include "failing_vfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace gd::testing_support {

namespace {

// The one live shim. SQLite hands its own functions the VFS they were called through, and the
// unix ones read their pAppData from it, so the shim's copy keeps the default's pAppData and
// finds its state here instead.
FailingVfs* g_live = nullptr;

constexpr const char* kName = "gd-failing";

}  // namespace

// Our file comes first; the default VFS's file follows it in the same allocation.
struct FailingVfs::File {
    // Must stay the first member: SQLite holds a sqlite3_file pointer and the callbacks cast it
    // back to File.
    sqlite3_file base;
    sqlite3_file* real;
    FailingVfs* owner;
    // Settled once at open, so judge can tell the save from its WAL without looking at names.
    bool mainDb;
};

// Version 3 of the table includes the shared memory calls that WAL needs and the fetch pair. They
// are forwarded unchecked, so the default's table must provide them too.
const sqlite3_io_methods FailingVfs::kMethods = {
    3,
    &FailingVfs::close,
    &FailingVfs::read,
    &FailingVfs::write,
    &FailingVfs::truncate,
    &FailingVfs::sync,
    &FailingVfs::fileSize,
    &FailingVfs::lock,
    &FailingVfs::unlock,
    &FailingVfs::checkReservedLock,
    &FailingVfs::fileControl,
    &FailingVfs::sectorSize,
    &FailingVfs::deviceCharacteristics,
    &FailingVfs::shmMap,
    &FailingVfs::shmLock,
    &FailingVfs::shmBarrier,
    &FailingVfs::shmUnmap,
    &FailingVfs::fetch,
    &FailingVfs::unfetch,
};

FailingVfs::FailingVfs() : m_base(sqlite3_vfs_find(nullptr)) {
    EXPECT_EQ(g_live, nullptr) << "one FailingVfs at a time";
    g_live = this;
    // Everything but opening, such as deleting files or checking that they exist, stays the
    // default's own function.
    m_vfs = *m_base;
    m_vfs.pNext = nullptr;
    m_vfs.zName = kName;
    // Rounded so the default's file after ours stays aligned for its pointers and 64-bit fields.
    constexpr int kOurs = (sizeof(File) + 7) / 8 * 8;
    // SQLite allocates this many bytes per file, enough for both objects. With 8-byte pointers
    // File takes 32 bytes, and (32 + 7) / 8 * 8 keeps it at 32.
    m_vfs.szOsFile = kOurs + m_base->szOsFile;
    m_vfs.xOpen = &FailingVfs::open;
    EXPECT_EQ(sqlite3_vfs_register(&m_vfs, 1), SQLITE_OK);
}

FailingVfs::~FailingVfs() {
    // A writer still blocked in a stall is let go before the VFS it runs through is taken away.
    heal();
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(m_base, 1);
    g_live = nullptr;
}

void FailingVfs::fill(DiskFull how) {
    std::lock_guard lock(m_mutex);
    m_full = true;
    m_how = how;
    m_passLeft = how.passFirst;
}

void FailingVfs::heal() {
    {
        std::lock_guard lock(m_mutex);
        m_full = false;
        m_stalled = false;
    }
    m_changed.notify_all();
}

// No notification is needed: blocked writers wait for the stall to end, and waitUntilStalled waits
// for a writer to arrive.
void FailingVfs::stall() {
    std::lock_guard lock(m_mutex);
    m_stalled = true;
}

void FailingVfs::release() {
    {
        std::lock_guard lock(m_mutex);
        m_stalled = false;
    }
    m_changed.notify_all();
}

bool FailingVfs::waitUntilStalled(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // Returns at once if a write is already blocked. Writers sleep on the same condition variable,
    // which is why notifications go to all.
    return m_changed.wait_for(lock, limit, [&] { return m_blocked > 0; });
}

std::uint64_t FailingVfs::writesPassed() const {
    std::lock_guard lock(m_mutex);
    return m_passed;
}

std::uint64_t FailingVfs::writesRefused() const {
    std::lock_guard lock(m_mutex);
    return m_refused;
}

std::optional<DiskFull> FailingVfs::judge(const File& file) {
    std::unique_lock lock(m_mutex);
    if (m_stalled) {
        ++m_blocked;
        m_changed.notify_all();
        // Waiting gives up the mutex, so the test can still call release or fill. The fault is
        // looked up only afterwards, so a write that stalled is judged by the state it wakes to.
        m_changed.wait(lock, [&] { return !m_stalled; });
        --m_blocked;
    }
    const bool hit = m_full && (m_how.files == FaultFiles::All || file.mainDb);
    // With passFirst at 2, the counter reads 2, then 1, and both writes pass; the third reads 0
    // and is refused, as are later ones. Writes to files outside the fault don't use up the
    // allowance.
    if (hit && m_passLeft-- <= 0) {
        ++m_refused;
        return m_how;
    }
    ++m_passed;
    return std::nullopt;
}

int FailingVfs::open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<File*>(file);
    constexpr int kOurs = (sizeof(File) + 7) / 8 * 8;
    ours->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kOurs);
    ours->owner = g_live;
    ours->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    sqlite3_vfs* base = g_live->m_base;
    // The default gets its own VFS pointer and its own file object, never ours.
    const int rc = base->xOpen(base, name, ours->real, flags, outFlags);
    // SQLite closes a file only if its methods are set, so ours mirror the default's.
    ours->base.pMethods = ours->real->pMethods ? &kMethods : nullptr;
    return rc;
}

int FailingVfs::close(sqlite3_file* file) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xClose(real);
}

int FailingVfs::read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int FailingVfs::write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    const auto* f = reinterpret_cast<File*>(file);
    sqlite3_file* real = f->real;
    const std::optional<DiskFull> refused = f->owner->judge(*f);
    if (!refused) return real->pMethods->xWrite(real, buffer, amount, offset);
    // A torn 4096-byte write leaves 2048 bytes in the file. The result of this partial write is
    // ignored, since the refusal is reported either way.
    if (refused->torn) real->pMethods->xWrite(real, buffer, std::max(1, amount / 2), offset);
    // Set after the partial write, which could itself change errno; zero leaves errno alone.
    if (refused->sysErrno) errno = refused->sysErrno;
    return refused->code;
}

// Not gated, so a full disk can still shrink a file.
int FailingVfs::truncate(sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xTruncate(real, size);
}

int FailingVfs::sync(sqlite3_file* file, int flags) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xSync(real, flags);
}

int FailingVfs::fileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xFileSize(real, size);
}

int FailingVfs::lock(sqlite3_file* file, int level) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xLock(real, level);
}

int FailingVfs::unlock(sqlite3_file* file, int level) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xUnlock(real, level);
}

int FailingVfs::checkReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xCheckReservedLock(real, out);
}

int FailingVfs::fileControl(sqlite3_file* file, int op, void* arg) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xFileControl(real, op, arg);
}

int FailingVfs::sectorSize(sqlite3_file* file) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xSectorSize(real);
}

// The default's answer is passed on, so SQLite picks the same write strategy as it would without
// the shim.
int FailingVfs::deviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xDeviceCharacteristics(real);
}

// The WAL's shared memory index bypasses judge, so faults never touch it and its traffic is not in
// the write counts.
int FailingVfs::shmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** out) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xShmMap(real, page, pageSize, extend, out);
}

int FailingVfs::shmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void FailingVfs::shmBarrier(sqlite3_file* file) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    real->pMethods->xShmBarrier(real);
}

int FailingVfs::shmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

int FailingVfs::fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xFetch(real, offset, amount, out);
}

int FailingVfs::unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    sqlite3_file* real = reinterpret_cast<File*>(file)->real;
    return real->pMethods->xUnfetch(real, offset, page);
}

}  // namespace gd::testing_support
