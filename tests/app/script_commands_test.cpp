// The runner's command table against its documentation and its one usage check.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "support/game_harness.h"

using namespace gd;

namespace {

// The command names in the first column of the table under "## Commands": the first word of each
// `code` span there, so a row such as "`expect-shown NAME` / `expect-hidden NAME`" names both.
std::multiset<std::string> documentedCommands(std::istream& doc) {
    std::multiset<std::string> names;
    std::string line;
    bool inCommands = false;
    while (std::getline(doc, line)) {
        if (line.starts_with("## ")) inCommands = line == "## Commands";
        if (!inCommands || !line.starts_with("| `")) continue;
        std::size_t end = 1;  // the first cell ends at the first '|' that is not escaped
        while ((end = line.find('|', end)) != std::string::npos && line[end - 1] == '\\') ++end;
        const std::string cell = line.substr(1, end - 1);
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            const std::size_t close = cell.find('`', open + 1);
            std::istringstream span(cell.substr(open + 1, close - open - 1));
            std::string name;
            span >> name;
            names.insert(name);
            open = close;
        }
    }
    return names;
}

TEST(ScriptCommands, TheDocsListEveryCommandOnceAndNoOther) {
    std::ifstream file(GD_SCRIPTS_DOC);
    ASSERT_TRUE(file) << GD_SCRIPTS_DOC;
    const std::multiset<std::string> documented = documentedCommands(file);
    std::multiset<std::string> table;
    for (const auto& c : ScriptRunner::commands()) table.emplace(c.name);
    for (const auto& name : table) {
        EXPECT_EQ(table.count(name), 1u) << name << " has more than one row; only the first is run";
        EXPECT_EQ(documented.count(name), 1u) << name << " in docs/scripts.md";
    }
    for (const auto& name : documented)
        EXPECT_EQ(table.count(name), 1u) << name << " is documented; rows of it in the table";
}

TEST(ScriptCommands, EachUsageLineNamesItsCommand) {
    for (const auto& c : ScriptRunner::commands()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_LE(c.minArgs, c.maxArgs);
        // The usage's first word is the command, or alternatives separated by '|'.
        const std::string first = "|" + std::string(c.usage.substr(0, c.usage.find(' '))) + "|";
        EXPECT_NE(first.find("|" + std::string(c.name) + "|"), std::string::npos) << c.usage;
    }
}

TEST(ScriptCommands, AWrongNumberOfWordsStopsWithTheUsageBeforeAnythingRuns) {
    gd::test::Game game;
    game.open(0);
    const double time = game.engine.time().time;
    for (const auto& c : ScriptRunner::commands()) {
        std::vector<std::size_t> counts{c.maxArgs + 1};
        if (c.minArgs > 0) counts.push_back(c.minArgs - 1);
        for (std::size_t n : counts) {
            std::string line(c.name);
            for (std::size_t i = 0; i < n; ++i) line += " 1";
            SCOPED_TRACE(line);
            game.err.str("");
            EXPECT_EQ(game.script(line), 2);
            EXPECT_NE(game.err.str().find("usage: " + std::string(c.usage)), std::string::npos)
                << game.err.str();
        }
    }
    EXPECT_EQ(game.engine.time().time, time) << "a frame ran";
}

}  // namespace
