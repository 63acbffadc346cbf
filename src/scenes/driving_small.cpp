/*
 * Builds the emoji buttons, the odometer, the frame-time switch, the arrival cover and the
 * screenshot object of the driving screen. addSmallPieces looks up the HUD canvas and the top row,
 * then hands them to one builder per piece; the builders create components and connect them to
 * their buttons and texts through references and operation names. The emoji pictures are computed
 * point by point from formulas, with faceInk drawing features over the skin that emojiPicture
 * shades. The options panel must already exist, since the frame-time row is made by optionRow.
 */
#include "scenes/driving_small.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "content/textures.h"
#include "content/ui_kit.h"
#include "hud/small_pieces.h"
#include "platform/core/scene.h"
#include "platform/render/render_types.h"
#include "platform/ui/animator.h"
#include "platform/ui/immediate_gui.h"
#include "scenes/driving_hud.h"

namespace gd {

namespace {

// Tied to the number of Face values and to the four PlayEmoji fields listed in addEmoji; all three
// have to change together.
constexpr int kEmojiCount = 4;
constexpr int kEmojiPixels = 128;
// The emoji buttons sit in the top row right of GARAGE (which ends 220 from the row's left end).
constexpr float kEmojiFirstX = 290.0f;
// Centres fall at 290, 395, 500 and 605. With buttons 90 wide the first begins at 245, 25 past
// GARAGE, and the gaps are 15.
constexpr float kEmojiPitch = 105.0f;
constexpr glm::vec2 kEmojiButtonSize{90.0f, 90.0f};
constexpr glm::vec2 kEmojiPopSize{110.0f, 110.0f};
constexpr float kEmojiPopDrop = -230.0f;  // how far below its button a played emoji rises to
// Under the rear view, clear of the window's hint above it.
constexpr glm::vec2 kOdometerAt{0.0f, -300.0f};
constexpr glm::vec2 kOdometerSize{240.0f, 48.0f};

// Face colours and features of the four emoji: a smile, a laugh, surprise and anger.
enum class Face { Smile, Laugh, Wow, Angry };

// Takes a point measured from the face's centre, with dy growing upward, and returns the colour of
// the feature there. Zero alpha means no feature, which emojiPicture reads as bare skin. Eyes are
// tested first, so they win over whatever follows.
glm::vec4 faceInk(Face face, float dx, float dy) {
    const glm::vec4 dark{0.22f, 0.13f, 0.05f, 1.0f};
    // Taking the absolute value of dx mirrors the face, so one formula draws both eyes, centred at
    // 0.33 to either side and 0.25 up. The oval ones reach about 0.11 sideways and 0.15 up and
    // down.
    const float eyeX = std::fabs(dx) - 0.33f, eyeY = dy - 0.25f;
    // Laughing eyes are closed arcs; the others are upright ovals.
    const bool eye = face == Face::Laugh
                         ? std::fabs(eyeY + 4.0f * eyeX * eyeX - 0.02f) < 0.035f && std::fabs(eyeX) < 0.13f
                         : eyeX * eyeX + eyeY * eyeY * 0.5f < 0.012f;
    if (eye) return dark;
    if (face == Face::Angry && std::fabs(dy - 0.45f + (std::fabs(dx) - 0.33f) * 0.6f) < 0.04f &&
        std::fabs(std::fabs(dx) - 0.33f) < 0.18f)
        return dark;  // frowning brows
    // Distance from a point 0.3 below the centre. The smile is the lower part of a ring of radius
    // 0.4 around it, so its lowest point lies near dy = -0.7.
    const float r = std::sqrt(dx * dx + (dy + 0.3f) * (dy + 0.3f));
    switch (face) {
        case Face::Smile:
            if (dy < -0.2f && std::fabs(r - 0.4f) < 0.05f && std::fabs(dx) < 0.42f) return dark;
            break;
        case Face::Laugh:
            // A filled half disc, open mouth above and red tongue below -0.55; the disc itself
            // ends at -0.75.
            if (dy < -0.22f && r < 0.45f) return dy < -0.55f ? glm::vec4(0.85f, 0.25f, 0.3f, 1) : dark;
            break;
        case Face::Wow:
            if (dx * dx + (dy + 0.4f) * (dy + 0.4f) * 0.6f < 0.03f) return dark;
            break;
        case Face::Angry:
            if (dy < -0.35f && dy > -0.5f && std::fabs(r - 0.55f) < 0.05f && std::fabs(dx) < 0.35f)
                return dark;
            break;
    }
    return {};
}

std::shared_ptr<Texture> emojiPicture(Face face) {
    const glm::vec3 skin = face == Face::Angry ? glm::vec3(0.95f, 0.42f, 0.2f) : glm::vec3(1.0f, 0.82f, 0.2f);
    return textures::paintRound(kEmojiPixels, [&](glm::vec2 p) {
        const float r = glm::length(p);
        // Fully transparent outside the disc, so the square picture shows as a round face; the rim
        // takes the band from 0.9 to 0.96.
        if (r >= 0.96f) return glm::vec4(0.0f);
        if (r > 0.9f) return glm::vec4(skin * 0.7f, 1.0f);  // a rim
        const glm::vec4 ink = faceInk(face, p.x, p.y);
        // Skin darkens from top to bottom: the factor is 0.985 at p.y = 0.9 and 0.715 at p.y =
        // -0.9.
        return ink.a > 0.0f ? ink : glm::vec4(skin * (0.85f + 0.15f * p.y), 1.0f);
    });
}

// The pop: grows out of the button, drops below the row, wobbles, and shrinks back.
AnimationState emojiPop(const std::string& name) {
    const glm::vec3 down{0.0f, kEmojiPopDrop, 0.0f};
    AnimationState s;
    s.name = name;
    // Each key holds a time in seconds, an offset, a scale and a tilt. The offset stays at down
    // from 0.35 to 2.1 while the tilt swings from side to side by smaller amounts, ending level;
    // the last key returns to the button at a fifth of the size.
    s.keys = {
        {0.0f, {0, 0, 0}, glm::vec3(0.3f), 0.0f}, {0.35f, down, glm::vec3(1.6f), -12.0f},
        {0.6f, down, glm::vec3(1.3f), 12.0f},     {0.85f, down, glm::vec3(1.45f), -10.0f},
        {1.1f, down, glm::vec3(1.3f), 10.0f},     {1.35f, down, glm::vec3(1.4f), -6.0f},
        {2.1f, down, glm::vec3(1.3f), 0.0f},      {2.5f, {0, 0, 0}, glm::vec3(0.2f), 0.0f},
    };
    return s;
}

void addEmoji(Scene& scene, GameObject& topRow) {
    auto& pictures = scene.service<UiPictures>();
    auto& player = topRow.addComponent<PlayEmoji>();
    // Pointers to the fields let the loop fill them by index, so emoji k goes into field k.
    const std::array<ObjectRef*, kEmojiCount> fields{&player.Emoji1, &player.Emoji2, &player.Emoji3,
                                                     &player.Emoji4};
    for (int k = 1; k <= kEmojiCount; ++k) {
        const std::string n = std::to_string(k);
        const std::string picture = "Emoji" + n + "Picture";
        const Face face = static_cast<Face>(k - 1);
        // The painter captures face by value, so it stays valid if it is called after this loop
        // pass has ended.
        pictures.addPainted(picture, [face] { return emojiPicture(face); });
        const ui::Place at{
            {0, 0.5f}, {kEmojiFirstX + kEmojiPitch * static_cast<float>(k - 1), 0}, kEmojiButtonSize};
        GameObject& button = ui::button(scene, topRow, "EmojiBut" + n, at, "");
        GameObject& icon =
            ui::panel(scene, button, "Icon", {{0.5f, 0.5f}, {0, 0}, kEmojiButtonSize * 0.8f}, {1, 1, 1, 1});
        icon.getComponent<Image>()->picture = picture;
        // The icon covers most of the button, so it must not take the presses meant for the button
        // beneath.
        icon.getComponent<Image>()->raycastTarget = false;
        ui::buttonOf(button).bind(player, "PlayEmoji" + n);

        // The emoji that pops, drawn after the buttons so it passes over them.
        GameObject& pop =
            ui::panel(scene, topRow, "Emoji" + n, {at.anchor, at.position, kEmojiPopSize}, {1, 1, 1, 1});
        pop.getComponent<Image>()->picture = picture;
        pop.getComponent<Image>()->raycastTarget = false;
        // The state carries the object's own name, Emoji1 for the first, so that is the name to
        // play it by.
        pop.addComponent<Animator>().states.push_back(emojiPop(pop.name()));
        pop.hide();
        *fields[static_cast<std::size_t>(k - 1)] = ObjectRef(pop);
    }
}

void addOdometer(Scene& scene, GameObject& hud) {
    GameObject& panel = ui::panel(scene, hud, "Odometer", {{0.5f, 1}, kOdometerAt, kOdometerSize});
    panel.getComponent<Image>()->raycastTarget = false;
    // Empty until the first counted step: the saved total is read 0.3 s into the drive.
    GameObject& text =
        ui::label(scene, panel, "DistanceTravelledText", {{0.5f, 0.5f}, {0, 0}, kOdometerSize}, "", 32);
    // The counter lives on its own object and reaches the HUD only through this text reference.
    auto& odometer = scene.createObject("Distancetravelled").addComponent<Distancetravelled>();
    odometer.DistanceTravelledText = ObjectRef(text);
}

void addFrameTime(Scene& scene) {
    GameObject& o = scene.createObject("FPSDisplay");
    auto& fps = o.addComponent<FPSDisplay>();
    o.addComponent<DisableFPSCont>();
    GameObject& row = optionRow(scene, OptionRow::FrameTime, "FrameTimeOption", "Frame time");
    // SHOW spans 10 to 210 and HIDE 230 to 430, within the 0 to 440 a row leaves for its controls.
    GameObject& show = ui::button(scene, row, "ShowFrameTimeBut", {{0.5f, 0.5f}, {110, 0}, {200, 76}}, "SHOW",
                                  ui::kButtonOnPanel);
    GameObject& hide = ui::button(scene, row, "HideFrameTimeBut", {{0.5f, 0.5f}, {330, 0}, {200, 76}}, "HIDE",
                                  ui::kButtonOnPanel);
    ui::buttonOf(show).bind(fps, "ShowFrameTime");
    ui::buttonOf(hide).bind(fps, "HideFrameTime");
    fps.ShowFrameTimeBut = ObjectRef(show);
    fps.HideFrameTimeBut = ObjectRef(hide);
}

void addCover(Scene& scene) {
    // Covers the first frames, while the car drops onto its wheels at the spawn.
    GameObject& cover = ui::canvas(scene, "ArrivalCover", 9);
    // Canvas order 9 puts this above the options panel's canvas at 6.
    GameObject& black = ui::fullScreen(scene, cover, "Cover", {0.02f, 0.02f, 0.03f, 1});
    black.getComponent<Image>()->raycastTarget = false;
    cover.addComponent<discanv>();
}

}  // namespace

void addSmallPieces(Scene& scene) {
    GameObject* hud = scene.find("Dashboard");
    GameObject* topRow = scene.find("TopButtons");
    // Checked before anything is built, because the builders take both objects by reference.
    if (!hud || !topRow) throw SceneError("the small pieces hang from the HUD's canvas and top row");
    addEmoji(scene, *topRow);
    addOdometer(scene, *hud);
    addFrameTime(scene);
    addCover(scene);
    scene.createObject("Screenshotter").addComponent<Screenshotter>();
}

}  // namespace gd
