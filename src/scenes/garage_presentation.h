#pragma once

namespace gd {

class Scene;

/// The garage's dressing: the camera's zoom, a spinning sign, and the LINKS menu of outside
/// pages. Call it once the room, the garage camera and the garage canvas exist.
void addGaragePresentation(Scene& scene);

}  // namespace gd
