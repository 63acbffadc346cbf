/*
 * Reads the save store once, at start, to switch the object behind `controls`; a cloned gate
 * passes that reference through the clone map.
 */
#include "scenes/police_hud.h"

#include <string>

#include "platform/core/object.h"
#include "platform/store/save_store.h"

namespace gd {

void PoliceControlsGate::start() {
    const std::int32_t slot = store().GetInt("carsel");
    const bool police = store().GetInt("Car" + std::to_string(slot) + "PoliceActive") == 1;
    if (GameObject* o = controls.get()) o->setActive(police);
}

void PoliceControlsGate::onCloned(const CloneMap& map) { controls = map.map(controls); }

}  // namespace gd
