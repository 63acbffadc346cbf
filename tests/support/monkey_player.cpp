#include "monkey_player.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include "customisation/color_changer.h"
#include "customisation/vehicle_controller.h"
#include "garage/car_select_menu.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "state/cash.h"
#include "world/seasons.h"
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
constexpr int kSummer = 1;
constexpr int kWinter = 2;

// Every advert the game shows, by the operation that asks the ads service for it. An advert that
// shows after a line that ran none of these is a finding.
struct RewardedAdvert {
    const char* op;
    MonkeyPlayer::Reward reward;
};
constexpr RewardedAdvert kAdverts[] = {
    {"FreeCash", MonkeyPlayer::Reward::FreeCash},
    {"UnlockVeh2", MonkeyPlayer::Reward::Vehicle2},
    {"UnlockWinter", MonkeyPlayer::Reward::Winter},
};

// Laid out at the size keys judge coverage at: full-screen panels and the locks over controls
// cover at any size.
constexpr glm::ivec2 kLayoutSize{1920, 1080};

bool shown(const ObjectRef& r) {
    const GameObject* o = r.get();
    return o && o->activeInHierarchy();
}

// What a player can press: shown, interactable and under no panel or lock.
bool reachable(const UiLayout& layout, const Button& b) {
    return b.interactable && b.isActiveAndEnabled() && !layout.covered(b.gameObject());
}

// The control `press op` clicks: the first shown, interactable one bound to it.
const Button* pressedBy(const std::vector<Button*>& shownControls, const std::string& op) {
    for (const Button* b : shownControls)
        if (b->interactable && b->boundTo(op)) return b;
    return nullptr;
}

// The name a script line finds this object by, or "" when an earlier object takes its name.
std::string address(Scene& s, GameObject& o) {
    if (s.find(o.name()) == &o) return o.name();
    if (GameObject* p = o.parent()) {
        std::string path = p->name() + "/" + o.name();
        if (s.find(path) == &o) return path;
    }
    return "";
}

// Held rather than clicked: pedals, the wheel, the horn.
bool holdable(const GameObject& o) {
    for (const auto& c : o.components())
        if (dynamic_cast<const PointerHandler*>(c.get())) return true;
    return false;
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

bool MonkeyPlayer::knowsAdvert(const std::string& op) {
    return std::any_of(std::begin(kAdverts), std::end(kAdverts),
                       [&](const RewardedAdvert& a) { return op == a.op; });
}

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
    m_pending.reset();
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
    m_winterUnlocked = chance(25);
    if (m_winterUnlocked) set("unlockwinter", 1);
    // Winter is chosen only once it is unlocked.
    m_season = static_cast<int>(pick(m_winterUnlocked ? 3 : 2));
    if (m_season != 0) set("season", m_season);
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
            tapKey(kGarageKeys[pick(std::size(kGarageKeys))]);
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
        tapKey(chance(50) ? "next" : "previous");
    } else if (roll < 95) {
        typeIntoShownField();
    } else if (roll < 97) {
        run("hold " + std::string(kDrivingHolds[pick(std::size(kDrivingHolds))]) + " " +
            seconds(1 + pick(10)));
    } else {
        run("load-scene " + std::to_string(pick(2)));
    }
}

void MonkeyPlayer::actInGameplay() {
    Scene& s = m_game->scene();
    // Paused, the player is in the pause menu and its options rather than driving.
    if (m_game->engine.time().timeScale == 0.0 && chance(70)) return pressShownControl(false);
    const auto roll = pick(100);
    if (roll < 35) {
        run("hold " + std::string(kDrivingHolds[pick(std::size(kDrivingHolds))]) + " " +
            seconds(1 + pick(60)));
    } else if (roll < 50) {
        pressShownControl(false);
    } else if (roll < 62) {
        tapKey(kDrivingKeys[pick(std::size(kDrivingKeys))]);
    } else if (roll < 72) {
        holdShownControl();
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
    if (!m_pending) fail("an advert is showing that no control of the game asked for");
    // Watched or skipped, the show is complete and its reward is due; a failed show pays nothing.
    if (roll < 80 && m_pending) payReward(*m_pending);
    m_pending.reset();
    // The outcome reaches the game between frames: check after the next one.
    run("ad " + std::string(end) + "\nframes 1");
}

void MonkeyPlayer::payReward(Reward reward) {
    switch (reward) {
        case Reward::FreeCash:
            m_money = addSaturating(m_money, kFreeCashReward);
            m_earned += kFreeCashReward;
            m_freeCashPaid = true;
            break;
        case Reward::Vehicle2:
            m_owned[2] = true;
            break;
        case Reward::Winter:
            m_winterUnlocked = true;
            m_season = kWinter;
            break;
    }
}

// A control is chosen among those a player could press now, found by their bindings, so a
// control added later joins by itself; `press` then reaches it by one of its operations.
void MonkeyPlayer::pressShownControl(bool inGarage) {
    Scene& s = m_game->scene();
    UiLayout layout;
    layout.build(s, kLayoutSize);
    const std::vector<Button*> shownControls = s.all<Button>();
    struct Press {
        const Button* control;
        std::string op;
        int canvas;
    };
    std::vector<Press> presses;
    int top = 0;
    for (const Button* b : shownControls) {
        // A control on no canvas is nowhere on screen.
        const UiElement* e = layout.find(&b->gameObject());
        if (!e || !reachable(layout, *b)) continue;
        for (const Binding& bind : b->onClick)
            if (pressedBy(shownControls, bind.opName()) == b) {
                presses.push_back({b, bind.opName(), e->canvas});
                top = std::max(top, e->canvas);
                break;
            }
    }
    // A player mostly presses on the menu drawn on top, so menus two or three levels deep (the
    // pause menu's options and their pages) are played too.
    if (chance(50)) std::erase_if(presses, [top](const Press& p) { return p.canvas != top; });
    if (presses.empty()) return run("frames 1");
    const Press chosen = presses[pick(presses.size())];
    const Button* control = chosen.control;
    const std::string& op = chosen.op;
    // The way back to the garage would end most drives at once.
    if (!inGarage && control->boundTo("LoadGarage") && !chance(15)) return run("frames 1");
    std::vector<std::string> ops;
    applyBindings(control->onClick, ops);
    // A scene load happens at the end of the frame: let it, so no later line holds a control of
    // the scene being replaced.
    run("press " + op + (control->boundTo("LoadGarage") ? "\nframes 1" : ""), ops);
}

// Holds a control that reacts to being held down, found by its pointer handlers.
void MonkeyPlayer::holdShownControl() {
    Scene& s = m_game->scene();
    UiLayout layout;
    layout.build(s, kLayoutSize);
    std::vector<std::string> names;
    for (Button* b : s.all<Button>())
        if (holdable(b->gameObject()) && reachable(layout, *b))
            if (std::string name = address(s, b->gameObject()); !name.empty()) names.push_back(name);
    if (names.empty()) return run("frames 1");
    run("hold " + names[pick(names.size())] + " " + seconds(1 + pick(60)));
}

void MonkeyPlayer::typeIntoShownField() {
    Scene& s = m_game->scene();
    UiLayout layout;
    layout.build(s, kLayoutSize);
    std::vector<std::string> names;
    for (InputField* f : s.all<InputField>())
        if (f->interactable && !layout.covered(f->gameObject()))
            if (std::string name = address(s, f->gameObject()); !name.empty()) names.push_back(name);
    if (names.empty()) return run("frames 1");
    std::vector<std::string> ops;
    const std::string& name = names[pick(names.size())];
    applyBindings(s.find(name)->getComponent<InputField>()->onEndEdit, ops);
    run("type " + name + " \"" + plateText(m_rng) + "\"", ops);
}

// A key clicks the controls whose shortcut it is, where a player could see them: the ledger is
// told what those controls run, as if they were pressed.
void MonkeyPlayer::tapKey(const std::string& key) {
    Scene& s = m_game->scene();
    UiLayout layout;
    layout.build(s, kLayoutSize);
    std::vector<std::string> ops;
    for (ActionShortcut* k : s.all<ActionShortcut>())
        if (k->action == key)
            if (const Button* b = k->gameObject().getComponent<Button>(); b && reachable(layout, *b))
                applyBindings(b->onClick, ops);
    run("tap " + key, ops);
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
    run("call Cash " + op, {op});
}

// What a control's bindings do to the ledger, in the order they run; `ops` collects their names.
void MonkeyPlayer::applyBindings(const std::vector<Binding>& bindings, std::vector<std::string>& ops) {
    for (const Binding& b : bindings) {
        ops.push_back(b.opName());
        if (dynamic_cast<ColorChanger*>(b.target()))
            applyShopOperation(b.opName());
        else if (dynamic_cast<ChangeSeasons*>(b.target()))
            applySeasonOperation(b.opName());
        else
            applyOperation(b.opName());
    }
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

// The season controls: free to switch, but winter only once its advert unlocked it. The lock
// covers the winter control until then, so a player cannot reach it.
void MonkeyPlayer::applySeasonOperation(const std::string& op) {
    if (op == "SetSummer") m_season = kSummer;
    if (op != "SetWinter") return;
    if (!m_winterUnlocked) fail("the winter control could be pressed before winter was unlocked");
    m_season = kWinter;
}

void MonkeyPlayer::watchCameras() {
    if (!m_game->engine.activeScene()) return;
    for (SpeedCams* cam : m_game->scene().all<SpeedCams>())
        if (!cam->gameObject().getComponent<CameraEye>())
            cam->gameObject().addComponent<CameraEye>().paid = [this](const std::string& op) {
                applyOperation(op);
            };
}

// `ops` are the operations the line runs, known beforehand: an advert that shows after it must
// have been asked for by one of them.
void MonkeyPlayer::run(const std::string& line, const std::vector<std::string>& ops) {
    m_trail.push_back(line);
    // A drive reaches a camera only well after its scene has loaded, so eyes put on the cameras
    // before each line see every pass.
    watchCameras();
    while (m_trail.size() > kTrailLines) m_trail.pop_front();
    const bool advertBefore = m_game->ads.showing() != nullptr;
    const int code = m_game->script(line);
    if (code != 0) {
        fail("the line '" + line + "' ended with exit code " + std::to_string(code) + ": " +
             m_game->err.str());
        return;
    }
    m_game->err.str("");
    if (!advertBefore && m_game->ads.showing()) noteAdvert(line, ops);
    if (afterPress) afterPress(*m_game, m_press);
    check();
}

void MonkeyPlayer::noteAdvert(const std::string& line, const std::vector<std::string>& ops) {
    for (const std::string& op : ops)
        for (const RewardedAdvert& a : kAdverts)
            if (op == a.op) {
                m_pending = a.reward;
                ++m_adverts[static_cast<std::size_t>(a.reward)];
                return;
            }
    std::string ran;
    for (const std::string& op : ops) ran += (ran.empty() ? "" : ", ") + op;
    fail("the line '" + line + "' showed an advert, but none of its operations (" +
         (ran.empty() ? "none" : ran) + ") asks for one");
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
    checkSeasons();
    if (m_game->scene().name() == "CarSelection") checkGarage();
}

// Winter is unlocked only by its advert, and the season saved is the one chosen last.
void MonkeyPlayer::checkSeasons() {
    SaveStore& st = *m_game->store;
    if ((st.GetInt("unlockwinter") == 1) != m_winterUnlocked)
        return fail("\"unlockwinter\" disagrees with the winter adverts watched");
    if (const std::int32_t season = st.GetInt("season"); season != m_season)
        return fail("\"season\" is " + std::to_string(season) + " but the season chosen last is " +
                    std::to_string(m_season));
    auto* seasons = m_game->scene().first<ChangeSeasons>();
    if (!seasons || !seasons->started()) return;
    // Its own flag: the lock sits in a menu row that is mostly hidden.
    if (const GameObject* lock = seasons->UnlockWinterPanel.get();
        lock && lock->activeSelf() == m_winterUnlocked)
        return fail(std::string("the winter lock is ") +
                    (m_winterUnlocked ? "shown after" : "hidden before") + " its advert was watched");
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
