#include <gtest/gtest.h>

#include <string>

#include "platform/render/text_raster.h"

using namespace gd;

namespace {

std::shared_ptr<Texture> speed(TextRaster& text, int size) {
    return text.render("88 km/h", size, false, TextBlockAlign::Left);
}

// A window shows some 25 font sizes: only a few stay open, and a size opened again draws the
// same picture it drew before.
TEST(TextRaster, KeepsAFewSizesOpenAndASizeOpenedAgainDrawsAsBefore) {
    TextRaster text(GD_DEFAULT_FONT);
    ASSERT_TRUE(text.ok()) << text.error();
    const auto first = speed(text, 20);
    ASSERT_TRUE(first && !first->rgba.empty());
    const int sizes = 3 * static_cast<int>(TextRaster::kOpenFonts);
    for (int size = 21; size < 21 + sizes; ++size) {
        ASSERT_TRUE(speed(text, size)) << size;
        text.endFrame();
    }
    EXPECT_EQ(text.openFonts(), TextRaster::kOpenFonts);
    for (int i = 0; i <= TextRaster::kPictureFrames; ++i) text.endFrame();
    const auto again = speed(text, 20);
    ASSERT_NE(again, first) << "drawn afresh";
    EXPECT_EQ(again->width, first->width);
    EXPECT_EQ(again->height, first->height);
    EXPECT_EQ(again->rgba, first->rgba);
}

// A label drawn every frame keeps its picture; one that changes every frame leaves only the
// last few frames' pictures behind it.
TEST(TextRaster, PicturesLastWhileTheyAreDrawnAndAFewFramesAfter) {
    TextRaster text(GD_DEFAULT_FONT);
    ASSERT_TRUE(text.ok()) << text.error();
    const auto steady = text.render("MONEY 100", 24, true, TextBlockAlign::Right);
    for (int frame = 0; frame < 4 * TextRaster::kPictureFrames; ++frame) {
        EXPECT_EQ(text.render("MONEY 100", 24, true, TextBlockAlign::Right), steady);
        text.render(std::to_string(frame) + " km/h", 24, false, TextBlockAlign::Left);
        text.endFrame();
    }
    EXPECT_LE(text.cached(), static_cast<std::size_t>(TextRaster::kPictureFrames) + 2);
}

}  // namespace
