#include "garage/tuning_but_press.h"

#include "platform/core/engine.h"

namespace gd {

void TuningButPress::OpenCloseTuningCarPanel() {
    if (!tuningpan) {
        if (GameObject* p = TuningCarPanel.get()) p->show();
        if (GameObject* p = CarInfoPanel.get()) p->hide();
        startSequence(armClose());
        return;
    }
    if (GameObject* p = TuningCarPanel.get()) p->hide();
    if (GameObject* p = CarInfoPanel.get()) p->show();
    tuningpan = false;
}

// A short delay so that a double tap does not open and close the panel at once.
Sequence TuningButPress::armClose() {
    co_await seconds(0.2);
    tuningpan = true;
}

void TuningButPress::describe(TypeBuilder<TuningButPress>& t) {
    t.op("OpenCloseTuningCarPanel", [](TuningButPress& b) { b.OpenCloseTuningCarPanel(); });
    t.field("tuningpan", &TuningButPress::tuningpan);
}

}  // namespace gd
