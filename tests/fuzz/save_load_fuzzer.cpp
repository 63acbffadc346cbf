// Fuzzes opening a save: each input is the bytes of a save file found on disk at start-up.
#include <sqlite3.h>
#include <stdlib.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <variant>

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

/// What plain SQLite reads from a copy of the input's kv table, for the rows whose reading leaves
/// nothing to interpret: a text key seen once, a type of 0, 1 or 2 stored as an int, and a value
/// stored as a 32-bit int or as text. Empty unless every row could be read.
std::map<std::string, gd::StoreValue> plainRows(const fs::path& folder, const std::string& input) {
    const fs::path copy = folder / "plain.db";
    { std::ofstream(copy, std::ios::binary) << input; }
    std::map<std::string, gd::StoreValue> rows;
    std::map<std::string, int> seen;
    bool whole = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open(copy.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key, type, ival, sval FROM kv", -1, &stmt, nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Types first: reading a column as text converts it. Every row counts towards its key's
            // uses, whatever its types, as the store reads them all.
            const bool plain =
                sqlite3_column_type(stmt, 0) == SQLITE_TEXT && sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            std::string name =
                key ? std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0))) : "";
            if (++seen[name] > 1 || !plain) continue;
            const std::int64_t type = sqlite3_column_int64(stmt, 1);
            const std::int64_t ival = sqlite3_column_int64(stmt, 2);
            const bool int32 = sqlite3_column_type(stmt, 2) == SQLITE_INTEGER &&
                               ival >= std::numeric_limits<std::int32_t>::min() &&
                               ival <= std::numeric_limits<std::int32_t>::max();
            if (type == 0 && int32) {
                rows.emplace(name, static_cast<std::int32_t>(ival));
            } else if (type == 1 && int32) {
                rows.emplace(name, std::bit_cast<float>(static_cast<std::int32_t>(ival)));
            } else if (type == 2 && sqlite3_column_type(stmt, 3) == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
                rows.emplace(name,
                             std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 3))));
            }
        }
        whole = rc == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(copy.string() + suffix);
    if (!whole) return {};
    std::erase_if(rows, [&](const auto& row) { return seen[row.first] > 1; });
    return rows;
}

bool keptAsideNow(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(kKeptPrefix)) return true;
    return false;
}

/// A save the store writes into is one it read: each row plain SQLite reads there, it shows.
void checkLoadedWhole(const gd::SaveStore& store, const std::map<std::string, gd::StoreValue>& rows) {
    for (const auto& [key, value] : rows) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            require(store.GetInt(key, ~*i) == *i, "an int the save holds is loaded");
        } else if (const auto* f = std::get_if<float>(&value)) {
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(*f);
            require(std::bit_cast<std::uint32_t>(store.GetFloat(key, std::bit_cast<float>(~bits))) == bits,
                    "a float the save holds is loaded");
        } else {
            const auto& text = std::get<std::string>(value);
            require(store.GetString(key, text + "?") == text, "a text the save holds is loaded");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = freshFolder();
    const std::string path = (folder / kSaveName).string();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::map<std::string, gd::StoreValue> rows = plainRows(folder, input);
    { std::ofstream(path, std::ios::binary) << input; }

    bool written = false;
    {
        std::unique_ptr<gd::SaveStore> store = gd::SaveStore::openFile(path);
        if (store->access() == gd::SaveAccess::ReadWrite && !keptAsideNow(folder))
            checkLoadedWhole(*store, rows);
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
