/*
 * Counts driven distance, draws the frame time, plays emoji, hides objects and numbers
 * screenshots, in components that do not call one another. The odometer and the frame-time line
 * keep a value in the save store: they read it at or soon after start and write it back under the
 * same key. Waits run as sequences, and flags such as playerfound and canpress tell the rest of a
 * component how far its sequence has got. The screenshot key acts only while the engine's
 * developer hook is set.
 */
#include "hud/small_pieces.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "platform/ui/animator.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/car_controller.h"

namespace gd {

namespace {

constexpr const char* kFrameTimeKey = "frametime";
constexpr double kTrackingDelay = 0.3;
// The map's ground lies at -40: the car counts while it drives on it, not while lifted off.
constexpr float kCountingHeight = -39.0f;
// 450 units read as 1.5 KM. Only the label is scaled; the running total and the saved one stay in
// world units.
constexpr float kUnitsPerKm = 300.0f;

constexpr int kTargetFrameRate = 60;
constexpr float kSmoothing = 0.1f;
constexpr int kFontPercentOfHeight = 2;
constexpr glm::vec4 kFrameTimeInk{0.0f, 0.0f, 0.5f, 1.0f};
// A pale band behind the dark-blue text keeps it readable over the sky and the road.
constexpr glm::vec4 kFrameTimeBand{1.0f, 1.0f, 1.0f, 0.6f};
// Just right of the window's "F1: controls" hint at the top centre (180 wide, 4 from the top).
constexpr float kFrameTimeFromCentre = 110.0f;
constexpr float kFrameTimeTop = 4.0f;
constexpr float kFrameTimeEms = 9.0f;  // "16.7 ms (60 fps)" fits in this many font sizes

constexpr double kEmojiSeconds = 2.5;
constexpr double kHideDelay = 0.1;
// Prefix and suffix serve both to find the numbers in use and to build the next name. If the two
// uses differed, the numbering would miss its own pictures.
constexpr std::string_view kShotPrefix = "screenshot-";
constexpr std::string_view kShotSuffix = ".png";

// An unset reference or an object without a Label is passed over, so the text is optional.
void setText(const ObjectRef& o, const std::string& text) {
    if (!o) return;
    if (auto* label = o->getComponent<Label>()) label->text = text;
}

}  // namespace

// --- Distancetravelled

void Distancetravelled::start() { startSequence(trackingStart()); }

// Until this sets playerfound as its last step, fixedUpdate does nothing. With no tagged car after
// the wait the flag stays false, and nothing is counted or saved.
Sequence Distancetravelled::trackingStart() {
    co_await seconds(kTrackingDelay);
    // Has to come before the first counted step, which saves the total over the old one; the
    // distance of earlier runs would be lost.
    distanceTravelled += store().GetFloat(kDistanceKey);
    GameObject* car = scene().findWithTag(kPlayerTag);
    if (!car) co_return;
    Player = ObjectRef(*car);
    // Gives the first step its starting point. From the default (0, 0, 0) it would add the car's
    // whole distance from the origin.
    lastPosition = car->position();
    cancountt = true;
    playerfound = true;
}

void Distancetravelled::fixedUpdate() {
    if (!playerfound || !Player) return;
    if (Player->position().y > kCountingHeight) {
        cancountt = false;
        return;
    }
    cancountt = true;
    // Looked up again at each step, so the reference follows the tag if another object carries it
    // now.
    GameObject* car = scene().findWithTag(kPlayerTag);
    if (!car) return;
    Player = ObjectRef(*car);
    const glm::vec3 now = car->position();
    // A straight line between two steps, height included: from (0, -40, 0) to (3, -40, 4) adds 5
    // units.
    distanceTravelled += glm::distance(now, lastPosition);
    lastPosition = now;
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f KM", static_cast<double>(distanceTravelled / kUnitsPerKm));
    setText(DistanceTravelledText, text);
    store().SetFloat(kDistanceKey, distanceTravelled);
}

void Distancetravelled::describe(TypeBuilder<Distancetravelled>& t) {
    t.field("distanceTravelled", &Distancetravelled::distanceTravelled);
    t.field("cancountt", &Distancetravelled::cancountt);
    t.field("playerfound", &Distancetravelled::playerfound);
}

// --- FPSDisplay

void FPSDisplay::start() {
    // The window's frame limiter reads it; it stays for the rest of the run.
    time().targetFrameRate = kTargetFrameRate;
    choose(store().GetInt(kFrameTimeKey, 1) != 0);
}

// Moves a tenth of the way to the newest frame's duration, so one slow frame hardly shows. From 0,
// with steady 16.7 ms frames, it reads 1.67 ms, then 3.17 ms, and closes in on 16.7.
void FPSDisplay::update() {
    // Unscaled, so the line keeps telling the truth while the game is paused.
    deltaTime += (static_cast<float>(time().unscaledDeltaTime) - deltaTime) * kSmoothing;
}

// Divides by dt, which must be above zero; onGui draws nothing until the first update has made it
// so. 0.0167 s gives "16.7 ms (60 fps)", the rate being 59.9 rounded.
std::string FPSDisplay::lineFor(float dt) {
    char line[64];
    std::snprintf(line, sizeof(line), "%.1f ms (%.0f fps)", static_cast<double>(dt) * 1000.0,
                  1.0 / static_cast<double>(dt));
    return line;
}

void FPSDisplay::onGui() {
    if (!shown || deltaTime <= 0.0f) return;
    auto& gui = scene().service<ImmediateGui>();
    GuiStyle style;
    style.fontSize = static_cast<float>(gui.screenSize.y * kFontPercentOfHeight / 100);
    style.color = kFrameTimeInk;
    style.align = TextAlign::Center;
    style.background = kFrameTimeBand;
    // Scales with the font: a screen 1000 high gives size 20 and a band 180 wide, which on a width
    // of 1600 starts at 910.
    const float width = style.fontSize * kFrameTimeEms;
    const float left = static_cast<float>(gui.screenSize.x) * 0.5f + kFrameTimeFromCentre;
    gui.label({left, kFrameTimeTop, width, style.fontSize}, lineFor(deltaTime), style);
}

void FPSDisplay::ShowFrameTime() { choose(true); }
void FPSDisplay::HideFrameTime() { choose(false); }

void FPSDisplay::choose(bool show) {
    // Compares with the same fallback that start uses, so starting the scene writes nothing: an
    // unsaved key reads as 1, which equals the choice to show.
    if (show != (store().GetInt(kFrameTimeKey, 1) != 0)) store().SetInt(kFrameTimeKey, show ? 1 : 0);
    shown = show;
    if (ShowFrameTimeBut)
        if (auto* b = ShowFrameTimeBut->getComponent<Button>()) b->selected = show;
    if (HideFrameTimeBut)
        if (auto* b = HideFrameTimeBut->getComponent<Button>()) b->selected = !show;
}

void FPSDisplay::describe(TypeBuilder<FPSDisplay>& t) {
    t.op("ShowFrameTime", [](FPSDisplay& c) { c.ShowFrameTime(); });
    t.op("HideFrameTime", [](FPSDisplay& c) { c.HideFrameTime(); });
    t.field("deltaTime", &FPSDisplay::deltaTime);
    t.field("shown", &FPSDisplay::shown);
}

// --- PlayEmoji

void PlayEmoji::play(int n) {
    // A press while an emoji plays is dropped, not queued.
    if (!canpress) return;
    startSequence(emojiSequence(n));
}

// n must be 1 to 4, as it indexes the array unchecked. The reference is copied into a local, which
// lives on in the sequence across the wait.
Sequence PlayEmoji::emojiSequence(int n) {
    const ObjectRef* emoji[] = {&Emoji1, &Emoji2, &Emoji3, &Emoji4};
    const ObjectRef target = *emoji[n - 1];
    canpress = false;
    if (target) {
        target->show();
        if (auto* animator = target->getComponent<Animator>()) animator->Play(target->name());
    }
    co_await seconds(kEmojiSeconds);
    // Tested again because the object may have gone during the wait.
    if (target) target->hide();
    canpress = true;
}

void PlayEmoji::describe(TypeBuilder<PlayEmoji>& t) {
    t.op("PlayEmoji1", [](PlayEmoji& c) { c.PlayEmoji1(); });
    t.op("PlayEmoji2", [](PlayEmoji& c) { c.PlayEmoji2(); });
    t.op("PlayEmoji3", [](PlayEmoji& c) { c.PlayEmoji3(); });
    t.op("PlayEmoji4", [](PlayEmoji& c) { c.PlayEmoji4(); });
    t.field("canpress", &PlayEmoji::canpress);
}

// --- self-hiding objects

void discanv::start() { startSequence(hideSoon()); }

Sequence discanv::hideSoon() {
    co_await seconds(kHideDelay);
    gameObject().hide();
}

void DisableFPSCont::start() {
    if (scene().buildIndex() == 0) gameObject().hide();
}

// --- Screenshotter

int nextScreenshotNumber(const std::string& folder) {
    // Stays 0 when the folder is missing or cannot be read: the error lands in ec, which ends the
    // loop instead of throwing.
    int next = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than prefix and suffix together (15 characters), so
        // "screenshot-.png" drops out and the number between them is never empty.
        if (name.size() <= kShotPrefix.size() + kShotSuffix.size() || !name.starts_with(kShotPrefix) ||
            !name.ends_with(kShotSuffix))
            continue;
        const char* first = name.data() + kShotPrefix.size();
        const char* last = name.data() + name.size() - kShotSuffix.size();
        int n = 0;
        const auto [stop, err] = std::from_chars(first, last, n);
        // The whole middle part must be a number: "screenshot-7b.png" stops early and is ignored.
        // The upper bound keeps n + 1 from overflowing. Files 0, 1 and 7 give 8; gaps are not
        // refilled.
        if (err == std::errc() && stop == last && n >= 0 && n < std::numeric_limits<int>::max())
            next = std::max(next, n + 1);
    }
    return next;
}

void Screenshotter::update() {
    // A press is an edge seen either way: scripts in a window hold the key rather than tap it.
    const InputState& in = engine().input();
    // Runs each frame, ahead of the early return, so the held state is current even while the hook
    // is unset and a long hold counts as one press.
    const bool wasHeld = std::exchange(m_spaceHeld, in.held("space"));
    const bool wentDown = in.pressed("space") || (m_spaceHeld && !wasHeld);
    const FrameHooks& hooks = engine().hooks();
    if (!hooks.developerScreenshot || !wentDown) return;
    // Looked up at each press: another run may have added pictures meanwhile.
    count = std::max(count, nextScreenshotNumber(hooks.developerScreenshotFolder));
    const std::filesystem::path file =
        std::filesystem::path(hooks.developerScreenshotFolder) /
        (std::string(kShotPrefix) + std::to_string(count) + std::string(kShotSuffix));
    hooks.developerScreenshot(file.string());
    // Moves on at once, so the next press takes a new number even if this picture is not in the
    // folder yet.
    ++count;
}

void Screenshotter::describe(TypeBuilder<Screenshotter>& t) { t.field("count", &Screenshotter::count); }

}  // namespace gd
