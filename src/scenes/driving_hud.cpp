/*
 * Builds the options panel with its tabs and pages, and fills in the sound and graphics rows.
 * addOptionsPanel makes one layer per entry of kPages; optionRow later finds that layer by name
 * and hangs a captioned row on it, in the slot placeOf gives. The settings builders each create a
 * component on an object of its own, then bind the row's buttons to that component's operations by
 * name. addOptionsPanel has to run first, because optionRow throws when it finds no OptionsPanel.
 */
#include "scenes/driving_hud.h"

#include <array>
#include <utility>

#include "content/ui_kit.h"
#include "platform/core/scene.h"
#include "platform/input/controls_help.h"
#include "platform/ui/tab_pages.h"
#include "state/graphics_settings.h"
#include "state/sound_settings.h"

namespace gd {

namespace {

constexpr glm::vec2 kOptionsPanelSize{1000.0f, 760.0f};
constexpr float kOptionsTabsY = -125.0f;
constexpr glm::vec2 kOptionsTabSize{210.0f, 66.0f};
constexpr float kFirstRowY = -230.0f;  // below the title and the tabs
// Rows 90 high leave a gap of 20. The fourth one is centred at -230 - 3 * 110 = -560 and ends at
// -605; a fifth would still fit in the 760 high panel, a sixth would not.
constexpr float kRowPitch = 110.0f;
constexpr glm::vec2 kRowSize{900.0f, 90.0f};
constexpr float kControlLineH = 34.0f;

struct Page {
    const char* name;
    const char* tab;
};
// The order matters: placeOf answers with an index into this array, the tabs appear in this order,
// and addOptionsPanel puts the controls list on the last entry.
constexpr std::array<Page, 4> kPages = {{
    {"OptionsDriving", "DRIVING"},
    {"OptionsScreen", "SCREEN"},
    {"OptionsSound", "SOUND"},
    {"OptionsControls", "CONTROLS"},
}};

// Which page a row is on, and its place on that page.
std::pair<int, int> placeOf(OptionRow row) {
    switch (row) {
        case OptionRow::SpeedUnits:
            return {0, 0};
        case OptionRow::ControlScheme:
            return {0, 1};
        case OptionRow::Pedals:
            return {0, 2};
        case OptionRow::Gearbox:
            return {0, 3};
        case OptionRow::FrameTime:
            return {1, 0};
        case OptionRow::Season:
            return {1, 1};
        case OptionRow::Quality:
            return {1, 2};
        case OptionRow::MasterVolume:
            return {2, 0};
        case OptionRow::EngineVolume:
            return {2, 1};
        case OptionRow::EffectsVolume:
            return {2, 2};
    }
    // Reached only by a value outside the enum, since the switch handles each OptionRow; such a
    // row would land on top of the speed units.
    return {0, 0};
}

// The keys and pad buttons in two columns, as the F1 help lists them.
void addControlsList(Scene& scene, GameObject& page) {
    const auto& rows = controlsHelp();
    // Rounded up, so the left column takes the odd row: 7 rows give 4 and 3, and row 4 starts the
    // right column at the top because 4 % 4 is 0. With an empty list this is 0, but the loop and
    // its modulo then never run.
    const std::size_t perColumn = (rows.size() + 1) / 2;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float x = i < perColumn ? -470.0f : 20.0f;
        const float y = -185.0f - kControlLineH * static_cast<float>(i % perColumn);
        ui::label(scene, page, "Keys", {{0.5f, 1}, {x + 75, y}, {150, kControlLineH}}, rows[i].keys, 20,
                  TextAlign::Right, ui::kAccent);
        ui::label(scene, page, "What", {{0.5f, 1}, {x + 315, y}, {310, kControlLineH}}, rows[i].what, 18,
                  TextAlign::Left);
    }
}

}  // namespace

void addOptionsPanel(Scene& scene) {
    GameObject& menus = ui::canvas(scene, "OptionsCanvas", 6);
    GameObject& options = ui::panel(scene, menus, "OptionsPanel", {{0.5f, 0.5f}, {0, 0}, kOptionsPanelSize});
    ui::label(scene, options, "Title", {{0.5f, 1}, {0, -50}, {kOptionsPanelSize.x - 60, 70}}, "OPTIONS", 52,
              TextAlign::Center, ui::kAccent);
    auto& pages = options.addComponent<TabPages>();
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        // Subtracting 1.5 centres four tabs: at 226 apart they stand at -339, -113, 113 and 339.
        // Another number of pages needs another offset.
        const float x = (static_cast<float>(i) - 1.5f) * (kOptionsTabSize.x + 16.0f);
        GameObject& tab =
            ui::button(scene, options, std::string(kPages[i].name) + "Tab",
                       {{0.5f, 1}, {x, kOptionsTabsY}, kOptionsTabSize}, kPages[i].tab, ui::kButtonOnPanel);
        // Operation names count from 1 while i counts from 0, so the DRIVING tab calls ShowPage1.
        // Tabs and pages are filled in the same pass to keep each pair at one index.
        ui::buttonOf(tab).bind(pages, "ShowPage" + std::to_string(i + 1));
        pages.tabs.emplace_back(tab);
        pages.pages.emplace_back(ui::layer(scene, options, kPages[i].name));
    }
    addControlsList(scene, *pages.pages.back());
    pages.ShowPage(1);
    options.hide();
}

void addSoundSettings(Scene& scene) {
    auto& sound = scene.createObject("SoundSettings").addComponent<SoundSettings>();
    struct Row {
        OptionRow row;
        const char* name;
        const char* caption;
        const char* op;
    };
    // Row i also fills valueText[i], so this order must agree with the channel order in
    // SoundSettings. Fewer than kChannels entries would still compile, but leave null names
    // behind.
    static constexpr std::array<Row, SoundSettings::kChannels> kRows = {{
        {OptionRow::MasterVolume, "MasterVolume", "Volume", "Master"},
        {OptionRow::EngineVolume, "EngineVolume", "Engine", "Engine"},
        {OptionRow::EffectsVolume, "EffectsVolume", "Effects", "Effects"},
    }};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        GameObject& r = optionRow(scene, kRows[i].row, kRows[i].name, kRows[i].caption);
        GameObject& less =
            ui::button(scene, r, "Quieter", {{0.5f, 0.5f}, {60, 0}, {110, 76}}, "-", ui::kButtonOnPanel);
        // The prefix and the suffix together must spell an operation of SoundSettings, such as
        // MasterQuieter.
        ui::buttonOf(less).bind(sound, std::string(kRows[i].op) + "Quieter");
        sound.valueText[i] =
            ObjectRef(ui::label(scene, r, "Value", {{0.5f, 0.5f}, {220, 0}, {180, 76}}, "100%", 38));
        GameObject& more =
            ui::button(scene, r, "Louder", {{0.5f, 0.5f}, {380, 0}, {110, 76}}, "+", ui::kButtonOnPanel);
        ui::buttonOf(more).bind(sound, std::string(kRows[i].op) + "Louder");
    }
}

void addGraphicsSettings(Scene& scene) {
    auto& graphics = scene.createObject("GraphicsSettings").addComponent<GraphicsSettings>();
    GameObject& r = optionRow(scene, OptionRow::Quality, "QualityRow", "Graphics");
    static constexpr std::array<const char*, GraphicsSettings::kLevels> kCaptions = {"LOW", "DEFAULT",
                                                                                     "HIGH"};
    static constexpr std::array<const char*, GraphicsSettings::kLevels> kOps = {
        "SetQualityLow", "SetQualityDefault", "SetQualityHigh"};
    for (std::size_t i = 0; i < kCaptions.size(); ++i) {
        // Centres at 75, 223 and 371 with buttons 140 wide leave gaps of 8 and fill the row's
        // right half.
        const float x = 75.0f + 148.0f * static_cast<float>(i);
        GameObject& b = ui::button(scene, r, std::string(kCaptions[i]) + "QualityBut",
                                   {{0.5f, 0.5f}, {x, 0}, {140, 76}}, kCaptions[i], ui::kButtonOnPanel);
        // Sized for the longest caption, DEFAULT, inside its button.
        b.findChild("Caption")->getComponent<Label>()->fontSize = 27.0f;
        ui::buttonOf(b).bind(graphics, kOps[i]);
        // The index is the quality level, so kCaptions, kOps and levelButton must all keep the
        // order low, default, high.
        graphics.levelButton[i] = Ref<Button>(&ui::buttonOf(b));
    }
}

GameObject& optionRow(Scene& scene, OptionRow row, const std::string& name, const std::string& caption) {
    GameObject* options = scene.find("OptionsPanel");
    if (!options) throw SceneError("the options panel is built before its rows");
    const auto [page, place] = placeOf(row);
    // The layer was created under this same kPages name, so renaming a page there keeps both sides
    // in step.
    GameObject* on = options->findChild(kPages[static_cast<std::size_t>(page)].name);
    const float y = kFirstRowY - kRowPitch * static_cast<float>(place);
    GameObject& r = ui::group(scene, *on, name, {{0.5f, 1}, {0, y}, kRowSize});
    ui::label(scene, r, "Caption", {{0, 0.5f}, {220, 0}, {420, kRowSize.y}}, caption, 38, TextAlign::Left);
    return r;
}

}  // namespace gd
