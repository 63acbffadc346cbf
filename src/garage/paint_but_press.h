#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// A slot's PAINT button: opens the appearance pages in place of the information panel (closing
/// the tuning panel, so one panel is open at a time), and a later press closes them again.
class PaintButPress final : public ComponentT<PaintButPress> {
  public:
    ObjectRef PaintPanel;
    ObjectRef CarInfoPanel;
    ObjectRef TuningCarPanel;
    ObjectRef TuningButton;  ///< the TUNING control, whose toggle is told its panel went
    bool open = false;

    void OpenClosePaintPanel();
    /// Closes the pages without touching the other panels (the TUNING control calls it first).
    void ClosePaintPanel();
    /// Leaving the slot closes the pages, so they do not reappear over the info panel on return.
    void onDisable() override;
    void onCloned(const CloneMap& map) override;
    static void describe(TypeBuilder<PaintButPress>& t);
};

}  // namespace gd
