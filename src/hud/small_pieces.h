// The small pieces of the driving screen: the odometer, the frame-time overlay, the emoji, two
// self-hiding objects and the developer's screenshot key.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// The save key of the odometer's total, in world units; written at every counted step.
inline constexpr const char* kDistanceKey = "distance";

/// The odometer: adds up the distance the player's car covers on the ground, over every run of
/// the game, and shows it in kilometres (300 world units to one).
class Distancetravelled final : public ComponentT<Distancetravelled> {
  public:
    ObjectRef DistanceTravelledText;  ///< the label showing "1.5 KM"
    ObjectRef Player;                 ///< the player's car, found by its tag
    float distanceTravelled = 0.0f;   ///< world units, earlier runs included
    glm::vec3 lastPosition{0.0f};     ///< the car's position at the last counted step
    bool cancountt = false;
    bool playerfound = false;  ///< tracking has started

    void start() override;
    void fixedUpdate() override;
    static void describe(TypeBuilder<Distancetravelled>& t);

  private:
    Sequence trackingStart();
};

/// The frame-time line ("16.7 ms (60 fps)") at the top of the screen; it also sets the game's
/// target frame rate. The player may hide it from the options panel ("frametime" 0).
class FPSDisplay final : public ComponentT<FPSDisplay> {
  public:
    float deltaTime = 0.0f;      ///< smoothed frame duration in seconds
    bool shown = true;           ///< the player's choice, read from "frametime"
    ObjectRef ShowFrameTimeBut;  ///< the option's two buttons, highlighted by the choice
    ObjectRef HideFrameTimeBut;

    /// Shows the line and saves the choice.
    void ShowFrameTime();
    /// Hides the line and saves the choice.
    void HideFrameTime();
    /// The line's text for a smoothed frame duration.
    static std::string lineFor(float deltaTime);

    void start() override;
    void update() override;
    void onGui() override;
    static void describe(TypeBuilder<FPSDisplay>& t);

  private:
    void choose(bool show);
};

/// Four emoji buttons: a pressed emoji pops up and plays for 2.5 s, one emoji at a time.
class PlayEmoji final : public ComponentT<PlayEmoji> {
  public:
    ObjectRef Emoji1, Emoji2, Emoji3, Emoji4;  ///< each with an `Animator` state of its own name
    bool canpress = true;                      ///< no emoji is playing

    void PlayEmoji1() { play(1); }
    void PlayEmoji2() { play(2); }
    void PlayEmoji3() { play(3); }
    void PlayEmoji4() { play(4); }
    static void describe(TypeBuilder<PlayEmoji>& t);

  private:
    void play(int n);
    Sequence emojiSequence(int n);
};

/// Hides its object 0.1 s after the scene starts.
class discanv final : public ComponentT<discanv> {
  public:
    void start() override;

  private:
    Sequence hideSoon();
};

/// Hides its object in the garage scene (build index 0).
class DisableFPSCont final : public ComponentT<DisableFPSCont> {
  public:
    void start() override;
};

/// The developer's screenshot key: space saves "screenshot-N.png" in the developer folder. It
/// acts only when the window runs with developer aids (space is also the handbrake), and numbers
/// past the highest picture already there, so no earlier one is overwritten.
class Screenshotter final : public ComponentT<Screenshotter> {
  public:
    int count = 0;  ///< the number the next picture takes

    void update() override;
    static void describe(TypeBuilder<Screenshotter>& t);

  private:
    bool m_spaceHeld = false;
};

/// One past the highest N of the "screenshot-N.png" files in `folder` (0 when there are none).
int nextScreenshotNumber(const std::string& folder);

}  // namespace gd
