/*
 * Builds small scenes in code, runs them through a real Engine frame by frame and compares what
 * the components report with an exact expected list. A test sets the `build` callback, then calls
 * `load()`, which runs that callback for scene 0 and starts the scene at once. From there
 * `frames()` or `engine.frame()` moves time on in steps of 1/60 s. Recorder and Stepper write into
 * the journal owned by the fixture, so the order of its entries is the order in which the engine
 * called them. Tests clear it between phases so that a comparison covers just the step under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

using namespace gd;

namespace {

// One frame of this length makes exactly one fixed step at normal time scale, which lets tests
// turn frame counts into step counts and seconds: 120 frames are 2 s.
constexpr double kFrame = 1.0 / 60.0;

/// Writes every hook it receives into a shared journal.
class Recorder final : public ComponentT<Recorder> {
  public:
    // Hooks that arrive before this is set are dropped without a trace by the check in note().
    std::vector<std::string>* journal = nullptr;
    std::string id = "r";
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
    void note(const std::string& what) {
        if (journal) journal->push_back(id + ":" + what);
    }
    static void describe(TypeBuilder<Recorder>& t) {
        t.op("Poke", [](Recorder& r) { r.note("poke"); });
    }
};

// Marks the point in the frame where scene services step. The journal pointer must be valid from
// construction on, since fixedStep() uses it unchecked.
class Stepper final : public SceneService {
  public:
    Stepper(Scene&, std::vector<std::string>* j) : journal(j) {}
    int order() const override { return 100; }
    void fixedStep(double) override { journal->push_back("physics"); }
    std::vector<std::string>* journal;
};

// Notes the game time at three points: when the sequence begins, after the timed wait and one
// frame later. The length of `resumedAt` therefore tells how far the sequence has come.
class Waiter final : public ComponentT<Waiter> {
  public:
    std::vector<double> resumedAt;
    double wait = 2.0;
    void start() override { startSequence(run()); }
    Sequence run() {
        resumedAt.push_back(time().time);
        co_await seconds(wait);
        resumedAt.push_back(time().time);
        co_await nextFrame();
        resumedAt.push_back(time().time);
    }
};

class Holder final : public ComponentT<Holder> {
  public:
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    // A cloned Holder begins with handles to the source's objects. Mapping them here makes them
    // point at the matching objects inside the copy.
    void onCloned(const CloneMap& map) override {
        target = map.map(target);
        recorder = map.map(recorder);
    }
};

struct Fixture : ::testing::Test {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still reports hooks
    Engine engine;
    // Read when scene 0 loads, not when it is registered, so a test has to assign it before
    // calling load().
    std::function<void(Scene&)> build = [](Scene&) {};

    void SetUp() override {
        engine.types().add<Recorder>("Recorder");
        engine.scenes().add(0, "CarSelection", [this](Scene& s) { build(s); });
        engine.scenes().add(1, "Gameplay", [](Scene&) {});
    }
    Scene& load() {
        // Loads immediately, unlike loadScene(), which waits for the end of the frame.
        engine.loadSceneNow(0);
        return *engine.activeScene();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrame);
    }
    Recorder& recorder(Scene& s, const std::string& name, GameObject* parent = nullptr) {
        // The journal is attached after the component exists. During a load its awake entry still
        // gets recorded, because waking waits until the builder has returned.
        auto& r = s.createObject(name, parent).addComponent<Recorder>();
        r.journal = &journal;
        r.id = name;
        return r;
    }
};

}  // namespace

TEST_F(Fixture, OneFrameRunsItsStepsInOrder) {
    build = [this](Scene& s) {
        recorder(s, "a");
        s.service<Stepper>(&journal);
    };
    engine.hooks().render = [this] { journal.push_back("render"); };
    Scene& s = load();
    // A loaded scene has started before anything can reach it: input, a script, an operation.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:awake", "a:enable", "a:start"}));
    journal.clear();
    engine.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:fixed", "physics", "a:update", "a:late", "render"}));
    // The second frame must give the same list as the first, which shows that start is not
    // repeated.
    journal.clear();
    engine.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:fixed", "physics", "a:update", "a:late", "render"}));
    (void)s;
}

TEST_F(Fixture, FixedStepsFollowGameTimeAndAreCapped) {
    build = [this](Scene& s) { s.service<Stepper>(&journal); };
    load();
    auto steps = [&] {
        // Counts and then clears, so a result covers just the frames since the previous call.
        auto n = std::count(journal.begin(), journal.end(), "physics");
        journal.clear();
        return n;
    };
    engine.frame(kFrame * 3);
    EXPECT_EQ(steps(), 3);
    // At 60 steps a second, 1 s would ask for 60 steps and a third of a second for 20; the cap
    // leaves 5.
    engine.frame(1.0);  // clamped to a third of a second and at most five steps
    EXPECT_EQ(steps(), 5);
    // With time stopped the count must be zero, so the steps cut off by the cap are not made up
    // later either.
    engine.time().timeScale = 0.0;
    engine.frame(kFrame);
    EXPECT_EQ(steps(), 0);
}

TEST_F(Fixture, HiddenObjectWakesTheFirstTimeItIsShown) {
    GameObject* shop = nullptr;
    build = [&](Scene& s) {
        recorder(s, "shop");
        // The panel is a root object, not a child of "shop"; `shop` points at the panel from here
        // on.
        shop = &s.find("shop")->scene().createObject("panel");
        // Hidden before the Recorder is added, so the component has no active moment in which it
        // could wake.
        shop->hide();
        auto& r = shop->addComponent<Recorder>();
        r.journal = &journal;
        r.id = "panel";
    };
    load();
    frames(3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "panel:awake"), 0);
    journal.clear();
    // Awake and enable run inside show() itself, while start waits for the next frame and comes
    // first in it.
    shop->show();
    EXPECT_EQ(journal, (std::vector<std::string>{"panel:awake", "panel:enable"}));
    journal.clear();
    engine.frame(kFrame);
    EXPECT_EQ(journal[0], "panel:start");
    shop->hide();
    shop->show();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "panel:awake"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "panel:start"), 1);
}

TEST_F(Fixture, ChildOfHiddenParentIsInactiveAndWakesWithIt) {
    GameObject* parent = nullptr;
    build = [&](Scene& s) {
        parent = &s.createObject("parent");
        parent->hide();
        recorder(s, "child", parent);
    };
    Scene& s = load();
    GameObject* child = s.find("parent/child");
    ASSERT_NE(child, nullptr);
    // The child's own flag stays on; it is the hidden parent that makes it inactive and keeps it
    // out of lookups.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(s.first<Recorder>(), nullptr);
    parent->show();
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_NE(s.first<Recorder>(), nullptr);
}

TEST_F(Fixture, WaitsRunOnGameTimeAndStandStillAtTimeScaleZero) {
    Waiter* w = nullptr;
    build = [&](Scene& s) { w = &s.createObject("w").addComponent<Waiter>(); };
    load();  // start, at load, runs the sequence up to its first wait at once
    ASSERT_EQ(w->resumedAt.size(), 1u);
    const double began = w->resumedAt[0];
    // 119 frames make 1.983 s, just short of the 2 s wait. The 600 frames at time scale zero add
    // nothing, so the single frame after them completes it.
    frames(119);
    EXPECT_EQ(w->resumedAt.size(), 1u);
    engine.time().timeScale = 0.0;
    frames(600);
    EXPECT_EQ(w->resumedAt.size(), 1u) << "waits stand still while time is stopped";
    engine.time().timeScale = 1.0;
    frames(1);
    ASSERT_EQ(w->resumedAt.size(), 2u);
    EXPECT_NEAR(w->resumedAt[1] - began, 2.0, 1e-9);
    frames(1);
    EXPECT_EQ(w->resumedAt.size(), 3u);
    EXPECT_EQ(w->runningSequences(), 0u);
}

TEST_F(Fixture, SequencesEndWithTheirComponentButNotWhenHidden) {
    Waiter* w = nullptr;
    GameObject* obj = nullptr;
    build = [&](Scene& s) {
        obj = &s.createObject("w");
        w = &obj->addComponent<Waiter>();
    };
    Scene& s = load();
    obj->hide();
    frames(120);
    EXPECT_EQ(w->resumedAt.size(), 2u) << "hiding does not stop a sequence";
    obj->show();
    w->wait = 5;
    // Starts a second sequence while the first is still parked at its one-frame wait, so the
    // destroy below has two to end. Afterwards `w` is dangling, which is why the scheduler is
    // asked instead.
    w->startSequence(w->run());
    s.destroy(*obj);
    frames(400);  // would crash or resume a freed frame if the sequence outlived its owner
    EXPECT_EQ(s.scheduler().parked(), 0u);
}

TEST_F(Fixture, LookupsSkipInactiveObjectsAndTemplatesInCreationOrder) {
    build = [&](Scene& s) {
        auto& t = s.createTemplate("Vehicle1");
        t.addComponent<Recorder>();
        t.setTag("Player");
        recorder(s, "first").gameObject().hide();
        recorder(s, "second").gameObject().setTag("Player");
        recorder(s, "third").gameObject().setTag("Player");
    };
    Scene& s = load();
    ASSERT_NE(s.first<Recorder>(), nullptr);
    EXPECT_EQ(s.first<Recorder>()->id, "second");
    EXPECT_EQ(s.findWithTag("Player")->name(), "second");
    s.find("second")->hide();
    EXPECT_EQ(s.first<Recorder>()->id, "third");
    EXPECT_EQ(s.findWithTag("Player")->name(), "third");
    s.find("first")->show();
    // "first" was shown last but created earliest, and creation order decides.
    EXPECT_EQ(s.first<Recorder>()->id, "first");
    EXPECT_EQ(s.find("Vehicle1"), nullptr) << "templates are never found";
    s.find("third")->setTag("Untagged");
    s.find("second")->show();
    EXPECT_EQ(s.findWithTag("Player")->name(), "second");
}

TEST_F(Fixture, HandlesReadEmptyAfterDestroyAndFreeingWaitsForTheFrameEnd) {
    Recorder* r = nullptr;
    build = [&](Scene& s) { r = &recorder(s, "car"); };
    Scene& s = load();
    frames(1);
    Ref<Recorder> ref(r);
    ObjectRef obj(r->gameObject());
    journal.clear();
    // Destroying takes effect in two stages: handles, lookups and the disable hook react at once,
    // while the destroy hook and the freeing come at the end of the next frame run.
    s.destroy(r->gameObject());
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    EXPECT_EQ(s.first<Recorder>(), nullptr);
    EXPECT_EQ(s.find("car"), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"car:disable"}));
    engine.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"car:disable", "car:destroy"})) << "no hooks after destroy";
}

TEST_F(Fixture, AStaleHandleStaysEmptyWhenItsSlotIsReused) {
    Recorder* r = nullptr;
    build = [&](Scene& s) { r = &recorder(s, "car"); };
    Scene& s = load();
    frames(1);
    const ObjectId oldId = r->gameObject().id();
    ObjectRef oldObj(r->gameObject());
    Ref<Recorder> oldRecorder(r);
    s.destroy(r->gameObject());
    engine.frame(kFrame);  // frees the slot
    GameObject& next = recorder(s, "next").gameObject();
    // Without reuse of the same index the checks below would prove nothing, as the ids would
    // differ anyway.
    ASSERT_EQ(next.id().index, oldId.index) << "the freed slot is taken by the next object";
    EXPECT_NE(next.id(), oldId);
    EXPECT_EQ(engine.objects().get(oldId), nullptr);
    EXPECT_FALSE(oldObj);
    EXPECT_FALSE(oldRecorder);
    EXPECT_EQ(ObjectRef(next).get(), &next);
}

// The render hook runs after the frame's starts, so the copy wakes, is disabled and is freed
// within one frame. The second frame shows that no start was left queued for it.
TEST_F(Fixture, AnObjectDestroyedBeforeItStartedNeverStarts) {
    GameObject* tmpl = nullptr;
    build = [&](Scene& s) {
        tmpl = &s.createTemplate("Vehicle5");
        auto& r = tmpl->addComponent<Recorder>();
        r.journal = &journal;
        r.id = "copy";
    };
    Scene& s = load();
    frames(1);
    journal.clear();
    // Created and destroyed after this frame's starts, as a press that jumps two garage slots
    // does: the copy is freed at the frame's end, before the next frame's starts run.
    bool once = true;
    engine.hooks().render = [&] {
        // std::exchange yields true on the first render and false from then on, so one copy is
        // made over the two frames.
        if (std::exchange(once, false)) s.destroy(s.instantiate(*tmpl, {}, glm::quat(1, 0, 0, 0)));
    };
    frames(2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"copy:awake", "copy:enable", "copy:disable", "copy:destroy"}));
}

TEST_F(Fixture, InstantiateCopiesSettingsWakesBeforeReturningAndRemapsInnerReferences) {
    GameObject* tmpl = nullptr;
    build = [&](Scene& s) {
        tmpl = &s.createTemplate("Vehicle2");
        auto& body = s.createObject("Body", tmpl);
        auto& r = body.addComponent<Recorder>();
        r.journal = &journal;
        r.id = "copy";
        // Switched off here and on again after loading. The copy must report "copy:enable", which
        // proves that it takes the template's settings as they are at the time of copying.
        r.setEnabled(false);
        auto& h = tmpl->addComponent<Holder>();
        h.target = ObjectRef(body);
        h.recorder = Ref<Recorder>(r);
    };
    Scene& s = load();
    tmpl->getComponentInChildren<Recorder>()->setEnabled(true);  // a template setting copies inherit
    EXPECT_TRUE(journal.empty()) << "templates never wake";
    GameObject& copy = s.instantiate(*tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"copy:awake", "copy:enable"}));
    EXPECT_EQ(copy.name(), "Vehicle2");
    EXPECT_EQ(copy.position(), glm::vec3(1, 2, 3));
    auto* h = copy.getComponent<Holder>();
    ASSERT_TRUE(h->target);
    // The handle was set to the template's Body; it must now name the copy's own, through
    // Holder::onCloned.
    EXPECT_EQ(h->target.get(), copy.findChild("Body"));
    EXPECT_EQ(&h->recorder->gameObject(), copy.findChild("Body"));
    EXPECT_EQ(s.find("Vehicle2/Body"), copy.findChild("Body"));
}

TEST_F(Fixture, SceneLoadHappensAtTheEndOfTheFrame) {
    build = [&](Scene& s) { recorder(s, "garage"); };
    Scene& s = load();
    frames(1);
    ObjectRef garage(s.find("garage"));
    journal.clear();
    // Just a request: the old scene stays active and still runs its fixed, update and late hooks
    // in the coming frame before it is torn down.
    engine.loadScene(1);
    EXPECT_EQ(engine.activeScene()->name(), "CarSelection");
    engine.frame(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"garage:fixed", "garage:update", "garage:late",
                                                 "garage:disable", "garage:destroy"}));
    EXPECT_EQ(engine.activeScene()->name(), "Gameplay");
    EXPECT_EQ(engine.activeScene()->buildIndex(), 1);
    EXPECT_FALSE(garage) << "references into an unloaded scene read empty";
}

TEST_F(Fixture, BindingsAreCheckedWhenBuiltAndDoNothingOnceTheTargetIsGone) {
    Recorder* r = nullptr;
    build = [&](Scene& s) { r = &recorder(s, "target"); };
    Scene& s = load();
    // An unknown operation name fails at construction, so the mistake shows up before anything is
    // invoked.
    EXPECT_THROW(Binding(*r, "NoSuchOp", engine.types()), SceneError);
    Binding b(*r, "Poke", engine.types());
    b.invoke();
    EXPECT_EQ(journal.back(), "target:poke");
    s.destroy(r->gameObject());
    // Cleared after the destroy, because that call itself writes "target:disable".
    journal.clear();
    b.invoke();
    EXPECT_TRUE(journal.empty());
}

TEST(MainLoopQueue, RunsPostedWorkInOrderAndLeavesWorkPostedMeanwhileForLater) {
    MainLoopQueue q;
    std::vector<int> ran;
    q.post([&] {
        ran.push_back(1);
        // Posted while the queue is being drained. It lands behind the second job, yet the first
        // drain stops after 2 and leaves it for the next one, so a job that reposts itself cannot
        // keep drain() from returning.
        q.post([&] { ran.push_back(3); });
    });
    q.post([&] { ran.push_back(2); });
    q.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    q.drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}
