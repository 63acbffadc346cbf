/*
 * Compares balance and price anew on each update, so the colour needs no purchase notice; a
 * balance equal to the price counts as enough.
 */
#include "garage/price_tag.h"

#include "platform/core/object.h"
#include "platform/ui/widgets.h"
#include "state/cash.h"

namespace gd {

void PriceTag::update() {
    auto* label = gameObject().getComponent<Label>();
    GameObject* wallet = Wallet.get();
    auto* cash = wallet ? wallet->getComponent<Cash>() : nullptr;
    if (!label || !cash) return;
    label->color = cash->Money < price ? warningColor : normalColor;
}

}  // namespace gd
