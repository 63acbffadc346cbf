#include "world/tutorial.h"

#include "platform/core/object.h"
#include "platform/store/save_store.h"

namespace gd {

namespace {

constexpr const char* kTutorialKey = "Tutorial_int";
constexpr double kSeenAfterSeconds = 2.0;

}  // namespace

void Tutorial::start() {
    if (store().GetInt(kTutorialKey) == 0) startSequence(tutt());
}

// Leaving the scene before the wait is over ends the sequence with it, so a player who left at
// once sees the tutorial again next time.
Sequence Tutorial::tutt() {
    co_await seconds(kSeenAfterSeconds);
    store().SetInt(kTutorialKey, 1);
}

void Tutorial::describe(TypeBuilder<Tutorial>&) {}

void DisableButWithString::start() {
    if (store().GetInt(thenameofint) == 1) gameObject().hide();
}

void DisableButWithString::describe(TypeBuilder<DisableButWithString>&) {}

void TutorialOverlay::start() { startSequence(hideLater()); }

void TutorialOverlay::Dismiss() { gameObject().hide(); }

Sequence TutorialOverlay::hideLater() {
    co_await seconds(showSeconds);
    gameObject().hide();
}

void TutorialOverlay::describe(TypeBuilder<TutorialOverlay>& t) {
    t.op("Dismiss", [](TutorialOverlay& o) { o.Dismiss(); });
    t.field("showSeconds", &TutorialOverlay::showSeconds);
}

}  // namespace gd
