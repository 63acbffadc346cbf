// The save's notices as a player sees them: drawn in the game's window over the garage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/notice_board.h"
#include "app/window_app.h"
#include "display_test.h"
#include "fake_store.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "scenes/game_scenes.h"
#include "screenshot_pixels.h"
#include "support/window_game.h"

using namespace gd;
using namespace gd::test;

namespace {

struct NoticeWindow : DisplayTest {
    std::string shot = ::testing::TempDir() + "gd_notice_" + std::to_string(::getpid()) + ".png";

    void TearDown() override { std::filesystem::remove(shot); }

    // Plays a few frames of the garage in the real window and keeps a screenshot of the last.
    void play(SaveStore& store, NoticeBoard& board) {
        WindowGame game(store);
        ASSERT_EQ(game.play("notice", "frames 5\nscreenshot \"" + shot + "\"\n", {}, &board), 0)
            << game.err.str();
    }
    // Share of the pixels in a rectangle of the screenshot (window pixels) that `is` accepts.
    template <class Pred>
    float share(glm::ivec4 r, Pred is) const {
        return pixelShare(shot, r, is);
    }
};

// The standing line's deep amber panel (not the lighter orange of the garage's sign behind it),
// and its white text.
bool isAmber(const unsigned char* p) { return p[0] > 130 && p[1] > 35 && p[1] * 2 < p[0] && p[2] < 40; }
bool isWhite(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

TEST_F(NoticeWindow, TheLineThatNothingIsSavedIsDrawnOverTheGarage) {
    // At 1280x720 the first panel spans x 230..1050 from y 144, one line high.
    const glm::ivec4 panelEdge{236, 148, 60, 24};
    const glm::ivec4 panelMiddle{430, 148, 420, 24};

    auto [readOnly, state] = fakeStore();
    state->access = SaveAccess::ReadOnly;
    std::ostringstream log;
    NoticeBoard board(log);
    play(*readOnly, board);
    EXPECT_GT(share(panelEdge, isAmber), 0.9f) << "the panel is drawn";
    EXPECT_GT(share(panelMiddle, isWhite), 0.05f) << "with its text";

    auto [saving, fine] = fakeStore();
    NoticeBoard quiet(log);
    play(*saving, quiet);
    EXPECT_LT(share(panelEdge, isAmber), 0.05f) << "nothing stands while the game saves";
}

}  // namespace
