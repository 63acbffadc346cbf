/*
 * Turns three whole percents into the fractions the mixers read and the text the labels show.
 * start fills m_percent from the save, and a button step goes through set, which clamps and saves
 * one channel. Both end in apply, which rewrites all the volumes and labels from m_percent.
 */
#include "state/sound_settings.h"

#include <algorithm>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {

// Indexed by Channel, as kNames is: the order has to follow the enum, or a volume would be saved
// under another channel's key.
constexpr std::array<const char*, SoundSettings::kChannels> kKeys = {"volume", "enginevolume",
                                                                     "effectsvolume"};
constexpr std::array<const char*, SoundSettings::kChannels> kNames = {"Master", "Engine", "Effects"};
constexpr int kFull = 100;

}  // namespace

void SoundSettings::start() {
    for (std::size_t i = 0; i < m_percent.size(); ++i)
        m_percent[i] = std::clamp(store().GetInt(kKeys[i], kFull), 0, kFull);
    apply();
}

void SoundSettings::set(Channel c, int percent) {
    const auto i = static_cast<std::size_t>(c);
    // Louder at 95 asks for 105 and gets 100; the clamped value is the one saved.
    m_percent[i] = std::clamp(percent, 0, kFull);
    store().SetInt(kKeys[i], m_percent[i]);
    apply();
}

// Into the run's volumes every mixer reads, and onto the panel's labels.
void SoundSettings::apply() {
    SoundVolumes& v = engine().shared<SoundVolumes>();
    // The cast comes before the division, so 80 gives 0.8; whole-number division would give 0 for
    // anything below 100.
    const auto share = [&](Channel c) { return static_cast<float>(percent(c)) / kFull; };
    v.master = share(Channel::Master);
    v.engine = share(Channel::Engine);
    v.effects = share(Channel::Effects);
    for (std::size_t i = 0; i < valueText.size(); ++i)
        if (GameObject* o = valueText[i].get())
            if (auto* label = o->getComponent<Label>()) label->text = std::to_string(m_percent[i]) + "%";
}

void SoundSettings::onCloned(const CloneMap& map) {
    for (auto& r : valueText) r = map.map(r);
}

void SoundSettings::describe(TypeBuilder<SoundSettings>& t) {
    for (int i = 0; i < kChannels; ++i) {
        const auto c = static_cast<Channel>(i);
        const std::string name = kNames[static_cast<std::size_t>(i)];
        t.op(name + "Louder", [c](SoundSettings& s) { s.Louder(c); });
        t.op(name + "Quieter", [c](SoundSettings& s) { s.Quieter(c); });
        t.value(std::string(kKeys[static_cast<std::size_t>(i)]),
                [c](const SoundSettings& s) { return static_cast<double>(s.percent(c)); });
    }
}

}  // namespace gd
