// A save store whose way of saving a test sets by hand: read-only, in use, failing, notices.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/save_store.h"

namespace gd::test {

/// What the fake backend reports; the test changes it between frames.
struct FakeSaving {
    SaveAccess access = SaveAccess::ReadWrite;
    bool saving = true;
    std::vector<std::string> notices;
};

/// A backend that keeps nothing and reports what `FakeSaving` says.
class FakeBackend final : public StoreBackend {
  public:
    explicit FakeBackend(std::shared_ptr<FakeSaving> state) : m_state(std::move(state)) {}
    std::map<std::string, StoreValue> load() override { return {}; }
    void write(std::vector<std::pair<std::string, StoreValue>>) override {}
    void flush() override {}
    bool saving() const override { return m_state->saving; }
    std::vector<std::string> takeNotices() override { return std::exchange(m_state->notices, {}); }
    SaveAccess access() const override { return m_state->access; }

  private:
    std::shared_ptr<FakeSaving> m_state;
};

/// A store over a fake backend, and the handle that steers it.
inline std::pair<std::unique_ptr<SaveStore>, std::shared_ptr<FakeSaving>> fakeStore() {
    auto state = std::make_shared<FakeSaving>();
    return {std::make_unique<SaveStore>(std::make_unique<FakeBackend>(state)), state};
}

}  // namespace gd::test
