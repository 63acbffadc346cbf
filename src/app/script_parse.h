// The script language's words and numbers, apart from running them, so a parser bug can be found
// without a game behind it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gd {

/// Splits a script line into words; double-quoted text is one word (with \" and \\ escapes).
/// Returns false on an unterminated quote.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words);

/// A finite decimal number ("12", "-0.5", "1e3"). Hex, inf, nan, blanks and trailing text are not.
std::optional<double> parseScriptNumber(std::string_view text);

/// A whole number that fits a 32-bit signed int, written as `parseScriptNumber` takes it.
std::optional<std::int32_t> parseScriptInt(std::string_view text);

}  // namespace gd
