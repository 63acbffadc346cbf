/*
 * Small switches that each show or hide one object: the rear-view panel, the car's rear camera and
 * the cabin-light buttons. Panel and camera belong to separate components, so a caller that wants
 * the picture on screen has to switch both.
 */
#include "hud/rear_view.h"

#include "platform/core/engine.h"
#include "platform/store/save_store.h"

namespace gd {

namespace {}  // namespace

void ActiateBackCamUI::Activateit() { setShown(BackCam_RenderTex, true); }
void ActiateBackCamUI::Dectivateit() { setShown(BackCam_RenderTex, false); }
void ActiateBackCamUI::describe(TypeBuilder<ActiateBackCamUI>& t) {
    t.op("Activateit", [](ActiateBackCamUI& c) { c.Activateit(); });
    t.op("Dectivateit", [](ActiateBackCamUI& c) { c.Dectivateit(); });
}

void ActivateBackCamCAR::ActivateIt() { setShown(Back_Cam, true); }
void ActivateBackCamCAR::DectivateIt() { setShown(Back_Cam, false); }
// Moves the reference through the clone map, so a copied car switches its own camera instead of
// the original's.
void ActivateBackCamCAR::onCloned(const CloneMap& map) { Back_Cam = map.map(Back_Cam); }
void ActivateBackCamCAR::describe(TypeBuilder<ActivateBackCamCAR>& t) {
    t.op("ActivateIt", [](ActivateBackCamCAR& c) { c.ActivateIt(); });
    t.op("DectivateIt", [](ActivateBackCamCAR& c) { c.DectivateIt(); });
}

void Interior::CheckInterior() {
    // The view is read only when this is called, so a caller has to save "cam" first and call
    // again after each change.
    const std::int32_t cam = store().GetInt("cam");
    if (cam == 1)
        setShown(CabinLightButtons, true);
    else if (cam == 2)
        setShown(CabinLightButtons, false);
}
void Interior::describe(TypeBuilder<Interior>& t) {
    t.op("CheckInterior", [](Interior& c) { c.CheckInterior(); });
}

}  // namespace gd
