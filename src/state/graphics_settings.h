#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

class Button;

/// The save key of the player's graphics quality: 0 low, 1 default, 2 high.
inline constexpr const char* kQualityKey = "quality";
inline constexpr int kDefaultQualityLevel = 1;

/// The player's graphics quality on the options panel: saved under "quality" and handed to the
/// window through the run's shared RenderQuality, which the window follows from the next frame.
class GraphicsSettings final : public ComponentT<GraphicsSettings> {
  public:
    static constexpr int kLevels = 3;
    std::array<Ref<Button>, kLevels> levelButton;  ///< LOW, DEFAULT, HIGH: the chosen one is lit

    /// Chooses preset `level` (0 low, 1 default, 2 high) and saves it.
    void SetQuality(int level);
    int quality() const { return m_level; }

    void start() override;
    static void describe(TypeBuilder<GraphicsSettings>& t);

  private:
    void show();
    int m_level = kDefaultQualityLevel;
};

}  // namespace gd
