#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"
#include "state/car_slots.h"

namespace gd {

class Light;

/// How many LED sets each car carries, numbered from 1.
inline constexpr int kLedSets = 5;

/// The five LED light sets of a car model; the set chosen is saved under "ledd" for all cars.
class LedController final : public ComponentT<LedController> {
  public:
    std::array<ObjectRef, kLedSets + 1> Led;  ///< Led[1] .. Led[kLedSets]

    /// Shows set k (1..5) only and saves k.
    void Activate_Led(int k);
    /// Hides all five and saves 0.
    void no_led();

    void start() override;
    void onCloned(const CloneMap& map) override;
    static void describe(TypeBuilder<LedController>& t);
};

/// How many characters a number plate holds, typed or shown.
inline constexpr int kPlateCharacters = 10;

/// What a plate shows of a saved text: its first `kPlateCharacters` characters, without control
/// characters. A save may hold any text there, however long.
std::string plateText(const std::string& saved);

/// The number-plate text: typed in the garage, saved under "licensepl", shown on every car.
class LicensePlate final : public ComponentT<LicensePlate> {
  public:
    ObjectRef user_input;       ///< the garage's text input
    ObjectRef LicensePlateObj;  ///< the plate, found by the tag "LicensePlate"
    std::string licensepl;
    bool menu = false;  ///< the garage instance re-applies the text every frame

    /// Applies the typed text to the plate and saves it.
    void SetLicense();

    void start() override;
    void update() override;
    static void describe(TypeBuilder<LicensePlate>& t);

  private:
    void applyTo(GameObject* plate, const std::string& text);
};

/// The police beacon of a car model; the model's slot flag says which police key it follows.
class ActivateGirofar final : public ComponentT<ActivateGirofar> {
  public:
    ObjectRef Girofar;  ///< the light bar
    /// Which slot this model is: the flag that is set names it (Logan slot 1 .. RSQ3 slot 13).
    bool Logan = false, Spring = false, Golf8GTI = false, Octavia4 = false, M3G80 = false, CivicTypeR = false,
         BMWM135i = false, Arteon = false, BMWM5 = false, BMWX6M = false, RS4 = false, M5G90 = false,
         RSQ3 = false;

    /// Sets the flag of slot k (1..13).
    void setSlot(int k);
    /// Shows the beacon and switches the siren on.
    void ActivatePol();
    /// Hides the beacon and switches the siren off.
    void DeactivatePol();

    void start() override;
    void onCloned(const CloneMap& map) override;
    static void describe(TypeBuilder<ActivateGirofar>& t);
};

/// The cabin light's switches on the HUD (offered in the cockpit view).
class CabinLightsScript final : public ComponentT<CabinLightsScript> {
  public:
    ObjectRef CabinLightObject;  ///< found by the tag "CabinLight"
    /// The four colours the buttons choose.
    glm::vec3 red{1.0f, 0.1f, 0.1f}, blue{0.15f, 0.3f, 1.0f}, green{0.1f, 1.0f, 0.2f},
        yellow{1.0f, 0.85f, 0.1f};

    /// Switches the light on, red.
    void SetRed();
    /// Colour only.
    void SetBlue();
    void SetGreen();   ///< colour only
    void SetYellow();  ///< colour only
    /// Red, then off.
    void SetOff();

    void start() override;
    static void describe(TypeBuilder<CabinLightsScript>& t);

  private:
    Light* find();
};

/// Gives the light on its object a lens flare.
class AssignFlare final : public ComponentT<AssignFlare> {
  public:
    /// The flare asset; the renderer draws one flare style, so any non-empty name turns it on.
    std::string Flaresmall = "Flaresmall";
    void start() override;
};

}  // namespace gd
