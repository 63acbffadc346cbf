// A run that could not open the save for writing never writes over it: a second copy of the
// game on the same save, and a save whose folder is read-only when the game starts and becomes
// writable while it runs. Each says so to the player and leaves the save as it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_process.h"

using namespace gd::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

template <class Pred>
bool waitFor(Pred done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Long enough for a run that kept unsaved writes to retry them once the save is writable.
constexpr auto kWhileWritable = 1500ms;

// The user the game runs as: as root, read-only folders would not stop it, so it drops to nobody.
constexpr uid_t kNobody = 65534;

struct SaveAccess : ::testing::Test {
    fs::path dir;
    fs::path save;

    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "gd_access_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        save = dir / "saves" / "save.db";
        fs::create_directories(save.parent_path());
        if (geteuid() == 0) {
            ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chown(save.parent_path().c_str(), kNobody, kNobody), 0);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("DISPLAY");  // a message box has nowhere to open, so it goes to the terminal
        script("setup.gd", "set Cash int 12345\nset locked3 int 1\n");
        ASSERT_EQ(game({"--headless", "--script", file("setup.gd"), "--save-file", save}, "setup.log")
                      ->wait(20s)
                      .code,
                  0);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(save.parent_path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    void script(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        if (geteuid() == 0) chown((dir / name).c_str(), kNobody, kNobody);
    }
    // The game as an ordinary user.
    std::unique_ptr<GameProcess> game(std::vector<std::string> args, const std::string& log) const {
        std::vector<std::string> all;
        if (geteuid() == 0) all = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        all.push_back(gameBinary());
        all.insert(all.end(), args.begin(), args.end());
        return std::make_unique<GameProcess>(all, file(log));
    }
    // What the save holds now, read by a fresh run of the game.
    void expectSaveUnchanged() const {
        script("check.gd", "expect Cash int 12345\nexpect locked3 int 1\n");
        const GameExit run =
            game({"--headless", "--script", file("check.gd"), "--save-file", save}, "check.log")->wait(20s);
        EXPECT_EQ(run.code, 0) << run.output;
    }
};

TEST_F(SaveAccess, ASecondCopyNeitherReadsNorWritesTheSaveTheFirstHolds) {
    auto first = game({"--headless", "--frames", "100000000", "--save-file", save}, "first.log");
    // A save in WAL mode has its log beside it while a copy holds it open.
    ASSERT_TRUE(waitFor([&] { return fs::exists(save.string() + "-wal"); }, 10s)) << first->output();

    // A window cannot play on it: the player is told, and the game leaves.
    const GameExit window = game({"--save-file", save, "--frames", "5"}, "window.log")->wait(20s);
    EXPECT_EQ(window.code, 1) << window.output;
    EXPECT_NE(window.output.find("Another copy of Garage Drive is already playing on this save"),
              std::string::npos)
        << window.output;

    // Headless plays on a throw-away store, on past the moment the first copy lets go.
    script("second.gd",
           "frames 1\n"
           "expect-notice \"Another copy of the game is using your save\"\n"
           "call Cash Add500\n"
           "wait 1000000\n");
    auto second = game({"--headless", "--script", file("second.gd"), "--save-file", save}, "second.log");
    ASSERT_TRUE(second->waitForOutput("throw-away", 10s)) << second->output();
    first->signal(SIGINT);
    const GameExit firstExit = first->wait(20s);
    EXPECT_EQ(firstExit.code, 0) << firstExit.output;
    std::this_thread::sleep_for(kWhileWritable);
    EXPECT_TRUE(second->wait(0ms).timedOut) << "it played until stopped: " << second->output();
    expectSaveUnchanged();
}

TEST_F(SaveAccess, AReadOnlySaveOrFolderStaysReadOnlyForTheWholeRun) {
    script("play.gd",
           "frames 1\n"
           "expect Cash int 12345\n"
           "expect-notice \"Your save can only be read\"\n"
           "call Cash Add500\n"
           "wait 1000000\n");
    struct Run {
        std::vector<std::string> args;
        bool scripted;  // stopped by a kill while it plays, rather than as Ctrl+C does
        bool fileOnly;  // the save itself is read-only, in a writable folder
    };
    const Run runs[] = {
        {{"--headless", "--script", file("play.gd"), "--save-file", save}, true, false},
        {{"--headless", "--frames", "100000000", "--save-file", save}, false, false},
        {{"--headless", "--script", file("play.gd"), "--save-file", save}, true, true},
    };
    const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.args[1] + (r.fileOnly ? " on a read-only file" : " in a read-only folder"));
        const fs::path readOnly = r.fileOnly ? save : save.parent_path();
        fs::permissions(readOnly, writable, fs::perm_options::remove);
        auto run = game(r.args, "run.log");
        ASSERT_TRUE(run->waitForOutput("Your save can only be read", 10s)) << run->output();
        fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
        std::this_thread::sleep_for(kWhileWritable);
        if (r.scripted) {
            EXPECT_TRUE(run->wait(0ms).timedOut) << "it played until stopped: " << run->output();
        } else {
            run->signal(SIGINT);
            const GameExit end = run->wait(20s);
            EXPECT_EQ(end.code, 0) << end.output;
        }
        expectSaveUnchanged();
    }
}

// The full-disk run's shell steps ($1 the test's folder, $2 the game). A set-up step this machine
// may not allow (the namespace, the tmpfs, filling it) prints "gd-skip:" and stops; only the
// game's own steps can fail the test (each within 30 s, so a hang leaves no game behind).
constexpr const char* kFullDiskSteps =
    "echo gd-setup: namespace\n"
    "cd \"$1\" && mkdir d || exit 1\n"
    "mount -t tmpfs -o size=1m none d || { echo 'gd-skip: no tmpfs can be mounted here'; exit 0; }\n"
    "game=$2\n"
    "play() {\n"
    "  timeout 30 \"$game\" --headless --save-file d/save.db --script \"$1.gd\" ||\n"
    "    { echo \"gd-game: $1.gd failed ($?)\"; exit 1; }\n"
    "}\n"
    "play setup\n"
    "dd if=/dev/zero of=d/filler bs=4k 2>/dev/null\n"
    "[ \"$(stat -f -c %a d)\" = 0 ] || { echo 'gd-skip: the tmpfs did not fill up'; exit 0; }\n"
    "play full\n"
    "rm d/filler || exit 1\n"
    "play check\n"
    "echo 'gd-game: all steps passed'\n";

// A full disk, in a private mount namespace with a tiny tmpfs so nothing else fills up. Machines
// that cannot make one (a chroot, a container without CAP_SYS_ADMIN, no user namespaces) skip,
// CI included: the store's own tests fill a disk through a VFS shim in every build.
TEST(SaveOnAFullDisk, TheGameTellsThePlayerAndLosesNothingSavedBefore) {
    std::string pattern = ::testing::TempDir() + "gd_full_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "setup.gd") << "set Cash int 12345\nset locked3 int 1\n";
    // The scene load waits for the save only a frame; the script then waits for the writer, so
    // the notice is checked after the write has failed however loaded the machine is.
    std::ofstream(dir / "full.gd") << "frames 1\n"
                                      "expect Cash int 12345\n"
                                      "call Cash Add500\n"
                                      "load-scene 0\n"
                                      "save-wait\n"
                                      "frames 1\n"
                                      "expect-notice \"Progress is not being saved: the disk is full.\"\n";
    std::ofstream(dir / "check.gd") << "expect Cash int 12345\nexpect locked3 int 1\n";
    // Root makes a mount namespace; anyone else maps themselves to root in a user namespace first.
    const char* unshare = geteuid() == 0 ? "-m" : "-rm";
    const std::vector<std::string> args{"/usr/bin/unshare", unshare, "/bin/sh",    "-c",
                                        kFullDiskSteps,     "sh",    dir.string(), gameBinary()};
    const GameExit run = runGame(args, (dir / "log.txt").string(), 120s);
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Without the first line the shell never ran inside a namespace of its own.
    if (run.output.find("gd-setup: namespace") == std::string::npos)
        GTEST_SKIP() << "no private mount namespace here: " << run.output;
    if (run.output.find("gd-skip: ") != std::string::npos) GTEST_SKIP() << "set-up failed: " << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("gd-game: all steps passed"), std::string::npos) << run.output;
}

}  // namespace
