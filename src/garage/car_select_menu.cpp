#include "garage/car_select_menu.h"

#include <string>

#include "cars/car_catalogue.h"
#include "customisation/vehicle_camera.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/store/save_store.h"
#include "platform/vehicle/car_controller.h"

namespace gd {

namespace {

void show(const ObjectRef& r) { setShown(r, true); }
void hide(const ObjectRef& r) { setShown(r, false); }

}  // namespace

void CarSelectMenu::start() {
    for (int k = 1; k <= kSlots; ++k)
        if (hasUnlockFlag(k)) locked[k] = store().GetInt("locked" + std::to_string(k), unlockFlagDefault(k));
    for (int k = 1; k <= kSlots; ++k)
        if (hasUnlockFlag(k) && locked[k] == 1) hide(Locked[k]);
    CarSelView = store().GetInt("carselview");
    if (CarSelView == 0 || CarSelView == 1) {
        if (GameObject* spawn = SpawnPos.get(); spawn && Vehicle[1])
            obj = ObjectRef(scene().instantiate(*Vehicle[1], spawn->position(), spawn->rotation()));
        // The template itself, not the copy: later copies of slot 1 stand on their wheels.
        if (GameObject* tmpl = Vehicle[1].get()) {
            if (auto* car = tmpl->getComponent<CarController>()) car->setEnabled(true);
            if (auto* body = tmpl->getComponent<RigidBody>()) body->setKinematic(false);
        }
        // The slot-1 controls are shown as the scene set them up; the camera is not reset here.
    } else if (CarSelView >= 2 && CarSelView <= kSlots) {
        hide(Next[2]);
        hide(Select[1]);
        hide(TuningBut[1]);
        hide(CarInfo[1]);
        hide(ColorChanger[1]);
        NextVehicle(CarSelView);
    }
}

void CarSelectMenu::onDestroy() {
    if (GameObject* o = obj.get()) scene().destroy(*o);
}

void CarSelectMenu::display(int k) {
    if (GameObject* old = obj.get()) scene().destroy(*old);
    obj = nullptr;
    if (GameObject* spawn = SpawnPos.get(); spawn && Vehicle[k])
        obj = ObjectRef(scene().instantiate(*Vehicle[k], spawn->position(), spawn->rotation()));
    if (GameObject* cam = GarageCam.get())
        if (auto* vc = cam->getComponent<VehicleCamera>()) vc->resetmenucam();
}

void CarSelectMenu::applyFlag(int k) {
    if (locked[k] == 0) {
        show(Locked[k]);
        hide(Select[k]);
        hide(TuningBut[k]);
    } else if (locked[k] == 1) {
        hide(Locked[k]);
        show(Select[k]);
        show(TuningBut[k]);
    }
}

void CarSelectMenu::hideSlot(int k) {
    hide(Select[k]);
    if (k >= 2) hide(Locked[k]);
    hide(TuningBut[k]);
    hide(CarInfo[k]);
    hide(ColorChanger[k]);
}

void CarSelectMenu::hideAllBut(int k) {
    // Stepping one slot only leaves the neighbour's controls to hide, but an operation may jump
    // several slots (a script, a shortcut): any control left shown would be a second arrow that
    // one key press follows as well.
    for (int j = 1; j <= kSlots; ++j) {
        if (j != k) hideSlot(j);
        if (j != k + 1) hide(Next[j]);
        if (j != k - 1) hide(Back[j]);
    }
}

void CarSelectMenu::closeTuningPanels() {
    for (int k = 1; k <= kSlots; ++k) hide(TuningPanel[k]);
}

void CarSelectMenu::settleOn(int k) {
    hideAllBut(k);
    if (k > 1) show(Back[k - 1]);
    if (k < kSlots) show(Next[k + 1]);
    CarSelView = k;
    store().SetInt("carselview", k);
    show(ColorChanger[k]);
    show(CarInfo[k]);
    closeTuningPanels();
}

void CarSelectMenu::NextVehicle(int k) {
    if (k < 2 || k > kSlots) return;
    display(k);
    applyFlag(k);
    settleOn(k);
}

void CarSelectMenu::BackVehicle(int k) {
    if (k < 1 || k >= kSlots) return;
    display(k);
    if (k == 1) {
        show(Select[1]);
        show(TuningBut[1]);
    } else {
        applyFlag(k);
    }
    settleOn(k);
}

void CarSelectMenu::confirmbuyveh(int k) {
    if (!canBeUnlocked(k)) return;
    locked[k] = 1;
    store().SetInt("locked" + std::to_string(k), 1);
    // A buy for a slot not on display (only a script can make one) switches its controls when
    // the player steps to it; shown now they would stand beside another car.
    if (CarSelView != k) return;
    show(Select[k]);
    show(TuningBut[k]);
    hide(Locked[k]);
}

void CarSelectMenu::PlayVeh(int k) {
    if (k < 1 || k > kSlots) return;
    store().SetInt("carsel", k);
    startSequence(LoadSceneGameplay());
}

Sequence CarSelectMenu::LoadSceneGameplay() {
    show(BlackScreen);
    co_await seconds(2);
    hide(BlackScreen);
    show(LoadingScreen);
    co_await seconds(2);
    engine().loadScene(1);
}

void CarSelectMenu::describe(TypeBuilder<CarSelectMenu>& t) {
    for (int k = 2; k <= kSlots; ++k)
        t.op("Next" + std::to_string(k) + "Vehicle", [k](CarSelectMenu& m) { m.NextVehicle(k); });
    for (int k = 1; k < kSlots; ++k)
        t.op("Back" + std::to_string(k) + "Vehicle", [k](CarSelectMenu& m) { m.BackVehicle(k); });
    for (int k = 1; k <= kSlots; ++k)
        if (canBeUnlocked(k))
            t.op("confirmbuyveh" + std::to_string(k), [k](CarSelectMenu& m) { m.confirmbuyveh(k); });
    for (int k = 1; k <= kSlots; ++k)
        t.op("PlayVeh" + std::to_string(k), [k](CarSelectMenu& m) { m.PlayVeh(k); });
    t.op("LoadSceneGameplay", [](CarSelectMenu& m) { m.startSequence(m.LoadSceneGameplay()); });
    for (int k = 1; k <= kSlots; ++k)
        if (hasUnlockFlag(k))
            t.value(
                "locked" + std::to_string(k), [k](const CarSelectMenu& m) { return m.locked[k]; },
                [k](CarSelectMenu& m, double v) { m.locked[k] = static_cast<std::int32_t>(v); });
    t.field("CarSelView", &CarSelectMenu::CarSelView);
}

}  // namespace gd
