#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <string>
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

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string pseudoRandomBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::vector<fs::path> keptFiles(const fs::path& dir) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("save.db.corrupt-")) kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Makes writes past `bytes` fail with EFBIG for this process, the way a full disk fails them, and
// works for root (CI) where permission bits do not.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { lift(); }
    void lift() {
        if (m_lifted) return;
        m_lifted = true;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_savedSignal);
    }

  private:
    rlimit m_saved{};
    sighandler_t m_savedSignal{};
    bool m_lifted = false;
};

// Marks a file immutable, which stops writes by root too (CI runs as root, where permission
// bits stop nothing). Cleared again on destruction so the folder can be removed.
class Immutable {
  public:
    explicit Immutable(const std::string& path) : m_path(path) { m_set = setFlag(true); }
    ~Immutable() { clear(); }
    bool active() const { return m_set; }
    void clear() {
        if (m_set) setFlag(false);
        m_set = false;
    }

  private:
    bool setFlag(bool on) {
        const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return ok;
    }
    std::string m_path;
    bool m_set = false;
};

// ---- values ------------------------------------------------------------------------------------

/// What a key holds after a case's writes; nullopt for a key that was never written.
using Held = std::optional<StoreValue>;

struct ValueCase {
    std::string name;
    std::function<void(SaveStore&)> write;
    std::vector<std::pair<std::string, Held>> expect;
};

std::vector<ValueCase> valueCases() {
    const float nan = std::bit_cast<float>(0x7fc00123u);  // a NaN with a payload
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
             s.SetInt("PaintjobCar1", 1);
             s.SetInt("PaintJobCar1", 2);
         },
         {{"PaintjobCar1", std::int32_t{1}},
          {"PaintJobCar1", std::int32_t{2}},
          {"paintjobcar1", std::nullopt}}},
        {"writing another type replaces the value",
         [](SaveStore& s) {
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
    const auto* i = held ? std::get_if<std::int32_t>(&*held) : nullptr;
    const auto* f = held ? std::get_if<float>(&*held) : nullptr;
    const auto* s = held ? std::get_if<std::string>(&*held) : nullptr;
    EXPECT_EQ(store.GetInt(key, 7), i ? *i : 7);
    EXPECT_EQ(store.GetInt(key), i ? *i : 0);
    // Bit comparison: -0.0 and NaN payloads must survive too.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(key, 2.5f)),
              std::bit_cast<std::uint32_t>(f ? *f : 2.5f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(key)), std::bit_cast<std::uint32_t>(f ? *f : 0.0f));
    expectSameText(store.GetString(key, "dflt"), s ? *s : "dflt");
    expectSameText(store.GetString(key), s ? *s : "");
}

enum class Medium { Memory, File, FileReopened };

class StoreValues : public ::testing::TestWithParam<Medium> {};

TEST_P(StoreValues, ReadBackFollowsTheTypingRules) {
    TempDir dir;
    int n = 0;
    for (const ValueCase& c : valueCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case" + std::to_string(n++) + "/save.db");
        std::unique_ptr<SaveStore> store =
            GetParam() == Medium::Memory ? std::make_unique<SaveStore>() : SaveStore::openFile(path);
        c.write(*store);
        if (GetParam() == Medium::FileReopened) {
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
                             switch (info.param) {
                                 case Medium::Memory:
                                     return std::string("Memory");
                                 case Medium::File:
                                     return std::string("File");
                                 default:
                                     return std::string("FileReopened");
                             }
                         });

// ---- batches -----------------------------------------------------------------------------------

using Group = std::vector<std::pair<std::string, StoreValue>>;

class RecordingBackend final : public StoreBackend {
  public:
    explicit RecordingBackend(std::vector<Group>& groups) : m_groups(groups) {}
    std::map<std::string, StoreValue> load() override { return {{"Loaded", std::int32_t{4}}}; }
    void write(Group group) override { m_groups.push_back(std::move(group)); }
    void flush() override {}
    bool saving() const override { return true; }
    std::vector<std::string> takeNotices() override { return {}; }

  private:
    std::vector<Group>& m_groups;
};

std::vector<std::string> keysOf(const Group& group) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : group) keys.push_back(key);
    return keys;
}

TEST(StoreBatch, NestedWritesAreHandedOverAsOneGroupWhenTheOuterBatchEnds) {
    std::vector<Group> groups;
    SaveStore store(std::make_unique<RecordingBackend>(groups));
    EXPECT_EQ(store.GetInt("Loaded"), 4);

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
    EXPECT_THROW(store.batch([&] {
        store.SetInt("a", 1);
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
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
        store->flush();

        // 300 × 4 KB cannot fit under 256 KB: the commit dies part-way through writing the WAL.
        FileSizeLimit limit(256 * 1024);
        store->batch([&] {
            for (int i = 0; i < 300; ++i)
                store->SetString("part" + std::to_string(i), std::string(4096, 'p'));
        });
        store->flush();
        EXPECT_FALSE(store->saving());
        EXPECT_EQ(store->GetString("part299").size(), 4096u) << "memory keeps what the disk refused";
        store.reset();  // the last attempt on close fails too: the batch is lost, whole
    }
    auto store = SaveStore::openFile(path);
    EXPECT_THAT(store->takeNotices(), ElementsAre()) << "a refused commit must not damage the file";
    EXPECT_EQ(store->GetInt("before"), 1);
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
        store->flush();

        FileSizeLimit limit(256 * 1024);
        store->SetString("big", std::string(1 << 20, 'b'));
        store->SetInt("coins", 5);
        store->flush();
        EXPECT_FALSE(store->saving());
        store->SetInt("coins", 6);
        store->flush();
        store->flush();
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
    EXPECT_EQ(store->GetString("big").size(), std::size_t{1} << 20);
}

TEST(StoreFailures, ASaveFolderThatCannotBeCreatedStartsTheGameAndResumesOnceItCan) {
    TempDir dir;
    // A regular file where a folder should be: creating the folder fails even for root.
    const fs::path blocker = dir.path() / "blocker";
    writeFile(blocker, "not a folder");
    const std::string path = (blocker / "garage-drive" / "save.db").string();
    {
        auto store = SaveStore::openFile(path);
        EXPECT_FALSE(store->saving());
        const auto notices = store->takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_THAT(notices[0], StartsWith("Progress is not being saved: "));
        EXPECT_THAT(notices[0], HasSubstr("cannot be created"));

        store->SetInt("coins", 10);
        store->batch([&] {
            store->SetInt("a", 1);
            store->SetInt("b", 1);
        });
        store->flush();
        EXPECT_EQ(store->GetInt("coins"), 10);
        EXPECT_FALSE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre());

        fs::remove(blocker);
        store->flush();  // a flush retries at once instead of waiting for the back-off
        EXPECT_TRUE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre("Progress is being saved again."));
    }
    auto store = SaveStore::openFile(path);
    EXPECT_EQ(store->GetInt("coins"), 10);
    EXPECT_EQ(store->GetInt("b"), 1);
}

TEST(StoreFailures, ASaveThatCannotBeWrittenStartsWithWhatItHoldsAndResumesOnceItCan) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    {
        auto store = SaveStore::openFile(path);
        store->SetInt("Money", 50);
        store->SetString("Name", "Red Devil");
    }
    Immutable readOnly(path);
    if (!readOnly.active()) GTEST_SKIP() << "this filesystem cannot make a file immutable";
    {
        auto store = SaveStore::openFile(path);
        EXPECT_FALSE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre(StartsWith("Progress is not being saved: ")));
        EXPECT_EQ(store->GetInt("Money"), 50) << "what the save holds is still read";
        EXPECT_EQ(store->GetString("Name"), "Red Devil");
        store->SetInt("Money", 60);
        store->flush();
        EXPECT_FALSE(store->saving());
        EXPECT_EQ(store->GetInt("Money"), 60);

        readOnly.clear();
        store->flush();
        EXPECT_TRUE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre("Progress is being saved again."));
    }
    auto store = SaveStore::openFile(path);
    EXPECT_EQ(store->GetInt("Money"), 60);
    EXPECT_EQ(store->GetString("Name"), "Red Devil");
}

TEST(StoreFailures, ASavePathThatIsNotAFileIsNeitherOpenedNorMoved) {
    TempDir dir;
    const std::string fifo = dir.file("save.db");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO as a database would block for ever; reaching the checks below is the point.
    auto store = SaveStore::openFile(fifo);
    EXPECT_FALSE(store->saving());
    EXPECT_THAT(store->takeNotices(), ElementsAre(HasSubstr("is not a save file")));
    store->SetInt("Money", 1);
    EXPECT_EQ(store->GetInt("Money"), 1);
    store.reset();
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_THAT(keptFiles(dir.path()), ElementsAre());
}

TEST(StoreFailures, RetriesOnTheirOwnWithoutAFlush) {
    TempDir dir;
    const fs::path blocker = dir.path() / "blocker";
    writeFile(blocker, "");
    const std::string path = (blocker / "save.db").string();
    SqliteOptions fast;
    fast.retryInterval = std::chrono::milliseconds(20);
    SaveStore store(std::make_unique<SqliteBackend>(path, fast));
    store.SetInt("coins", 3);
    ASSERT_FALSE(store.saving());
    fs::remove(blocker);
    // Not a timing check: the loop only gives the back-off plenty of turns.
    for (int i = 0; i < 500 && !store.saving(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(store.saving());
}

TEST(StoreFailures, ASecondCopyOfTheGameCannotWriteIntoASaveInUse) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    auto first = SaveStore::openFile(path);
    first->SetInt("owner", 1);
    first->flush();

    auto second = SaveStore::openFile(path);
    EXPECT_FALSE(second->saving());
    EXPECT_THAT(second->takeNotices(), ElementsAre(HasSubstr("another copy of the game")));
    second->SetInt("owner", 2);
    second->flush();
    EXPECT_EQ(first->GetInt("owner"), 1);

    first.reset();
    second->flush();
    EXPECT_TRUE(second->saving());
    second.reset();
    EXPECT_EQ(SaveStore::openFile(path)->GetInt("owner"), 2);
}

// ---- damaged saves -----------------------------------------------------------------------------

struct Damage {
    std::string name;
    std::function<void(const std::string& path)> make;
};

std::vector<Damage> damages() {
    return {
        {"garbage bytes", [](const std::string& path) { writeFile(path, pseudoRandomBytes(8192, 1)); }},
        {"garbage with its WAL",
         [](const std::string& path) {
             writeFile(path, pseudoRandomBytes(8192, 2));
             writeFile(path + "-wal", pseudoRandomBytes(4096, 3));
         }},
        {"a damaged table page",
         [](const std::string& path) {
             {
                 auto store = SaveStore::openFile(path);
                 for (int i = 0; i < 200; ++i)
                     store->SetString("k" + std::to_string(i), std::string(100, 'v'));
             }
             // Page 2 is the kv table's root; scribble over its b-tree header.
             std::string bytes = readFile(path);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             bytes.replace(4096, 64, pseudoRandomBytes(64, 4));
             writeFile(path, bytes);
         }},
        {"another program's database",
         [](const std::string& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE players(name TEXT); INSERT INTO players VALUES('ann')",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
    };
}

TEST(StoreDamage, ADamagedSaveIsMovedAsideTheGameIsToldAndAFreshSaveWorks) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        const std::string path = dir.file("save.db");
        damage.make(path);
        const std::string original = readFile(path);
        const bool hadWal = fs::exists(path + "-wal");
        const std::string originalWal = hadWal ? readFile(path + "-wal") : "";
        {
            auto store = SaveStore::openFile(path);
            const auto kept = keptFiles(dir.path());
            ASSERT_FALSE(kept.empty());
            EXPECT_TRUE(std::regex_match(kept[0].filename().string(),
                                         std::regex(R"(save\.db\.corrupt-\d{8}T\d{6}Z)")))
                << kept[0];
            EXPECT_EQ(readFile(kept[0]), original) << "kept byte for byte";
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
            EXPECT_EQ(store->GetString("k0", "none"), "none");
            store->SetInt("Money", 42);
        }
        auto store = SaveStore::openFile(path);
        EXPECT_THAT(store->takeNotices(), ElementsAre());
        EXPECT_EQ(store->GetInt("Money"), 42);
    }
}

TEST(StoreDamage, TwoDamagedSavesInOneSecondAreBothKept) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    writeFile(path, pseudoRandomBytes(4096, 5));
    SaveStore::openFile(path).reset();
    writeFile(path, pseudoRandomBytes(4096, 6));
    SaveStore::openFile(path).reset();
    const auto kept = keptFiles(dir.path());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(readFile(kept[0]), readFile(kept[1]));
}

// ---- where the save lives ----------------------------------------------------------------------

class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(StorePath, FollowsXdgDataHomeThenHome) {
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
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(SaveStore::defaultPath(), c.expected);
    }
}

}  // namespace
