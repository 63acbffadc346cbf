#pragma once

#include <array>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// The player's three volumes, master, engine and effects, saved as whole percents under
/// "volume", "enginevolume" and "effectsvolume" (100 while never set). The scene start applies
/// the saved ones to every sound of the run; the options panel's buttons step them by 10.
class SoundSettings final : public ComponentT<SoundSettings> {
  public:
    enum class Channel { Master, Engine, Effects };
    static constexpr int kChannels = 3;
    static constexpr int kStep = 10;

    std::array<ObjectRef, kChannels> valueText;  ///< labels showing "80%"

    void Louder(Channel c) { set(c, percent(c) + kStep); }
    void Quieter(Channel c) { set(c, percent(c) - kStep); }
    /// The channel's volume now, 0 to 100.
    int percent(Channel c) const { return m_percent[static_cast<std::size_t>(c)]; }

    void start() override;
    void onCloned(const CloneMap& map) override;
    static void describe(TypeBuilder<SoundSettings>& t);

  private:
    void set(Channel c, int percent);
    void apply();
    std::array<int, kChannels> m_percent{100, 100, 100};
};

}  // namespace gd
