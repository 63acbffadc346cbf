/*
 * Drives the advert service through its public calls with a listener that writes down what it
 * hears. Load, show, complete and skip change the service's state at once, but their callbacks
 * wait in a main-loop queue, so a test acts first, then drains the queue and compares the record.
 * A show needs an advert loaded earlier for the same listener, and uses it up. The tests cover the
 * provider that plays local adverts, the one that refuses each request, and listeners destroyed
 * while callbacks are still queued.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"

using namespace gd;

namespace {

// Turns each callback into one line of text, so a whole exchange, order included, can be compared
// as a list. The second string of the failure callbacks is dropped, which keeps the tests
// independent of its wording.
struct Listener : AdsLoadListener, AdsShowListener {
    std::vector<std::string> heard;
    void onAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
    void onAdFailedToLoad(const std::string& p, const std::string&) override {
        heard.push_back("load-failed " + p);
    }
    void onShowFailure(const std::string& p, const std::string&) override {
        heard.push_back("show-failed " + p);
    }
    void onShowStart(const std::string& p) override { heard.push_back("start " + p); }
    void onShowComplete(const std::string& p, ShowCompletionState s) override {
        heard.push_back(std::string(s == ShowCompletionState::Completed ? "completed " : "skipped ") + p);
    }
};

struct Ads : ::testing::Test {
    // Members are destroyed in reverse order: the listener first, then the service, then the
    // queue, so the queue handed to the service outlives it.
    MainLoopQueue loop;
    std::unique_ptr<AdsService> ads;
    Listener l;
    // Must run first in each test, since the service pointer is null until then.
    void use(const char* provider) {
        ads = std::make_unique<AdsService>(loop, AdsService::makeProvider(provider));
    }
    // Delivers what is queued and empties the record in the same step, so the next call returns
    // just the callbacks that came after this one.
    std::vector<std::string> between() {
        loop.drain();
        return std::exchange(l.heard, {});
    }
};

}  // namespace

TEST_F(Ads, LocalAdvertLoadsShowsAndCompletesOnceOnTheMainLoop) {
    use("local");
    ads->initialise("game", false);
    ads->initialise("other", true);  // later calls are harmless
    EXPECT_EQ(ads->gameId(), "game");
    ads->load("rewardedVideo", l);
    EXPECT_TRUE(l.heard.empty()) << "callbacks wait for the main loop";
    EXPECT_EQ(between(), (std::vector<std::string>{"loaded rewardedVideo"}));
    ads->show("rewardedVideo", l);
    // The advert counts as showing as soon as show returns, before the queued start callback has
    // been delivered.
    ASSERT_NE(ads->showing(), nullptr);
    ads->complete();
    // The show has ended but nothing has been drained yet, so these two extra calls must not queue
    // a second ending.
    ads->complete();
    ads->skip();
    EXPECT_EQ(between(), (std::vector<std::string>{"start rewardedVideo", "completed rewardedVideo"}));
    EXPECT_EQ(ads->showing(), nullptr);
}

TEST_F(Ads, SkippedTimedOutAndUnloadedShows) {
    use("local");
    ads->load("rewardedVideo", l);
    // Showing straight after loading works although the loaded callback is still queued: readiness
    // does not depend on the listener having been told.
    ads->show("rewardedVideo", l);
    ads->skip();
    EXPECT_EQ(between().back(), "skipped rewardedVideo");

    // The loaded advert was used up: a second show fails and never completes.
    ads->show("rewardedVideo", l);
    EXPECT_EQ(ads->showing(), nullptr);
    EXPECT_EQ(between(), (std::vector<std::string>{"show-failed rewardedVideo"}));

    ads->load("rewardedVideo", l);
    ads->show("rewardedVideo", l);
    ads->tick(1.0);
    ASSERT_NE(ads->showing(), nullptr);
    EXPECT_FALSE(ads->showing()->closable()) << "the countdown is still running";
    // Six seconds in frame-sized steps, seven with the tick above, carry the advert past its
    // countdown.
    for (int i = 0; i < 60 * 6; ++i) ads->tick(1.0 / 60);
    ASSERT_NE(ads->showing(), nullptr) << "an advert left running waits to be closed";
    EXPECT_TRUE(ads->showing()->closable());
    EXPECT_EQ(between().back(), "start rewardedVideo") << "nothing completes by itself";
}

TEST_F(Ads, OfflineProviderNeverLoadsShowsOrCompletes) {
    use("offline");
    ads->load("rewardedVideo", l);
    ads->show("rewardedVideo", l);
    // With no show running this must add nothing, so the list below holds the two failures alone.
    ads->complete();
    EXPECT_EQ(between(),
              (std::vector<std::string>{"load-failed rewardedVideo", "show-failed rewardedVideo"}));
}

TEST_F(Ads, ListenerDestroyedBeforeTheCallbackIsNotCalled) {
    // Counts starts and endings through a pointer to a counter outside the object, so the total
    // can still be read once the listener is gone.
    struct Counting : AdsLoadListener, AdsShowListener {
        int* calls;
        explicit Counting(int* c) : calls(c) {}
        void onShowStart(const std::string&) override { ++*calls; }
        void onShowComplete(const std::string&, ShowCompletionState) override { ++*calls; }
    };
    use("local");
    int calls = 0;
    auto gone = std::make_unique<Counting>(&calls);
    ads->load("rewardedVideo", *gone);
    ads->show("rewardedVideo", *gone);
    ads->complete();
    // A start and an ending are queued at this point; delivering them would make the count 2.
    gone.reset();
    loop.drain();
    EXPECT_EQ(calls, 0);

    // A copy (a template instance) has a life of its own: destroying it spares the original.
    Counting original(&calls);
    auto copy = std::make_unique<Counting>(original);
    ads->load("rewardedVideo", original);
    ads->show("rewardedVideo", original);
    copy.reset();
    loop.drain();
    // Just the start is counted, as this show is never ended. A count of 0 would mean that
    // destroying the copy had silenced the original.
    EXPECT_EQ(calls, 1);
}

TEST(AdsProvider, UnknownNameGivesNoProvider) { EXPECT_EQ(AdsService::makeProvider("network"), nullptr); }

TEST_F(Ads, EachListenerKeepsAnAdvertOfItsOwnForOnePlacement) {
    use("local");
    Listener other;
    ads->load("rewardedVideo", l);
    ads->load("rewardedVideo", other);
    // Whichever is shown first, the other's advert is still there.
    ads->show("rewardedVideo", other);
    ads->complete();
    ads->show("rewardedVideo", l);
    ASSERT_NE(ads->showing(), nullptr) << "the first show took the other listener's advert";
    ads->skip();
    EXPECT_EQ(between(), (std::vector<std::string>{"loaded rewardedVideo", "start rewardedVideo",
                                                   "skipped rewardedVideo"}));
    loop.drain();
    // Draining with between() empties the fixture listener's record alone, so this one still holds
    // its full history.
    EXPECT_EQ(other.heard, (std::vector<std::string>{"loaded rewardedVideo", "start rewardedVideo",
                                                     "completed rewardedVideo"}));
    // Each listener's advert is used up by its own show.
    ads->show("rewardedVideo", other);
    EXPECT_EQ(ads->showing(), nullptr);
}
