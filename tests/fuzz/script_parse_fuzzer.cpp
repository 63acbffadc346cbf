// Fuzzes the script language's word splitting and number parsing, without running anything.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/script_parse.h"
#include "fuzz_check.h"

using gd::fuzz::require;

namespace {

// Beyond this many digits a plain integer no longer fits a double exactly.
constexpr std::size_t kExactDigits = 15;

/// Writes `word` so that splitScriptLine reads it back as one word.
std::string quoted(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

bool isPlainInteger(std::string_view w) {
    const std::size_t sign = !w.empty() && w[0] == '-' ? 1 : 0;
    if (w.size() == sign || w.size() - sign > kExactDigits) return false;
    for (std::size_t i = sign; i < w.size(); ++i)
        if (w[i] < '0' || w[i] > '9') return false;
    return true;
}

void checkNumber(const std::string& word) {
    // A heap copy of exactly the word's size: a parser reading past its end is caught.
    const std::unique_ptr<char[]> exact(new char[word.size()]);
    word.copy(exact.get(), word.size());
    const std::string_view text(exact.get(), word.size());

    const std::optional<double> number = gd::parseScriptNumber(text);
    if (number) {
        require(std::isfinite(*number), "a parsed number is finite");
        // The C library reads every decimal the script takes to the same value.
        char* end = nullptr;
        const double reference = std::strtod(word.c_str(), &end);
        require(end == word.c_str() + word.size() && reference == *number,
                "a number reads as strtod reads it");
        require(word.find_first_of("xXpP \t") == std::string::npos, "hex and blanks are not numbers");
    }
    if (isPlainInteger(word))
        require(number && *number == std::strtod(word.c_str(), nullptr), "digits are a number");

    const std::optional<std::int32_t> integer = gd::parseScriptInt(text);
    if (integer) {
        require(number && *number == *integer, "an int is the number it reads as");
        require(gd::parseScriptInt(std::to_string(*integer)) == integer,
                "an int round-trips through its text");
    } else if (number) {
        const bool inRange = *number >= INT32_MIN && *number <= INT32_MAX;
        require(!inRange || std::floor(*number) != *number, "a whole number in 32-bit range is an int");
    }
}

void checkLine(const std::string& line) {
    std::vector<std::string> words;
    if (!gd::splitScriptLine(line, words)) {
        require(line.find('"') != std::string::npos, "only a quote can be left open");
        return;
    }
    std::string rejoined;
    for (const std::string& w : words) {
        rejoined += quoted(w) + ' ';
        checkNumber(w);
    }
    std::vector<std::string> again;
    require(gd::splitScriptLine(rejoined, again) && again == words, "quoted words split back unchanged");
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] == '#')
        require(words.empty(), "a comment line has no words");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Lines as the runner reads them.
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(lines, line)) checkLine(line);
    return 0;
}
