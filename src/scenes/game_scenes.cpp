#include "scenes/game_scenes.h"

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

namespace gd {

void registerGameTypes(Engine& engine) {
    auto& t = engine.types();
    t.add<Canvas>("Canvas");
    t.add<UiRect>("UiRect");
    t.add<Label>("Label");
    t.add<Image>("Image");
    t.add<Button>("Button");
    t.add<Dropdown>("Dropdown");
    t.add<InputField>("InputField");
    t.add<TextMesh>("TextMesh");
}

void registerGameScenes(Engine& engine) {
    engine.scenes().add(0, "CarSelection", [](Scene&) {});
    engine.scenes().add(1, "Gameplay", [](Scene&) {});
}

}  // namespace gd
