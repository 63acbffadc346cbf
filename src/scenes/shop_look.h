// What the garage's shop paints with, shared by the garage and the spawn of a drive.
#pragma once

#include <glm/glm.hpp>

#include "customisation/color_changer.h"
#include "platform/core/component.h"

namespace gd {

class Engine;

/// The shop's colour `c` as the materials show it.
glm::vec4 shopColor(ShopColor c);
/// The window tint `t`: clear glass to near-black.
glm::vec4 shopTint(Tint t);

/// Gives `shop` its slot's shared materials, the colours, the tints and the paintjob pictures.
/// The pictures are blank until `paintPaintjobs` draws them.
void dressShop(ColorChanger& shop, Engine& engine);
/// Draws the paintjob pictures, once per run. Building a scene leaves it to the first frame:
/// a start-up that draws pictures and synthesises horns before its first frame answers late.
void paintPaintjobs(Engine& engine);

/// Sits beside a garage shop. When the shop first shows (and restores the saved look) it notes
/// that the slot's shared materials wear that look in this run, paints the paintjob pictures and
/// gives the horn previews their sounds.
class ShopStartUp final : public ComponentT<ShopStartUp> {
  public:
    int slot = 1;
    void start() override;
};

/// In the gameplay scene: a drive that did not pass the garage's shop of its car in this run
/// (a script's direct load) still shows the saved look, restored by a shop of that slot.
class SavedLookOnSpawn final : public ComponentT<SavedLookOnSpawn> {
  public:
    void start() override;
};

}  // namespace gd
