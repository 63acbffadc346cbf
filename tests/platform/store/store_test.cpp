/*
 * Exercises a key-value save store from the outside: what a caller reads back, which access and
 * notices it gets, and which bytes are left on disk. A typical case writes through one store,
 * closes it by reset or at the end of a block, changes the file or its folder, and opens a second
 * store on the same path. Closing comes first so that the second store shows what the disk holds,
 * not what memory held. Forked children play other processes that lock a save or die while writing
 * one, and they report through exit codes or pipes. Several tests loop over a table of cases and
 * give each case its own folder.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/save_store.h"
#include "platform/store/sqlite_backend.h"
#include "temp_dir.h"

using namespace gd;
using gd::testing_support::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace gd {
// Readable failures instead of byte dumps.
void PrintTo(SaveAccess access, std::ostream* out) {
    // Indexed by the enumerator's integer value, so the order here has to follow the enum, and a
    // new enumerator needs a name here before it can be printed.
    constexpr const char* kNames[] = {"ReadWrite", "ReadOnly", "InUse", "Refused"};
    *out << kNames[static_cast<int>(access)];
}
}  // namespace gd

namespace {

std::string readFile(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so callers that must tell missing
    // from empty check `fs::exists` or the size themselves.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // An existing file is truncated in place and stays the same file for a process that has it
    // open. The stream closes on return, so a reader that follows sees all the bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string pseudoRandomBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // The 32-bit state wraps on overflow and its top byte is the output: seed 1 gives state
        // 1015568748, and shifted right by 24 that is 60. The same seed repeats the same bytes, so
        // a failing damage case can be run again unchanged.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::vector<fs::path> keptFiles(const fs::path& dir) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("save.db.corrupt-")) kept.push_back(entry.path());
    // Directory order is unspecified. Sorted, a kept save comes before its own "-wal" or
    // "-journal", because a name sorts before longer names that begin with it; the tests rely on
    // this when they take `kept[0]` as the database.
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Makes writes past `bytes` fail with EFBIG for this process, the way a full disk fails them, and
// works for root (CI) where permission bits do not.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write
        // returns EFBIG and the store gets an error it can handle.
        m_savedSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Lowering just the soft limit leaves the hard one alone, so `lift` can raise it again
        // without privileges.
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { lift(); }
    void lift() {
        // A test may lift the limit early and the destructor calls this again; the flag keeps that
        // second call from touching a limit or handler set in between.
        if (m_lifted) return;
        m_lifted = true;
        // The limit goes up before the old signal handler returns, so a writer thread cannot meet
        // the low limit while SIGXFSZ is deadly again.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_savedSignal);
    }

  private:
    rlimit m_saved{};
    sighandler_t m_savedSignal{};
    bool m_lifted = false;
};

// Runs `scenario` as a user whom permission bits bind. Root (CI) ignores chmod, so there the
// scenario runs in a forked child that owns `dir` and has dropped to `nobody`. Returns false when
// this machine cannot run it that way; the caller skips.
bool runUnprivileged(const TempDir& dir, const std::function<void()>& scenario) {
    if (geteuid() != 0) {
        scenario();
        return true;
    }
    constexpr uid_t kNobody = 65534;
    // An exit code apart from 0 and 1, which the child uses for the scenario's result, so the
    // parent can tell "could not be tried" from "failed".
    constexpr int kCannotDrop = 77;
    // Text still in the stdio buffer would be copied by fork and printed by both processes.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // Ownership has to change while the child is still root; after setuid it may no longer
        // give files away.
        bool owned = chown(dir.path().c_str(), kNobody, kNobody) == 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            owned = owned && lchown(entry.path().c_str(), kNobody, kNobody) == 0;
        // The order matters: setgroups and setgid need root, so setuid comes last. The access
        // check then asks as the new user whether `dir` can be reached and written at all, which
        // fails if a folder above it is closed to that user.
        const bool dropped = owned && setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 &&
                             setuid(kNobody) == 0 && access(dir.path().c_str(), W_OK | X_OK) == 0;
        if (!dropped) _exit(kCannotDrop);
        scenario();
        std::fflush(stdout);
        // `_exit` skips destructors and exit handlers, so the child neither cleans up `dir` nor
        // finishes the parent's test run. Its failed expectations live in its own memory, and just
        // this code carries them back.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) return false;
    // Variables the scenario changed in the child are lost to the parent. What crosses over is
    // this exit code and whatever the child left in `dir`.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed (above)";
    return true;
}

// Another copy of the game: a process that opens the save and sits on it, writing nothing, until
// `leave` (the harder case: its lock comes from opening alone).
class OtherCopy {
  public:
    explicit OtherCopy(const std::string& path) {
        // `ready` carries one byte from the child once its open has finished; `release` carries no
        // data, and closing its write end is the signal to leave.
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        std::fflush(stdout);
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            // If the child kept its own copy of this write end, its read below would never see end
            // of file and it would wait for ever.
            close(release[1]);
            auto store = SaveStore::openFile(path);
            // The byte tells the parent how the open went, so the constructor does not return
            // before the child holds the save or has failed to get it.
            const char opened = store->access() == SaveAccess::ReadWrite ? 'y' : 'n';
            if (write(ready[1], &opened, 1) != 1) _exit(1);
            char byte;
            // Blocks with the store open until the parent closes `m_release`, then read returns 0.
            // The parent's death closes that end too, so the child does not outlive the test run.
            while (read(release[0], &byte, 1) > 0) {
            }
            // `_exit` runs no destructors, so the store has to be closed by hand for an orderly
            // end.
            store.reset();
            _exit(0);
        }
        // With the parent's write end closed, a child that dies before reporting gives end of file
        // here, and the read returns 0 instead of hanging.
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char opened = 0;
        const bool told = read(ready[0], &opened, 1) == 1;
        close(ready[0]);
        EXPECT_TRUE(told && opened == 'y') << "the other copy could not open the save";
    }
    ~OtherCopy() { leave(); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    /// Closes the other copy's store and waits for it to exit.
    void leave() {
        // Covers a failed pipe or fork as well as an earlier `leave`, after which `m_pid` is -1.
        if (m_pid <= 0) return;
        close(m_release);
        int status = 0;
        // Setting `m_pid` to -1 while waiting makes a second call do nothing, so a test may call
        // `leave` and let the destructor follow.
        waitpid(std::exchange(m_pid, -1), &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

  private:
    pid_t m_pid = -1;
    int m_release = -1;
};

// ---- values ------------------------------------------------------------------------------------

/// What a key holds after a case's writes; nullopt for a key that was never written.
using Held = std::optional<StoreValue>;

struct ValueCase {
    std::string name;
    std::function<void(SaveStore&)> write;
    // Keys to read afterwards with what each must hold. A key listed with nullopt has to read as
    // the default through every getter.
    std::vector<std::pair<std::string, Held>> expect;
};

std::vector<ValueCase> valueCases() {
    const float nan = std::bit_cast<float>(0x7fc00123u);  // a NaN with a payload
    // The explicit length keeps the byte after the NUL; built from the literal alone the string
    // would be just "a".
    const std::string nul("a\0b", 3);
    const std::string big(100'000, 'x');
    return {
        {"int", [](SaveStore& s) { s.SetInt("Money", 1500); }, {{"Money", std::int32_t{1500}}}},
        {"int zero is not missing", [](SaveStore& s) { s.SetInt("Zero", 0); }, {{"Zero", std::int32_t{0}}}},
        {"int limits",
         [](SaveStore& s) {
             s.SetInt("Max", std::numeric_limits<std::int32_t>::max());
             s.SetInt("Min", std::numeric_limits<std::int32_t>::min());
         },
         {{"Max", std::numeric_limits<std::int32_t>::max()},
          {"Min", std::numeric_limits<std::int32_t>::min()}}},
        {"floats round-trip bit for bit",
         [nan](SaveStore& s) {
             s.SetFloat("Tenth", 0.1f);
             s.SetFloat("NegZero", -0.0f);
             s.SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
             s.SetFloat("Huge", std::numeric_limits<float>::max());
             s.SetFloat("Inf", -std::numeric_limits<float>::infinity());
             s.SetFloat("NaN", nan);
         },
         {{"Tenth", 0.1f},
          {"NegZero", -0.0f},
          {"Tiny", std::numeric_limits<float>::denorm_min()},
          {"Huge", std::numeric_limits<float>::max()},
          {"Inf", -std::numeric_limits<float>::infinity()},
          {"NaN", nan}}},
        {"strings",
         [=](SaveStore& s) {
             s.SetString("Name", "Red Devil");
             s.SetString("Empty", "");
             s.SetString("Utf8", "\xc5\xa0koda \xf0\x9f\x9a\x97");
             s.SetString("Nul", nul);
             s.SetString("Big", big);
         },
         {{"Name", std::string("Red Devil")},
          {"Empty", std::string()},
          {"Utf8", std::string("\xc5\xa0koda \xf0\x9f\x9a\x97")},
          {"Nul", nul},
          {"Big", big}}},
        {"missing keys read as the default",
         [](SaveStore& s) { s.SetInt("Other", 3); },
         {{"Missing", std::nullopt}}},
        {"keys are case-sensitive",
         [](SaveStore& s) {
             // The two keys differ in one letter's case and get different values, so a store that
             // folds case would return 2 for both or find the third spelling.
             s.SetInt("PaintjobCar1", 1);
             s.SetInt("PaintJobCar1", 2);
         },
         {{"PaintjobCar1", std::int32_t{1}},
          {"PaintJobCar1", std::int32_t{2}},
          {"paintjobcar1", std::nullopt}}},
        {"writing another type replaces the value",
         [](SaveStore& s) {
             // One key goes from string to int and the other from int to float. The old type must
             // not answer any more, which expectReads checks by asking every getter.
             s.SetString("a", "x");
             s.SetInt("a", 3);
             s.SetInt("f", 9);
             s.SetFloat("f", 1.5f);
         },
         {{"a", std::int32_t{3}}, {"f", 1.5f}}},
        {"the last write wins",
         [](SaveStore& s) {
             for (int i = 0; i < 100; ++i) s.SetInt("Laps", i);
         },
         {{"Laps", std::int32_t{99}}}},
        {"keys are data, never SQL",
         [](SaveStore& s) { s.SetString("x'); DROP TABLE kv;--", "still here"); },
         {{"x'); DROP TABLE kv;--", std::string("still here")}}},
    };
}

// Compares texts without printing 100 KB of them on failure.
void expectSameText(const std::string& got, const std::string& want) {
    // Short texts are compared with EXPECT_EQ to show both sides; longer ones report just their
    // sizes.
    if (want.size() < 200) {
        EXPECT_EQ(got, want);
    } else {
        EXPECT_TRUE(got == want) << "got " << got.size() << " bytes, want " << want.size();
    }
}

// Reads `key` with each getter, with and without a default, and checks the typing rule: the held
// type returns its value, every other type (and a missing key) returns the default.
void expectReads(const SaveStore& store, const std::string& key, const Held& held) {
    SCOPED_TRACE("key " + key);
    // At most one of these three pointers is set. For a held int 3, GetInt(key, 7) must give 3
    // while GetFloat(key, 2.5f) gives 2.5 and GetString(key, "dflt") gives "dflt"; for nullopt all
    // three give their defaults.
    const auto* i = held ? std::get_if<std::int32_t>(&*held) : nullptr;
    const auto* f = held ? std::get_if<float>(&*held) : nullptr;
    const auto* s = held ? std::get_if<std::string>(&*held) : nullptr;
    // The default 7 differs from the 0 of the call without one, so a getter that ignored its
    // default argument would show.
    EXPECT_EQ(store.GetInt(key, 7), i ? *i : 7);
    EXPECT_EQ(store.GetInt(key), i ? *i : 0);
    // Bit comparison: -0.0 and NaN payloads must survive too.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(key, 2.5f)),
              std::bit_cast<std::uint32_t>(f ? *f : 2.5f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(key)), std::bit_cast<std::uint32_t>(f ? *f : 0.0f));
    expectSameText(store.GetString(key, "dflt"), s ? *s : "dflt");
    expectSameText(store.GetString(key), s ? *s : "");
}

// Memory has no file behind it, File reads from the store that did the writing, and FileReopened
// reads through a new store, so its answers have to come from disk.
enum class Medium { Memory, File, FileReopened };

class StoreValues : public ::testing::TestWithParam<Medium> {};

TEST_P(StoreValues, ReadBackFollowsTheTypingRules) {
    TempDir dir;
    int n = 0;
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        // Numbered folders (case0, case1 and so on) keep the cases apart, so a key one case wrote
        // cannot turn up where another expects it missing.
        const std::string path = dir.file("case" + std::to_string(n++) + "/save.db");
        std::unique_ptr<SaveStore> store =
            GetParam() == Medium::Memory ? std::make_unique<SaveStore>() : SaveStore::openFile(path);
        c.write(*store);
        if (GetParam() == Medium::FileReopened) {
            // The old store is closed first: in the assignment alone, the new one would be opened
            // while the old one still had the file.
            store.reset();
            store = SaveStore::openFile(path);
        }
        for (const auto& [key, held] : c.expect) expectReads(*store, key, held);
        EXPECT_TRUE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre());
    }
}

INSTANTIATE_TEST_SUITE_P(Media, StoreValues,
                         ::testing::Values(Medium::Memory, Medium::File, Medium::FileReopened),
                         [](const auto& info) {
                             // Test name suffixes may hold just letters, digits and underscores,
                             // so each medium is spelled as one word.
                             switch (info.param) {
                                 case Medium::Memory:
                                     return std::string("Memory");
                                 case Medium::File:
                                     return std::string("File");
                                 default:
                                     return std::string("FileReopened");
                             }
                         });

TEST(StoreLoad, IntsSavedOutside32BitsSaturateInsteadOfWrapping) {
    // The file can hold 64-bit integers but the getters return 32 bits: 3'000'000'000 is above
    // 2'147'483'647 and must read as that maximum, and -3'000'000'000 as the minimum. Values
    // exactly at the limits must come back unchanged.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        const char* key;
        std::int64_t saved;
        std::int32_t read;
    } cases[] = {
        {"Cash", 3'000'000'000, kMax},
        {"locked3", 4'294'967'297, kMax},  // wrapped, this reads as 1: a car owned for nothing
        {"Debt", -3'000'000'000, kMin},
        {"Top", std::numeric_limits<std::int64_t>::max(), kMax},
        {"Bottom", std::numeric_limits<std::int64_t>::min(), kMin},
        {"Max", kMax, kMax},
        {"Min", kMin, kMin},
    };
    TempDir dir;
    const std::string path = dir.file("save.db");
    // The temporary store creates the table, writes one row and closes at the end of the
    // statement, so the plain SQLite connection below finds a finished save.
    SaveStore::openFile(path)->SetInt("Made", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    // SetInt takes 32 bits, so the oversized values have to be inserted behind the store's back.
    // Type 0 marks the rows as ints.
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT INTO kv(key, type, ival) VALUES(?1, 0, ?2)", -1, &insert, nullptr),
        SQLITE_OK);
    for (const auto& c : cases) {
        // SQLITE_STATIC tells SQLite not to copy the key, which is fine because the literals
        // outlive the statement.
        sqlite3_bind_text(insert, 1, c.key, -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, c.saved);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // A stepped statement has to be reset before it can be bound again for the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);

    auto store = SaveStore::openFile(path);
    for (const auto& c : cases) EXPECT_EQ(store->GetInt(c.key), c.read) << c.key << " saved as " << c.saved;
}

// ---- batches -----------------------------------------------------------------------------------

using Group = std::vector<std::pair<std::string, StoreValue>>;

// A backend without storage that keeps each group it is given, so a test can count hand-overs and
// see which keys travelled together.
class RecordingBackend final : public StoreBackend {
  public:
    // The list belongs to the test, because the store takes ownership of the backend and the test
    // can no longer reach into it. It must outlive the store, so tests declare it first.
    explicit RecordingBackend(std::vector<Group>& groups) : m_groups(groups) {}
    // One preloaded key lets a test see that the store takes its starting values from `load`.
    std::map<std::string, StoreValue> load() override { return {{"Loaded", std::int32_t{4}}}; }
    void write(Group group) override { m_groups.push_back(std::move(group)); }
    void flush() override {}
    bool saving() const override { return true; }
    std::vector<std::string> takeNotices() override { return {}; }

  private:
    std::vector<Group>& m_groups;
};

std::vector<std::string> keysOf(const Group& group) {
    // Keeps the group's order, so ElementsAre also checks the order in which the keys were
    // written.
    std::vector<std::string> keys;
    for (const auto& [key, value] : group) keys.push_back(key);
    return keys;
}

TEST(StoreBatch, NestedWritesAreHandedOverAsOneGroupWhenTheOuterBatchEnds) {
    std::vector<Group> groups;
    SaveStore store(std::make_unique<RecordingBackend>(groups));
    EXPECT_EQ(store.GetInt("Loaded"), 4);

    // Outside a batch one write is one group, so `groups` holds one entry when the batch starts.
    // It must still hold one after the inner batch, two when the outer one ends, and three after
    // the last write.
    store.SetInt("solo", 1);
    store.batch([&] {
        store.SetInt("a", 1);
        EXPECT_EQ(store.GetInt("a"), 1) << "reads inside a batch see its writes";
        store.batch([&] { store.SetString("b", "x"); });
        EXPECT_EQ(groups.size(), 1u) << "an inner batch must not hand over on its own";
        store.SetFloat("c", 2.0f);
    });
    store.SetInt("after", 2);

    ASSERT_EQ(groups.size(), 3u);
    EXPECT_THAT(keysOf(groups[0]), ElementsAre("solo"));
    EXPECT_THAT(keysOf(groups[1]), ElementsAre("a", "b", "c"));
    EXPECT_THAT(keysOf(groups[2]), ElementsAre("after"));
}

TEST(StoreBatch, ABatchThatThrowsStillClosesAndHandsOverWhatMemoryHolds) {
    std::vector<Group> groups;
    SaveStore store(std::make_unique<RecordingBackend>(groups));
    // There is no rollback: memory already shows a = 1 when the exception leaves the batch, so the
    // write is still handed over and disk and memory stay in step.
    EXPECT_THROW(store.batch([&] {
        store.SetInt("a", 1);
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    // A depth left at one by the exception would hold this write back as part of a batch that
    // never ends, and `groups` would stay at one entry.
    store.SetInt("b", 2);

    EXPECT_EQ(store.GetInt("a"), 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_THAT(keysOf(groups[0]), ElementsAre("a"));
    EXPECT_THAT(keysOf(groups[1]), ElementsAre("b")) << "the batch depth must be back to zero";
}

TEST(StoreBatch, ABatchTheDiskRefusesLeavesNoneOfItsWritesBehind) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    {
        auto store = SaveStore::openFile(path);
        store->SetInt("before", 1);
        // Puts "before" on disk while writes still work, so the reopened save has something to
        // prove it was not harmed.
        store->flush();

        // 300 × 4 KB cannot fit under 256 KB: the commit dies part-way through writing the WAL.
        FileSizeLimit limit(256 * 1024);
        // The parts add up to 300 * 4096 = 1'228'800 bytes against a limit of 262'144.
        store->batch([&] {
            for (int i = 0; i < 300; ++i)
                store->SetString("part" + std::to_string(i), std::string(4096, 'p'));
        });
        store->flush();
        EXPECT_FALSE(store->saving());
        EXPECT_EQ(store->GetString("part299").size(), 4096u) << "memory keeps what the disk refused";
        // Closed by hand while the limit stands: `limit` is declared after `store`, so at the end
        // of the block it would be destroyed first and the closing attempt could get through.
        store.reset();  // the last attempt on close fails too: the batch is lost, whole
    }
    auto store = SaveStore::openFile(path);
    EXPECT_THAT(store->takeNotices(), ElementsAre()) << "a refused commit must not damage the file";
    EXPECT_EQ(store->GetInt("before"), 1);
    // A single part found on disk would mean the batch had been split; "none" as the default tells
    // a missing key from an empty string.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(store->GetString("part" + std::to_string(i), "none"), "none") << i;
}

// ---- failures ----------------------------------------------------------------------------------

TEST(StoreFailures, WritesTheDiskRefusesAreKeptRetriedAndReportedOncePerOutage) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    {
        auto store = SaveStore::openFile(path);
        store->SetInt("coins", 1);
        // The first value is committed before the limit comes down, so the outage starts from a
        // working save.
        store->flush();

        FileSizeLimit limit(256 * 1024);
        // The string is 1'048'576 bytes against a limit of 262'144, so its commit cannot succeed.
        // The small write after it waits behind it and is not saved either.
        store->SetString("big", std::string(1 << 20, 'b'));
        store->SetInt("coins", 5);
        store->flush();
        EXPECT_FALSE(store->saving());
        // Replaces a value that is still waiting; once writing works again, the file must end up
        // with 6 and not with the older 5.
        store->SetInt("coins", 6);
        store->flush();
        store->flush();
        // Taking the notices also empties the list, so the check after the lift sees just the
        // message about recovery.
        const auto notices = store->takeNotices();
        ASSERT_EQ(notices.size(), 1u) << "one notice per outage, not per retry";
        EXPECT_THAT(notices[0], StartsWith("Progress is not being saved: "));
        EXPECT_EQ(store->GetInt("coins"), 6);

        limit.lift();
        store->flush();
        EXPECT_TRUE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre("Progress is being saved again."));
    }
    auto store = SaveStore::openFile(path);
    EXPECT_EQ(store->GetInt("coins"), 6);
    // The large write from the outage must have been retried too, not dropped in favour of the
    // later small ones.
    EXPECT_EQ(store->GetString("big").size(), std::size_t{1} << 20);
}

TEST(StoreFailures, ASaveFolderThatCannotBeCreatedLeavesTheRunUnsavedEvenOnceItCouldBe) {
    TempDir dir;
    // A regular file where a folder should be: creating the folder fails even for root.
    const fs::path blocker = dir.path() / "blocker";
    writeFile(blocker, "not a folder");
    const std::string path = (blocker / "garage-drive" / "save.db").string();
    {
        auto store = SaveStore::openFile(path);
        EXPECT_EQ(store->access(), SaveAccess::ReadOnly);
        EXPECT_FALSE(store->saving());
        const auto notices = store->takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_THAT(notices[0], StartsWith("Progress is not being saved: "));
        EXPECT_THAT(notices[0], HasSubstr("cannot be created"));

        // Both ways of writing, a single call and a batch, must be accepted even though nothing
        // can reach a disk.
        store->SetInt("coins", 10);
        store->batch([&] { store->SetInt("a", 1); });
        EXPECT_EQ(store->GetInt("coins"), 10) << "the run plays on from memory";

        // The folder could now be created, but the access was decided at open. The flush must
        // neither start saving nor add a notice.
        fs::remove(blocker);
        store->flush();
        EXPECT_FALSE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre());
    }
    EXPECT_FALSE(fs::exists(path)) << "a run that could not read its save must not start one";
}

TEST(StoreFailures, ASavePathThatIsNotAFileIsNeitherOpenedNorMoved) {
    TempDir dir;
    const std::string fifo = dir.file("save.db");
    // A named pipe exists at the path without being a regular file, so a check for existence alone
    // would let it through.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO as a database would block for ever; reaching the checks below is the point.
    auto store = SaveStore::openFile(fifo);
    EXPECT_EQ(store->access(), SaveAccess::ReadOnly);
    EXPECT_FALSE(store->saving());
    EXPECT_THAT(store->takeNotices(), ElementsAre(HasSubstr("is not a save file")));
    store->SetInt("Money", 1);
    EXPECT_EQ(store->GetInt("Money"), 1);
    store.reset();
    // Neither opening, writing nor closing may replace the pipe with a database or rename it to a
    // kept copy.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_THAT(keptFiles(dir.path()), ElementsAre());
}

TEST(StoreFailures, RetriesOnTheirOwnWithoutAFlush) {
    TempDir dir;
    SqliteOptions fast;
    // A short interval between retries keeps the test quick, since it has to wait for at least one
    // of them.
    fast.retryInterval = std::chrono::milliseconds(20);
    SaveStore store(std::make_unique<SqliteBackend>(dir.file("save.db"), fast));
    // The 1 MB string cannot fit under 64 KB, so the writer fails and falls into its retry loop.
    FileSizeLimit limit(64 * 1024);
    store.SetString("big", std::string(1 << 20, 'b'));
    // Not timing checks: the loops only give the writer and its back-off plenty of turns.
    for (int i = 0; i < 500 && store.saving(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(store.saving());
    limit.lift();
    // Waits at most 500 times 10 ms, about 5 seconds, and leaves as soon as saving is back. No
    // flush is called, so the recovery has to come from the writer's own retry.
    for (int i = 0; i < 500 && !store.saving(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(store.saving());
}

// ---- disk faults -------------------------------------------------------------------------------

// A fault the disk or another program puts in the save's way, and how to take it away again.
struct DiskFault {
    std::string name;
    SaveAccess access;      // what the run is told at open
    bool needsPermissions;  // made with chmod, which binds only an unprivileged user
    std::string notice;     // part of the one notice the player gets
    // Makes the fault and returns the function that removes it. It runs after an earlier store has
    // written the save and closed it, and the returned function may hold whatever keeps the fault
    // in place.
    std::function<std::function<void()>(const TempDir& dir, const std::string& path)> apply;
};

std::vector<DiskFault> diskFaults() {
    return {
        {"disk full", SaveAccess::ReadWrite, false, "Progress is not being saved: ",
         [](const TempDir&, const std::string&) {
             // The limit lasts as long as its object, so the returned function owns it; as a plain
             // local it would be lifted on return. A shared pointer is used because std::function
             // needs a copyable target.
             auto limit = std::make_shared<FileSizeLimit>(1024);
             return std::function<void()>([limit] { limit->lift(); });
         }},
        {"read-only file", SaveAccess::ReadOnly, true, "Progress is not being saved: the save file ",
         [](const TempDir&, const std::string& path) {
             // Takes away write permission but leaves reading, so the saved values must still show
             // up.
             EXPECT_EQ(chmod(path.c_str(), 0444), 0);
             return std::function<void()>([path] { chmod(path.c_str(), 0644); });
         }},
        {"read-only folder", SaveAccess::ReadOnly, true, "Progress is not being saved: the folder ",
         [](const TempDir& dir, const std::string&) {
             const std::string folder = dir.path().string();
             // Without write permission on the folder no files can be created beside the save,
             // although the save file itself is still writable.
             EXPECT_EQ(chmod(folder.c_str(), 0555), 0);
             return std::function<void()>([folder] { chmod(folder.c_str(), 0755); });
         }},
        {"another copy holding the lock", SaveAccess::InUse, false, "Another copy of the game is using",
         [](const TempDir&, const std::string& path) {
             // The second process holds the save from here until `leave`. Shared ownership keeps
             // it alive inside the returned function, and its destructor ends it if a test stops
             // early.
             auto other = std::make_shared<OtherCopy>(path);
             return std::function<void()>([other] { other->leave(); });
         }},
    };
}

// The player has 12345 and owns car 3; this run earns 500 while the fault stands, then the fault
// goes away while the game still runs. Nothing saved before may be lost, whatever the fault.
void playThrough(const DiskFault& fault, const TempDir& dir) {
    const std::string path = dir.file("save.db");
    {
        auto store = SaveStore::openFile(path);
        store->SetInt("Cash", 12345);
        store->SetInt("locked3", 1);
        store->SetString("Name", "Red Devil");
    }
    // Applied between two stores, so the fault is already there when the second one opens the
    // save.
    const std::function<void()> lift = fault.apply(dir, path);
    // Of the faults listed, the full disk is the one that lets the save open for writing, so it is
    // the one where this run's earnings may reach the file.
    const bool wrote = fault.access == SaveAccess::ReadWrite;
    {
        auto store = SaveStore::openFile(path);
        EXPECT_EQ(store->access(), fault.access);
        if (fault.access == SaveAccess::InUse) {
            EXPECT_EQ(store->GetInt("Cash"), 0) << "a save in use is not read";
        } else {
            EXPECT_EQ(store->GetInt("Cash"), 12345) << "what the save holds is still read";
            EXPECT_EQ(store->GetInt("locked3"), 1);
        }
        // Gives 12845 where the save could be read, and 500 when another copy holds it, since Cash
        // then reads as 0.
        const std::int32_t earned = store->GetInt("Cash") + 500;
        store->batch([&] {
            store->SetInt("Cash", earned);
            // With 65'536 bytes in the batch, its commit cannot fit under the 1024-byte limit of
            // the disk-full case.
            store->SetString("big", std::string(64 * 1024, 'b'));
        });
        store->flush();
        EXPECT_FALSE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre(HasSubstr(fault.notice)));

        lift();
        store->flush();
        // A run opened for writing recovers once the fault is gone. The others stay unsaved,
        // because writing from a memory that started without the save, or beside its owner, could
        // overwrite progress.
        EXPECT_EQ(store->saving(), wrote) << "a run that did not open its save for writing never writes it";
        if (wrote) {
            EXPECT_THAT(store->takeNotices(), ElementsAre("Progress is being saved again."));
        } else {
            EXPECT_THAT(store->takeNotices(), ElementsAre());
        }
        EXPECT_EQ(store->GetInt("Cash"), earned);
    }
    auto store = SaveStore::openFile(path);
    EXPECT_EQ(store->access(), SaveAccess::ReadWrite);
    // 12845 is 12345 plus the 500 earned. In the other cases the 500 are lost, but the old balance
    // has to stand untouched.
    EXPECT_EQ(store->GetInt("Cash"), wrote ? 12845 : 12345);
    EXPECT_EQ(store->GetInt("locked3"), 1);
    EXPECT_EQ(store->GetString("Name"), "Red Devil");
}

void PrintTo(const DiskFault& fault, std::ostream* out) { *out << fault.name; }

class StoreDiskFaults : public ::testing::TestWithParam<DiskFault> {};

TEST_P(StoreDiskFaults, TheGamePlaysOnTellsThePlayerAndLosesNothingSavedBefore) {
    TempDir dir;
    // Size limits and locks bind root as well, so those faults run in this process; the chmod
    // faults may need the forked child.
    if (!GetParam().needsPermissions) {
        playThrough(GetParam(), dir);
    } else if (!runUnprivileged(dir, [&] { playThrough(GetParam(), dir); })) {
        GTEST_SKIP() << "running as root and cannot drop to an unprivileged user here, so chmod "
                        "stops nothing and this fault cannot be made";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreDiskFaults, ::testing::ValuesIn(diskFaults()), [](const auto& info) {
    // Drops everything but letters and digits, since the test framework accepts no spaces or
    // hyphens in names: "read-only file" becomes "readonlyfile". Two faults must not shrink to the
    // same name.
    std::string name;
    for (const char c : info.param.name)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

// A game killed before checkpointing leaves its latest commits only in the WAL.
void killAfterCommitting(const std::string& path, std::int32_t cash) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        SqliteOptions never;
        // Both checkpoint triggers are put out of reach, the idle time and the WAL page count, so
        // the commit stays in the WAL until the process is gone.
        never.idleCheckpoint = std::chrono::hours(1);
        never.walPagesCheckpoint = std::numeric_limits<int>::max();
        auto backend = std::make_unique<SqliteBackend>(path, never);
        // The pointer is taken before the store becomes the backend's owner, and stays valid
        // because the store lives until `_exit`.
        const SqliteBackend* writer = backend.get();
        SaveStore store(std::move(backend));
        store.SetInt("Cash", cash);
        // The writer commits on its own, so the child polls its commit count, at most 5000 times 1
        // ms, and leaves once there is one.
        for (int i = 0; i < 5000 && writer->stats().commits == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        _exit(writer->stats().commits > 0 ? 0 : 1);  // no close: nothing is checkpointed
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer never committed";
    // An empty WAL would mean the value had already moved to the main file, and the tests built on
    // this would prove nothing.
    ASSERT_GT(fs::file_size(path + "-wal"), 0u);
}

// Like a read-only disk: the save, its WAL and their folder are all unwritable.
TEST(StoreReadOnly, AnUnwritableSaveStillShowsWhatAKilledRunLeftInItsWal) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    killAfterCommitting(path, 12345);
    // Taken after the killed run and before the next open, to show later that reading did not
    // checkpoint, shorten or delete it.
    const std::string walBefore = readFile(path + "-wal");
    const bool ran = runUnprivileged(dir, [&] {
        // The files lose write permission and then the folder does, so SQLite can neither change
        // the WAL nor create a helper file beside it.
        for (const std::string& file : {path, path + "-wal"}) ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
        auto store = SaveStore::openFile(path);
        EXPECT_EQ(store->access(), SaveAccess::ReadOnly);
        EXPECT_EQ(store->GetInt("Cash"), 12345);
        // Closing is part of what is tested, so it happens while everything is still unwritable.
        store.reset();
        // The permissions come back so that the last check can open the save normally and recover
        // the WAL.
        chmod(dir.path().c_str(), 0755);
        for (const std::string& file : {path, path + "-wal"}) chmod(file.c_str(), 0644);
    });
    if (!ran) GTEST_SKIP() << "running as root and cannot drop to an unprivileged user here";
    EXPECT_TRUE(readFile(path + "-wal") == walBefore) << "the WAL is left for the next run to recover";
    // An ordinary open now has to find the same 12345, which existed just in the WAL.
    EXPECT_EQ(SaveStore::openFile(path)->GetInt("Cash"), 12345);
}

// ---- damaged saves -----------------------------------------------------------------------------

struct Damage {
    std::string name;
    // Creates the file at `path` in a folder that already exists, along with any companion files
    // the damage needs.
    std::function<void(const std::string& path)> make;
};

// Has the columns of a real save, so it can show that a matching kv table is not enough: with a
// foreign application id or another table beside it, the file still counts as someone else's.
const std::string kOurKv =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL, "
    "sval TEXT) WITHOUT ROWID; INSERT INTO kv VALUES('Cash', 0, 7, NULL, NULL)";

// Another program's SQLite file, made the way that program would: rollback journal, its own id.
void makeDatabase(const std::string& path, const std::string& sql) {
    // Opens the file if it exists and creates it if not, so later tests also use this to alter a
    // real save from outside the store.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::vector<Damage> damages() {
    return {
        {"garbage bytes", [](const std::string& path) { writeFile(path, pseudoRandomBytes(8192, 1)); }},
        {"garbage with its WAL",
         [](const std::string& path) {
             // The WAL is garbage too, so the test can check that it is moved along with the
             // database and not dropped or replayed.
             writeFile(path, pseudoRandomBytes(8192, 2));
             writeFile(path + "-wal", pseudoRandomBytes(4096, 3));
         }},
        {"a damaged table page",
         [](const std::string& path) {
             {
                 // The inner block closes the store before the file is read, so that the rows are
                 // in the main file and not just in the WAL.
                 auto store = SaveStore::openFile(path);
                 for (int i = 0; i < 200; ++i)
                     store->SetString("k" + std::to_string(i), std::string(100, 'v'));
             }
             // Page 2 is the kv table's root; scribble over its b-tree header.
             std::string bytes = readFile(path);
             // 200 values of 100 bytes make at least 20'000 bytes, above the 12'288 asked for
             // here, so page 2 exists and the table spans several pages.
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Offset 4096 is where page 2 starts with 4096-byte pages. Page 1 with the header and
             // schema stays whole, so the file is still recognisable as this game's save.
             bytes.replace(4096, 64, pseudoRandomBytes(64, 4));
             writeFile(path, bytes);
         }},
        {"another program's database",
         [](const std::string& path) {
             makeDatabase(path, "CREATE TABLE players(name TEXT); INSERT INTO players VALUES('ann')");
         }},
        {"another program's application id on a kv table like ours",
         [](const std::string& path) { makeDatabase(path, "PRAGMA application_id=1234; " + kOurKv); }},
        {"a kv table of another shape",
         [](const std::string& path) {
             makeDatabase(path, "CREATE TABLE kv(k TEXT, v TEXT); INSERT INTO kv VALUES('Cash', '7')");
         }},
        {"other tables beside a kv table like ours",
         [](const std::string& path) { makeDatabase(path, kOurKv + "; CREATE TABLE scores(lap REAL)"); }},
    };
}

TEST(StoreDamage, ADamagedSaveIsMovedAsideTheGameIsToldAndAFreshSaveWorks) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        const std::string path = dir.file("save.db");
        damage.make(path);
        // Read before the store opens the file, as the reference for the byte-for-byte comparison.
        const std::string original = readFile(path);
        const bool hadWal = fs::exists(path + "-wal");
        const std::string originalWal = hadWal ? readFile(path + "-wal") : "";
        {
            auto store = SaveStore::openFile(path);
            const auto kept = keptFiles(dir.path());
            ASSERT_FALSE(kept.empty());
            // The kept name ends in eight digits, a T, six digits and a Z. The first sorted entry
            // is the database itself; a "-wal" copy would not match this pattern.
            EXPECT_TRUE(std::regex_match(kept[0].filename().string(),
                                         std::regex(R"(save\.db\.corrupt-\d{8}T\d{6}Z)")))
                << kept[0];
            EXPECT_TRUE(readFile(kept[0]) == original) << "kept byte for byte";
            const fs::path keptWal = kept[0].string() + "-wal";
            if (hadWal) {
                EXPECT_EQ(readFile(keptWal), originalWal);
            } else if (fs::exists(keptWal)) {
                EXPECT_EQ(fs::file_size(keptWal), 0u) << "only the empty WAL that opening the file made";
            }
            EXPECT_THAT(store->takeNotices(),
                        ElementsAre("Your saved game could not be read. It was kept as " + kept[0].string() +
                                    " and a new save was started."));
            EXPECT_TRUE(store->saving());
            // "k0" was written by the damaged-page case, so finding it here would mean old rows
            // had leaked into the new save.
            EXPECT_EQ(store->GetString("k0", "none"), "none");
            store->SetInt("Money", 42);
        }
        // A second open must find the fresh save sound: the notice is not repeated and the value
        // written after the move is there.
        auto store = SaveStore::openFile(path);
        EXPECT_THAT(store->takeNotices(), ElementsAre());
        EXPECT_EQ(store->GetInt("Money"), 42);
    }
}

// One byte of the schema row can name the table otherwise while SQLite, which finds tables by the
// statement that made them and ignores case, still reads it as kv and writes into it: such a save
// is the player's, loaded whole and written on, never taken for a new one.
TEST(StoreDamage, ASchemaRowNamingTheTableOtherwiseStillLoadsTheWholeSave) {
    const struct {
        const char* name;
        // A piece of SQL pasted into the UPDATE below, so it carries its own quotes or cast.
        const char* schemaName;
    } cases[] = {
        {"named as a blob", "CAST('kv' AS BLOB)"},
        {"named Kv", "'Kv'"},
        {"named kV", "'kV'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("save.db");
        {
            auto store = SaveStore::openFile(path);
            store->SetInt("Cash", 220000);
            store->SetInt("locked5", 1);
            store->SetString("Name", "Red Devil");
        }
        // `writable_schema` allows a direct UPDATE of the schema table. Just the name column
        // changes; the stored CREATE statement still says kv.
        makeDatabase(path, std::string("PRAGMA writable_schema=ON; UPDATE sqlite_schema SET name = ") +
                               c.schemaName + " WHERE name = 'kv'");
        {
            auto store = SaveStore::openFile(path);
            EXPECT_THAT(store->takeNotices(), ElementsAre());
            EXPECT_EQ(store->access(), SaveAccess::ReadWrite);
            EXPECT_EQ(store->GetInt("Cash"), 220000);
            EXPECT_EQ(store->GetInt("locked5"), 1);
            // Writing after the load shows that the store changes the same table it read from,
            // instead of creating a second one.
            store->SetInt("Cash", 136000);
        }
        auto store = SaveStore::openFile(path);
        EXPECT_EQ(store->GetInt("Cash"), 136000);
        EXPECT_EQ(store->GetInt("locked5"), 1);
        EXPECT_EQ(store->GetString("Name"), "Red Devil");
        // No kept copy may exist, since treating this save as damaged would move the player's
        // progress aside.
        EXPECT_THAT(keptFiles(dir.path()), ElementsAre());
    }
}

TEST(StoreDamage, TwoDamagedSavesInOneSecondAreBothKept) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    writeFile(path, pseudoRandomBytes(4096, 5));
    // Opening moves the garbage aside and starts a new save, and the reset closes that save so the
    // next line can overwrite it.
    SaveStore::openFile(path).reset();
    // Kept names are stamped to the second, so this second file would usually get the same name.
    // It must get another one rather than replace the first copy.
    writeFile(path, pseudoRandomBytes(4096, 6));
    SaveStore::openFile(path).reset();
    const auto kept = keptFiles(dir.path());
    ASSERT_EQ(kept.size(), 2u);
    // Which copy sorts first is not fixed here, so the check is that the contents differ, which a
    // copy overwritten or duplicated would fail.
    EXPECT_NE(readFile(kept[0]), readFile(kept[1]));
}

// ---- a save file the player named -------------------------------------------------------------

// The save at a path the player gave with --save-file.
std::unique_ptr<SaveStore> openChosenByPlayer(const std::string& path) {
    SqliteOptions options;
    options.chosenByPlayer = true;
    return SaveStore::openFile(path, options);
}

// Every file in `dir`, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& dir) {
    // Comparing two of these maps finds files that were added, removed or changed, companion files
    // such as "-wal" included.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename()] = readFile(entry.path());
    return files;
}

Damage namedDamage(const std::string& name) {
    // Returns a copy, since the list is a temporary. An unknown name fails the test and gives a
    // Damage whose `make` is empty and must not be called.
    for (Damage& d : damages())
        if (d.name == name) return d;
    ADD_FAILURE() << "no damage named " << name;
    return {};
}

// A file given as the save by hand may be anything of the player's: a typo must not move it.
TEST(StoreChosenPath, AFileThatIsNotASaveIsRefusedAsFoundWhileDamageIsStillKeptAside) {
    // Refused leaves the file alone, NewSave writes into it, and KeptAside renames it and starts a
    // new one.
    enum class Outcome { Refused, NewSave, KeptAside };
    const auto make = [](const std::string& bytes) {
        // The bytes are captured by value because the function runs long after the argument is
        // gone.
        return [bytes](const std::string& path) { writeFile(path, bytes); };
    };
    // The cases draw the line between the outcomes. A file with no content or no tables has
    // nothing to lose and becomes a save. One that looks like a SQLite file but cannot be read
    // counts as damage. One that is plainly something else, or a sound database with foreign
    // tables or a foreign id, is refused.
    const struct {
        Damage file;
        Outcome outcome;
        // Cases that end in KeptAside must use this default name, since the checks look for
        // "save.db" in the snapshot and for copies named after it.
        const char* name = "save.db";
    } cases[] = {
        {{"a text file", make("milk\neggs\n")}, Outcome::Refused},
        {{"a few bytes", make("SQLite")}, Outcome::Refused},
        {namedDamage("garbage bytes"), Outcome::Refused},
        {namedDamage("another program's database"), Outcome::Refused},
        {{"another program's database in WAL mode",
          [](const std::string& path) {
              makeDatabase(path, "PRAGMA journal_mode=WAL; CREATE TABLE players(name TEXT)");
          }},
         Outcome::Refused},
        {{"another program's database in WAL mode under a name SQLite's URIs escape",
          [](const std::string& path) {
              // In a SQLite URI "?" starts the parameters, "#" starts a fragment and "%41" means
              // "A". A path put into one without escaping would name another file, such as
              // "notes".
              makeDatabase(path, "PRAGMA journal_mode=WAL; CREATE TABLE players(name TEXT)");
          }},
         Outcome::Refused,
         "notes?.db#1%41"},
        {namedDamage("another program's application id on a kv table like ours"), Outcome::Refused},
        {namedDamage("a kv table of another shape"), Outcome::Refused},
        {namedDamage("other tables beside a kv table like ours"), Outcome::Refused},
        {{"an empty file", make("")}, Outcome::NewSave},
        {{"a database without tables",
          [](const std::string& path) { makeDatabase(path, "CREATE TABLE t(x); DROP TABLE t"); }},
         Outcome::NewSave},
        {namedDamage("a damaged table page"), Outcome::KeptAside},
        {{"garbage behind SQLite's header",
          make(std::string("SQLite format 3\0", 16) + pseudoRandomBytes(8192, 7))},
         Outcome::KeptAside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.name);
        TempDir dir;
        const std::string path = dir.file(c.name);
        c.file.make(path);
        // The snapshot covers the whole folder, so a WAL or other helper file created by merely
        // looking at the database would show up as a difference.
        const auto before = filesIn(dir.path());
        auto store = openChosenByPlayer(path);
        const auto notices = store->takeNotices();
        // Written in the refused cases too, to show that the value stays in memory and does not
        // reach the file.
        store->SetInt("Cash", 500);
        store->flush();
        if (c.outcome == Outcome::Refused) {
            EXPECT_EQ(store->access(), SaveAccess::Refused);
            EXPECT_FALSE(store->saving());
            EXPECT_THAT(notices,
                        ElementsAre(path + " is not a save file of this game; it was left as it was."));
            // Compared after closing, because a store that wrote something on its way out would
            // otherwise go unnoticed.
            store.reset();
            EXPECT_TRUE(filesIn(dir.path()) == before) << "the file and its folder are left as they were";
            continue;
        }
        EXPECT_EQ(store->access(), SaveAccess::ReadWrite);
        const auto kept = keptFiles(dir.path());
        if (c.outcome == Outcome::KeptAside) {
            ASSERT_FALSE(kept.empty());
            EXPECT_TRUE(readFile(kept[0]) == before.at("save.db"));
            EXPECT_THAT(notices, ElementsAre(StartsWith("Your saved game could not be read.")));
        } else {
            EXPECT_THAT(kept, ElementsAre());
            EXPECT_THAT(notices, ElementsAre());
        }
        store.reset();
        // A path that was accepted or replaced has to work as an ordinary save the next time the
        // player names it.
        EXPECT_EQ(openChosenByPlayer(path)->GetInt("Cash"), 500);
    }
}

// Another program killed in the middle of a transaction on its database at `path`: `sql` begins
// one and never commits, so the journal beside the file is left hot.
void killMidTransaction(const std::string& path, const std::string& sql) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        // The exec returns with the transaction still open, since `sql` holds a BEGIN and no
        // COMMIT.
        const bool ran = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                         sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // The process ends without SQLite getting a chance to roll back, which is why the journal
        // is left on disk.
        _exit(ran ? 0 : 1);  // no commit, no close
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the transaction did not run";
    ASSERT_GT(fs::file_size(path + "-journal"), 0u);
}

// SQLite rolls a hot journal back at its first read: the file and the journal must be kept as they
// were found, not repaired, before anyone knows whose they are.
TEST(StoreForeignJournal, ADatabaseWithAnotherProgramsHotJournalIsKeptAsFoundJournalAndAll) {
    const Damage midTransaction[] = {
        {"another program's database, part of a transaction written into it",
         [](const std::string& path) {
             makeDatabase(path,
                          "PRAGMA application_id=1234; CREATE TABLE players(name TEXT); "
                          "INSERT INTO players VALUES('ann')");
             // The one-page cache cannot hold 2000 rows of 200 characters, so SQLite has to write
             // changed pages into the database before any commit. The file is then half changed,
             // and the journal holds what is needed to undo it.
             killMidTransaction(path,
                                "PRAGMA cache_size=1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO players SELECT "
                                "hex(randomblob(100)) FROM n");
         }},
        {"a database without tables yet, its first table only in the journal's transaction",
         [](const std::string& path) {
             makeDatabase(path, "CREATE TABLE t(x); DROP TABLE t");
             // This transaction is small enough to stay in the cache, so the database file shows
             // no table yet. With synchronous off, SQLite writes a complete journal header at once
             // instead of filling it in at a later sync, so the journal counts as hot.
             killMidTransaction(path,
                                "PRAGMA synchronous=OFF; BEGIN; CREATE TABLE players(name TEXT); "
                                "INSERT INTO players VALUES('ann')");
         }},
    };
    for (const Damage& file : midTransaction) {
        // The same file has two right answers: refused and left in place when the player named it,
        // moved aside with its journal at the default kind of path.
        for (const bool byPlayer : {false, true}) {
            SCOPED_TRACE(file.name + (byPlayer ? ", named by the player" : ""));
            TempDir dir;
            const std::string path = dir.file("save.db");
            file.make(path);
            // Taken before the store opens the file; a rollback by any earlier read would change
            // the database and remove the journal.
            const auto before = filesIn(dir.path());
            auto store = byPlayer ? openChosenByPlayer(path) : SaveStore::openFile(path);
            const auto notices = store->takeNotices();
            if (byPlayer) {
                EXPECT_EQ(store->access(), SaveAccess::Refused);
                store.reset();
                EXPECT_TRUE(filesIn(dir.path()) == before)
                    << "the file and its journal are left as they were";
                continue;
            }
            const auto kept = keptFiles(dir.path());
            EXPECT_THAT(notices, ElementsAre(StartsWith("Your saved game could not be read.")));
            if (kept.empty()) {
                // Records the failure and goes on, so the remaining files and modes are still
                // tested; `kept[0]` below would not exist.
                ADD_FAILURE() << "nothing was kept aside";
                continue;
            }
            EXPECT_TRUE(readFile(kept[0]) == before.at("save.db")) << "kept byte for byte";
            // Separated from its journal, the database could no longer be rolled back to a
            // consistent state by the program that owns it.
            EXPECT_TRUE(readFile(kept[0].string() + "-journal") == before.at("save.db-journal"))
                << "the journal goes along, byte for byte";
            EXPECT_EQ(store->access(), SaveAccess::ReadWrite);
        }
    }
}

// ---- saves of another version --------------------------------------------------------------

// One cell of a save, read outside the store.
std::string queryCell(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // Stays in place when the file cannot be opened, the query fails or there is no row, so it
    // must not be a value a test expects to find.
    std::string cell = "(none)";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            cell = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return cell;
}

// A newer game may keep things this one cannot read back: writing such a save would lose them.
TEST(StoreVersions, ASaveOfANewerGameIsPlayedFromMemoryAndNeverWritten) {
    const struct {
        const char* name;
        std::string sql;  // what the newer game did to the save
        // What GetInt("Cash") must return after the change: the higher version still reads as
        // 12345, while a row of the unknown type 3 reads as the default 0.
        std::int32_t cash;
    } newer[] = {
        {"a higher version", "PRAGMA user_version=2", 12345},
        {"a row of a type this game does not know",
         "INSERT OR REPLACE INTO kv(key, type, ival, sval) VALUES('Cash', 3, 0, '12345.50')", 0},
    };
    for (const auto& c : newer) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("save.db");
        {
            auto store = SaveStore::openFile(path);
            store->SetInt("Cash", 12345);
            store->SetInt("locked3", 1);
        }
        makeDatabase(path, c.sql);
        // Taken after the outside change, so any difference later comes from the store.
        const std::string before = readFile(path);
        {
            auto store = SaveStore::openFile(path);
            EXPECT_EQ(store->access(), SaveAccess::ReadOnly);
            EXPECT_FALSE(store->saving());
            EXPECT_THAT(store->takeNotices(),
                        ElementsAre("Progress is not being saved: your save was made by a newer version of "
                                    "the game, and this one only reads it so that nothing in it is lost."));
            EXPECT_EQ(store->GetInt("Cash"), c.cash);
            EXPECT_EQ(store->GetInt("locked3"), 1) << "what this game understands is still read";
            // One key that exists and one that is new: neither an update nor an insert may reach
            // the file.
            store->SetInt("Cash", 500);
            store->SetInt("locked4", 1);
            store->flush();
            EXPECT_EQ(store->GetInt("Cash"), 500) << "the run plays on from memory";
        }
        EXPECT_TRUE(readFile(path) == before) << "the save is never written";
        EXPECT_THAT(keptFiles(dir.path()), ElementsAre()) << "nor moved aside";
        // In the first case Cash is still an int row, so no row of type 3 is found. In the second
        // the foreign row must still hold "12345.50", even though this run set Cash to 500.
        EXPECT_EQ(queryCell(path, "SELECT sval FROM kv WHERE key = 'Cash' AND type = 3"),
                  c.cash ? "(none)" : "12345.50");
    }
}

TEST(StoreVersions, SavesAreMarkedVersionOneAndFirstVersionSavesAreUpgraded) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    // The temporary store is closed at the end of this statement, so the version below is read
    // from a finished file.
    SaveStore::openFile(path)->SetInt("Cash", 12345);
    EXPECT_EQ(queryCell(path, "PRAGMA user_version"), "1");

    // Turns the save back into one of version 0. Opening it must raise the version to 1 without a
    // notice and without losing the value.
    makeDatabase(path, "PRAGMA user_version=0");
    {
        auto store = SaveStore::openFile(path);
        EXPECT_EQ(store->access(), SaveAccess::ReadWrite) << "0 is this game's first version";
        EXPECT_THAT(store->takeNotices(), ElementsAre());
        EXPECT_EQ(store->GetInt("Cash"), 12345);
    }
    EXPECT_EQ(queryCell(path, "PRAGMA user_version"), "1");
}

// ---- removed while the game runs ---------------------------------------------------------------

// The save's folder (or the save itself) is deleted while the game runs. The open file lives on,
// unlinked, and would take the rest of the session with it when the game quits: the game makes
// the save again, with everything it holds, and says so, whether or not it writes anything after.
TEST(StoreRemoved, ASaveDeletedWhileTheGameRunsIsMadeAgainWithTheWholeProgress) {
    const std::string deleted =
        " was deleted while the game was running. It is being made again with all your progress.";
    const struct {
        std::string name;
        std::function<void(const fs::path& folder, const std::string& path)> change;
        // When false, nothing is written after the change, so the flush and the close alone have
        // to notice that the file is gone.
        bool writesAfter;
        std::string notice;  // after the path
    } cases[] = {
        {"folder deleted, then a purchase",
         [](const fs::path& folder, const std::string&) { fs::remove_all(folder); }, true, deleted},
        {"folder deleted, then the game quits",
         [](const fs::path& folder, const std::string&) { fs::remove_all(folder); }, false, deleted},
        {"save file deleted, then a purchase",
         [](const fs::path&, const std::string& path) {
             // Removes the database and its WAL. A name that does not exist is no error for
             // fs::remove.
             for (const char* suffix : {"", "-wal"}) fs::remove(path + suffix);
         },
         true, deleted},
        {"save file replaced by an empty one",
         [](const fs::path& folder, const std::string& path) {
             // Writing straight to `path` would truncate the very file the store has open.
             // Renaming a new file over it puts a different file at the same path, which is what
             // has to be detected.
             writeFile(folder / "new.db", "");
             fs::rename(folder / "new.db", path);
             // The old WAL belongs to the replaced database and must not lie beside the new one.
             fs::remove(path + "-wal");
         },
         true,
         " was replaced while the game was running. All your progress is being saved into the new file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.path() / "garage-drive";
        const std::string path = (folder / "save.db").string();
        {
            auto store = SaveStore::openFile(path);
            store->batch([&] {
                store->SetInt("Cash", 84000);
                store->SetInt("locked5", 1);
            });
            store->SetString("licensepl", "GD 555");
            // Everything is on disk before the change, so the store has no write waiting that
            // would bring the values back by itself.
            store->flush();
            c.change(folder, path);
            if (c.writesAfter) store->SetInt("Cash", 83900);
            // By the end of this flush the save must exist again and the notice must be ready,
            // even if no write came in between.
            store->flush();
            EXPECT_TRUE(store->saving());
            EXPECT_THAT(store->takeNotices(), ElementsAre("Your save file " + path + c.notice));
        }
        auto store = SaveStore::openFile(path);
        EXPECT_THAT(store->takeNotices(), ElementsAre());
        // 83900 if the purchase was made after the change, otherwise the 84000 from before it.
        EXPECT_EQ(store->GetInt("Cash"), c.writesAfter ? 83900 : 84000);
        // This key and the next were written just once, before the change. Finding them shows that
        // the new file got all that memory held, not merely the latest write.
        EXPECT_EQ(store->GetInt("locked5"), 1);
        EXPECT_EQ(store->GetString("licensepl"), "GD 555");
    }
}

// ---- where the save lives ----------------------------------------------------------------------

class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : m_name(name) {
        // Copied into a string because the pointer from getenv may become invalid once the
        // variable is set.
        if (const char* old = std::getenv(name)) m_old = old;
        // A null value removes the variable, which is a different case from setting it to an empty
        // string.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Puts the old value back, or removes the variable if there was none, so later tests see the
    // environment they started with.
    ~EnvVar() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

  private:
    // Stored as a pointer without a copy, so the name has to outlive the object; the callers pass
    // literals.
    const char* m_name;
    // Empty optional means the variable was unset before, as opposed to set to an empty string.
    std::optional<std::string> m_old;
};

TEST(StorePath, FollowsXdgDataHomeThenHome) {
    // An unset, an empty and a relative XDG_DATA_HOME must all fall back to ".local/share" under
    // HOME; just the absolute path is used as given.
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/xdg", "/home/pat", "/data/xdg/garage-drive/save.db"},
        {nullptr, "/home/pat", "/home/pat/.local/share/garage-drive/save.db"},
        {"", "/home/pat", "/home/pat/.local/share/garage-drive/save.db"},
        {"relative/xdg", "/home/pat", "/home/pat/.local/share/garage-drive/save.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Both variables stay replaced until the end of the loop body and are then restored, so
        // one case does not affect the next.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(SaveStore::defaultPath(), c.expected);
    }
}

}  // namespace
