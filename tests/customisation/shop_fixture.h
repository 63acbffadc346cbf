// A small garage for one car's shop: the wallet, the LED sets, the car's beacon and siren, the
// police panel and the shop with its materials and controls, on a save that outlives the scene so a
// second fixture on the same disk is the game started again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "customisation/car_accessories.h"
#include "customisation/color_changer.h"
#include "customisation/police_panel.h"
#include "customisation/police_siren.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/render_types.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"
#include "scenes/game_scenes.h"
#include "state/cash.h"

namespace gd::test {

/// What reached the disk: its values and the groups they came in, by key.
struct Disk {
    // The latest value of each key. A test seeds it before building a fixture and reads it back
    // afterwards.
    std::map<std::string, StoreValue> values;
    // One entry for each write call, in order, holding only the keys, so a test can tell what was
    // saved together.
    std::vector<std::vector<std::string>> groups;
};

// Keeps nothing of its own: it works on a Disk that the test owns and must keep alive longer than
// the backend. When the store goes the Disk stays, so the next store loads what the last one
// wrote.
class DiskBackend final : public StoreBackend {
  public:
    explicit DiskBackend(Disk& disk) : m_disk(disk) {}
    std::map<std::string, StoreValue> load() override { return m_disk.values; }
    // Merges the group into the values, where a later value replaces an earlier one, and records
    // its keys as one entry. The entry is added even when no value changes.
    void write(std::vector<std::pair<std::string, StoreValue>> group) override {
        std::vector<std::string> keys;
        for (auto& [k, v] : group) {
            keys.push_back(k);
            m_disk.values.insert_or_assign(k, v);
        }
        m_disk.groups.push_back(std::move(keys));
    }
    // Nothing is left to push out, because write has already put the values in the Disk.
    void flush() override {}
    bool saving() const override { return true; }
    std::vector<std::string> takeNotices() override { return {}; }

  private:
    Disk& m_disk;
};

/// Which of the shop's partners the scene has.
struct Partners {
    // When false, no Cash component is made and ShopScene::wallet stays null.
    bool wallet = true;
    // When false, the car gets neither the beacon nor the siren, and ShopScene::siren stays null.
    bool beacon = true;
    bool policeOnShown = false;  ///< the police-on control as the scene starts it
};

// Builds the garage in code and starts it in the constructor, so a test finds the shop already
// running. Operations go in through call, and results come out through shown, text, the materials
// and the Disk.
class ShopScene {
  public:
    static constexpr double kFrame = 1.0 / 60;

    SaveStore store;
    Engine engine;
    // Built from the engine's main loop, so it must stay declared after engine.
    AdsService ads{engine.mainLoop(), AdsService::makeProvider("offline")};
    std::shared_ptr<Material> carMat = std::make_shared<Material>();
    std::shared_ptr<Material> rimsMat = std::make_shared<Material>();
    std::shared_ptr<Material> windowsMat = std::make_shared<Material>();
    // Indexed by paintjob number, so paintjobs[3] is what paintjob 3 must put on the car.
    std::array<std::shared_ptr<Texture>, kPaintjobs + 1> paintjobs{};
    // This and the pointers below are filled in by build and point at components that the scene
    // owns.
    ColorChanger* shop = nullptr;
    Cash* wallet = nullptr;
    PoliceSiren* siren = nullptr;
    CheckPolice* panel = nullptr;
    int slot;

    // The Disk must be seeded before this runs, because the garage is loaded and started in here.
    ShopScene(Disk& disk, int k, Partners partners = {})
        : store(std::make_unique<DiskBackend>(disk)), slot(k) {
        // A separate texture for each entry lets a test recognise a paintjob by comparing
        // pointers.
        for (auto& p : paintjobs) p = std::make_shared<Texture>();
        engine.setStore(&store);
        engine.setAds(&ads);
        engine.log().setSink([](std::string_view) {});
        registerGameTypes(engine);
        // build runs inside loadSceneNow, so the store, the ads and the game types have to be in
        // place by then. The lambda holds this, which ties the scene to the fixture's address.
        engine.scenes().add(0, "CarSelection", [this, partners](Scene& s) { build(s, partners); });
        engine.scenes().add(1, "Gameplay", [](Scene&) {});
        engine.loadSceneNow(0);
        // One frame lets the components start, and tests read the start-up state straight after
        // construction.
        engine.frame(kFrame);
    }

    Scene& scene() { return *engine.activeScene(); }
    // The path must exist, as the result of find is dereferenced unchecked.
    GameObject& object(const std::string& path) { return *scene().find(path); }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
    std::string text(const std::string& path) { return object(path).getComponent<Label>()->text; }
    /// Runs a shop operation by the name its control is bound to; false when it has no such name.
    bool call(const std::string& op) {
        const TypeDesc::Op* fn = engine.types().find("ColorChanger" + std::to_string(slot))->op(op);
        if (fn) (*fn)(*shop);
        return fn != nullptr;
    }
    /// The colour the shop paints with for colour `c` (and, by tint, for windows).
    static glm::vec4 color(ShopColor c) { return {0.1f * static_cast<float>(c), 0.2f, 0.3f, 1.0f}; }
    // The alpha carries the number here: tint 2 gives 0.6 and tint 3 gives 0.9.
    static glm::vec4 tint(Tint t) { return {0.0f, 0.0f, 0.0f, 0.3f * static_cast<float>(t)}; }

  private:
    GameObject& child(Scene& s, GameObject& parent, const std::string& name, bool active) {
        GameObject& o = s.createObject(name, &parent);
        o.setActive(active);
        return o;
    }

    // The police panel is built before the shop, because buildShop copies object references out of
    // it.
    void build(Scene& s, Partners partners) {
        if (partners.wallet) wallet = &s.createObject("Wallet").addComponent<Cash>();
        GameObject& car = s.createObject("Car");
        auto& leds = car.addComponent<LedController>();
        for (int j = 1; j <= kLedSets; ++j)
            leds.Led[static_cast<std::size_t>(j)] =
                ObjectRef(child(s, car, "Led" + std::to_string(j), false));
        if (partners.beacon) {
            auto& beacon = car.addComponent<ActivateGirofar>();
            beacon.setSlot(slot);
            beacon.Girofar = ObjectRef(child(s, car, "Girofar", false));
            siren = &car.addComponent<PoliceSiren>();
        }
        GameObject& police = s.createObject("Police");
        panel = &police.addComponent<CheckPolice>();
        // The fields say Car1 for whichever slot is built. For slot 7 they hold "Car7Police" and
        // "Car7PoliceActive".
        panel->Car1Police = "Car" + std::to_string(slot) + "Police";
        panel->Car1PoliceActive = panel->Car1Police + "Active";
        panel->PolicePanel = ObjectRef(child(s, police, "PolicePanel", false));
        panel->PoliceON = ObjectRef(child(s, police, "PoliceON", partners.policeOnShown));
        panel->PoliceOFF = ObjectRef(child(s, police, "PoliceOFF", false));
        buildShop(s, *panel);
    }

    void buildShop(Scene& s, const CheckPolice& police) {
        GameObject& o = s.createObject("ColorChanger" + std::to_string(slot));
        shop = &addColorChanger(o, slot);
        shop->CarMat = carMat;
        shop->RimsMat = rimsMat;
        shop->WindowsMat = windowsMat;
        // Colours, tints and horns are filled from index 1, matching their saved numbers, while
        // the categories below count from 0.
        for (int c = 1; c <= kShopColors; ++c)
            shop->colors[static_cast<std::size_t>(c)] = color(ShopColor(c));
        for (int t = 1; t <= 3; ++t) shop->tints[static_cast<std::size_t>(t)] = tint(Tint(t));
        shop->Paintjob = paintjobs;
        for (int h = 1; h <= kHorns; ++h) {
            const std::string n = std::to_string(h);
            const auto i = static_cast<std::size_t>(h);
            shop->Horn[i] = ObjectRef(child(s, o, "Horn" + n, true));
            shop->HornSelected[i] = ObjectRef(child(s, o, "Horn" + n + "Selected", false));
            // Horn 1 costs nothing, so it has no buy button and its entry stays unset.
            if (h >= 2) shop->BuyHornButton[i] = ObjectRef(child(s, o, "BuyHorn" + n + "Button", false));
        }
        for (int c = 0; c < kTuningCategories; ++c) {
            const std::string cat = kCategoryNames[static_cast<std::size_t>(c)].op;
            const auto i = static_cast<std::size_t>(c);
            GameObject& text = child(s, o, "Upgrade" + cat + "LevelText", true);
            // A text the shop would not write itself, so a test can see that even level 0 was
            // written over it.
            text.addComponent<Label>().text = "as the scene has it";
            shop->LevelText[i] = ObjectRef(text);
            GameObject& tab = child(s, o, "Upgrade" + cat + "PanelButton", true);
            tab.addComponent<Button>();
            shop->PanelButton[i] = ObjectRef(tab);
            // Every buy button starts shown, so what the shop hides is seen.
            for (int l = 1; l <= kTuningLevels; ++l)
                shop->UpgradeBut[i][static_cast<std::size_t>(l)] =
                    ObjectRef(child(s, o, "Upgrade" + cat + std::to_string(l) + "But", true));
        }
        shop->MakePoliceCarBut = ObjectRef(child(s, o, "MakePoliceCar" + std::to_string(slot) + "But", true));
        // The shop and the police panel share these objects, so what one of them shows or hides is
        // seen by both.
        shop->PolicePanel = police.PolicePanel;
        shop->PoliceOFF = police.PoliceOFF;
    }
};

}  // namespace gd::test
