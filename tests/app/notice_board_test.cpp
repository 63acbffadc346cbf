// What the player is told about the save: new notices for a while, a standing line while nothing
// is saved, and scripts that can check both.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/notice_board.h"
#include "fake_store.h"
#include "support/game_harness.h"

using namespace gd;
using namespace gd::test;

namespace {

TEST(NoticeBoard, ANoticeShowsForItsTimeAndTheStandingLineForAsLongAsNothingIsSaved) {
    auto [store, state] = fakeStore();
    std::ostringstream log;
    NoticeBoard board(log);
    state->notices = {"Your saved game could not be read. It was kept as /x/save.db.corrupt-1."};
    board.watch(*store, 0.0);
    EXPECT_TRUE(board.shows("kept as /x/save.db.corrupt-1"));
    EXPECT_NE(log.str().find("kept as /x/save.db.corrupt-1"), std::string::npos)
        << "the terminal hears it too";
    // The fake hands over its notices once and is then empty, so this second watch does not renew
    // the first notice. The two calls pin the end of its time: still shown 0.1 s before
    // `kShowSeconds`, gone at exactly `kShowSeconds`.
    board.watch(*store, NoticeBoard::kShowSeconds - 0.1);
    EXPECT_TRUE(board.shows("kept as"));
    board.watch(*store, NoticeBoard::kShowSeconds);
    EXPECT_TRUE(board.shown().empty());

    struct Case {
        SaveAccess access;
        bool saving;
        const char* standing;  // empty: nothing stands
    };
    // Read-only access outranks the saving flag: it gives the same line whether `saving` is true
    // or false.
    const Case cases[] = {
        {SaveAccess::ReadWrite, false, "not being saved"}, {SaveAccess::ReadWrite, true, ""},
        {SaveAccess::ReadOnly, true, "can only be read"},  {SaveAccess::ReadOnly, false, "can only be read"},
        {SaveAccess::InUse, false, "Another copy"},
    };
    double now = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standing);
        state->access = c.access;
        state->saving = c.saving;
        board.watch(*store, now += 60.0);
        if (*c.standing) {
            ASSERT_EQ(board.shown().size(), 1u);
            EXPECT_TRUE(board.shows(c.standing)) << board.shown()[0];
        } else {
            EXPECT_TRUE(board.shown().empty());
        }
    }
    // The fake still says InUse and not saving, so a standing line is due; comparing the whole
    // list proves that the kept line replaces it instead of joining it.
    board.keep("a throw-away save");
    board.watch(*store, now += 60.0);
    EXPECT_EQ(board.shown(), std::vector<std::string>{"a throw-away save"}) << "a kept line wins";
}

TEST(NoticeBoard, ItsDrawingStaysInsideSmallAndLargeWindows) {
    auto [store, state] = fakeStore();
    std::ostringstream log;
    NoticeBoard board(log);
    state->saving = false;
    state->notices = {
        std::string("Your saved game could not be read. It was kept as ") +
            "/home/a-player-with-a-long-name/.local/share/garage-drive/save.db.corrupt-20261224T132008Z" +
            " and a new save was started.",
        "Progress is not being saved: the disk is full."};
    // Sixty two-byte characters in one word: a cut must not split one.
    std::string accented = "Kept as /home/";
    // Each pass adds the two UTF-8 bytes of one character, 120 bytes in all with no space between,
    // so the text can only be wrapped by cutting inside the word.
    for (int i = 0; i < 60; ++i) accented += "\xC3\xA9";
    state->notices.push_back(accented + ".db");
    board.watch(*store, 0.0);
    for (const glm::vec2 size : {glm::vec2(640, 360), glm::vec2(1280, 720), glm::vec2(1920, 1080)}) {
        SCOPED_TRACE(size.x);
        const auto commands = board.draw(size);
        // Three notices plus the standing line for `saving` = false make the four panels; at two
        // commands or more each, that is at least 4 x 2 = 8.
        ASSERT_GE(commands.size(), 8u) << "four panels, one line or more each";
        for (const auto& c : commands) {
            EXPECT_GE(c.rect.x, 0.0f);
            EXPECT_LE(c.rect.x + c.rect.z, size.x);
            EXPECT_LE(c.rect.y + c.rect.w, size.y);
            // A line must fit its rectangle at the font's widest average glyph.
            EXPECT_LE(c.text.size() * c.style.fontSize * 0.56f, c.rect.z + 1.0f) << c.text;
            // UTF-8 continuation bytes have the top bits 10. A cut after 0xC3 would start the next
            // line with 0xA9, and 0xA9 & 0xC0 is 0x80.
            const bool midCharacter =
                !c.text.empty() && (static_cast<unsigned char>(c.text[0]) & 0xC0) == 0x80;
            EXPECT_FALSE(midCharacter) << c.text;
        }
    }
}

TEST(NoticeBoard, ScriptsCheckWhatIsShown) {
    auto [store, state] = fakeStore();
    // The store moves into the game, but `state` is shared with its backend, so the test can still
    // steer it.
    Game game(std::move(store));
    NoticeBoard board(game.err);
    game.runner.notices = &board;
    game.open(0);
    state->notices = {"Your saved game could not be read. It was kept as /x/save.db.corrupt-1."};
    EXPECT_EQ(game.script("frames 1\nexpect-notice \"It was kept as /x/save.db.corrupt-1\""), 0)
        << game.err.str();
    EXPECT_EQ(game.script("expect-notice \"disk is full\""), 1);
    EXPECT_NE(game.err.str().find("shown:\n    Your saved game"), std::string::npos) << game.err.str();
    // The fake still reports ReadWrite and saving, so no standing line takes the place of the
    // expired notice and the board is empty.
    EXPECT_EQ(game.script("wait 8.5\nexpect-notice \"kept as\""), 1) << "gone after its time";
    EXPECT_NE(game.err.str().find("none is shown"), std::string::npos) << game.err.str();
    state->access = SaveAccess::ReadOnly;
    // The 60 s wait tells a standing line from a notice, which would have gone by then.
    EXPECT_EQ(game.script("frames 1\nwait 60\nexpect-notice \"can only be read\""), 0) << game.err.str();
}

}  // namespace
