/*
 * Serves reads from an in-memory map filled once from the backend at construction, so a lookup
 * does not touch the disk. Setters go through put, which updates that map first and then hands the
 * value to the backend, either at once as a group of one or gathered with others while a batch is
 * open. Flushing, save state and notices are passed straight to the backend.
 */
#include "platform/store/save_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/os/data_folder.h"
#include "platform/store/sqlite_backend.h"

namespace gd {

namespace {

/// Keeps nothing: the values live only in SaveStore's map.
class MemoryBackend final : public StoreBackend {
  public:
    std::map<std::string, StoreValue> load() override { return {}; }
    void write(std::vector<std::pair<std::string, StoreValue>>) override {}
    void flush() override {}
    // Reports true although nothing is kept, since false would mean that writes are failing.
    bool saving() const override { return true; }
    std::vector<std::string> takeNotices() override { return {}; }
};

template <class T>
T readAs(const std::map<std::string, StoreValue>& values, const std::string& key, T defaultValue) {
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    // The type must match exactly, with no conversion: after SetInt("a", 3), GetFloat("a", 1.0f)
    // gives 1.0f.
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return defaultValue;
}

}  // namespace

SaveStore::SaveStore() : SaveStore(std::make_unique<MemoryBackend>()) {}

SaveStore::SaveStore(std::unique_ptr<StoreBackend> backend) : m_backend(std::move(backend)) {
    // The other methods use m_backend without a null check, so a null argument is replaced here.
    if (!m_backend) m_backend = std::make_unique<MemoryBackend>();
    m_values = m_backend->load();
}

SaveStore::~SaveStore() { m_backend->flush(); }

std::unique_ptr<SaveStore> SaveStore::openFile(const std::string& path) {
    return openFile(path, SqliteOptions{});
}

std::unique_ptr<SaveStore> SaveStore::openFile(const std::string& path, const SqliteOptions& options) {
    return std::make_unique<SaveStore>(std::make_unique<SqliteBackend>(path, options));
}

std::string SaveStore::defaultPath() {
    const std::string folder = dataFolder();
    // An empty folder stays an empty path; appending to it would name "/save.db" at the root.
    return folder.empty() ? std::string() : folder + "/save.db";
}

std::int32_t SaveStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    return readAs(m_values, key, defaultValue);
}

void SaveStore::SetInt(const std::string& key, std::int32_t value) { put(key, value); }

float SaveStore::GetFloat(const std::string& key, float defaultValue) const {
    return readAs(m_values, key, defaultValue);
}

void SaveStore::SetFloat(const std::string& key, float value) { put(key, value); }

std::string SaveStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return readAs(m_values, key, defaultValue);
}

void SaveStore::SetString(const std::string& key, const std::string& value) { put(key, value); }

void SaveStore::batch(const std::function<void()>& fn) {
    // The group is handed over even when fn throws: memory already holds those values, and the
    // disk should not drift from what the game sees.
    struct Close {
        SaveStore& store;
        ~Close() {
            // Only the outermost batch hands over: with one nested, the depth goes 2 to 1 and
            // nothing is sent, then 1 to 0 and one group leaves.
            if (--store.m_batchDepth == 0 && !store.m_group.empty())
                store.m_backend->write(std::exchange(store.m_group, {}));
        }
    };
    // Raised before Close exists, so its destructor's decrement always has a matching increment.
    ++m_batchDepth;
    Close close{*this};
    fn();
}

void SaveStore::flush() { m_backend->flush(); }

bool SaveStore::flushFor(std::chrono::milliseconds limit) { return m_backend->flushFor(limit); }

void SaveStore::commitNow() { m_backend->commitNow(); }

std::vector<std::string> SaveStore::unsavedKeys() const { return m_backend->unsavedKeys(); }

bool SaveStore::saving() const { return m_backend->saving(); }

std::vector<std::string> SaveStore::takeNotices() { return m_backend->takeNotices(); }

SaveAccess SaveStore::access() const { return m_backend->access(); }

void SaveStore::put(const std::string& key, StoreValue v) {
    // Copied here because v is moved from below; a Get inside a batch already sees the new value.
    m_values.insert_or_assign(key, v);
    if (m_batchDepth > 0) {
        // A key set twice in a batch is listed twice, in call order, so a backend must let the
        // later entry win.
        m_group.emplace_back(key, std::move(v));
        return;
    }
    std::vector<std::pair<std::string, StoreValue>> group;
    group.emplace_back(key, std::move(v));
    m_backend->write(std::move(group));
}

}  // namespace gd
