#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// The vehicle package's police lights: red and blue lamps flashing in turn while on, fading
/// out when switched off. Games subclass it to add their operations.
class CarSiren : public Component {
  public:
    /// Siren modes.
    enum class SirenMode { Off = 0, On = 1 };
    SirenMode sirenMode = SirenMode::Off;  ///< the siren mode
    ObjectRef redLight;                    ///< an object carrying a Light
    ObjectRef blueLight;                   ///< an object carrying a Light
    float flashIntensity = 4.0f;
    float flashInterval = 0.25f;  ///< seconds each colour stays lit
    float fadeSpeed = 6.0f;       ///< intensity lost per second when off
    /// The siren's wail plays while on.
    bool sirenSoundOn = false;
    ObjectRef sirenSound;  ///< an object carrying the wail's AudioSource

    void update() override;
    void onCloned(const CloneMap& map) override;

  protected:
    CarSiren() = default;
    CarSiren(const CarSiren&) = default;

  private:
    float m_clock = 0.0f;
};

}  // namespace gd
