#include "app/script_runner.h"

#include "app/notice_board.h"
#include "app/script_file.h"
#include "app/script_parse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {

// The device actions a script may hold or tap; the game reads them by these names.
const char* const kActions[] = {
    "gas",   "brake",  "handbrake", "left",          "right",          "shiftup",  "shiftdown",
    "horn",  "camera", "lights",    "indicatorleft", "indicatorright", "cruise",   "nos",
    "pause", "space",  "reset",     "siren",         "next",           "previous", "select"};

// How long a drag without a duration lasts, in seconds.
const char* const kDefaultDragSeconds = "0.25";
constexpr double kKmhPerMetrePerSecond = 3.6;

bool isAction(const std::string& name) {
    for (const char* a : kActions)
        if (name == a) return true;
    return false;
}

std::string formatNumber(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        std::ostringstream s;
        s << static_cast<long long>(v);
        return s.str();
    }
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

}  // namespace

struct ScriptRunner::Failure {
    int code;
    std::string message;
};

ScriptRunner::ScriptRunner(Engine& engine, AdsService& ads, std::ostream& out, std::ostream& err)
    : m_engine(engine), m_ads(ads), m_out(out), m_err(err) {
    advanceFrame = [this] {
        m_ads.tick(frameSeconds);
        m_engine.frame(frameSeconds);
    };
}

int ScriptRunner::runFile(const std::string& path) {
    std::string text;
    std::string error;
    if (!readScriptFile(path, text, error)) {
        m_err << error << '\n';
        return 2;
    }
    return run(text, path);
}

void ScriptRunner::frames(int n) {
    for (int i = 0; i < n; ++i) {
        advanceFrame();
        if (notices) notices->watch(m_engine.store(), m_engine.time().unscaledTime);
        // What a script pressed went down in that frame only (without a window nothing else
        // clears the edges).
        m_engine.input().pressedThisFrame.clear();
        m_engine.input().pointerPressed = false;
    }
}

int ScriptRunner::run(const std::string& text, const std::string& source) {
    // Keep the game's own log visible while recording it for `expect-log`, from what the first
    // scene's start wrote before the script was attached.
    m_log = m_engine.log().recent();
    m_engine.log().setSink([this](std::string_view line) {
        m_log.emplace_back(line);
        m_err << line << '\n';
    });
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<std::string> words;
    while (std::getline(lines, line)) {
        ++number;
        if (!splitScriptLine(line, words)) {
            m_err << source << ":" << number << ": unterminated quote\n";
            return 2;
        }
        if (words.empty()) continue;
        try {
            execute(words);
        } catch (const Failure& f) {
            m_err << source << ":" << number << ": " << line << "\n  " << f.message << '\n';
            return f.code;
        } catch (const std::exception& e) {
            m_err << source << ":" << number << ": " << line << "\n  the game failed: " << e.what() << '\n';
            return 1;
        }
    }
    return 0;
}

void ScriptRunner::execute(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    auto scriptError = [](const std::string& m) { return Failure{2, m}; };
    auto failed = [](const std::string& m) { return Failure{1, m}; };
    auto need = [&](std::size_t min, std::size_t max, const char* usage) {
        if (w.size() < min + 1 || w.size() > max + 1) throw scriptError(std::string("usage: ") + usage);
    };
    auto number = [&](const std::string& s) {
        const std::optional<double> v = parseScriptNumber(s);
        if (!v) throw scriptError("'" + s + "' is not a number");
        return *v;
    };
    auto integer = [&](const std::string& s) {
        const std::optional<std::int32_t> v = parseScriptInt(s);
        if (!v) throw scriptError("'" + s + "' is not a 32-bit integer");
        return *v;
    };
    // A double outside a float's range has no float to become (the cast would be undefined).
    auto single = [&](double v, const std::string& text) {
        if (std::fabs(v) > std::numeric_limits<float>::max())
            throw scriptError("'" + text + "' does not fit a 32-bit float");
        return static_cast<float>(v);
    };
    auto singleNumber = [&](const std::string& s) { return single(number(s), s); };
    auto scene = [&]() -> Scene& {
        Scene* s = m_engine.activeScene();
        if (!s) throw scriptError("no scene is loaded");
        return *s;
    };
    auto object = [&](const std::string& name) -> GameObject& {
        GameObject* o = scene().find(name);
        if (!o) throw scriptError("no object named '" + name + "' in scene " + scene().name());
        return *o;
    };
    // The engine's clocks read like a component called "Time" (timeScale, time, frameCount...).
    auto clock = [&](const std::string& f) -> double* {
        Time& t = m_engine.time();
        if (f == "timeScale") return &t.timeScale;
        if (f == "time") return &t.time;
        if (f == "unscaledTime") return &t.unscaledTime;
        if (f == "deltaTime") return &t.deltaTime;
        throw scriptError("Time has no field '" + f + "'");
    };
    auto typeDesc = [&](const std::string& name) -> const TypeDesc& {
        const TypeDesc* d = m_engine.types().find(name);
        if (!d) throw scriptError("unknown component type '" + name + "'");
        return *d;
    };
    auto firstActive = [&](const TypeDesc& d) -> Component& {
        Component* c = scene().firstOf(d.type, d.isA);
        if (!c) throw scriptError("no active " + d.name + " in scene " + scene().name());
        return *c;
    };
    auto fieldOf = [&](const TypeDesc& d, const std::string& f) -> const TypeDesc::Field& {
        const TypeDesc::Field* field = d.field(f);
        if (!field) throw scriptError(d.name + " has no field '" + f + "'");
        return *field;
    };
    auto framesFor = [&](const std::string& text) {
        const double secs = number(text);
        if (secs < 0) throw scriptError(cmd + " takes 0 seconds or more");
        const double n = std::round(secs / frameSeconds);
        if (n > std::numeric_limits<int>::max())
            throw scriptError(text + " seconds is more frames than a script can run (at most " +
                              std::to_string(std::numeric_limits<int>::max()) + ")");
        return static_cast<int>(n);
    };

    if (cmd == "frames") {
        need(1, 1, "frames N");
        const int n = integer(w[1]);
        if (n < 0) throw scriptError("frames takes a count of 0 or more");
        frames(n);
    } else if (cmd == "wait") {
        need(1, 1, "wait SECONDS");
        frames(framesFor(w[1]));
    } else if (cmd == "press") {
        need(1, 1, "press OPERATION");
        bool anyBound = false;
        for (Button* b : scene().all<Button>()) {
            if (!b->boundTo(w[1])) continue;
            anyBound = true;
            if (b->interactable) {
                b->click();
                return;
            }
        }
        // A hidden control is not found by all<>, so look through every object for a typo check.
        if (!anyBound) {
            bool exists = false;
            for (auto* root : scene().roots()) {
                std::vector<GameObject*> stack{root};
                while (!stack.empty() && !exists) {
                    GameObject* o = stack.back();
                    stack.pop_back();
                    if (auto* b = o->getComponent<Button>(); b && b->boundTo(w[1])) exists = true;
                    for (auto* c : o->children()) stack.push_back(c);
                }
            }
            if (!exists)
                throw scriptError("no control in scene " + scene().name() + " is bound to '" + w[1] + "'");
        }
        throw failed("no shown, interactable control is bound to '" + w[1] + "'");
    } else if (cmd == "hold") {
        need(2, 2, "hold NAME SECONDS");
        const int n = framesFor(w[2]);
        if (isAction(w[1])) {
            auto& in = m_engine.input();
            in.actions[w[1]] = 1.0f;
            in.pressedThisFrame.push_back(w[1]);
            frames(n);
            in.actions.erase(w[1]);
            return;
        }
        GameObject& o = object(w[1]);
        auto* b = o.getComponent<Button>();
        if (!b) throw scriptError("'" + w[1] + "' is neither a driving input nor a control");
        if (!o.activeInHierarchy() || !b->interactable)
            throw failed("'" + w[1] + "' is not shown and interactable");
        b->pointerDown();
        // The hold may outlive the control: a press during it can load another scene.
        const Ref<Button> held(b);
        frames(n);
        if (Button* still = held.get()) still->pointerUp();
    } else if (cmd == "drag") {
        need(2, 3, "drag DX DY [SECONDS]");
        // The pointer is held and moves DX, DY pixels in all, spread evenly over the frames.
        const int n = std::max(1, framesFor(w.size() > 3 ? w[3] : kDefaultDragSeconds));
        const glm::vec2 step = glm::vec2(singleNumber(w[1]), singleNumber(w[2])) / static_cast<float>(n);
        auto& in = m_engine.input();
        for (int i = 0; i < n; ++i) {
            in.pointerHeld = true;
            in.pointerPressed = i == 0;
            in.pointerDelta = step;
            in.pointer += step;
            frames(1);
        }
        in.pointerHeld = false;
        in.pointerPressed = false;
        in.pointerDelta = {0.0f, 0.0f};
    } else if (cmd == "tap") {
        need(1, 1, "tap INPUT");
        if (!isAction(w[1])) throw scriptError("unknown input '" + w[1] + "'");
        auto& in = m_engine.input();
        in.actions[w[1]] = 1.0f;
        in.pressedThisFrame.push_back(w[1]);
        frames(1);
        in.actions.erase(w[1]);
    } else if (cmd == "call") {
        need(2, 2, "call TYPE OPERATION");
        const TypeDesc& d = typeDesc(w[1]);
        const TypeDesc::Op* op = d.op(w[2]);
        if (!op) throw scriptError(d.name + " has no operation '" + w[2] + "'");
        (*op)(firstActive(d));
    } else if (cmd == "type") {
        need(2, 2, "type NAME \"TEXT\"");
        auto* f = object(w[1]).getComponent<InputField>();
        if (!f) throw scriptError("'" + w[1] + "' is not an input field");
        f->submit(w[2]);
    } else if (cmd == "set") {
        need(3, 3, "set KEY int|float|string VALUE");
        SaveStore& st = m_engine.store();
        if (w[2] == "int")
            st.SetInt(w[1], integer(w[3]));
        else if (w[2] == "float")
            st.SetFloat(w[1], singleNumber(w[3]));
        else if (w[2] == "string")
            st.SetString(w[1], w[3]);
        else
            throw scriptError("type must be int, float or string");
    } else if (cmd == "expect") {
        need(3, 3, "expect KEY int|float|string VALUE");
        SaveStore& st = m_engine.store();
        if (w[2] == "int") {
            const auto want = integer(w[3]);
            const auto got = st.GetInt(w[1]);
            if (got != want)
                throw failed("key " + w[1] + ": expected " + std::to_string(want) + ", got " +
                             std::to_string(got));
        } else if (w[2] == "float") {
            const double want = number(w[3]);
            const double got = st.GetFloat(w[1]);
            if (std::fabs(got - want) > 1e-4)
                throw failed("key " + w[1] + ": expected " + formatNumber(want) + ", got " +
                             formatNumber(got));
        } else if (w[2] == "string") {
            const std::string got = st.GetString(w[1]);
            if (got != w[3]) throw failed("key " + w[1] + ": expected \"" + w[3] + "\", got \"" + got + "\"");
        } else {
            throw scriptError("type must be int, float or string");
        }
    } else if (cmd == "expect-shown" || cmd == "expect-hidden") {
        need(1, 1, "expect-shown|expect-hidden NAME");
        const bool want = cmd == "expect-shown";
        if (object(w[1]).activeInHierarchy() != want)
            throw failed("'" + w[1] + "' is " + (want ? "hidden" : "shown"));
    } else if (cmd == "expect-text") {
        need(2, 2, "expect-text NAME \"TEXT\"");
        GameObject& o = object(w[1]);
        std::string got;
        if (auto* l = o.getComponent<Label>())
            got = l->text;
        else if (auto* t = o.getComponent<TextMesh>())
            got = t->text;
        else if (auto* f = o.getComponent<InputField>())
            got = f->text;
        else
            throw scriptError("'" + w[1] + "' shows no text");
        if (got != w[2]) throw failed("'" + w[1] + "' shows \"" + got + "\", expected \"" + w[2] + "\"");
    } else if (cmd == "expect-field") {
        need(4, 4, "expect-field TYPE FIELD OP VALUE");
        double got;
        const std::string what = w[1] + "." + w[2];
        if (w[1] == "Time") {
            got = *clock(w[2]);
        } else {
            const TypeDesc& d = typeDesc(w[1]);
            got = fieldOf(d, w[2]).get(firstActive(d));
        }
        const double want = number(w[4]);
        const std::string& op = w[3];
        // Fields may be 32-bit floats: equal means equal to a float's precision.
        const bool same = std::fabs(got - want) <= 1e-6 * std::max(1.0, std::fabs(want));
        bool ok;
        if (op == "==")
            ok = same;
        else if (op == "!=")
            ok = !same;
        else if (op == "<")
            ok = got < want;
        else if (op == "<=")
            ok = got <= want;
        else if (op == ">")
            ok = got > want;
        else if (op == ">=")
            ok = got >= want;
        else if (op == "~=")
            ok = std::fabs(got - want) <= 0.005 * std::fabs(want) + 1e-9;
        else
            throw scriptError("comparison must be one of == != < <= > >= ~=");
        if (!ok) throw failed(what + " is " + formatNumber(got) + ", expected " + op + " " + w[4]);
    } else if (cmd == "expect-scene") {
        need(1, 1, "expect-scene NAME");
        if (scene().name() != w[1]) throw failed("the scene is " + scene().name() + ", expected " + w[1]);
    } else if (cmd == "expect-notice") {
        need(1, 1, "expect-notice \"TEXT\"");
        if (!notices) throw scriptError("expect-notice needs the game's notice board");
        if (!notices->shows(w[1])) {
            std::string shown;
            for (const auto& line : notices->shown()) shown += "\n    " + line;
            throw failed("no notice shown contains \"" + w[1] + "\"" +
                         (shown.empty() ? std::string(" (none is shown)") : "; shown:" + shown));
        }
    } else if (cmd == "expect-log") {
        need(1, 1, "expect-log \"LINE\"");
        for (auto& l : m_log)
            if (l == w[1]) return;
        throw failed("the log has no line \"" + w[1] + "\"");
    } else if (cmd == "load-scene") {
        need(1, 1, "load-scene N");
        const int i = integer(w[1]);
        if (!m_engine.scenes().builder(i)) throw scriptError("no scene has build index " + w[1]);
        m_engine.loadScene(i);
        frames(1);
    } else if (cmd == "print") {
        need(2, 2, "print TYPE FIELD");
        double v;
        if (w[1] == "Time") {
            v = *clock(w[2]);
        } else {
            const TypeDesc& d = typeDesc(w[1]);
            v = fieldOf(d, w[2]).get(firstActive(d));
        }
        m_out << w[1] << "." << w[2] << " = " << formatNumber(v) << '\n';
    } else if (cmd == "set-field") {
        need(3, 3, "set-field TYPE FIELD VALUE");
        if (w[1] == "Time") {
            if (w[2] != "timeScale") throw scriptError("only Time.timeScale can be set");
            const double scale = number(w[3]);
            if (scale < 0) throw scriptError("Time.timeScale takes 0 or more");
            *clock(w[2]) = scale;
            return;
        }
        const TypeDesc& d = typeDesc(w[1]);
        const auto& f = fieldOf(d, w[2]);
        if (!f.set) throw scriptError(d.name + "." + w[2] + " cannot be set");
        const double v = number(w[3]);
        if (!f.holds(v)) throw scriptError(d.name + "." + w[2] + " cannot hold " + w[3]);
        f.set(firstActive(d), v);
    } else if (cmd == "teleport") {
        need(4, 5, "teleport NAME X Y Z [YAW]");
        GameObject& o = object(w[1]);
        const glm::vec3 p(singleNumber(w[2]), singleNumber(w[3]), singleNumber(w[4]));
        const glm::quat q = w.size() > 5
                                ? glm::angleAxis(glm::radians(singleNumber(w[5])), glm::vec3(0, 1, 0))
                                : o.rotation();
        if (!teleportBody || !teleportBody(o, p, q)) {
            o.setPosition(p);
            o.setRotation(q);
        }
    } else if (cmd == "push") {
        need(2, 2, "push NAME KMH");
        GameObject& o = object(w[1]);
        const float metresPerSecond = single(number(w[2]) / kKmhPerMetrePerSecond, w[2]);
        if (!pushBody || !pushBody(o, metresPerSecond))
            throw scriptError("'" + w[1] + "' has no physics body to push");
    } else if (cmd == "ad") {
        need(1, 1, "ad complete|skip|fail");
        if (w[1] != "complete" && w[1] != "skip" && w[1] != "fail")
            throw scriptError("ad takes complete, skip or fail");
        if (!m_ads.showing()) throw failed("no advert is being shown");
        if (w[1] == "complete")
            m_ads.complete();
        else if (w[1] == "skip")
            m_ads.skip();
        else
            m_ads.fail();
    } else if (cmd == "click") {
        need(2, 2, "click X Y");
        if (!click) throw scriptError("click needs a window: run the script in a window");
        click(glm::vec2(singleNumber(w[1]), singleNumber(w[2])));
    } else if (cmd == "expect-ad") {
        need(1, 1, "expect-ad shown|none");
        const bool want = w[1] == "shown";
        if ((m_ads.showing() != nullptr) != want)
            throw failed(want ? "no advert is being shown" : "an advert is being shown");
    } else if (cmd == "screenshot") {
        need(1, 1, "screenshot FILE");
        if (!screenshot) throw scriptError("screenshot needs a renderer: run the script in a window");
        std::string error;
        if (!screenshot(w[1], error)) throw failed("screenshot failed: " + error);
    } else {
        throw scriptError("unknown command '" + cmd + "'");
    }
}

}  // namespace gd
