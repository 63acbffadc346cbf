/*
 * Tables of input text and expected outcome pin down three script parsing functions: one for
 * numbers, one for 32-bit integers and one that splits a line into words. Each row runs under a
 * trace of its input, so a failure names the row that broke. A refused number comes back as an
 * empty optional, while a refused line is a false return, after which its words are not looked at.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/script_parse.h"

using namespace gd;

namespace {

TEST(ScriptParse, NumbersAreFiniteDecimalsOnly) {
    struct Case {
        const char* text;
        std::optional<double> want;
    };
    // Several refused rows are text that C's strtod would take: hex, inf, nan, a leading space or
    // plus sign. 1e999 is well formed but past the largest double, about 1.8e308, so it is refused
    // rather than becoming infinity.
    const Case cases[] = {
        {"12", 12.0},
        {"-0.5", -0.5},
        {"1e3", 1000.0},
        {"0", 0.0},
        {".5", 0.5},
        {"4e7", 4e7},
        {"0x10", std::nullopt},
        {"0X1p3", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5x", std::nullopt},
        {"+1", std::nullopt},
        {"--1", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(parseScriptNumber(c.text), c.want);
    }
}

TEST(ScriptParse, IntegersAreWholeAndFitThirtyTwoBits) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* text;
        std::optional<std::int32_t> want;
    };
    // The value decides, not the spelling: 1e3 is whole and gives 1000, 2.5 is not. 4294967297 is
    // 2^32 + 1, which a careless narrowing would turn into 1.
    const Case cases[] = {
        {"-2147483648", lo},           {"2147483647", hi},
        {"-2147483649", std::nullopt}, {"2147483648", std::nullopt},
        {"4294967297", std::nullopt},  {"1e3", 1000},
        {"2.5", std::nullopt},         {"-0", 0},
        {"0x7f", std::nullopt},        {"nan", std::nullopt},
        {"abc", std::nullopt},         {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(parseScriptInt(c.text), c.want);
    }
}

TEST(ScriptParse, LinesSplitIntoWordsWithQuotedText) {
    struct Case {
        const char* line;
        bool ok;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"frames 10", true, {"frames", "10"}},
        {"  wait\t0.5\r", true, {"wait", "0.5"}},
        {"type Plate \"B 123\" # a comment", true, {"type", "Plate", "B 123"}},
        {R"(set k string "a \"q\" \\ b")", true, {"set", "k", "string", R"(a "q" \ b)"}},
        {"expect-text L \"\"", true, {"expect-text", "L", ""}},
        {"# only a comment", true, {}},
        {"", true, {}},
        {"type Plate \"open", false, {}},
        {"type Plate \"ends in a backslash\\", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts filled so that a good split must replace what was there; the blank and
        // comment-only lines expect an empty list.
        std::vector<std::string> words{"left over"};
        EXPECT_EQ(splitScriptLine(c.line, words), c.ok);
        if (c.ok) {
            EXPECT_EQ(words, c.words);
        }
    }
}

}  // namespace
