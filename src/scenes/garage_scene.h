#pragma once

namespace gd {

class Scene;

/// Builds the garage, "CarSelection": the car on display, the browser's controls, the wallet.
void buildGarageScene(Scene& scene);

}  // namespace gd
