#include "scenes/garage_shop_ui.h"

#include <array>
#include <string>

#include "cars/car_catalogue.h"
#include "content/ui_kit.h"
#include "customisation/car_accessories.h"
#include "customisation/color_changer.h"
#include "customisation/police_panel.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/ui/tab_pages.h"
#include "scenes/car_template.h"
#include "scenes/shop_look.h"
#include "state/cash.h"

namespace gd {

namespace {

std::string numbered(const std::string& stem, int k) { return stem + std::to_string(k); }

// Both panels are laid out from their top edge down, centred across.
ui::Place below(float x, float y, glm::vec2 size) { return {{0.5f, 1}, {x, y}, size}; }

// --- The tuning panel ---

constexpr glm::vec2 kTabSize{110, 50};
constexpr float kTabPitch = 114.0f;
constexpr float kTabsY = -175.0f;
constexpr float kFirstLevelY = -250.0f, kLevelPitch = 65.0f;
constexpr glm::vec2 kLevelTextSize{270, 56};
constexpr glm::vec2 kBuySize{190, 54};
constexpr float kPoliceY = -535.0f;
constexpr glm::vec2 kPoliceSize{440, 74};

// A tab on a panel; the open one is drawn in the accent colour (the selection tint multiplies
// the face, so it is the accent over the face).
GameObject& tab(Scene& scene, GameObject& panel, const std::string& name, const ui::Place& at,
                const std::string& caption) {
    GameObject& t = ui::button(scene, panel, name, at, caption, ui::kButtonOnPanel);
    ui::buttonOf(t).selectedColor = glm::vec4(glm::vec3(ui::kAccent) / glm::vec3(ui::kButtonOnPanel), 1);
    return t;
}

// A category's tab, its level text and its three buy buttons (only one ever shows: the next
// level's, once the tab is opened).
void addCategory(Scene& scene, GameObject& panel, ColorChanger& shop, int c) {
    const CategoryNames& names = kCategoryNames[static_cast<std::size_t>(c)];
    const std::string op = names.op;
    const float tabX = (static_cast<float>(c) - 1.5f) * kTabPitch;
    GameObject& categoryTab =
        tab(scene, panel, "Upgrade" + op + "PanelButton", below(tabX, kTabsY, kTabSize), names.text);
    ui::buttonOf(categoryTab).bind(shop, "Select_Upgrade" + op);
    const float rowY = kFirstLevelY - kLevelPitch * static_cast<float>(c);
    GameObject& text = ui::label(scene, panel, "Upgrade" + op + "LevelText", below(-85, rowY, kLevelTextSize),
                                 std::string(names.text) + " - LEVEL 0", 26, TextAlign::Left);
    const auto i = static_cast<std::size_t>(c);
    shop.PanelButton[i] = ObjectRef(categoryTab);
    shop.LevelText[i] = ObjectRef(text);
    for (const UpgradeLevel& level : kUpgradeLevels) {
        if (op != level.category) continue;
        const std::string name = "Upgrade" + op + std::to_string(level.level);
        GameObject& buy = ui::button(scene, panel, name + "But", below(135, rowY, kBuySize),
                                     "UPGRADE " + std::to_string(level.price) + "$", ui::kAccent);
        ui::buttonOf(buy).bind(shop, name);
        buy.hide();
        shop.UpgradeBut[i][static_cast<std::size_t>(level.level)] = ObjectRef(buy);
    }
}

// The conversion control, and in its place once converted the panel that switches police mode.
void addPoliceControls(Scene& scene, GameObject& panel, ColorChanger& shop) {
    const int k = shop.slot;
    GameObject& make = ui::button(scene, panel, numbered("MakePoliceCar", k) + "But",
                                  below(0, kPoliceY, kPoliceSize), "MAKE POLICE CAR", ui::kButtonOnPanel);
    ui::buttonOf(make).bind(shop, "MakePoliceCar");
    GameObject& police =
        ui::panel(scene, panel, "PolicePanel", below(0, kPoliceY, kPoliceSize), {0.05f, 0.1f, 0.3f, 1});
    ui::label(scene, police, "PoliceTitle", {{0, 0.5f}, {110, 0}, {200, 60}}, "POLICE", 30, TextAlign::Left);
    const ui::Place switchPlace{{1, 0.5f}, {-115, 0}, {210, 58}};
    GameObject& on = ui::button(scene, police, "PoliceON", switchPlace, "SWITCH ON", ui::kAccent);
    ui::buttonOf(on).bind(shop, "MakePoliceCar");
    GameObject& off = ui::button(scene, police, "PoliceOFF", switchPlace, "SWITCH OFF", ui::kButtonOnPanel);
    ui::buttonOf(off).bind(shop, "DisablePolice");
    for (GameObject* o : {&police, &on, &off}) o->hide();
    shop.MakePoliceCarBut = ObjectRef(make);
    shop.PolicePanel = ObjectRef(police);
    shop.PoliceOFF = ObjectRef(off);

    // The panel's own refresher: the shop refreshes the first one shown, which is this slot's
    // while its tuning panel is open.
    auto& check = panel.addComponent<CheckPolice>();
    check.Car1Police = numbered("Car", k) + "Police";
    check.Car1PoliceActive = numbered("Car", k) + "PoliceActive";
    check.PolicePanel = ObjectRef(police);
    check.PoliceON = ObjectRef(on);
    check.PoliceOFF = ObjectRef(off);
}

// --- The appearance pages ---

constexpr ui::Place kPaintPanelPlace{{0, 1}, {450, -365}, {480, 640}};
constexpr glm::vec2 kPaintTabSize{108, 48};
constexpr float kPageTop = -235.0f;
constexpr glm::vec2 kPageSize{460, 390};
constexpr glm::vec2 kSwatchSize{96, 96};

// Dark print on light faces, light print on dark ones.
glm::vec4 inkOn(const glm::vec4& face) {
    const float luma = 0.3f * face.r + 0.59f * face.g + 0.11f * face.b;
    return luma > 0.5f ? glm::vec4(0.05f, 0.05f, 0.06f, 1) : ui::kText;
}

// A face of `color` with a caption printed in a colour that reads on it.
GameObject& swatch(Scene& scene, GameObject& page, const std::string& name, const ui::Place& at,
                   const glm::vec4& color, const std::string& caption, float fontSize = 26) {
    GameObject& b = ui::button(scene, page, name, at, "", color);
    ui::label(scene, b, "Caption", {{0.5f, 0.5f}, {0, 0}, at.size}, caption, fontSize, TextAlign::Center,
              inkOn(color));
    return b;
}

GameObject& page(Scene& scene, GameObject& pages, const std::string& name, const std::string& title) {
    GameObject& p = ui::group(scene, pages, name, below(0, kPageTop - kPageSize.y / 2, kPageSize));
    ui::label(scene, p, "PageTitle", below(0, -22, {440, 40}), title, 28, TextAlign::Center, ui::kAccent);
    return p;
}

// Where item i of a grid of `columns` sits on a page.
ui::Place cell(int i, int columns, glm::vec2 size, float pitchX, float firstY, float pitchY) {
    const float x = (static_cast<float>(i % columns) - static_cast<float>(columns - 1) * 0.5f) * pitchX;
    return below(x, firstY - pitchY * static_cast<float>(i / columns), size);
}

// Eight swatches, each its colour with its price: body colours, or the rims' with `part` "Rims".
GameObject& colourPage(Scene& scene, GameObject& pages, ColorChanger& shop, const std::string& part,
                       const std::string& title) {
    GameObject& p = page(scene, pages, part + "Colors", title);
    for (int c = 1; c <= kShopColors; ++c) {
        const std::string name = kShopColorNames[static_cast<std::size_t>(c)];
        GameObject& b = swatch(scene, p, part + name, cell(c - 1, 4, kSwatchSize, 108, -110, 120),
                               shopColor(static_cast<ShopColor>(c)), "100$");
        ui::buttonOf(b).bind(shop, "SetColor" + name + "_" + part);
    }
    return p;
}

GameObject& tintPage(Scene& scene, GameObject& pages, ColorChanger& shop) {
    GameObject& p = page(scene, pages, "WindowTints", "WINDOW TINT");
    const ShopNames& names = shopNames(shop.slot);
    const std::array<std::string, 3> ops = {"SetWindows0", names.tintMedium, names.tintDark};
    const std::array<const char*, 3> captions = {"CLEAR\nFREE", "MEDIUM\n100$", "DARK\n100$"};
    for (int t = 1; t <= 3; ++t) {
        // The face shows the tint over a pale sky, as the glass would.
        const glm::vec4 tint = shopTint(static_cast<Tint>(t));
        const glm::vec4 face(glm::mix(glm::vec3(0.85f, 0.9f, 0.95f), glm::vec3(tint), tint.a), 1);
        const auto i = static_cast<std::size_t>(t - 1);
        GameObject& b = swatch(scene, p, ops[i].substr(3), cell(t - 1, 3, {130, 150}, 145, -150, 0), face,
                               captions[i], 28);
        ui::buttonOf(b).bind(shop, ops[i]);
    }
    return p;
}

GameObject& paintjobPage(Scene& scene, GameObject& pages, ColorChanger& shop) {
    GameObject& p = page(scene, pages, "Paintjobs", "PAINTJOB - FREE");
    static constexpr std::array<const char*, kPaintjobs + 1> kNames = {"STRIPES", "FLAMES", "CAMO",
                                                                       "CHECKS",  "NUMBER", "NONE"};
    constexpr glm::vec2 kTile{130, 84};
    for (int j = 1; j <= kNoPaintjob; ++j) {
        const bool none = j == kNoPaintjob;
        const ui::Place at = cell(j - 1, 3, kTile, 145, -100, 150);
        // Each tile shows its own picture: the player sees what they are choosing.
        GameObject& b = swatch(scene, p, none ? "NoPaintjob" : numbered("Paintjob", j), at, {1, 1, 1, 1}, "");
        if (!none) b.getComponent<Image>()->texture = shop.Paintjob[static_cast<std::size_t>(j)];
        // The name sits under the tile, where no picture fights with it.
        ui::label(scene, b, "Name", {{0.5f, 0}, {0, -20}, {kTile.x + 10, 30}},
                  kNames[static_cast<std::size_t>(j - 1)], 22);
        ui::buttonOf(b).bind(shop, none ? "SetNOPaintjob" : numbered("SetPaintjob", j));
    }
    return p;
}

GameObject& finishPage(Scene& scene, GameObject& pages, ColorChanger& shop) {
    GameObject& p = page(scene, pages, "Finish", "FINISH - FREE");
    GameObject& glossy = swatch(scene, p, "Glossy", cell(0, 2, {190, 130}, 210, -150, 0),
                                {0.75f, 0.78f, 0.85f, 1}, "GLOSSY", 32);
    ui::buttonOf(glossy).bind(shop, "SetGlossy");
    GameObject& matte =
        swatch(scene, p, "Matte", cell(1, 2, {190, 130}, 210, -150, 0), {0.3f, 0.31f, 0.33f, 1}, "MATTE", 32);
    ui::buttonOf(matte).bind(shop, "SetMatte");
    return p;
}

GameObject& ledPage(Scene& scene, GameObject& pages, ColorChanger& shop) {
    GameObject& p = page(scene, pages, "Leds", "LED LIGHTS - FREE");
    for (int j = 1; j <= kLedSets + 1; ++j) {
        const bool none = j > kLedSets;
        GameObject& b =
            swatch(scene, p, none ? "NoLed" : numbered("Led", j), cell(j - 1, 3, {130, 110}, 145, -115, 150),
                   none ? ui::kButtonOnPanel : ledColor(j), none ? "NONE" : numbered("LED ", j), 28);
        // Every slot's shop names its LED operations as slot 1's.
        ui::buttonOf(b).bind(shop, none ? "SetNOLED" : numbered("SetCar1Led", j));
    }
    return p;
}

// One horn's page: its name, the marker of the chosen horn, the choose or buy control, and the
// arrows to the neighbouring pages, which also turn the page.
void hornPage(Scene& scene, GameObject& hornPages, TabPages& turner, ColorChanger& shop, int h) {
    static constexpr std::array<const char*, kHorns> kSounds = {"HIGH", "CLASSIC", "TRUCK", "MUSICAL",
                                                                "BEEP-BEEP"};
    const std::string k = std::to_string(shop.slot);
    GameObject& p = ui::group(scene, hornPages, numbered("HornPage", h), below(0, -210, {440, 300}));
    ui::label(scene, p, "HornName", below(0, -40, {300, 50}), numbered("HORN ", h), 40);
    ui::label(scene, p, "HornSound", below(0, -90, {300, 40}), kSounds[static_cast<std::size_t>(h - 1)], 28,
              TextAlign::Center, ui::kAccent);
    GameObject& marker = ui::label(scene, p, numbered("Horn", h) + "Selected", below(0, -150, {300, 44}),
                                   "SELECTED", 30, TextAlign::Center, {0.3f, 0.95f, 0.4f, 1});
    marker.hide();
    const bool free = h == 1;
    GameObject& choose = ui::button(scene, p, free ? "ChooseHorn1Button" : numbered("BuyHorn", h) + "Button",
                                    below(0, -225, {220, 76}), free ? "FREE" : "200$", ui::kAccent);
    ui::buttonOf(choose).bind(shop, "SetCar" + k + "Horn" + std::to_string(h));
    if (h > 1) {
        GameObject& back = ui::button(scene, p, numbered("BackHorn", h - 1), {{0, 0.5f}, {50, 0}, {80, 120}},
                                      "<", ui::kButtonOnPanel);
        ui::buttonOf(back).bind(turner, numbered("ShowPage", h - 1)).bind(shop, numbered("BackHorn", h - 1));
    }
    if (h < kHorns) {
        GameObject& next = ui::button(scene, p, numbered("NextHorn", h + 1), {{1, 0.5f}, {-50, 0}, {80, 120}},
                                      ">", ui::kButtonOnPanel);
        ui::buttonOf(next).bind(turner, numbered("ShowPage", h + 1)).bind(shop, numbered("NextHorn", h + 1));
    }
    // The preview the page steps play: a flat sound, the shop is not a place in the world. It
    // hangs beside the pages, so it sounds while the page it belongs to is being turned to.
    GameObject& preview = scene.createObject(numbered("Horn", h), &hornPages);
    auto& source = preview.addComponent<AudioSource>();
    source.playOnAwake = false;
    const auto i = static_cast<std::size_t>(h);
    shop.Horn[i] = ObjectRef(preview);
    shop.HornSelected[i] = ObjectRef(marker);
    if (!free) shop.BuyHornButton[i] = ObjectRef(choose);
    turner.pages.emplace_back(p);
}

GameObject& hornsPage(Scene& scene, GameObject& pages, ColorChanger& shop) {
    GameObject& p = page(scene, pages, "Horns", "HORN");
    auto& turner = p.addComponent<TabPages>();
    for (int h = 1; h <= kHorns; ++h) hornPage(scene, p, turner, shop, h);
    turner.ShowPage(1);
    return p;
}

// The tabs over the pages, in two rows; each shows its page.
void addPaintTabs(Scene& scene, GameObject& panel, TabPages& pages) {
    static constexpr std::array<const char*, 7> kTabs = {"BODY",   "RIMS", "GLASS", "PAINTJOB",
                                                         "FINISH", "LED",  "HORN"};
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        const bool firstRow = i < 4;
        const float x = firstRow ? (static_cast<float>(i) - 1.5f) * kTabPitch
                                 : (static_cast<float>(i) - 5.0f) * kTabPitch;
        GameObject& pageTab = tab(scene, panel, std::string("PaintTab") + kTabs[i],
                                  below(x, firstRow ? -140.0f : -195.0f, kPaintTabSize), kTabs[i]);
        ui::buttonOf(pageTab).bind(pages, numbered("ShowPage", static_cast<int>(i) + 1));
        pages.tabs.emplace_back(pageTab);
    }
}

}  // namespace

void addTuningControls(Scene& scene, GameObject& tuningPanel, ColorChanger& shop) {
    for (int c = 0; c < kTuningCategories; ++c) addCategory(scene, tuningPanel, shop, c);
    addPoliceControls(scene, tuningPanel, shop);
}

GameObject& addAppearancePages(Scene& scene, GameObject& shopObject, ColorChanger& shop) {
    GameObject& panel = ui::panel(scene, shopObject, "PaintPanel", kPaintPanelPlace);
    ui::label(scene, panel, "CarName", below(0, -50, {440, 64}), carRecord(shop.slot).name, 46,
              TextAlign::Left, ui::kAccent);
    ui::label(scene, panel, "Title", below(0, -95, {440, 40}), "PAINT", 30, TextAlign::Left);
    auto& pages = panel.addComponent<TabPages>();
    for (GameObject* p :
         {&colourPage(scene, panel, shop, "Car", "BODY COLOUR"),
          &colourPage(scene, panel, shop, "Rims", "RIMS COLOUR"), &tintPage(scene, panel, shop),
          &paintjobPage(scene, panel, shop), &finishPage(scene, panel, shop), &ledPage(scene, panel, shop),
          &hornsPage(scene, panel, shop)})
        pages.pages.emplace_back(*p);
    addPaintTabs(scene, panel, pages);
    pages.ShowPage(1);
    panel.hide();
    return panel;
}

}  // namespace gd
