// Writes of deferrable keys wait for company, and only those: judged by what a killed run leaves
// on disk, since a kill is what a deferral risks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "platform/store/save_store.h"
#include "platform/store/sqlite_backend.h"
#include "temp_dir.h"

using namespace gd;
using namespace std::chrono_literals;
using gd::testing_support::TempDir;

namespace {

constexpr const char* kOdometer = "distance";

struct DeferralCase {
    std::string name;
    std::chrono::milliseconds deferral;
    std::function<void(SaveStore&)> play;  // after the odometer's writes
    bool waitForCommit;                    // else the writer only gets turns before the kill
    float distance;                        // what the next run reads (-1: nothing saved)
    int cash;                              // likewise
};

void PrintTo(const DeferralCase& c, std::ostream* out) { *out << c.name; }

// Plays the case in a child that is then killed (no close, no flush), and opens what it left.
std::unique_ptr<SaveStore> playThenKill(const std::string& path, const DeferralCase& c) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        SqliteOptions options;
        options.deferrableKeys = {kOdometer};
        options.deferral = c.deferral;
        auto backend = std::make_unique<SqliteBackend>(path, options);
        const SqliteBackend* writer = backend.get();
        SaveStore store(std::move(backend));
        for (int step = 1; step <= 3; ++step) store.SetFloat(kOdometer, static_cast<float>(step));
        c.play(store);
        // Not a timing check: a generous bound on a commit that must come, or plenty of turns
        // for one that must not.
        const int turns = c.waitForCommit ? 30000 : 200;
        for (int i = 0; i < turns && writer->commitsDone() == 0; ++i) std::this_thread::sleep_for(1ms);
        _exit(writer->commitsDone() > 0 || !c.waitForCommit ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the awaited commit never came";
    return SaveStore::openFile(path);
}

class StoreDeferral : public ::testing::TestWithParam<DeferralCase> {};

TEST_P(StoreDeferral, AKilledRunLeavesWhatWasCommitted) {
    const DeferralCase& c = GetParam();
    TempDir dir;
    auto next = playThenKill(dir.file("save.db"), c);
    EXPECT_EQ(next->GetFloat(kOdometer, -1.0f), c.distance);
    EXPECT_EQ(next->GetInt("Cash", -1), c.cash);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, StoreDeferral,
    ::testing::Values(
        // The trade the game makes: a kill within the deferral loses the odometer's last steps.
        DeferralCase{"OdometerAloneWaits", 1h, [](SaveStore&) {}, false, -1.0f, -1},
        DeferralCase{"UntilTheDeferralRunsOut", 20ms, [](SaveStore&) {}, true, 3.0f, -1},
        DeferralCase{"AnyOtherWriteTakesItAlong", 1h, [](SaveStore& s) { s.SetInt("Cash", 500); }, true, 3.0f,
                     500},
        DeferralCase{"ABatchWithAnotherKeyToo", 1h,
                     [](SaveStore& s) {
                         s.batch([&] {
                             s.SetFloat(kOdometer, 4.0f);
                             s.SetInt("Cash", 500);
                         });
                     },
                     true, 4.0f, 500},
        DeferralCase{"CommitNow", 1h, [](SaveStore& s) { s.commitNow(); }, true, 3.0f, -1},
        DeferralCase{"Flush", 1h, [](SaveStore& s) { s.flush(); }, true, 3.0f, -1}),
    [](const auto& info) { return info.param.name; });

// Closing is the game's exit: whatever waits goes to disk then.
TEST(StoreDeferral, ClosingCommitsWhatWaits) {
    TempDir dir;
    const std::string path = dir.file("save.db");
    {
        SqliteOptions options;
        options.deferrableKeys = {kOdometer};
        options.deferral = 1h;
        auto store = SaveStore::openFile(path, options);
        store->SetFloat(kOdometer, 7.5f);
    }
    EXPECT_EQ(SaveStore::openFile(path)->GetFloat(kOdometer), 7.5f);
}

}  // namespace
