/*
 * Splits a script line into words and converts words to numbers. The functions keep no state and
 * report bad input only through their return value.
 */
#include "app/script_parse.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace gd {

// A blank or comment-only line succeeds with no words. After a failure, `words` still holds those
// before the unclosed quote.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string w;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    // The escaped character is taken literally: \" gives a quote and \n gives the
                    // letter n.
                    w += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    w += line[i++];
                }
            }
            if (!closed) return false;
            words.push_back(std::move(w));
        } else {
            // Inside a bare word, '#' and '"' are ordinary characters, so a#b is one word.
            std::string w;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
            words.push_back(std::move(w));
        }
    }
    return true;
}

std::optional<double> parseScriptNumber(std::string_view text) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    // from_chars, unlike stod, takes no hex, no leading blanks and no locale.
    const auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::int32_t> parseScriptInt(std::string_view text) {
    const std::optional<double> v = parseScriptNumber(text);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // "1e3" passes as 1000 and "2.5" is refused. The range check must precede the cast, which is
    // undefined for values outside int32; a double holds both limits exactly.
    if (!v || *v != std::floor(*v) || *v < lo || *v > hi) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

}  // namespace gd
