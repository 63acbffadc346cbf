#include "hud/rear_view.h"

#include "platform/core/engine.h"
#include "platform/store/save_store.h"

namespace gd {

namespace {
void showIf(const ObjectRef& r, bool on) {
    if (GameObject* o = r.get()) o->setActive(on);
}
}  // namespace

void ActiateBackCamUI::Activateit() { showIf(BackCam_RenderTex, true); }
void ActiateBackCamUI::Dectivateit() { showIf(BackCam_RenderTex, false); }
void ActiateBackCamUI::describe(TypeBuilder<ActiateBackCamUI>& t) {
    t.op("Activateit", [](ActiateBackCamUI& c) { c.Activateit(); });
    t.op("Dectivateit", [](ActiateBackCamUI& c) { c.Dectivateit(); });
}

void ActivateBackCamCAR::ActivateIt() { showIf(Back_Cam, true); }
void ActivateBackCamCAR::DectivateIt() { showIf(Back_Cam, false); }
void ActivateBackCamCAR::onCloned(const CloneMap& map) { Back_Cam = map.map(Back_Cam); }
void ActivateBackCamCAR::describe(TypeBuilder<ActivateBackCamCAR>& t) {
    t.op("ActivateIt", [](ActivateBackCamCAR& c) { c.ActivateIt(); });
    t.op("DectivateIt", [](ActivateBackCamCAR& c) { c.DectivateIt(); });
}

void Interior::CheckInterior() {
    const std::int32_t cam = store().GetInt("cam");
    if (cam == 1)
        showIf(CabinLightButtons, true);
    else if (cam == 2)
        showIf(CabinLightButtons, false);
}
void Interior::describe(TypeBuilder<Interior>& t) {
    t.op("CheckInterior", [](Interior& c) { c.CheckInterior(); });
}

}  // namespace gd
