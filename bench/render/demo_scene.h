#pragma once

namespace gd {

class Engine;
class Scene;

/// A street at dusk for the frame-time benchmark and the docs' pictures: about 20k triangles
/// in view, textured ground, cars with plates, lamps with flares, a top-down map on the HUD.
void buildRenderDemo(Scene& scene, bool night);

}  // namespace gd
