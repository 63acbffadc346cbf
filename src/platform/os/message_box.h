#pragma once

#include <iosfwd>
#include <string>

namespace gd {

/// Tells the player why the game cannot go on: on the terminal, and in a message box when a
/// display can show one (it waits for the player to close it).
void showErrorMessage(const std::string& title, const std::string& text, std::ostream& err);

}  // namespace gd
