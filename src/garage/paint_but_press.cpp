/*
 * Swaps a slot's paint panel with its information panel, with the open flag deciding what the next
 * press does. Closing goes through ClosePaintPanel() on a press and on disable alike, so panel and
 * flag change together.
 */
#include "garage/paint_but_press.h"

#include "garage/tuning_but_press.h"
#include "platform/core/object.h"

namespace gd {

void PaintButPress::OpenClosePaintPanel() {
    if (open) {
        ClosePaintPanel();
        if (GameObject* p = CarInfoPanel.get()) p->show();
        return;
    }
    if (GameObject* p = TuningCarPanel.get()) p->hide();
    // Hiding the panel does not reset its toggle: left true, the next TUNING press would close a
    // hidden panel instead of opening it.
    if (GameObject* b = TuningButton.get())
        if (auto* toggle = b->getComponent<TuningButPress>()) toggle->tuningpan = false;
    if (GameObject* p = CarInfoPanel.get()) p->hide();
    if (GameObject* p = PaintPanel.get()) p->show();
    open = true;
}

void PaintButPress::ClosePaintPanel() {
    if (GameObject* p = PaintPanel.get()) p->hide();
    open = false;
}

void PaintButPress::onDisable() { ClosePaintPanel(); }

void PaintButPress::onCloned(const CloneMap& map) {
    // A new object reference in this class must join this list to be remapped on cloning.
    for (auto* r : {&PaintPanel, &CarInfoPanel, &TuningCarPanel, &TuningButton}) *r = map.map(*r);
}

void PaintButPress::describe(TypeBuilder<PaintButPress>& t) {
    t.op("OpenClosePaintPanel", [](PaintButPress& b) { b.OpenClosePaintPanel(); });
    t.op("ClosePaintPanel", [](PaintButPress& b) { b.ClosePaintPanel(); });
}

}  // namespace gd
