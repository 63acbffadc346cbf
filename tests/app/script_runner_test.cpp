// Script commands against the real garage plus one fixture component with a field of each kind:
// values that a command or a field cannot hold are script errors (exit 2), never a wrapped,
// truncated or undefined conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/render/render_types.h"
#include "support/game_harness.h"

using namespace gd;
using gd::test::Game;

namespace {

// The signed one-byte base ends at 127, so a script's 200 is out of range for the field even
// though it would fit in eight bits.
enum class Mode : std::int8_t { Off, On };

// Scripts reach these fields by the names given in describe(). The defaults matter: the tests
// compare against them to show that a refused command stored nothing.
class Probe final : public ComponentT<Probe> {
  public:
    int count = 0;
    bool on = false;
    float speed = 0.0f;
    std::uint8_t level = 0;
    Mode mode = Mode::Off;
    std::shared_ptr<Material> paint = std::make_shared<Material>();
    // Stays null, as does `unset` below: the field exists but holds nothing, which a script sees
    // as a failed expectation (exit 1), not as an unknown field (exit 2).
    std::shared_ptr<Material> missing;
    std::shared_ptr<Texture> dirt = std::make_shared<Texture>();
    std::shared_ptr<Texture> stripes = std::make_shared<Texture>();
    std::shared_ptr<Texture> unset;
    // Stripes is registered through a getter and the other textures through member pointers, so
    // expect-texture is tried on both forms.
    static void describe(TypeBuilder<Probe>& t) {
        t.field("count", &Probe::count)
            .field("on", &Probe::on)
            .field("speed", &Probe::speed)
            .field("level", &Probe::level)
            .field("mode", &Probe::mode)
            .material("Paint", &Probe::paint)
            .material("Missing", &Probe::missing)
            .texture("Dirt", &Probe::dirt)
            .texture("Stripes", [](const Probe& p) { return p.stripes; })
            .texture("Unset", &Probe::unset);
    }
};

struct Scripts : ::testing::Test {
    Game game;
    Probe* probe = nullptr;
    // NaN stands for "the hook was never called". It equals nothing, itself included, so the tests
    // look for it with isnan.
    float pushed = NAN;
    glm::vec3 placed{NAN};

    // The probe is added after open(0) because it has to live in the scene that call opens. Its
    // raw pointer stays usable only while that scene keeps the object.
    void SetUp() override {
        game.engine.types().add<Probe>("Probe");
        game.open(0);
        probe = &game.scene().createObject("Probe").addComponent<Probe>();
        // Both hooks record what reaches the body and return true, so push and teleport can
        // succeed in a script without the probe having a physics body.
        game.runner.pushBody = [this](GameObject&, float v) {
            pushed = v;
            return true;
        };
        game.runner.teleportBody = [this](GameObject&, const glm::vec3& p, const glm::quat&) {
            placed = p;
            return true;
        };
        game.frames(1);
    }
};

// Each line must exit 2, explain itself and leave the clock exactly where it was, so the check has
// to come before the first frame of a wait, hold or drag.
TEST_F(Scripts, ValuesACommandCannotHoldAreScriptErrors) {
    struct Case {
        const char* line;
        const char* says;
    };
    // The rows fail at different stages. "inf" is not a number at all; 4e7 is one, but asks for
    // too many frames; 1e300 is a fine double but past a float's limit of about 3.4e38.
    const Case cases[] = {
        {"wait 4e7", "frames"},
        {"wait 1e300", "frames"},
        {"wait inf", "not a number"},
        {"wait nan", "not a number"},
        {"wait 0x10", "not a number"},
        {"wait -1", "0 seconds or more"},
        {"hold gas 4e7", "frames"},
        {"hold gas -1", "0 seconds or more"},
        {"drag 10 10 4e7", "frames"},
        {"drag 1e300 0", "does not fit"},
        {"frames 0x10", "not a 32-bit integer"},
        {"set K int 2147483648", "not a 32-bit integer"},
        {"set K int 4294967297", "not a 32-bit integer"},
        {"set K float 1e300", "does not fit"},
        {"set-field Time timeScale -1", "0 or more"},
        {"set-field Time timeScale nan", "not a number"},
        {"set-field Probe count 1e10", "cannot hold"},
        {"set-field Probe count 2.5", "cannot hold"},
        {"set-field Probe on 2", "cannot hold"},
        {"set-field Probe speed 1e300", "cannot hold"},
        {"set-field Probe speed inf", "not a number"},
        {"set-field Probe level 256", "cannot hold"},
        {"set-field Probe level -1", "cannot hold"},
        {"set-field Probe mode 200", "cannot hold"},
        {"push Probe inf", "not a number"},
        {"push Probe 1e300", "does not fit"},
        {"teleport Probe 1e300 0 0", "does not fit"},
        {"teleport Probe 0 0 0 nan", "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared for each row, or a message left by the row before could satisfy the search
        // below.
        game.err.str("");
        const double time = game.engine.time().time;
        EXPECT_EQ(game.script(c.line), 2) << game.err.str();
        EXPECT_NE(game.err.str().find(c.says), std::string::npos) << game.err.str();
        EXPECT_EQ(game.engine.time().time, time) << "no frame ran";
    }
    // Checked once after all rows, since no refused line may store a wrapped or clamped value on
    // its way to the error. A wrapped level of -1, for instance, would show here as 255.
    EXPECT_EQ(probe->count, 0);
    EXPECT_FALSE(probe->on);
    EXPECT_EQ(probe->speed, 0.0f);
    EXPECT_EQ(probe->level, 0);
    EXPECT_EQ(game.engine.time().timeScale, 1.0);
    EXPECT_TRUE(std::isnan(pushed)) << "push reached the body";
    EXPECT_TRUE(std::isnan(placed.x)) << "teleport reached the body";
}

// The accepting side of the same limits: both ends of a 32-bit integer, the top of a byte, a float
// just inside its range, and zero for timeScale and wait. All lines share one script, so a single
// refusal spoils the exit code of 0.
TEST_F(Scripts, TheWholeRangeOfEachFieldIsTaken) {
    EXPECT_EQ(game.script("set K int -2147483648\n"
                          "expect K int -2147483648\n"
                          "set K int 2147483647\n"
                          "expect K int 2147483647\n"
                          "set-field Probe count -2147483648\n"
                          "set-field Probe on 1\n"
                          "set-field Probe speed -3.4e38\n"
                          "set-field Probe level 255\n"
                          "set-field Probe mode 1\n"
                          "set-field Time timeScale 0\n"
                          "push Probe 1e7\n"
                          "teleport Probe 1 2 3 90\n"
                          "wait 0\n"),
              0)
        << game.err.str();
    EXPECT_EQ(probe->count, INT32_MIN);
    EXPECT_TRUE(probe->on);
    EXPECT_EQ(probe->speed, -3.4e38f);
    EXPECT_EQ(probe->level, 255);
    EXPECT_EQ(probe->mode, Mode::On);
    EXPECT_EQ(game.engine.time().timeScale, 0.0);
    // The hook receives the script's number divided by 3.6, so 1e7 arrives as about 2777778. The
    // comparison leaves room for float rounding.
    EXPECT_FLOAT_EQ(pushed, 1e7f / 3.6f);
    // Only the position is compared; the fixture's hook ignores the rotation it is handed.
    EXPECT_EQ(placed, glm::vec3(1, 2, 3));
}

// Exit 1 means the names were found but the expectation did not hold; exit 2 means the line named
// a component type or field that cannot be used. `count` is a real field, yet gives 2 because it
// is not a material.
TEST_F(Scripts, ExpectTextureComparesAMaterialsPictureWithATextureFieldOrNone) {
    struct Case {
        const char* line;
        int exit;
        const char* says;  // in the message, when it stops
    };
    const Case clean[] = {
        {"expect-texture Probe Paint none", 0, ""},
        {"expect-texture Probe Paint Dirt", 1, "shows none, expected Dirt"},
        {"expect-texture Probe Missing none", 1, "holds no material"},
        {"expect-texture Probe Paint Unset", 1, "holds no texture"},
        {"expect-texture Probe Nope none", 2, "no material field 'Nope'"},
        {"expect-texture Probe count none", 2, "no material field 'count'"},
        {"expect-texture Probe Paint Nope", 2, "no texture field 'Nope'"},
        {"expect-texture Nobody Paint none", 2, "unknown component type"},
    };
    const Case dirty[] = {
        {"expect-texture Probe Paint Dirt", 0, ""},
        {"expect-texture Probe Paint none", 1, "shows Dirt, expected none"},
        {"expect-texture Probe Paint Stripes", 1, "shows Dirt, expected Stripes"},
    };
    auto run = [this](const Case& c) {
        SCOPED_TRACE(c.line);
        game.err.str("");
        EXPECT_EQ(game.script(c.line), c.exit) << game.err.str();
        // An empty `says` is found in any text, so passing rows are judged by their exit code
        // alone.
        EXPECT_NE(game.err.str().find(c.says), std::string::npos) << game.err.str();
    };
    // The order matters: "Paint none" must exit 0 here and 1 once Dirt is set on the material, so
    // the clean rows have to run first.
    for (const Case& c : clean) run(c);
    probe->paint->setTexture("_MainTex", probe->dirt);
    for (const Case& c : dirty) run(c);
    // A picture that is none of the component's own still differs from each of them.
    probe->paint->setTexture("_MainTex", std::make_shared<Texture>());
    // The new texture is default-made just as Dirt was, so telling them apart depends on which
    // object it is, not on its contents.
    run({"expect-texture Probe Paint Dirt", 1, "shows another texture"});
}

}  // namespace
