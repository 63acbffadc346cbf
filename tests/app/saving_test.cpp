// The game's waits for its save on a disk that stops answering: scene loads go on after a frame
// and the player is told once; leaving gives up after its limit and says what was not saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <string>

#include "app/saving.h"
#include "platform/store/failing_vfs.h"
#include "platform/store/save_store.h"
#include "platform/store/sqlite_backend.h"
#include "platform/store/temp_dir.h"
#include "scenes/game_scenes.h"
#include "support/game_harness.h"

using namespace gd;
using namespace std::chrono_literals;
using gd::test::Game;
using gd::testing_support::FailingVfs;
using gd::testing_support::TempDir;
using ::testing::ElementsAre;

namespace {

TEST(Saving, SceneLoadsOnAStalledDiskGoOnAndLeavingSaysWhatWasNotSaved) {
    TempDir dir;
    FailingVfs disk;
    Game g(SaveStore::openFile(dir.file("save.db"), gameSaveOptions()));
    saveOnSceneLoads(g.engine, *g.store);
    g.open(0);
    ASSERT_THAT(g.store->takeNotices(), ElementsAre());

    disk.stall();
    g.store->SetInt("Cash", 500);
    EXPECT_TRUE(disk.waitUntilStalled(30s)) << "the writer never reached the disk";
    g.store->SetInt("carsel", 1);
    // On its own thread so that a load waiting for the disk fails the test rather than hangs it.
    auto loads = std::async(std::launch::async, [&] {
        for (const int scene : {1, 0, 1}) g.engine.loadSceneNow(scene);
    });
    const bool wentOn = loads.wait_for(60s) == std::future_status::ready;
    EXPECT_TRUE(wentOn) << "a scene load waited for the stalled disk";
    if (wentOn) {
        EXPECT_THAT(g.store->takeNotices(), ElementsAre("Saving is delayed: the disk is not answering."))
            << "once for the stall, however many loads meet it";
        std::ostringstream err;
        EXPECT_FALSE(saveBeforeExit(*g.store, err, 50ms));
        EXPECT_EQ(err.str(),
                  "garage-drive: the disk did not answer within 0.05 s; not saved (2 keys): Cash, carsel\n");
    }

    disk.release();
    loads.get();
    std::ostringstream err;
    EXPECT_TRUE(saveBeforeExit(*g.store, err, 30s));
    EXPECT_EQ(err.str(), "");
}

// A full disk answers at once; leaving says so, and sums up a long list of keys.
TEST(Saving, LeavingWhileWritesFailSaysSoAndWhatWasNotSaved) {
    TempDir dir;
    FailingVfs disk;
    auto store = SaveStore::openFile(dir.file("save.db"), gameSaveOptions());
    disk.fill();
    for (int slot = 1; slot <= 12; ++slot) store->SetInt("locked" + std::to_string(slot), 1);
    std::ostringstream err;
    EXPECT_FALSE(saveBeforeExit(*store, err, 30s));
    EXPECT_EQ(err.str(),
              "garage-drive: writing the save is failing; not saved (12 keys): locked1, locked10, locked11, "
              "locked12, locked2, locked3, locked4, locked5, locked6, locked7 and 2 more\n");
    disk.heal();
}

}  // namespace
