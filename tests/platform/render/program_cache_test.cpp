/*
 * Starts the game's view several times against a cache folder private to the test, and compares
 * both the pictures and the counts of programs taken from the cache, compiled or stored. The
 * folder outlives each start within a test, so one start can fill it and the next can read it,
 * with the files damaged in between if the test wants. The environment variable naming the folder
 * has to be set before a window opens. Tests skip themselves where the driver gives no program
 * binaries, which they can ask only after a first start.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/mesh_builder.h"
#include "platform/render/render_types.h"
#include "render_fixture.h"

using namespace gd;
using namespace gd::test;

namespace fs = std::filesystem;

namespace {

/// A textured, glossy box under a sun and a spot lamp: several program variants in one picture.
void litBox(Scene& s) {
    auto& cam = s.createObject("Camera");
    cam.setLocalPosition({0, 0.5f, -5});
    cam.setLocalRotation(lookAt({0, 0.5f, -5}, {0, 0.5f, 0}));
    cam.addComponent<Camera>();
    auto& sunObj = s.createObject("Sun");
    sunObj.setLocalEulerDegrees({50, 30, 0});
    auto& sun = sunObj.addComponent<Light>();
    sun.type = LightType::Directional;
    s.createObject("Environment").addComponent<Environment>().sun = &sun;
    auto& lamp = s.createObject("Lamp");
    lamp.setLocalPosition({-1.2f, 1.5f, -1.5f});
    // Aimed at the box's centre from about 2.2 away, well within the range of 6, so the spot's
    // light takes part in the picture.
    lamp.setLocalRotation(lookAt({-1.2f, 1.5f, -1.5f}, {0, 0.5f, 0}));
    auto& l = lamp.addComponent<Light>();
    l.type = LightType::Spot;
    l.range = 6.0f;
    auto checker = std::make_shared<Texture>();
    checker->width = checker->height = 8;
    for (int i = 0; i < 64; ++i) {
        // Neighbours differ across rows as well as along them: texels 0 and 9 get 90, texels 1 and
        // 8 get 255.
        const std::uint8_t v = ((i % 8) + (i / 8)) % 2 ? 255 : 90;
        checker->rgba.insert(checker->rgba.end(), {v, 40, 40, 255});
    }
    auto paint = std::make_shared<Material>();
    paint->mainTexture = checker;
    paint->glossiness = 0.7f;
    auto& r = s.createObject("Box").addComponent<MeshRenderer>();
    r.mesh = meshes::box(glm::vec3(1.0f), {0, 0.5f, 0});
    r.materials = {paint};
}

class ProgramCacheTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip or failure in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (IsSkipped() || HasFailure()) return;
        m_dir = fs::temp_directory_path() / ("gd-program-cache-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would give hits on a start that
        // must have none.
        fs::remove_all(m_dir);
        const char* old = std::getenv("XDG_CACHE_HOME");
        // Copied, since setenv may invalidate the pointer from getenv. The flag beside it tells an
        // unset variable from an empty one, which TearDown has to restore differently.
        m_oldCache = old ? old : "";
        m_hadCache = old != nullptr;
        setenv("XDG_CACHE_HOME", m_dir.c_str(), 1);
        build = litBox;
    }
    void TearDown() override {
        // The base goes first, while the variable still names this test's folder; the folder is
        // deleted last.
        WindowTest::TearDown();
        if (m_hadCache)
            setenv("XDG_CACHE_HOME", m_oldCache.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        fs::remove_all(m_dir);
    }

    /// One start of the game's view: window, scene, a few frames; returns the picture.
    std::vector<std::uint8_t> start() {
        // On a test's first start no window is open yet, so closeWindow has to accept that.
        closeWindow();
        openWindow();
        load();
        frames(3);
        // Returned as a copy, so a reference picture survives later starts.
        return pixels;
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        // Iterating over a missing folder would throw; a cache that wrote nothing gives an empty
        // list instead.
        if (fs::exists(m_dir / "garage-drive" / "programs"))
            for (const auto& e : fs::directory_iterator(m_dir / "garage-drive" / "programs"))
                out.push_back(e.path());
        return out;
    }

    fs::path m_dir;
    std::string m_oldCache;
    bool m_hadCache = false;
};

TEST_F(ProgramCacheTest, SecondStartTakesEveryProgramFromTheCacheAndDrawsTheSamePicture) {
    const auto first = start();
    if (!view->programs().enabled()) GTEST_SKIP() << "this driver hands out no program binaries";
    // A copy, not a reference: the next start closes this view and its counts with it.
    const auto made = view->programs().counts();
    EXPECT_EQ(made.hits, 0);
    EXPECT_GT(made.stored, 3) << "the UI, the flare and several lit variants";
    EXPECT_EQ(static_cast<int>(files().size()), made.stored);

    const auto second = start();
    const auto again = view->programs().counts();
    EXPECT_EQ(again.hits, made.stored);
    // Three counts that cannot be negative add up to 0 only if each is 0, so nothing was compiled
    // or written again.
    EXPECT_EQ(again.misses + again.refused + again.stored, 0);
    EXPECT_TRUE(first == second) << "a program from the cache draws what the compiled one drew";
}

TEST_F(ProgramCacheTest, DamagedOrRefusedFilesAreCompiledAgainAndReplaced) {
    using Damage = std::function<void(std::string&)>;
    // The header is 32 bytes: magic, layout, key, checksum, then the driver's format and the length.
    const std::vector<std::pair<const char*, Damage>> cases = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"a payload byte flipped", [](std::string& b) { b.back() = static_cast<char>(b.back() ^ 0x5a); }},
        {"not ours", [](std::string& b) { b.replace(0, 4, "JUNK"); }},
        {"a format the driver refuses", [](std::string& b) { b[24] = static_cast<char>(b[24] ^ 0x7f); }},
    };
    const auto reference = start();
    if (!view->programs().enabled()) GTEST_SKIP() << "this driver hands out no program binaries";
    const int programs = view->programs().counts().stored;
    // The cases build on each other: each needs the intact files that the previous one's restarts
    // left behind, which the hit count at the end of the loop confirms.
    for (const auto& [what, damage] : cases) {
        SCOPED_TRACE(what);
        for (const auto& f : files()) {
            std::ifstream in(f, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            damage(bytes);
            // Truncation matters for the shortened cases, where old bytes would otherwise remain
            // at the end. The temporary stream closes with the statement, so the restart reads
            // complete files.
            std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
        }
        EXPECT_TRUE(start() == reference);
        const auto c = view->programs().counts();
        EXPECT_EQ(c.hits, 0);
        // Only the sum is fixed, since the kind of damage decides where a file is counted: of 6
        // programs, 6 misses or 2 misses and 4 refusals both pass.
        EXPECT_EQ(c.misses + c.refused, programs);
        EXPECT_EQ(c.stored, programs) << "each damaged file is replaced";
        start();
        EXPECT_EQ(view->programs().counts().hits, programs) << "the replacements are taken";
    }
}

TEST_F(ProgramCacheTest, EveryProgramAHiddenObjectNeedsIsBuiltBeforeTheFirstFrame) {
    GameObject* glass = nullptr;
    build = [&](Scene& s) {
        litBox(s);
        // Shown only later: an unlit, untextured panel, a program the box does not use.
        auto pane = std::make_shared<Material>();
        pane->color = {0.2f, 0.4f, 1.0f, 1.0f};
        pane->unlit = true;
        // Set anew on each load and used after start returns, so it points into the scene being
        // shown.
        glass = &s.createObject("Glass");
        auto& r = glass->addComponent<MeshRenderer>();
        // Its front is at z -1.55, between the camera at -5 and the box's face at -0.5, so it
        // covers the middle of the picture once shown.
        r.mesh = meshes::box(glm::vec3(3.0f, 3.0f, 0.1f), {0, 0.5f, -1.5f});
        r.materials = {pane};
        glass->setActive(false);
    };
    start();
    if (!view->programs().enabled()) GTEST_SKIP() << "this driver hands out no program binaries";
    auto built = [&] {
        const auto& c = view->programs().counts();
        // Each program obtained counts once here, whether cached or compiled. Adding stored would
        // count the compiled ones twice.
        return c.hits + c.misses + c.refused;
    };
    const int before = built();
    // Without this pixel to compare, an unchanged count could simply mean that the pane was never
    // drawn.
    const auto without = at(0.5f, 0.5f);
    glass->setActive(true);
    frames(2);
    EXPECT_NE(at(0.5f, 0.5f), without) << "the pane is drawn in front of the box";
    EXPECT_EQ(built(), before) << "showing it needed a program the scene's load did not build";
}

}  // namespace
