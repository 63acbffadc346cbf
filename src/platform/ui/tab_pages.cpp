/*
 * Switches a set of page objects so that one is active, keeps the matching tab buttons' selected
 * state in step, and offers each page number as a named operation.
 */
#include "platform/ui/tab_pages.h"

#include <string>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace gd {

namespace {
constexpr int kMaxPages = 8;
}

void TabPages::ShowPage(int k) {
    // A number without a page changes nothing, so the operations above the real page count have no
    // effect.
    if (k < 1 || k > static_cast<int>(pages.size())) return;
    current = k;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool on = static_cast<int>(i) + 1 == k;
        if (GameObject* p = pages[i].get()) p->setActive(on);
        if (i < tabs.size())
            if (GameObject* t = tabs[i].get())
                if (auto* b = t->getComponent<Button>()) b->selected = on;
    }
}

void TabPages::onCloned(const CloneMap& map) {
    for (auto* refs : {&pages, &tabs})
        for (auto& r : *refs) r = map.map(r);
}

void TabPages::describe(TypeBuilder<TabPages>& t) {
    for (int k = 1; k <= kMaxPages; ++k)
        t.op("ShowPage" + std::to_string(k), [k](TabPages& p) { p.ShowPage(k); });
    t.field("current", &TabPages::current);
}

}  // namespace gd
