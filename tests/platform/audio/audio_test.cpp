/*
 * Exercises sound from scene components down to rendered samples. A fixture holds an engine with
 * two scenes; a test loads the first, adds sources with known clips and renders without a device.
 * Stepping the mixer carries the sources' settings into its core, and the core then fills an
 * interleaved buffer that is split into channels and compared with worked-out levels. The mixer
 * belongs to the active scene, so loading comes first, and a changed source is stepped before it
 * is measured. Library clips are judged by their samples, the engine, skid and impact helpers by
 * the source fields they set, and the last tests open a device through SDL.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/car_sounds.h"
#include "platform/audio/engine_sound.h"
#include "platform/audio/sound_library.h"
#include "platform/core/engine.h"

using namespace gd;

/// Heap allocations made by this process so far (allocation_counter.cpp).
long allocationCount();

namespace {

// Used both for test clips and for rendering, so at pitch 1 one clip sample becomes one output
// frame and samples can be compared index by index.
constexpr int kRate = 48000;
constexpr double kTwoPi = 6.283185307179586;

// Callers pick a length that holds whole cycles, such as 1000 Hz for 0.1 s, which is 100 cycles.
// Otherwise a looped sine would jump at its seam and upset the level and crossing checks.
ClipPtr sineClip(double freq, int rate, double seconds) {
    return AudioClip::generate("sine", rate, seconds,
                               [freq](double t) { return float(std::sin(kTwoPi * freq * t)); });
}

// Full scale at each position, so an output sample equals the gain applied to it, whatever the
// pitch or the frame that is looked at.
ClipPtr constantClip(std::size_t frames) {
    return std::make_shared<const AudioClip>("dc", kRate, std::vector<float>(frames, 1.0f), true);
}

struct Stereo {
    std::vector<float> left, right;
};

// Largest absolute sample, and 0 for an empty channel.
float peak(const std::vector<float>& ch) {
    float m = 0;
    for (float s : ch) m = std::max(m, std::abs(s));
    return m;
}

// Counts sign changes, taking zero as positive. A sample that lands exactly on zero therefore
// counts once: -1, 0, 1 gives one crossing, not two.
int zeroCrossings(const std::vector<float>& x) {
    int n = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f)) ++n;
    return n;
}

/// The strongest frequency between 60 Hz and 2.5 kHz, by Goertzel power in 2 Hz steps.
double dominantFrequency(const AudioClip& clip) {
    const auto& x = clip.samples();
    // Starting below zero lets the first candidate win even on silence, where the power is 0.
    double best = 0, bestPower = -1;
    for (double f = 60; f <= 2500; f += 2) {
        // Goertzel's recurrence needs this one coefficient per frequency. The two last states are
        // enough for the power, so no phase or complex arithmetic is needed.
        const double c = 2 * std::cos(kTwoPi * f / clip.sampleRate());
        double s1 = 0, s2 = 0;
        for (float v : x) {
            const double s = v + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        // Both assignments belong to the condition, joined by the comma. The strict comparison
        // keeps the lower frequency on a tie.
        if (power > bestPower) bestPower = power, best = f;
    }
    return best;
}

struct AudioFixture : ::testing::Test {
    Engine engine;
    // A test may replace this before loading to fill the scene while it is being built. The
    // scene's builder reads the member through the fixture at load time, so a later replacement
    // takes effect.
    std::function<void(Scene&)> build = [](Scene&) {};

    void SetUp() override {
        registerAudioTypes(engine.types());
        engine.scenes().add(0, "CarSelection", [this](Scene& s) { build(s); });
        // An empty scene, there for tests that need to leave the first one.
        engine.scenes().add(1, "Gameplay", [](Scene&) {});
    }
    // Tests that run several cases call this once per case for a fresh scene, so references into
    // the scene of the previous case must not be used afterwards.
    Scene& load() {
        engine.loadSceneNow(0);
        return *engine.activeScene();
    }
    AudioMixer& mixer() { return engine.activeScene()->service<AudioMixer>(); }
    AudioSource& addSource(Scene& s, ClipPtr clip, float volume, bool loop, const char* name = "Source") {
        auto& src = s.createObject(name).addComponent<AudioSource>();
        // Moving the clip leaves the source with one reference and this function with none, which
        // the reference count check in the unloading test relies on.
        src.clip = std::move(clip);
        src.volume = volume;
        src.loop = loop;
        return src;
    }
    /// Steps the mixer as a frame would, then renders like the device callback.
    Stereo render(int frames, MixerCore* core = nullptr) {
        // Without a core, the active scene's mixer is stepped and used. With one, nothing is
        // stepped, so a test can go on rendering a core whose scene has already been unloaded.
        if (!core) {
            mixer().step();
            core = &mixer().core();
        }
        std::vector<float> buf(2 * static_cast<std::size_t>(frames));
        core->render(buf.data(), frames, kRate);
        Stereo out;
        for (int i = 0; i < frames; ++i) {
            // Frames are interleaved: frame 3 has its left sample at index 6 and its right at
            // index 7.
            out.left.push_back(buf[2 * i]);
            out.right.push_back(buf[2 * i + 1]);
        }
        return out;
    }
};

TEST_F(AudioFixture, VolumeScalesTheLevelInFloatAndInt16) {
    auto& s = load();
    addSource(s, sineClip(1000, kRate, 0.1), 0.5f, true).play();
    const Stereo out = render(4800);
    EXPECT_NEAR(peak(out.left), 0.5f, 1e-3);
    EXPECT_NEAR(peak(out.right), 0.5f, 1e-3);
    double sq = 0;
    for (float v : out.left) sq += double(v) * v;
    // A sine's RMS is its amplitude over the square root of two, here about 0.354. The 4800 frames
    // hold exactly 100 cycles, so no partial cycle skews the mean.
    EXPECT_NEAR(std::sqrt(sq / out.left.size()), 0.5 / std::sqrt(2.0), 2e-3);

    std::vector<std::int16_t> pcm(2 * 4800);
    mixer().core().render(pcm.data(), 4800, kRate);
    // This local hides the peak() helper for the rest of the test.
    int peak = 0;
    for (auto v : pcm) peak = std::max(peak, std::abs(int(v)));
    // Half of int16 full scale is 16384; the tolerance leaves room for rounding and for scaling by
    // 32767.
    EXPECT_NEAR(peak, 16384, 40);

    // Four full-scale sounds squash below full scale rather than wrapping round in int16.
    for (int i = 0; i < 4; ++i) addSource(s, constantClip(64), 1.0f, true, "Loud").play();
    mixer().step();
    mixer().core().render(pcm.data(), 4800, kRate);
    // The half-volume sine is still playing, so the raw sum swings between 3.5 and 4.5 times full
    // scale. A wrapped sample would come out negative or small, and the check holds from the very
    // first frame.
    for (auto v : pcm) ASSERT_GT(v, 30000);
}

// The player's volumes scale each sound by its group: the master for all, the engine's for the
// engine, the effects' for the rest.
TEST_F(AudioFixture, ThePlayersVolumesScaleEachGroup) {
    auto& s = load();
    auto& engineNote = addSource(s, sineClip(1000, kRate, 0.1), 1.0f, true, "Engine");
    engineNote.group = SoundGroup::Engine;
    engineNote.play();
    SoundVolumes& v = engine.shared<SoundVolumes>();
    // Gains glide to a new level: measure once the glide has settled.
    const auto settledPeak = [&] {
        // This block of 0.1 s is thrown away to let the glide finish; just the next one is
        // measured.
        render(4800);
        return peak(render(4800).left);
    };
    v.master = 0.5f;
    v.engine = 0.5f;
    // Master and group multiply: 0.5 × 0.5 = 0.25 for a source at full volume.
    EXPECT_NEAR(settledPeak(), 0.25f, 2e-3);
    v.engine = 1.0f;
    v.effects = 0.0f;  // the effects' volume leaves the engine alone
    EXPECT_NEAR(settledPeak(), 0.5f, 2e-3);
    // The group is changed while the sound plays, so the mixer must look it up again on a step
    // rather than fix it when the sound starts. The effects volume is 0 here, hence silence.
    engineNote.group = SoundGroup::Effects;
    EXPECT_NEAR(settledPeak(), 0.0f, 2e-3);
}

TEST_F(AudioFixture, RenderingNeverAllocates) {
    auto& s = load();
    const SoundLibrary lib = SoundLibrary::create();
    for (const ClipPtr& c : lib.all()) {
        auto& src = addSource(s, c, 0.3f, true);
        // At 1.3 the read position falls between samples, so interpolation is covered along with
        // the brightness setting.
        src.pitch = 1.3f;
        src.brightness = 0.5f;
        src.play();
    }
    // Stepping and sizing the buffers come before the first reading, so that nothing but the two
    // render calls lies between the two counts.
    mixer().step();
    std::vector<float> f(2 * 4096);
    std::vector<std::int16_t> pcm(2 * 4096);
    const long before = allocationCount();
    mixer().core().render(f.data(), 4096, kRate);
    mixer().core().render(pcm.data(), 4096, kRate);
    EXPECT_EQ(allocationCount() - before, 0);
}

/// Plays its sibling source from awake, before that source has had its own onEnable.
class EarlyPlayer final : public ComponentT<EarlyPlayer> {
  public:
    // Needs an AudioSource on the same object by the time it wakes, since the result of the lookup
    // is used unchecked.
    void awake() override { gameObject().getComponent<AudioSource>()->play(); }
};

TEST_F(AudioFixture, PlayWorksFromAnotherComponentsAwakeAndPlaysOnce) {
    for (bool playOnAwake : {false, true}) {
        SCOPED_TRACE(playOnAwake);
        auto& s = load();
        auto& o = s.createObject("Horn");
        // Hidden while it is put together, so the components wake at show(), when the source
        // exists and has its clip and settings. Waking earlier would leave the player with no
        // source to find.
        o.hide();
        o.addComponent<EarlyPlayer>();
        auto& src = o.addComponent<AudioSource>();
        src.clip = constantClip(64);
        src.loop = true;
        src.volume = 0.5f;
        src.playOnAwake = playOnAwake;
        o.show();
        EXPECT_TRUE(src.isPlaying());
        // With playOnAwake set, the source is asked to start twice, by its sibling and by itself,
        // yet must hold a single voice.
        EXPECT_EQ(mixer().core().activeVoices(), 1);
        EXPECT_FLOAT_EQ(render(64).left[3], 0.5f);
    }
}

TEST_F(AudioFixture, PitchScalesFrequencyAcrossClipRates) {
    struct Case {
        int clipRate;
        float pitch;
    };
    for (const Case c :
         {Case{kRate, 1.0f}, Case{kRate, 2.0f}, Case{kRate, 0.5f}, Case{44100, 1.0f}, Case{44100, 2.0f}}) {
        SCOPED_TRACE("clip rate " + std::to_string(c.clipRate) + " pitch " + std::to_string(c.pitch));
        auto& s = load();
        auto& src = addSource(s, sineClip(440, c.clipRate, 1.0), 1.0f, true);
        src.pitch = c.pitch;
        src.play();
        // Half a second at 440 Hz crosses zero 440 times; an octave up twice as often.
        const int crossings = zeroCrossings(render(kRate / 2).left);
        // Without rate conversion a 44.1 kHz clip would sound at 440 × 48000 / 44100, about 479
        // Hz, and cross zero some 39 times too often. The tolerance of 3 just covers crossings at
        // the ends of the block.
        EXPECT_NEAR(crossings, 440 * c.pitch, 3);
    }
}

TEST_F(AudioFixture, LoopWrapsSeamlesslyAndOneShotEnds) {
    std::vector<float> noise(1000);
    std::uint32_t x = 12345;
    // A fixed-seed generator, so each run gets the same noise. Unsigned overflow wraps by
    // definition; the top 24 bits fit a float exactly and are scaled to the range from -1 up to,
    // but not including, 1. Noise makes a read that is one sample off show up at once.
    for (auto& v : noise) v = float((x = x * 1664525u + 1013904223u) >> 8) / float(1 << 24) * 2 - 1;
    auto clip = std::make_shared<const AudioClip>("noise", kRate, noise);
    auto& s = load();
    auto& looped = addSource(s, clip, 0.5f, true, "Looped");
    // At 0.75 the read position lands between samples and wraps with a remainder.
    for (float pitch : {1.0f, 0.75f}) {
        looped.pitch = pitch;
        // On the second round the source is already playing, and play() must restart it, because
        // the expected values count from clip position 0.
        looped.play();
        const Stereo out = render(3000);
        for (int i = 0; i < 3000; ++i) {
            // The mixer's linear interpolation worked out independently. At pitch 0.75, frame 1333
            // reads position 999.75, a quarter of the last sample plus three quarters of the
            // first; frame 1334 reads 1000.5, which wraps to 0.5.
            const double pos = std::fmod(i * double(pitch), 1000.0);
            const auto k = std::size_t(pos);
            const float frac = float(pos - double(k));
            const float want = noise[k] + (noise[(k + 1) % 1000] - noise[k]) * frac;
            ASSERT_NEAR(out.left[i], 0.5f * want, 1e-6) << "pitch " << pitch << " frame " << i;
        }
    }

    looped.stop();
    auto& once = addSource(s, clip, 0.5f, false, "Once");
    once.play();
    const Stereo out = render(2500);
    // Compared for exact equality, so any remainder of the stopped loop would fail here too.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out.left[i], 0.5f * noise[i]) << "frame " << i;
    EXPECT_EQ(peak(std::vector<float>(out.left.begin() + 1000, out.left.end())), 0.0f);
    // The clip ran out during the render, after that call's own step, so another step comes before
    // the source is asked whether it is playing.
    mixer().step();
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(mixer().core().activeVoices(), 0);
}

TEST_F(AudioFixture, SourceLeavesTheMixerWhenStoppedDisabledHiddenDestroyedOrUnloaded) {
    // Five ways for a sound to end. Each must fade out, free its voice and, apart from a plain
    // stop, take the source off the mixer's list.
    enum class How { Stop, Disable, Hide, Destroy, LoadScene };
    for (How how : {How::Stop, How::Disable, How::Hide, How::Destroy, How::LoadScene}) {
        SCOPED_TRACE(int(how));
        // The test keeps one reference of its own, so a count of 1 at the end means the source and
        // the mixer have let go of the clip.
        auto clip = sineClip(300, kRate, 0.2);
        auto& s = load();
        auto& src = addSource(s, clip, 1.0f, true);
        src.play();
        // As if a device were pulling: stops fade over one block instead of cutting.
        auto core = mixer().sharedCore();
        core->setConsumed(true);
        // Confirms that the sound is audible beforehand; otherwise the silence checks below would
        // prove nothing.
        ASSERT_GT(peak(render(512).left), 0.5f);

        switch (how) {
            case How::Stop:
                src.stop();
                break;
            case How::Disable:
                src.setEnabled(false);
                break;
            case How::Hide:
                src.gameObject().hide();
                break;
            case How::Destroy:
                s.destroy(src.gameObject());
                engine.frame(1.0 / 60);  // frees the object while its voice is still fading
                break;
            case How::LoadScene:
                engine.loadSceneNow(1);
                break;
        }
        // After a scene load the active scene is a different one, and stepping its mixer would not
        // touch the core under test.
        if (how != How::LoadScene) mixer().step();
        // Rendered through the shared core, which outlives the source and even the scene, so the
        // fade can finish after both are gone.
        const Stereo fade = render(512, core.get());
        EXPECT_LT(std::abs(fade.left.back()), 0.01f);
        EXPECT_EQ(peak(render(512, core.get()).left), 0.0f);
        // Finished voices are given back here, so the voice and clip counts are read afterwards.
        core->collect();
        EXPECT_EQ(core->activeVoices(), 0);
        // In the other cases the source component still exists and rightly holds the clip.
        if (how == How::Destroy || how == How::LoadScene) {
            EXPECT_EQ(clip.use_count(), 1);
        }
        if (how != How::LoadScene) {
            // A stopped source stays registered and can play again; a disabled, hidden or
            // destroyed one is removed.
            EXPECT_EQ(mixer().sourceCount(), how == How::Stop ? 1u : 0u);
        }
    }
}

TEST_F(AudioFixture, PausedSoundsHoldTheirPlaceUnlessTheyIgnorePause) {
    enum class Hold { GamePaused, SourcePaused };
    for (Hold hold : {Hold::GamePaused, Hold::SourcePaused}) {
        SCOPED_TRACE(int(hold));
        engine.time().timeScale = 1.0;
        auto ramp = std::make_shared<const AudioClip>(
            "ramp", kRate,
            [] {
                std::vector<float> v(4000);
                // Each sample tells its own position: value × 4000 is the frame number, so the
                // output shows where playback resumed.
                for (std::size_t i = 0; i < v.size(); ++i) v[i] = float(i) / 4000.0f;
                return v;
            }(),
            true);
        auto& s = load();
        auto& held = addSource(s, ramp, 1.0f, true, "Held");
        auto& music = addSource(s, constantClip(100), 0.25f, true, "Menu");
        // Plays through both kinds of hold at a constant 0.25, which shows that the mixer itself
        // keeps running.
        music.ignorePause = true;
        held.play();
        music.play();
        render(100);
        if (hold == Hold::GamePaused)
            engine.time().timeScale = 0.0;
        else
            held.pause();
        Stereo out = render(100);
        // Only the ignorePause source is heard.
        EXPECT_FLOAT_EQ(peak(out.left), 0.25f);
        engine.time().timeScale = 1.0;
        // Called in both rounds. After a game pause the source was never paused itself, so this
        // must change nothing.
        held.unPause();
        out = render(100);
        // Carries on from frame 100, not from where the wall clock would be.
        for (int i = 0; i < 100; ++i) ASSERT_FLOAT_EQ(out.left[i], 0.25f + float(100 + i) / 4000.0f) << i;
    }
}

TEST_F(AudioFixture, SpatialSourcesPanAndFadeAroundTheListener) {
    struct Case {
        // Position as the listener sees it: x to the right, y up, z ahead.
        glm::vec3 at;
        // Expected gains before the source's own volume. The flat and the placed level are mixed
        // by blend: for a source 2 to the right at 0.5, the right ear gets 0.5 × 1 + 0.5 × 0.5 =
        // 0.75, and the left 0.5 × 1 + 0.5 × 0.075 = 0.5375.
        float blend, left, right;
    };
    // minDistance 1, maxDistance 500, pan at most 85 % to one side.
    const Case cases[] = {
        {{0, 0, 0.5f}, 1, 1, 1},              // inside minDistance: full volume
        {{0, 0, 4}, 1, 0.25f, 0.25f},         // ahead: centred, 1/d
        {{2, 0, 0}, 1, 0.5f * 0.15f, 0.5f},   // to the right
        {{-2, 0, 0}, 1, 0.5f, 0.5f * 0.15f},  // to the left
        {{0, 0, 1000}, 1, 1 / 500.f, 1 / 500.f},
        {{2, 0, 0}, 0, 1, 1},                            // flat source ignores placement
        {{2, 0, 0}, 0.5f, 0.5f + 0.5f * 0.075f, 0.75f},  // half way between
    };
    for (const Case& c : cases) {
        auto& s = load();
        auto& ears = s.createObject("Camera");
        ears.addComponent<AudioListener>();
        // Away from the origin, so distances must be taken from the listener and not from the
        // world's centre.
        ears.setPosition({10, 0, 0});
        // The listener looks down +X, so the world's -Z is on its right.
        ears.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        // Half volume keeps every level below the limiter's knee.
        auto& src = addSource(s, constantClip(64), 0.5f, true);
        src.spatialBlend = c.blend;
        // Turns the listener's view into world axes: 4 ahead becomes (14, 0, 0) and 2 to the right
        // becomes (10, 0, -2).
        src.gameObject().setPosition(glm::vec3(10, 0, 0) + glm::vec3(c.at.z, c.at.y, -c.at.x));
        src.play();
        const Stereo out = render(64);
        EXPECT_NEAR(out.left[10], 0.5f * c.left, 1e-4) << c.at.x << "," << c.at.z << " blend " << c.blend;
        EXPECT_NEAR(out.right[10], 0.5f * c.right, 1e-4) << c.at.x << "," << c.at.z << " blend " << c.blend;
    }
}

TEST_F(AudioFixture, InstantiatedCopiesPlayTheirOwnVoices) {
    GameObject* tmpl = nullptr;
    // Has to be assigned before load(), which runs it. The template pointer it fills in is used
    // once the scene is up.
    build = [&](Scene& s) {
        tmpl = &s.createTemplate("Car");
        auto& src = tmpl->addComponent<AudioSource>();
        src.clip = constantClip(64);
        src.loop = true;
        src.volume = 0.25f;
    };
    auto& s = load();
    EXPECT_EQ(s.findService<AudioMixer>(), nullptr);  // templates never play
    auto& a = s.instantiate(*tmpl, {}, glm::quat(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(render(64).left[5], 0.25f);
    // A copy of a live, playing object starts its own voice and leaves the original's alone.
    auto& b = s.instantiate(a, {}, glm::quat(1, 0, 0, 0));
    // Two voices at 0.25 in step add up to 0.5. A copy that had taken over the original's voice
    // would leave the level at 0.25.
    EXPECT_FLOAT_EQ(render(64).left[5], 0.5f);
    EXPECT_EQ(mixer().core().activeVoices(), 2);
    EXPECT_EQ(mixer().sourceCount(), 2u);
    a.getComponent<AudioSource>()->stop();
    mixer().step();
    EXPECT_EQ(mixer().core().activeVoices(), 1);
    // Stopping the original must not reach the copy, which was made while the original was
    // playing.
    EXPECT_TRUE(b.getComponent<AudioSource>()->isPlaying());
}

TEST(SoundLibrary, ClipsAreSoundLoopsCloseAndHornsDiffer) {
    const SoundLibrary lib = SoundLibrary::create(44100);
    for (const ClipPtr& c : lib.all()) {
        ASSERT_TRUE(c);
        SCOPED_TRACE(c->name());
        // Looking a clip up by name must give back the very same object, so two clips may not
        // share a name.
        EXPECT_EQ(lib.find(c->name()), c);
        float peak = 0, maxStep = 0;
        const auto& x = c->samples();
        for (std::size_t i = 0; i < x.size(); ++i) {
            ASSERT_TRUE(std::isfinite(x[i]));
            peak = std::max(peak, std::abs(x[i]));
            // The largest jump between neighbouring samples, the yardstick for the loop seam
            // below. The first sample has no neighbour before it.
            if (i) maxStep = std::max(maxStep, std::abs(x[i] - x[i - 1]));
        }
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        // A loop's seam is no bigger a jump than the clip makes anywhere else.
        if (c->loopable()) {
            // The 5 % margin allows for a seam just a little steeper than the steepest step inside
            // the clip.
            EXPECT_LE(std::abs(x.back() - x.front()), maxStep * 1.05f);
        }
    }
    // These clips are required to be loops; without this check, one that lost its loop flag would
    // merely skip the seam test above.
    for (auto* c : {&lib.engineLoop, &lib.reverseBeep, &lib.siren, &lib.waterSpray, &lib.skid})
        EXPECT_TRUE((*c)->loopable()) << (*c)->name();

    std::vector<double> dominant;
    for (const ClipPtr& h : lib.horns) dominant.push_back(dominantFrequency(*h));
    // Each pair of horns is compared once. Logarithms make the ratio work in either order: 400
    // against 450 Hz is 1.125 and passes, 400 against 430 Hz is 1.075 and fails.
    for (std::size_t i = 0; i < dominant.size(); ++i)
        for (std::size_t j = i + 1; j < dominant.size(); ++j)
            EXPECT_GT(std::abs(std::log(dominant[i] / dominant[j])), std::log(1.1))
                << lib.horns[i]->name() << " " << dominant[i] << " Hz vs " << lib.horns[j]->name() << " "
                << dominant[j] << " Hz";
}

TEST_F(AudioFixture, EngineNoteFollowsRpmSmoothly) {
    auto& s = load();
    auto& src = addSource(s, SoundLibrary::create().engineLoop, 1.0f, true);
    EngineSound engineSound;
    engineSound.apply(src, 800, 0, 1.0 / 60);
    // The first call sets the pitch outright, with no glide from the source's earlier value. Pitch
    // is rpm divided by the rpm the loop stands for.
    EXPECT_FLOAT_EQ(src.pitch, 800 / kEngineLoopRpm);
    const float idleVolume = src.volume, idleBrightness = src.brightness;

    engineSound.apply(src, 6000, 1, 1.0 / 60);
    // A jump in rpm is a sweep: one frame covers only part of it.
    EXPECT_GT(src.pitch, 800 / kEngineLoopRpm);
    // The bound is the pitch of 3400 rpm, half way between 800 and 6000, so one frame must cover
    // less than half the jump.
    EXPECT_LT(src.pitch, 0.5f * (800 + 6000) / kEngineLoopRpm);
    // One second of frames, by which time the glide must have arrived.
    for (int i = 0; i < 60; ++i) engineSound.apply(src, 6000, 1, 1.0 / 60);
    EXPECT_NEAR(src.pitch, 6000 / kEngineLoopRpm, 1e-3);
    EXPECT_GT(src.volume, idleVolume);
    EXPECT_GT(src.brightness, idleBrightness);
    EXPECT_LE(src.volume, 1.0f);
}

TEST_F(AudioFixture, TyreSquealStaysSilentGrippingAndRisesAndFadesSmoothly) {
    auto& s = load();
    auto& src = addSource(s, SoundLibrary::create().skid, 0.0f, true);
    // The helper decides when the source starts, so the source must not start by itself.
    src.playOnAwake = false;
    SkidSound squeal;
    constexpr double kFrame = 1.0 / 60;
    // No slide at all, and one just under the threshold: half a second of either must not start
    // the sound.
    for (float slide : {0.0f, squeal.threshold * 0.9f}) {
        for (int i = 0; i < 30; ++i) squeal.apply(src, slide, kFrame);
        EXPECT_FALSE(src.isPlaying()) << "slide " << slide;
    }
    // A full slide: playing from its first frame, rising without a jump, higher the harder it slides.
    float last = 0.0f;
    for (int i = 0; i < 30; ++i) {
        squeal.apply(src, 1.0f, kFrame);
        EXPECT_TRUE(src.isPlaying());
        EXPECT_GE(src.volume, last);
        // No single frame may add half the full volume or more, which would be heard as a click.
        EXPECT_LT(src.volume - last, 0.5f * squeal.maxVolume) << "frame " << i;
        last = src.volume;
    }
    // Half a second of full slide is enough to reach the top level.
    EXPECT_NEAR(src.volume, squeal.maxVolume, 0.01f);
    EXPECT_GT(src.pitch, 1.0f);
    // The slide ends: a fade, not a cut, and the source stops once it is silent.
    squeal.apply(src, 0.0f, kFrame);
    EXPECT_GT(src.volume, 0.5f * squeal.maxVolume);
    // Two seconds of grip: long enough for the volume to reach exactly 0, not merely come close,
    // and for the source to stop.
    for (int i = 0; i < 120; ++i) squeal.apply(src, 0.0f, kFrame);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.volume, 0.0f);
}

TEST_F(AudioFixture, ImpactVolumeGrowsWithTheKnockAndRepeatsAreHeldOff) {
    auto& s = load();
    auto& src = addSource(s, SoundLibrary::create().crash, 0.0f, false);
    src.playOnAwake = false;
    ImpactSound impact;
    EXPECT_FALSE(impact.hit(src, impact.minKnock * 0.9f, 0.0)) << "a touch is silent";
    EXPECT_FALSE(src.isPlaying());
    float quieter = 0.0f;
    // Each knock must be strictly louder than the one before, so the list depends on minKnock
    // being under 4 and fullKnock over 7. The weakest knock that counts must already be audible,
    // as the comparison starts from 0.
    for (float knock : {impact.minKnock, 4.0f, 7.0f, impact.fullKnock}) {
        EXPECT_GT(impact.volumeFor(knock), quieter) << knock;
        quieter = impact.volumeFor(knock);
    }
    // Beyond fullKnock the volume stays at its cap, however hard the hit.
    EXPECT_EQ(impact.volumeFor(impact.fullKnock * 3), impact.maxVolume);

    struct Case {
        double at;
        float knock;
        bool plays;
    };
    // A scrape along a wall knocks every frame: one crash per hold-off, however hard.
    const double h = impact.holdOff;
    // The hold-off runs from the last crash played, not from the last knock. The knock at 1.1 h
    // plays although a refused one came only 0.2 h earlier, and it starts a new hold-off that
    // refuses the one at 1.2 h. The 9.0 knock shows that force does not break through.
    const Case cases[] = {{10.0, 5.0f, true},
                          {10.0 + h * 0.2, 9.0f, false},
                          {10.0 + h * 0.9, 5.0f, false},
                          {10.0 + h * 1.1, 2.0f, true},
                          {10.0 + h * 1.2, 1.0f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(impact.hit(src, c.knock, c.at), c.plays) << "at " << c.at;
        // Volume is checked just for knocks that play, as a refused one sets no level of its own.
        if (c.plays) {
            EXPECT_FLOAT_EQ(src.volume, impact.volumeFor(c.knock));
        }
    }
    EXPECT_TRUE(src.isPlaying());
}

// Collects the engine's log lines, so a test can tell a quiet run from one that reported a
// problem.
struct DeviceFixture : AudioFixture {
    std::vector<std::string> lines;
    void SetUp() override {
        AudioFixture::SetUp();
        engine.log().setSink([this](std::string_view l) { lines.emplace_back(l); });
    }
};

TEST_F(DeviceFixture, DummyDriverPullsASecondOfTheScenesSound) {
    // SDL reads the driver's name when audio starts, so this is set before the device is opened.
    // It stays set for the process, which is why each device test sets its own.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto& s = load();
    addSource(s, sineClip(440, 44100, 0.5), 0.5f, true).play();
    AudioDevice device;
    ASSERT_TRUE(device.open(engine)) << (lines.empty() ? "" : lines.front());
    ASSERT_GT(device.sampleRate(), 0);
    // A device that never pulls fails the test after ten seconds instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.framesPulled() < std::uint64_t(device.sampleRate()) &&
           std::chrono::steady_clock::now() < deadline) {
        // Stands in for the game loop: the frame advances the scene, then the device is brought up
        // to date, while SDL pulls samples in its own time.
        engine.frame(1.0 / 60);
        device.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(device.framesPulled(), std::uint64_t(device.sampleRate()));
    // The peak seen by the core matches the source's volume, so the pulled frames carried the
    // scene's sound and not silence.
    EXPECT_NEAR(mixer().core().takePeak(), 0.5f, 0.01f);
    // A scene load swaps the device over to the new scene's mixer.
    engine.loadSceneNow(1);
    device.update();
    device.close();
    EXPECT_TRUE(lines.empty());
}

TEST_F(DeviceFixture, ADeviceThatWillNotOpenLeavesTheGameRunningSilently) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto& s = load();
    auto& src = addSource(s, sineClip(440, 44100, 0.5), 0.5f, true);
    src.play();
    AudioDevice device;
    EXPECT_FALSE(device.open(engine));
    for (int i = 0; i < 3; ++i) {
        engine.frame(1.0 / 60);
        // Updating a device that never opened must do no harm, since the game loop goes on calling
        // it.
        device.update();
    }
    // The source keeps its playing state though nobody hears it, so game code that asks gets the
    // usual answer.
    EXPECT_TRUE(src.isPlaying());
    // One line for the failed opening and none from the three updates, so the log does not fill up
    // frame by frame.
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
