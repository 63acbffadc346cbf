// Reading a script file without trusting what the path names.
#pragma once

#include <cstddef>
#include <string>

namespace gd {

/// The largest script read, so that a huge or endless file cannot eat the memory.
constexpr std::size_t kMaxScriptBytes = 16u * 1024u * 1024u;

/// Reads the regular file at `path` (at most `kMaxScriptBytes`) into `text`. A folder, device,
/// pipe or socket is refused at once, without blocking; false with the reason in `error`.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

}  // namespace gd
