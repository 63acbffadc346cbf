// The car slots: how many there are, and arrays indexed by slot number.
#pragma once

#include <array>

namespace gd {

/// Number of car slots; slot numbers run from 1 to kSlots.
inline constexpr int kSlots = 13;

/// One value per slot, indexed by slot number (index 0 is unused).
template <class T>
using PerSlot = std::array<T, kSlots + 1>;

/// Whether `k` is a slot number.
constexpr bool isSlot(int k) { return k >= 1 && k <= kSlots; }

}  // namespace gd
