// Kills the real game with SIGKILL in the middle of bursts of purchases and checks the save after
// each kill: the file passes `PRAGMA integrity_check`, and the balance plus what the owned cars, the
// shop purchases and the paid operations cost is the balance the burst started from.
//   bench_purchase_kill GAME KILLS [SEED]
// Each burst is a known list of steps, each one write (a car's unlock and its payment are one
// batch, and so are a shop purchase's price and its saved choice), and every step costs something
// and changes what it buys, so the state a kill leaves must be the state after exactly one prefix of
// the burst; anything else is a lost, torn or double-counted purchase.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSlots = 13;
constexpr std::int32_t kCarPrice[kSlots + 1] = {0,     0,     1000,  16000, 20000, 25000, 32000,
                                                40000, 42000, 50000, 55000, 64000, 0,     68000};
struct Paid {
    const char* op;
    std::int32_t amount;
};
constexpr Paid kPaidOps[] = {
    {"ColorPay", 100},        {"HornPay", 200},         {"UpgradeECU1", 150},    {"UpgradeECU2", 200},
    {"UpgradeECU3", 250},     {"UpgradeTurbo1", 200},   {"UpgradeTurbo2", 250},  {"UpgradeTurbo3", 300},
    {"UpgradeBrakes1", 150},  {"UpgradeBrakes2", 200},  {"UpgradeBrakes3", 250}, {"UpgradeExhaust1", 50},
    {"UpgradeExhaust2", 100}, {"UpgradeExhaust3", 150},
};
constexpr int kPaidPerBurst = 5000;
constexpr int kShopPerBurst = 2000;
constexpr int kColors = 8, kHorns = 5, kLevels = 3;
constexpr std::int32_t kColorPrice = 100, kHornPrice = 200;
constexpr const char* kColorNames[kColors + 1] = {"",       "Black", "White", "Blue", "Green",
                                                  "Yellow", "Red",   "Pink",  "Brown"};
struct Category {
    const char* op;
    const char* key;
    std::int32_t price[kLevels + 1];
};
constexpr Category kCategories[] = {
    {"ECU", "ecu", {0, 150, 200, 250}},
    {"Turbo", "turbo", {0, 200, 250, 300}},
    {"Brakes", "brakes", {0, 150, 200, 250}},
    {"Exhaust", "exhaust", {0, 50, 100, 150}},
};
constexpr int kRepeatBuysPerBurst = 3;
constexpr std::int32_t kStartCash = 20'000'000;
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr double kMinWindowMs = 1, kMaxWindowMs = 2000, kWindowStep = 0.05;
constexpr int kMaxRunsPerKill = 20;
constexpr double kFirstWindowMs = 20;

/// What the ledger looks at: the balance, which cars are owned and what the shops saved.
struct State {
    std::int32_t cash = 0;
    std::array<bool, kSlots + 1> owned{};
    std::map<std::string, std::int32_t> shop;  // the shops' keys that purchases write
    bool operator==(const State&) const = default;
    std::int32_t at(const std::string& key) const {
        auto it = shop.find(key);
        return it == shop.end() ? 0 : it->second;
    }
};

std::string describe(const State& s) {
    std::string owned;
    for (int k = 2; k <= kSlots; ++k)
        if (s.owned[k]) owned += " " + std::to_string(k);
    std::string shop;
    for (const auto& [key, value] : s.shop) shop += " " + key + "=" + std::to_string(value);
    return "Cash " + std::to_string(s.cash) + ", cars owned:" + (owned.empty() ? " none" : owned) +
           ", shop keys:" + (shop.empty() ? " none" : shop);
}

// A shop key a purchase writes: colours, tint, horn and the four levels of every slot.
bool shopKey(const std::string& key) {
    for (int k = 1; k <= kSlots; ++k) {
        const std::string n = std::to_string(k);
        for (const std::string& own :
             {"CarColor" + n, "Rims" + n + "Color", "Windows" + n, "Car" + n + "Horn"})
            if (key == own) return true;
        for (const Category& c : kCategories)
            if (key == c.key + n) return true;
    }
    return false;
}

struct Burst {
    std::string script;
    std::vector<State> states;  // states[i]: after the first i steps
    std::vector<std::string> steps;
};

bool buyable(int k) { return k >= 1 && k <= kSlots && kCarPrice[k] > 0; }

// A value in [lo, hi] other than `now`, so the purchase shows in the save.
std::int32_t otherThan(std::int32_t now, int lo, int hi, std::mt19937_64& rng) {
    std::int32_t v = now;
    while (v == now) v = lo + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
    return v;
}

// One paid choice in the shop of car `k`: a colour, a tint, a horn or a tuning level, each unlike
// the saved one. No step completes a full upgrade, whose restore at the shop's next start would
// write levels the ledger did not buy.
std::string shopPurchase(int k, State& s, std::mt19937_64& rng) {
    const std::string n = std::to_string(k), shop = "call ColorChanger" + n + " ";
    switch (rng() % 5) {
        case 0:
        case 1: {
            const bool rims = rng() % 2;
            const std::string key = rims ? "Rims" + n + "Color" : "CarColor" + n;
            const std::int32_t c = otherThan(s.at(key), 1, kColors, rng);
            s.shop[key] = c;
            s.cash -= kColorPrice;
            return shop + "SetColor" + kColorNames[c] + (rims ? "_Rims" : "_Car");
        }
        case 2: {
            // The tints' operations were numbered by hand: medium is 50 up to slot 5, then ten times
            // the slot; dark is a hundred times the slot.
            const std::int32_t t = otherThan(s.at("Windows" + n), 2, 3, rng);
            s.shop["Windows" + n] = t;
            s.cash -= kColorPrice;
            return shop + "SetWindows" + std::to_string(t == 2 ? (k <= 5 ? 50 : k * 10) : k * 100);
        }
        case 3: {
            const std::int32_t h = otherThan(s.at("Car" + n + "Horn"), 2, kHorns, rng);
            s.shop["Car" + n + "Horn"] = h;
            s.cash -= kHornPrice;
            return shop + "SetCar" + n + "Horn" + std::to_string(h);
        }
        default: {
            const Category& c = kCategories[rng() % std::size(kCategories)];
            const std::string key = c.key + n;
            std::int32_t level = otherThan(s.at(key), 1, kLevels, rng);
            const bool othersFull =
                std::all_of(std::begin(kCategories), std::end(kCategories),
                            [&](const Category& o) { return &o == &c || s.at(o.key + n) == kLevels; });
            if (othersFull && level == kLevels) level = s.at(key) == 1 ? 2 : 1;
            s.shop[key] = level;
            s.cash -= c.price[level];
            return shop + "Upgrade" + c.op + std::to_string(level);
        }
    }
}

// Puts car `k` on display, which brings up its shop.
std::string showCar(int k) {
    return "call CarSelectMenu " +
           (k == 1 ? std::string("Back1Vehicle") : "Next" + std::to_string(k) + "Vehicle") + "\nframes 1\n";
}

// Every unowned car (through its buy control or the wallet), paid operations and shop purchases
// between them, and a few second purchases of cars already owned, which must cost nothing.
Burst makeBurst(const State& from, std::mt19937_64& rng) {
    Burst b;
    b.states.push_back(from);
    State s = from;
    std::vector<std::string> steps;
    std::vector<int> cars;
    for (int k = 2; k <= kSlots; ++k)
        if (buyable(k) && !s.owned[k]) cars.push_back(k);
    std::shuffle(cars.begin(), cars.end(), rng);
    std::vector<int> kinds(cars.size(), 0);
    kinds.resize(cars.size() + kPaidPerBurst, 1);
    kinds.resize(kinds.size() + kRepeatBuysPerBurst, 2);
    kinds.resize(kinds.size() + kShopPerBurst, 3);
    std::shuffle(kinds.begin(), kinds.end(), rng);
    std::ostringstream script;
    // The scene has started before the first purchase, on a car whose shop is known.
    int shown = 1;
    script << "frames 1\n" << showCar(shown);
    std::size_t nextCar = 0;
    for (int kind : kinds) {
        std::string step;
        if (kind == 0) {
            const int k = cars[nextCar++];
            const std::string n = std::to_string(k);
            step = rng() % 2 ? "call Cash BuyVehicle" + n
                             : "call CarSelectMenu Next" + n + "Vehicle\nframes 1\npress BuyVehicle" + n;
            if (step.rfind("call Cash", 0) != 0) shown = k;
            s.cash -= kCarPrice[k];
            s.owned[k] = true;
        } else if (kind == 1) {
            const Paid& p = kPaidOps[rng() % std::size(kPaidOps)];
            step = std::string("call Cash ") + p.op;
            s.cash -= p.amount;
        } else if (kind == 3) {
            // Now and then another car's shop, shown the way the player would.
            if (rng() % 4 == 0) {
                shown = 1 + static_cast<int>(rng() % kSlots);
                step = showCar(shown);
            }
            step += shopPurchase(shown, s, rng);
        } else {
            std::vector<int> owned;
            for (int k = 2; k <= kSlots; ++k)
                if (buyable(k) && s.owned[k]) owned.push_back(k);
            if (owned.empty()) continue;
            step = "call Cash BuyVehicle" + std::to_string(owned[rng() % owned.size()]);
        }
        script << step << "\n" << (rng() % 4 ? "frames 1\n" : "");
        b.steps.push_back(step);
        b.states.push_back(s);
    }
    b.script = script.str();
    return b;
}

struct Saved {
    std::string integrity;
    State state;
    std::string error;
};

Saved readSave(const std::string& path) {
    Saved saved;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        saved.error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return saved;
    }
    auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            saved.error = sqlite3_errmsg(db);
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
        sqlite3_finalize(stmt);
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        saved.integrity += t ? t : "";
    });
    saved.state.owned[1] = saved.state.owned[12] = true;
    each("SELECT key, ival FROM kv WHERE type = 0", [&](sqlite3_stmt* st) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string key = t ? t : "";
        const auto value = static_cast<std::int32_t>(sqlite3_column_int64(st, 1));
        if (key == "Cash") saved.state.cash = value;
        if (shopKey(key)) saved.state.shop[key] = value;
        for (int k = 2; k <= kSlots; ++k)
            if (key == "locked" + std::to_string(k)) saved.state.owned[k] = value == 1;
    });
    sqlite3_close(db);
    return saved;
}

// The kill leaves a hot journal beside the file: check a copy, so that the game itself is the
// next to open (and recover) the original.
Saved readCopy(const fs::path& save, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* suffix : {"", "-wal"}) {
        const fs::path from = save.string() + suffix;
        if (fs::exists(from)) fs::copy_file(from, dir / (save.filename().string() + suffix));
    }
    return readSave((dir / save.filename()).string());
}

struct Run {
    bool started = false;  // the game wrote its first log line (its scene is up)
    bool killed = false;
    int status = 0;
};

// Runs the game on `save` with `script`; kills it `killAfter` after its scene is up (never, if
// negative).
Run runGame(const std::string& game, const fs::path& save, const fs::path& script, double killAfterMs) {
    Run run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string saveArg = save.string(), scriptArg = script.string(), exe = game;
    std::string headless = "--headless", saveOpt = "--save-file", scriptOpt = "--script";
    char* argv[] = {exe.data(),       headless.data(),  saveOpt.data(), saveArg.data(),
                    scriptOpt.data(), scriptArg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    const auto limit = Clock::now() + kStartTimeout;
    Clock::time_point startedAt{};
    char chunk[4096];
    bool open = true;
    while (open && !run.started && Clock::now() < limit) {
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, 100) > 0) {
            const ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n <= 0) open = false;
            run.started = n > 0;
            startedAt = Clock::now();
        }
    }
    if (run.started && killAfterMs >= 0) {
        std::this_thread::sleep_until(startedAt + std::chrono::duration<double, std::milli>(killAfterMs));
        run.killed = kill(pid, SIGKILL) == 0;
    } else if (!run.started) {
        kill(pid, SIGKILL);
    }
    // Keep the pipe drained until the child is gone, so it never blocks on its log.
    while (open) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        open = n > 0;
    }
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    run.killed = WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL;
    return run;
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

struct Tally {
    int kills = 0, before = 0, inside = 0, after = 0, finished = 0, fresh = 0;
    double fromMs = 0, toMs = kFirstWindowMs;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: bench_purchase_kill GAME KILLS [SEED]\n";
        return 2;
    }
    const std::string game = argv[1];
    const int kills = std::atoi(argv[2]);
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : std::random_device{}();
    std::mt19937_64 rng(seed);
    char dirTemplate[] = "/tmp/purchase_kill.XXXXXX";
    if (kills <= 0 || !mkdtemp(dirTemplate)) return std::cerr << "bench_purchase_kill: bad arguments\n", 2;
    const fs::path dir = dirTemplate, save = dir / "save.db", script = dir / "burst.gd";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::cout << "purchase_kill: seed " << seed << ", " << kills << " kills, in " << dir.string()
              << std::endl;

    auto finding = [&](const std::string& what, const Burst* b) {
        std::cout << "FINDING (seed " << seed << "): " << what << "\n";
        if (b)
            std::cout << "the burst (" << b->steps.size() << " purchases from " << describe(b->states.front())
                      << " to " << describe(b->states.back()) << ") is " << script.string() << "\n";
        return 1;
    };
    Tally t;
    State state;
    bool fresh = true;
    // KILLS counts the kills that land inside a burst, between its first and its last purchase.
    while (t.inside < kills) {
        if (t.kills + t.finished > kMaxRunsPerKill * kills)
            return finding("too few kills land inside a burst (" + std::to_string(t.inside) + " of " +
                               std::to_string(t.kills) + ")",
                           nullptr);
        if (fresh) {
            // A new save: the starting balance is the first line of the ledger.
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(save.string() + suffix);
            writeFile(script, "set Cash int " + std::to_string(kStartCash) + "\n");
            if (const Run r = runGame(game, save, script, -1);
                !WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0)
                return finding(
                    "the game could not set up a new save (status " + std::to_string(r.status) + ")",
                    nullptr);
            state = State{};
            state.cash = kStartCash;
            state.owned[1] = state.owned[12] = true;
            ++t.fresh;
            fresh = false;
        }
        const Burst b = makeBurst(state, rng);
        writeFile(script, b.script);
        // Kills land in a window that follows the bursts: its start moves up while kills come
        // before the first purchase and its end comes down while they come after the last (the
        // game's exit can stall on the disk, so timing whole runs would overshoot).
        const double killAfter = std::uniform_real_distribution<double>(t.fromMs, t.toMs)(rng);
        const Run r = runGame(game, save, script, killAfter);
        if (!r.started)
            return finding("the game never started (status " + std::to_string(r.status) + ")", &b);
        if (r.killed) {
            ++t.kills;
        } else {
            ++t.finished;
            if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0)
                return finding("the burst's script failed (status " + std::to_string(r.status) + ")", &b);
        }
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("save.db", 0) == 0 && name.size() > 7 && name != "save.db-wal" &&
                name != "save.db-shm")
                return finding("the game moved its save aside as " + name, &b);
        }
        const Saved saved = readCopy(save, dir / "check");
        if (!saved.error.empty()) return finding("the save cannot be read: " + saved.error, &b);
        if (saved.integrity != "ok") return finding("integrity_check: " + saved.integrity, &b);
        const auto at = std::find(b.states.begin(), b.states.end(), saved.state);
        if (at == b.states.end())
            return finding(
                "the save holds " + describe(saved.state) + ", which no prefix of the burst leaves", &b);
        const auto steps = at - b.states.begin();
        if (r.killed) (steps == 0 ? t.before : at + 1 == b.states.end() ? t.after : t.inside) += 1;
        const double span = t.toMs;
        if (!r.killed || at + 1 == b.states.end()) {
            t.toMs -= kWindowStep * span;
        } else if (steps == 0) {
            t.fromMs += kWindowStep * span;
        } else {
            t.fromMs -= kWindowStep * span / 4;
            t.toMs += kWindowStep * span / 4;
        }
        t.fromMs = std::max(0.0, t.fromMs);
        t.toMs = std::clamp(t.toMs, t.fromMs + kMinWindowMs, kMaxWindowMs);
        state = saved.state;
        fresh = std::all_of(state.owned.begin() + 2, state.owned.end(), [](bool o) { return o; }) ||
                state.cash < kStartCash / 2;
    }
    std::cout << "purchase_kill: " << t.kills << " kills (" << t.inside << " inside a burst, " << t.before
              << " before its first purchase, " << t.after << " after its last), " << t.finished
              << " bursts run to the end, " << t.fresh << " new saves, kill window " << t.fromMs << " to "
              << t.toMs << " ms after the start, 0 findings" << std::endl;
    fs::remove_all(dir);
    return 0;
}
