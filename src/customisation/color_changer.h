// The garage shop of one car slot: appearance (colours, tints, paintjobs, finish, LEDs, horns)
// and performance tuning with the police conversion. One class per slot, ColorChanger1 ..
// ColorChanger13, all made from one template: they differ only in the slot and the names that
// carry it, which live in one table (`shopNames`).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"
#include "state/car_slots.h"

namespace gd {

class Cash;
struct Material;
struct Texture;
class TypeRegistry;

/// The shop's eight colours, numbered as the save keys store them.
enum class ShopColor { Black = 1, White, Blue, Green, Yellow, Red, Pink, Brown };
inline constexpr int kShopColors = 8;
/// The colours' names, as the operations carry them ("SetColorRed_Car"); index by number.
inline constexpr std::array<const char*, kShopColors + 1> kShopColorNames = {
    "", "Black", "White", "Blue", "Green", "Yellow", "Red", "Pink", "Brown"};

/// Window tints, numbered as "Windows"k stores them.
enum class Tint { Clear = 1, Medium, Dark };
inline constexpr int kPaintjobs = 5;  ///< paintjob 1..5; the key's 6 means none
inline constexpr int kNoPaintjob = 6;
inline constexpr int kHorns = 5;         ///< horn 1 is free, 2..5 are bought each time
inline constexpr int kTuningLevels = 3;  ///< each category goes from level 0 to 3

/// The four tuning categories, in the order the restore walks them.
enum class TuningCategory { ECU, Turbo, Brakes, Exhaust };
inline constexpr int kTuningCategories = 4;

/// Names of one tuning category as keys, operations and texts carry them.
struct CategoryNames {
    const char* op;    ///< "ECU": Select_UpgradeECU, UpgradeECU2, UpgradeECU2But, UpgradeECULevelText
    const char* key;   ///< "ecu": the saved level "ecu"k
    const char* text;  ///< "ECU": "ECU - LEVEL 2"
};
inline constexpr std::array<CategoryNames, kTuningCategories> kCategoryNames = {{
    {"ECU", "ecu", "ECU"},
    {"Turbo", "turbo", "TURBO"},
    {"Brakes", "brakes", "BRAKES"},
    {"Exhaust", "exhaust", "EXHAUST"},
}};

/// The names of one member that do not simply follow its slot number.
struct ShopNames {
    const char* paintjobKey;  ///< "PaintjobCar1" for slot 1, "PaintJobCar2" .. for the others
    const char* tintMedium;   ///< the medium tint's operation ("SetWindows70"); its colour field drops "Set"
    const char* tintDark;     ///< the dark tint's operation ("SetWindows700")
};
/// Slot k's irregular names (the clear tint is "SetWindows0" in every member).
const ShopNames& shopNames(int slot);

/// What every member has; the members add only their type.
class ColorChanger : public Component {
  public:
    int slot = 1;

    // --- Appearance: what the shop changes, assigned by the scene ---
    std::shared_ptr<Material> CarMat;                               ///< the body material ("Car<k>Mat")
    std::shared_ptr<Material> RimsMat;                              ///< "Rims<k>Mat"
    std::shared_ptr<Material> WindowsMat;                           ///< "Windows<k>Mat"
    std::array<glm::vec4, kShopColors + 1> colors{};                ///< Black .. Brown by number
    std::array<glm::vec4, 4> tints{};                               ///< clear, medium, dark by `Tint`
    std::array<std::shared_ptr<Texture>, kPaintjobs + 1> Paintjob;  ///< 1..5
    std::array<ObjectRef, kHorns + 1> Horn;           ///< horn previews, objects with an audio source
    std::array<ObjectRef, kHorns + 1> HornSelected;   ///< markers of the chosen horn, 1..5
    std::array<ObjectRef, kHorns + 1> BuyHornButton;  ///< buy controls, 2..5

    // --- Tuning and police: controls of the car's tuning panel ---
    std::array<ObjectRef, kTuningCategories> LevelText;    ///< Upgrade<Cat>LevelText
    std::array<ObjectRef, kTuningCategories> PanelButton;  ///< Upgrade<Cat>PanelButton, the tabs
    /// Upgrade<Cat><L>But by category and level (index 1..3).
    std::array<std::array<ObjectRef, kTuningLevels + 1>, kTuningCategories> UpgradeBut;
    ObjectRef MakePoliceCarBut;  ///< "MakePoliceCar<k>But"
    ObjectRef PolicePanel;
    ObjectRef PoliceOFF;

    // --- Appearance operations ---
    void SetColorCar(ShopColor c);   ///< SetColor<Name>_Car: 100, body colour
    void SetColorRims(ShopColor c);  ///< SetColor<Name>_Rims: 100, rims colour
    void SetWindows(Tint t);         ///< clear free, medium and dark 100
    void SetPaintjob(int k);         ///< 1..5; SetNOPaintjob is kNoPaintjob
    void SetGlossy();
    void SetMatte();
    void SetLed(int k);    ///< SetCar1Led1..5; 0 is SetNOLED
    void SetHorn(int k);   ///< SetCar<k>Horn1 free, 2..5 for 200
    void NextHorn(int k);  ///< step forward to horn page k (2..5)
    void BackHorn(int k);  ///< step back to horn page k (1..4)

    // --- Tuning and police operations ---
    void SelectCategory(TuningCategory c);      ///< Select_Upgrade<Cat>
    void Upgrade(TuningCategory c, int level);  ///< Upgrade<Cat><L>
    void MakePoliceCar();
    void DisablePolice();
    void UpgradeCarMax();

    void start() override;
    void onCloned(const CloneMap& map) override;

    /// Every member's operations, with their names for slot `slot`.
    template <class T>
    static void describeFor(TypeBuilder<T>& t, int slot);

  protected:
    using Component::Component;

  private:
    /// A save key of this slot: stem, slot number, tail ("Rims" 9 "Color").
    std::string key(const std::string& stem, const std::string& tail = "") const;
    /// Charges `price` through the scene's wallet and applies the purchase, in one store batch;
    /// false (and nothing changed) when the saved balance is short or there is no wallet.
    bool buy(std::int32_t price, const std::function<void(Cash&)>& pay, const std::function<void()>& apply);
    void markHorn(int chosen);
    void playHorn(int k);
    std::int32_t savedLevel(TuningCategory c) const;
    void showLevelText(TuningCategory c, int level);
    void restoreAppearance();
    void restoreTuning();
};

/// The member for slot K: its own type, so each is found by its name ("ColorChanger7").
template <int K>
class ColorChangerSlot final : public ComponentT<ColorChangerSlot<K>, ColorChanger> {
  public:
    ColorChangerSlot() { this->slot = K; }
    static void describe(TypeBuilder<ColorChangerSlot>& t) { ColorChanger::describeFor(t, K); }
};

/// Registers ColorChanger1 .. ColorChanger13.
void registerColorChangers(TypeRegistry& types);
/// Adds the member for `slot` to `object`.
ColorChanger& addColorChanger(GameObject& object, int slot);

}  // namespace gd
