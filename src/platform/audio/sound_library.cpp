#include "platform/audio/sound_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <string>

namespace gd {

namespace {

constexpr double kTwoPi = 6.283185307179586;

/// Deterministic white noise in [-1, 1), so every run makes the same clips.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 1u) {}
    float next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state) * (2.0f / 4294967296.0f) - 1.0f;
    }

  private:
    std::uint32_t m_state;
};

/// One-pole low-pass (and its complement as a high-pass).
class OnePole {
  public:
    OnePole(double cutoff, int rate) : m_a(static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / rate))) {}
    float lowPass(float x) { return m_y += m_a * (x - m_y); }
    float highPass(float x) { return x - lowPass(x); }

  private:
    float m_a;
    float m_y = 0.0f;
};

/// Two-pole band-pass with 0 dB at the centre: the resonant part of skids and water.
class BandPass {
  public:
    BandPass(double centre, double q, int rate) {
        const double w = kTwoPi * centre / rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        m_b0 = static_cast<float>(alpha / a0);
        m_a1 = static_cast<float>(-2.0 * std::cos(w) / a0);
        m_a2 = static_cast<float>((1.0 - alpha) / a0);
    }
    float process(float x) {
        const float y = m_b0 * (x - m_x2) - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

  private:
    float m_b0, m_a1, m_a2;
    float m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

std::size_t samplesFor(double seconds, int rate) {
    return static_cast<std::size_t>(std::lround(seconds * rate));
}

/// Folds the extra `fade` samples at the end over the start, so the result loops without a seam.
void loopByCrossfade(std::vector<float>& x, std::size_t fade) {
    const std::size_t n = x.size() - fade;
    for (std::size_t i = 0; i < fade; ++i) {
        // Equal-power weights: the material is noise-like, so its halves are uncorrelated.
        const float w = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
        x[i] = x[i] * std::sqrt(w) + x[n + i] * std::sqrt(1.0f - w);
    }
    x.resize(n);
}

void normalize(std::vector<float>& x, float peak) {
    float m = 0.0f;
    for (float s : x) m = std::max(m, std::abs(s));
    if (m <= 0.0f) return;
    const float k = peak / m;
    for (float& s : x) s *= k;
}

/// 1 between `start` and `start + length`, with raised-cosine ramps of `ramp` inside.
float gate(double t, double start, double length, double ramp) {
    const double u = t - start;
    if (u <= 0.0 || u >= length) return 0.0f;
    const double edge = std::min({u, length - u, ramp});
    return edge >= ramp ? 1.0f : static_cast<float>(0.5 - 0.5 * std::cos(3.141592653589793 * edge / ramp));
}

/// sin(2 pi cycles) in float: the whole cycles go first, so float keeps the fraction exact enough,
/// and a float sine costs half a double one (most of the start-up of a headless run is synthesis).
float sinCycles(double cycles) {
    return std::sin(static_cast<float>(kTwoPi * (cycles - std::floor(cycles))));
}

/// A sine pushed into soft clipping: the brassy, odd-harmonic tone of horns and beepers.
float drivenTone(double phaseCycles, float drive) {
    return std::tanh(drive * sinCycles(phaseCycles)) / std::tanh(drive);
}

ClipPtr makeClip(const char* name, int rate, std::vector<float> samples, bool loopable) {
    return std::make_shared<const AudioClip>(name, rate, std::move(samples), loopable);
}

/// Relative level of the engine's m-th firing harmonic: falling off, with a body resonance near 420 Hz.
float engineHarmonic(int m) {
    const double f = 50.0 * m;
    const double formant = 1.0 + 1.6 * std::exp(-std::pow((f - 420.0) / 170.0, 2.0));
    return static_cast<float>(formant / std::pow(double(m), 0.85));
}

ClipPtr makeEngineLoop(int rate) {
    // One 25 Hz cycle (two firings of a four-cylinder at 1500 rpm) repeated 25 times: the half
    // orders give the uneven, slightly rough beat of a real engine and the loop closes exactly.
    const int period = rate / 25;
    const int cycles = 25;
    std::vector<float> table(static_cast<std::size_t>(period));
    Noise phases(7);
    std::vector<float> phase(49);
    for (auto& p : phase) p = phases.next() * 3.14159265f;
    for (int n = 0; n < period; ++n) {
        const double ph = double(n) / period;
        double v = 0.0;
        for (int k = 1; k <= 48; ++k) {
            const float amp = (k % 2 == 0) ? engineHarmonic(k / 2) : (k == 1 ? 0.35f : 0.18f / k);
            v += amp * std::sin(kTwoPi * k * ph + phase[static_cast<std::size_t>(k)]);
        }
        table[static_cast<std::size_t>(n)] = static_cast<float>(v);
    }
    const std::size_t total = static_cast<std::size_t>(period) * cycles;
    const std::size_t fade = samplesFor(0.05, rate);
    // Combustion noise, pulsing with each firing; looped on its own before mixing in.
    std::vector<float> noise(total + fade);
    Noise white(11);
    OnePole lp(900.0, rate);
    for (auto& s : noise) s = lp.lowPass(white.next());
    loopByCrossfade(noise, fade);
    // Each firing a little stronger or weaker than the last, wrapping round the loop.
    const int firings = cycles * 2;
    std::vector<float> strength(static_cast<std::size_t>(firings));
    Noise jitter(23);
    for (auto& s : strength) s = 1.0f + 0.14f * jitter.next();
    std::vector<float> out(total);
    const double firingLength = double(total) / firings;
    for (std::size_t i = 0; i < total; ++i) {
        const double f = double(i) / firingLength;
        const int a = static_cast<int>(f) % firings;
        const int b = (a + 1) % firings;
        const float w = static_cast<float>(0.5 - 0.5 * std::cos(3.141592653589793 * (f - std::floor(f))));
        const float s =
            strength[static_cast<std::size_t>(a)] * (1 - w) + strength[static_cast<std::size_t>(b)] * w;
        const float pulse = static_cast<float>(std::pow(0.5 + 0.5 * std::cos(kTwoPi * f), 3.0));
        out[i] = table[i % static_cast<std::size_t>(period)] * s + 3.0f * noise[i] * pulse;
    }
    normalize(out, 1.0f);
    for (float& s : out) s = std::tanh(1.4f * s);
    normalize(out, 0.85f);
    return makeClip("engine_loop", rate, std::move(out), true);
}

ClipPtr makeMotorWhine(int rate) {
    // Whole-hertz tones over one second, so the loop closes exactly: the motor's note with two
    // overtones, the reduction gear's mesh on its twelfth harmonic, and a little road hiss under it.
    constexpr double kWhine = 200.0, kMesh = 12.0 * kWhine;
    const std::size_t fade = samplesFor(0.05, rate);
    std::vector<float> hiss(samplesFor(1.0, rate) + fade);
    Noise white(83);
    OnePole lp(1200.0, rate);
    for (auto& s : hiss) s = lp.lowPass(white.next());
    loopByCrossfade(hiss, fade);
    std::vector<float> out(hiss.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        out[i] = sinCycles(kWhine * t) + 0.45f * sinCycles(2.0 * kWhine * t) +
                 0.2f * sinCycles(3.0 * kWhine * t) + 0.12f * sinCycles(kMesh * t) + 0.5f * hiss[i];
    }
    normalize(out, 0.8f);
    return makeClip("motor_whine", rate, std::move(out), true);
}

ClipPtr makeEngineStart(int rate) {
    const double length = 1.7, crankEnd = 0.78, catchAt = 0.65;
    const std::size_t n = samplesFor(length, rate);
    // One firing period of the running engine, read at the rising rpm once it catches.
    constexpr int kTable = 1024;
    std::vector<float> table(kTable + 1);
    for (int i = 0; i <= kTable; ++i) {
        double v = 0.0;
        for (int m = 1; m <= 16; ++m) v += engineHarmonic(m) * std::sin(kTwoPi * m * i / kTable + 0.7 * m);
        table[static_cast<std::size_t>(i)] = static_cast<float>(v / 4.0);
    }
    std::vector<float> out(n);
    Noise white(31), sputter(37);
    OnePole hiss(2000.0, rate);
    double whinePhase = 0.0, enginePhase = 0.0;
    float firingStrength = 0.6f;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        float s = 0.0f;
        if (t < crankEnd) {
            // Starter motor: a whine that labours at each compression stroke (~10 Hz at cranking speed).
            const double whine = 140.0 + 30.0 * std::min(1.0, t / crankEnd);
            whinePhase += whine / rate;
            const float comp =
                0.55f + 0.45f * static_cast<float>(std::sqrt(std::abs(std::sin(3.14159265 * 10.0 * t))));
            const float motor = drivenTone(whinePhase, 2.5f) * 0.6f +
                                0.25f * static_cast<float>(std::sin(kTwoPi * 6.0 * whinePhase));
            s += (motor + 0.15f * hiss.lowPass(white.next())) * comp * gate(t, 0.0, crankEnd, 0.03);
        }
        if (t >= catchAt) {
            const double u = t - catchAt;
            const double rpm = u < 0.25 ? 300.0 + 1300.0 * std::sin(1.5707963 * u / 0.25)
                                        : 800.0 + 800.0 * std::exp(-(u - 0.25) / 0.3);
            const double before = enginePhase;
            enginePhase += rpm / 30.0 / rate;
            // The first firings are uneven until the engine settles.
            if (std::floor(enginePhase) != std::floor(before))
                firingStrength = 1.0f + static_cast<float>(std::exp(-u / 0.2)) * 0.5f * sputter.next();
            const double p = (enginePhase - std::floor(enginePhase)) * kTable;
            const auto k = static_cast<std::size_t>(p);
            const float frac = static_cast<float>(p - double(k));
            const float v = table[k] + (table[k + 1] - table[k]) * frac;
            s += v * firingStrength * gate(t, catchAt, length - catchAt, 0.03) *
                 static_cast<float>(std::min(1.0, (length - t) / 0.2));
        }
        out[i] = s;
    }
    normalize(out, 0.85f);
    return makeClip("engine_start", rate, std::move(out), false);
}

ClipPtr makeReverseBeep(int rate) {
    std::vector<float> out(samplesFor(1.0, rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        out[i] = drivenTone(1100.0 * t, 2.0f) * gate(t, 0.0, 0.5, 0.005);
    }
    normalize(out, 0.7f);
    return makeClip("reverse_beep", rate, std::move(out), true);
}

// Sustained horns are whole numbers of cycles long, so they loop seamlessly while held.
ClipPtr makeHorn(const char* name, int rate, double seconds, float (*voice)(double)) {
    std::vector<float> out(samplesFor(seconds, rate));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = voice(double(i) / rate);
    normalize(out, 0.8f);
    return makeClip(name, rate, std::move(out), true);
}

float hornHigh(double t) { return drivenTone(660.0 * t, 2.0f) + 0.15f * sinCycles(1320.0 * t); }

float hornClassic(double t) { return drivenTone(400.0 * t, 2.0f) + 0.75f * drivenTone(500.0 * t, 2.0f); }

float hornTruck(double t) {
    double saw = 0.0;
    for (int k = 1; k <= 10; ++k) saw += sinCycles(k * 160.0 * t) / k;
    const float growl = 1.0f + 0.1f * sinCycles(30.0 * t);
    return (static_cast<float>(saw) + 0.45f * drivenTone(202.0 * t, 1.5f)) * growl;
}

float hornMusical(double t) {
    return drivenTone(587.0 * t, 1.8f) * gate(t, 0.0, 0.24, 0.008) +
           drivenTone(784.0 * t, 1.8f) * gate(t, 0.26, 0.32, 0.008);
}

float hornBeepBeep(double t) {
    return drivenTone(1000.0 * t, 2.0f) * (gate(t, 0.0, 0.09, 0.005) + gate(t, 0.15, 0.09, 0.005));
}

ClipPtr makeSiren(int rate) {
    // Wail: a quick rise and a slower fall, 4 s round.
    const double length = 4.0;
    const std::size_t n = samplesFor(length, rate);
    std::vector<double> freq(n);
    double cycles = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s = double(i) / double(n);
        const double rise = std::sin(1.5707963 * s / 0.4);
        const double fall = std::cos(1.5707963 * (s - 0.4) / 0.6);
        const double shape = s < 0.4 ? rise * rise : fall * fall;
        freq[i] = 700.0 + 650.0 * shape;
        cycles += freq[i] / rate;
    }
    // Stretch the sweep a hair so the loop holds a whole number of cycles and closes without a click.
    const double k = std::round(cycles) / cycles;
    std::vector<float> out(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = drivenTone(phase, 1.5f) + 0.2f * sinCycles(2.0 * phase);
        phase += freq[i] * k / rate;
    }
    normalize(out, 0.8f);
    return makeClip("siren", rate, std::move(out), true);
}

ClipPtr makeWaterSpray(int rate) {
    const std::size_t fade = samplesFor(0.1, rate);
    std::vector<float> out(samplesFor(2.0, rate) + fade);
    Noise white(41), wobble(43);
    OnePole hp(700.0, rate), lp(7000.0, rate), flutter(15.0, rate);
    BandPass gurgle(400.0, 3.0, rate);
    for (auto& s : out) {
        const float x = white.next();
        const float m = 1.0f + 6.0f * flutter.lowPass(wobble.next());
        s = lp.lowPass(hp.highPass(x)) * m + 0.3f * gurgle.process(x);
    }
    loopByCrossfade(out, fade);
    normalize(out, 0.6f);
    return makeClip("water_spray", rate, std::move(out), true);
}

ClipPtr makeCrash(int rate) {
    const std::size_t n = samplesFor(0.9, rate);
    std::vector<float> out(n);
    Noise white(53);
    OnePole crunch(3000.0, rate), shatter(2000.0, rate);
    const double partials[] = {523.0, 1187.0, 1873.0, 2741.0, 3511.0};
    const double debrisAt[] = {0.12, 0.19, 0.27, 0.36, 0.5};
    double thumpPhase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const float x = white.next();
        thumpPhase += (45.0 + 50.0 * std::exp(-t / 0.05)) / rate;
        double s = std::sin(kTwoPi * thumpPhase) * std::exp(-t / 0.12);
        s += crunch.lowPass(x) * 2.0 * std::exp(-t / 0.07) + shatter.highPass(x) * 0.4 * std::exp(-t / 0.03);
        const double ring = std::exp(-t / 0.3) * 0.12;
        for (double f : partials) s += ring * sinCycles(f * t);
        double debris = 0.0;
        for (std::size_t d = 0; d < std::size(debrisAt); ++d)
            if (t >= debrisAt[d]) debris += (0.35 - 0.05 * double(d)) * std::exp(-(t - debrisAt[d]) / 0.015);
        out[i] = static_cast<float>(s + debris * x);
    }
    normalize(out, 0.95f);
    return makeClip("crash", rate, std::move(out), false);
}

ClipPtr makeSkid(int rate) {
    const std::size_t fade = samplesFor(0.08, rate);
    std::vector<float> out(samplesFor(1.0, rate) + fade);
    Noise white(61);
    BandPass squeal(1500.0, 8.0, rate), upper(3200.0, 4.0, rate);
    OnePole rumble(600.0, rate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        const float x = white.next();
        const float wobble = 1.0f + 0.15f * static_cast<float>(std::sin(kTwoPi * 3.0 * t));
        out[i] = (squeal.process(x) + 0.4f * upper.process(x) + 0.2f * rumble.lowPass(x)) * wobble;
    }
    loopByCrossfade(out, fade);
    normalize(out, 0.7f);
    return makeClip("skid", rate, std::move(out), true);
}

ClipPtr makeUiClick(int rate) {
    std::vector<float> out(samplesFor(0.03, rate));
    Noise white(71);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        out[i] = static_cast<float>(std::sin(kTwoPi * 2400.0 * t) * std::exp(-t / 0.004) +
                                    0.3 * white.next() * std::exp(-t / 0.0015));
    }
    normalize(out, 0.7f);
    return makeClip("ui_click", rate, std::move(out), false);
}

}  // namespace

SoundLibrary SoundLibrary::create(int sampleRate) {
    const int r = std::max(8000, sampleRate);
    // The clips are independent and the longest part of a start: synthesise them side by side.
    auto later = [](auto make) { return std::async(std::launch::async, make); };
    auto engineLoop = later([r] { return makeEngineLoop(r); });
    auto motorWhine = later([r] { return makeMotorWhine(r); });
    auto engineStart = later([r] { return makeEngineStart(r); });
    auto reverseBeep = later([r] { return makeReverseBeep(r); });
    auto hornA = later([r] { return makeHorn("horn_high", r, 0.5, hornHigh); });
    auto hornB = later([r] { return makeHorn("horn_classic", r, 0.5, hornClassic); });
    auto hornC = later([r] { return makeHorn("horn_truck", r, 0.5, hornTruck); });
    auto hornD = later([r] { return makeHorn("horn_musical", r, 0.6, hornMusical); });
    auto hornE = later([r] { return makeHorn("horn_beep_beep", r, 0.5, hornBeepBeep); });
    auto siren = later([r] { return makeSiren(r); });
    auto waterSpray = later([r] { return makeWaterSpray(r); });
    auto crash = later([r] { return makeCrash(r); });
    auto skid = later([r] { return makeSkid(r); });
    SoundLibrary lib;
    lib.uiClick = makeUiClick(r);
    lib.engineLoop = engineLoop.get();
    lib.motorWhine = motorWhine.get();
    lib.engineStart = engineStart.get();
    lib.reverseBeep = reverseBeep.get();
    lib.horns = {hornA.get(), hornB.get(), hornC.get(), hornD.get(), hornE.get()};
    lib.siren = siren.get();
    lib.waterSpray = waterSpray.get();
    lib.crash = crash.get();
    lib.skid = skid.get();
    return lib;
}

std::vector<ClipPtr> SoundLibrary::all() const {
    std::vector<ClipPtr> v{engineLoop, motorWhine, engineStart, reverseBeep};
    v.insert(v.end(), horns.begin(), horns.end());
    v.insert(v.end(), {siren, waterSpray, crash, skid, uiClick});
    return v;
}

ClipPtr SoundLibrary::find(std::string_view name) const {
    for (auto& c : all())
        if (c && c->name() == name) return c;
    return nullptr;
}

}  // namespace gd
