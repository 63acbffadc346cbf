#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace gd {

/// Pages of which one shows at a time (a panel's tabs, the shop's horn pages), each with an
/// optional tab control that is drawn selected while its page shows.
class TabPages final : public ComponentT<TabPages> {
  public:
    std::vector<ObjectRef> pages;  ///< page 1 first
    std::vector<ObjectRef> tabs;   ///< empty, or one per page
    int current = 1;

    /// Shows page `k` (1-based) and hides the others.
    void ShowPage(int k);
    void onCloned(const CloneMap& map) override;
    /// ShowPage1 .. ShowPage8: as many operations as a shop has pages.
    static void describe(TypeBuilder<TabPages>& t);
};

}  // namespace gd
