// How long the game waits for its save: never more than a frame while it plays, a few seconds
// when it leaves, so a disk that stops answering delays the saving and not the game.
#pragma once

#include <chrono>
#include <iosfwd>

namespace gd {

class Engine;
class SaveStore;

/// A scene load waits this long for the save, about one frame.
inline constexpr std::chrono::milliseconds kSceneLoadSaveWait{16};
/// Leaving the game waits this long for the save.
inline constexpr std::chrono::milliseconds kExitSaveWait{5000};

/// Has every scene load flush `store`, waiting at most `kSceneLoadSaveWait`; when the disk has
/// not answered by then the store tells the player saving is delayed.
void saveOnSceneLoads(Engine& engine, SaveStore& store);

/// Waits up to `limit` for everything written to reach the disk. If it has not, says on `err`
/// which keys were not saved and returns false. If the store is still `saving()` then, the disk
/// has not answered: its writer is waiting on it, and closing the store would wait with it.
bool saveBeforeExit(SaveStore& store, std::ostream& err, std::chrono::milliseconds limit = kExitSaveWait);

}  // namespace gd
