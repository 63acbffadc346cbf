/*
 * Requests an advert at start and shows it on demand under the same id, listening to both itself;
 * a completed show is passed to the scene's CarUnlock.
 */
#include "ads/watch_ad_vehicle2.h"

#include "platform/core/engine.h"
#include "state/car_unlock.h"

namespace gd {

void WatchADVehicle2::start() {
    // The wallet in the same scene initialises the service.
    log().debug("Loading Ad: " + mySurfacingId);
    engine().ads().load(mySurfacingId, *this);
}

void WatchADVehicle2::UnlockVeh2() { engine().ads().show(mySurfacingId, *this); }

// Does nothing when the scene holds no CarUnlock.
void WatchADVehicle2::onShowComplete(const std::string&, ShowCompletionState) {
    if (auto* menu = scene().first<CarUnlock>()) menu->confirmbuyveh(2);
}

void WatchADVehicle2::describe(TypeBuilder<WatchADVehicle2>& t) {
    t.op("UnlockVeh2", [](WatchADVehicle2& w) { w.UnlockVeh2(); });
}

}  // namespace gd
