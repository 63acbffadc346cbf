/*
 * Publishes the siren's two operations, its mode and the present intensity of its lights by name,
 * reading each intensity from the Light component at the moment it is asked for.
 */
#include "customisation/police_siren.h"

#include "platform/core/object.h"
#include "platform/render/render_types.h"

namespace gd {

void PoliceSiren::describe(TypeBuilder<PoliceSiren>& t) {
    t.op("SetSirenOn", [](PoliceSiren& s) { s.SetSirenOn(); });
    t.op("SetSirenOff", [](PoliceSiren& s) { s.SetSirenOff(); });
    t.field("sirenMode", &PoliceSiren::sirenMode);
    t.value("redIntensity", [](const PoliceSiren& s) {
        // A light object that is gone, or has no Light, reads as 0, just like a dark light.
        GameObject* o = s.redLight.get();
        auto* l = o ? o->getComponent<Light>() : nullptr;
        return l ? l->intensity : 0.0f;
    });
    t.value("blueIntensity", [](const PoliceSiren& s) {
        GameObject* o = s.blueLight.get();
        auto* l = o ? o->getComponent<Light>() : nullptr;
        return l ? l->intensity : 0.0f;
    });
}

}  // namespace gd
