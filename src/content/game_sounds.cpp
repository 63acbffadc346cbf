/*
 * Builds the clip library on the first call and keeps it until exit.
 */
#include "content/game_sounds.h"

#include "platform/audio/sound_library.h"

namespace gd {

const SoundLibrary& gameSounds() {
    static const SoundLibrary kSounds = SoundLibrary::create();
    return kSounds;
}

}  // namespace gd
