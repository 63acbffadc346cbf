#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/types.h"

namespace gd {

/// Marks the first run's tutorial as seen ("Tutorial_int" = 1) once its scene has run for 2 s.
class Tutorial final : public ComponentT<Tutorial> {
  public:
    /// Starts `tutt` unless the tutorial was seen on an earlier run.
    void start() override;

    static void describe(TypeBuilder<Tutorial>& t);

  private:
    Sequence tutt();
};

/// Hides its own object when its scene starts if the int key it names holds exactly 1, so a
/// control or panel can be shown only until something has happened once.
class DisableButWithString final : public ComponentT<DisableButWithString> {
  public:
    std::string thenameofint;  ///< the int save key to test

    void start() override;

    static void describe(TypeBuilder<DisableButWithString>& t);
};

/// The driving screen's tutorial card: it goes away when tapped, or by itself after a while so
/// that it never stands between a new player and the road for long.
class TutorialOverlay final : public ComponentT<TutorialOverlay> {
  public:
    float showSeconds = 15.0f;  ///< game seconds before the card hides itself

    void start() override;
    /// Hides the card (its tap).
    void Dismiss();

    static void describe(TypeBuilder<TutorialOverlay>& t);

  private:
    Sequence hideLater();
};

}  // namespace gd
