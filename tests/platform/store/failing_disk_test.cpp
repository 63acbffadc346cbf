// The save on a disk that fills up or stalls, made by a VFS shim so that every build tests it
// (the game-level full-disk test needs a private mount, which many machines cannot make).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "failing_vfs.h"
#include "platform/store/save_store.h"
#include "platform/store/sqlite_backend.h"
#include "temp_dir.h"

using namespace gd;
using namespace std::chrono_literals;
using gd::testing_support::DiskFull;
using gd::testing_support::FailingVfs;
using gd::testing_support::FaultFiles;
using gd::testing_support::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

namespace gd {
// Readable failures instead of byte dumps.
void PrintTo(SaveAccess access, std::ostream* out) {
    constexpr const char* kNames[] = {"ReadWrite", "ReadOnly", "InUse"};
    *out << kNames[static_cast<int>(access)];
}
}  // namespace gd

namespace {

constexpr const char* kFullNotice = "Progress is not being saved: the disk is full.";
constexpr const char* kAgainNotice = "Progress is being saved again.";
constexpr const char* kDelayNotice = "Saving is delayed: the disk is not answering.";

// Retries come quickly; flushes, which retry at once, are what the tests wait on.
std::unique_ptr<SaveStore> openStore(const std::string& path) {
    SqliteOptions fast;
    fast.retryInterval = 5ms;
    return std::make_unique<SaveStore>(std::make_unique<SqliteBackend>(path, fast));
}

// The player has 12345 and owns car 3, saved before anything goes wrong.
void saveProgress(SaveStore& store) {
    store.SetInt("Cash", 12345);
    store.SetInt("locked3", 1);
    store.SetString("Name", "Red Devil");
    store.flush();
}

// A fresh run on a healthy disk finds the progress saved before, whole.
void expectProgress(const std::string& path) {
    auto store = openStore(path);
    EXPECT_THAT(store->takeNotices(), ElementsAre()) << "the save must open as a sound file";
    EXPECT_EQ(store->access(), SaveAccess::ReadWrite);
    EXPECT_EQ(store->GetInt("locked3"), 1);
    EXPECT_EQ(store->GetString("Name"), "Red Devil");
}

// ---- full during play --------------------------------------------------------------------------

struct RefusalCase {
    std::string name;
    DiskFull how;
    std::string notice;  // the player's one notice for the outage
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

std::vector<RefusalCase> refusalCases() {
    return {
        // What the unix VFS returns when write() meets ENOSPC.
        {"Full", {SQLITE_FULL}, kFullNotice},
        // The last free blocks take half of a WAL frame before the rest is refused.
        {"TornThenFull", {SQLITE_FULL, 0, true}, kFullNotice},
        // A disk that fails writes rather than filling up is retried the same way.
        {"IoError",
         {SQLITE_IOERR_WRITE, EIO},
         "Progress is not being saved: the disk reported an error writing "},
    };
}

// Whether space comes back while the game still runs, or the run ends first.
class RefusedDuringPlay : public ::testing::TestWithParam<std::tuple<RefusalCase, bool>> {};

TEST_P(RefusedDuringPlay, KeepsWhatWasSavedToldOnceAndLandsTheRestWhenSpaceReturns) {
    const auto& [fault, endsWhileFull] = GetParam();
    TempDir dir;
    FailingVfs disk;
    const std::string path = dir.file("save.db");
    {
        auto store = openStore(path);
        saveProgress(*store);
        ASSERT_THAT(store->takeNotices(), ElementsAre());

        disk.fill(fault.how);
        store->batch([&] {
            store->SetInt("Cash", 12845);
            store->SetString("big", std::string(64 * 1024, 'b'));
        });
        store->flush();
        ASSERT_GT(disk.writesRefused(), 0u) << "the commit never met the full disk";
        EXPECT_FALSE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre(StartsWith(fault.notice)));

        // Play goes on from memory; the retries of this outage tell the player nothing new.
        store->SetInt("Cash", 13345);
        store->SetInt("Laps", 7);
        store->flush();
        store->flush();
        EXPECT_EQ(store->GetInt("Cash"), 13345);
        EXPECT_THAT(store->takeNotices(), ElementsAre()) << "one notice per outage";

        if (!endsWhileFull) {
            disk.heal();
            store->flush();
            EXPECT_TRUE(store->saving());
            EXPECT_THAT(store->takeNotices(), ElementsAre(kAgainNotice));
        }
    }  // the run ends: its last attempt fails too if the disk is still full
    disk.heal();
    expectProgress(path);
    auto store = openStore(path);
    if (endsWhileFull) {
        EXPECT_EQ(store->GetInt("Cash"), 12345) << "what was saved before stays";
        EXPECT_EQ(store->GetString("big", "none"), "none");
        EXPECT_EQ(store->GetInt("Laps", -1), -1);
    } else {
        EXPECT_EQ(store->GetInt("Cash"), 13345) << "nothing written while full is lost";
        EXPECT_EQ(store->GetString("big").size(), 64u * 1024);
        EXPECT_EQ(store->GetInt("Laps"), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedDuringPlay,
                         ::testing::Combine(::testing::ValuesIn(refusalCases()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) ? "RunEndsFirst" : "SpaceReturns");
                         });

// A disk that still has room for the WAL but not for the save growing: commits land, the checkpoint
// that would copy them into the save fails. The progress is on disk, so the player is not told.
TEST(FullDuringCheckpoint, CommitsStayInTheWalAndTheNextRunReadsThem) {
    TempDir dir;
    FailingVfs disk;
    const std::string path = dir.file("save.db");
    {
        auto store = openStore(path);
        saveProgress(*store);
        disk.fill({SQLITE_FULL, 0, true, FaultFiles::MainDb});
        store->batch([&] {
            store->SetInt("Cash", 12845);
            store->SetString("big", std::string(64 * 1024, 'b'));
        });
        store->flush();
        ASSERT_GT(disk.writesRefused(), 0u) << "the checkpoint never met the full disk";
        EXPECT_TRUE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre());
    }  // closing checkpoints once more, and fails again
    expectProgress(path);
    {
        // Still full when the next run starts: it reads through the WAL and saves into it.
        auto store = openStore(path);
        EXPECT_EQ(store->GetInt("Cash"), 12845);
        EXPECT_EQ(store->GetString("big").size(), 64u * 1024);
        store->SetInt("Cash", 13345);
        store->flush();
        EXPECT_TRUE(store->saving());
    }
    disk.heal();
    auto store = openStore(path);
    EXPECT_EQ(store->GetInt("Cash"), 13345);
}

// ---- full when the run starts ------------------------------------------------------------------

struct OpenCase {
    std::string name;
    bool existing;  // a save from an earlier run, or none yet
    bool torn;      // the first refused write leaves half of itself behind
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class FullAtOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(FullAtOpen, TheRunPlaysOnAndSavesOnceSpaceReturns) {
    const OpenCase& c = GetParam();
    TempDir dir;
    FailingVfs disk;
    const std::string path = dir.file("save.db");
    if (c.existing) saveProgress(*openStore(path));
    disk.fill({SQLITE_FULL, 0, c.torn});
    {
        auto store = openStore(path);
        EXPECT_EQ(store->access(), SaveAccess::ReadWrite)
            << "nothing unread is at risk, so writes are retried";
        EXPECT_EQ(store->GetInt("Cash"), c.existing ? 12345 : 0);
        if (!c.existing) {
            store->SetInt("locked3", 1);
            store->SetString("Name", "Red Devil");
        }
        store->SetInt("Cash", 12845);
        store->flush();
        EXPECT_FALSE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre(kFullNotice));

        disk.heal();
        store->flush();
        EXPECT_TRUE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre(kAgainNotice));
    }
    expectProgress(path);
    EXPECT_EQ(openStore(path)->GetInt("Cash"), 12845);
}

INSTANTIATE_TEST_SUITE_P(Saves, FullAtOpen,
                         ::testing::Values(OpenCase{"ExistingSave", true, false},
                                           OpenCase{"NewSave", false, false},
                                           OpenCase{"NewSaveTorn", false, true}),
                         [](const auto& info) { return info.param.name; });

// ---- a second copy while saving fails ----------------------------------------------------------

// Copy A's writes fail; room comes back and copy B starts on the same save before A retries. B buys
// car 5 and quits, then A's retry saves its balance: were B let in, the save would hold A's balance
// beside B's car, a car for nothing. A holds the save through its failures, so B is kept out.
class SecondCopy : public ::testing::TestWithParam<bool> {};

TEST_P(SecondCopy, IsKeptOutWhileTheFirstCopysWritesFail) {
    const bool newSave = GetParam();  // A's disk is full when it creates the save, or when it plays on
    TempDir dir;
    FailingVfs disk;
    const std::string path = dir.file("save.db");
    if (!newSave) saveProgress(*openStore(path));
    SqliteOptions flushesOnly;  // A retries only when flushed, so B surely starts before A's retry
    flushesOnly.retryInterval = std::chrono::hours(1);
    disk.fill();
    auto first = std::make_unique<SaveStore>(std::make_unique<SqliteBackend>(path, flushesOnly));
    first->SetInt("Cash", 220000);
    first->flush();
    ASSERT_FALSE(first->saving());
    disk.heal();
    {
        auto second = openStore(path);
        EXPECT_EQ(second->access(), SaveAccess::InUse);
        EXPECT_THAT(second->takeNotices(), ElementsAre(StartsWith("Another copy of the game is using")));
        second->batch([&] {
            second->SetInt("Cash", 84000);
            second->SetInt("locked5", 1);
        });
    }
    first->flush();
    EXPECT_TRUE(first->saving());
    first.reset();
    auto store = openStore(path);
    EXPECT_EQ(store->GetInt("Cash"), 220000);
    EXPECT_EQ(store->GetInt("locked5"), 0);
    EXPECT_EQ(store->GetInt("locked3"), newSave ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Outages, SecondCopy, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NewSave" : "ExistingSave"; });

// ---- damaged while failing --------------------------------------------------------------------

// The disk fills after car 5, its upgrade and the plate were saved, and while it is full the kv
// table's page on disk is damaged. The retry finds the damage, keeps the file aside and starts a
// new save, which must hold everything the game holds, not only what changed since the failure.
TEST(DamagedWhileFailing, TheNewSaveHoldsTheWholeProgress) {
    TempDir dir;
    FailingVfs disk;
    const std::string path = dir.file("save.db");
    {
        auto store = openStore(path);
        saveProgress(*store);
        store->batch([&] {
            store->SetInt("locked5", 1);
            store->SetInt("Cash", 4345);
        });
        store->SetInt("ecu5", 2);
        store->SetString("licensepl", "GD 555");
        store->flush();  // checkpointed: the rows are in the file itself

        disk.fill();
        store->SetInt("Cash", 4145);
        store->flush();
        ASSERT_FALSE(store->saving());
        // Page 2 is the kv table's root: its b-tree header is scribbled over, and so is the WAL's
        // header, which still holds a good copy of the page (a fresh open would read through it).
        for (const auto& [file, offset] : {std::pair{path, 4096}, std::pair{path + "-wal", 0}}) {
            std::fstream bytes(file, std::ios::binary | std::ios::in | std::ios::out);
            bytes.seekp(offset);
            bytes.write(std::string(64, '\x5a').data(), 64);
            ASSERT_TRUE(bytes.good()) << file;
        }
        disk.heal();
        store->SetInt("Laps", 3);
        store->flush();
        EXPECT_TRUE(store->saving());
        EXPECT_THAT(store->takeNotices(),
                    ElementsAre(kFullNotice, HasSubstr("was kept as " + path + ".corrupt-"), kAgainNotice));
    }
    expectProgress(path);
    auto store = openStore(path);
    EXPECT_EQ(store->GetInt("Cash"), 4145);
    EXPECT_EQ(store->GetInt("locked5"), 1);
    EXPECT_EQ(store->GetInt("ecu5"), 2);
    EXPECT_EQ(store->GetString("licensepl"), "GD 555");
    EXPECT_EQ(store->GetInt("Laps"), 3);
}

// ---- a commit cut short --------------------------------------------------------------------------

// Without killing anything: the disk fills at each write of a batch's commit in turn (and of the
// checkpoint after it), and the batch is then on disk whole or not at all.
TEST(FullMidCommit, ABatchIsNeverHalfOnDisk) {
    constexpr int kKeys = 40;
    auto writeBatch = [](SaveStore& store) {
        store.batch([&] {
            for (int i = 0; i < kKeys; ++i)
                store.SetString("part" + std::to_string(i), std::string(300, 'p'));
        });
    };
    // How many writes the batch and its checkpoint take on a healthy disk.
    std::uint64_t writes = 0;
    {
        TempDir dir;
        FailingVfs disk;
        auto store = openStore(dir.file("save.db"));
        saveProgress(*store);
        const std::uint64_t before = disk.writesPassed();
        writeBatch(*store);
        store->flush();
        writes = disk.writesPassed() - before;
    }
    ASSERT_GT(writes, 4u);

    int whole = 0;
    int absent = 0;
    for (std::uint64_t cut = 0; cut <= writes; ++cut) {
        for (const bool torn : {false, true}) {
            SCOPED_TRACE("refused from write " + std::to_string(cut) + (torn ? ", torn" : ""));
            TempDir dir;
            FailingVfs disk;
            const std::string path = dir.file("save.db");
            {
                auto store = openStore(path);
                saveProgress(*store);
                disk.fill({SQLITE_FULL, 0, torn, FaultFiles::All, static_cast<int>(cut)});
                writeBatch(*store);
                store->flush();
            }  // ends while full: no retry can finish what the cut began
            disk.heal();
            expectProgress(path);
            auto store = openStore(path);
            int found = 0;
            for (int i = 0; i < kKeys; ++i)
                found += store->GetString("part" + std::to_string(i), "none") != "none";
            EXPECT_TRUE(found == 0 || found == kKeys) << found << " of " << kKeys << " keys on disk";
            whole += found == kKeys;
            absent += found == 0;
        }
    }
    EXPECT_GT(absent, 0) << "no cut fell inside the commit";
    EXPECT_GT(whole, 0) << "no cut fell after the commit";
}

// ---- stalled disk ------------------------------------------------------------------------------

TEST(StalledDisk, TheGameHandsWritesOverWithoutWaitingAndTheyAllLandOnRelease) {
    constexpr int kLaps = 2000;
    TempDir dir;
    FailingVfs disk;
    const std::string path = dir.file("save.db");
    {
        auto store = openStore(path);
        saveProgress(*store);
        disk.stall();
        store->SetInt("Cash", 12845);
        // Not an ASSERT: leaving now would close the store, whose last flush waits for the disk.
        EXPECT_TRUE(disk.waitUntilStalled(30s)) << "the writer never reached the disk";

        // On its own thread so that a write blocking behind the disk fails the test, not hangs it.
        auto play = std::async(std::launch::async, [&] {
            for (int i = 0; i < kLaps; ++i) {
                store->SetInt("Lap" + std::to_string(i), i);
                if (i % 100 == 0) store->batch([&] { store->SetInt("Cash", 12845 + i); });
            }
        });
        const bool handedOver = play.wait_for(60s) == std::future_status::ready;
        EXPECT_TRUE(handedOver) << "a write waited for the stalled disk";
        EXPECT_TRUE(store->saving()) << "a slow disk is not a failing one";
        EXPECT_EQ(store->GetInt("Lap" + std::to_string(kLaps - 1)), kLaps - 1);

        disk.release();
        play.get();
        store->flush();
        EXPECT_TRUE(store->saving());
        EXPECT_THAT(store->takeNotices(), ElementsAre());
    }
    expectProgress(path);
    auto store = openStore(path);
    EXPECT_EQ(store->GetInt("Cash"), 12845 + (kLaps - 1) / 100 * 100);
    for (int i = 0; i < kLaps; ++i) ASSERT_EQ(store->GetInt("Lap" + std::to_string(i), -1), i) << i;
}

// What a scene load does: it waits a frame at most, and the game goes on whether the save landed
// or not. Only a stall is a delay; the player hears of it once, however many loads meet it.
TEST(StalledDisk, AFlushWithALimitGivesUpTellsThePlayerOncePerStallAndKnowsWhatWaits) {
    TempDir dir;
    FailingVfs disk;
    const std::string path = dir.file("save.db");
    {
        auto store = openStore(path);
        saveProgress(*store);
        // Generous: a healthy disk lands well within it.
        EXPECT_TRUE(store->flushFor(30s));
        EXPECT_THAT(store->unsavedKeys(), ElementsAre());

        disk.stall();
        store->SetInt("Cash", 12845);
        EXPECT_TRUE(disk.waitUntilStalled(30s)) << "the writer never reached the disk";
        store->SetInt("Laps", 3);
        for (int load = 0; load < 3; ++load) EXPECT_FALSE(store->flushFor(10ms)) << "load " << load;
        EXPECT_THAT(store->takeNotices(), ElementsAre(kDelayNotice));
        EXPECT_TRUE(store->saving()) << "a slow disk is not a failing one";
        EXPECT_THAT(store->unsavedKeys(), UnorderedElementsAre("Cash", "Laps"));

        disk.release();
        EXPECT_TRUE(store->flushFor(30s));
        EXPECT_THAT(store->unsavedKeys(), ElementsAre());
        EXPECT_THAT(store->takeNotices(), ElementsAre()) << "the disk answering is no news";

        // The disk answered in between, so this is a stall of its own.
        disk.stall();
        store->SetInt("Cash", 13345);
        EXPECT_TRUE(disk.waitUntilStalled(30s));
        EXPECT_FALSE(store->flushFor(10ms));
        EXPECT_THAT(store->takeNotices(), ElementsAre(kDelayNotice));
        EXPECT_THAT(store->unsavedKeys(), ElementsAre("Cash"));
        disk.release();
    }
    expectProgress(path);
    auto store = openStore(path);
    EXPECT_EQ(store->GetInt("Cash"), 13345);
    EXPECT_EQ(store->GetInt("Laps"), 3);
}

// A full disk answers: the flush comes back at once with nothing landed, and the notice the
// player gets is the one about failing writes, not a delay.
TEST(FullDuringPlay, AFlushWithALimitSaysNotLandedWithoutADelayNotice) {
    TempDir dir;
    FailingVfs disk;
    auto store = openStore(dir.file("save.db"));
    saveProgress(*store);
    disk.fill();
    store->SetInt("Cash", 12845);
    EXPECT_FALSE(store->flushFor(30s));
    EXPECT_THAT(store->takeNotices(), ElementsAre(kFullNotice));
    EXPECT_THAT(store->unsavedKeys(), ElementsAre("Cash"));
    disk.heal();
    EXPECT_TRUE(store->flushFor(30s));
    EXPECT_THAT(store->unsavedKeys(), ElementsAre());
}

}  // namespace
