// What the save writes to the disk while the player just drives: the game headless on a real save
// file, the first car held at about 100 km/h along the long straight (put back at its start when
// it nears the end), for SECONDS of real time. Frames are paced to real time because the store's
// writer keeps real time; the bytes are the kernel's own count (write_bytes in /proc/self/io, the
// pages this process dirtied in the page cache, i.e. what will reach the flash).
//
//   bench_save_wear [SECONDS] [FOLDER]
//
// SECONDS defaults to 600; FOLDER to a fresh folder under $TMPDIR or /tmp. It must be on a disk
// file system: tmpfs counts no write_bytes.
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "customisation/vehicle_controller.h"
#include "platform/ads/ads_service.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/store/save_store.h"
#include "platform/store/sqlite_backend.h"
#include "scenes/game_scenes.h"
#include "scenes/gameplay_scene.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kCruiseKmh = 100.0f;
constexpr int kSlot = 5;                // the car drive60.gd drives
constexpr double kWarmUpSeconds = 8.0;  // up to speed, the scene's first writes settled
// Put back before the end of the straight, with room to spare at 100 km/h.
constexpr float kTurnBackZ = gd::kStraightEnd - 150.0f;
constexpr float kRestartZ = gd::kStraightStart + 60.0f;

// The pages this process has dirtied so far, in bytes; -1 if the kernel does not say.
long long writeBytes() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "write_bytes:") return value;
    return -1;
}

long long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

struct Drive {
    gd::Engine engine;
    gd::SqliteBackend* backend;
    std::unique_ptr<gd::SaveStore> store;
    // The gameplay scene asks for an advert as it starts; offline refuses it, which driving never notices.
    gd::AdsService ads{engine.mainLoop(), gd::AdsService::makeProvider("offline")};

    explicit Drive(const std::string& path) {
        // The game's own settings, as main() opens the save with them.
        auto owned = std::make_unique<gd::SqliteBackend>(path, gd::gameSaveOptions());
        backend = owned.get();
        store = std::make_unique<gd::SaveStore>(std::move(owned));
        engine.setStore(store.get());
        engine.setAds(&ads);
        engine.log().setSink([](std::string_view) {});
        engine.onSceneLoaded = [this] { store->flush(); };
        gd::registerGameTypes(engine);
        gd::registerGameScenes(engine);
        store->SetInt("carsel", kSlot);
        engine.loadSceneNow(1);
    }

    gd::VehicleController& car() { return *engine.activeScene()->first<gd::VehicleController>(); }

    // Gas below the cruising speed, none above it; back to the start of the straight near its end.
    void step() {
        gd::VehicleController& c = car();
        engine.input().actions["gas"] = c.speed < kCruiseKmh ? 1.0f : 0.0f;
        gd::GameObject& o = c.gameObject();
        if (o.position().z > kTurnBackZ) {
            if (auto* body = o.getComponent<gd::RigidBody>()) {
                glm::vec3 p = o.position();
                p.z = kRestartZ;
                const glm::vec3 v = body->velocity();
                body->teleport(p, o.rotation());
                body->setVelocity(v);
            }
        }
        ads.tick(kFrame);
        engine.frame(kFrame);
    }
};

struct Figures {
    double seconds = 0;
    long long bytes = 0;
    long long walMax = 0;
    float speedMin = 1e9f, speedMax = 0;
};

// Runs frames at 60 per second of real time for `seconds`.
Figures drive(Drive& d, const std::string& path, double seconds, bool measure) {
    Figures f;
    const long long before = writeBytes();
    const auto start = Clock::now();
    const long frames = std::lround(seconds / kFrame);
    for (long n = 0; n < frames; ++n) {
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(kFrame * static_cast<double>(n))));
        d.step();
        if (!measure) continue;
        f.speedMin = std::min(f.speedMin, d.car().speed);
        f.speedMax = std::max(f.speedMax, d.car().speed);
        if (n % 60 == 0) f.walMax = std::max(f.walMax, fileSize(path + "-wal"));
    }
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    f.bytes = writeBytes() - before;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 600.0;
    fs::path folder;
    bool own = false;
    if (argc > 2) {
        folder = argv[2];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "gd_save_wear_XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        folder = pattern;
        own = true;
    }
    if (writeBytes() < 0) {
        std::fprintf(stderr, "bench_save_wear: /proc/self/io has no write_bytes here\n");
        return 1;
    }
    const std::string path = (folder / "save.db").string();
    int status = 0;
    {
        Drive d(path);
        drive(d, path, kWarmUpSeconds, false);
        const auto statsBefore = d.backend->stats();
        const float odometerBefore = d.store->GetFloat("distance");
        const Figures f = drive(d, path, seconds, true);
        const auto statsAfter = d.backend->stats();
        const double kmh = d.car().speed;
        std::printf("save wear: %.0f s driven at %.0f-%.0f km/h (now %.0f), save in %s\n", f.seconds,
                    static_cast<double>(f.speedMin), static_cast<double>(f.speedMax), kmh, folder.c_str());
        std::printf("  written        %lld bytes, %.0f bytes/s\n", f.bytes,
                    static_cast<double>(f.bytes) / f.seconds);
        std::printf("  commits        %llu (%.2f/s)\n",
                    static_cast<unsigned long long>(statsAfter.commits - statsBefore.commits),
                    static_cast<double>(statsAfter.commits - statsBefore.commits) / f.seconds);
        std::printf("  checkpoints    %llu\n",
                    static_cast<unsigned long long>(statsAfter.checkpoints - statsBefore.checkpoints));
        std::printf("  WAL file       at most %lld bytes\n", f.walMax);
        if (d.store->GetFloat("distance") <= odometerBefore) status = 1;  // the drive never got going
    }
    if (own) fs::remove_all(folder);
    return status;
}
