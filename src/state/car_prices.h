// What the wallet charges for each car slot.
#pragma once

#include <cstdint>

#include "state/car_slots.h"

namespace gd {

/// Slot by slot (index 0 unused); 0 where a car cannot be bought: the first is owned from the
/// start and the twelfth is a gift.
inline constexpr PerSlot<std::int32_t> kCarPrices{0,     0,     1000,  16000, 20000, 25000, 32000,
                                                  40000, 42000, 50000, 55000, 64000, 0,     68000};

/// What slot `k` costs, 0 where it cannot be bought.
constexpr std::int32_t carPrice(int k) { return isSlot(k) ? kCarPrices[static_cast<std::size_t>(k)] : 0; }

}  // namespace gd
