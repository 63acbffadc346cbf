#include "scenes/shop_look.h"

#include <array>
#include <memory>

#include "content/game_sounds.h"
#include "content/textures.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_library.h"
#include "platform/core/engine.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "scenes/car_template.h"

namespace gd {

namespace {

// The paintjob pictures take a moment to draw: once per run, for every slot's shop.
struct PaintjobPictures {
    std::array<std::shared_ptr<Texture>, kPaintjobs + 1> byNumber;
    bool painted = false;
};

}  // namespace

glm::vec4 shopColor(ShopColor c) {
    static constexpr std::array<glm::vec4, kShopColors + 1> kColors = {{
        {1, 1, 1, 1},
        {0.03f, 0.03f, 0.035f, 1},  // Black
        {0.93f, 0.93f, 0.94f, 1},   // White
        {0.06f, 0.22f, 0.78f, 1},   // Blue
        {0.08f, 0.52f, 0.16f, 1},   // Green
        {0.96f, 0.78f, 0.05f, 1},   // Yellow
        {0.80f, 0.04f, 0.04f, 1},   // Red
        {0.96f, 0.42f, 0.68f, 1},   // Pink
        {0.40f, 0.23f, 0.11f, 1},   // Brown
    }};
    return kColors[static_cast<std::size_t>(c)];
}

glm::vec4 shopTint(Tint t) {
    // Alpha carries the tint: the window material blends by it.
    static constexpr std::array<glm::vec4, 4> kTints = {{
        {0, 0, 0, 0},
        {0.62f, 0.72f, 0.78f, 0.3f},    // clear
        {0.10f, 0.12f, 0.15f, 0.72f},   // medium
        {0.01f, 0.01f, 0.012f, 0.96f},  // dark
    }};
    return kTints[static_cast<std::size_t>(t)];
}

void dressShop(ColorChanger& shop, Engine& engine) {
    const CarMaterialSet& mats = carMaterials(engine, shop.slot);
    shop.CarMat = mats.body;
    shop.RimsMat = mats.rims;
    shop.WindowsMat = mats.windows;
    for (int c = 1; c <= kShopColors; ++c)
        shop.colors[static_cast<std::size_t>(c)] = shopColor(static_cast<ShopColor>(c));
    for (int t = 1; t <= 3; ++t) shop.tints[static_cast<std::size_t>(t)] = shopTint(static_cast<Tint>(t));
    auto& pictures = engine.shared<PaintjobPictures>().byNumber;
    for (int k = 1; k <= kPaintjobs; ++k) {
        auto& picture = pictures[static_cast<std::size_t>(k)];
        if (!picture) picture = std::make_shared<Texture>();
        shop.Paintjob[static_cast<std::size_t>(k)] = picture;
    }
}

void paintPaintjobs(Engine& engine) {
    auto& pictures = engine.shared<PaintjobPictures>();
    if (pictures.painted) return;
    for (int k = 1; k <= kPaintjobs; ++k) {
        auto& picture = pictures.byNumber[static_cast<std::size_t>(k)];
        if (!picture) picture = std::make_shared<Texture>();
        // Into the object the shops and materials already hold; a new version refreshes its GPU copy.
        textures::paintjobWhenDrawn(*picture, k);
    }
    pictures.painted = true;
}

void ShopStartUp::start() {
    carMaterials(engine(), slot).restored = true;
    paintPaintjobs(engine());
    auto* shop = gameObject().getComponent<ColorChanger>();
    if (!shop) return;
    const SoundLibrary& sounds = gameSounds();
    for (int h = 1; h <= kHorns; ++h)
        if (GameObject* preview = shop->Horn[static_cast<std::size_t>(h)].get())
            if (auto* source = preview->getComponent<AudioSource>())
                source->clip = sounds.horns[static_cast<std::size_t>(h - 1)];
}

void SavedLookOnSpawn::start() {
    const std::int32_t slot = store().GetInt("carsel");
    if (!isSlot(slot)) return;
    CarMaterialSet& mats = carMaterials(engine(), slot);
    if (mats.restored) return;
    // The shop restores what it finds saved when it starts; it has no controls here, so the
    // restore of the tuning panel finds nothing to show.
    GameObject& holder = scene().createObject("SavedLook" + std::to_string(slot), &gameObject());
    dressShop(addColorChanger(holder, slot), engine());
    paintPaintjobs(engine());
    mats.restored = true;
}

}  // namespace gd
