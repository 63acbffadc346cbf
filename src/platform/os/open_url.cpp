#include "platform/os/open_url.h"

#include <SDL.h>

namespace gd {

namespace {

// Longer than any address the game shows; a longer one is not ours.
constexpr std::size_t kMaxUrlLength = 2048;

}  // namespace

bool isOpenableUrl(const std::string& url) {
    std::size_t rest = 0;
    if (url.rfind("https://", 0) == 0)
        rest = 8;
    else if (url.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    if (url.size() <= rest || url.size() > kMaxUrlLength) return false;
    // A host must follow the scheme.
    if (url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool openUrl(const std::string& url, std::string& error) {
    // The check stays in front of SDL, which would hand any scheme to the desktop.
    if (!isOpenableUrl(url)) {
        error = "only http and https addresses are opened";
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        error = std::string("cannot open the address: ") + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace gd
