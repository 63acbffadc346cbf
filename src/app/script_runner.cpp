/*
 * Runs a text script against the game, one command a line. run() splits a line into words,
 * execute() finds the command's row in a table and checks the number of words, and the row's
 * function does the work through a Call, which turns words into numbers, objects and components or
 * throws. A thrown Failure ends the script with its exit code. Commands that let time pass do so
 * through frames(), which also updates the notice board and clears one-frame input. What depends
 * on the surroundings, such as screenshots and clicks, goes through hooks that may be empty.
 */
#include "app/script_runner.h"

#include "app/notice_board.h"
#include "app/script_file.h"
#include "app/script_parse.h"
#include "platform/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {

// The device actions a script may hold or tap; the game reads them by these names.
const char* const kActions[] = {
    "gas",    "brake",  "handbrake",     "left",           "right",  "shiftup", "shiftdown", "horn",
    "camera", "lights", "indicatorleft", "indicatorright", "cruise", "nos",     "pause",     "space",
    "reset",  "siren",  "next",          "previous",       "select", "hazard",  "help"};

// How long a drag without a duration lasts, in seconds.
const char* const kDefaultDragSeconds = "0.25";
constexpr double kKmhPerMetrePerSecond = 3.6;
// Scripts name the player's car by this word, whichever car was spawned.
const char* const kPlayerName = "Player";
// How far above and below a teleport's target the ground is looked for.
constexpr float kGroundSearch = 50.0f;

bool isAction(const std::string& name) {
    for (const char* a : kActions)
        if (name == a) return true;
    return false;
}

std::string formatNumber(double v) {
    // Whole numbers go through long long to print in full, 1234567890 and not 1.23456789e+09. The
    // checks before the cast keep infinities, NaN and values too large for it away.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        std::ostringstream s;
        s << static_cast<long long>(v);
        return s.str();
    }
    std::ostringstream s;
    // Nine significant digits tell any two 32-bit floats apart; a float field holding 0.1 prints
    // as 0.100000001.
    s.precision(9);
    s << v;
    return s.str();
}

// A stop in a script: exit code 2 for a script error, 1 for an expectation that did not hold.
struct Failure {
    int code;
    std::string message;
};

// These two only build the Failure; the caller has to throw it.
Failure scriptError(const std::string& message) { return Failure{2, message}; }
Failure failed(const std::string& message) { return Failure{1, message}; }

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, AdsService& ads, std::ostream& out, std::ostream& err)
    : m_engine(engine), m_ads(ads), m_out(out), m_err(err) {
    // The lambda holds `this`, so the runner must stay at the address it was built at. It reads
    // frameSeconds on each call, so a changed step counts from the next frame.
    advanceFrame = [this] {
        m_ads.tick(frameSeconds);
        m_engine.frame(frameSeconds);
    };
    // Bodies move the same way in a window as headless, so a screenshot script can drive.
    teleportBody = [](GameObject& o, const glm::vec3& p, const glm::quat& q) {
        // The result says whether there was a body to move; on false, place() sets the object's
        // transform itself.
        auto* body = o.getComponent<RigidBody>();
        if (body) body->teleport(p, q);
        return body != nullptr;
    };
    pushBody = [](GameObject& o, float metresPerSecond) {
        auto* body = o.getComponent<RigidBody>();
        // The direction is the object's own forward axis, so a negative speed sends it backwards.
        if (body) body->setVelocity(o.forward() * metresPerSecond);
        return body != nullptr;
    };
}

int ScriptRunner::runFile(const std::string& path) {
    std::string text;
    std::string error;
    // A script that cannot be read ends with 2, the same code as an error inside it.
    if (!readScriptFile(path, text, error)) {
        m_err << error << '\n';
        return 2;
    }
    return run(text, path);
}

void ScriptRunner::frames(int n) {
    for (int i = 0; i < n; ++i) {
        advanceFrame();
        // The board is watched after the frame, so a notice the store raised during it can be seen
        // by the next command. It gets the unscaled clock because notices last for real seconds.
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
        // The view is copied into a string, since its text need not outlive this call.
        m_log.emplace_back(line);
        m_err << line << '\n';
    });
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<std::string> words;
    while (std::getline(lines, line)) {
        // Counted before blank lines are skipped, so the number in a message is the line's place
        // in the script.
        ++number;
        if (!splitScriptLine(line, words)) {
            m_err << source << ":" << number << ": unterminated quote\n";
            return 2;
        }
        if (words.empty()) continue;
        try {
            execute(words);
        } catch (const Failure& f) {
            // Failure does not derive from std::exception, so it needs this handler of its own to
            // keep its exit code.
            m_err << source << ":" << number << ": " << line << "\n  " << f.message << '\n';
            return f.code;
        } catch (const std::exception& e) {
            // An exception out of the game counts as a failed run, code 1, and not as a mistake in
            // the script.
            m_err << source << ":" << number << ": " << line << "\n  the game failed: " << e.what() << '\n';
            return 1;
        }
    }
    return 0;
}

// What every command reads its words with; a word a command cannot take is a script error here.
class ScriptRunner::Call {
  public:
    // Only references are kept: the words and the command must outlive the Call, which execute()
    // builds for one line.
    Call(ScriptRunner& runner, const Command& command, const std::vector<std::string>& words)
        : w(words), command(command), m_runner(runner) {}

    const std::vector<std::string>& w;  ///< The line's words; `w[0]` is the command.
    const Command& command;

    ScriptRunner& runner() { return m_runner; }
    Engine& engine() { return m_runner.m_engine; }
    AdsService& ads() { return m_runner.m_ads; }
    std::ostream& out() { return m_runner.m_out; }
    const std::vector<std::string>& log() const { return m_runner.m_log; }
    void frames(int n) { m_runner.frames(n); }

    double number(const std::string& s) const {
        const std::optional<double> v = parseScriptNumber(s);
        if (!v) throw scriptError("'" + s + "' is not a number");
        return *v;
    }
    std::int32_t integer(const std::string& s) const {
        const std::optional<std::int32_t> v = parseScriptInt(s);
        if (!v) throw scriptError("'" + s + "' is not a 32-bit integer");
        return *v;
    }
    // A double outside a float's range has no float to become (the cast would be undefined).
    static float single(double v, const std::string& text) {
        // The limit is about 3.4e38, so 1e39 is refused, while a value too small for a float
        // passes and becomes 0.
        if (std::fabs(v) > std::numeric_limits<float>::max())
            throw scriptError("'" + text + "' does not fit a 32-bit float");
        return static_cast<float>(v);
    }
    float singleNumber(const std::string& s) const { return single(number(s), s); }
    int framesFor(const std::string& text) const {
        const double secs = number(text);
        if (secs < 0) throw scriptError(std::string(command.name) + " takes 0 seconds or more");
        // Rounds to the nearest frame: with a frameSeconds of 0.02, 1 second is 50 frames and
        // 0.005 seconds is none.
        const double n = std::round(secs / m_runner.frameSeconds);
        // Checked while still a double, because casting a value outside int's range is undefined.
        if (n > std::numeric_limits<int>::max())
            throw scriptError(text + " seconds is more frames than a script can run (at most " +
                              std::to_string(std::numeric_limits<int>::max()) + ")");
        return static_cast<int>(n);
    }

    Scene& scene() {
        // Asked for again on each call and not kept, since the frames a command runs can load
        // another scene.
        Scene* s = engine().activeScene();
        if (!s) throw scriptError("no scene is loaded");
        return *s;
    }
    GameObject& object(const std::string& name) {
        // This word goes by tag alone, so an object that is merely named "Player" cannot be
        // reached by it.
        if (name == kPlayerName) {
            GameObject* car = scene().findWithTag(kPlayerTag);
            if (!car)
                throw scriptError("no player's car (an object tagged Player) in scene " + scene().name());
            return *car;
        }
        GameObject* o = scene().find(name);
        if (!o) throw scriptError("no object named '" + name + "' in scene " + scene().name());
        return *o;
    }
    // The engine's clocks read like a component called "Time" (timeScale, time, frameCount...).
    double& clock(const std::string& f) {
        Time& t = engine().time();
        if (f == "timeScale") return t.timeScale;
        if (f == "time") return t.time;
        if (f == "unscaledTime") return t.unscaledTime;
        if (f == "deltaTime") return t.deltaTime;
        throw scriptError("Time has no field '" + f + "'");
    }
    const TypeDesc& typeDesc(const std::string& name) {
        const TypeDesc* d = engine().types().find(name);
        if (!d) throw scriptError("unknown component type '" + name + "'");
        return *d;
    }
    Component& firstActive(const TypeDesc& d) {
        // A missing component throws here, so callers can use the result without a null check.
        Component* c = scene().firstOf(d.type, d.isA);
        if (!c) throw scriptError("no active " + d.name + " in scene " + scene().name());
        return *c;
    }
    static const TypeDesc::Field& fieldOf(const TypeDesc& d, const std::string& f) {
        const TypeDesc::Field* field = d.field(f);
        if (!field) throw scriptError(d.name + " has no field '" + f + "'");
        return *field;
    }
    // A numeric field of the first active component of a type, or one of the clocks.
    double readField(const std::string& type, const std::string& field) {
        // Tested before the type lookup, so "Time" means the clocks even if a component type has
        // that name.
        if (type == "Time") return clock(field);
        const TypeDesc& d = typeDesc(type);
        return fieldOf(d, field).get(firstActive(d));
    }
    // A driving input held down for `n` frames, pressed in the first.
    void holdAction(const std::string& action, int n) {
        auto& in = engine().input();
        in.actions[action] = 1.0f;
        in.pressedThisFrame.push_back(action);
        frames(n);
        in.actions.erase(action);
    }

  private:
    ScriptRunner& m_runner;
};

namespace {

using Call = ScriptRunner::Call;

void runFrames(Call& c) {
    const int n = c.integer(c.w[1]);
    if (n < 0) throw scriptError("frames takes a count of 0 or more");
    c.frames(n);
}

void runWait(Call& c) { c.frames(c.framesFor(c.w[1])); }

// A hidden control is not found by all<>, so a typo check looks through every object.
bool anyControlBoundTo(Scene& scene, const std::string& operation) {
    for (auto* root : scene.roots()) {
        // Walks each tree with a stack of its own. The order does not matter, as only the
        // existence of such a control is asked for.
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (auto* b = o->getComponent<Button>(); b && b->boundTo(operation)) return true;
            for (auto* child : o->children()) stack.push_back(child);
        }
    }
    return false;
}

void runPress(Call& c) {
    bool anyBound = false;
    // Several controls may share an operation, so ones that are not interactable are passed over
    // until one can be clicked.
    for (Button* b : c.scene().all<Button>()) {
        if (!b->boundTo(c.w[1])) continue;
        anyBound = true;
        if (b->interactable) {
            b->click();
            // Leaves at once: the click may have changed the scene that the list of buttons was
            // taken from.
            return;
        }
    }
    // Tells a typo from a state of the game. An operation no control has is a script error, code
    // 2; one whose controls are hidden or disabled is a failed expectation, code 1. The search
    // through hidden objects is skipped when a shown control was already found.
    if (!anyBound && !anyControlBoundTo(c.scene(), c.w[1]))
        throw scriptError("no control in scene " + c.scene().name() + " is bound to '" + c.w[1] + "'");
    throw failed("no shown, interactable control is bound to '" + c.w[1] + "'");
}

void runHold(Call& c) {
    const int n = c.framesFor(c.w[2]);
    // Driving inputs are looked up first, so a control named like one, such as "horn", cannot be
    // held by this command.
    if (isAction(c.w[1])) {
        c.holdAction(c.w[1], n);
        return;
    }
    GameObject& o = c.object(c.w[1]);
    auto* b = o.getComponent<Button>();
    if (!b) throw scriptError("'" + c.w[1] + "' is neither a driving input nor a control");
    if (!o.activeInHierarchy() || !b->interactable)
        throw failed("'" + c.w[1] + "' is not shown and interactable");
    b->pointerDown();
    // The hold may outlive the control: a press during it can load another scene.
    const Ref<Button> held(b);
    c.frames(n);
    // Empty when the control went away during the hold; then there is nothing left to release.
    if (Button* still = held.get()) still->pointerUp();
}

void runDrag(Call& c) {
    // The pointer is held and moves DX, DY pixels in all, spread evenly over the frames.
    const int n = std::max(1, c.framesFor(c.w.size() > 3 ? c.w[3] : kDefaultDragSeconds));
    // "drag 120 0" over 30 frames moves 4 pixels a frame.
    const glm::vec2 step = glm::vec2(c.singleNumber(c.w[1]), c.singleNumber(c.w[2])) / static_cast<float>(n);
    auto& in = c.engine().input();
    for (int i = 0; i < n; ++i) {
        in.pointerHeld = true;
        // Down only in the first frame, so the game sees one press followed by a hold.
        in.pointerPressed = i == 0;
        in.pointerDelta = step;
        // The position moves by the same step as the delta, so code that reads either one sees the
        // same drag.
        in.pointer += step;
        c.frames(1);
    }
    // The release comes after the last frame, so the game meets it in the next frame the script
    // runs.
    in.pointerHeld = false;
    in.pointerPressed = false;
    in.pointerDelta = {0.0f, 0.0f};
}

void runTap(Call& c) {
    // Unlike hold, tap does not fall back to a control of that name.
    if (!isAction(c.w[1])) throw scriptError("unknown input '" + c.w[1] + "'");
    c.holdAction(c.w[1], 1);
}

void runCall(Call& c) {
    // The type and the operation are looked up before the component, so a misspelt one is named as
    // such even when no such component is active.
    const TypeDesc& d = c.typeDesc(c.w[1]);
    const TypeDesc::Op* op = d.op(c.w[2]);
    if (!op) throw scriptError(d.name + " has no operation '" + c.w[2] + "'");
    (*op)(c.firstActive(d));
}

void runType(Call& c) {
    auto* f = c.object(c.w[1]).getComponent<InputField>();
    if (!f) throw scriptError("'" + c.w[1] + "' is not an input field");
    f->submit(c.w[2]);
}

void runSet(Call& c) {
    // The type word picks both how VALUE is read and which setter gets it, so "set KEY int 1.5"
    // fails while reading and leaves the key alone.
    SaveStore& st = c.engine().store();
    const std::string& key = c.w[1];
    const std::string& type = c.w[2];
    if (type == "int")
        st.SetInt(key, c.integer(c.w[3]));
    else if (type == "float")
        st.SetFloat(key, c.singleNumber(c.w[3]));
    else if (type == "string")
        st.SetString(key, c.w[3]);
    else
        throw scriptError("type must be int, float or string");
}

void runExpect(Call& c) {
    SaveStore& st = c.engine().store();
    const std::string& key = c.w[1];
    const std::string& type = c.w[2];
    if (type == "int") {
        const auto want = c.integer(c.w[3]);
        const auto got = st.GetInt(key);
        if (got != want)
            throw failed("key " + key + ": expected " + std::to_string(want) + ", got " +
                         std::to_string(got));
    } else if (type == "float") {
        const double want = c.number(c.w[3]);
        const double got = st.GetFloat(key);
        // The slack covers the rounding of a stored 32-bit float: 0.1 comes back about 1.5e-9 too
        // large as a double.
        if (std::fabs(got - want) > 1e-4)
            throw failed("key " + key + ": expected " + formatNumber(want) + ", got " + formatNumber(got));
    } else if (type == "string") {
        const std::string got = st.GetString(key);
        if (got != c.w[3]) throw failed("key " + key + ": expected \"" + c.w[3] + "\", got \"" + got + "\"");
    } else {
        throw scriptError("type must be int, float or string");
    }
}

void expectActive(Call& c, bool want) {
    // A name that is not in the scene throws in object(), so a misspelt one cannot make
    // expect-hidden pass.
    if (c.object(c.w[1]).activeInHierarchy() != want)
        throw failed("'" + c.w[1] + "' is " + (want ? "hidden" : "shown"));
}
void runExpectShown(Call& c) { expectActive(c, true); }
void runExpectHidden(Call& c) { expectActive(c, false); }

void runExpectText(Call& c) {
    GameObject& o = c.object(c.w[1]);
    std::string got;
    // An object with more than one of these is judged by the first found, in the order label, text
    // mesh, input field.
    if (auto* l = o.getComponent<Label>())
        got = l->text;
    else if (auto* t = o.getComponent<TextMesh>())
        got = t->text;
    else if (auto* f = o.getComponent<InputField>())
        got = f->text;
    else
        throw scriptError("'" + c.w[1] + "' shows no text");
    if (got != c.w[2]) throw failed("'" + c.w[1] + "' shows \"" + got + "\", expected \"" + c.w[2] + "\"");
}

bool compare(const std::string& op, double got, double want) {
    // Fields may be 32-bit floats: equal means equal to a float's precision.
    const bool same = std::fabs(got - want) <= 1e-6 * std::max(1.0, std::fabs(want));
    if (op == "==") return same;
    if (op == "!=") return !same;
    if (op == "<") return got < want;
    if (op == "<=") return got <= want;
    if (op == ">") return got > want;
    if (op == ">=") return got >= want;
    // Within half a percent: 200 accepts 199 to 201. The 1e-9 leaves some room when `want` is 0,
    // where half a percent is nothing.
    if (op == "~=") return std::fabs(got - want) <= 0.005 * std::fabs(want) + 1e-9;
    throw scriptError("comparison must be one of == != < <= > >= ~=");
}

void runExpectField(Call& c) {
    const double got = c.readField(c.w[1], c.w[2]);
    const double want = c.number(c.w[4]);
    const std::string& op = c.w[3];
    if (!compare(op, got, want))
        throw failed(c.w[1] + "." + c.w[2] + " is " + formatNumber(got) + ", expected " + op + " " + c.w[4]);
}

// The material in one field of the first active TYPE shows as "_MainTex" the texture in another
// field of the same component, or none at all.
void runExpectTexture(Call& c) {
    const TypeDesc& d = c.typeDesc(c.w[1]);
    // The type's tables map a field's name to a function that reads it, so names are checked here
    // before a component is needed.
    const auto material = d.materials.find(c.w[2]);
    if (material == d.materials.end()) throw scriptError(d.name + " has no material field '" + c.w[2] + "'");
    // The word "none" is taken before field names, so a texture field of that name cannot be asked
    // for.
    const bool none = c.w[3] == "none";
    const auto texture = d.textures.find(c.w[3]);
    if (!none && texture == d.textures.end())
        throw scriptError(d.name + " has no texture field '" + c.w[3] + "' (or say none)");
    const Component& component = c.firstActive(d);
    const std::shared_ptr<Material> mat = material->second(component);
    if (!mat) throw failed(d.name + "." + c.w[2] + " holds no material");
    const std::shared_ptr<Texture> want = none ? nullptr : texture->second(component);
    // Without this check an empty texture field would equal a material that shows nothing, and the
    // command would pass.
    if (!none && !want) throw failed(d.name + "." + c.w[3] + " holds no texture");
    // Compares pointers: it has to be the same texture object, and a second copy of the same
    // picture does not count.
    if (mat->mainTexture == want) return;
    // Name what the material shows instead: one of the component's textures, or some other.
    std::string shows = "another texture";
    if (!mat->mainTexture) shows = "none";
    // There is no break, so if several fields hold the shown texture the last one visited is
    // named.
    for (const auto& [name, get] : d.textures)
        if (mat->mainTexture && get(component) == mat->mainTexture) shows = name;
    throw failed(d.name + "." + c.w[2] + " shows " + shows + ", expected " + c.w[3]);
}

void runExpectScene(Call& c) {
    if (c.scene().name() != c.w[1]) throw failed("the scene is " + c.scene().name() + ", expected " + c.w[1]);
}

void runExpectNotice(Call& c) {
    const NoticeBoard* notices = c.runner().notices;
    // The board is an optional pointer; a run without one is a script error, since no notice could
    // ever match.
    if (!notices) throw scriptError("expect-notice needs the game's notice board");
    if (notices->shows(c.w[1])) return;
    std::string shown;
    for (const auto& line : notices->shown()) shown += "\n    " + line;
    throw failed("no notice shown contains \"" + c.w[1] + "\"" +
                 (shown.empty() ? std::string(" (none is shown)") : "; shown:" + shown));
}

void runExpectLog(Call& c) {
    // The whole line has to match. Lines are not used up, so one written long before, even in an
    // earlier scene, still satisfies a later check.
    for (const auto& l : c.log())
        if (l == c.w[1]) return;
    throw failed("the log has no line \"" + c.w[1] + "\"");
}

void runLoadScene(Call& c) {
    const int i = c.integer(c.w[1]);
    // Checked before loading, so a wrong index ends as a script error and the current scene stays.
    if (!c.engine().scenes().builder(i)) throw scriptError("no scene has build index " + c.w[1]);
    c.engine().loadScene(i);
    c.frames(1);
}

// The game waits for its save at most a frame; a script that checks what the save did waits for
// the writer itself, so a loaded machine cannot make it look before the writer has tried.
void runSaveWait(Call& c) {
    c.engine().store().flush();
    // No frame runs here, so the board is brought up to date by hand; without this a following
    // expect-notice would not see what the flush led to.
    if (NoticeBoard* notices = c.runner().notices)
        notices->watch(c.engine().store(), c.engine().time().unscaledTime);
}

void runPrint(Call& c) {
    const double v = c.readField(c.w[1], c.w[2]);
    // Values go to `out` and failures to `err`, so the two can be told apart.
    c.out() << c.w[1] << "." << c.w[2] << " = " << formatNumber(v) << '\n';
}

void runSetField(Call& c) {
    if (c.w[1] == "Time") {
        // The other clocks can be read but not set from a script.
        if (c.w[2] != "timeScale") throw scriptError("only Time.timeScale can be set");
        const double scale = c.number(c.w[3]);
        if (scale < 0) throw scriptError("Time.timeScale takes 0 or more");
        c.clock(c.w[2]) = scale;
        return;
    }
    const TypeDesc& d = c.typeDesc(c.w[1]);
    const auto& f = Call::fieldOf(d, c.w[2]);
    // A field without a setter is read-only.
    if (!f.set) throw scriptError(d.name + "." + c.w[2] + " cannot be set");
    const double v = c.number(c.w[3]);
    // Asked before the setter is called, so a value the field cannot take stops the script and
    // does not reach the component.
    if (!f.holds(v)) throw scriptError(d.name + "." + c.w[2] + " cannot hold " + c.w[3]);
    f.set(c.firstActive(d), v);
}

void place(Call& c, GameObject& o, const glm::vec3& p, const glm::quat& q) {
    auto& teleportBody = c.runner().teleportBody;
    // With no hook, or no physics body on the object, the transform is set directly.
    if (!teleportBody || !teleportBody(o, p, q)) {
        o.setPosition(p);
        o.setRotation(q);
    }
}

// The height of the ground under `at`, not counting `o`'s own body; `at.y` where there is none.
float groundBelow(Call& c, GameObject& o, const glm::vec3& at) {
    auto* world = c.scene().findService<PhysicsWorld>();
    if (!world) return at.y;
    RaycastOptions options;
    // Otherwise the ray could hit the object being placed, and a car moved a short way would land
    // on its own roof.
    options.ignore = o.getComponent<RigidBody>();
    const auto hit =
        world->raycast(at + glm::vec3(0, kGroundSearch, 0), {0, -1, 0}, 2 * kGroundSearch, options);
    return hit ? hit->point.y : at.y;
}

// NAME goes BACK metres behind OBJECT along its forward axis, facing the same way, on the ground.
void teleportToObject(Call& c, GameObject& o) {
    const GameObject& target = c.object(c.w[2]);
    const float back = c.w.size() > 3 ? c.singleNumber(c.w[3]) : 0.0f;
    glm::vec3 forward = target.forward();
    // Flattened before it is normalised, so BACK is measured along the ground even when the target
    // stands on a slope.
    forward.y = 0.0f;
    // An object looking straight up or down has no way along the ground: take the map's +Z.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    // A target at x 10, z 20 that faces +Z, with BACK 5, gives x 10, z 15. A negative BACK puts
    // the object ahead of the target.
    glm::vec3 p = target.position() - forward * back;
    p.y = groundBelow(c, o, p);
    // The turn about Y that takes +Z onto `forward`: facing +X gives atan2(1, 0), a quarter turn.
    // Only the heading is copied, not the target's tilt.
    place(c, o, p, glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0, 1, 0)));
}

void runTeleport(Call& c) {
    GameObject& o = c.object(c.w[1]);
    // Two or three words after the command name an object; four or five are coordinates.
    if (c.w.size() <= 4) {
        teleportToObject(c, o);
        return;
    }
    // Coordinates are used as written, without looking for the ground.
    const glm::vec3 p(c.singleNumber(c.w[2]), c.singleNumber(c.w[3]), c.singleNumber(c.w[4]));
    // A YAW in degrees replaces the whole rotation, tilt included; without one the object keeps
    // the rotation it has.
    const glm::quat q = c.w.size() > 5
                            ? glm::angleAxis(glm::radians(c.singleNumber(c.w[5])), glm::vec3(0, 1, 0))
                            : o.rotation();
    place(c, o, p, q);
}

void runPush(Call& c) {
    GameObject& o = c.object(c.w[1]);
    // 72 km/h becomes 20 m/s. The division is done as a double, and the range check then applies
    // to the result.
    const float metresPerSecond = Call::single(c.number(c.w[2]) / kKmhPerMetrePerSecond, c.w[2]);
    auto& pushBody = c.runner().pushBody;
    // A missing hook gives the same message as an object without a body.
    if (!pushBody || !pushBody(o, metresPerSecond))
        throw scriptError("'" + c.w[1] + "' has no physics body to push");
}

void runAd(Call& c) {
    const std::string& how = c.w[1];
    // The word is checked before the advert, so a typo is reported as one even when no advert is
    // showing.
    if (how != "complete" && how != "skip" && how != "fail")
        throw scriptError("ad takes complete, skip or fail");
    if (!c.ads().showing()) throw failed("no advert is being shown");
    if (how == "complete")
        c.ads().complete();
    else if (how == "skip")
        c.ads().skip();
    else
        c.ads().fail();
}

void runExpectAd(Call& c) {
    const bool want = c.w[1] == "shown";
    if ((c.ads().showing() != nullptr) != want)
        throw failed(want ? "no advert is being shown" : "an advert is being shown");
}

void runScreenshot(Call& c) {
    auto& screenshot = c.runner().screenshot;
    // No renderer is a script error, code 2, while a picture that could not be taken is a failure,
    // code 1.
    if (!screenshot) throw scriptError("screenshot needs a renderer: run the script in a window");
    std::string error;
    if (!screenshot(c.w[1], error)) throw failed("screenshot failed: " + error);
}

void runClick(Call& c) {
    auto& click = c.runner().click;
    // The hook stays empty in a run without a window, and an empty std::function would throw if
    // called.
    if (!click) throw scriptError("click needs a window: run the script in a window");
    click(glm::vec2(c.singleNumber(c.w[1]), c.singleNumber(c.w[2])));
}

// One row a command: its name, usage, the least and most words after the name, and its function.
constexpr ScriptRunner::Command kCommands[] = {
    {"frames", "frames N", 1, 1, runFrames},
    {"wait", "wait SECONDS", 1, 1, runWait},
    {"press", "press OPERATION", 1, 1, runPress},
    {"hold", "hold NAME SECONDS", 2, 2, runHold},
    {"tap", "tap INPUT", 1, 1, runTap},
    {"drag", "drag DX DY [SECONDS]", 2, 3, runDrag},
    {"call", "call TYPE OPERATION", 2, 2, runCall},
    {"type", "type NAME \"TEXT\"", 2, 2, runType},
    {"set", "set KEY int|float|string VALUE", 3, 3, runSet},
    {"expect", "expect KEY int|float|string VALUE", 3, 3, runExpect},
    {"expect-shown", "expect-shown|expect-hidden NAME", 1, 1, runExpectShown},
    {"expect-hidden", "expect-shown|expect-hidden NAME", 1, 1, runExpectHidden},
    {"expect-text", "expect-text NAME \"TEXT\"", 2, 2, runExpectText},
    {"expect-field", "expect-field TYPE FIELD OP VALUE", 4, 4, runExpectField},
    {"set-field", "set-field TYPE FIELD VALUE", 3, 3, runSetField},
    {"expect-texture", "expect-texture TYPE MATERIAL TEXTURE|none", 3, 3, runExpectTexture},
    {"expect-scene", "expect-scene NAME", 1, 1, runExpectScene},
    {"expect-log", "expect-log \"LINE\"", 1, 1, runExpectLog},
    {"expect-notice", "expect-notice \"TEXT\"", 1, 1, runExpectNotice},
    {"load-scene", "load-scene N", 1, 1, runLoadScene},
    {"save-wait", "save-wait", 0, 0, runSaveWait},
    {"print", "print TYPE FIELD", 2, 2, runPrint},
    {"teleport", "teleport NAME X Y Z [YAW] | teleport NAME OBJECT [BACK]", 2, 5, runTeleport},
    {"push", "push NAME KMH", 2, 2, runPush},
    {"ad", "ad complete|skip|fail", 1, 1, runAd},
    {"expect-ad", "expect-ad shown|none", 1, 1, runExpectAd},
    {"screenshot", "screenshot FILE", 1, 1, runScreenshot},
    {"click", "click X Y", 2, 2, runClick},
};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const ScriptRunner::Command> ScriptRunner::commands() { return kCommands; }

void ScriptRunner::execute(const std::vector<std::string>& words) {
    // words[0] exists because run() skips lines without words. Names have to match in full, so
    // "expect" does not catch "expect-text".
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [&](const Command& c) { return c.name == words[0]; });
    if (command == std::end(kCommands)) throw scriptError("unknown command '" + words[0] + "'");
    const std::size_t args = words.size() - 1;
    // The functions index `c.w` without checking, relying on this test. A row's minArgs must cover
    // each word its function reads unasked, and words beyond that need a look at c.w.size() first,
    // as in runDrag().
    if (args < command->minArgs || args > command->maxArgs)
        throw scriptError("usage: " + std::string(command->usage));
    Call call(*this, *command, words);
    command->run(call);
}

}  // namespace gd
