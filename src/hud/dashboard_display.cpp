#include "hud/dashboard_display.h"

namespace gd {

void DashboardDisplay::describe(TypeBuilder<DashboardDisplay>& t) {
    t.field("displayType", &DashboardDisplay::displayType);
}

}  // namespace gd
