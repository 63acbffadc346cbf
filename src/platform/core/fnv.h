#pragma once

#include <cstddef>
#include <cstdint>

namespace gd {

// FNV-1a over bytes: the same number in every build and library version (std::hash promises
// neither), for keys of files that outlive the process and fingerprints compared across runs.
// The seed is the one the program cache's file names and the car's state hashes were made with.
inline constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;

inline std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t h = kFnvOffset) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace gd
