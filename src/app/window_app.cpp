#include "app/window_app.h"

#include "state/graphics_settings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/notice_board.h"
#include "app/script_parse.h"
#include "app/script_runner.h"
#include "garage/open_links.h"
#include "platform/ads/ads_service.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/input/controls_help.h"
#include "platform/input/window_event.h"
#include "platform/os/data_folder.h"
#include "platform/os/open_url.h"
#include "platform/os/screen_capture.h"
#include "platform/store/save_store.h"
#include "platform/ui/game_view.h"
#include "platform/ui/house_advert.h"
#include "platform/ui/ui_input.h"

namespace gd {

const char* const kWindowUsage =
    "  --windowed           play in a window (the default), 1280x720\n"
    "  --size WxH           the window's size, e.g. --size 1920x1080\n"
    "  --fullscreen         play full screen\n"
    "  --run-in-background  keep playing when the window loses the focus\n"
    "  --gles               draw through OpenGL ES 3 (as on Android)\n"
    "  --render-scale F     draw the 3D view at F (0.5..1) of the window's resolution\n"
    "  --quality Q          low, default or high: shadows, smooth edges and the 3D resolution\n"
    "  --frame-report       at the end, print the frame times of the run (mean, median, p95)\n"
    "  --frame-phases       the same, and the time each part of a frame took (waits for the GPU\n"
    "                       after each part, so frames are slower)\n"
    "  --dev                developer aids: frame statistics (F3) shown, and space saves\n"
    "                       screenshot-N.png beside the F12 screenshots\n";

namespace {

constexpr double kLeastRenderScale = 0.5;
constexpr glm::ivec2 kLeastSize{160, 120};
constexpr int kMostSide = 16384;

// Pictures go beside the save; a run without a home for it (one given --save-file) puts them in the
// current folder, since they are not progress.
std::string screenshotFolder() {
    const std::string data = dataFolder();
    return data.empty() ? std::string("screenshots") : data + "/screenshots";
}

// "WIDTHxHEIGHT" in whole pixels, each within what a window can be.
std::optional<glm::ivec2> parseWindowSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto side = [](std::string_view t, int least) -> std::optional<int> {
        int v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || end != t.data() + t.size() || v < least || v > kMostSide)
            return std::nullopt;
        return v;
    };
    const auto w = side(text.substr(0, x), kLeastSize.x);
    const auto h = side(text.substr(x + 1), kLeastSize.y);
    if (!w || !h) return std::nullopt;
    return glm::ivec2(*w, *h);
}

}  // namespace

RenderQuality startingQuality(const WindowAppOptions& options, int savedLevel) {
    RenderQuality q = options.quality.value_or(RenderQuality::level(savedLevel));
    // An explicit --render-scale holds over either, whichever flag came first.
    if (options.renderScale) q.renderScale = *options.renderScale;
    return q;
}

int parseWindowOption(int argc, char** argv, int& i, WindowAppOptions& o, std::string& error) {
    const std::string a = argv[i];
    if (a == "--windowed") {
        o.fullscreen = false;
    } else if (a == "--fullscreen") {
        o.fullscreen = true;
    } else if (a == "--dev") {
        o.dev = true;
    } else if (a == "--gles") {
        o.gles = true;
    } else if (a == "--frame-report") {
        o.frameReport = true;
    } else if (a == "--frame-phases") {
        o.frameReport = true;
        o.framePhases = true;
    } else if (a == "--run-in-background") {
        o.pauseOnFocusLoss = false;
    } else if (a == "--render-scale") {
        const std::optional<double> f =
            i + 1 < argc ? parseScriptNumber(argv[i + 1]) : std::optional<double>();
        if (!f || *f < kLeastRenderScale || *f > 1.0) {
            error = "--render-scale needs a number from 0.5 to 1";
            return -1;
        }
        o.renderScale = static_cast<float>(*f);
        ++i;
    } else if (a == "--quality") {
        const auto q = i + 1 < argc ? RenderQuality::named(argv[i + 1]) : std::nullopt;
        if (!q) {
            error = "--quality needs low, default or high";
            return -1;
        }
        o.quality = q;
        ++i;
    } else if (a == "--size") {
        const std::optional<glm::ivec2> size = i + 1 < argc ? parseWindowSize(argv[i + 1]) : std::nullopt;
        if (!size) {
            error = "--size needs WIDTHxHEIGHT, e.g. 1280x720";
            return -1;
        }
        o.size = *size;
        ++i;
    } else {
        return 0;
    }
    return 1;
}

namespace {

using Clock = std::chrono::steady_clock;

// The first frames load the scene and build its shaders: the reports leave them out.
constexpr std::size_t kSettlingFrames = 60;

// The developer's line (F3): mean and worst of the recent frame times, and what the last frame drew.
ImmediateGui::Command frameStatsLine(const std::deque<double>& frameTimes, const RenderStats& st) {
    double sum = 0.0;
    double worst = 0.0;
    for (double t : frameTimes) {
        sum += t;
        worst = std::max(worst, t);
    }
    const double avg = frameTimes.empty() ? 0.0 : sum / frameTimes.size();
    char line[256];
    std::snprintf(line, sizeof(line), "frame %.2f ms (worst %.2f)  draws %d  triangles %zu  culled %d",
                  avg * 1000.0, worst * 1000.0, st.drawCalls, st.triangles, st.culled);
    GuiStyle dev;
    dev.fontSize = 16.0f;
    dev.background = {0.0f, 0.0f, 0.0f, 0.6f};
    return {{6.0f, 6.0f, 560.0f, 24.0f}, line, dev};
}

// The whole run's work per frame (the sleep to the frame rate left out), after the first frames,
// which load the scene and build its shaders.
std::string frameReport(std::vector<double> seconds) {
    if (seconds.size() <= kSettlingFrames) return "frame report: too few frames\n";
    seconds.erase(seconds.begin(), seconds.begin() + kSettlingFrames);
    const double mean = std::accumulate(seconds.begin(), seconds.end(), 0.0) / seconds.size();
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double share) {
        return seconds[std::min(seconds.size() - 1, static_cast<std::size_t>(share * seconds.size()))] *
               1000.0;
    };
    char line[256];
    std::snprintf(
        line, sizeof(line),
        "frame report: %zu frames, mean %.2f ms, median %.2f ms, p95 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
        seconds.size(), mean * 1000.0, at(0.5), at(0.95), at(0.99), seconds.back() * 1000.0);
    return line;
}

// Milliseconds a frame in each part, from the frames after the settling ones.
std::string phaseReport(const FramePhases& p) {
    if (p.frames <= 0) return "frame phases: too few frames\n";
    const double perFrame = 1000.0 / static_cast<double>(p.frames);
    char line[256];
    std::snprintf(
        line, sizeof(line),
        "frame phases: %ld frames, cameras %.2f ms, smoothing %.2f ms, UI %.2f ms, present %.2f ms\n",
        p.frames, p.scene * perFrame, p.smoothing * perFrame, p.ui * perFrame, p.present * perFrame);
    return line;
}

// The controls panel (F1), centred on a window of `window` pixels: a title, then a row a control,
// in two columns when one would run past the bottom of a short window.
void addControlsPanel(glm::vec2 window, std::vector<ImmediateGui::Command>& out) {
    constexpr float kRowH = 30.0f, kMargin = 10.0f, kColumnW = 920.0f, kKeyW = 200.0f;
    const auto& rows = controlsHelp();
    const auto height = [&](std::size_t perColumn) {
        return kRowH * static_cast<float>(perColumn + 1) + 24.0f;
    };
    const int columns = height(rows.size()) > window.y - 2 * kMargin ? 2 : 1;
    const std::size_t perColumn =
        (rows.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
    const float w = std::min(window.x - 2 * kMargin, kColumnW * static_cast<float>(columns));
    const float h = height(perColumn);
    const float x = (window.x - w) * 0.5f;
    const float top = std::max(kMargin, (window.y - h) * 0.5f);
    out.push_back(
        {{x, top, w, h}, {}, GuiStyle{0, {}, TextAlign::Left, false, {0.05f, 0.06f, 0.08f, 0.88f}}});
    GuiStyle title;
    title.fontSize = 24.0f;
    title.bold = true;
    title.align = TextAlign::Center;
    out.push_back({{x, top + 8.0f, w, kRowH}, "Controls", title});
    GuiStyle key;
    key.fontSize = 19.0f;
    key.bold = true;
    key.color = {1.0f, 0.85f, 0.35f, 1.0f};
    key.align = TextAlign::Right;
    GuiStyle what;
    what.fontSize = 19.0f;
    const float columnW = w / static_cast<float>(columns);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float cx = x + columnW * static_cast<float>(i / perColumn);
        const float y = top + kRowH + 12.0f + kRowH * static_cast<float>(i % perColumn);
        out.push_back({{cx + kMargin, y, kKeyW, kRowH}, rows[i].keys, key});
        out.push_back({{cx + kKeyW + 30.0f, y, columnW - kKeyW - 40.0f, kRowH}, rows[i].what, what});
    }
}

class WindowApp {
  public:
    WindowApp(Engine& engine, AdsService& ads, SaveStore& store, NoticeBoard& notices,
              const WindowAppOptions& o, std::ostream& out, std::ostream& err)
        : m_engine(engine),
          m_ads(ads),
          m_store(store),
          m_notices(notices),
          m_options(o),
          m_out(out),
          m_err(err),
          m_input(engine) {
        m_showStats = o.dev;
    }

    ~WindowApp() {
        m_engine.hooks() = FrameHooks{};
        m_view.reset();
        m_window.reset();
    }

    int run() {
        // The player's choice from the options panel, unless the command line names one.
        const RenderQuality quality =
            startingQuality(m_options, m_store.GetInt(kQualityKey, kDefaultQualityLevel));
        m_engine.shared<RenderQuality>() = quality;
        m_applied = quality;
        GlWindowOptions w;
        w.size = m_options.size;
        w.fullscreen = m_options.fullscreen;
        w.gles = m_options.gles;
        std::string error;
        m_window = GlWindow::open(w, error);
        if (!m_window) {
            m_err << "garage-drive: " << error
                  << "\n(no display? run it with --headless, or under xvfb-run)\n";
            return 2;
        }
        m_view = std::make_unique<GameView>(*m_window);
        if (!m_view->ok()) {
            m_err << "garage-drive: " << m_view->error() << "\n";
            return 2;
        }
        m_view->setRenderScale(quality.renderScale);
        m_view->renderer().setQuality(quality);
        // Play draws straight to the window; a script may ask for a picture between frames, and
        // one that takes none draws as play does (so its frame times are play's).
        m_view->setKeepFrame(m_options.scriptText.find("screenshot") != std::string::npos);
        if (m_options.dev) m_err << "garage-drive: drawing with " << m_window->description() << "\n";
        m_input.stopTextInput();
        m_engine.hooks().input = [this] { pollInput(); };
        m_engine.hooks().render = [this] { draw(); };
        // Only real play opens pages: a scripted run in a window never starts a browser.
        if (m_options.script.empty()) m_engine.shared<LinkOpener>().open = openUrl;
        if (m_options.dev) {
            // Space is also the handbrake: only a developer's run saves a picture at each press.
            m_engine.hooks().developerScreenshotFolder = screenshotFolder();
            m_engine.hooks().developerScreenshot = [this](const std::string& file) { m_devShot = file; };
        }
        // A game without sound still plays: a device that will not open logs one line.
        m_audio.open(m_engine);
        const int code = m_options.script.empty() ? play() : playScript();
        m_audio.close();
        if (m_options.frameReport) m_out << frameReport(m_allFrameTimes);
        if (m_options.framePhases) m_out << phaseReport(m_view->phases());
        return code;
    }

  private:
    int play() {
        auto last = Clock::now();
        auto next = last;
        for (long n = 0; !m_quit && (m_options.frames < 0 || n < m_options.frames); ++n) {
            if (m_options.pauseOnFocusLoss && !m_focused) {
                waitWhilePaused();
                last = next = Clock::now();
                continue;
            }
            const auto now = Clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            m_ads.tick(dt);
            m_engine.frame(dt);
            m_audio.update();
            saveDeveloperShot();
            m_view->present();
            reportPlayerShot();
            m_notices.watch(m_store, m_engine.time().unscaledTime);
            noteFrameTime(std::chrono::duration<double>(Clock::now() - now).count());
            next = limitFrameRate(next);
        }
        return 0;
    }

    int playScript() {
        ScriptRunner runner(m_engine, m_ads, m_out, m_err);
        // The window's devices start each frame afresh, which would drop what the script pressed
        // or dragged for this frame before the game saw it: keep those beside the devices' own.
        m_engine.hooks().input = [this] {
            InputState& in = m_engine.input();
            const std::vector<std::string> pressed = in.pressedThisFrame;
            const bool held = in.pointerHeld, down = in.pointerPressed;
            const glm::vec2 delta = in.pointerDelta;
            pollInput();
            for (const auto& a : pressed)
                if (std::find(in.pressedThisFrame.begin(), in.pressedThisFrame.end(), a) ==
                    in.pressedThisFrame.end())
                    in.pressedThisFrame.push_back(a);
            in.pointerHeld = in.pointerHeld || held;
            in.pointerPressed = in.pointerPressed || down;
            in.pointerDelta += delta;
        };
        runner.advanceFrame = [&] {
            const auto start = Clock::now();
            m_ads.tick(runner.frameSeconds);
            m_engine.frame(runner.frameSeconds);
            m_audio.update();
            saveDeveloperShot();
            m_view->present();
            reportPlayerShot();
            noteFrameTime(std::chrono::duration<double>(Clock::now() - start).count());
        };
        runner.screenshot = [&](const std::string& file, std::string& error) {
            return m_view->saveScreenshot(file, error);
        };
        runner.notices = &m_notices;
        runner.click = [&](glm::vec2 point) { m_window->pushClick(point); };
        return runner.run(m_options.scriptText, m_options.script);
    }

    // Sleeps to the next frame's due time; a late frame starts the schedule afresh rather
    // than racing to catch up. Vsync cannot be relied on (Xvfb has none).
    Clock::time_point limitFrameRate(Clock::time_point next) {
        const int fps = m_engine.time().targetFrameRate;
        if (fps <= 0) return Clock::now();
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        next += period;
        const auto now = Clock::now();
        if (next < now - period) next = now;
        std::this_thread::sleep_until(next);
        return next;
    }

    void waitWhilePaused() {
        // One frame with the notice, then nothing is drawn until the focus comes back.
        const glm::vec2 s(m_view->size());
        const ShownAdvert* ad = m_ads.showing();
        std::vector<ImmediateGui::Command> paused = ad ? HouseAdvert::draw(*ad, s) : overlay();
        GuiStyle style;
        style.fontSize = 40.0f;
        style.align = TextAlign::Center;
        style.bold = true;
        style.background = {0.0f, 0.0f, 0.0f, 0.55f};
        paused.push_back(
            {{0.0f, s.y * 0.5f - 40.0f, s.x, 80.0f}, "Paused - click the window to go on", style});
        if (ad)
            m_view->renderInset(m_engine.activeScene(), HouseAdvert::pictureRect(s), paused);
        else
            m_view->render(m_engine.activeScene(), paused);
        m_view->present();
        m_audio.setPaused(true);
        while (!m_quit && !m_focused) {
            if (const auto e = m_input.waitEvent(std::chrono::milliseconds(200))) windowEvent(*e);
        }
        m_audio.setPaused(false);
    }

    // The picture a developer's key asked for during this frame, of this frame as drawn.
    void saveDeveloperShot() {
        if (m_devShot.empty()) return;
        std::string error;
        const std::string file = std::exchange(m_devShot, std::string());
        m_err << "garage-drive: " << (m_view->saveScreenshot(file, error) ? "screenshot " + file : error)
              << "\n";
    }

    // The player pressed F12 for this picture, so one that could not be saved is said on screen.
    void reportPlayerShot() {
        const auto shot = m_view->takeScreenshotResult();
        if (!shot) return;
        if (shot->error.empty())
            m_err << "garage-drive: screenshot " << shot->file << "\n";
        else
            m_notices.post("The screenshot could not be saved: " + shot->error + ".",
                           m_engine.time().unscaledTime);
    }

    void noteFrameTime(double seconds) {
        if (m_options.frameReport) m_allFrameTimes.push_back(seconds);
        // The phases are summed over the frames the report counts.
        if (m_options.framePhases && m_allFrameTimes.size() == kSettlingFrames) m_view->timePhases(true);
        m_frameTimes.push_back(seconds);
        if (m_frameTimes.size() > 120) m_frameTimes.pop_front();
    }

    // Window-level events and the app's own keys; returns true when the event is used up.
    bool windowEvent(const WindowEvent& e) {
        switch (e.kind) {
            case WindowEvent::Kind::Quit:
                m_quit = true;
                return true;
            case WindowEvent::Kind::FocusLost:
                m_focused = false;
                // The game opens its pause menu in the frame before the loop stops, so the
                // player comes back to a paused game rather than one that drives on.
                if (m_options.pauseOnFocusLoss) m_engine.input().pressedThisFrame.emplace_back("focuslost");
                return true;
            case WindowEvent::Kind::FocusGained:
                m_focused = true;
                return true;
            case WindowEvent::Kind::WindowChanged:
                return true;
            case WindowEvent::Kind::ButtonDown:
                m_focused = true;
                return false;
            case WindowEvent::Kind::FunctionKey:
                // A field being typed into keeps its keys.
                return !typing() && developerKey(e.functionKey);
            case WindowEvent::Kind::Released:
            case WindowEvent::Kind::Other:
                return false;
        }
        return false;
    }

    // F3, F11 and F12; false for the other function keys, which the game's devices take.
    bool developerKey(int functionKey) {
        switch (functionKey) {
            case 3:
                m_showStats = !m_showStats;
                return true;
            case 11:
                m_window->toggleFullscreen();
                return true;
            case 12:
                // Taken as the next frame is shown: play does not keep frames around.
                m_view->screenshotAtNextPresent(screenshotFileName(screenshotFolder()));
                return true;
            default:
                return false;
        }
    }

    bool typing() const { return m_input.typingInto() != nullptr; }

    void pollInput() {
        if (m_ads.showing()) return holdInputForAdvert();
        const glm::ivec2 drawable = m_window->drawableSize();
        m_input.poll(drawable, glm::ivec2(glm::vec2(drawable) / m_window->pixelsPerPoint()),
                     [this](const WindowEvent& e) { return windowEvent(e); });
    }

    // The advert covers the game, as it does on a phone: only its own controls take input.
    void holdInputForAdvert() {
        m_input.hold(m_window->drawableSize(), m_window->windowSize(), [this](const WindowEvent& e) {
            // The developer's keys wait for the game to come back.
            if (e.kind == WindowEvent::Kind::FunctionKey) return;
            if (e.kind == WindowEvent::Kind::Released) return pressAdvert(e.position);
            windowEvent(e);
        });
        InputState& in = m_engine.input();
        in.actions.clear();
        in.pressedThisFrame.clear();
        in.touches.clear();
        in.pointerHeld = false;
        in.pointerPressed = false;
        in.pointerDelta = {0.0f, 0.0f};
        in.scrollWheel = 0.0f;
    }

    void pressAdvert(glm::vec2 point) {
        const ShownAdvert* ad = m_ads.showing();
        if (!ad) return;
        switch (HouseAdvert::hit(*ad, glm::vec2(m_view->size()), point)) {
            case HouseAdvert::Control::Skip:
                m_ads.skip();
                break;
            case HouseAdvert::Control::Close:
                m_ads.complete();
                break;
            case HouseAdvert::Control::None:
                break;
        }
    }

    // A choice made on the options panel shows from the next frame (shadows, smooth edges, 3D
    // resolution).
    void followQuality() {
        const RenderQuality& wanted = m_engine.shared<RenderQuality>();
        if (wanted == m_applied) return;
        m_view->renderer().setQuality(wanted);
        m_view->setRenderScale(wanted.renderScale);
        m_applied = wanted;
    }

    void draw() {
        followQuality();
        // F1 and H raise the "help" action, so a script (`tap help`) opens the panel as a key does.
        const auto& pressed = m_engine.input().pressedThisFrame;
        if (std::find(pressed.begin(), pressed.end(), "help") != pressed.end()) m_showHelp = !m_showHelp;
        const ShownAdvert* ad = m_ads.showing();
        if (!ad) return m_view->render(m_engine.activeScene(), overlay());
        const glm::vec2 size(m_view->size());
        m_view->renderInset(m_engine.activeScene(), HouseAdvert::pictureRect(size),
                            HouseAdvert::draw(*ad, size));
    }

    std::vector<ImmediateGui::Command> overlay() const {
        std::vector<ImmediateGui::Command> out;
        const glm::vec2 s(m_view->size());
        GuiStyle hint;
        hint.fontSize = 16.0f;
        hint.color = {1.0f, 1.0f, 1.0f, 0.7f};
        hint.align = TextAlign::Center;
        out.push_back({helpHintRect(s), "F1: controls", hint});
        if (m_showStats) out.push_back(frameStatsLine(m_frameTimes, m_view->stats()));
        if (m_showHelp) addControlsPanel(s, out);
        const auto notices = m_notices.draw(s);
        out.insert(out.end(), notices.begin(), notices.end());
        return out;
    }

    Engine& m_engine;
    AdsService& m_ads;
    SaveStore& m_store;
    RenderQuality m_applied;
    NoticeBoard& m_notices;
    WindowAppOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    std::unique_ptr<GlWindow> m_window;
    std::unique_ptr<GameView> m_view;
    UiInput m_input;
    std::deque<double> m_frameTimes;
    std::vector<double> m_allFrameTimes;  // with --frame-report
    std::string m_devShot;
    bool m_quit = false;
    bool m_focused = true;
    AudioDevice m_audio;
    bool m_showHelp = false;
    bool m_showStats = false;
};

}  // namespace

glm::vec4 helpHintRect(glm::vec2 window) {
    // Top centre, above the rear view: the corners hold the screens' own controls (VIEW, the wallet).
    constexpr float kWidth = 180.0f, kHeight = 20.0f, kTop = 4.0f;
    return {window.x * 0.5f - kWidth / 2, kTop, kWidth, kHeight};
}

int runWindowApp(Engine& engine, AdsService& ads, SaveStore& store, NoticeBoard& notices,
                 const WindowAppOptions& options, std::ostream& out, std::ostream& err) {
    WindowApp app(engine, ads, store, notices, options, out, err);
    return app.run();
}

}  // namespace gd
