#include "monkey_player.h"

#include <sstream>
#include <utility>
#include <vector>

#include "customisation/color_changer.h"
#include "customisation/vehicle_controller.h"
#include "garage/car_select_menu.h"
#include "platform/ui/widgets.h"
#include "state/cash.h"
#include "world/speed_cams.h"

namespace gd::test {

namespace {

constexpr std::size_t kTrailLines = 40;
constexpr int kFreeCashReward = 4000;
constexpr double kFrameSeconds = 1.0 / 60.0;

// What the wallet's operations cost and pay, kept apart from the game's own tables so that a
// wrong amount there shows up as a broken ledger here.
struct Amount {
    const char* op;
    std::int32_t amount;  // paid when positive, earned when negative
};
constexpr Amount kWalletOps[] = {
    {"ColorPay", 100},        {"HornPay", 200},         {"UpgradeECU1", 150},    {"UpgradeECU2", 200},
    {"UpgradeECU3", 250},     {"UpgradeTurbo1", 200},   {"UpgradeTurbo2", 250},  {"UpgradeTurbo3", 300},
    {"UpgradeBrakes1", 150},  {"UpgradeBrakes2", 200},  {"UpgradeBrakes3", 250}, {"UpgradeExhaust1", 50},
    {"UpgradeExhaust2", 100}, {"UpgradeExhaust3", 150}, {"Add500", -300},        {"Add1000", -400},
    {"Add2000", -1000},       {"Add3000", -1400},
};
// Car prices by slot; 0 where a slot cannot be bought (1 and 12 are owned from the start).
constexpr std::int32_t kCarPrice[14] = {0,     0,     1000,  16000, 20000, 25000, 32000,
                                        40000, 42000, 50000, 55000, 64000, 0,     68000};
constexpr std::int32_t kStartCash[] = {0, 999, 1000, 16000, 70000, 250000, 2147483000, -500};

const char* const kGarageKeys[] = {"next", "previous", "select", "pause", "horn", "camera", "gas", "reset"};
const char* const kDrivingKeys[] = {
    "reset",   "camera",    "lights",        "horn",           "siren", "pause", "cruise",   "nos",
    "shiftup", "shiftdown", "indicatorleft", "indicatorright", "space", "next",  "previous", "select"};
const char* const kDrivingHolds[] = {"gas", "brake", "left", "right", "handbrake"};
const char* const kPedals[] = {"GasBut", "BrakeBut", "HandbrakeBut", "UI_Steering"};

bool shown(const ObjectRef& r) {
    const GameObject* o = r.get();
    return o && o->activeInHierarchy();
}

bool shown(Scene& s, const std::string& name) {
    const GameObject* o = s.find(name);
    return o && o->activeInHierarchy();
}

std::string seconds(int frames) {
    std::ostringstream s;
    s << frames * kFrameSeconds;
    return s.str();
}

// The speed cameras' bands, by the wallet operation each pass must call: kept apart from the
// game's own table, like the amounts above.
struct CameraBand {
    bool SpeedCams::*flag;
    float lower;
    float upper;
    const char* own;
    const char* faster;
};
constexpr CameraBand kCameraBands[] = {
    {&SpeedCams::speedcam_80, 80.0f, 140.0f, "Add500", "Add1000"},
    {&SpeedCams::speedcam_140, 140.0f, 200.0f, "Add1000", "Add2000"},
    {&SpeedCams::speedcam_200, 200.0f, 250.0f, "Add2000", "Add3000"},
};

// Rides on a camera volume and judges each pass the camera judges (same step, same speed), so
// the ledger knows what the camera must have paid.
class CameraEye final : public ComponentT<CameraEye> {
  public:
    std::function<void(const std::string& op)> paid;
    void onTriggerEnter(Collider&) override {
        const auto* cam = gameObject().getComponent<SpeedCams>();
        const auto* car = scene().first<VehicleController>();
        if (!cam || !car || !paid) return;
        for (const CameraBand& b : kCameraBands) {
            if (!(cam->*b.flag)) continue;
            if (car->speed > b.lower && car->speed < b.upper)
                paid(b.own);
            else if (car->speed > b.upper)
                paid(b.faster);
        }
    }
};

std::string plateText(std::mt19937_64& rng) {
    static const char kChars[] = "ABCDEFGHJKLMNPRSTUVWXYZ0123456789 -";
    std::string text;
    for (std::uint64_t n = rng() % 14; n > 0; --n) text += kChars[rng() % (sizeof kChars - 1)];
    return text;
}

}  // namespace

MonkeyPlayer::MonkeyPlayer(std::uint64_t seed) : m_seed(seed), m_rng(seed) {}

MonkeyPlayer::~MonkeyPlayer() = default;

std::optional<MonkeyFinding> MonkeyPlayer::play(long presses) {
    for (const long end = m_press + presses; m_press < end && !m_finding; ++m_press) {
        if (!m_game || m_press >= m_saveEnds) newSave();
        if (!m_finding) act();
    }
    if (!m_finding) check();
    return m_finding;
}

// A fresh game on a random save: any balance, some cars owned, any slot on display.
void MonkeyPlayer::newSave() {
    m_game.reset();
    m_game = std::make_unique<Game>();
    ++m_saves;
    m_saveEnds = m_press + pressesPerSave;
    m_trail.clear();
    m_pending = Pending::None;
    m_game->engine.onSceneLoaded = [this] { ++m_loads; };
    auto step = m_game->runner.advanceFrame;
    m_game->runner.advanceFrame = [this, step] {
        step();
        ++m_frame;
        check();
    };
    SaveStore& st = *m_game->store;
    auto set = [&](const std::string& key, std::int32_t v) {
        st.SetInt(key, v);
        m_trail.push_back("set " + key + " int " + std::to_string(v));
    };
    m_startMoney = m_money = kStartCash[pick(std::size(kStartCash))];
    m_earned = m_paid = 0;
    set("Cash", m_money);
    m_owned.fill(false);
    m_owned[1] = m_owned[12] = true;
    for (int k = 2; k <= kSlots; ++k)
        if (k != 12 && chance(30)) {
            m_owned[k] = true;
            set("locked" + std::to_string(k), 1);
        }
    m_freeCashPaid = chance(25);
    if (m_freeCashPaid) set("freecash", 1);
    set("carselview", static_cast<std::int32_t>(pick(kSlots + 1)));
    set("carsel", static_cast<std::int32_t>(pick(kSlots + 1)));
    const int scene = chance(10) ? 1 : 0;
    m_trail.push_back("load-scene " + std::to_string(scene));
    m_game->open(scene);
}

void MonkeyPlayer::act() {
    if (m_game->ads.showing()) return actOnAdvert();
    if (m_game->scene().name() == "CarSelection")
        actInGarage();
    else
        actInGameplay();
}

void MonkeyPlayer::actInGarage() {
    Scene& s = m_game->scene();
    auto* menu = s.first<CarSelectMenu>();
    // A full-screen curtain is up on the way to the road: only keys and time get through.
    const bool curtain = menu && (shown(menu->BlackScreen) || shown(menu->LoadingScreen));
    const auto roll = pick(100);
    if (curtain || roll < 8) {
        if (chance(50))
            run("tap " + std::string(kGarageKeys[pick(std::size(kGarageKeys))]));
        else
            run("frames " + std::to_string(1 + pick(30)));
    } else if (roll < 55) {
        pressShownControl(true);
    } else if (roll < 67) {
        if (chance(50))
            run("call CarSelectMenu Next" + std::to_string(2 + pick(kSlots - 1)) + "Vehicle");
        else
            run("call CarSelectMenu Back" + std::to_string(1 + pick(kSlots - 1)) + "Vehicle");
    } else if (roll < 82) {
        callWallet();
    } else if (roll < 92) {
        run("tap " + std::string(chance(50) ? "next" : "previous"));
    } else if (roll < 95) {
        run("type user_input \"" + plateText(m_rng) + "\"");
    } else if (roll < 97) {
        run("hold " + std::string(kDrivingHolds[pick(std::size(kDrivingHolds))]) + " " +
            seconds(1 + pick(10)));
    } else {
        run("load-scene " + std::to_string(pick(2)));
    }
}

void MonkeyPlayer::actInGameplay() {
    Scene& s = m_game->scene();
    const auto roll = pick(100);
    if (roll < 35) {
        run("hold " + std::string(kDrivingHolds[pick(std::size(kDrivingHolds))]) + " " +
            seconds(1 + pick(60)));
    } else if (roll < 50) {
        pressShownControl(false);
    } else if (roll < 62) {
        run("tap " + std::string(kDrivingKeys[pick(std::size(kDrivingKeys))]));
    } else if (roll < 72) {
        const char* pedal = kPedals[pick(std::size(kPedals))];
        if (shown(s, pedal))
            run("hold " + std::string(pedal) + " " + seconds(1 + pick(60)));
        else
            run("frames 1");
    } else if (roll < 78) {
        auto* car = s.first<VehicleController>();
        if (!car) return run("frames 1");
        // Now and then a push far beyond any car's speed: physics input must never break the car.
        const long kmh = chance(2) ? 10'000'000 : static_cast<long>(pick(300)) - 50;
        run("push " + car->gameObject().name() + " " + std::to_string(kmh));
    } else if (roll < 97) {
        run("frames " + std::to_string(1 + pick(60)));
    } else {
        run("load-scene " + std::to_string(pick(2)));
    }
}

void MonkeyPlayer::actOnAdvert() {
    const auto roll = pick(100);
    const char* end = roll < 45 ? "complete" : roll < 80 ? "skip" : "fail";
    // Watched or skipped, the show is complete and its reward is due; a failed show pays nothing.
    if (roll < 80) {
        if (m_pending == Pending::FreeCash) {
            m_money = addSaturating(m_money, kFreeCashReward);
            m_earned += kFreeCashReward;
            m_freeCashPaid = true;
        } else if (m_pending == Pending::Vehicle2) {
            m_owned[2] = true;
        }
    }
    if (m_pending == Pending::None) fail("an advert is showing that no control of the game asked for");
    m_pending = Pending::None;
    // The outcome reaches the game between frames: check after the next one.
    run("ad " + std::string(end) + "\nframes 1");
}

void MonkeyPlayer::pressShownControl(bool inGarage) {
    std::vector<Button*> controls;
    for (Button* b : m_game->scene().all<Button>())
        if (b->interactable && !b->onClick.empty()) controls.push_back(b);
    if (controls.empty()) return run("frames 1");
    const Binding& press = controls[pick(controls.size())]->onClick[0];
    const std::string op = press.opName();
    // The way back to the garage would end most drives at once.
    if (!inGarage && op == "LoadGarage" && !chance(15)) return run("frames 1");
    if (dynamic_cast<ColorChanger*>(press.target()))
        applyShopOperation(op);
    else
        applyOperation(op);
    const bool before = m_game->ads.showing() != nullptr;
    // A scene load happens at the end of the frame: let it, so no later line holds a control of
    // the scene being replaced.
    run("press " + op + (op == "LoadGarage" ? "\nframes 1" : ""));
    if (!before && m_game->ads.showing()) {
        if (op == "FreeCash") m_pending = Pending::FreeCash;
        if (op == "UnlockVeh2") m_pending = Pending::Vehicle2;
    }
}

void MonkeyPlayer::callWallet() {
    std::string op;
    const auto roll = pick(100);
    // A car is bought on its own view, as its buy control does: unlocking another slot would show
    // that slot's controls beside the shown car's.
    auto* menu = m_game->scene().first<CarSelectMenu>();
    if (roll < 40 && menu && menu->CarSelView >= 0 && menu->CarSelView <= kSlots &&
        kCarPrice[menu->CarSelView] > 0)
        op = "BuyVehicle" + std::to_string(menu->CarSelView);
    else if (roll < 95)
        op = kWalletOps[pick(std::size(kWalletOps))].op;
    else
        op = "FreeCash";
    applyOperation(op);
    const bool before = m_game->ads.showing() != nullptr;
    run("call Cash " + op);
    if (!before && m_game->ads.showing() && op == "FreeCash") m_pending = Pending::FreeCash;
}

// What an operation does to the ledger when it runs now.
void MonkeyPlayer::applyOperation(const std::string& op) {
    if (op.rfind("BuyVehicle", 0) == 0) {
        const int k = std::stoi(op.substr(10));
        const std::int32_t price = k >= 0 && k <= kSlots ? kCarPrice[k] : 0;
        // A car already owned is not paid for again.
        if (price > 0 && !m_owned[k] && m_money >= price) {
            m_money -= price;
            m_paid += price;
            m_owned[k] = true;
        }
        return;
    }
    for (const Amount& a : kWalletOps)
        if (op == a.op) {
            m_money = addSaturating(m_money, -static_cast<std::int64_t>(a.amount));
            (a.amount > 0 ? m_paid : m_earned) += a.amount > 0 ? a.amount : -a.amount;
        }
}

// A shop's paid choice charges only when the balance covers it; a colour or a tint costs 100, a
// horn other than the first 200, a tuning level what the wallet's operation of the same name costs.
void MonkeyPlayer::applyShopOperation(const std::string& op) {
    std::int32_t price = 0;
    if (op.rfind("SetColor", 0) == 0 || (op.rfind("SetWindows", 0) == 0 && op != "SetWindows0")) price = 100;
    const auto horn = op.find("Horn");
    if (op.rfind("SetCar", 0) == 0 && horn != std::string::npos && op.substr(horn + 4) != "1") price = 200;
    if (op.rfind("Upgrade", 0) == 0)
        for (const Amount& a : kWalletOps)
            if (op == a.op) price = a.amount;
    if (price > 0 && m_money >= price) {
        m_money -= price;
        m_paid += price;
    }
}

void MonkeyPlayer::watchCameras() {
    if (!m_game->engine.activeScene()) return;
    for (SpeedCams* cam : m_game->scene().all<SpeedCams>())
        if (!cam->gameObject().getComponent<CameraEye>())
            cam->gameObject().addComponent<CameraEye>().paid = [this](const std::string& op) {
                applyOperation(op);
            };
}

void MonkeyPlayer::run(const std::string& line) {
    m_trail.push_back(line);
    // A drive reaches a camera only well after its scene has loaded, so eyes put on the cameras
    // before each line see every pass.
    watchCameras();
    while (m_trail.size() > kTrailLines) m_trail.pop_front();
    const int code = m_game->script(line);
    if (code != 0) {
        fail("the line '" + line + "' ended with exit code " + std::to_string(code) + ": " +
             m_game->err.str());
        return;
    }
    m_game->err.str("");
    if (afterPress) afterPress(*m_game, m_press);
    check();
}

void MonkeyPlayer::check() {
    if (m_finding || !m_game || !m_game->engine.activeScene()) return;
    SaveStore& st = *m_game->store;
    if (const std::int32_t cash = st.GetInt("Cash"); cash != m_money)
        return fail("\"Cash\" is " + std::to_string(cash) + " but the ledger says " +
                    std::to_string(m_money) + " (start " + std::to_string(m_startMoney) + ", earned " +
                    std::to_string(m_earned) + ", paid " + std::to_string(m_paid) + ")");
    for (int k = 2; k <= kSlots; ++k) {
        const bool owned = st.GetInt("locked" + std::to_string(k), k == 12 ? 1 : 0) == 1;
        if (owned && !m_owned[k])
            return fail("car " + std::to_string(k) + " is owned but was never paid for");
        if (!owned && m_owned[k]) return fail("car " + std::to_string(k) + " was paid for but is not owned");
    }
    if ((st.GetInt("freecash") == 1) != m_freeCashPaid)
        return fail("\"freecash\" disagrees with the rewards paid");
    if (m_game->scene().name() == "CarSelection") checkGarage();
}

// The garage shows one slot: its car, its controls and its two arrows, and nothing of another slot.
void MonkeyPlayer::checkGarage() {
    Scene& s = m_game->scene();
    if (auto* cash = s.first<Cash>(); cash && cash->started() && cash->Money != m_money)
        return fail("the wallet holds " + std::to_string(cash->Money) + " but \"Cash\" is " +
                    std::to_string(m_money));
    auto* menu = s.first<CarSelectMenu>();
    if (!menu || !menu->started()) return;
    if (auto* cash = s.first<Cash>(); cash && cash->started())
        if (auto* offer = s.first<FreeCash>();
            offer && offer->started() && shown(cash->FreeCashbut) == m_freeCashPaid)
            return fail(std::string("the free-cash control is ") +
                        (m_freeCashPaid ? "shown after" : "hidden before") + " its reward was paid");
    const int k = menu->CarSelView == 0 ? 1 : menu->CarSelView;
    const std::string slot = "slot " + std::to_string(k) + " is shown";
    if (k < 1 || k > kSlots) return fail("CarSelView is " + std::to_string(k));
    const GameObject* car = menu->obj.get();
    if (!car || car->name() != "Vehicle" + std::to_string(k))
        return fail(slot + " but its car is not on display");
    int copies = 0;
    for (GameObject* r : s.roots())
        if (r->name().rfind("Vehicle", 0) == 0) ++copies;
    if (copies != 1) return fail(slot + " with " + std::to_string(copies) + " car copies");
    int nextArrows = 0, backArrows = 0;
    for (int j = 1; j <= kSlots; ++j) {
        nextArrows += shown(menu->Next[j]);
        backArrows += shown(menu->Back[j]);
    }
    if (nextArrows > 1 || backArrows > 1) return fail(slot + " with two arrows the same way");
    for (int j = 1; j <= kSlots; ++j) {
        const std::string sj = std::to_string(j);
        const bool here = j == k;
        const bool open = j == 1 || m_owned[j];
        auto expect = [&](const ObjectRef& r, bool want, const char* what) {
            if (shown(r) == want) return true;
            fail(slot + " but " + what + sj + " is " + (want ? "hidden" : "shown"));
            return false;
        };
        if (j >= 2 && (menu->locked[j] == 1) != m_owned[j])
            return fail("the browser's lock flag of car " + sj + " disagrees with what was paid");
        if (!here && (shown(menu->CarInfo[j]) || shown(menu->TuningPanel[j])))
            return fail(slot + " but the panels of slot " + sj + " are open");
        if (!expect(menu->ColorChanger[j], here, "ColorChanger") ||
            !expect(menu->Select[j], here && open, "Select") ||
            !expect(menu->TuningBut[j], here && open, "TuningBut"))
            return;
        if (j >= 2 && !expect(menu->Locked[j], here && !open, "Locked")) return;
        if (j >= 2 && !expect(menu->Next[j], j == k + 1, "Next")) return;
        if (j <= kSlots - 1 && !expect(menu->Back[j], j == k - 1, "Back")) return;
    }
}

void MonkeyPlayer::fail(const std::string& rule) {
    if (m_finding) return;
    MonkeyFinding f;
    f.seed = m_seed;
    f.press = m_press;
    f.frame = m_frame;
    f.rule = rule;
    for (const std::string& line : m_trail) f.trail += line + "\n";
    m_finding = std::move(f);
}

}  // namespace gd::test
