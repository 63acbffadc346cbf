/*
 * Turns an advert's elapsed time and the window size into a flat list of immediate-mode boxes and
 * centred texts, and maps a pointer position back to the control drawn there. No state is kept:
 * drawing and hit testing take the control's rectangle from the same function and ask the advert
 * itself whether it can be closed, so they agree as long as both get the same screen size. Each
 * box is pushed before the text that sits on it.
 */
#include "platform/ui/house_advert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gd {

namespace {

// The layout is drawn for 1280x720 and scaled to the window's shorter fit.
constexpr glm::vec2 kDesignSize{1280.0f, 720.0f};
constexpr float kTopBand = 120.0f;
constexpr float kBottomBand = 120.0f;
constexpr float kSideMargin = 90.0f;  // clear of a phone's rounded corners and notch
constexpr float kFrame = 4.0f;
constexpr glm::vec2 kControlSize{170.0f, 60.0f};
constexpr float kControlInset = 24.0f;
constexpr glm::vec4 kBackdrop{0.05f, 0.06f, 0.09f, 1.0f};
constexpr glm::vec4 kAccent{1.0f, 0.78f, 0.2f, 1.0f};
constexpr glm::vec4 kSkipBack{0.25f, 0.27f, 0.32f, 0.95f};
constexpr glm::vec4 kCloseBack{0.16f, 0.6f, 0.3f, 1.0f};

// The smaller ratio keeps the whole design inside the window: 2560x1080 gives min(2.0, 1.5) = 1.5,
// so the 60-high control becomes 90 pixels high and the spare width goes to the picture.
float unit(glm::vec2 screen) { return std::min(screen.x / kDesignSize.x, screen.y / kDesignSize.y); }

ImmediateGui::Command box(glm::vec4 rect, glm::vec4 color) {
    GuiStyle s;
    s.background = color;
    return {rect, {}, s};
}

ImmediateGui::Command text(glm::vec4 rect, std::string words, float size, glm::vec4 color, bool bold) {
    GuiStyle s;
    s.fontSize = size;
    s.color = color;
    s.bold = bold;
    s.align = TextAlign::Center;
    return {rect, std::move(words), s};
}

// Four boxes covering `screen` except `hole`.
void around(glm::vec4 hole, glm::vec2 screen, glm::vec4 color, std::vector<ImmediateGui::Command>& out) {
    // The top and bottom strips take the full width and the side strips only the hole's height, so
    // no two overlap and a translucent colour would not be blended twice.
    out.push_back(box({0.0f, 0.0f, screen.x, hole.y}, color));
    out.push_back(box({0.0f, hole.y + hole.w, screen.x, screen.y - hole.y - hole.w}, color));
    out.push_back(box({0.0f, hole.y, hole.x, hole.w}, color));
    out.push_back(box({hole.x + hole.z, hole.y, screen.x - hole.x - hole.z, hole.w}, color));
}

}  // namespace

glm::ivec4 HouseAdvert::pictureRect(glm::vec2 screen) {
    const float u = unit(screen);
    const float x = kSideMargin * u;
    const float y = kTopBand * u;
    // The conversion cuts each number to a whole pixel: 1000x700 has a unit of 0.78125 and gives
    // 70, 93, 859, 512. draw() builds its surround from this result, not from the fractions, so no
    // gap opens at the picture's edges.
    return glm::ivec4(glm::vec4(x, y, screen.x - 2.0f * x, screen.y - y - kBottomBand * u));
}

glm::vec4 HouseAdvert::controlRect(glm::vec2 screen) {
    const float u = unit(screen);
    const glm::vec2 size = kControlSize * u;
    // Lined up with the picture's edge, which keeps it clear of a phone's corners and notch.
    return {screen.x - size.x - kSideMargin * u, kControlInset * u, size.x, size.y};
}

std::vector<ImmediateGui::Command> HouseAdvert::draw(const ShownAdvert& ad, glm::vec2 screen) {
    const float u = unit(screen);
    const glm::vec4 picture(pictureRect(screen));
    std::vector<ImmediateGui::Command> out;
    around(picture, screen, kBackdrop, out);
    const float f = kFrame * u;
    // A thin frame just outside the picture, so the picture itself stays uncovered.
    out.push_back(box({picture.x - f, picture.y - f, picture.z + 2.0f * f, f}, kAccent));
    out.push_back(box({picture.x - f, picture.y + picture.w, picture.z + 2.0f * f, f}, kAccent));
    // The side bars need only the picture's height, because the top and bottom bars already reach
    // over the corners.
    out.push_back(box({picture.x - f, picture.y, f, picture.w}, kAccent));
    out.push_back(box({picture.x + picture.z, picture.y, f, picture.w}, kAccent));

    const glm::vec4 badge{kSideMargin * u, kControlInset * u, 56.0f * u, 34.0f * u};
    out.push_back(box(badge, kAccent));
    out.push_back(text(badge, "AD", 22.0f * u, kBackdrop, true));
    out.push_back(text({0.0f, 14.0f * u, screen.x, 56.0f * u}, "GARAGE DRIVE", 46.0f * u, kAccent, true));
    out.push_back(text({0.0f, 68.0f * u, screen.x, 34.0f * u}, "Thirteen cars to collect, tune and drive",
                       24.0f * u, glm::vec4(1.0f), false));

    // Clamped so that time past the duration never counts below zero; rounding up then shows 5 for
    // 4.2 seconds left and 1 for 0.3.
    const double left = std::max(0.0, ad.duration - ad.elapsed);
    const std::string countdown =
        ad.closable() ? "Reward earned - close the advert to collect it"
                      : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
    out.push_back(text({0.0f, screen.y - kBottomBand * u + 30.0f * u, screen.x, 56.0f * u}, countdown,
                       34.0f * u, glm::vec4(1.0f), true));

    const glm::vec4 control = controlRect(screen);
    out.push_back(box(control, ad.closable() ? kCloseBack : kSkipBack));
    out.push_back(text(control, ad.closable() ? "CLOSE" : "SKIP", 28.0f * u, glm::vec4(1.0f), true));
    return out;
}

HouseAdvert::Control HouseAdvert::hit(const ShownAdvert& ad, glm::vec2 screen, glm::vec2 point) {
    const glm::vec4 r = controlRect(screen);
    // The right and bottom edges are excluded: at 1280x720 the control takes x from 1020 up to,
    // but not including, 1190.
    const bool inside = point.x >= r.x && point.x < r.x + r.z && point.y >= r.y && point.y < r.y + r.w;
    if (!inside) return Control::None;
    return ad.closable() ? Control::Close : Control::Skip;
}

}  // namespace gd
