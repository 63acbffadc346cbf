// Fuzzes opening a save: each input is the bytes of a save file found on disk at start-up.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "platform/store/save_store.h"

namespace fs = std::filesystem;
using gd::fuzz::require;

namespace {

constexpr const char* kSaveName = "save.db";
constexpr const char* kKeptPrefix = "save.db.corrupt-";
constexpr std::int32_t kProbe = 0x5eed;

/// A scratch folder per input; tmpfs when there is one, since every input is a few file writes.
fs::path freshFolder() {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "gd_fuzz_save_XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    return pattern;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A file the store did not take as a save is kept aside byte for byte, never lost.
void checkKeptAside(const fs::path& folder, const std::string& input) {
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kKeptPrefix) || name.ends_with("-wal") || name.ends_with("-shm") ||
            name.ends_with("-journal"))
            continue;
        require(!keptAside, "one input is kept aside once");
        keptAside = true;
        require(readAll(entry.path()) == input, "a save kept aside is the file as it was found");
    }
    require(keptAside || fs::exists(folder / kSaveName), "a save not kept aside is still in place");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = freshFolder();
    const std::string path = (folder / kSaveName).string();
    const std::string input(reinterpret_cast<const char*>(data), size);
    { std::ofstream(path, std::ios::binary) << input; }

    bool written = false;
    {
        std::unique_ptr<gd::SaveStore> store = gd::SaveStore::openFile(path);
        // Reads of every type, under keys the game uses, must not trip over whatever was stored.
        (void)store->GetInt("Cash");
        (void)store->GetInt("locked3", 1);
        (void)store->GetFloat("Cash");
        (void)store->GetString("carsel");
        (void)store->takeNotices();
        if (store->access() == gd::SaveAccess::ReadWrite) {
            store->SetInt("fuzz.probe", kProbe);
            store->flush();
            written = store->saving();
        }
    }
    checkKeptAside(folder, input);

    // What a usable store said it saved is there at the next start.
    if (written) {
        std::unique_ptr<gd::SaveStore> again = gd::SaveStore::openFile(path);
        require(again->GetInt("fuzz.probe") == kProbe, "a flushed write survives a restart");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
