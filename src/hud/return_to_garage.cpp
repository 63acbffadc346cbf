/*
 * Provides one menu operation, which leaves the current scene for the garage scene.
 */
#include "hud/return_to_garage.h"

#include "platform/core/engine.h"

namespace gd {

void ReturnToGarage::LoadGarage() { engine().loadScene(0); }

void ReturnToGarage::describe(TypeBuilder<ReturnToGarage>& t) {
    t.op("LoadGarage", [](ReturnToGarage& c) { c.LoadGarage(); });
}

}  // namespace gd
