/*
 * Limits the time the game spends waiting for its save: a scene load ignores the result of its
 * short wait, while leaving reports the keys that did not reach the disk.
 */
#include "app/saving.h"

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"

namespace gd {

namespace {

// More keys than this are summed up rather than listed: the line is for a person.
constexpr std::size_t kKeysListed = 10;

std::string listed(const std::vector<std::string>& keys) {
    std::string text;
    // Twelve keys give the first ten and then " and 2 more".
    for (std::size_t i = 0; i < keys.size() && i < kKeysListed; ++i) text += (i ? ", " : "") + keys[i];
    if (keys.size() > kKeysListed) text += " and " + std::to_string(keys.size() - kKeysListed) + " more";
    return text;
}

}  // namespace

void saveOnSceneLoads(Engine& engine, SaveStore& store) {
    // The store is captured by reference, so it must outlive this handler.
    engine.onSceneLoaded = [&store] { store.flushFor(kSceneLoadSaveWait); };
}

bool saveBeforeExit(SaveStore& store, std::ostream& err, std::chrono::milliseconds limit) {
    if (store.flushFor(limit)) return true;
    const std::vector<std::string> keys = store.unsavedKeys();
    err << "garage-drive: ";
    // saving() tells a slow disk from writes that fail.
    if (store.saving())
        err << "the disk did not answer within " << std::chrono::duration<double>(limit).count() << " s";
    else
        err << "writing the save is failing";
    err << "; not saved (" << keys.size() << (keys.size() == 1 ? " key" : " keys") << "): " << listed(keys)
        << "\n";
    return false;
}

}  // namespace gd
