/*
 * Carries the chosen quality level between the save, the run's shared RenderQuality and the lit
 * button: SetQuality updates all three, while start only reads the save and lights the button.
 */
#include "state/graphics_settings.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/render/render_quality.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"

namespace gd {

void GraphicsSettings::start() {
    const int saved = store().GetInt(kQualityKey, kDefaultQualityLevel);
    // A saved 7 fails the range check and becomes 1 in memory; the save keeps the 7 until the next
    // choice.
    m_level = saved >= 0 && saved < kLevels ? saved : kDefaultQualityLevel;
    show();
}

void GraphicsSettings::SetQuality(int level) {
    if (level < 0 || level >= kLevels) return;
    m_level = level;
    store().SetInt(kQualityKey, level);
    engine().shared<RenderQuality>() = RenderQuality::level(level);
    show();
}

void GraphicsSettings::show() {
    for (int i = 0; i < kLevels; ++i)
        if (Button* b = levelButton[static_cast<std::size_t>(i)].get()) b->selected = i == m_level;
}

void GraphicsSettings::describe(TypeBuilder<GraphicsSettings>& t) {
    static constexpr const char* kNames[kLevels] = {"Low", "Default", "High"};
    // Each operation copies its own i, so SetQualityHigh still passes 2 after the loop has ended.
    for (int i = 0; i < kLevels; ++i)
        t.op(std::string("SetQuality") + kNames[i], [i](GraphicsSettings& g) { g.SetQuality(i); });
    t.value("quality", [](const GraphicsSettings& g) { return static_cast<double>(g.quality()); });
}

}  // namespace gd
