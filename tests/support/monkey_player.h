#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/types.h"
#include "support/game_harness.h"

namespace gd::test {

/// The first broken rule of a monkey run, with what it takes to replay it.
struct MonkeyFinding {
    std::uint64_t seed = 0;
    long press = 0;     ///< the press (0-based) during or after which the rule broke
    long frame = 0;     ///< frames played since the run began
    std::string rule;   ///< what was broken, in words
    std::string trail;  ///< the last script lines of the current save, oldest first
};

/// A random player of the real game, headless: presses and holds the controls a player can reach,
/// taps keys, types, drives, jumps between car slots, calls the wallet, watches the adverts and
/// loads both scenes, and checks after every frame that the money adds up, that no car is owned
/// unpaid, that winter is chosen only once its advert was watched and that the garage shows one
/// car's controls. The same seed plays the same game.
class MonkeyPlayer {
  public:
    /// What watching one of the game's adverts earns.
    enum class Reward { FreeCash, Vehicle2, Winter };

    /// Whether the monkey knows the advert this operation asks for and what it pays.
    static bool knowsAdvert(const std::string& op);

    explicit MonkeyPlayer(std::uint64_t seed);
    ~MonkeyPlayer();

    /// Plays `presses` more presses; stops at the first broken rule and returns it.
    std::optional<MonkeyFinding> play(long presses);

    long presses() const { return m_press; }
    long frames() const { return m_frame; }
    long saves() const { return m_saves; }
    long sceneLoads() const { return m_loads; }
    /// Adverts shown at the monkey's request, of one kind.
    long adverts(Reward r) const { return m_adverts[static_cast<std::size_t>(r)]; }

    /// Presses each save plays before the monkey starts over on a new random save.
    long pressesPerSave = 400;
    /// Runs once after each press's line, before its check: a way to plant a fault.
    std::function<void(Game&, long press)> afterPress;

  private:
    void newSave();
    void act();
    void actInGarage();
    void actInGameplay();
    void actOnAdvert();
    void payReward(Reward reward);
    void pressShownControl(bool inGarage);
    void holdShownControl();
    void typeIntoShownField();
    void tapKey(const std::string& key);
    void callWallet();
    void run(const std::string& line, const std::vector<std::string>& ops = {});
    void noteAdvert(const std::string& line, const std::vector<std::string>& ops);
    void applyBindings(const std::vector<Binding>& bindings, std::vector<std::string>& ops);
    void applyOperation(const std::string& op);
    void applyShopOperation(const std::string& op);
    void applySeasonOperation(const std::string& op);
    void watchCameras();
    void check();
    void checkGarage();
    void checkSeasons();
    void fail(const std::string& rule);
    bool chance(unsigned percent) { return m_rng() % 100 < percent; }
    std::uint64_t pick(std::uint64_t n) { return m_rng() % n; }

    std::uint64_t m_seed;
    std::mt19937_64 m_rng;
    std::unique_ptr<Game> m_game;
    long m_press = 0;
    long m_frame = 0;
    long m_saves = 0;
    long m_loads = 0;
    long m_saveEnds = 0;
    std::array<long, 3> m_adverts{};
    std::optional<MonkeyFinding> m_finding;
    std::deque<std::string> m_trail;

    // The ledger: what the wallet must hold and which cars are owned, from what ran.
    std::int32_t m_money = 0;
    std::int64_t m_earned = 0;
    std::int64_t m_paid = 0;
    std::int32_t m_startMoney = 0;
    std::array<bool, 14> m_owned{};
    bool m_freeCashPaid = false;
    bool m_winterUnlocked = false;
    int m_season = 0;                 // 0 never chosen, 1 summer, 2 winter
    std::optional<Reward> m_pending;  // the advert on screen, by what it pays
};

}  // namespace gd::test
