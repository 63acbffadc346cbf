#include "platform/os/message_box.h"

#include <ostream>

#include <SDL.h>

namespace gd {

void showErrorMessage(const std::string& title, const std::string& text, std::ostream& err) {
    // The terminal always hears it: a box that cannot open (no display) says nothing itself.
    err << "garage-drive: " << text << std::endl;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
        err << "garage-drive: (no message box: " << SDL_GetError() << ")" << std::endl;
}

}  // namespace gd
