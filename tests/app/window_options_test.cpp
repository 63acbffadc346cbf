// The window's starting quality: the flags and the player's saved level combine the same way
// whichever order the flags come in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_app.h"

namespace {

// Runs the flags through the parser one call at a time, then combines them with the saved level.
// The loop steps by one, so a flag with a value relies on the parser to move `i` past that value.
gd::RenderQuality startWith(std::vector<std::string> args, int savedLevel) {
    // These pointers lead into the strings of `args`, which is taken by value to be writable and
    // must outlive the parsing.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    gd::WindowAppOptions options;
    std::string error;
    for (int i = 0; i < static_cast<int>(argv.size()); ++i)
        EXPECT_EQ(gd::parseWindowOption(static_cast<int>(argv.size()), argv.data(), i, options, error), 1)
            << error;
    return gd::startingQuality(options, savedLevel);
}

TEST(WindowOptions, RenderScaleHoldsOverTheQualityInEitherOrder) {
    struct Case {
        std::vector<std::string> args;
        int savedLevel;
        gd::RenderQuality expected;
    };
    auto scaled = [](gd::RenderQuality q, float s) {
        q.renderScale = s;
        return q;
    };
    // Saved levels 0, 1 and 2 mean low, standard and high, and --quality replaces them. With
    // "--render-scale 0.6 --quality low", the preset must not bring back its own scale: the result
    // is low at 0.6.
    const Case cases[] = {
        {{}, 0, gd::RenderQuality::low()},
        {{}, 2, gd::RenderQuality::high()},
        {{"--quality", "high"}, 0, gd::RenderQuality::high()},
        {{"--render-scale", "0.6"}, 1, scaled(gd::RenderQuality::standard(), 0.6f)},
        {{"--render-scale", "0.6"}, 2, scaled(gd::RenderQuality::high(), 0.6f)},
        {{"--render-scale", "0.6", "--quality", "low"}, 2, scaled(gd::RenderQuality::low(), 0.6f)},
        {{"--quality", "low", "--render-scale", "0.9"}, 2, scaled(gd::RenderQuality::low(), 0.9f)},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown + "saved " + std::to_string(c.savedLevel));
        EXPECT_EQ(startWith(c.args, c.savedLevel), c.expected);
    }
}

}  // namespace
