// The game binary's command line and script file: every bad value is refused with exit 2 and a
// message that names it, without blocking and without touching the player's real save.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_process.h"

using namespace gd::test;
namespace fs = std::filesystem;

namespace {

// Every case gets a folder of its own, and the game runs as a separate process that is judged by
// its exit code, its output and the files it leaves behind.
struct CommandLine : ::testing::Test {
    fs::path dir;
    fs::path home;

    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a
        // writable string and `dir` is taken from it only afterwards.
        std::string pattern = ::testing::TempDir() + "gd_cli_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The real save would be here: no case may create it.
        home = dir / "home";
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        // Both variables lead below `dir`, so a save made by falling back on either one lands
        // where the tests can look for it and TearDown deletes it.
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("DISPLAY");
        std::ofstream(dir / "ok.gd") << "frames 2\n";
        fs::create_directories(dir / "folder.gd");
        // Opening a FIFO for reading normally blocks until a writer comes, and none ever does
        // here: the game has to find out the file's type before it waits on it.
        ASSERT_EQ(mkfifo((dir / "fifo.gd").c_str(), 0600), 0);
        // One byte over the cap, without writing 16 MiB.
        std::ofstream(dir / "big.gd").close();
        // resize_file needs an existing file, hence the empty one made just above; the length
        // becomes 16777217 bytes.
        fs::resize_file(dir / "big.gd", 16 * 1024 * 1024 + 1);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(dir, ec);
    }
    std::string at(const char* name) const { return (dir / name).string(); }
};

TEST_F(CommandLine, BadValuesAreRefusedWithExitTwoAndGoodOnesRun) {
    struct Case {
        std::vector<std::string> args;
        int code;
        // Empty for the runs that succeed: find("") matches at 0 in any output, so those rows test
        // the exit code alone.
        const char* says;  // a part of the message that must be printed
    };
    const std::string ok = at("ok.gd");
    const std::string save = at("save.db");
    // The rows sit at the edges of parsing. Zero frames is valid but -1 is not; "1e3" starts with
    // a digit yet is not a whole number; the long row of nines overflows 64 bits. "nan", "inf" and
    // "0x1" are all accepted by strtof, so a render scale that merely converts is not enough.
    // /dev/zero never ends, so reading it to the end would never return.
    const Case cases[] = {
        {{"--headless", "--frames", "3", "--save-file", save}, 0, ""},
        {{"--headless", "--script", ok}, 0, ""},
        {{"--headless", "--frames", "0", "--save-file", save}, 0, ""},
        {{"--headless", "--script", at("folder.gd")}, 2, "not a regular file"},
        {{"--headless", "--script", "/dev/zero"}, 2, "not a regular file"},
        {{"--headless", "--script", at("fifo.gd")}, 2, "not a regular file"},
        {{"--headless", "--script", at("big.gd")}, 2, "16 MiB"},
        {{"--headless", "--script", at("missing.gd")}, 2, "cannot open"},
        {{"--headless", "--script", ""}, 2, "--script needs"},
        {{"--headless", "--frames", "1", "--save-file", ""}, 2, "--save-file needs"},
        {{"--headless", "--frames", "abc"}, 2, "--frames needs"},
        {{"--headless", "--frames", "-1"}, 2, "--frames needs"},
        {{"--headless", "--frames", "1e3"}, 2, "--frames needs"},
        {{"--headless", "--frames", "99999999999999999999999"}, 2, "--frames needs"},
        {{"--headless", "--frames", ""}, 2, "--frames needs"},
        {{"--headless", "--frames"}, 2, "--frames needs"},
        {{"--headless", "--frames", "1", "--render-scale", "nan"}, 2, "--render-scale needs"},
        {{"--headless", "--frames", "1", "--render-scale", "inf"}, 2, "--render-scale needs"},
        {{"--headless", "--frames", "1", "--render-scale", "0x1"}, 2, "--render-scale needs"},
        {{"--headless", "--frames", "1", "--render-scale", "0.4"}, 2, "--render-scale needs"},
        {{"--headless", "--frames", "1", "--size", "99999999999x720"}, 2, "--size needs"},
        {{"--headless", "--ads", "elsewhere"}, 2, "--ads takes"},
        {{"--bogus"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{gameBinary()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown;
        // The quotes keep an empty argument visible in the trace, as ''.
        for (const auto& a : c.args) shown += "'" + a + "' ";
        SCOPED_TRACE(shown);
        const GameExit run = runGame(args, at("log.txt"), std::chrono::seconds(10));
        EXPECT_FALSE(run.timedOut) << "the game blocked or never stopped";
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // The row running ok.gd names no save file and still exits 0, so this also shows that a
    // scripted run leaves nothing at the default place.
    EXPECT_FALSE(fs::exists(home / "data" / "garage-drive" / "save.db"))
        << "a run fell back to the real save";
}

// A typo in --save-file must not move or change the file it names, in a window or headless.
TEST_F(CommandLine, ASaveFileThatIsNotASaveIsRefusedAndLeftAsItWas) {
    // The folder holds nothing but the notes, and the log goes to `dir` outside it, so any extra
    // entry in the listing below comes from the game.
    const fs::path folder = dir / "papers";
    fs::create_directories(folder);
    const fs::path notes = folder / "notes.txt";
    std::ofstream(notes) << "milk\neggs\n";
    for (const char* mode : {"--headless", "--windowed"}) {
        SCOPED_TRACE(mode);
        const GameExit run =
            runGame({gameBinary(), mode, "--frames", "1", "--save-file", notes.string()}, at("log.txt"));
        EXPECT_EQ(run.code, 2) << run.output;
        EXPECT_NE(run.output.find(notes.string() + " is not a save file of this game"), std::string::npos)
            << run.output;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        // Catches a rename, a backup copy or a side file; the text is compared separately because
        // a rewrite in place would keep the name.
        EXPECT_EQ(files, std::vector<fs::path>{notes});
        std::ifstream in(notes);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == "milk\neggs\n")
            << "its text changed";
    }
}

// A user with no passwd entry: with no HOME either, nothing says where the real save belongs.
constexpr uid_t kUnknownUser = 4242;

TEST_F(CommandLine, WithNoHomeAndNoAbsoluteXdgDataHomeTheGameNeedsASaveFile) {
    // A passwd entry could supply a home folder even with HOME unset, and the refusals expected
    // below would no longer follow.
    if (getpwuid(kUnknownUser)) GTEST_SKIP() << "uid " << kUnknownUser << " has a passwd entry here";
    const std::string unknown = std::to_string(kUnknownUser);
    // unshare maps the current user to this uid inside a new user namespace, so the game sees an
    // unknown user without the test needing root.
    const std::vector<std::string> asUnknownUser{"/usr/bin/unshare", "--user", "--map-user=" + unknown,
                                                 "--map-group=" + unknown};
    std::vector<std::string> probe = asUnknownUser;
    probe.push_back("/bin/true");
    // Kernels and containers may forbid user namespaces, so a harmless command tries the same
    // prefix first; otherwise unshare's own failure would look like the game's.
    if (runGame(probe, at("probe.txt")).code != 0) GTEST_SKIP() << "no user namespace can be made here";

    const fs::path cwd = dir / "cwd";
    struct Case {
        const char* xdg;  // XDG_DATA_HOME; null: unset
        std::vector<std::string> args;
        int code;
    };
    const std::string save = at("save.db");
    // A relative or empty XDG_DATA_HOME counts as unset, as the XDG base directory rules have it.
    // The last two rows show what still runs without a home: a script, or a save file named
    // outright.
    const Case cases[] = {
        {nullptr, {"--headless", "--frames", "1"}, 2},
        {"relative", {"--headless", "--frames", "1"}, 2},
        {"", {"--headless", "--frames", "1"}, 2},
        {nullptr, {"--frames", "1"}, 2},
        {nullptr, {"--headless", "--script", at("ok.gd")}, 0},
        {nullptr, {"--headless", "--frames", "1", "--save-file", save}, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(cwd);
        fs::create_directories(cwd);
        std::vector<std::string> args = asUnknownUser;
        // The fixture has set both variables, so env removes them for the child alone. Its options
        // must come first, then the optional assignment, then the program.
        args.insert(args.end(), {"/usr/bin/env", "-C", cwd.string(), "-u", "HOME", "-u", "XDG_DATA_HOME"});
        // Null adds no assignment, while "" adds "XDG_DATA_HOME=", which is set but empty: two
        // different cases for the game.
        if (c.xdg) args.push_back(std::string("XDG_DATA_HOME=") + c.xdg);
        args.push_back(gameBinary());
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown = std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)");
        for (const auto& a : c.args) shown += " '" + a + "'";
        SCOPED_TRACE(shown);
        const GameExit run = runGame(args, at("log.txt"), std::chrono::seconds(10));
        EXPECT_EQ(run.code, c.code) << run.output;
        if (c.code == 2) {
            // The refusal has to name both remedies, the variable and the option.
            EXPECT_NE(run.output.find("XDG_DATA_HOME"), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("--save-file"), std::string::npos) << run.output;
        }
        // Taking "relative" at its word would create a folder of that name here; the folder is
        // made anew for each row, so nothing carries over from an earlier one.
        EXPECT_TRUE(fs::is_empty(cwd)) << "a save was made in the current folder";
    }
}

}  // namespace
