/*
 * Runs rewarded adverts through load, show and end. A successful load records the placement with
 * its requester, a show spends that record and becomes the single current advert, and complete,
 * skip or fail clears it. Listeners are not called from inside these methods: each outcome is
 * queued on the main loop and dropped if its listener has gone by then.
 */
#include "platform/ads/ads_service.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace gd {

namespace {

class LocalProvider final : public AdsProvider {
  public:
    const char* name() const override { return "local"; }
    bool canLoad(const std::string&) override { return true; }
};

class OfflineProvider final : public AdsProvider {
  public:
    const char* name() const override { return "offline"; }
    bool canLoad(const std::string&) override { return false; }
};

}  // namespace

// A component's load and show listeners share one life token: it names the requester.
struct AdsService::Loaded {
    std::string placement;
    std::weak_ptr<void> requester;
    // Neither owner ordering before the other means both tokens share one owner. This comparison
    // still works after a token expires, so a dead requester is not mistaken for a live one.
    bool of(const std::string& p, const std::weak_ptr<void>& who) const {
        return placement == p && !requester.owner_before(who) && !who.owner_before(requester);
    }
};

// The listener pointer does not own its target and may be followed only while `life` has not
// expired.
struct AdsService::Show {
    ShownAdvert ad;
    AdsShowListener* listener;
    std::weak_ptr<void> life;
};

AdsService::AdsService(MainLoopQueue& loop, std::unique_ptr<AdsProvider> provider)
    : m_loop(loop), m_provider(std::move(provider)) {}

// Defined here because destroying the members needs the full Loaded and Show types, which the
// header only declares.
AdsService::~AdsService() = default;

std::unique_ptr<AdsProvider> AdsService::makeProvider(const std::string& name) {
    if (name == "local") return std::make_unique<LocalProvider>();
    if (name == "offline") return std::make_unique<OfflineProvider>();
    return nullptr;
}

void AdsService::initialise(const std::string& gameId, bool testMode) {
    // The first call wins: a later one with another id or test mode changes nothing.
    if (m_initialised) return;
    m_initialised = true;
    m_gameId = gameId;
    m_testMode = testMode;
}

// Posts a call to `fn(listener)` that runs only if the listener still exists by then.
template <class L, class Fn>
static void postTo(MainLoopQueue& loop, L& listener, Fn fn) {
    // The token is captured weakly, so a waiting callback does not make it outlive its listener.
    loop.post([life = listener.life(), l = &listener, fn = std::move(fn)] {
        if (!life.expired()) fn(*l);
    });
}

void AdsService::load(const std::string& placement, AdsLoadListener& listener) {
    if (m_provider->canLoad(placement)) {
        // Requesters gone since their load leave nothing behind to match.
        std::erase_if(m_loaded, [](const Loaded& l) { return l.requester.expired(); });
        const std::weak_ptr<void> who = listener.life();
        // Loading the same placement twice for one requester keeps a single record, yet each call
        // reports success.
        if (std::none_of(m_loaded.begin(), m_loaded.end(),
                         [&](const Loaded& l) { return l.of(placement, who); }))
            m_loaded.push_back({placement, who});
        postTo(m_loop, listener, [placement](AdsLoadListener& l) { l.onAdLoaded(placement); });
    } else {
        postTo(m_loop, listener, [placement](AdsLoadListener& l) {
            l.onAdFailedToLoad(placement, "no advert available offline");
        });
    }
}

void AdsService::show(const std::string& placement, AdsShowListener& listener) {
    const std::weak_ptr<void> who = listener.life();
    auto ready =
        std::find_if(m_loaded.begin(), m_loaded.end(), [&](const Loaded& l) { return l.of(placement, who); });
    // A refused show leaves the loaded advert in place, so the requester can try again once the
    // current one ends.
    if (m_show || ready == m_loaded.end()) {
        const std::string why = m_show ? "another advert is showing" : "no advert loaded";
        postTo(m_loop, listener, [placement, why](AdsShowListener& l) { l.onShowFailure(placement, why); });
        return;
    }
    m_loaded.erase(ready);  // one show uses the loaded advert up
    // The advert counts as showing from here on, before the queued start callback runs.
    m_show =
        std::make_unique<Show>(Show{{placement, 0.0, m_provider->duration()}, &listener, listener.life()});
    postTo(m_loop, listener, [placement](AdsShowListener& l) { l.onShowStart(placement); });
}

void AdsService::tick(double unscaledDelta) {
    if (!m_show) return;
    // Capped at the duration: 4.9 s plus 0.2 s gives exactly 5, which is enough for closable().
    m_show->ad.elapsed = std::min(m_show->ad.elapsed + unscaledDelta, m_show->ad.duration);
}

void AdsService::complete() { finish(ShowCompletionState::Completed); }
void AdsService::skip() { finish(ShowCompletionState::Skipped); }

void AdsService::fail() {
    if (!m_show) return;
    // Moving the show out clears the slot at once, so a listener may start another show from its
    // callback.
    auto show = std::move(m_show);
    const std::string placement = show->ad.placement;
    m_loop.post([life = show->life, l = show->listener, placement] {
        if (!life.expired()) l->onShowFailure(placement, "the advert stopped playing");
    });
}

void AdsService::finish(ShowCompletionState state) {
    if (!m_show) return;  // at most one completion per show
    auto show = std::move(m_show);
    const std::string placement = show->ad.placement;
    // Everything needed is copied into the callback, because the Show itself is destroyed when
    // this method returns.
    m_loop.post([life = show->life, l = show->listener, placement, state] {
        if (!life.expired()) l->onShowComplete(placement, state);
    });
}

const ShownAdvert* AdsService::showing() const { return m_show ? &m_show->ad : nullptr; }

}  // namespace gd
