#include "platform/store/sqlite_backend.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <utility>

namespace gd {

namespace {

namespace fs = std::filesystem;

// Marks files this game made, so a foreign database handed to --save-file is not written into.
constexpr int kApplicationId = 0x47447276;  // "GDrv"
// The save format's version, in user_version. The game's first saves carry 0, which is the same
// format: they are marked 1 once opened for writing.
constexpr int kSaveVersion = 1;
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// Results of our own beside SQLite's codes (above their range, so no SQLite check matches them).
constexpr int kNewerSave = 0x10000;  // made by a newer game: only read it
constexpr int kNotASave = 0x20000;   // not SQLite's, or another program's database

// What every SQLite database file starts with.
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// Another connection holds the file's lock: with ours held for a whole session, that is another
// copy of the game (or another program reading the file).
bool isInUse(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// An int column outside 32 bits was not written by this game; the nearest int is the least wrong.
std::int32_t saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

constexpr const char* kSelectRows = "SELECT key, type, ival, fval, sval FROM kv";

// SQLite hands back a connection even when the open fails; the holder closes it either way.
int openDb(const std::string& path, int flags, SqliteDb& into) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    into.reset(raw);
    return rc;
}

int prepare(sqlite3* db, const char* sql, SqliteStmt& into, unsigned flags = 0) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    into.reset(raw);
    return rc;
}

// Runs a statement that yields at most one interesting text cell (pragmas, counts).
int queryText(sqlite3* db, const char* sql, std::string& out) {
    SqliteStmt stmt;
    int rc = prepare(db, sql, stmt);
    if (rc != SQLITE_OK) return rc;
    out.clear();
    bool first = true;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (first) out = columnText(stmt.get(), 0);
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int stepOnce(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

// Reads every row of `SELECT key, type, ival, fval, sval FROM kv`. Rows of unknown type are
// skipped so that a newer game's save still loads what this one understands, and then the result
// is kNewerSave: writing over such a save could replace what this game cannot read.
int readRows(sqlite3_stmt* stmt, std::map<std::string, StoreValue>& into) {
    int rc;
    bool unknown = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = columnText(stmt, 0);
        const std::int64_t ival = sqlite3_column_int64(stmt, 2);
        switch (sqlite3_column_int(stmt, 1)) {
            case kTypeInt:
                into.insert_or_assign(std::move(key), saturated(ival));
                break;
            // The float's bit pattern lives in ival: exact for every value, NaN payloads included.
            case kTypeFloat:
                into.insert_or_assign(std::move(key), std::bit_cast<float>(static_cast<std::int32_t>(ival)));
                break;
            case kTypeString:
                into.insert_or_assign(std::move(key), columnText(stmt, 4));
                break;
            default:
                unknown = true;
                break;
        }
    }
    if (rc != SQLITE_DONE) return rc;
    return unknown ? kNewerSave : SQLITE_OK;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The path comes from the command line: a device, FIFO or folder there is never opened (a FIFO
// would hang the start) and so never moved aside either.
bool mayOpen(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return ec || !fs::exists(status) || fs::is_regular_file(status);
}

// The first bytes of `path` (as many as SQLite's magic), read without SQLite; empty for a missing
// or empty file.
std::string readStart(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string start(kSqliteMagic.size(), '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    return start;
}

// Whether a database is this game's: marked with its id (`ours`), or unmarked and holding nothing
// but a kv table we can read (a first run killed before marking its new save leaves one), or none.
// kNotASave for another program's database.
int checkOwner(sqlite3* db, bool& ours) {
    std::string text;
    int rc = queryText(db, "PRAGMA application_id", text);
    if (rc != SQLITE_OK) return rc;
    ours = text == std::to_string(kApplicationId);
    if (ours) return SQLITE_OK;
    if (text != "0") return kNotASave;
    if ((rc = queryText(db, "SELECT count(*) FROM sqlite_schema WHERE name <> 'kv'", text)) != SQLITE_OK)
        return rc;
    if (text != "0") return kNotASave;
    if ((rc = queryText(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'kv'", text)) != SQLITE_OK ||
        text == "0")
        return rc;
    SqliteStmt select;
    rc = prepare(db, kSelectRows, select);
    return rc == SQLITE_ERROR ? kNotASave : rc;
}

// A URI naming `path` as it is on disk: SQLite then reads neither its journal nor its WAL, takes no
// lock and writes nothing beside it.
std::string immutableUri(const std::string& path) {
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Whether SQLite would roll a journal back into `path` at its first read. A read-only connection
// says so instead of doing it; exclusive locking keeps it from making a WAL database's shared index.
bool hasHotJournal(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path + "-journal", ec)) return false;
    SqliteDb probe;
    if (openDb(path, SQLITE_OPEN_READONLY, probe) != SQLITE_OK) return false;
    sqlite3_extended_result_codes(probe.get(), 1);
    exec(probe.get(), "PRAGMA locking_mode=EXCLUSIVE");
    std::string text;
    return queryText(probe.get(), "PRAGMA application_id", text) == SQLITE_READONLY_ROLLBACK;
}

// Tells another program's file from a save before a writable connection opens it: at its first read
// that one rolls a hot journal back into the file and makes a WAL beside a WAL database, and a file
// that is not ours must stay as it was found. kNotASave for a file that is no SQLite database at all
// (told from a damaged one by its header), another program's database, or one with a transaction
// of someone else's left unfinished; what cannot be told here is left to the full checks.
int inspectFile(const std::string& path) {
    const std::string start = readStart(path);
    if (start.empty()) return SQLITE_OK;  // missing or empty: a new save
    if (start != kSqliteMagic) return kNotASave;
    SqliteDb db;
    bool ours = false;
    if (openDb(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db) == SQLITE_OK &&
        checkOwner(db.get(), ours) == kNotASave)
        return kNotASave;
    // Only this game's own save may be repaired from its journal; the file on disk may be half
    // written, so anything short of our mark counts as someone else's.
    return !ours && hasHotJournal(path) ? kNotASave : SQLITE_OK;
}

// Makes the save's folder; false, with the reason, when it cannot be made or the path is not a file.
bool readyToOpen(const std::string& path, std::string& reason) {
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) {
            reason = "the folder " + parent.string() + " cannot be created (" + ec.message() + ")";
            return false;
        }
    }
    if (!mayOpen(path)) {
        reason = path + " is not a save file";
        return false;
    }
    return true;
}

double msSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Binds one key's row to the upsert; the value's index is its type column.
void bindRow(sqlite3_stmt* upsert, const std::string& key, const StoreValue& value) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, static_cast<int>(value.index()));
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(upsert, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(upsert, 3, std::bit_cast<std::int32_t>(*f));
        // fval is only for people reading the file; SQLite stores NaN as NULL anyway.
        if (!std::isnan(*f)) sqlite3_bind_double(upsert, 4, *f);
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert, 5, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
}

// Reads every row of a save through a read-only connection; false if it cannot.
bool readFileRows(const std::string& path, std::map<std::string, StoreValue>& into) {
    SqliteDb db;
    if (openDb(path, SQLITE_OPEN_READONLY, db) != SQLITE_OK) return false;
    SqliteStmt select;
    if (prepare(db.get(), kSelectRows, select) != SQLITE_OK) return false;
    std::map<std::string, StoreValue> rows;
    if (const int rc = readRows(select.get(), rows); rc != SQLITE_OK && rc != kNewerSave) return false;
    into = std::move(rows);
    return true;
}

// Copies a save and its WAL into a fresh private folder; empty if that fails. SQLite reads a WAL
// save only where it may create the WAL's index beside it, which a read-only folder forbids, and
// a copy of the WAL also keeps commits a killed game left there.
fs::path copyForReading(const std::string& path) {
    std::error_code ec;
    std::string folder = (fs::temp_directory_path(ec) / "garage-drive-XXXXXX").string();
    if (ec || !mkdtemp(folder.data())) return {};
    const fs::path copy = fs::path(folder) / "save.db";
    bool copied = fs::copy_file(path, copy, ec);
    if (copied && fs::exists(path + "-wal", ec))
        copied = fs::copy_file(path + "-wal", copy.string() + "-wal", ec);
    if (!copied) {
        fs::remove_all(folder, ec);
        return {};
    }
    return copy;
}

}  // namespace

SqliteBackend::SqliteBackend(std::string path, SqliteOptions options)
    : m_path(std::move(path)), m_options(options) {
    // Opening happens here, on the caller's thread, because the game needs the values before its
    // first frame; everything after this belongs to the writer thread.
    m_access = openAtStart();
    // A run that may not write its file has nothing for a writer to do.
    if (m_access != SaveAccess::ReadWrite) return;
    m_saved = m_loaded;
    // The writer keeps the normal scheduling class: lowered, it starves behind a busy frame on a
    // small machine and a write's exposure to a kill grows past 20 ms; its commits are tiny.
    m_writer = std::thread([this] { run(); });
}

SqliteBackend::~SqliteBackend() {
    if (m_writer.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_writer.join();
    }
    for (Node* list : {m_inbox.load(), m_recycled.load(), m_spare}) {
        while (list) delete std::exchange(list, list->next);
    }
}

std::map<std::string, StoreValue> SqliteBackend::load() { return std::move(m_loaded); }

void SqliteBackend::write(std::vector<std::pair<std::string, StoreValue>> group) {
    if (m_access != SaveAccess::ReadWrite) return;  // memory holds the values; the file never will
    Node* node = m_spare;
    if (!node) node = m_recycled.exchange(nullptr, std::memory_order_acquire);
    if (node) {
        m_spare = node->next;
    } else {
        node = new Node;
    }
    // The node's old group goes out with `group`, here, on the thread that allocated it.
    node->writes.swap(group);
    node->handedOver = Clock::now();
    node->number = ++m_handedOver;
    for (const auto& write : node->writes) m_lastWrittenIn.insert_or_assign(write.first, node->number);
    node->next = m_inbox.load(std::memory_order_relaxed);
    while (!m_inbox.compare_exchange_weak(node->next, node, std::memory_order_seq_cst,
                                          std::memory_order_relaxed)) {
    }
    // Pairs with sleep(): either the writer sees this node before sleeping or we see it asleep.
    if (m_writerAsleep.load(std::memory_order_seq_cst)) {
        {
            std::lock_guard lock(m_mutex);
            m_kick = true;
        }
        m_wake.notify_one();
    }
}

void SqliteBackend::flush() {
    if (m_access != SaveAccess::ReadWrite) return;
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = ++m_flushRequested;
    m_wake.notify_one();
    m_flushed.wait(lock, [&] { return m_flushDone >= ticket; });
}

bool SqliteBackend::flushFor(std::chrono::milliseconds limit) {
    // A run that may not write hands nothing over, so nothing is waiting.
    if (m_access != SaveAccess::ReadWrite) return true;
    const std::uint64_t wanted = m_handedOver;
    bool answered = false;
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t ticket = ++m_flushRequested;
        m_wake.notify_one();
        answered = m_flushed.wait_for(lock, limit, [&] { return m_flushDone >= ticket; });
    }
    const bool landed = m_landed.load(std::memory_order_acquire) >= wanted;
    // A flush that ran but did not land met failing writes, which tell the player themselves.
    if (!answered && !landed) noticeDelay();
    return landed;
}

std::vector<std::string> SqliteBackend::unsavedKeys() const {
    const std::uint64_t landed = m_landed.load(std::memory_order_acquire);
    std::vector<std::string> keys;
    for (const auto& [key, group] : m_lastWrittenIn)
        if (group > landed) keys.push_back(key);
    return keys;
}

// Once per stall: told again only after the disk has answered (a commit landed) since.
void SqliteBackend::noticeDelay() {
    const std::uint64_t commits = commitsDone();
    if (m_delayToldAt == commits) return;
    m_delayToldAt = commits;
    notice("Saving is delayed: the disk is not answering.");
}

void SqliteBackend::commitNow() {
    if (m_access != SaveAccess::ReadWrite) return;
    {
        std::lock_guard lock(m_mutex);
        ++m_flushRequested;
    }
    m_wake.notify_one();
}

std::vector<std::string> SqliteBackend::takeNotices() {
    std::lock_guard lock(m_noticeMutex);
    return std::exchange(m_notices, {});
}

SqliteStats SqliteBackend::stats() const {
    std::lock_guard lock(m_statsMutex);
    return m_stats;
}

void SqliteBackend::notice(std::string text) {
    std::lock_guard lock(m_noticeMutex);
    m_notices.push_back(std::move(text));
}

void SqliteBackend::drainInbox() {
    // seq_cst like the hand-over and commitsDone(): a write handed over before commitsDone()
    // read C must be seen by the first drain after commit C + 1 is published.
    Node* newest = m_inbox.exchange(nullptr, std::memory_order_seq_cst);
    if (!newest) return;
    Node* oldest = nullptr;
    for (Node* n = newest; n;) {
        Node* next = n->next;
        n->next = oldest;
        oldest = n;
        n = next;
    }
    for (const Node* n = oldest; n; n = n->next) {
        if (m_unsaved.empty()) m_oldestUnsaved = n->handedOver;
        m_drained = n->number;
        // Copied, not moved: the node's strings are freed by the main thread when it reuses it.
        for (const auto& [key, value] : n->writes) m_unsaved.insert_or_assign(key, value);
    }
    newest->next = m_recycled.load(std::memory_order_relaxed);
    while (!m_recycled.compare_exchange_weak(newest->next, oldest, std::memory_order_release,
                                             std::memory_order_relaxed)) {
    }
}

void SqliteBackend::run() {
    for (;;) {
        // Flags first, then the inbox: a flush covers every write handed over before it.
        bool stop;
        std::uint64_t flushTarget;
        {
            std::lock_guard lock(m_mutex);
            stop = m_stop;
            flushTarget = m_flushRequested;
        }
        const bool flushWanted = flushTarget > m_flushDone;  // only this thread writes m_flushDone
        drainInbox();

        // While failing, new writes just pile up (merged) until the next retry, so a broken disk
        // is not hammered at the game's write rate.
        bool landed = false;
        if (m_failing) {
            if (stop || flushWanted || Clock::now() >= m_retryAt) landed = commitUnsaved();
        } else if (stop || flushWanted || (!m_unsaved.empty() && !deferring())) {
            // With nothing to commit, a flush or the close still finds a save deleted meanwhile.
            landed = commitUnsaved();
        }
        // Everything drained is in the file now (or was already, when there was nothing to do).
        if (landed) m_landed.store(m_drained, std::memory_order_release);
        if (!m_failing && checkpointWanted(stop || flushWanted)) checkpoint();

        if (flushWanted) {
            std::lock_guard lock(m_mutex);
            m_flushDone = flushTarget;
            m_flushed.notify_all();
        }
        if (stop) break;
        sleep();
    }
    closeConnection();
}

void SqliteBackend::sleep() {
    std::unique_lock lock(m_mutex);
    auto called = [&] { return m_stop || m_flushRequested > m_flushDone; };
    if (called()) return;
    if (m_failing) {
        // Writes wait for the retry; only a flush or closing cuts the back-off short.
        m_wake.wait_until(lock, m_retryAt, called);
        return;
    }
    if (m_inbox.load(std::memory_order_seq_cst)) {
        // Writes keep coming: merge them for a moment rather than commit each on its own, which
        // keeps the WAL, and so the checkpoints, small.
        m_wake.wait_until(lock, m_lastCommit + m_options.commitGap, called);
        return;
    }
    m_writerAsleep.store(true, std::memory_order_seq_cst);
    auto ready = [&] { return called() || m_kick || m_inbox.load(std::memory_order_seq_cst) != nullptr; };
    if (const Clock::time_point until = wakeAt(); until != Clock::time_point::max()) {
        m_wake.wait_until(lock, until, ready);
    } else {
        m_wake.wait(lock, ready);
    }
    m_writerAsleep.store(false, std::memory_order_relaxed);
    m_kick = false;
}

SaveAccess SqliteBackend::openAtStart() {
    std::string reason;
    switch (openRecovering(&m_loaded, reason)) {
        case OpenStatus::Ok:
            return SaveAccess::ReadWrite;
        case OpenStatus::Refused:
            m_loaded.clear();
            stopSaving(reason + ".");
            return SaveAccess::Refused;
        case OpenStatus::Unwritable:
            failed(reason);  // retried by the writer, as when the disk fills during play
            return SaveAccess::ReadWrite;
        case OpenStatus::InUse:
            m_loaded.clear();
            stopSaving("Another copy of the game is using the save file " + m_path +
                       ", so progress in this copy is not being saved.");
            return SaveAccess::InUse;
        default:
            // Whatever blocks writing may pass while the game runs, but a run that could not read
            // its save in full must never write over it, so the whole run stays read-only.
            loadReadOnly(m_loaded);
            stopSaving("Progress is not being saved: " + reason + ".");
            return SaveAccess::ReadOnly;
    }
}

bool SqliteBackend::ensureOpen() {
    if (m_db && lostFile()) closeAsFound();
    if (m_db && m_rollback) return true;  // the last statement prepared: open for writing
    std::string reason;
    // An open connection that could not write yet finishes its steps (marking the file again is
    // harmless). Without one, the file is opened afresh: a new save, or one this run did not read,
    // so it is given everything the game holds rather than what changed since.
    OpenStatus status;
    if (m_db) {
        status = startWriting(false, reason);
    } else {
        if (m_unsaved.empty()) m_oldestUnsaved = Clock::now();
        for (const auto& [key, value] : m_saved) m_unsaved.try_emplace(key, value);
        status = openRecovering(nullptr, reason);
    }
    if (status == OpenStatus::Ok) return true;
    failed(reason);
    return false;
}

SqliteBackend::OpenStatus SqliteBackend::openRecovering(std::map<std::string, StoreValue>* loadInto,
                                                        std::string& reason) {
    // Two rounds: the second opens the fresh file that replaces a damaged one.
    for (int round = 0; round < 2; ++round) {
        const OpenStatus status = openConnection(loadInto, reason);
        if (status != OpenStatus::Damaged) return status;
        if (loadInto) loadInto->clear();
        std::string keptAs;
        if (!moveAside(keptAs, reason)) return OpenStatus::Failed;
        if (loadInto) {
            notice("Your saved game could not be read. It was kept as " + keptAs +
                   " and a new save was started.");
        } else {
            notice("Your save file was found damaged. It was kept as " + keptAs +
                   " and a new save was started with all your progress.");
        }
    }
    reason = "a new save file could not be started at " + m_path;
    return OpenStatus::Failed;
}

SqliteBackend::OpenStatus SqliteBackend::openConnection(std::map<std::string, StoreValue>* loadInto,
                                                        std::string& reason) {
    if (!readyToOpen(m_path, reason)) return OpenStatus::Failed;
    // Each step runs only when the ones before it succeeded; the first failing code decides
    // whether the file counts as damaged, in use or just not openable.
    bool ours = false;
    int rc = inspectFile(m_path);
    if (rc == SQLITE_OK) rc = openDb(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, m_db);
    if (rc == SQLITE_OK) rc = holdFile();
    if (rc == SQLITE_OK) rc = checkIsSave(ours);
    if (rc == SQLITE_OK) rc = readSaved(loadInto);
    if (rc != SQLITE_OK) return openFailure(rc, reason);
    return startWriting(ours, reason);
}

SqliteBackend::OpenStatus SqliteBackend::startWriting(bool ours, std::string& reason) {
    int rc = prepareForWriting(ours);
    if (rc == SQLITE_OK) rc = prepareStatements();
    if (rc != SQLITE_OK && isDiskFull(rc)) {
        // Everything saved has been read by now (a new save has nothing to read), so nothing
        // unread is at risk: the connection stays open, holding the file, and these steps are
        // retried like any write when room comes back.
        reason = describeError(rc);
        return OpenStatus::Unwritable;
    }
    if (rc != SQLITE_OK) return openFailure(rc, reason);
    limitWalFile();
    // The hook replaces auto-checkpointing: checkpoints run only where run() decides.
    sqlite3_wal_hook(m_db.get(), &SqliteBackend::walHook, this);
    sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenStatus::Ok;
}

SqliteBackend::OpenStatus SqliteBackend::openFailure(int code, std::string& reason) {
    if (code == kNewerSave) {
        closeConnection();
        reason =
            "your save was made by a newer version of the game, and this one only reads it so that "
            "nothing in it is lost";
        return OpenStatus::Failed;
    }
    if (code == kNotASave) {
        closeConnection();
        // The game's own folder holds nothing but its save, so anything else there is kept aside as
        // damage; a file the player named may be any of theirs, and is left alone.
        if (!m_options.chosenByPlayer) return OpenStatus::Damaged;
        reason = m_path + " is not a save file of this game; it was left as it was";
        return OpenStatus::Refused;
    }
    // A damaged file needs no reason: the caller moves it aside and tells the player so.
    if (isDamage(code)) {
        closeConnection();
        return OpenStatus::Damaged;
    }
    // Described before closing: the description reads the connection's system error.
    reason = describeError(code);
    closeConnection();
    return isInUse(code) ? OpenStatus::InUse : OpenStatus::Failed;
}

int SqliteBackend::holdFile() {
    m_heldFile = fileAt(m_path).value_or(FileId{});
    sqlite3_extended_result_codes(m_db.get(), 1);
    // Until the file has passed its checks, closing must not checkpoint into it or delete its WAL:
    // a damaged save is kept exactly as it was found.
    sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(m_db.get(), "main") == 1) return SQLITE_READONLY;
    // Holding the file lock for the whole session keeps any second connection (another copy of the
    // game) out: two connections is what triggers SQLite 3.40's WAL-reset race.
    return exec(m_db.get(), "PRAGMA locking_mode=EXCLUSIVE");
}

int SqliteBackend::checkIsSave(bool& ours) {
    std::string text;
    int rc = queryText(m_db.get(), "PRAGMA integrity_check", text);
    if (rc != SQLITE_OK) return rc;
    if (text != "ok") return SQLITE_CORRUPT;
    // Everything up to reading the saved rows only reads, so a file that turns out not to be a save
    // is moved aside exactly as it was found. (inspectFile asked the same of the file on disk; this
    // connection also sees what is still in the WAL.)
    if ((rc = checkOwner(m_db.get(), ours)) != SQLITE_OK) return rc;
    return checkVersion();
}

int SqliteBackend::checkVersion() {
    std::string text;
    const int rc = queryText(m_db.get(), "PRAGMA user_version", text);
    if (rc != SQLITE_OK) return rc;
    // Only the versions this game wrote are its own to write over.
    return text == "0" || text == std::to_string(kSaveVersion) ? SQLITE_OK : kNewerSave;
}

int SqliteBackend::prepareForWriting(bool ours) {
    std::string text;
    int rc = queryText(m_db.get(), "PRAGMA journal_mode=WAL", text);
    if (rc != SQLITE_OK) return rc;
    if (text != "wal") return SQLITE_CANTOPEN;
    // NORMAL: a commit is in the OS page cache when it returns, which survives a process kill.
    if ((rc = exec(m_db.get(), "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return rc;
    rc = exec(m_db.get(),
              "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
              "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID");
    if (rc == SQLITE_OK && !ours) {
        const std::string mark = "PRAGMA application_id=" + std::to_string(kApplicationId);
        rc = exec(m_db.get(), mark.c_str());
    }
    return rc == SQLITE_OK ? markVersion() : rc;
}

int SqliteBackend::markVersion() {
    std::string text;
    const int rc = queryText(m_db.get(), "PRAGMA user_version", text);
    if (rc != SQLITE_OK || text == std::to_string(kSaveVersion)) return rc;
    const std::string mark = "PRAGMA user_version=" + std::to_string(kSaveVersion);
    return exec(m_db.get(), mark.c_str());
}

int SqliteBackend::prepareStatements() {
    const struct {
        SqliteStmt* stmt;
        const char* sql;
    } statements[] = {
        {&m_begin, "BEGIN IMMEDIATE"},
        {&m_upsert, "INSERT OR REPLACE INTO kv(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"},
        {&m_commit, "COMMIT"},
        {&m_rollback, "ROLLBACK"},
    };
    for (const auto& s : statements) {
        if (const int rc = prepare(m_db.get(), s.sql, *s.stmt, SQLITE_PREPARE_PERSISTENT); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int SqliteBackend::readSaved(std::map<std::string, StoreValue>* loadInto) {
    // The table is found as SQLite finds it for every later write: by the statement that made it,
    // ignoring case. The schema's name column can differ by a byte (a blob, "Kv") and still be
    // the table we write into, so it is no test of whether the file holds a save.
    SqliteStmt select;
    const int rc = prepare(m_db.get(), kSelectRows, select);
    if (rc == SQLITE_ERROR && sqlite3_errmsg(m_db.get()) == std::string_view("no such table: kv"))
        return SQLITE_OK;  // a new file: nothing saved yet
    // A kv table of another shape is not our save.
    if (rc == SQLITE_ERROR) return SQLITE_NOTADB;
    if (rc != SQLITE_OK) return rc;
    std::map<std::string, StoreValue> scratch;
    return readRows(select.get(), loadInto ? *loadInto : scratch);
}

void SqliteBackend::closeConnection() {
    for (SqliteStmt* stmt : {&m_begin, &m_upsert, &m_commit, &m_rollback}) stmt->reset();
    if (m_walFd >= 0) ::close(m_walFd);
    m_walFd = -1;
    m_walPagesFlushing = 0;
    m_db.reset();
    m_walPages = 0;
    m_checkpointDue = false;
}

// The file at `path` as the system knows it; nullopt when that cannot be told (a folder that may
// not be searched), and the empty identity when nothing is there.
std::optional<SqliteBackend::FileId> SqliteBackend::fileAt(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0)
        return FileId{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    if (errno == ENOENT || errno == ENOTDIR) return FileId{};
    return std::nullopt;
}

bool SqliteBackend::lostFile() {
    // A stat per commit, on the writer thread, costs little beside the commit. Without it a deleted
    // save goes unseen: the open file lives on unlinked and takes every commit with it at exit.
    const std::optional<FileId> atPath = fileAt(m_path);
    if (!atPath || *atPath == m_heldFile) return false;
    if (*atPath == FileId{}) {
        notice("Your save file " + m_path +
               " was deleted while the game was running. It is being made again with all your progress.");
    } else {
        notice("Your save file " + m_path +
               " was replaced while the game was running. All your progress is being saved into the new "
               "file.");
    }
    return true;
}

void SqliteBackend::closeAsFound() {
    // No checkpoint into the file and no deleting its WAL: whatever is at the path now is left
    // exactly as it is, to be moved aside or opened.
    sqlite3_db_config(m_db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeConnection();
}

bool SqliteBackend::moveAside(std::string& keptAs, std::string& reason) {
    const std::string base = m_path + ".corrupt-" + utcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2;
         fs::exists(fs::symlink_status(target, ec)) || fs::exists(fs::symlink_status(target + "-wal", ec));
         ++n)
        target = base + "-" + std::to_string(n);
    // The WAL goes along with its database: left behind, it would be replayed into the new save.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string from = m_path + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, target + suffix, ec);
        if (ec) {
            reason = "the damaged save " + from + " could not be moved aside (" + ec.message() + ")";
            return false;
        }
    }
    keptAs = target;
    return true;
}

void SqliteBackend::loadReadOnly(std::map<std::string, StoreValue>& into) {
    // Best effort: the game starts with whatever an unwritable save still lets us read. A copy
    // leaves the save and its folder untouched; without one, the file itself is tried.
    std::error_code ec;
    if (!mayOpen(m_path) || !fs::exists(m_path, ec)) return;
    const fs::path copy = copyForReading(m_path);
    if (copy.empty() || !readFileRows(copy.string(), into)) readFileRows(m_path, into);
    if (!copy.empty()) fs::remove_all(copy.parent_path(), ec);
}

void SqliteBackend::stopSaving(std::string why) {
    m_saving.store(false, std::memory_order_relaxed);
    notice(std::move(why));
}

bool SqliteBackend::commitUnsaved() {
    if (!ensureOpen()) return false;
    if (m_unsaved.empty()) {
        recovered();
        return true;
    }
    const auto started = Clock::now();
    int rc = writeUnsaved();
    if (isDamage(rc)) {
        // Reopening the damaged file at once moves it aside and starts a new save in its place.
        closeAsFound();
        if (!ensureOpen()) return false;
        rc = writeUnsaved();
    }
    if (rc != SQLITE_DONE) {
        const std::string reason = describeError(rc);
        if (!sqlite3_get_autocommit(m_db.get())) stepOnce(m_rollback.get());
        // The next attempt reuses the connection: SQLite clears its error state once the
        // transaction is rolled back, and closing would drop the lock that keeps a second copy of
        // the game out. Only a damaged file is reopened, which moves it aside.
        if (isDamage(rc)) closeAsFound();
        failed(reason);
        return false;
    }
    // Only now: the transaction is in the WAL, which the OS keeps through a process kill.
    m_commitsDone.fetch_add(1, std::memory_order_seq_cst);
    countCommit(started);
    for (auto& [key, value] : m_unsaved) m_saved.insert_or_assign(key, std::move(value));
    m_unsaved.clear();
    m_lastCommit = Clock::now();
    m_checkpointDue = true;
    startWalWriteback();
    recovered();
    return true;
}

int SqliteBackend::writeUnsaved() {
    int rc = stepOnce(m_begin.get());
    if (rc != SQLITE_DONE) return rc;
    for (const auto& [key, value] : m_unsaved) {
        bindRow(m_upsert.get(), key, value);
        rc = stepOnce(m_upsert.get());
        sqlite3_clear_bindings(m_upsert.get());
        if (rc != SQLITE_DONE) return rc;
    }
    return stepOnce(m_commit.get());
}

void SqliteBackend::countCommit(Clock::time_point started) {
    std::lock_guard lock(m_statsMutex);
    ++m_stats.commits;
    m_stats.commitMs.add(msSince(started));
    m_stats.exposureMs.add(msSince(m_oldestUnsaved));
}

bool SqliteBackend::deferring() const {
    if (Clock::now() >= m_oldestUnsaved + m_options.deferral) return false;
    return std::all_of(m_unsaved.begin(), m_unsaved.end(),
                       [&](const auto& entry) { return m_options.deferrableKeys.count(entry.first) != 0; });
}

// When the writer has work of its own: a deferral running out, or the quiet-time checkpoint.
SqliteBackend::Clock::time_point SqliteBackend::wakeAt() const {
    if (!m_unsaved.empty()) return m_oldestUnsaved + m_options.deferral;
    if (m_checkpointDue) return m_lastCommit + m_options.idleCheckpoint;
    return Clock::time_point::max();
}

void SqliteBackend::startWalWriteback() {
#ifdef __linux__
    // A checkpoint first fsyncs the WAL, and a commit waits behind it. Starting the writeback as the
    // WAL grows leaves that fsync little to do, without waiting for anything here.
    if (m_walPages - m_walPagesFlushing < 64) return;
    if (m_walFd < 0) m_walFd = ::open((m_path + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (m_walFd >= 0) sync_file_range(m_walFd, 0, 0, SYNC_FILE_RANGE_WRITE);
    m_walPagesFlushing = m_walPages;
#endif
}

// Quiet time counts only with nothing waiting: while a deferred write waits, writes are still
// coming, and a checkpoint after each of its commits wrote 3.6 KB/s on a steady drive instead of
// 1 KB/s (each rewrites the save's page and starts the WAL over, dirtying its first pages again).
// The WAL's size limit checkpoints such steady writing instead.
bool SqliteBackend::checkpointWanted(bool now) const {
    if (!m_checkpointDue) return false;
    if (now || m_walPages >= m_options.walPagesCheckpoint) return true;
    return m_unsaved.empty() && Clock::now() - m_lastCommit >= m_options.idleCheckpoint;
}

void SqliteBackend::checkpoint() {
    const auto started = Clock::now();
    int logPages = 0;
    int donePages = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(m_db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &donePages);
    // A failed checkpoint is retried after the next commit; failing writes are what tell the player.
    m_checkpointDue = false;
    if (rc == SQLITE_OK && donePages >= logPages) m_walPages = m_walPagesFlushing = 0;
    std::lock_guard lock(m_statsMutex);
    ++m_stats.checkpoints;
    m_stats.checkpointMs.add(msSince(started));
}

void SqliteBackend::failed(const std::string& reason) {
    m_retryAt = Clock::now() + m_options.retryInterval;
    if (m_failing) return;
    m_failing = true;
    m_saving.store(false, std::memory_order_relaxed);
    notice("Progress is not being saved: " + reason + ".");
}

void SqliteBackend::recovered() {
    if (!m_failing) return;
    m_failing = false;
    m_saving.store(true, std::memory_order_relaxed);
    notice("Progress is being saved again.");
}

bool SqliteBackend::isDiskFull(int code) const {
    return (code & 0xff) == SQLITE_FULL || (m_db && sqlite3_system_errno(m_db.get()) == ENOSPC);
}

std::string SqliteBackend::describeError(int code) const {
    const int sysErr = m_db ? sqlite3_system_errno(m_db.get()) : 0;
    if (sysErr == ENOSPC || (code & 0xff) == SQLITE_FULL) return "the disk is full";
    if (sysErr == EROFS) return "the disk holding " + m_path + " is read-only";
    std::string detail = sysErr ? std::strerror(sysErr) : sqlite3_errstr(code);
    switch (code & 0xff) {
        case SQLITE_READONLY:
            // A WAL save needs its folder writable too, for the WAL beside it.
            if (code == SQLITE_READONLY_DIRECTORY)
                return "the folder " + fs::path(m_path).parent_path().string() + " cannot be written to";
            return "the save file " + m_path + " cannot be written to";
        case SQLITE_CANTOPEN:
            return "the save file " + m_path + " cannot be created or opened (" + detail + ")";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "the save file " + m_path + " may not be written (" + detail + ")";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another copy of the game is using the save file " + m_path;
        case SQLITE_IOERR:
            return "the disk reported an error writing " + m_path + " (" + detail + ")";
        default:
            return "the save file " + m_path + " cannot be written (" + detail + ")";
    }
}

void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close(db); }

void SqliteFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

// Without a limit the WAL file keeps the largest size a burst of writes gave it for the rest of
// the session; with one, SQLite cuts it back whenever a checkpoint lets the log start over.
void SqliteBackend::limitWalFile() {
    std::string pageSize;
    if (queryText(m_db.get(), "PRAGMA page_size", pageSize) != SQLITE_OK) return;
    constexpr long long kFrameHeader = 24;
    const long long bytes = std::min<long long>(m_options.walPagesCheckpoint, 1 << 20) *
                            (std::atoll(pageSize.c_str()) + kFrameHeader);
    exec(m_db.get(), ("PRAGMA journal_size_limit=" + std::to_string(bytes)).c_str());
}

int SqliteBackend::walHook(void* self, sqlite3*, const char*, int pages) {
    static_cast<SqliteBackend*>(self)->m_walPages = pages;
    return SQLITE_OK;
}

}  // namespace gd
