#pragma once

#include <memory>
#include <string>
#include <vector>

namespace gd {

class MainLoopQueue;

/// How an advert show ended.
enum class ShowCompletionState { Completed, Skipped, Unknown };

/// Lets the service tell whether a listener still exists. Copies (template instances) get a
/// token of their own, so a destroyed listener is simply never called.
class AdsListenerLife {
  public:
    AdsListenerLife() = default;
    AdsListenerLife(const AdsListenerLife&) {}
    AdsListenerLife& operator=(const AdsListenerLife&) { return *this; }
    virtual ~AdsListenerLife() = default;
    /// Expires when this listener is destroyed.
    std::weak_ptr<void> life() const { return m_life; }

  private:
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

/// Told how a load went.
class AdsLoadListener : public virtual AdsListenerLife {
  public:
    virtual void onAdLoaded(const std::string& /*placement*/) {}
    virtual void onAdFailedToLoad(const std::string& /*placement*/, const std::string& /*message*/) {}
};

/// Told how a show went.
class AdsShowListener : public virtual AdsListenerLife {
  public:
    virtual void onShowFailure(const std::string& /*placement*/, const std::string& /*message*/) {}
    virtual void onShowStart(const std::string& /*placement*/) {}
    virtual void onShowClick(const std::string& /*placement*/) {}
    virtual void onShowComplete(const std::string& /*placement*/, ShowCompletionState /*state*/) {}
};

/// The advert currently on screen, for whoever draws it.
struct ShownAdvert {
    std::string placement;
    double elapsed = 0.0;   ///< real seconds since it started
    double duration = 0.0;  ///< its countdown: after this long it may be closed as watched
    /// Whether the countdown has run, so the advert may be closed as watched.
    bool closable() const { return elapsed >= duration; }
};

/// A source of adverts: `local` (the game's own house advert, drawn by the window) or
/// `offline` (nothing ever loads).
class AdsProvider {
  public:
    virtual ~AdsProvider() = default;
    virtual const char* name() const = 0;
    /// Whether a load of this placement succeeds.
    virtual bool canLoad(const std::string& placement) = 0;
    /// How long a shown advert runs, in real seconds.
    virtual double duration() const { return 5.0; }
};

/// Rewarded adverts. Every callback is posted to the main loop and runs between frames; a show
/// reports complete at most once, and only after it was shown.
class AdsService {
  public:
    AdsService(MainLoopQueue& loop, std::unique_ptr<AdsProvider> provider);
    ~AdsService();

    /// `local` or `offline`; null for any other name.
    static std::unique_ptr<AdsProvider> makeProvider(const std::string& name);

    /// Harmless when repeated.
    void initialise(const std::string& gameId, bool testMode);
    /// Loads an advert for this placement kept for this listener's component alone.
    void load(const std::string& placement, AdsLoadListener& listener);
    /// Shows the advert this listener's component loaded, using it up.
    void show(const std::string& placement, AdsShowListener& listener);

    /// Advances the advert on screen by real time. It stays up until the player (or a script)
    /// ends it: a phone's advert waits for its close control too.
    void tick(double unscaledDelta);
    /// Ends the advert on screen: watched, skipped by the player, or failed while playing.
    void complete();
    void skip();
    void fail();
    /// The advert on screen, or null.
    const ShownAdvert* showing() const;

    bool initialised() const { return m_initialised; }
    const std::string& gameId() const { return m_gameId; }
    bool testMode() const { return m_testMode; }
    const char* providerName() const { return m_provider->name(); }

  private:
    struct Loaded;
    struct Show;
    void finish(ShowCompletionState state);

    MainLoopQueue& m_loop;
    std::unique_ptr<AdsProvider> m_provider;
    bool m_initialised = false;
    std::string m_gameId;
    bool m_testMode = false;
    std::vector<Loaded> m_loaded;  // one advert ready per placement and requesting component
    std::unique_ptr<Show> m_show;
};

}  // namespace gd
