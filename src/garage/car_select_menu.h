#pragma once

#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"
#include "state/car_slots.h"
#include "state/car_unlock.h"

namespace gd {

/// The garage's car browser: shows one slot's car and its controls at a time, steps between
/// slots, unlocks bought slots and hands the chosen car over to the gameplay scene.
/// Per-slot fields are arrays indexed by slot number (index 0 is unused).
class CarSelectMenu final : public ComponentT<CarSelectMenu>, public CarUnlock {
  public:
    ObjectRef SpawnPos;
    ObjectRef GarageCam;
    PerSlot<ObjectRef> Vehicle;       ///< car templates, 1..13
    PerSlot<ObjectRef> Next;          ///< Next[k] leads to slot k, 2..13
    PerSlot<ObjectRef> Back;          ///< Back[k] leads to slot k, 1..12
    PerSlot<ObjectRef> Locked;        ///< locked markers, 2..13
    PerSlot<ObjectRef> Select;        ///< 1..13
    PerSlot<ObjectRef> CarInfo;       ///< 1..13
    PerSlot<ObjectRef> TuningBut;     ///< 1..13
    PerSlot<ObjectRef> TuningPanel;   ///< 1..13
    PerSlot<ObjectRef> ColorChanger;  ///< 1..13
    PerSlot<std::int32_t> locked{};   ///< in-memory unlock flags, 2..13
    ObjectRef obj;                    ///< the car copy on display (owned)
    ObjectRef BlackScreen;
    ObjectRef LoadingScreen;
    std::int32_t CarSelView = 0;

    /// Shows slot k (2..13), coming from slot k-1.
    void NextVehicle(int k);
    /// Shows slot k (1..12), coming from slot k+1.
    void BackVehicle(int k);
    /// Unlocks slot k (2..11 or 13) and saves its flag.
    void confirmbuyveh(int k) override;
    /// Chooses slot k for driving and starts the hand-over.
    void PlayVeh(int k);
    /// Black screen, loading screen, then the gameplay scene.
    Sequence LoadSceneGameplay();

    void start() override;
    void onDestroy() override;

    static void describe(TypeBuilder<CarSelectMenu>& t);

  private:
    void display(int k);
    void applyFlag(int k);
    void hideSlot(int k);
    void hideAllBut(int k);
    void closeTuningPanels();
    /// The steps every move to slot k ends with: arrows, saved view, panels.
    void settleOn(int k);
};

}  // namespace gd
