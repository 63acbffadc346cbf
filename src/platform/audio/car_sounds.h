#pragma once

namespace gd {

class AudioSource;

/// Tyre squeal on a looping source: its level follows how hard the tyres slide, silent below a
/// threshold, rising fast and dying away a little slower, so a slide that comes and goes does
/// not flutter on and off.
class SkidSound {
  public:
    float threshold = 0.2f;   ///< slide (0 gripping .. 1 sliding) below which the tyres are silent
    float fullAt = 0.6f;      ///< slide at which the squeal is at its loudest
    float maxVolume = 0.8f;   ///< volume of a full slide
    float attack = 0.05f;     ///< seconds to cover two thirds of a rise
    float release = 0.15f;    ///< seconds to cover two thirds of a fall
    float pitchRise = 0.12f;  ///< a full slide sounds this much higher than a light one

    /// Follows `slide` over `dt` seconds: starts the source when the squeal begins, sets its volume
    /// and pitch, and stops it once the squeal has faded out.
    void apply(AudioSource& source, float slide, double dt);
    /// The smoothed level, 0 silent .. 1 full slide.
    float level() const { return m_level; }

  private:
    float m_level = 0.0f;
};

/// A collision on a one-shot crash source: louder the harder the knock, nothing for a touch, and
/// after a crash a short hold-off in which further knocks (a scrape along a wall, the bounce)
/// start no new sound.
class ImpactSound {
  public:
    float minKnock = 1.5f;    ///< m/s of velocity change the knock must reach to be heard
    float fullKnock = 9.0f;   ///< m/s of a knock at full volume
    float minVolume = 0.25f;  ///< volume of the lightest knock heard
    float maxVolume = 1.0f;   ///< volume of a full knock
    float holdOff = 0.3f;     ///< seconds after a crash in which no other starts
    float pitchDrop = 0.2f;   ///< a full knock plays this much lower: heavier, duller

    /// A knock of `knock` m/s at game time `now` (seconds): plays the crash if it is strong enough
    /// and the hold-off has passed; true when it played.
    bool hit(AudioSource& source, float knock, double now);
    /// The volume a knock of `knock` m/s plays at (0 for one too light to hear).
    float volumeFor(float knock) const;

  private:
    double m_lastAt = 0.0;
    bool m_played = false;
};

}  // namespace gd
