#pragma once

namespace gd {

class GameObject;
class Scene;

/// The speed cameras and the wallet on the driving screen: a `SpeedCams` volume across the road
/// at each camera pole (`SpeedCam80`, `SpeedCam140`, `SpeedCam200`), the shared `Cashtext` popup
/// and `TooSlowText` notice, and the balance `MoneyText` on `hud` under VIEW. Needs the map's
/// poles built.
void addSpeedCameras(Scene& scene, GameObject& hud);

}  // namespace gd
