#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// A slot's tuning button: opens the tuning panel in place of the information panel, and a
/// later press closes it again.
class TuningButPress final : public ComponentT<TuningButPress> {
  public:
    ObjectRef TuningCarPanel;
    ObjectRef CarInfoPanel;
    /// True while a press will close the tuning panel.
    bool tuningpan = false;

    void OpenCloseTuningCarPanel();

    static void describe(TypeBuilder<TuningButPress>& t);

  private:
    Sequence armClose();
};

}  // namespace gd
